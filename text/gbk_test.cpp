// GBK conversions: well-formed text both ways, and what stands in for the
// bytes and characters that cannot be converted.
#include "text/gbk.h"

#include <gtest/gtest.h>

namespace dsr {
namespace {

struct DecodeCase {
  const char* name;
  std::string gbk;
  std::u16string utf16;
};

TEST(GbkToUtf16, DecodesAndReplacesInvalidBytes) {
  const DecodeCase cases[] = {
      {"ascii", "abc 123", u"abc 123"},
      {"double-byte", "卖家帐号：", u"卖家帐号："},
      {"stray byte",
       "a\xFF"
       "b",
       u"a\uFFFDb"},
      {"lead byte at the end", "A\x81", u"A\uFFFD"},
      {"lead byte before an invalid trail byte", "\x81 x", u"\uFFFD x"},
      {"empty", "", u""},
  };
  for (const DecodeCase& c : cases) {
    EXPECT_EQ(GbkToUtf16(c.gbk), c.utf16) << c.name;
  }
}

struct EncodeCase {
  const char* name;
  std::u16string utf16;
  std::string gbk;
};

TEST(Utf16ToGbk, EncodesAndReplacesWhatGbkCannotHold) {
  const EncodeCase cases[] = {
      {"double-byte", u"张记小铺", "张记小铺"},
      {"character outside the BMP", u"a\U0001F600b", "a?b"},
      {"unpaired surrogate", u"x\xD800y", "x?y"},
      {"several in a row", u"\U0001F600\U0001F601", "??"},
      {"zero ends the text", std::u16string(u"ab\0cd", 5), "ab"},
  };
  for (const EncodeCase& c : cases) {
    EXPECT_EQ(Utf16ToGbk(c.utf16), c.gbk) << c.name;
  }
}

TEST(Utf8, BothWaysWithReplacements) {
  EXPECT_EQ(GbkToUtf8("信息："), "\xE4\xBF\xA1\xE6\x81\xAF\xEF\xBC\x9A");
  EXPECT_EQ(GbkToUtf8("\xFF"), "\xEF\xBF\xBD");
  EXPECT_EQ(Utf8ToGbk("\xE4\xBF\xA1\xE6\x81\xAF"), "信息");
  EXPECT_EQ(Utf8ToGbk("a\xF0\x9F\x98\x80"
                      "b"),
            "a?b");                         // U+1F600
  EXPECT_EQ(Utf8ToGbk("a\xE4\xBF"), "a?");  // cut short
}

// Each conversion starts afresh, whatever the one before it left behind (a
// sequence cut short, a refused byte), and ASCII texts, zero bytes included,
// come out as iconv gives them.
TEST(Utf8, EachConversionStandsOnItsOwn) {
  struct Case {
    const char* name;
    std::string gbk;
    std::string utf8;    // GbkToUtf8(gbk)
    std::string utf8In;  // given to Utf8ToGbk
    std::string gbkOut;  // what it gives
  };
  const Case cases[] = {
      {"ascii", "vrenlo_shop 4.8", "vrenlo_shop 4.8", "vrenlo_shop 4.8", "vrenlo_shop 4.8"},
      {"cut short", "a\x81", "a\xEF\xBF\xBD", "a\xE4\xBF", "a?"},
      {"double-byte after it", "信", "\xE4\xBF\xA1", "\xE4\xBF\xA1", "信"},
      {"zero byte", std::string("a\0b", 3), std::string("a\0b", 3), std::string("a\0b", 3), "a"},
      {"control bytes", "\t\r\n\x7F", "\t\r\n\x7F", "\t\r\n\x7F", "\t\r\n\x7F"},
      {"empty", "", "", "", ""},
      {"mixed", "4.8分", "4.8\xE5\x88\x86", "4.8\xE5\x88\x86", "4.8分"},
  };
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : cases) {
      EXPECT_EQ(GbkToUtf8(c.gbk), c.utf8) << c.name;
      EXPECT_EQ(Utf8ToGbk(c.utf8In), c.gbkOut) << c.name;
    }
  }
}

// What GBK holds whole and what would lose a character to "?".
TEST(GbkHolds, TextsWithAGbkFormOfEveryCharacter) {
  const struct {
    std::string utf8;
    bool held;
  } cases[] = {
      {"vrenlo_shop", true},
      {"\xE5\xBC\xA0\xE8\xAE\xB0\xE5\xB0\x8F\xE9\x93\xBA", true},  // 张记小铺
      {"a?b", true},
      {"", true},
      {"shop\xF0\x9F\x99\x82", false},  // an emoji
      {"\xEA\xB0\x80", false},          // Hangul 가
      {"bad\xFFname", false},           // not UTF-8
  };
  for (const auto& c : cases) EXPECT_EQ(GbkHolds(c.utf8), c.held) << c.utf8;
  const struct {
    std::u16string utf16;
    bool held;
  } wide[] = {
      {u"vrenlo_shop", true},
      {u"张记小铺", true},
      {u"shop\U0001F642", false},
      {u"\uAC00", false},
  };
  for (const auto& c : wide) EXPECT_EQ(GbkHolds(c.utf16), c.held) << c.utf16.size();
}

}  // namespace
}  // namespace dsr
