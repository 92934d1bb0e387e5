/*
 * Continues a height grid beyond its borders with synthetic terrain that resembles the ground near
 * the edges. Init derives a slope for each border cell and, for each direction from the centre,
 * the lowest and highest ground near the border. Outside heights come from those ranges,
 * interpolated over a tile and roughened with lattice noise, and BlendWithEdge eases from the
 * border into them. FillTile does the same work in bulk, with FillRect and FillHeights cutting
 * larger requests into tiles for it. The grid is read through the pointer given to Init, so it
 * must outlive the object.
 */
#include "weather/outside_terrain.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/diagnostics.h"

namespace {

constexpr float kInvTile = 1.0f / OutsideTerrain::kTileSize;
constexpr int kOctaves = 5;
// The weights add up to 0.96875, the factor MinMax uses for its spread; the two have to change
// together.
constexpr float kOctaveWeights[kOctaves] = {0.5f, 0.25f, 0.125f, 0.0625f, 0.03125f};

// The easing of the smooth bilinear blend: 0 at 0, 1 at 1.
inline float Ease(float s) { return (1.0f / 3.0f) * s + 2 * s * s - (4.0f / 3.0f) * s * s * s; }

// a and b are the corners at t = 0, c and d those at t = 1, with s running from a to b.
// CornersOfTile fills its arrays in this order.
inline float Bilinear(float a, float b, float c, float d, float s, float t) {
  return (1 - t) * ((1 - s) * a + s * b) + t * ((1 - s) * c + s * d);
}

// Easing keeps the corners and the middle (0.5 stays 0.5) but flattens the ends: 0.25 becomes
// 0.1875.
inline float SmoothBilinear(float a, float b, float c, float d, float s, float t) {
  return Bilinear(a, b, c, d, Ease(s), Ease(t));
}

// The smoothing step of the edge slopes.
inline float Smooth(float y, float v) { return (5.2f * y + v) * 0.16129033f; }

// The lattice value of octave k at corner (gx, gz), in (-1, 1].
inline float LatticeValue(int gx, int gz, int k) {
  // Unsigned, so that negative corners and the overflowing products below wrap in a defined way.
  // The value depends on nothing but the corner and the octave, so neighbouring tiles agree on
  // shared corners.
  const uint32_t x = static_cast<uint32_t>(gx);
  const uint32_t z = static_cast<uint32_t>(gz);
  uint32_t n = ((x + z) << 8) ^ ((z + 16 * x) << 2) ^ (x + z);
  n ^= n << 13;
  const uint32_t r = (n * (n * n * 15731u + 789221u + (74u << k)) - 771171059u) & 0x7fffffffu;
  return 1.0f - static_cast<float>(r) / 1073741824.0f;
}

// Clearing the low bits needs a power of two as tile size and rounds down for negative cells too:
// with a size of 128, -1 gives -128, where a division would give tile 0.
inline int TileOrigin(int v) { return v & ~(OutsideTerrain::kTileSize - 1); }

}  // namespace

bool OutsideTerrain::Init(const float* heights, int width, int height, int stride, float cellSize) {
  // The old state goes first, so an object whose Init fails on its arguments answers 0 everywhere.
  heights_ = nullptr;
  built_ = false;
  edgeSlopes_.clear();
  if (heights == nullptr || width < 1 || height < 1 || stride < width) return false;
  heights_ = heights;
  width_ = width;
  height_ = height;
  stride_ = stride;
  // Too small a grid still keeps its heights: GetHeight answers inside it and gives 0 outside.
  if (width < kMinimumSide || height < kMinimumSide) return false;
  ComputeEdgeSlopes();
  BuildDirections(cellSize);
  return built_;
}

