#pragma once
// The pieces of a one-line text that a screen reader asks for (a character, a
// word, the line), as spans of UTF-16 offsets. Each query is a bounded walk
// over the text: whatever the offset, the answer comes at once.

#include <QString>

namespace quvenda {

struct TextSpan {
  int start = 0;
  int end = 0;
  friend bool operator==(TextSpan, TextSpan) = default;
};

enum class TextUnit { Character, Word, Line };

// The piece of `text` at `offset` (0 … length). A character is one
// character (a surrogate pair counts as one); a word runs from the start of a
// run of non-blank characters to the start of the next run (blanks in front of
// the first word are a piece of their own); a line is the whole text. At the
// end of the text there is no character, while the word and the line are the
// last ones, so that the word before the caret can be read. An offset outside
// 0 … length gives the empty span at the nearer end.
TextSpan SpanAt(const QString& text, int offset, TextUnit unit);

// The piece that ends where the piece at `offset` starts, or the empty span
// at 0 when there is none.
TextSpan SpanBefore(const QString& text, int offset, TextUnit unit);

// The piece that starts where the piece at `offset` ends, or the empty span at
// the end when there is none.
TextSpan SpanAfter(const QString& text, int offset, TextUnit unit);

}  // namespace quvenda
