#pragma once
// The product of two affine 3x4 matrices stored row by row (three linear
// coefficients, then the translation): the result applies `second` first,
// then `first`. The result must not share storage with either input.

namespace zrn {

void Matrix34Concatenate(float (&result)[12], const float (&first)[12], const float (&second)[12]);

}  // namespace zrn
