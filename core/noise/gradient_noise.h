#pragma once
// Improved gradient noise in one and three dimensions over one shared
// permutation table (used by lightning and procedural textures).

#include <array>
#include <cstdint>

// The 256-entry reference permutation written twice, so that an index up to
// 511 needs no wrapping.
using NoisePermutation = std::array<int32_t, 512>;
extern const NoisePermutation kNoisePermutation;

// One-dimensional noise, roughly in [-0.76, 0.76]; 0 at integers.
float Noise1(const NoisePermutation& table, float x);
// Noise1 mapped to (Noise1 + 1) / 2.
float Noise1Unit(const NoisePermutation& table, float x);
// Noise1Unit mapped onto [centre - spread, centre + spread].
float Noise1Range(const NoisePermutation& table, float centre, float spread, float x);
// Three-dimensional noise without output scaling; 0 at integer points.
float Noise3(const NoisePermutation& table, float x, float y, float z);
