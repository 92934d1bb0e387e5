// The terrain height and surface queries of the Landscape.

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/random/integer_hash.h"
#include "landscape/landscape.h"
#include "landscape/landscape_world.h"
#include "src/base_world/entity.h"
#include "textures/surface_info.h"

namespace {

// Ground at or above this height is taken as dry without asking for the sea level.
constexpr float kLowGround = 1.75f;
// Stands in when there is no world or its view distance is not a usable number.
constexpr float kSceneViewDistance = 2000.0f;

}  // namespace

float Landscape::SurfaceYWithSlope(float x, float z, float* slopeX, float* slopeZ, const Texture** surface) const {
  const Scenery& scenery = *_scenery;
  const float k = scenery._invTerrainGrid;
  const GridCell cx = CellOf(x, k);
  const GridCell cz = CellOf(z, k);
  const TerrainCellSample sample(scenery, cx, cz);
  sample.Slopes(k, slopeX, slopeZ);
  // GetCellSurface takes x first, while GetCellTexture takes z first; swapping them compiles but
  // reads the mirrored cell.
  if (surface != nullptr) *surface = GetCellSurface(cx.index, cz.index);
  return sample.Height();
}

bool Landscape::LandSquareAt(float x, float z, LandSquare& square) const {
  const Scenery& scenery = *_scenery;
  // Subtracting a half before rounding to nearest acts as a floor, also below zero: with a 50 wide
  // grid, x = 130 gives 2.1 and square 2, and x = -10 gives -0.7 and square -1. A point exactly on
  // a border goes to the even one of its two squares.
  const float gx = std::nearbyint(x * scenery._invLandGrid - 0.5f);
  const float gz = std::nearbyint(z * scenery._invLandGrid - 0.5f);
  // Far beyond the grid (or not a number) no square is named: the corner
  // indices would not fit.
  constexpr float kFarthest = 1 << 20;
  // Any comparison with NaN is false, so the negated form rejects it where a plain "greater than"
  // would let it through to the integer casts.
  if (!(std::fabs(gx) <= kFarthest) || !(std::fabs(gz) <= kFarthest)) return false;
  square.x = static_cast<int32_t>(gx);
  square.z = static_cast<int32_t>(gz);
  square.size = scenery._landGrid;
  // Terrain points per land square along one axis: range logs of 10 and 8 give a step of 4, so
  // only the square's corner points are read.
  const int step = 1 << std::max(0, scenery._terrainRangeLog - scenery._landRangeLog);
  scenery.CellCornerHeightsStep(square.x * step, square.z * step, step, step, square.h00, square.h01, square.h10,
                                square.h11);
  return true;
}

// The roughness offset is handed back apart and is not added to the returned height. It stays 0
// where the cell has no texture or the texture has no surface info.
float Landscape::SurfaceYWithRoughness(float x, float z, float* slopeX, float* slopeZ, const Texture** surface,
                                       float roughness, float* roughnessOffset) const {
  // Fetched into a local even when the caller wants no surface, since the roughness factor comes
  // from it.
  const Texture* cellSurface = nullptr;
  const float height = SurfaceYWithSlope(x, z, slopeX, slopeZ, &cellSurface);
  if (surface != nullptr) *surface = cellSurface;
  if (roughnessOffset != nullptr) {
    *roughnessOffset = 0;
    const SurfaceInfo* info = cellSurface != nullptr ? cellSurface->Surface() : nullptr;
    if (info != nullptr) *roughnessOffset = RoughnessOffset(x, z, roughness) * info->rough;
  }
  return height;
}

float Landscape::SurfaceYAboveWater(float x, float z, float* slopeX, float* slopeZ, const Texture** surface) const {
  // The ground query is an argument, so it has filled the slopes and surface before AboveWater
  // runs and may replace them with the water's.
  return AboveWater(SurfaceYWithSlope(x, z, slopeX, slopeZ, surface), x, z, slopeX, slopeZ, surface);
}

