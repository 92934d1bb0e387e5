#pragma once
// A value per land cell, blended between the centres of the four cells
// nearest a point. Near and past the edges the cells asked for lie up to
// one cell outside the grid; a coordinate that is no number reads the
// first cell.

#include <algorithm>
#include <cmath>

#include "landscape/scenery.h"

// `cellValue(x, z)` answers the value of a cell, also of one outside the
// grid (-1 or one past the last), which it reads by its own outside rule.
template <class CellValue>
float InterpolateBetweenLandCells(const Scenery& scenery, float x, float z, CellValue&& cellValue) {
  const int last = scenery._landRangeMask;
  if (last < 0) return 0.0f;
  const auto value = [&](int cx, int cz) { return cellValue(cx, cz); };
  const auto split = [&](float v, int& cell, float& t) {
    float u = v * scenery._invLandGrid - 0.5f;
    if (!std::isfinite(u)) u = 0.0f;
    u = std::clamp(u, -1.0f, static_cast<float>(last) + 1.0f);
    const float base = std::floor(u);
    cell = static_cast<int>(base);
    t = u - base;
  };
  int cx = 0;
  int cz = 0;
  float tx = 0.0f;
  float tz = 0.0f;
  split(x, cx, tx);
  split(z, cz, tz);
  const float near = value(cx, cz) + (value(cx + 1, cz) - value(cx, cz)) * tx;
  const float far = value(cx, cz + 1) + (value(cx + 1, cz + 1) - value(cx, cz + 1)) * tx;
  return near + (far - near) * tz;
}
