// Tests of the in-memory byte stream: line reads, writes at the position,
// the reserve and the hand-over of the content.
#include "text/memory_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace dsr {
namespace {

using namespace std::string_view_literals;

TEST(MemoryStream, ReadsLines) {
  MemoryStream s;
  const std::string_view raw = "HTTP/1.1 200 OK\r\nSet-Cookie: a=b\n\r\nx\ry\nz\0w\nlast"sv;
  s.WriteBytes(raw.data(), static_cast<int>(raw.size()));
  s.Rewind();
  const std::string_view expected[] = {
      "HTTP/1.1 200 OK", "Set-Cookie: a=b", "", "x\ry", "z", "last"};
  for (std::string_view line : expected) {
    ASSERT_FALSE(s.AtEnd());
    EXPECT_EQ(s.ReadLine(), line);
  }
  EXPECT_TRUE(s.AtEnd());
  EXPECT_EQ(s.ReadLine(), "");
}

TEST(MemoryStream, WritesWithinTheReserveNeverMoveTheContent) {
  MemoryStream s;
  s.Reserve(100000);
  s.WriteText("a");
  const char* const start = s.data.data();
  const std::string piece(999, 'b');
  for (int i = 0; i < 100; ++i) s.WriteBytes(piece.data(), 999);
  s.WriteText(std::string(99, 'c'));  // 100000 bytes in all
  EXPECT_EQ(s.Size(), 100000);
  EXPECT_EQ(s.data.data(), start);
  const Bytes taken = s.TakeBytes();
  EXPECT_EQ(taken.data(), start);
  EXPECT_EQ(s.Size(), 0);
}

TEST(MemoryStream, WritesBytesAtThePosition) {
  MemoryStream s;
  EXPECT_TRUE(s.AtEnd());
  EXPECT_EQ(s.Size(), 0);
  s.WriteText(std::string_view());  // a default view has no data at all
  EXPECT_EQ(s.Size(), 0);
  s.WriteBytes(Bytes{'h', '\0', 'l', 'l', 'o'});
  EXPECT_EQ(s.Size(), 5);
  EXPECT_TRUE(s.AtEnd());
  s.Rewind();
  EXPECT_FALSE(s.AtEnd());
  s.WriteText("J");
  EXPECT_EQ(s.data, (Bytes{'J', '\0', 'l', 'l', 'o'}));
  EXPECT_EQ(s.position, 1u);
  s.WriteBytes(nullptr, 4);
  s.WriteBytes("xy", -1);
  EXPECT_EQ(s.data, (Bytes{'J', '\0', 'l', 'l', 'o'}));
  EXPECT_EQ(s.position, 1u);
  s.Close();
  EXPECT_EQ(s.Size(), 0);
  EXPECT_TRUE(s.AtEnd());
  s.WriteText("ab");
  EXPECT_EQ(s.TakeBytes(), (Bytes{'a', 'b'}));
  EXPECT_EQ(s.Size(), 0);
  s.WriteText("c");
  EXPECT_EQ(s.data, (Bytes{'c'}));
}

}  // namespace
}  // namespace dsr
