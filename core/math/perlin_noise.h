#pragma once
// Gradient noise over the classic 256-entry permutation table, in 2D (a
// third coordinate of 0). Values lie in about -1 to 1, 0 at every lattice
// point; the same coordinates always give the same value.

float PerlinNoise2D(float x, float y);
