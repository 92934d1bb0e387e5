#pragma once
// The walk of the terrain queries along a ray's horizontal projection.

#include <algorithm>
#include <cmath>
#include <limits>

#include "landscape/terrain_grid.h"

// The terrain cells crossed by a line of the horizontal plane: which cell
// the walk is in, and at which line parameters it leaves it across x and z.
class TerrainCellWalk {
 public:
  TerrainCellWalk(float startX, float startZ, float directionX, float directionZ, float grid, float invGrid)
      : x_(CellOf(startX, invGrid).index), z_(CellOf(startZ, invGrid).index) {
    Axis(startX, directionX, x_, grid, stepX_, nextX_, deltaX_);
    Axis(startZ, directionZ, z_, grid, stepZ_, nextZ_, deltaZ_);
  }
  int X() const { return x_; }
  int Z() const { return z_; }
  // The parameter at which the walk leaves the current cell.
  float Exit() const { return std::min(nextX_, nextZ_); }
  // Into the next cell, across the nearer boundary (z when x is farther).
  void Step() {
    if (nextX_ < nextZ_) {
      x_ += stepX_;
      nextX_ += deltaX_;
    } else {
      z_ += stepZ_;
      nextZ_ += deltaZ_;
    }
  }

 private:
  static void Axis(float start, float direction, int cell, float grid, int& step, float& next, float& delta) {
    if (direction == 0) {
      step = 0;
      next = std::numeric_limits<float>::infinity();
      delta = std::numeric_limits<float>::infinity();
      return;
    }
    step = direction > 0 ? 1 : -1;
    const float boundary = static_cast<float>(direction > 0 ? cell + 1 : cell) * grid;
    next = std::max((boundary - start) / direction, 0.0f);
    delta = grid / std::fabs(direction);
  }

  int x_, z_;
  int stepX_ = 0, stepZ_ = 0;
  float nextX_ = std::numeric_limits<float>::infinity(), nextZ_ = std::numeric_limits<float>::infinity();
  float deltaX_ = std::numeric_limits<float>::infinity(), deltaZ_ = std::numeric_limits<float>::infinity();
};