// Compares with the general sea level first and asks for the sea surface at the point only for
// ground below it. Where the ground wins, the outputs keep the ground's values; where the sea
// wins, the slopes become 0 and the surface the sea texture.
float Landscape::AboveWater(float height, float x, float z, float* slopeX, float* slopeZ,
                            const Texture** surface) const {
  if (height >= kLowGround || height >= GetSeaLevel()) return height;
  const float sea = SeaSurfaceY(x, z);
  if (height >= sea) return height;
  if (slopeX != nullptr) *slopeX = 0;
  if (slopeZ != nullptr) *slopeZ = 0;
  if (surface != nullptr) *surface = _seaTexture.Get();
  return sea;
}

// Uses the one general sea level, not the sea surface at the point as AboveWater does. A ground
// height that is not a number also yields the sea level.
float Landscape::SurfaceYOrSeaLevel(float x, float z) const {
  const float ground = SurfaceY(x, z);
  if (ground >= kLowGround) return ground;
  const float sea = GetSeaLevel();
  return ground >= sea ? ground : sea;
}

// Interpolates between the points of the data grid, which may be coarser than the terrain grid, so
// it can differ from SurfaceY.
float Landscape::SurfaceYDataGrid(float x, float z) const {
  const Scenery& scenery = *_scenery;
  const int shift = std::clamp(scenery._terrainRangeLog - scenery._dataGridLog, 0, 16);
  // Scales the inverse grid by 1 / 2^shift: a shift of 2 gives 16384 / 65536 = 0.25, so one cell
  // here spans 4 terrain cells. The shift limit of 16 keeps the integer part at 1 or more.
  const float k = static_cast<float>(65536 >> shift) * (1.0f / 65536.0f) * scenery._invTerrainGrid;
  const GridCell cx = CellOf(x, k);
  const GridCell cz = CellOf(z, k);
  TerrainCellSample sample;
  sample.fx = cx.fraction;
  sample.fz = cz.fraction;
  const int step = 1 << shift;
  // Indexes at the limit stay inside int when shifted back.
  const auto point = [shift](int index) { return std::clamp(index, -(kGridCellLimit >> 16), kGridCellLimit >> 16) << shift; };
  scenery.CellCornerHeightsStep(point(cx.index), point(cz.index), step, step, sample.h00, sample.h01, sample.h10,
                                sample.h11);
  return sample.Height();
}

Vector3 Landscape::SurfaceNormal(float x, float z) const {
  float slopeX = 0;
  float slopeZ = 0;
  SurfaceYWithSlope(x, z, &slopeX, &slopeZ, nullptr);
  // For a height field the normal is (-dh/dx, 1, -dh/dz); the fixed 1 keeps the length from being
  // zero. Slopes of 0.75 and 0 give (-0.6, 0.8, 0).
  return Vector3(-slopeX, 1.0f, -slopeZ).Normalized();
}

// Never returns null: cells off the grid and texture indices past the list both give the default
// entry. The pointer may refer into _textures, so it must not be kept across a change of that
// list.
const TerrainTextureEntry* Landscape::GetCellTexture(int z, int x) const {
  const Scenery& scenery = *_scenery;
  // One test covers both axes and both ends: with a mask of 255, either -1 or 256 has bits outside
  // it.
  if (((x | z) & ~scenery._landRangeMask) != 0) return &scenery._defaultTexture;
  const uint16_t index = scenery._texIndex.Get(x, z);
  if (index >= scenery._textures.size()) return &scenery._defaultTexture;
  return &scenery._textures[index];
}

// Takes terrain cells, not land cells. Off the terrain it gives the default surface; inside, a
// cell without a layer gives null, so callers must check.
const Texture* Landscape::GetCellSurface(int x, int z) const {
  const Scenery& scenery = *_scenery;
  if (((x | z) & ~scenery._terrainRangeMask) != 0) return scenery._defaultTexture.surface.Get();
  if (!_cellLayer.Inside(x, z)) return nullptr;
  const int layer = _cellLayer(x, z);
  if (layer < 0) return nullptr;
  const int finer = std::max(scenery._terrainRangeLog - scenery._landRangeLog, 0);
  // Shifts the terrain cell down to its land cell: with finer = 2, terrain cell 13 lies in land
  // cell 3.
  const TerrainTextureEntry* entry = GetCellTexture(z >> finer, x >> finer);
  return entry != nullptr ? entry->LayerSurface(layer) : nullptr;
}

