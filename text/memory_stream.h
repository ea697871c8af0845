// An in-memory byte stream with a position: written in pieces, read back
// line by line, or handed over whole.
#pragma once

#include <cstddef>
#include <string_view>

#include "text/text.h"

namespace dsr {

// Bytes in memory with a position. A new stream is empty at position 0.
// Writes and line reads work at the position and move it on.
struct MemoryStream {
  void WriteBytes(const Bytes& b);
  void WriteBytes(const char* data, int count);
  // The text's bytes, no terminator, no line break.
  void WriteText(std::string_view t);
  void Rewind();
  // The bytes up to the next line feed, which is consumed; a carriage return
  // just before it is dropped; the last line needs no line feed. At the end,
  // the empty text. A zero byte inside the line ends the text there.
  Text ReadLine();
  bool AtEnd() const;
  int Size() const;
  // Room for `n` bytes in all, so that writes up to that size never move
  // the content; memory that is never written is never touched.
  void Reserve(int n);
  // Releases the content; the stream is then empty at position 0.
  void Close();
  // The whole content, handed over without a copy; the stream is then empty
  // at position 0.
  Bytes TakeBytes();

  Bytes data;
  std::size_t position = 0;
};

}  // namespace dsr