// One array holds the four borders in a row: w values for the top, w for the bottom, h for the
// left and h for the right. EdgeSlope relies on this layout.
void OutsideTerrain::ComputeEdgeSlopes() {
  const int w = width_;
  const int h = height_;
  edgeSlopes_.assign(static_cast<size_t>(2 * w + 2 * h), 0.0f);
  // Smooths the heights read by `at` from `first` through `last` (either
  // direction) into `a`.
  const auto run = [](float a, int first, int last, const auto& at) {
    const int dir = last >= first ? 1 : -1;
    for (int i = first;; i += dir) {
      // Each step keeps 5.2/6.2 of the running value and takes 1/6.2 of the new height, so a
      // single spike near the border hardly tilts the slope.
      a = Smooth(a, at(i));
      if (i == last) break;
    }
    return a;
  };
  for (int x = 0; x < w; ++x) {
    const auto column = [&](int z) { return H(x, z); };
    // The smoothing runs outwards in two legs, and the second continues from the result of the
    // first. Their difference times 0.05 is roughly the rise per cell towards the outside,
    // positive where the ground climbs outwards. Index 40 is read, so each side needs at least 41
    // cells.
    const float a1 = run(H(x, 40), 39, 21, column);
    const float a2 = run(a1, 20, 0, column);
    edgeSlopes_[static_cast<size_t>(x)] = (a2 - a1) * 0.05f;
    const float b1 = run(H(x, h - 40), h - 40, h - 22, column);
    const float b2 = run(b1, h - 21, h - 1, column);
    edgeSlopes_[static_cast<size_t>(w + x)] = (b2 - b1) * 0.05f;
  }
  // The same along the rows, for the left and right borders.
  for (int z = 0; z < h; ++z) {
    const auto row = [&](int x) { return H(x, z); };
    const float a1 = run(H(40, z), 39, 21, row);
    const float a2 = run(a1, 20, 0, row);
    edgeSlopes_[static_cast<size_t>(2 * w + z)] = (a2 - a1) * 0.05f;
    const float b1 = run(H(w - 41, z), w - 40, w - 22, row);
    const float b2 = run(b1, w - 21, w - 1, row);
    edgeSlopes_[static_cast<size_t>(2 * w + h + z)] = (b2 - b1) * 0.05f;
  }
}

// The index counts cells along the edge and is not checked: x for Top and Bottom, z for Left and
// Right.
float OutsideTerrain::EdgeSlope(Edge edge, int index) const {
  if (edgeSlopes_.empty()) return 0;
  switch (edge) {
    case Edge::Top: return edgeSlopes_[static_cast<size_t>(index)];
    case Edge::Bottom: return edgeSlopes_[static_cast<size_t>(width_ + index)];
    case Edge::Left: return edgeSlopes_[static_cast<size_t>(2 * width_ + index)];
    case Edge::Right: return edgeSlopes_[static_cast<size_t>(2 * width_ + height_ + index)];
  }
  return 0;
}

// Walks a straight line of cells and collects the lowest and highest height on it. The line steps
// one cell at a time along its longer axis, a, while b follows the shorter one.
void OutsideTerrain::ScanBand(int x0, int z0, int x1, int z1, float& lo, float& hi) const {
  lo = 1e10f;
  hi = -1e10f;
  const bool alongX = std::abs(x1 - x0) >= std::abs(z1 - z0);
  int a0 = alongX ? x0 : z0;
  int a1 = alongX ? x1 : z1;
  int b0 = alongX ? z0 : x0;
  int b1 = alongX ? z1 : x1;
  if (a0 == a1) return;
  // The loop counts upwards; swapping both pairs keeps the same line.
  if (a0 > a1) {
    std::swap(a0, a1);
    std::swap(b0, b1);
  }
  const float slope = static_cast<float>(std::abs(b1 - b0)) / static_cast<float>(a1 - a0);
  const int dir = b1 >= b0 ? 1 : -1;
  float error = 0;
  int b = b0;
  for (int a = a0; a < a1; ++a) {
    // H takes x first, so the two coordinates trade places when the longer axis is z.
    const float v = alongX ? H(a, b) : H(b, a);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
    error += slope;
    // Moves sideways once the line is half a cell off. With a slope of 0.4 that happens after the
    // second and the fourth step, so two cells sideways for five along.
    if (error >= 0.5f) {
      b += dir;
      error -= 1.0f;
    }
  }
}

