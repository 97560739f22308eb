#pragma once
namespace quvenda {

// a ÷ ((a + b) ÷ c), in that order of operations. Each operation is rounded
// as the x87 unit does at 64-bit precision: first to a 64-bit significand
// (nearest, ties to even), then to a double (with subnormals). The result has
// the same bits on every build and whatever the FPU control word holds.
// Invalid operations (0 ÷ 0, inf − inf, inf ÷ inf) give the default NaN
// 0xFFF8000000000000; a NaN operand comes out again, made quiet. Pure, never
// throws.
double EffectiveRate(double a, double b, double c);

}  // namespace quvenda
