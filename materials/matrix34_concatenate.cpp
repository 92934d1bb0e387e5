/*
 * Multiplies affine transforms as if both had a fourth row of 0 0 0 1.
 */
#include "materials/matrix34_concatenate.h"

namespace zrn {

void Matrix34Concatenate(float (&result)[12], const float (&first)[12], const float (&second)[12]) {
  for (int r = 0; r < 3; ++r) {
    const float* const p = &first[r * 4];
    for (int c = 0; c < 4; ++c)
      result[r * 4 + c] = p[0] * second[c] + p[1] * second[4 + c] + p[2] * second[8 + c];
    // That row's 1 adds the translation of `first`.
    result[r * 4 + 3] += p[3];
  }
}

}  // namespace zrn