void OutsideTerrain::BuildDirections(float cellSize) {
  const float w = static_cast<float>(width_);
  const float h = static_cast<float>(height_);
  const float cx = 0.5f * w;
  const float cz = 0.5f * h;
  // The depth of the border strip in cells: 1200 in the unit of cellSize, but at most three
  // quarters of the shorter side. A cell size of 10 on a 1024 grid gives 120. cellSize must be
  // positive.
  const float band = std::min(1200.0f / cellSize, 0.75f * std::min(w, h));
  // Slightly more than half the diagonal of a square, which is 0.7071 of its side, so on a square
  // grid every ray meets an edge within reach.
  const float reach = 0.72124887f * std::max(w, h);
  // A point on the far edge lies one past the last cell, so the indices are clamped.
  const auto cellOf = [](float v, int last) { return std::clamp(static_cast<int>(v), 0, last); };
  for (int i = 0; i < kDirections; ++i) {
    const float phi = static_cast<float>(i) * 6.283184f * (1.0f / kDirections);
    const float dx = std::cos(phi);
    const float dz = std::sin(phi);
    // The first edge (z = h, z = 0, x = w, x = 0) met within reach.
    float t = 0;
    const float tries[4][2] = {{h - cz, dz}, {0 - cz, dz}, {w - cx, dx}, {0 - cx, dx}};
    for (const auto& [offset, component] : tries) {
      // A ray nearly parallel to this pair of edges would divide by almost nothing.
      if (std::fabs(component) < 1e-6f) continue;
      const float candidate = offset / component;
      // A negative distance belongs to an edge behind the ray.
      if (candidate > 0 && candidate < reach) {
        t = candidate;
        break;
      }
    }
    // The scan covers the last band cells of the ray, from inside the grid out to its border.
    const int x0 = cellOf(cx + (t - band) * dx, width_ - 1);
    const int z0 = cellOf(cz + (t - band) * dz, height_ - 1);
    const int x1 = cellOf(cx + t * dx, width_ - 1);
    const int z1 = cellOf(cz + t * dz, height_ - 1);
    ScanBand(x0, z0, x1, z1, minHeight_[static_cast<size_t>(i)], maxHeight_[static_cast<size_t>(i)]);
  }
  // Set after both arrays are filled, because SyntheticHeight and FillTile go by this flag before
  // reading them.
  built_ = true;
}

// Maps a cell to the nearest of the directions BuildDirections scanned, by its angle around the
// grid's centre.
int OutsideTerrain::DirectionIndex(int x, int z) const {
  const float sx = static_cast<float>(x - width_ / 2);
  const float sz = static_cast<float>(z - height_ / 2);
  const float r = std::sqrt(sx * sx + sz * sz);
  // The centre has no direction; q = 0 avoids the division and yields a quarter turn.
  const float q = r > 0 ? 1.0f / r : 0.0f;
  // Rounding can push the cosine just past 1, where acos has no result.
  const auto arc = [](float c) { return std::acos(std::clamp(c, -1.0f, 1.0f)); };
  // acos covers half a turn, so the half with negative z mirrors the vector and adds pi. Straight
  // towards negative z gives pi / 2 + pi, three quarters of a turn, and index 384.
  const float angle = q * sz >= 0 ? arc(sx * q) : arc(-sx * q) + 3.141592f;
  // The factor makes 512 steps of a full turn and has to agree with kDirections; adding 0.5 rounds
  // to the nearest.
  const int index = static_cast<int>(angle * 81.48735f + 0.5f);
  // Angles just short of a full turn round up to it, which is direction 0 again.
  return index >= kDirections ? 0 : index;
}

