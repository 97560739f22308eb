#include "shells/qt/text_spans.h"

namespace quvenda {
namespace {

int Length(const QString& text) { return static_cast<int>(text.size()); }

bool IsBlank(QChar c) { return c.isSpace(); }

// The piece that contains the character at `pos` (0 <= pos < length).
TextSpan Containing(const QString& text, int pos, TextUnit unit) {
  const int n = Length(text);
  switch (unit) {
    case TextUnit::Character: {
      int start = pos, end = pos + 1;
      if (text.at(pos).isLowSurrogate() && pos > 0 && text.at(pos - 1).isHighSurrogate()) {
        start = pos - 1;
      } else if (text.at(pos).isHighSurrogate() && end < n && text.at(end).isLowSurrogate()) {
        ++end;
      }
      return {start, end};
    }
    case TextUnit::Word: {
      // Back to the start of the run of non-blanks this word begins with...
      int start = pos;
      while (start > 0 && IsBlank(text.at(start))) --start;
      while (start > 0 && !IsBlank(text.at(start - 1))) --start;
      if (IsBlank(text.at(start))) start = 0;  // blanks before the first word
      // ...and on to the start of the next one.
      int end = start;
      while (end < n && !IsBlank(text.at(end))) ++end;
      while (end < n && IsBlank(text.at(end))) ++end;
      return {start, end};
    }
    case TextUnit::Line: return {0, n};
  }
  return {0, n};
}

}  // namespace

TextSpan SpanAt(const QString& text, int offset, TextUnit unit) {
  const int n = Length(text);
  if (offset < 0) return {0, 0};
  if (offset > n) return {n, n};
  if (offset == n) {
    if (unit == TextUnit::Character || n == 0) return {n, n};
    return Containing(text, n - 1, unit);
  }
  return Containing(text, offset, unit);
}

TextSpan SpanBefore(const QString& text, int offset, TextUnit unit) {
  const TextSpan at = SpanAt(text, offset, unit);
  if (at.start <= 0) return {0, 0};
  return Containing(text, at.start - 1, unit);
}

TextSpan SpanAfter(const QString& text, int offset, TextUnit unit) {
  const int n = Length(text);
  const TextSpan at = SpanAt(text, offset, unit);
  if (at.end >= n) return {n, n};
  return Containing(text, at.end, unit);
}

}  // namespace quvenda
