#pragma once
// Conversions between field text (code page 936 bytes) and numbers.
//
// Guarantees of every function here: pure (no state, no locale, no user
// interface), never fails, never throws, takes any byte string, runs in time
// linear in the input, and allocates nothing but the std::string that
// NumberToText returns.

#include <string>
#include <string_view>

namespace quvenda {

// The number a field's text stands for.
//  - Full-width forms (GBK row 0xA3), the ideographic space and a few
//    look-alikes are read as their ASCII counterparts; a lead byte at the very
//    end is dropped.
//  - Leading white space is skipped, then the longest prefix of the form
//    [+-] digits [. digits] [(e|E|d|D) [+-] digits] is read; the rest is
//    ignored. No mantissa at all gives +0.
//  - The exponent saturates at 5201; the value is correctly rounded to the
//    nearest double (ties to even), subnormals included; beyond the range it
//    is an infinity or a zero, and the sign always applies ("-0" is -0).
double TextToNumber(std::string_view gbk_text);

// TextToNumber without the full-width folding: a byte of 0x80 or above simply
// ends the number. This is how a rate field reads its own text.
double ReadLeadingNumber(std::string_view text);

// The text a result field shows: 13 significant digits (17 rounded half up,
// then 13 rounded half up), "%g"-style choice of notation with a three-digit
// exponent, trailing zeros removed, "0" for both zeros, and "1.#INF",
// "-1.#INF", "-1.#IND", "1.#QNAN", "-1.#QNAN" for the special values. Always
// ASCII, 1 to 20 bytes.
std::string NumberToText(double value);

}  // namespace quvenda