OutsideTerrain::TileCorners OutsideTerrain::CornersOfTile(int tileX, int tileZ) const {
  TileCorners corners{};
  const int xs[4] = {tileX, tileX + kTileSize, tileX, tileX + kTileSize};
  const int zs[4] = {tileZ, tileZ, tileZ + kTileSize, tileZ + kTileSize};
  for (int c = 0; c < 4; ++c) {
    // Corners depend on their position alone, so adjoining tiles get equal values on their common
    // side and meet without a step.
    const size_t i = static_cast<size_t>(DirectionIndex(xs[c], zs[c]));
    corners.mid[c] = (minHeight_[i] + maxHeight_[i]) * 0.5f;
    corners.range[c] = maxHeight_[i] - minHeight_[i];
  }
  return corners;
}

float OutsideTerrain::SyntheticHeight(int x, int z) const { return SyntheticHeight(x, z, kOctaves); }

float OutsideTerrain::SyntheticHeight(int x, int z, int octaves) const {
  if (!built_) return 0;
  const int tx = TileOrigin(x);
  const int tz = TileOrigin(z);
  const TileCorners c = CornersOfTile(tx, tz);
  const float s = static_cast<float>(x - tx) * kInvTile;
  const float t = static_cast<float>(z - tz) * kInvTile;
  // The base level is eased while the amplitude below is plainly bilinear; FillTile repeats this
  // difference and must keep to it.
  const float base = SmoothBilinear(c.mid[0], c.mid[1], c.mid[2], c.mid[3], s, t);
  const float amplitude = Bilinear(c.range[0], c.range[1], c.range[2], c.range[3], s, t);
  float noise = 0;
  for (int k = 0; k < octaves; ++k) {
    // Each octave halves the cell size of the one before.
    const int m = kTileSize >> k;
    // Rounds down to a multiple of m for negative cells as well: x = -5 with m = 32 gives -32 and
    // a fraction of 27/32.
    const int gx = x & -m;
    const int gz = z & -m;
    const float inv = 1.0f / static_cast<float>(m);
    noise += kOctaveWeights[k] * SmoothBilinear(LatticeValue(gx, gz, k), LatticeValue(gx + m, gz, k),
                                                LatticeValue(gx, gz + m, k), LatticeValue(gx + m, gz + m, k),
                                                static_cast<float>(x - gx) * inv, static_cast<float>(z - gz) * inv);
  }
  return base + amplitude * noise;
}

// Takes the synthetic height n and returns it pulled towards the border's height and slope. It
// acts in a ring one tile wide around the grid; cells inside the grid or further out get n back.
float OutsideTerrain::BlendWithEdge(int x, int z, float n) const {
  const int w = width_;
  const int h = height_;
  const bool inX = x >= 0 && x < w;
  const bool inZ = z >= 0 && z < h;
  const bool beforeX = x >= -kTileSize && x <= -1;
  const bool afterX = x >= w && x < w + kTileSize;
  const bool beforeZ = z >= -kTileSize && z <= -1;
  const bool afterZ = z >= h && z < h + kTileSize;
  float f = 0;
  float g = 0;
  float distance = 0;
  // The corner blend of the slopes of the x edge and the z edge.
  const auto corner = [](float outX, float outZ, float slopeX, float slopeZ) {
    // The angle runs from 0 straight out along x to a right angle straight out along z. Equal
    // distances both ways give 45 degrees and half of each slope.
    const float e = Ease(std::fabs(std::atan2(outZ, outX)) / (3.14159265f / 2));
    return (1 - e) * slopeX + e * slopeZ;
  };
  if (inX && beforeZ) {
    f = H(x, 0), g = EdgeSlope(Edge::Top, x), distance = static_cast<float>(-z);
  } else if (inZ && beforeX) {
    f = H(0, z), g = EdgeSlope(Edge::Left, z), distance = static_cast<float>(-x);
  } else if (inX && afterZ) {
    f = H(x, h - 1), g = EdgeSlope(Edge::Bottom, x), distance = static_cast<float>(z - h);
  } else if (inZ && afterX) {
    f = H(w - 1, z), g = EdgeSlope(Edge::Right, z), distance = static_cast<float>(x - w);
  } else if ((beforeX || afterX) && (beforeZ || afterZ)) {
    const int ex = beforeX ? 0 : w - 1;
    const int ez = beforeZ ? 0 : h - 1;
    const float outX = static_cast<float>(beforeX ? -x : x - w);
    const float outZ = static_cast<float>(beforeZ ? -z : z - h);
    f = H(ex, ez);
    // Both slopes are read at the grid's corner cell, so the corner region joins the side regions
    // on either hand.
    g = corner(outX, outZ, EdgeSlope(beforeX ? Edge::Left : Edge::Right, ez),
               EdgeSlope(beforeZ ? Edge::Top : Edge::Bottom, ex));
    distance = std::sqrt(outX * outX + outZ * outZ);
  } else {
    return n;
  }
  // Past this distance s would leave the range 0 to 1 the easing is made for.
  if (distance >= kBlendCells) return n;
  const float s = Ease(distance / kBlendCells);
  // The border height continued along its slope fades out as the synthetic height fades in;
  // halfway through kBlendCells both count the same.
  return (f + distance * g) * (1 - s) + s * n;
}

