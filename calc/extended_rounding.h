#pragma once
// Addition and division of doubles rounded as the x87 unit rounds them at
// 64-bit precision: the exact result first to a 64-bit significand (nearest,
// ties to even, no exponent limit), then to a double (nearest, ties to even,
// with subnormals and overflow to infinity). Done in integer arithmetic only,
// so the result never depends on a floating-point mode or on long double.
//
// EffectiveRate uses these for the operands where a plain double operation
// could round differently; tests call them directly to exercise every path.

namespace quvenda::detail {

double ExtendedAdd(double a, double b);
double ExtendedDivide(double x, double y);

}  // namespace quvenda::detail
