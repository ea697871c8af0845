// The label-fitting rule and the one-line rule.
#include "ui/label_fit.h"

#include <algorithm>

namespace dsr {

namespace {

// A low surrogate is the second unit of a pair, so a cut just before it would leave a lone high
// surrogate.
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Width of the first `keep` units of `text` followed by the ellipsis.
int ElidedWidth(std::u16string_view text, std::size_t keep, int fontPx,
                const MeasureText& measure) {
  std::u16string shown(text.substr(0, keep));
  shown.push_back(kEllipsis);
  return measure(shown, fontPx);
}

template <typename String, typename View>
String ReplaceLineBreaks(View text) {
  String out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      // A CR followed by LF is one break; LF then CR is two, giving two spaces.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out.push_back(' ');
    } else if (text[i] == '\n') {
      out.push_back(' ');
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

}  // namespace

LabelFit FitLabelText(std::u16string_view text, int left, int width, int rightLimit, int startPx,
                      const MeasureText& measure) {
  // The label may grow to its right limit but never narrows below its box: for 标签11 at 540 with
  // width 108 and limit 671, widest is 131.
  const int widest = std::max(width, rightLimit - left);
  int px = startPx;
  // Grow first, then shrink the font.
  for (;;) {
    const int needed = measure(text, px);
    if (needed <= widest) return {std::max(width, needed), px, false, 0};
    // A start font already at or below the smallest is not shrunk further.
    if (px <= kSmallestFontPx) break;
    --px;
  }
  // Cut: the longest start of the text that fits with the ellipsis. The
  // width of a start grows with its length, so bisect.
  std::size_t fits = 0, tooLong = text.size();
  // The first fits units with the ellipsis fit and tooLong units do not; fits starts at 0 even
  // when the ellipsis alone is too wide, and tooLong at the whole text, which failed even without
  // it.
  while (tooLong - fits > 1) {
    const std::size_t mid = fits + (tooLong - fits) / 2;
    (ElidedWidth(text, mid, px, measure) <= widest ? fits : tooLong) = mid;
  }
  // fits is below the text's size here, so text[fits] is in range.
  if (fits > 0 && IsLowSurrogate(text[fits])) --fits;
  return {widest, px, true, fits};
}

int RightLimitOf(Control label, int clientWidth) {
  const ControlInfo& self = InfoOf(label);
  int limit = clientWidth;
  for (const ControlInfo& other : kControlTable) {
    // Controls starting left of this label's right edge are skipped; for 标签5 (right edge 400) the
    // nearest overlapping one is 标签8 at 406.
    if (other.control == label || other.left < self.left + self.width) continue;
    const bool rowsOverlap =
        other.top < self.top + self.height && self.top < other.top + other.height;
    if (rowsOverlap) limit = std::min(limit, other.left);
  }
  return limit;
}

LabelFit FitLabel(Control label, std::u16string_view text, int clientWidth, int startPx,
                  const MeasureText& measure) {
  const ControlInfo& info = InfoOf(label);
  return FitLabelText(text, info.left, info.width, RightLimitOf(label, clientWidth), startPx,
                      measure);
}

std::u16string ShownLabelText(std::u16string_view text, const LabelFit& fit) {
  if (!fit.elided) return std::u16string(text);
  std::u16string shown(text.substr(0, fit.keep));
  shown.push_back(kEllipsis);
  return shown;
}

std::u16string OneLine(std::u16string_view text) { return ReplaceLineBreaks<std::u16string>(text); }

Text OneLine(std::string_view gbk) { return ReplaceLineBreaks<Text>(gbk); }

}  // namespace dsr