float OutsideTerrain::GetHeight(int x, int z) const {
  if (heights_ == nullptr) return 0;
  if (Inside(x, z)) return H(x, z);
  // Slopes and directions are built together, so without slopes this answers 0.
  if (edgeSlopes_.empty()) return SyntheticHeight(x, z);
  return BlendWithEdge(x, z, SyntheticHeight(x, z));
}

float OutsideTerrain::GetMaxHeight(int x0, int z0, int x1, int z1) const {
  float lo = 0;
  float hi = 0;
  MinMax(x0, z0, x1, z1, lo, hi);
  return hi;
}

float OutsideTerrain::GetMinHeight(int x0, int z0, int x1, int z1) const {
  float lo = 0;
  float hi = 0;
  MinMax(x0, z0, x1, z1, lo, hi);
  return lo - 2;
}

void OutsideTerrain::MinMax(int x0, int z0, int x1, int z1, float& lo, float& hi) const {
  int indices[4] = {DirectionIndex(x0, z0), DirectionIndex(x1, z0), DirectionIndex(x0, z1), DirectionIndex(x1, z1)};
  std::sort(indices, indices + 4);
  float mn = std::numeric_limits<float>::max();
  float mx = std::numeric_limits<float>::min();
  for (int i = indices[0]; i <= indices[3]; ++i) {
    mn = std::min(mn, minHeight_[static_cast<size_t>(i)]);
    mx = std::max(mx, maxHeight_[static_cast<size_t>(i)]);
  }
  const float mid = (mx + mn) * 0.5f;
  // The noise is multiplied by the full range and not half of it, so the bounds reach beyond the
  // ground seen: heights from 10 to 30 give mid 20, spread 19.375 and bounds 0.625 and 39.375.
  const float spread = (mx - mn) * 0.96875f;
  lo = mid - spread;
  hi = mid + spread;
}

