#include "entry/field.h"

#include <algorithm>

namespace quvenda {

namespace {

bool IsHigh(char16_t unit) { return (unit & 0xFC00) == 0xD800; }
bool IsLow(char16_t unit) { return (unit & 0xFC00) == 0xDC00; }

int Length(std::u16string_view text) { return static_cast<int>(text.size()); }

}  // namespace

std::optional<FieldRewrite> FocusLossRewrite(InputMode mode, std::string_view gbk_text,
                                             int selection_start) {
  std::optional<std::string> text = NormaliseOnFocusLoss(mode, gbk_text);
  if (!text) return std::nullopt;
  // The rewritten text is plain ASCII, so its length in characters is its
  // length in bytes, whatever unit the widget counts positions in.
  const int length = static_cast<int>(text->size());
  const int caret = std::clamp(selection_start, 0, length);
  return FieldRewrite{std::move(*text), caret};
}

std::u16string KeepTyped(InputMode mode, std::u16string_view typed) {
  std::u16string kept;
  for (std::size_t i = 0; i < typed.size();) {
    const bool pair = IsHigh(typed[i]) && i + 1 < typed.size() && IsLow(typed[i + 1]);
    const std::size_t n = pair ? 2 : 1;
    // Every code at or above 0x80 is judged alike (the numeric modes take no
    // such character, Normal takes them all), so a character's code point
    // gives the same answer as its two GBK bytes would, one by one, and a
    // character outside GBK needs no encoding at all.
    const char32_t code =
        pair ? 0x10000 + ((char32_t{typed[i]} - 0xD800) << 10) + (typed[i + 1] - 0xDC00) : typed[i];
    if (AcceptsTypedChar(mode, static_cast<int>(code))) kept.append(typed.substr(i, n));
    i += n;
  }
  return kept;
}

std::u16string_view FirstLine(std::u16string_view pasted) {
  return pasted.substr(0, pasted.find_first_of(std::u16string_view(u"\0\r\n", 3)));
}

bool SplitsPair(std::u16string_view text, int at) {
  if (at <= 0 || at >= Length(text)) return false;
  const auto i = static_cast<std::size_t>(at);
  return IsHigh(text[i - 1]) && IsLow(text[i]);
}

int OutOfPair(std::u16string_view text, int at, int direction) {
  if (!SplitsPair(text, at)) return at;
  return direction < 0 ? at - 1 : at + 1;
}

int CaretStep(std::u16string_view text, int at, int direction) {
  const int to = std::clamp(at + (direction < 0 ? -1 : 1), 0, Length(text));
  return OutOfPair(text, to, direction);
}

TextRange DeletedByKey(std::u16string_view text, int caret, int direction) {
  caret = std::clamp(caret, 0, Length(text));
  const int other = CaretStep(text, caret, direction);
  return {std::min(caret, other), std::max(caret, other)};
}

}  // namespace quvenda
