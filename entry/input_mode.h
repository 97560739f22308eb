#pragma once
// What a field takes when typed into, and how it rewrites its text when it
// loses the keyboard focus. Pure functions: no state, no platform, never throw.

#include <optional>
#include <string>
#include <string_view>

#include "app/input_mode.h"

namespace quvenda {

// Whether a character delivered to a field as typed (a WM_CHAR code: one byte
// of code page 936, or any code a platform delivers) goes into the field.
// Codes below 32 always pass, so editing commands such as Ctrl+V still work.
bool AcceptsTypedChar(InputMode mode, int char_code);

// The text a field shows after it lost the focus, or nothing when it keeps its
// text unchanged. Only DoubleNumber rewrites: it reads the leading number (no
// full-width folding), formats it, and turns "0" into the empty text. A number
// beyond the range of a double (1e999) is left as typed, so that the field
// never shows a text that reads back as another number.
std::optional<std::string> NormaliseOnFocusLoss(InputMode mode, std::string_view gbk_text);

}  // namespace quvenda