// Writes the samples of one tile, or of a part of it, packed row by row. A part is counted in
// samples and not in cells.
bool OutsideTerrain::FillTile(float* out, int tileX, int tileZ, int step, const TileRect* part) const {
  if (out == nullptr || step <= 0 || !built_) return false;
  // Rounded up, so a step that doesn't divide the tile still covers its end.
  const int samples = (kTileSize + step - 1) / step;
  const TileRect whole{0, 0, samples, samples};
  const TileRect r = part != nullptr ? *part : whole;
  if (r.x < 0 || r.z < 0 || r.width <= 0 || r.height <= 0 || r.x + r.width > samples || r.z + r.height > samples) {
    return false;
  }
  // Any cell of the tile may be passed in.
  tileX = TileOrigin(tileX);
  tileZ = TileOrigin(tileZ);
  // Takes sample indices within the tile, while out holds just the part, hence the offsets.
  const auto at = [&](int i, int j) -> float& {
    return out[static_cast<size_t>(j - r.z) * static_cast<size_t>(r.width) + static_cast<size_t>(i - r.x)];
  };
  for (int j = r.z; j < r.z + r.height; ++j) {
    for (int i = r.x; i < r.x + r.width; ++i) at(i, j) = 0;
  }
  // Two opposite corners suffice, as tile and grid are both axis-aligned. A tile wholly inside
  // skips the noise.
  const bool wholeInside = Inside(tileX, tileZ) && Inside(tileX + kTileSize - 1, tileZ + kTileSize - 1);
  int octaves = 0;
  if (step == 1 || step == 2 || step == 4) octaves = kOctaves;
  // Coarse steps leave out fine octaves: step 8 drops the one with 8-cell spacing, and step 16
  // keeps those of 128 and 64. Their heights can therefore differ from SyntheticHeight at the same
  // cell.
  if (step == 8) octaves = 4;
  if (step == 16) octaves = 2;
  if (!wholeInside && octaves > 0) {
    const TileCorners c = CornersOfTile(tileX, tileZ);
    // Per octave: the lattice values over the part, one per octave cell
    // corner (made once for the tile rather than four per sample), and for
    // each sampled column and row its lattice cell and eased fraction.
    struct Octave {
      int columns = 0;
      std::vector<float> values;
      std::array<int, kTileSize> cellX{}, cellZ{};
      std::array<float, kTileSize> easeX{}, easeZ{};
    };
    Octave lattice[kOctaves];
    const int x0 = tileX + r.x * step;
    const int z0 = tileZ + r.z * step;
    const int x1 = tileX + (r.x + r.width - 1) * step;
    const int z1 = tileZ + (r.z + r.height - 1) * step;
    for (int k = 0; k < octaves; ++k) {
      Octave& o = lattice[k];
      // Gives cells of 128, 64, 32, 16 and 8, which must equal kTileSize >> k in SyntheticHeight,
      // or tiles and single heights would disagree.
      const int shift = 7 - k;
      const int m = 1 << shift;
      const int firstX = x0 >> shift;
      const int firstZ = z0 >> shift;
      // One more for the last cell itself and one for its far corner: cells 0 to 127 with 64-cell
      // spacing need corners 0, 64 and 128, so 1 - 0 + 2 = 3.
      o.columns = (x1 >> shift) - firstX + 2;
      const int rows = (z1 >> shift) - firstZ + 2;
      o.values.resize(static_cast<size_t>(o.columns) * static_cast<size_t>(rows));
      for (int b = 0; b < rows; ++b) {
        for (int a = 0; a < o.columns; ++a) {
          // Shifted back to grid cells, so these are the corners SyntheticHeight asks for.
          o.values[static_cast<size_t>(b * o.columns + a)] = LatticeValue((firstX + a) << shift, (firstZ + b) << shift, k);
        }
      }
      const float inv = 1.0f / static_cast<float>(m);
      for (int i = 0; i < r.width; ++i) {
        const int x = x0 + i * step;
        o.cellX[static_cast<size_t>(i)] = (x >> shift) - firstX;
        // The mask gives the offset from the cell's lower corner and is never negative, even where
        // x is.
        o.easeX[static_cast<size_t>(i)] = Ease(static_cast<float>(x & (m - 1)) * inv);
      }
      for (int j = 0; j < r.height; ++j) {
        const int z = z0 + j * step;
        o.cellZ[static_cast<size_t>(j)] = (z >> shift) - firstZ;
        o.easeZ[static_cast<size_t>(j)] = Ease(static_cast<float>(z & (m - 1)) * inv);
      }
    }
    std::array<float, kTileSize> baseEaseX{}, plainX{};
    for (int i = 0; i < r.width; ++i) {
      // Measured from the tile's origin and not the part's, so a part gets the same heights as the
      // whole tile.
      plainX[static_cast<size_t>(i)] = static_cast<float>((r.x + i) * step) * kInvTile;
      baseEaseX[static_cast<size_t>(i)] = Ease(plainX[static_cast<size_t>(i)]);
    }
    for (int j = 0; j < r.height; ++j) {
      const float t = static_cast<float>((r.z + j) * step) * kInvTile;
      const float te = Ease(t);
      // The base and amplitude along this row, bilinear in x.
      const float baseLow = (1 - te) * c.mid[0] + te * c.mid[2];
      const float baseHigh = (1 - te) * c.mid[1] + te * c.mid[3];
      // Interpolated with the plain t; the base level above uses the eased one.
      const float rangeLow = (1 - t) * c.range[0] + t * c.range[2];
      const float rangeHigh = (1 - t) * c.range[1] + t * c.range[3];
      const float* rows[kOctaves][2];
      float tz[kOctaves];
      for (int k = 0; k < octaves; ++k) {
        const Octave& o = lattice[k];
        // The lattice rows below and above this sample row; the inner loop reads columns a and a +
        // 1 of both.
        rows[k][0] = &o.values[static_cast<size_t>(o.cellZ[static_cast<size_t>(j)] * o.columns)];
        rows[k][1] = rows[k][0] + o.columns;
        tz[k] = o.easeZ[static_cast<size_t>(j)];
      }
      float* const line = &out[static_cast<size_t>(j) * static_cast<size_t>(r.width)];
      for (int i = 0; i < r.width; ++i) {
        const size_t ui = static_cast<size_t>(i);
        const float se = baseEaseX[ui];
        const float base = (1 - se) * baseLow + se * baseHigh;
        const float amplitude = (1 - plainX[ui]) * rangeLow + plainX[ui] * rangeHigh;
        float noise = 0;
        for (int k = 0; k < octaves; ++k) {
          const Octave& o = lattice[k];
          const int a = o.cellX[ui];
          const float sx = o.easeX[ui];
          // The same blend as SmoothBilinear, with the easing already done per column and row.
          const float low = rows[k][0][a] + (rows[k][0][a + 1] - rows[k][0][a]) * sx;
          const float high = rows[k][1][a] + (rows[k][1][a + 1] - rows[k][1][a]) * sx;
          noise += kOctaveWeights[k] * (low + (high - low) * tz[k]);
        }
        line[i] = base + amplitude * noise;
      }
    }
  }
  // A second pass, because BlendWithEdge needs the finished synthetic height as input. Samples on
  // the grid are replaced by the real heights.
  for (int j = r.z; j < r.z + r.height; ++j) {
    const int z = tileZ + j * step;
    for (int i = r.x; i < r.x + r.width; ++i) {
      const int x = tileX + i * step;
      if (Inside(x, z)) {
        at(i, j) = H(x, z);
      } else if (!edgeSlopes_.empty()) {
        at(i, j) = BlendWithEdge(x, z, at(i, j));
      }
    }
  }
  return true;
}

