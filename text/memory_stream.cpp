// The in-memory byte stream: writes at the position, line reads, and the
// hand-over of its content.
#include "text/memory_stream.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace dsr {
namespace {

constexpr std::size_t kMaxInt = static_cast<std::size_t>(std::numeric_limits<int>::max());

// A text ends at its first zero byte.
std::string_view AsText(std::string_view t) {
  if (t.empty()) return t;  // its data may be null, which memchr must not see
  const void* zero = std::memchr(t.data(), 0, t.size());
  if (zero == nullptr) return t;
  return t.substr(0, static_cast<std::size_t>(static_cast<const char*>(zero) - t.data()));
}

}  // namespace

void MemoryStream::WriteBytes(const Bytes& b) { WriteBytes(b.data(), ByteLength(b)); }

void MemoryStream::WriteBytes(const char* bytes, int count) {
  if (bytes == nullptr || count <= 0) return;
  const auto n = static_cast<std::size_t>(count);
  if (position > data.size()) data.resize(position, '\0');
  const std::size_t overlap = std::min(n, data.size() - position);
  std::copy(bytes, bytes + overlap, data.begin() + static_cast<std::ptrdiff_t>(position));
  data.insert(data.end(), bytes + overlap, bytes + n);
  position += n;
}

void MemoryStream::WriteText(std::string_view t) {
  t = AsText(t);
  if (t.empty()) return;
  // Written in pieces so that a text longer than an int loses nothing.
  while (!t.empty()) {
    const std::size_t piece = std::min(t.size(), kMaxInt);
    WriteBytes(t.data(), static_cast<int>(piece));
    t.remove_prefix(piece);
  }
}

void MemoryStream::Rewind() { position = 0; }

void MemoryStream::Reserve(int n) {
  if (n > 0) data.reserve(static_cast<std::size_t>(n));
}

Text MemoryStream::ReadLine() {
  if (position >= data.size()) return Text();
  const std::string_view rest(data.data() + position, data.size() - position);
  const std::size_t feed = rest.find('\n');
  std::string_view line;
  if (feed == std::string_view::npos) {
    line = rest;
    position = data.size();
  } else {
    line = rest.substr(0, feed);
    position += feed + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  }
  return Text(AsText(line));
}

bool MemoryStream::AtEnd() const { return position >= data.size(); }

int MemoryStream::Size() const { return ByteLength(data); }

Bytes MemoryStream::TakeBytes() {
  Bytes out = std::move(data);
  Close();
  return out;
}

void MemoryStream::Close() {
  Bytes().swap(data);
  position = 0;
}

}  // namespace dsr