// Blends the seeded values of the four surrounding whole-number points, so the offset runs on
// without a jump from cell to cell. Subtracting a half centres it before the amplitude is applied.
float Landscape::RoughnessOffset(float x, float z, float amplitude) {
  const int i = NearestCell(x - 0.5f);
  const int j = NearestCell(z - 0.5f);
  const auto value = [](int a, int b) { return RandomFromSeed(InterleaveBits(a, b)); };
  // A coordinate that is not finite gets fraction 0, which keeps NaN out of the blend.
  const float fx = std::isfinite(x) ? x - static_cast<float>(i) : 0.0f;
  const float fz = std::isfinite(z) ? z - static_cast<float>(j) : 0.0f;
  const float r0 = value(i, j) + (value(i + 1, j) - value(i, j)) * fx;
  const float r1 = value(i, j + 1) + (value(i + 1, j + 1) - value(i, j + 1)) * fx;
  const float r = r0 + (r1 - r0) * fz;
  return (r - 0.5f) * amplitude;
}

float Landscape::RandomValue(int a, int b, int c) { return RandomFromSeed(HashMix3(a, b, c)); }

float Landscape::ObjectRandomValue(const zrn::Entity& object, int a) {
  return RandomFromSeed(InterleaveBits(static_cast<int32_t>(object.Id()), a));
}

// The result is finite and above zero whatever the world reports; SegmentRangeAround uses it as
// the limit for its radius.
float Landscape::SceneViewDistance() const {
  const LandscapeWorld& world = WorldOrStandIn();
  if (!world.Exists()) return kSceneViewDistance;
  const float view = world.ViewDistance();
  return std::isfinite(view) && view > 0 ? view : kSceneViewDistance;
}

// Takes land cell corners and returns a box in world units. Heights come from the table filled by
// BuildSegmentMinMax, and the outside data is asked as well when the segment leaves the grid.
TerrainBox Landscape::GetSegmentMinMaxBox(int x0, int z0, int x1, int z1) const {
  constexpr float kFar = std::numeric_limits<float>::max();
  const Scenery& scenery = *_scenery;
  const int n = GetSegmentSize();
  const int sx = x0 / n;
  const int sz = (z0 - AlignToGrid(0, n, GetSegmentOffsetZ())) / n;
  float lo = kFar;
  float hi = -kFar;
  if (_segMinMax.Inside(sx, sz)) {
    lo = std::min(_segMinMax(sx, sz).first, kFar);
    hi = std::max(_segMinMax(sx, sz).second, -kFar);
  }
  const int finer = std::max(scenery._terrainRangeLog - scenery._landRangeLog, 0);
  // Widened before the shift, so that the range test below sees the true value for far cells.
  const int64_t tx0 = static_cast<int64_t>(x0) << finer;
  const int64_t tz0 = static_cast<int64_t>(z0) << finer;
  const int64_t tx1 = static_cast<int64_t>(x1) << finer;
  const int64_t tz1 = static_cast<int64_t>(z1) << finer;
  const int64_t mask = scenery._terrainRangeMask;
  // The end point counts too: with a mask of 1023, a segment ending at point 1024 is already
  // outside.
  const bool outside = tx0 < 0 || tz0 < 0 || tx1 > mask || tz1 > mask;
  if (outside && scenery._outsideData != nullptr) {
    scenery._outsideData->MinMax(static_cast<int>(tx0), static_cast<int>(tz0), static_cast<int>(tx1),
                                 static_cast<int>(tz1), lo, hi);
  }
  const float grid = scenery._terrainGrid;
  TerrainBox box;
  box.minX = static_cast<float>(tx0) * grid;
  box.maxX = static_cast<float>(tx1) * grid;
  box.minZ = static_cast<float>(tz0) * grid;
  box.maxZ = static_cast<float>(tz1) * grid;
  box.minY = lo - 2;
  box.maxY = hi;
  return box;
}