bool OutsideTerrain::FillHeights(float* out, int x, int z, int width, int height) const {
  if (out == nullptr || width <= 0 || height <= 0) return false;
  // Scratch space for one block, the largest rectangle FillRect accepts. The blocks start at the
  // requested corner and not at tile origins, so FillRect may split each again.
  std::vector<float> block(static_cast<size_t>(kTileSize) * kTileSize);
  for (int bz = 0; bz < height; bz += kTileSize) {
    for (int bx = 0; bx < width; bx += kTileSize) {
      const int blockWidth = std::min(kTileSize, width - bx);
      const int blockHeight = std::min(kTileSize, height - bz);
      // A failure here leaves the blocks copied so far in out.
      if (!FillRect(block.data(), x + bx, z + bz, blockWidth, blockHeight, 1)) return false;
      for (int j = 0; j < blockHeight; ++j) {
        std::copy_n(&block[static_cast<size_t>(j) * static_cast<size_t>(blockWidth)], blockWidth,
                    &out[static_cast<size_t>(bz + j) * static_cast<size_t>(width) + static_cast<size_t>(bx)]);
      }
    }
  }
  return true;
}

bool OutsideTerrain::FillRect(float* out, int x, int z, int width, int height, int step) const {
  // The corner must be a multiple of the step, so that the divisions for the output position below
  // come out even.
  if (out == nullptr || step <= 0 || width <= 0 || height <= 0 || width > kTileSize || height > kTileSize ||
      x % step != 0 || z % step != 0 || !built_) {
    return false;
  }
  const int columns = (width + step - 1) / step;
  const int rows = (height + step - 1) / step;
  std::vector<float> part(static_cast<size_t>(columns) * static_cast<size_t>(rows));
  for (int tz = TileOrigin(z); tz < z + height; tz += kTileSize) {
    for (int tx = TileOrigin(x); tx < x + width; tx += kTileSize) {
      // The samples of this tile that lie in the rectangle.
      const int cellX0 = std::max(x, tx);
      const int cellZ0 = std::max(z, tz);
      const int cellX1 = std::min(x + width, tx + kTileSize);
      const int cellZ1 = std::min(z + height, tz + kTileSize);
      TileRect r;
      // Rounded up to the first sample at or after the overlap. With 128-cell tiles, x = 96, width
      // 64 and step 16, the first tile gives samples 6 and 7 for output columns 0 and 1, and the
      // next gives 0 and 1 for columns 2 and 3.
      r.x = (cellX0 - tx + step - 1) / step;
      r.z = (cellZ0 - tz + step - 1) / step;
      r.width = (cellX1 - tx + step - 1) / step - r.x;
      r.height = (cellZ1 - tz + step - 1) / step - r.z;
      // An overlap narrower than the step may hold no sample.
      if (r.width <= 0 || r.height <= 0) continue;
      if (!FillTile(part.data(), tx, tz, step, &r)) return false;
      const int outX = (tx + r.x * step - x) / step;
      const int outZ = (tz + r.z * step - z) / step;
      for (int j = 0; j < r.height; ++j) {
        std::copy_n(&part[static_cast<size_t>(j * r.width)], r.width,
                    &out[static_cast<size_t>((outZ + j) * columns + outX)]);
      }
    }
  }
  return true;
}

