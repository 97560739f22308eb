#pragma once
// A field's own editing rules, applied by each shell's widget, kept here so
// that every shell applies the same ones. Texts and positions are in UTF-16
// code units, as Win32, Qt and the DOM all count them; a character beyond
// the BMP is a surrogate pair, two units that are always taken together.

#include <optional>
#include <string>
#include <string_view>

#include "entry/input_mode.h"

namespace quvenda {

// The focus-loss rewrite as the widget performs it: the new text, and where
// the caret goes (the position where the selection began, clamped to the new
// length in characters). Nothing when the field keeps its text.
struct FieldRewrite {
  std::string text;  // GBK; always ASCII in practice
  int caret = 0;
};
std::optional<FieldRewrite> FocusLossRewrite(InputMode mode, std::string_view gbk_text,
                                             int selection_start);

// What of a typed text (a key's characters, an input method's commit) goes
// into a field of `mode`: every character that AcceptsTypedChar takes, judged
// by its code point; the others vanish without a trace. A lone surrogate is
// judged by its own unit.
std::u16string KeepTyped(InputMode mode, std::u16string_view typed);

// The part of a pasted text that goes into a single-line field, unfiltered:
// up to its first line break or NUL, as a single-line Windows edit control
// takes the first line of a zero-terminated string.
std::u16string_view FirstLine(std::u16string_view pasted);

// Whether `at` falls between the two halves of a surrogate pair.
bool SplitsPair(std::u16string_view text, int at);

// The position one character before (direction < 0) or after (> 0) `at`,
// within the text: a pair is stepped over whole. Up and Down move a single-
// line field's caret as Left and Right do.
int CaretStep(std::u16string_view text, int at, int direction);

// An end of a selection that a unit-wise move left inside a pair, moved on
// over the pair's other half in the direction of travel; elsewhere `at`.
int OutOfPair(std::u16string_view text, int at, int direction);

// What Backspace (direction < 0) or Delete (> 0) removes when nothing is
// selected: the character before or after the caret, a pair whole. Empty
// (start == end) at the text's start or end.
struct TextRange {
  int start = 0, end = 0;
  friend bool operator==(const TextRange&, const TextRange&) = default;
};
TextRange DeletedByKey(std::u16string_view text, int caret, int direction);

}  // namespace quvenda