GridRect Landscape::SegmentRangeAround(const Vector3& position, float radius) const {
  const float limit = SceneViewDistance();
  // Written negated so that a NaN radius also becomes the view distance.
  if (!(radius <= limit)) radius = limit;
  const float k = _scenery->_invLandGrid;
  const int n = GetSegmentSize();
  const int o = GetSegmentOffsetZ();
  const int x0 = NearestCell((position.x - radius) * k - 0.5f);
  const int z0 = NearestCell((position.z - radius) * k - 0.5f);
  const int x1 = NearestCell((position.x + radius) * k + 0.5f);
  const int z1 = NearestCell((position.z + radius) * k + 0.5f);
  GridRect rect;
  rect.xBeg = AlignToGrid(x0, n, 0);
  rect.zBeg = AlignToGrid(z0, n, o);
  // Adding n - 1 before aligning moves an end up to the next segment border: with n = 12, 25
  // becomes 36 and 24 stays 24.
  rect.xEnd = AlignToGrid(x1 + n - 1, n, 0);
  rect.zEnd = AlignToGrid(z1 + n - 1, n, o);
  return rect;
}

// Keeps the lowest terrain height of each coarse square, one water segment size times 50 wide. A
// reset only sizes the table and fills it with zeros.
void Landscape::BuildCoarseMinHeights(bool reset) {
  const Scenery& scenery = *_scenery;
  const float cell = static_cast<float>(GetWaterSegmentSize()) * 50.0f;
  const int count = std::max(NearestCell(static_cast<float>(scenery._landRange) * scenery._landGrid / cell + 0.5f), 0);
  _coarseMinHeights.Dim(count, count);
  if (reset) {
    _coarseMinHeights.Fill(0);
    return;
  }
  const float u = static_cast<float>(1 << std::max(scenery._terrainRangeLog - scenery._landRangeLog, 0));
  const float k = scenery._invLandGrid;
  for (int row = 0; row < count; ++row) {
    const float z = static_cast<float>(row) * cell;
    // k turns metres into land cells and u turns those into terrain points. The begin is rounded
    // down and the end up, both included, so points on a border count for both squares.
    const int zBeg = NearestCell(k * z * u - 0.5f);
    const int zEnd = NearestCell((cell + z) * k * u + 0.5f);
    for (int column = 0; column < count; ++column) {
      const float x = static_cast<float>(column) * cell;
      const int xBeg = NearestCell(k * x * u - 0.5f);
      const int xEnd = NearestCell((cell + x) * k * u + 0.5f);
      float lowest = std::numeric_limits<float>::max();
      for (int tz = zBeg; tz <= zEnd; ++tz) {
        for (int tx = xBeg; tx <= xEnd; ++tx) lowest = std::min(lowest, scenery.GridSample(tx, tz));
      }
      // Stored in steps of 1/20 to fit a byte: -1.3 becomes -26. Anything beyond 6.35 either way
      // is held at 127 or -127, so a 127 only says "at least about 6.35".
      const float units = std::clamp(std::nearbyint(lowest * 20.0f), -127.0f, 127.0f);
      _coarseMinHeights(column, row) = static_cast<int8_t>(units);
    }
  }
}

void Landscape::InitHeightRange(bool reset) {
  BuildCoarseMinHeights(reset);
  Scenery& scenery = *_scenery;
  if (reset) {
    scenery._maxHeight = 0;
    return;
  }
  const std::vector<float>& heights = scenery._heights.Items();
  // Without heights the stored range stays as it was, and neither the height blocks nor the
  // clutter maps are rebuilt.
  if (heights.empty()) return;
  float lowest = heights.front();
  float highest = heights.front();
  for (const float height : heights) {
    lowest = std::min(lowest, height);
    highest = std::max(highest, height);
  }
  scenery._minHeight = lowest;
  scenery._maxHeight = highest;
  scenery.RebuildHeightBlocks();
  CreateClutterPosMaps();
}