std::unique_ptr<TerrainOutsideData> OutsideTerrainSynthesizer::Build(const Array2D<float>& heights, int width,
                                                                     int height, float cellSize) {
  // The used area may be smaller than the array; the rows are then still heights.Width() apart,
  // which is why Init gets that as stride.
  if (width > heights.Width() || height > heights.Height() || width < OutsideTerrain::kMinimumSide ||
      height < OutsideTerrain::kMinimumSide) {
    LstF("Outside terrain: a %d x %d height grid is too small to continue; the edge heights hold beyond it",
         width, height);
    return nullptr;
  }
  if (!std::isfinite(cellSize) || cellSize <= 0) {
    LstF("Outside terrain: the terrain cell size %g is not a positive number; the edge heights hold beyond the grid",
         static_cast<double>(cellSize));
    return nullptr;
  }
  // Checked up front because the smoothing carries a value on from cell to cell: one bad height
  // near a border would spoil its slope.
  for (int z = 0; z < height; ++z) {
    for (int x = 0; x < width; ++x) {
      if (!std::isfinite(heights(x, z))) {
        LstF("Outside terrain: the height at terrain point (%d, %d) is not a number; the edge heights hold beyond "
             "the grid",
             x, z);
        return nullptr;
      }
    }
  }
  auto terrain = std::make_unique<OutsideTerrain>();
  // The array keeps ownership of its data and has to outlive the returned terrain, without being
  // resized.
  if (!terrain->Init(heights.Data(), width, height, heights.Width(), cellSize)) return nullptr;
  return terrain;
}
