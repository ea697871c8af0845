// Tests of the byte-string operations, and a randomised cross-check of the
// searching and cutting routines, the number reader and the hexadecimal
// decoder against naive references.
#include "text/text.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <random>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "text/between.h"
#include "text/digits.h"
#include "text/numbers.h"

namespace dsr {
namespace {

using namespace std::string_view_literals;

// The program's literals must come out as GBK bytes; a build with another
// execution character set fails here rather than silently finding nothing in
// the pages.
TEST(ExecutionCharset, LiteralsAreGbkBytes) {
  struct Case {
    std::string_view literal;
    std::string_view bytes;
  };
  // Each row pairs a source literal with the escaped bytes it must compile to.
  const Case cases[] = {
      {"人", "\xC8\xCB"},
      {"共<span>", "\xB9\xB2<span>"},
      {"分", "\xB7\xD6"},
      {"店铺得分-同行业平均分",
       "\xB5\xEA\xC6\xCC\xB5\xC3\xB7\xD6\x2D\xCD\xAC\xD0\xD0\xD2\xB5\xC6\xBD\xBE\xF9\xB7\xD6"},
      {"高于同行业", "\xB8\xDF\xD3\xDA\xCD\xAC\xD0\xD0\xD2\xB5"},
      {"宝贝与描述相符", "\xB1\xA6\xB1\xB4\xD3\xEB\xC3\xE8\xCA\xF6\xCF\xE0\xB7\xFB"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.literal, c.bytes);
  }
}

struct PositionCase {
  std::string_view text;
  std::string_view needle;
  int start;
  bool ignoreCase;
  int expected;
};

// Trace "A\xB0\xB0\xB0\xB0" from start 3: characters begin at indexes 0, 1 and 3. Index 2 is a
// second byte, so the first match at a character start is at index 3, position 4. In "\xB0\xB0X"
// the B0 before X is the second byte of B0 B0, so "\xB0X" is not found. With one more B0 it starts
// a character at index 2, giving position 3.
TEST(PositionOf, Table) {
  const PositionCase cases[] = {
      // Plain searches and the start position.
      {"abcabc", "c", 1, false, 3},
      {"abcabc", "c", 3, false, 3},
      {"abcabc", "c", 4, false, 6},
      {"abcabc", "bc", 0, false, 2},
      {"abcabc", "bc", -7, false, 2},
      {"abcabc", "bc", INT_MIN, false, 2},
      {"abcabc", "c", 6, false, 6},
      {"abcabc", "c", 7, false, -1},
      {"abcabc", "c", INT_MAX, false, -1},
      {"abcabc", "x", 1, false, -1},
      {"abc", "abcd", 1, false, -1},
      {"abcabc", "abc", 2, false, 4},
      {"", "a", 1, false, -1},
      // An empty needle: 1 when the part searched is not empty.
      {"abc", "", 1, false, 1},
      {"abc", "", 3, false, 1},
      {"abc", "", 4, false, -1},
      {"", "", 1, false, -1},
      // Matches begin only at character starts.
      {"\xB0\xA1\xB0\xA1", "\xA1\xB0", 1, false, -1},
      {"\xB0\xA1\xB0\xA1", "\xA1\xB0", 2, false, -1},
      {"\x81"
       "AB",
       "AB", 1, false, -1},
      {"\x81"
       "AB",
       "B", 1, false, 3},
      {"\x81"
       "AB",
       "A", 2, false, -1},
      {"\xB0\xB0X", "\xB0X", 1, false, -1},
      {"\xB0\xB0\xB0X", "\xB0X", 1, false, 3},
      {"A\xB0\xB0\xB0\xB0", "\xB0\xB0", 3, false, 4},
      {"\xB0"
       "A\xB0\xB0\xB0",
       "\xB0\xB0", 1, false, 3},
      {"\xC8\xCB\xC8\xCB", "\xCB\xC8", 1, false, -1},
      {"x\xC8\xCB\xC8\xCB", "\xC8\xCB", 3, false, 4},
      // A lead byte at the very end.
      {"ab\xB0", "\xB0", 1, false, 3},
      {"a\xB0", "a\xB0", 1, false, 1},
      // ASCII letters fold when asked; other bytes never do.
      {"Hello World", "WORLD", 1, true, 7},
      {"Hello World", "WORLD", 1, false, -1},
      {"Set-Cookie: a=b", "set-cookie: ", 1, true, 1},
      {"x\r\nACCEPT: */*", "Accept: ", 1, true, 4},
      {"\x81"
       "A",
       "\x81"
       "a",
       1, true, -1},
      {"\x81"
       "AB",
       "ab", 1, true, -1},
      {"\x81"
       "AB",
       "b", 1, true, 3},
      {"\xB0\xA1Z", "\xB0\xA1z", 1, true, 1},
      {"abcABC", "C", 4, true, 6},
      // A text ends at its first zero byte.
      {"ab\0cd"sv, "cd", 1, false, -1},
      {"ab\0cd"sv, "b", 1, false, 2},
      {"abc", "b\0x"sv, 1, false, 2},
  };
  // On failure, each row is printed with all of its inputs.
  for (const PositionCase& c : cases) {
    EXPECT_EQ(PositionOf(c.text, c.needle, c.start, c.ignoreCase), c.expected)
        << "text \"" << c.text << "\" needle \"" << c.needle << "\" start " << c.start
        << " ignoreCase " << c.ignoreCase;
  }
}

// Every candidate but the last falls inside a character; the search must
// still find the one real match at the end of a long text.
TEST(PositionOf, ManyFalseCandidates) {
  // The text is "X", then 500000 copies of B0 A1, then "A" A1 B0. Every A1 B0 formed across two
  // copies falls inside a character. The search must discard half a million such hits and still
  // finish quickly.
  std::string text = "X";
  for (int i = 0; i < 500000; ++i) text += "\xB0\xA1";
  text += "A\xA1\xB0";
  // The real A1 B0 starts one byte after the "A": at index size-2, which is position size-1.
  EXPECT_EQ(PositionOf(text, "\xA1\xB0"), static_cast<int>(text.size()) - 1);
  EXPECT_EQ(PositionOf(text, "a\xA1\xB0", 1, true), static_cast<int>(text.size()) - 2);
  // A1 B0 A1 appears only inside characters, so the search finds nothing.
  EXPECT_EQ(PositionOf(text, "\xA1\xB0\xA1"), -1);
}

// A labelled result and its expected value. The actual value is computed when the table is built,
// so one loop checks every routine.
struct CutCase {
  const char* name;
  Text actual;
  std::string_view expected;
};

// Cuts count plain bytes from 1 and clip large counts at the end. MidPart with start 0 gives
// empty, while DeleteRange treats a start below 1 as 1. The "counts plain bytes" row takes the
// second byte of one character and the first byte of the next.
TEST(Cuts, Table) {
  const std::string_view t = "abcdef";
  const CutCase cases[] = {
      {"LeftPart 2", LeftPart(t, 2), "ab"},
      {"LeftPart 0", LeftPart(t, 0), ""},
      {"LeftPart -1", LeftPart(t, -1), ""},
      {"LeftPart past end", LeftPart(t, INT_MAX), "abcdef"},
      {"RightPart 2", RightPart(t, 2), "ef"},
      {"RightPart 0", RightPart(t, 0), ""},
      {"RightPart INT_MIN", RightPart(t, INT_MIN), ""},
      {"RightPart past end", RightPart(t, INT_MAX), "abcdef"},
      {"MidPart 2,3", MidPart(t, 2, 3), "bcd"},
      {"MidPart 6,1", MidPart(t, 6, 1), "f"},
      {"MidPart 2,INT_MAX", MidPart(t, 2, INT_MAX), "bcdef"},
      {"MidPart 0,3", MidPart(t, 0, 3), ""},
      {"MidPart 7,1", MidPart(t, 7, 1), ""},
      {"MidPart INT_MAX,INT_MAX", MidPart(t, INT_MAX, INT_MAX), ""},
      {"MidPart 2,0", MidPart(t, 2, 0), ""},
      {"MidPart 2,-3", MidPart(t, 2, -3), ""},
      {"MidPart counts plain bytes", MidPart("\xB0\xA1\xB0\xA1", 2, 2), "\xA1\xB0"},
      {"MidPart stops at zero", MidPart("ab\0cd"sv, 2, 9), "b"},
      {"DeleteRange 2,3", DeleteRange(t, 2, 3), "aef"},
      {"DeleteRange 0,2", DeleteRange(t, 0, 2), "cdef"},
      {"DeleteRange INT_MIN,1", DeleteRange(t, INT_MIN, 1), "bcdef"},
      {"DeleteRange cut at end", DeleteRange(t, 5, INT_MAX), "abcd"},
      {"DeleteRange past end", DeleteRange(t, 7, 1), "abcdef"},
      {"DeleteRange INT_MAX", DeleteRange(t, INT_MAX, INT_MAX), "abcdef"},
      {"DeleteRange n 0", DeleteRange(t, 1, 0), "abcdef"},
      {"DeleteRange n negative", DeleteRange(t, 1, -4), "abcdef"},
      {"Set-Cookie line", DeleteRange("Set-Cookie: a=b", 1, 12), "a=b"},
  };
  for (const CutCase& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
}

// In "a\x81az" the 'a' after 0x81 is that character's second byte, so it stays lower case while
// the other letters change.
TEST(Case, FoldsAsciiLettersOnly) {
  const CutCase cases[] = {
      {"upper", AsciiUpper("abc xyz-09"), "ABC XYZ-09"},
      {"lower", AsciiLower("ABC XYZ-09"), "abc xyz-09"},
      {"upper keeps second bytes",
       AsciiUpper("a\x81"
                  "az"),
       "A\x81"
       "aZ"},
      {"lower keeps second bytes",
       AsciiLower("A\x81"
                  "AZ"),
       "a\x81"
       "Az"},
      {"lead byte at the end", AsciiUpper("a\xB0"), "A\xB0"},
      {"Chinese untouched", AsciiLower("\xC8\xCB"), "\xC8\xCB"},
  };
  for (const CutCase& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
}

// In "\xB0\xA1\xA1\xB0" the characters are B0 A1 and A1 B0, so the A1 A1 in the middle is not a
// space character and stays.
TEST(StripSpaces, DropsHalfAndFullWidthSpaces) {
  const CutCase cases[] = {
      {"half width", StripSpaces(" a b "), "ab"},
      {"tabs and breaks stay", StripSpaces("a\t b\r\n"), "a\tb\r\n"},
      {"full width", StripSpaces("\xA1\xA1x\xA1\xA1"), "x"},
      {"only spaces", StripSpaces(" \xA1\xA1 "), ""},
      // A1 A1 across two characters is no full-width space.
      {"across characters", StripSpaces("\xB0\xA1\xA1\xB0"), "\xB0\xA1\xA1\xB0"},
      {"lead byte at the end", StripSpaces("a \xB0"), "a\xB0"},
  };
  for (const CutCase& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
}

// CodeOf reads the first byte as signed: 0xB0 is 176, and 176 - 256 = -80. ByteLength stops a text
// at its zero byte but counts every byte of a Bytes array.
TEST(SmallMakers, SpacesZerosCodeOf) {
  EXPECT_EQ(Spaces(3), "   ");
  EXPECT_EQ(Spaces(0), "");
  EXPECT_EQ(Spaces(INT_MIN), "");
  EXPECT_EQ(Zeros(3), Bytes(3, '\0'));
  EXPECT_TRUE(Zeros(-1).empty());
  EXPECT_EQ(CodeOf("A"), 65);
  EXPECT_EQ(CodeOf("\xB0\xA1"), -80);
  EXPECT_EQ(CodeOf(""), 0);
  EXPECT_EQ(ByteLength("ab\0cd"sv), 2);
  EXPECT_EQ(ByteLength(Bytes{'a', '\0', 'b'}), 3);
}

// A3 xx becomes xx - 0x80: A3 B4 gives 0x34, the digit 4, and A3 FE gives 0x7E. In the last row B0
// A3 is one character and B1 is a lone lead byte that is dropped, so the A3 B1 across them never
// folds.
TEST(FoldFullWidth, Table) {
  const CutCase cases[] = {
      {"digits and point", FoldFullWidth("\xA3\xB4\xA3\xAE\xA3\xB9\xA3\xB9"), "4.99"},
      {"letters and signs", FoldFullWidth("\xA3\xC1\xA3\xE1\xA3\xAD\xA3\xAB"), "Aa-+"},
      {"last of the range", FoldFullWidth("\xA3\xFE"), "~"},
      {"outside the range", FoldFullWidth("\xA3\xA0"), "\xA3\xA0"},
      {"full-width space", FoldFullWidth("\xA1\xA1"), " "},
      {"wave dash", FoldFullWidth("\xA1\xAB"), "~"},
      {"stars", FoldFullWidth("\xA1\xEE\xA1\xEF"), "**"},
      {"other characters stay",
       FoldFullWidth("\xC8\xCB"
                     "a"),
       "\xC8\xCB"
       "a"},
      {"lead byte at the end dropped", FoldFullWidth("1\xA3"), "1"},
      {"pairs follow characters", FoldFullWidth("\xB0\xA3\xB1"), "\xB0\xA3"},
  };
  for (const CutCase& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
}

// BytesToText and Join keep only what comes before each zero byte. That is why 255 zero bytes give
// the empty text.
TEST(BytesAndJoin, Table) {
  const Bytes b{'a', 'b', '\0', 'c'};
  EXPECT_EQ(BytesToText(b), "ab");
  EXPECT_EQ(BytesToText(Zeros(255)), "");
  EXPECT_EQ(Join({"a", "", "\xB7\xD6--", "b"}), "a\xB7\xD6--b");
  EXPECT_EQ(Join({"a\0x"sv, "b"}), "ab");
  EXPECT_TRUE(TextEquals("0", "0"));
  EXPECT_FALSE(TextEquals("0", " 0"));
  EXPECT_FALSE(TextEquals("a", "A"));
  EXPECT_TRUE(TextEquals("", std::string_view()));
  EXPECT_TRUE(TextEquals("a\0b"sv, "a"));
}

// A default view has no data at all; every routine must take it as the
// empty text.
TEST(EmptyViews, TakenAsTheEmptyText) {
  // A default view has a null data pointer; every routine must take it as empty without reading
  // through that pointer.
  const std::string_view none;
  EXPECT_EQ(ByteLength(none), 0);
  EXPECT_EQ(PositionOf(none, "a"), -1);
  EXPECT_EQ(PositionOf("a", none), 1);
  EXPECT_EQ(PositionOf(none, none, 1, true), -1);
  EXPECT_EQ(LeftPart(none, 3), "");
  EXPECT_EQ(RightPart(none, 3), "");
  EXPECT_EQ(MidPart(none, 1, 3), "");
  EXPECT_EQ(AsciiUpper(none), "");
  EXPECT_EQ(StripSpaces(none), "");
  EXPECT_EQ(DeleteRange(none, 1, 1), "");
  EXPECT_EQ(CodeOf(none), 0);
  EXPECT_EQ(FoldFullWidth(none), "");
  EXPECT_TRUE(TextEquals(none, ""));
  EXPECT_EQ(Join({none, "a", none}), "a");
  EXPECT_EQ(TextBetween(none, "[", "]"), "");
  // An empty left marker matches at position 1, so the cut runs from the first byte up to the "]".
  EXPECT_EQ(TextBetween("[a]", none, "]"), "[a");
  EXPECT_EQ(HexTextToText(none), "");
}

// ---- Randomised cross-check against naive references ----

// Character starts recomputed from the first byte, one step at a time.
std::vector<bool> NaiveCharStarts(std::string_view t) {
  // Walks from index 0, stepping two bytes past a byte of 0x80 or above and one byte otherwise. A
  // lead byte at the end just steps past the end.
  std::vector<bool> starts(t.size(), false);
  for (std::size_t i = 0; i < t.size();) {
    starts[i] = true;
    i += static_cast<unsigned char>(t[i]) >= 0x80 ? 2 : 1;
  }
  return starts;
}

// find gives npos when there is no zero, and substr then keeps the whole view.
std::string_view ClipAtZero(std::string_view t) { return t.substr(0, t.find('\0')); }

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Whether `needle` matches at index i, folding letters that are single-byte
// characters of `t` when asked.
bool NaiveMatchAt(std::string_view t, const std::vector<bool>& starts, std::size_t i,
                  std::string_view needle, bool ignoreCase) {
  // Callers pass i < t.size(). A needle longer than what remains cannot match.
  if (t.size() - i < needle.size()) return false;
  for (std::size_t j = 0; j < needle.size(); ++j) {
    const char a = t[i + j];
    // A byte is folded only if it starts a character and is below 0x80, so second bytes of
    // double-byte characters are compared exactly.
    const bool single = starts[i + j] && static_cast<unsigned char>(a) < 0x80;
    // && binds tighter than ?:, so the folded comparison is used only when both ignoreCase and
    // single hold.
    if (ignoreCase && single ? Lower(a) != Lower(needle[j]) : a != needle[j]) return false;
  }
  return true;
}

// Applies PositionOf's rules by brute force: clip at zero, return -1 when start lies past the end,
// give 1 for an empty needle, then try every character start from the start index.
int NaivePositionOf(std::string_view t, std::string_view needle, int start, bool ignoreCase) {
  t = ClipAtZero(t);
  needle = ClipAtZero(needle);
  const long long from = start < 1 ? 0 : static_cast<long long>(start) - 1;
  if (from >= static_cast<long long>(t.size())) return -1;
  if (needle.empty()) return 1;
  const std::vector<bool> starts = NaiveCharStarts(t);
  for (std::size_t i = static_cast<std::size_t>(from); i < t.size(); ++i) {
    if (starts[i] && NaiveMatchAt(t, starts, i, needle, ignoreCase)) return static_cast<int>(i) + 1;
  }
  return -1;
}

// The right marker is looked for only after the end of the first left match. The rest is searched
// as a text of its own, with characters counted from its first byte. A missing marker gives empty.
Text NaiveTextBetween(std::string_view text, std::string_view left, std::string_view right) {
  text = ClipAtZero(text);
  const int p = NaivePositionOf(text, left, 1, false);
  if (p == -1) return Text();
  const std::string_view rest = text.substr(p - 1 + ClipAtZero(left).size());
  const int q = NaivePositionOf(rest, right, 1, false);
  if (q == -1) return Text();
  return Text(rest.substr(0, q - 1));
}

// The number a text begins with, by a regular expression and strtod.
double ReferenceNumber(std::string_view text) {
  // The pattern allows leading white space, an optional sign, then digits with an optional point
  // and fraction, or a point with digits. After that comes an optional exponent letter eEdD with
  // at least one digit. Text with no match, such as "." or "-", reads as 0.0.
  static const std::regex kNumber(
      R"(^[ \t\n\v\f\r]*([+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eEdD][+-]?[0-9]+)?))");
  const Text folded = FoldFullWidth(text);
  std::smatch m;
  if (!std::regex_search(folded, m, kNumber)) return 0.0;
  std::string number = m[1].str();
  // strtod knows only e as the exponent letter, so d and D are rewritten first.
  for (char& c : number) {
    if (c == 'd' || c == 'D') c = 'e';
  }
  return std::strtod(number.c_str(), nullptr);
}

// A seeded mt19937, so every run draws the same inputs and a failing iteration can be replayed.
class Generator {
 public:
  explicit Generator(unsigned seed) : rng_(seed) {}

  // Both bounds are included.
  int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

  // Bytes biased toward lead bytes and pieces of the page markers.
  std::string Text(int maxPieces) {
    static const std::string_view kFragments[] = {"\xC8\xCB",
                                                  "\xB9\xB2<span>",
                                                  "</span>",
                                                  "title=\"",
                                                  "\xB7\xD6",
                                                  "/strong",
                                                  "\xB1\xA6\xB1\xB4\xD3\xEB",
                                                  " over\">",
                                                  " lower\">",
                                                  "<",
                                                  "5d3b6e",
                                                  "4.99",
                                                  "e-",
                                                  "."};
    std::string out;
    const int pieces = Uniform(0, maxPieces);
    for (int i = 0; i < pieces; ++i) {
      // 40% of pieces are one byte from 0x80 to 0xFE, 20% a non-empty slice of a fragment, 30% one
      // ASCII byte from a set of letters, digits, signs and white space, 2% a zero byte and 8% any
      // byte.
      const int kind = Uniform(0, 99);
      if (kind < 40) {
        out.push_back(static_cast<char>(Uniform(0x80, 0xFE)));
      } else if (kind < 60) {
        const std::string_view f = kFragments[Uniform(0, std::size(kFragments) - 1)];
        const int from = Uniform(0, static_cast<int>(f.size()) - 1);
        // from is at most size-1 and the length is at least 1, so each slice is non-empty and
        // stays inside the fragment.
        out.append(f.substr(from, Uniform(1, static_cast<int>(f.size()) - from)));
      } else if (kind < 90) {
        static const std::string_view kAscii = "aAbBcCeEdDxX0123456789.+- \t\r\n<>/=\"";
        out.push_back(kAscii[Uniform(0, kAscii.size() - 1)]);
      } else if (kind < 92) {
        out.push_back('\0');
      } else {
        out.push_back(static_cast<char>(Uniform(0, 255)));
      }
    }
    return out;
  }

  // Half the time, when the text is non-empty, the needle is up to 4 bytes cut from the text. It
  // may be empty, or run past the text's end, where substr stops. Otherwise it is a fresh random
  // text of up to 2 pieces.
  std::string Needle(const std::string& text) {
    if (!text.empty() && Uniform(0, 1) == 0) {
      const int from = Uniform(0, static_cast<int>(text.size()) - 1);
      return text.substr(from, Uniform(0, 4));
    }
    return Text(2);
  }

  std::string Hex() {
    static const std::string_view kHex = "0123456789abcdefABCDEFxg \xB0";
    std::string out;
    const int n = Uniform(0, 24);
    for (int i = 0; i < n; ++i)
      out.push_back(kHex[Uniform(0, Uniform(0, 3) ? 21 : kHex.size() - 1)]);
    return out;
  }

  // A start or count: INT_MAX or INT_MIN one time in ten each, otherwise a value from -2 to
  // length+2, so both edges of the text are crossed.
  int Start(int length) {
    switch (Uniform(0, 9)) {
      case 0:
        return INT_MAX;
      case 1:
        return INT_MIN;
      default:
        return Uniform(-2, length + 2);
    }
  }

 private:
  std::mt19937 rng_;
};

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

TEST(Property, SearchesAndCutsAgreeWithNaiveReferences) {
  Generator gen(20240517u);
  for (int iteration = 0; iteration < 20000; ++iteration) {
    SCOPED_TRACE(iteration);
    const std::string text = gen.Text(40);
    const std::string_view clipped = ClipAtZero(text);
    const std::vector<bool> starts = NaiveCharStarts(clipped);

    const std::string needle = gen.Needle(text);
    const int start = gen.Start(static_cast<int>(text.size()));
    const bool ignoreCase = gen.Uniform(0, 3) == 0;
    // Besides agreeing with the naive search, a hit must sit at a character start and match there
    // under the same folding rule.
    const int p = PositionOf(text, needle, start, ignoreCase);
    ASSERT_EQ(p, NaivePositionOf(text, needle, start, ignoreCase))
        << "needle size " << needle.size() << " start " << start;
    if (p != -1 && !ClipAtZero(needle).empty()) {
      ASSERT_TRUE(starts[p - 1]);
      ASSERT_TRUE(NaiveMatchAt(clipped, starts, p - 1, ClipAtZero(needle), ignoreCase));
    }

    const std::string left = gen.Needle(text);
    const std::string right = gen.Needle(text);
    // The cut must agree with the naive cut, lie within the clipped text and hold no zero byte.
    const Text cut = TextBetween(text, left, right);
    ASSERT_EQ(cut, NaiveTextBetween(text, left, right));
    ASSERT_NE(clipped.find(cut), std::string_view::npos);
    ASSERT_EQ(cut.find('\0'), Text::npos);

    const int midStart = gen.Start(static_cast<int>(text.size()));
    const int midCount = gen.Start(static_cast<int>(text.size()));
    const Text mid = MidPart(text, midStart, midCount);
    // Uses substr as the reference, which clips the count at the end. Every other start or count
    // must give empty.
    if (midStart >= 1 && midCount > 0 && static_cast<std::size_t>(midStart) <= clipped.size()) {
      ASSERT_EQ(mid, clipped.substr(midStart - 1, midCount));
    } else {
      ASSERT_EQ(mid, "");
    }

    // ParseNumber never gives NaN and must match the regular-expression reading bit for bit.
    const double number = ParseNumber(text);
    ASSERT_FALSE(std::isnan(number));
    ASSERT_EQ(number, ReferenceNumber(text)) << text;

    // Decodes either mostly-hex text or the random text itself. The decoded text never holds a
    // zero byte and is never longer than half the clipped input.
    const std::string hex = gen.Uniform(0, 1) ? gen.Hex() : text;
    const Text decoded = HexTextToText(hex);
    ASSERT_EQ(decoded.find('\0'), Text::npos);
    ASSERT_LE(decoded.size(), ClipAtZero(hex).size() / 2);
    const std::string_view hexText = ClipAtZero(hex);
    bool allHex = true;
    for (char c : hexText) allHex = allHex && IsHexDigit(c);
    if (allHex) {
      Text expected;
      // When all bytes are hex digits, pairs are read with strtol. An odd last digit is left over
      // by the loop condition, and a pair worth zero ends the text, so "7f00" gives the single
      // byte 0x7F.
      for (std::size_t i = 0; i + 1 < hexText.size(); i += 2) {
        const long byte = std::strtol(std::string(hexText.substr(i, 2)).c_str(), nullptr, 16);
        if (byte == 0) break;
        expected.push_back(static_cast<char>(byte));
      }
      ASSERT_EQ(decoded, expected) << hex;
    }
  }
}

}  // namespace
}  // namespace dsr
