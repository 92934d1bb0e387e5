/*
 * Computes repeatable gradient noise over the plane. Each point is split into a lattice cell and a
 * fraction within it, the cell's four corners are hashed through the permutation table to
 * gradients, and their contributions are blended with eased weights. There is no state, so equal
 * inputs give equal results, and the pattern repeats every 256 units on both axes.
 */
#include "core/math/perlin_noise.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace {

constexpr std::array<uint8_t, 256> kPermutation = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103,
    30,  69,  142, 8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,
    197, 62,  94,  252, 219, 203, 117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174,
    20,  125, 136, 171, 168, 68,  175, 74,  165, 71,  134, 139, 48,  27,  166, 77,  146, 158, 231,
    83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,  55,  46,  245, 40,  244, 102, 143,
    54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,  18,  169, 200, 196,
    135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250, 124,
    123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,
    182, 189, 28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101,
    155, 167, 43,  172, 9,   129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185,
    112, 104, 218, 246, 97,  228, 251, 34,  242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,
    51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,  181, 199, 106, 157, 184, 84,  204, 176,
    115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114, 67,  29,  24,  72,  243,
    141, 128, 195, 78,  66,  215, 61,  156, 180};

int P(int i) {
  // The mask wraps sums such as P(xi) + yi + 1, which can reach 511, back into the table.
  return kPermutation[static_cast<size_t>(i & 255)];
}

float Fade(float t) {
  // Runs from 0 to 1 with zero slope at both ends, so neighbouring cells join without a crease;
  // 0.25 gives about 0.104.
  return t * t * t * (t * (t * 6 - 15) + 10);
}

float Lerp(float t, float a, float b) {
  return a + t * (b - a);
}

// The dot product of the fraction with one of twelve edge gradients.
float Gradient(int hash, float x, float y, float z) {
  // Sixteen hash values share twelve gradients, so 12 to 15 repeat earlier ones. A hash of 5 gives
  // -x + z.
  const int h = hash & 15;
  const float u = h < 8 ? x : y;
  const float v = h < 4 ? y : (h == 12 || h == 14 ? x : z);
  return ((h & 1) == 0 ? u : -u) + ((h & 2) == 0 ? v : -v);
}

}  // namespace

float PerlinNoise2D(float x, float y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return 0.0f;
  // Acts as a floor, except that ties round to even: x = 3 lands in cell 2 with fraction 1. The
  // result is the same, since the shared corner then has full weight.
  const float cellX = std::rint(x - 0.5f);
  const float cellY = std::rint(y - 0.5f);
  // The fmod keeps huge coordinates within int range for the cast, and the mask turns negative
  // cells positive: -1 becomes 255.
  const int xi = static_cast<int>(std::fmod(cellX, 256.0f)) & 255;
  const int yi = static_cast<int>(std::fmod(cellY, 256.0f)) & 255;
  const float fx = x - cellX;
  const float fy = y - cellY;
  const float u = Fade(fx);
  const float v = Fade(fy);
  const int a = P(xi) + yi;
  const int b = P(xi + 1) + yi;
  // The first letter picks the x side of the cell and the second the y side.
  const int aa = P(a);
  const int ab = P(a + 1);
  const int ba = P(b);
  const int bb = P(b + 1);
  // z = 0: the near face of the lattice cube.
  return Lerp(v, Lerp(u, Gradient(P(aa), fx, fy, 0), Gradient(P(ba), fx - 1, fy, 0)),
              Lerp(u, Gradient(P(ab), fx, fy - 1, 0), Gradient(P(bb), fx - 1, fy - 1, 0)));
}
