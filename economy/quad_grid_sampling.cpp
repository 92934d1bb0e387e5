/*
 * Builds ground quadrilaterals and samples the bilinear patch p0 + b*u + c*v + d*u*v over one,
 * with nothing kept between calls.
 */
#include "economy/quad_grid_sampling.h"

#include <cmath>

GroundQuad GroundRectangle(float x, float z, float width, float depth) {
  return {GroundCorner{x, z}, GroundCorner{x, z + depth}, GroundCorner{x + width, z + depth},
          GroundCorner{x + width, z}};
}

void SampleQuadGrid(const GroundQuad& quad, float step, int limit,
                    std::vector<GroundCorner>& out) {
  out.clear();
  // A zero step would never advance u or v. A tiny one that rounding swallows is ended by the
  // limit.
  if (!(step > 0.0f) || !std::isfinite(step) || limit <= 0) return;
  const GroundCorner& p0 = quad[0];
  const GroundCorner& p1 = quad[1];
  const GroundCorner& p2 = quad[2];
  const GroundCorner& p3 = quad[3];
  const GroundCorner b{p1.x - p0.x, p1.z - p0.z};
  const GroundCorner c{p3.x - p0.x, p3.z - p0.z};
  // How far the third corner departs from a parallelogram: zero for a rectangle. At u = v = 1 the
  // terms add up to p2.
  const GroundCorner d{p0.x - p1.x + p2.x - p3.x, p0.z - p1.z + p2.z - p3.z};
  for (float u = 0.0f; u <= 1.0f; u += step) {
    for (float v = 0.0f; v <= 1.0f; v += step) {
      if (static_cast<int>(out.size()) >= limit) return;
      const float uv = u * v;
      out.push_back(GroundCorner{p0.x + b.x * u + c.x * v + d.x * uv,
                                 p0.z + b.z * u + c.z * v + d.z * uv});
    }
  }
}
