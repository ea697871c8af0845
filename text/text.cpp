// Byte-string operations on GBK text: searching, cutting, case, full-width
// folding, the small makers and joining.
#include "text/text.h"

#include <string.h>  // memmem, where the C library has it

#include <algorithm>
#include <cstring>
#include <limits>

namespace dsr {
namespace {

constexpr std::size_t kMaxInt = static_cast<std::size_t>(std::numeric_limits<int>::max());

unsigned char Byte(char c) { return static_cast<unsigned char>(c); }

bool IsLead(char c) { return Byte(c) >= 0x80; }

// A text ends at its first zero byte.
std::string_view AsText(std::string_view t) {
  if (t.empty()) return t;  // its data may be null, which memchr must not see
  const void* zero = std::memchr(t.data(), 0, t.size());
  if (zero == nullptr) return t;
  return t.substr(0, static_cast<std::size_t>(static_cast<const char*>(zero) - t.data()));
}

int SaturatedInt(std::size_t n) {
  return n > kMaxInt ? static_cast<int>(kMaxInt) : static_cast<int>(n);
}

// Zero-based index of a position counted from 1, or npos when it lies before 1.
std::size_t IndexOf(int position) {
  return position < 1 ? std::string_view::npos : static_cast<std::size_t>(position) - 1;
}

char AsciiLowerByte(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
char AsciiUpperByte(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Maps every single-byte character through `fold`, copying double-byte
// characters (and a lead byte at the end) unchanged.
template <typename Fold>
Text MapSingleBytes(std::string_view t, Fold fold) {
  Text out(t);
  // Without a lead byte every byte is a character of its own: one pass that
  // the compiler can do many bytes at a time (header blocks, addresses).
  if (std::none_of(out.begin(), out.end(), IsLead)) {
    for (char& c : out) c = fold(c);
    return out;
  }
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (IsLead(out[i])) {
      ++i;  // skip the second byte of the character
    } else {
      out[i] = fold(out[i]);
    }
  }
  return out;
}

// First occurrence of `needle` (not empty) in `hay` at or after `from`, as an
// index, or npos. Linear in the length of `hay`.
std::size_t FindBytes(std::string_view hay, std::string_view needle, std::size_t from) {
#if defined(__GLIBC__) || defined(__APPLE__) || defined(__FreeBSD__)
  if (from > hay.size() || hay.size() - from < needle.size()) return std::string_view::npos;
  const void* hit = memmem(hay.data() + from, hay.size() - from, needle.data(), needle.size());
  if (hit == nullptr) return std::string_view::npos;
  return static_cast<std::size_t>(static_cast<const char*>(hit) - hay.data());
#else
  return hay.find(needle, from);
#endif
}

// The first index at or before `index` from which the characters of `t` are
// known to begin: the start of the run of lead-range bytes just before it.
// A byte below 0x80 always ends a character, so the byte after it starts one.
std::size_t CharStartBefore(std::string_view t, std::size_t index, std::size_t floor) {
  while (index > floor && IsLead(t[index - 1])) --index;
  return index;
}

// Searches `t` for `needle` from index `from`, accepting only hits at
// character starts. `known` is an index at or before `from` at which a
// character starts. Each hit is judged by the parity of the lead-range run
// that ends just before it, counted back no further than the last known
// character start, which then moves past the hit: every byte is looked at a
// bounded number of times, however many hits fall inside characters.
std::size_t FindAtCharStart(std::string_view t, std::string_view needle, std::size_t from,
                            std::size_t known) {
  std::size_t pos = from;
  for (;;) {
    const std::size_t hit = FindBytes(t, needle, pos);
    if (hit == std::string_view::npos) return hit;
    const std::size_t runStart = CharStartBefore(t, hit, known);
    if ((hit - runStart) % 2 == 0) return hit;
    // The hit is the second byte of a character, so the next byte starts one.
    known = hit + 1;
    pos = hit + 1;
  }
}

}  // namespace

int ByteLength(std::string_view t) { return SaturatedInt(AsText(t).size()); }
int ByteLength(const Bytes& b) { return SaturatedInt(b.size()); }

int PositionOf(std::string_view t, std::string_view needle, int start, bool ignoreCase) {
  t = AsText(t);
  needle = AsText(needle);
  const std::size_t from = start < 1 ? 0 : static_cast<std::size_t>(start) - 1;
  if (from >= t.size()) return -1;
  if (needle.empty()) return 1;
  if (needle.size() > t.size() - from) return -1;

  const std::size_t known = CharStartBefore(t, from, 0);
  std::size_t hit;
  if (ignoreCase) {
    // Folding keeps every byte's lead-range status, so character starts of
    // the folded copy are those of `t`.
    const Text hay = AsciiLower(t.substr(known));
    const Text folded = AsciiLower(needle);
    hit = FindAtCharStart(hay, folded, from - known, 0);
    if (hit != std::string_view::npos) hit += known;
  } else {
    hit = FindAtCharStart(t, needle, from, known);
  }
  if (hit == std::string_view::npos || hit >= kMaxInt) return -1;
  return static_cast<int>(hit) + 1;
}

Text LeftPart(std::string_view t, int n) {
  t = AsText(t);
  if (n <= 0) return Text();
  return Text(t.substr(0, static_cast<std::size_t>(n)));
}

Text RightPart(std::string_view t, int n) {
  t = AsText(t);
  if (n <= 0) return Text();
  const std::size_t count = std::min(t.size(), static_cast<std::size_t>(n));
  return Text(t.substr(t.size() - count));
}

Text MidPart(std::string_view t, int start, int n) {
  t = AsText(t);
  const std::size_t from = IndexOf(start);
  if (from == std::string_view::npos || from >= t.size() || n <= 0) return Text();
  return Text(t.substr(from, static_cast<std::size_t>(n)));
}

Text AsciiUpper(std::string_view t) { return MapSingleBytes(AsText(t), AsciiUpperByte); }
Text AsciiLower(std::string_view t) { return MapSingleBytes(AsText(t), AsciiLowerByte); }

Text StripSpaces(std::string_view t) {
  t = AsText(t);
  Text out;
  out.reserve(t.size());
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (IsLead(t[i])) {
      if (i + 1 < t.size()) {
        if (!(Byte(t[i]) == 0xA1 && Byte(t[i + 1]) == 0xA1)) out.append(t.substr(i, 2));
        ++i;
      } else {
        out.push_back(t[i]);
      }
    } else if (t[i] != ' ') {
      out.push_back(t[i]);
    }
  }
  return out;
}

Text DeleteRange(std::string_view t, int start, int n) {
  t = AsText(t);
  const std::size_t from = start < 1 ? 0 : static_cast<std::size_t>(start) - 1;
  if (n <= 0 || from >= t.size()) return Text(t);
  const std::size_t count = std::min(t.size() - from, static_cast<std::size_t>(n));
  Text out(t.substr(0, from));
  out.append(t.substr(from + count));
  return out;
}

Text Spaces(int n) { return n <= 0 ? Text() : Text(static_cast<std::size_t>(n), ' '); }
Bytes Zeros(int n) { return n <= 0 ? Bytes() : Bytes(static_cast<std::size_t>(n), '\0'); }

int CodeOf(std::string_view t) { return t.empty() ? 0 : static_cast<signed char>(t[0]); }

Text FoldFullWidth(std::string_view t) {
  t = AsText(t);
  Text out;
  out.reserve(t.size());
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (!IsLead(t[i])) {
      out.push_back(t[i]);
      continue;
    }
    if (i + 1 == t.size()) break;  // a lead byte at the very end is dropped
    const unsigned char lead = Byte(t[i]);
    const unsigned char trail = Byte(t[i + 1]);
    if (lead == 0xA3 && trail >= 0xA1 && trail <= 0xFE) {
      out.push_back(static_cast<char>(trail - 0x80));
    } else if (lead == 0xA1 && trail == 0xA1) {
      out.push_back(' ');
    } else if (lead == 0xA1 && trail == 0xAB) {
      out.push_back('~');
    } else if (lead == 0xA1 && (trail == 0xEE || trail == 0xEF)) {
      out.push_back('*');
    } else {
      out.append(t.substr(i, 2));
    }
    ++i;
  }
  return out;
}

Text BytesToText(const Bytes& b) { return Text(AsText(std::string_view(b.data(), b.size()))); }

bool TextEquals(std::string_view a, std::string_view b) { return AsText(a) == AsText(b); }

Text Join(std::initializer_list<std::string_view> texts) {
  std::size_t total = 0;
  for (std::string_view t : texts) total += AsText(t).size();
  Text out;
  out.reserve(total);
  for (std::string_view t : texts) out.append(AsText(t));
  return out;
}

}  // namespace dsr
