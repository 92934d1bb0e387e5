#pragma once
// Grid samples of a quadrilateral on the ground: the bilinear patch through
// its four corners, walked in (u, v) from 0 to 1 with one step. The
// parameters are accumulated in single precision, so the step's rounding
// decides whether 1 is reached (0.2 reaches it, 0.1 stops at 0.9); points
// come in order of u, then v, and sampling stops at the limit.

#include <array>
#include <vector>

struct GroundCorner {
  float x = 0.0f;
  float z = 0.0f;
};

// Corners in order around the quadrilateral; the patch runs from the first
// corner with u towards the second and v towards the fourth.
using GroundQuad = std::array<GroundCorner, 4>;

// The axis-aligned rectangle from (x, z) of that width (x) and depth (z),
// with its corners in the order the patch expects.
GroundQuad GroundRectangle(float x, float z, float width, float depth);

// Appends the samples' x and z to out (it is cleared first). A step that is
// not a positive finite number gives no sample.
void SampleQuadGrid(const GroundQuad& quad, float step, int limit,
                    std::vector<GroundCorner>& out);
