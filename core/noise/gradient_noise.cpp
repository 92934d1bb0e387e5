/*
 * Computes smooth gradient noise in one and three dimensions that is zero at whole coordinates.
 * Each coordinate is split into a cell and a fraction, the permutation table hashes the cell's
 * corners into slopes or directions, and the corners' contributions are blended by the faded
 * fractions. The one-dimensional result can also be remapped around 0.5 or a chosen centre.
 * Nothing is kept between calls.
 */
#include "core/noise/gradient_noise.h"

#include <cmath>

namespace {

constexpr int32_t kReferencePermutation[256] = {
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

// The second half repeats the first, so sums of two values up to 255, plus 1 for the next corner,
// reach at most 511 and need no masking.
constexpr NoisePermutation Doubled() {
  NoisePermutation table{};
  for (int i = 0; i < 512; ++i) table[i] = kReferencePermutation[i & 255];
  return table;
}

struct Cell {
  int index;  // the cell masked to 0..255
  float fraction;
};

// The cell is v - 0.5 rounded in the current rounding mode (ties to even), so
// at an odd integer the fraction is 1 in the cell below; the noise is
// continuous there, so either cell gives the same value.
Cell CellOf(float v) {
  // With rounding to nearest, -0.25 gives cell -1, stored as index 255, and fraction 0.75, so the
  // pattern runs on unbroken below zero.
  const long cell = std::lrint(v - 0.5f);
  return {static_cast<int>(cell & 255), v - static_cast<float>(cell)};
}

// Goes from 0 to 1 with zero first and second derivatives at both ends, which hides the seams
// between cells.
float Fade(float t) {
  return ((6.0f * t - 15.0f) * t + 10.0f) * t * t * t;
}
float Lerp(float t, float a, float b) {
  return a + t * (b - a);
}

// The low three bits pick a slope of 1 to 8 and bit 3 its sign: hash 10 gives -3d.
float Gradient1(int32_t hash, float d) {
  const float g = static_cast<float>((hash & 7) + 1) * d;
  return (hash & 8) ? -g : g;
}

// Sums two signed coordinates, so hash 6 gives x - z. Hashes 12 to 15 repeat the directions of 0,
// 9, 1 and 11.
float Gradient3(int32_t hash, float x, float y, float z) {
  const int h = hash & 15;
  const float u = h < 8 ? x : y;
  const float v = h < 4 ? y : (h == 12 || h == 14 ? x : z);
  return ((h & 1) ? -u : u) + ((h & 2) ? -v : v);
}

}  // namespace

constinit const NoisePermutation kNoisePermutation = Doubled();

float Noise1(const NoisePermutation& table, float x) {
  const Cell cell = CellOf(x);
  const int32_t h0 = table[cell.index];
  const int32_t h1 = table[cell.index + 1];
  const float f = cell.fraction;
  // Opposed slopes of 8 meet at 4 mid-cell, so the result stays within about ±0.752.
  return 0.188f * Lerp(Fade(f), Gradient1(h0, f), Gradient1(h1, f - 1.0f));
}

float Noise1Unit(const NoisePermutation& table, float x) {
  return (Noise1(table, x) + 1.0f) * 0.5f;
}

float Noise1Range(const NoisePermutation& table, float centre, float spread, float x) {
  // Equals centre + spread * Noise1, up to rounding.
  return Noise1Unit(table, x) * 2.0f * spread + centre - spread;
}

float Noise3(const NoisePermutation& table, float px, float py, float pz) {
  const Cell cx = CellOf(px), cy = CellOf(py), cz = CellOf(pz);
  const float x = cx.fraction, y = cy.fraction, z = cz.fraction;
  const float u = Fade(x), v = Fade(y), w = Fade(z);
  // Hashes chain x, then y, then z; index + 1 selects the upper neighbour on that axis.
  const int32_t a = table[cx.index] + cy.index;
  const int32_t aa = table[a] + cz.index, ab = table[a + 1] + cz.index;
  const int32_t b = table[cx.index + 1] + cy.index;
  const int32_t ba = table[b] + cz.index, bb = table[b + 1] + cz.index;
  return Lerp(
      w,
      Lerp(v, Lerp(u, Gradient3(table[aa], x, y, z), Gradient3(table[ba], x - 1, y, z)),
           Lerp(u, Gradient3(table[ab], x, y - 1, z), Gradient3(table[bb], x - 1, y - 1, z))),
      Lerp(
          v,
          Lerp(u, Gradient3(table[aa + 1], x, y, z - 1), Gradient3(table[ba + 1], x - 1, y, z - 1)),
          Lerp(u, Gradient3(table[ab + 1], x, y - 1, z - 1),
               Gradient3(table[bb + 1], x - 1, y - 1, z - 1))));
}
