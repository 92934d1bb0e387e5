// Ground clutter generated for the terrain cells around the camera: the
// instances of the layer that dominates each clutter cell, placed from the
// position maps and kept on their terrain triangle, with their colour from
// the ground; the bending of instances around a moving entity, the clutter
// radius and its fade, the roadway objects that keep clutter off them, and
// the clutter stage of the preload. None of it runs in the server's frame.

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/profiler/profiler.h"
#include "core/random/integer_hash.h"
#include "landscape/clutter_cache.h"
#include "landscape/clutter_maps.h"
#include "landscape/landscape.h"
#include "landscape/layer_mask_cache.h"
#include "landscape/scenery.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "textures/surface_info.h"
#include "textures/tex_material.h"

namespace clutter_generation {

// cos 15 degrees: the steepest crease an instance may stand across.
constexpr float kCreaseLimit = 0.9659258f;
// A bend at full strength, squared, and how long it holds.
constexpr float kFullBend2 = 9.0f;
constexpr float kFullBendLength = 3.0f;
constexpr float kFullBendHold = 9.900001f;
// Just under kFullBend2, so a bend cut back to length 3 still counts as full when rounding leaves
// its square slightly below 9.
constexpr float kAlmostFullBend2 = 8.955f;
// Clutter thins out with the terrain detail grid: full at 12.5 m.
constexpr float kRadiusPerGrid = 3.535534f;
constexpr float kNoClutterGrid = 49.0f;

// Rounds v - 0.5 to the nearest whole number; in the default rounding mode ties go to the even
// side, so 2.3 gives 2 but a whole 3 gives 2 as well. CeilIndex turns 3 into 4 in the same way, so
// a range can come out a cell wider than needed.
int FloorIndex(float v) { return static_cast<int>(std::nearbyint(v - 0.5f)); }
int CeilIndex(float v) { return static_cast<int>(std::nearbyint(v + 0.5f)); }

float CosAngle(const Vector3& a, const Vector3& b) {
  // One root over both squared lengths, so normals of any length will do. A zero vector gives 1,
  // which reads as no crease.
  const float product = std::sqrt(a.SquaredSize() * b.SquaredSize());
  return product > 0.0f ? a.Dot(b) / product : 1.0f;
}

Vector3 Cross(const Vector3& a, const Vector3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// How a cell's triangle meets its neighbour across one edge.
struct Crease {
  float cosine = 1;
  float sign = 0;
  // A positive sign means that the neighbour's ground falls away below the cell's plane. For a
  // flat cell of size 10 whose left neighbour's far corner lies 5 lower, the neighbour's normal is
  // (-0.5, 1, 0), the cosine 0.894 and the sign 5, so it pushes at 0.966. With that corner 5
  // higher the sign is -5 and it does not.
  bool Pushes(float limit) const { return cosine < limit && sign > 0.0f; }
};

// The direction of the edge decides the sign, so edges must run around a triangle in one sense:
// h00 to h01 to h10 and back for the lower one. A reversed edge would push at the opposite folds.
Crease CreaseOf(const Vector3& cell, const Vector3& neighbour, const Vector3& edge) {
  return Crease{CosAngle(cell, neighbour), edge.Dot(Cross(cell, neighbour))};
}

// The terrain of one terrain cell: corner heights, the two triangles'
// slopes, the creases of its five edges and the corner normals.
struct CellTerrain {
  float cell = 1;
  // The first digit is the step in x, the second in z. The diagonal runs from h10 to h01: the
  // lower triangle holds h00, the upper one h11.
  float h00 = 0, h10 = 0, h01 = 0, h11 = 0;
  float sxL = 0, szL = 0, sxU = 0, szU = 0;
  Crease left, bottom, right, top, diagonal;
  Vector3 n00, n10, n01, n11;

  CellTerrain(const Landscape& landscape, int o, int l, float cellSize) : cell(cellSize) {
    const auto h = [&landscape](int x, int z) { return landscape.GetGridSample(x, z); };
    h00 = h(o, l);
    h10 = h(o + 1, l);
    h01 = h(o, l + 1);
    h11 = h(o + 1, l + 1);
    // The far corners of the triangles across the four outer edges. Such a triangle shares the
    // edge and so the slope along it, and one more height is enough to give its normal.
    const float hL = h(o - 1, l + 1);
    const float hR = h(o + 2, l);
    const float hB = h(o + 1, l - 1);
    const float hT = h(o, l + 2);
    n00 = landscape.TerrainNormalAt(o, l);
    n10 = landscape.TerrainNormalAt(o + 1, l);
    n01 = landscape.TerrainNormalAt(o, l + 1);
    n11 = landscape.TerrainNormalAt(o + 1, l + 1);
    sxL = (h10 - h00) / cell;
    szL = (h01 - h00) / cell;
    sxU = (h11 - h01) / cell;
    szU = (h11 - h10) / cell;
    // Left unnormalised, since CosAngle divides the lengths out and the crease test needs just the
    // sign of the other product.
    const Vector3 lower(-sxL, 1, -szL);
    const Vector3 upper(-sxU, 1, -szU);
    left = CreaseOf(lower, Vector3(-(h01 - hL) / cell, 1, -szL), Vector3(0, h01 - h00, cell));
    bottom = CreaseOf(lower, Vector3(-sxL, 1, -(h10 - hB) / cell), Vector3(-cell, h00 - h10, 0));
    right = CreaseOf(upper, Vector3(-(hR - h10) / cell, 1, -szU), Vector3(0, h10 - h11, -cell));
    top = CreaseOf(upper, Vector3(-sxU, 1, -(hT - h01) / cell), Vector3(cell, h11 - h01, 0));
    diagonal = CreaseOf(lower, upper, Vector3(cell, h10 - h01, -cell));
  }

  // Moves (X, Z) in from the edges where the terrain folds up, so an
  // instance of radius rho stays on its triangle.
  void KeepOnTriangle(float rho, float& x, float& z) const {
    const float ratio = 0.1f / rho;
    // Small instances tolerate sharper creases: radius 0.2 gives 1 - 0.25 = 0.75, while radius 1
    // gives 0.99 and is held to kCreaseLimit.
    const float limit = std::min(1.0f - ratio * ratio, kCreaseLimit);
    if (left.Pushes(limit) && x < rho) x = rho;
    if (right.Pushes(limit) && cell < rho + x) x -= rho + x - cell;
    if (bottom.Pushes(limit) && z < rho) z = rho;
    if (top.Pushes(limit) && cell < rho + z) z -= rho + z - cell;
    if (diagonal.Pushes(kCreaseLimit)) {
      // Signed distance from the diagonal x + z = cell, positive on the upper triangle.
      const float d = (x + z - cell) * 0.70710677f;
      if (rho > std::fabs(d)) {
        // A step along one axis changes the distance by the step over the root of 2, hence the
        // factor. The upper triangle raises the smaller coordinate, the lower one reduces the
        // larger. In a cell of 10 with radius 1, (6, 4.2) has d = 0.141 and p = 1.214, so z
        // becomes 5.414 and d comes to 1.
        const float p = (rho - std::fabs(d)) * 1.4142135f;
        if (x >= z) {
          (d > 0.0f ? z : x) += d > 0.0f ? p : -p;
        } else {
          (d > 0.0f ? x : z) += d > 0.0f ? p : -p;
        }
      }
    }
  }

  // Takes fractions of the cell and blends all four corners, so unlike the slopes it does not jump
  // at the diagonal. The result is not normalised here.
  Vector3 NormalAt(float u, float v) const {
    return n00 * ((1 - u) * (1 - v)) + n10 * (u * (1 - v)) + n01 * ((1 - u) * v) + n11 * (u * v);
  }
};

Color Unpacked(uint32_t argb) {
  return Color(static_cast<float>((argb >> 16) & 0xFF) / 255.0f, static_cast<float>((argb >> 8) & 0xFF) / 255.0f,
               static_cast<float>(argb & 0xFF) / 255.0f, static_cast<float>(argb >> 24) / 255.0f);
}

// The ground colour under an instance as its type takes it.
Color InstanceColour(const GroundClutterType& type, uint32_t ground) {
  const Color c = Unpacked(ground);
  const auto divided = [&c](const Color& by, float low, float high) {
    const auto channel = [low, high](float v, float d) { return std::clamp(d != 0.0f ? v / d : high, low, high); };
    // Alpha is not clamped, and a divisor with zero alpha leaves the ground's alpha as it is.
    return Color(channel(c.r, by.r), channel(c.g, by.g), channel(c.b, by.b), by.a != 0.0f ? c.a / by.a : c.a);
  };
  // The type's own surface colour comes before the model's, and noSatColor has no say here. A
  // ground channel of 0.3 over 0.6 gives 0.5; 0.9 over 0.3 would be 3 and is held to 2.
  if (type.hasSurfaceColor) return divided(type.surfaceColor, 0.5f, 2.0f);
  const Shape* const first = type.shape && type.shape->LevelCount() > 0 ? type.shape->LevelShape(0) : nullptr;
  if (first == nullptr || type.noSatColor) return Color(1, 1, 1, 1);
  return divided(Unpacked(first->color), 0.33f, 3.0f);
}

// The instance's axes: turned about the vertical and scaled, then sheared
// so each model point rises by x sx + z sz.
void SetAxes(GroundClutterInfo& info, float angle, float scale, float sx, float sz) {
  Matrix3 plain;
  plain.SetColumn(0, Vector3(std::cos(angle), 0, std::sin(angle)) * scale);
  plain.SetColumn(1, Vector3(0, 1, 0) * scale);
  plain.SetColumn(2, Vector3(-std::sin(angle), 0, std::cos(angle)) * scale);
  Matrix3 shear = kIdentityMatrix3;
  shear(1, 0) = sx;
  shear(1, 2) = sz;
  info.plain = plain;
  // The shear stands on the left so that it acts on the model already turned and scaled: the
  // slopes follow the terrain's axes and must not turn with the instance.
  info.sheared = shear * plain;
}

float ModelReach(const LODShape& shape) {
  return std::max({-shape.minMax[0].x, -shape.minMax[0].z, shape.minMax[1].x, shape.minMax[1].z});
}

}  // namespace clutter_generation

void Landscape::CollectRoadwayObjects(int x, int z, std::vector<Ref<Object>>& out) {
  out.clear();
  const int last = _scenery->_landRange - 1;
  // The land cell and its neighbours, clamped to the map, with exclusive ends: x = 0 covers
  // columns 0 and 1, so xEnd is 2.
  const GridRect rect{std::clamp(x - 1, 0, last), std::clamp(z - 1, 0, last), std::clamp(x + 1, 0, last) + 1,
                      std::clamp(z + 1, 0, last) + 1};
  ForEachRoadwayObject(rect, 0, [&out](Object& object) {
    const LODShape* const shape = object.GetShape();
    if (shape == nullptr || shape->roadwayLevel < 0) return;
    if (!(shape->boundingSphere * object.GetVisualState().Scale() > 0.2f)) return;
    // The Ref keeps the object alive while the caller works with raw pointers to it.
    out.emplace_back(&object);
  });
}

float Landscape::ClutterFadeFactor(const Vector3& cameraPosition, const Vector3& cameraVelocity, float radius) const {
  const float speed = std::sqrt(cameraVelocity.x * cameraVelocity.x + cameraVelocity.z * cameraVelocity.z);
  // Full up to 20, gone above 75 and linear between, the factor being 1/55: 47.5 gives 0.5.
  // Vertical speed does not count.
  const float byspeed = speed < 20.0f ? 1.0f : speed > 75.0f ? 0.0f : 1.0f - (speed - 20.0f) * 0.018181818f;
  const float above = cameraPosition.y - SurfaceY(cameraPosition.x, cameraPosition.z);
  float byheight = 1.0f;
  // Full below half the radius and gone above 1.2 times it: for radius 100 the fade runs from 50
  // to 120, and 85 gives 0.5.
  if (above > 1.2f * radius) {
    byheight = 0.0f;
  } else if (above >= 0.5f * radius) {
    const float span = 1.2f * radius - 0.5f * radius;
    byheight = span > 0.0f ? 1.0f - (above - 0.5f * radius) / span : 0.0f;
  }
  return std::min(byspeed, byheight);
}

float Landscape::ClutterRadiusFor(const Vector3& cameraPosition, const Vector3& cameraVelocity) const {
  using namespace clutter_generation;
  const float grid = WorldOrStandIn().TerrainGrid();
  if (!(grid > 0.0f) || grid >= kNoClutterGrid) return 0.0f;
  // Falls with the root of the grid: 12.5 gives _clutterDist itself, 25 gives 0.707 of it, and a
  // finer grid gives more than it.
  const float radius = _clutterDist * kRadiusPerGrid / std::sqrt(grid);
  const float faded = radius * ClutterFadeFactor(cameraPosition, cameraVelocity, radius);
  return faded > 0.0f ? faded : 0.0f;
}

float Landscape::GetClutterRadius() const {
  if (_clutterCache && !_clutterCache->WindowRect().Empty()) return _clutterCache->clutterRadius;
  return _clutterFarDist;
}

// Moves the window to the given land cells, last ones included. The old window's items go back to
// the cache's list, cells still wanted are taken from it again and the rest are generated; then
// the list is trimmed and the window's types are collected.
bool GroundClutterCache::Calculate(Landscape& landscape, int firstX, int firstZ, int lastX, int lastZ,
                                   const Vector3& camera, float radius) {
  using namespace clutter_generation;
  const ProfilerScope scope("lDGCG", "GroundClutterCache::Calculate");
  const GridRect rect{firstX, firstZ, lastX + 1, lastZ + 1};
  // An unchanged window keeps its items and type list, so nothing in it is regenerated.
  if (rect == windowRect_) return true;
  const Scenery& scenery = landscape.GetScenery();
  const int shift = std::max(0, scenery._terrainRangeLog - scenery._landRangeLog);
  const int perLand = 1 << shift;
  const float cell = scenery._terrainGrid;
  const float landGrid = scenery._landGrid;
  {
    const ProfilerScope back("clCch", "GroundClutterCache::Calculate window to cache");
    // Must come before Dim, which resizes the array that holds the old window's items.
    ReturnWindowItems();
  }
  terrainPerLand_ = perLand;
  windowRect_ = rect;
  window_.Dim(rect.Empty() ? 0 : (rect.xEnd - rect.xBeg) * perLand, rect.Empty() ? 0 : (rect.zEnd - rect.zBeg) * perLand);
  const std::vector<GroundClutterType>& types = landscape._clutterTypes;
  const float clutterGrid = landscape._clutterGrid;
  const int perSide = clutterGrid > 0.0f ? static_cast<int>(std::nearbyint(landGrid / clutterGrid)) : 0;
  std::vector<Ref<Object>> roadways;
  std::vector<Object*> roadwayPointers;
  for (int z = rect.zBeg; z < rect.zEnd; ++z) {
    for (int x = rect.xBeg; x < rect.xEnd; ++x) {
      const TerrainTextureEntry* const entry = landscape.GetCellTexture(z, x);
      TexMaterial* const material = entry != nullptr ? entry->material.Get() : nullptr;
      // Land cells skipped here leave their slots null, so readers of the window have to test for
      // that.
      if (material == nullptr || types.empty() || perSide <= 0) continue;
      const Ref<LayerMaskCacheItem> mask = landscape.LayerMasks().GetItem(*material, true, nullptr);
      const int maskStage = material->MaskStage();
      if (!mask || maskStage < 0) continue;
      const auto* const maps = dynamic_cast<GroundClutterPosMaps*>(material->customData.Get());
      landscape.CollectRoadwayObjects(x, z, roadways);
      roadwayPointers.assign(roadways.size(), nullptr);
      for (size_t i = 0; i < roadways.size(); ++i) roadwayPointers[i] = roadways[i].Get();
      const Matrix4& toMask = material->StageTransform(maskStage);
      // Taken from the whole count, so the clutter cells fill the land cell exactly: a land grid
      // of 50 and a clutter grid of 0.9 give 56 cells of 0.893.
      const float clutterCell = landGrid / static_cast<float>(perSide);
      const float k = cell / clutterCell;
      const float x0 = static_cast<float>(x) * landGrid;
      const float z0 = static_cast<float>(z) * landGrid;
      const int o0 = x * perLand;
      const int l0 = z * perLand;
      for (int l = l0; l < l0 + perLand; ++l) {
        for (int o = o0; o < o0 + perLand; ++o) {
          Ref<Item>& slot = window_(o - rect.xBeg * perLand, l - rect.zBeg * perLand);
          if (Item* const listed = Find(o, l)) {
            // The slot takes its reference before Drop unlists the item, so the item is not left
            // without an owner in between.
            slot = listed;
            Drop(*listed);
            continue;
          }
          const ProfilerScope one("lDGC1", "GroundClutterCache::Calculate terrain cell");
          Ref<Item> item(new Item(o, l));
          slot = item;
          const CellTerrain terrain(landscape, o, l, cell);
          // The clutter cells that may reach into this terrain cell. Extra ones do no harm,
          // because the position test below drops points that lie in another terrain cell.
          const int mFirst = std::max(0, FloorIndex(static_cast<float>(l - l0) * k));
          const int mLast = std::min(perSide - 1, CeilIndex(static_cast<float>(l - l0 + 1) * k));
          const int rFirst = std::max(0, FloorIndex(static_cast<float>(o - o0) * k));
          const int rLast = std::min(perSide - 1, CeilIndex(static_cast<float>(o - o0 + 1) * k));
          for (int m = mFirst; m <= mLast; ++m) {
            for (int r = rFirst; r <= rLast; ++r) {
              const float cx = (static_cast<float>(r) + 0.5f) * clutterCell + x0;
              const float cz = (static_cast<float>(m) + 0.5f) * clutterCell + z0;
              // The mask is read at the centre of the clutter cell, not at the instance, so one
              // layer and one ground colour hold for the whole clutter cell.
              const Vector3 uv = toMask.TransformPoint(Vector3(cx, 0.0f, cz));
              const int layer = mask->GetLayer(*material, uv.x, uv.y);
              if (maps == nullptr || layer < 0 || layer >= GroundClutterPosMaps::kSlots) continue;
              GroundClutterPosMapWithTex* const map = maps->slots[static_cast<size_t>(layer)].Get();
              if (map == nullptr) continue;
              // Generates the map if its data is not there, so it must precede TypeAt and
              // PositionAt.
              posMaps_.Use(*map);
              if (r >= map->Width() || m >= map->Height()) continue;
              const GroundClutterPosMap::Position p = map->PositionAt(r, m);
              float px = (static_cast<float>(r) + p.u) * clutterCell - static_cast<float>(o - o0) * cell;
              float pz = (static_cast<float>(m) + p.v) * clutterCell - static_cast<float>(l - l0) * cell;
              const int typeIndex = map->TypeAt(r, m);
              // Half-open on both axes: a point on a shared edge belongs to one terrain cell, so a
              // clutter cell tried by two of them is not planted twice.
              if (!(px >= 0.0f && px < cell && pz >= 0.0f && pz < cell) || typeIndex < 0 ||
                  static_cast<size_t>(typeIndex) >= types.size()) {
                continue;
              }
              const GroundClutterType& type = types[static_cast<size_t>(typeIndex)];
              if (!type.shape) continue;
              // Built from the slot within the land cell, so the same slot draws the same numbers
              // in other land cells too. The offsets keep the draws apart: +3 for the turn, +4 for
              // the scale, +5 to +8 for the random bytes.
              const int32_t seed = InterleaveBits(r, m);
              const float scale = type.scaleMin + RandomFromSeed(seed + 4) * (type.scaleMax - type.scaleMin);
              const float rho = scale * ModelReach(*type.shape);
              terrain.KeepOnTriangle(rho, px, pz);
              // Decided after KeepOnTriangle has moved the point, so that slopes and height come
              // from the triangle it ends on.
              const bool upper = px + pz > cell;
              const float sx = upper ? terrain.sxU : terrain.sxL;
              const float sz = upper ? terrain.szU : terrain.szL;
              // The upper plane starts from its value at the cell's origin, h01 + h10 - h11. With
              // h11 = 4, h10 = 3 and h01 = 2 that is 1, and at the far corner the slopes add 2 and
              // 1 to reach 4 again.
              const float y = upper ? terrain.h01 - terrain.h11 + terrain.h10 + px * sx + pz * sz
                                    : terrain.h00 + px * sx + pz * sz;
              const Vector3 position(static_cast<float>(o) * cell + px, y, static_cast<float>(l) * cell + pz);
              const Texture* roadwaySurface = nullptr;
              // On a roadway an instance stays if the surface there has a clutter factor above 0;
              // without a texture the default surface decides.
              if (landscape.CheckRoadway(roadwayPointers, position, &roadwaySurface) != nullptr) {
                const SurfaceInfo* const surface =
                    roadwaySurface != nullptr ? roadwaySurface->Surface() : &DefaultSurface();
                if (!(surface->terrainClutterFactor > 0.0f)) continue;
              }
              GroundClutterInfo info;
              info.position = position;
              info.radius = rho;
              info.seed = seed;
              for (int i = 0; i < 4; ++i) {
                info.random[i] = static_cast<uint8_t>(
                    std::clamp(std::nearbyint(RandomFromSeed(seed + 5 + i) * 255.0f), 0.0f, 255.0f));
              }
              info.slopeX = sx;
              info.slopeZ = sz;
              info.colour = InstanceColour(type, mask->GetColor(uv.x, uv.y));
              info.normal = terrain.NormalAt(px / cell, pz / cell);
              info.scale = scale;
              SetAxes(info, RandomFromSeed(seed + 3) * 6.2831855f, scale, sx, sz);
              // types and instances run in parallel, one list per type. The item keeps pointers
              // into landscape._clutterTypes, so that vector must not reallocate while items are
              // cached.
              const auto known = std::find(item->types.begin(), item->types.end(), &type);
              if (known == item->types.end()) {
                item->types.push_back(&type);
                item->instances.emplace_back();
                item->instances.back().push_back(info);
              } else {
                item->instances[static_cast<size_t>(known - item->types.begin())].push_back(info);
              }
            }
          }
          item->SetBounds();
        }
      }
    }
  }
  {
    const ProfilerScope evict("lDGCC", "GroundClutterCache::Calculate eviction");
    // Comes after the window has claimed its items, so that none it needs can be trimmed from the
    // list.
    TrimListed(radius, cell);
  }
  {
    const ProfilerScope list("lDGCT", "GroundClutterCache::Calculate type list");
    windowTypes.clear();
    for (const Ref<Item>& item : window_.Items()) {
      if (!item) continue;
      for (const GroundClutterType* type : item->types) {
        if (std::find(windowTypes.begin(), windowTypes.end(), type) == windowTypes.end()) windowTypes.push_back(type);
      }
    }
    // Indices into windowTypes sorted by address. The types sit in one vector, so this is their
    // order there, whatever order the cells met them in.
    windowTypeOrder.resize(windowTypes.size());
    for (size_t i = 0; i < windowTypes.size(); ++i) windowTypeOrder[i] = static_cast<int32_t>(i);
    std::sort(windowTypeOrder.begin(), windowTypeOrder.end(), [this](int32_t a, int32_t b) {
      return windowTypes[static_cast<size_t>(a)] < windowTypes[static_cast<size_t>(b)];
    });
  }
  (void)camera;
  return true;
}

void GroundClutterCacheItem::SetBounds() {
  bool any = false;
  Vector3 low;
  Vector3 high;
  for (size_t t = 0; t < types.size(); ++t) {
    const GroundClutterType& type = *types[t];
    if (!type.clutter || !type.shape) continue;
    const float reach = 1.3f * type.shape->boundingSphere;
    for (const GroundClutterInfo& info : instances[t]) {
      const Vector3 a = info.position - Vector3(reach, reach, reach);
      const Vector3 b = info.position + Vector3(reach, reach, reach);
      if (!any) {
        low = a;
        high = b;
        any = true;
        continue;
      }
      low = Vector3(std::min(low.x, a.x), std::min(low.y, a.y), std::min(low.z, a.z));
      high = Vector3(std::max(high.x, b.x), std::max(high.y, b.y), std::max(high.z, b.z));
    }
  }
  // Without instances the box shrinks to a point at the origin with a zero diagonal.
  boxMin = any ? low : Vector3();
  boxMax = any ? high : Vector3();
  boxCentre = (boxMin + boxMax) * 0.5f;
  halfDiagonal = (boxMax - boxMin).Size() * 0.5f;
  types.shrink_to_fit();
  instances.shrink_to_fit();
  for (std::vector<GroundClutterInfo>& list : instances) list.shrink_to_fit();
}

void GroundClutterCache::Flatten(const ClutterBendQuery& bend, const Vector3& point, float radius, float cellSize,
                                 float now) {
  using namespace clutter_generation;
  if (!(cellSize > 0.0f) || !(radius >= 0.0f) || !std::isfinite(point.x) || !std::isfinite(point.z)) return;
  const int x0 = FloorIndex((point.x - radius) / cellSize);
  const int x1 = FloorIndex((point.x + radius) / cellSize) + 1;
  const int z0 = FloorIndex((point.z - radius) / cellSize);
  const int z1 = FloorIndex((point.z + radius) / cellSize) + 1;
  const float radius2 = radius * radius;
  for (int z = z0; z <= z1; ++z) {
    for (int x = x0; x <= x1; ++x) {
      Item* const item = WindowItem(x, z);
      if (item == nullptr) continue;
      for (size_t t = 0; t < item->types.size(); ++t) {
        const GroundClutterType& type = *item->types[t];
        if (!type.clutter) continue;
        for (GroundClutterInfo& info : item->instances[t]) {
          if (type.bendStart >= info.scale) continue;
          if ((info.position - point).SquaredSize() > radius2) continue;
          const float held = info.bend[0] * info.bend[0] + info.bend[1] * info.bend[1];
          // A full bend that is still holding is left alone without asking the callback; after the
          // hold time it can be renewed.
          if (held >= kFullBend2 && !(now - info.bendTime > kFullBendHold)) continue;
          float bx = 0.0f;
          float bz = 0.0f;
          float strength = 0.0f;
          if (!bend(info, bx, bz, strength)) continue;
          const float pushed = bx * bx + bz * bz;
          if (pushed >= held) {
            // The longer bend wins, cut to length 3: with length 2 held and 4 pushed, 16 beats 4,
            // k is 0.75 and the stored length is 3. An equal push, or one on an almost full bend,
            // just renews the time.
            if (held < kAlmostFullBend2 && pushed > held) {
              const float k = pushed >= kFullBend2 ? kFullBendLength / std::sqrt(pushed) : 1.0f;
              info.bend[0] = bx * k;
              info.bend[1] = bz * k;
            }
            info.bendTime = now;
          } else if (strength >= 1.0f) {
            // A weaker push at full strength renews the hold but leaves the bend as it is.
            info.bendTime = now;
          }
        }
      }
    }
  }
}

// Checks the layer masks within radius, then builds the clutter window, then checks the textures
// of the types found in it. True means there is nothing left to wait for, which includes a clutter
// radius of 0.
bool Landscape::PreloadClutter(const Vector3& position, float radius, bool) {
  const LandscapeWorld& world = WorldOrStandIn();
  const Object* const camera = world.CameraEntity();
  const Vector3 velocity = camera != nullptr ? camera->ScriptGetSpeed() : Vector3();
  const float clutterRadius = ClutterRadiusFor(position, velocity);
  if (!(clutterRadius > 0.0f) || !_clutterCache) return true;
  const float k = _scenery->_invLandGrid;
  const int last = _scenery->_landRange - 1;
  // Clamped while still a float, since converting an out-of-range float to int is undefined. -1
  // and last + 1 are let through so that an area beyond the map gives an empty range: left of it
  // x1 is -1 and x0 is 0.
  const auto index = [last](float v) { return static_cast<int>(std::clamp(v, -1.0f, static_cast<float>(last) + 1.0f)); };
  const int x0 = std::max(index(std::nearbyint((position.x - radius) * k - 0.5f)), 0);
  const int x1 = std::min(index(std::nearbyint((position.x + radius) * k + 0.5f)), last);
  const int z0 = std::max(index(std::nearbyint((position.z - radius) * k - 0.5f)), 0);
  const int z1 = std::min(index(std::nearbyint((position.z + radius) * k + 0.5f)), last);
  for (int z = z0; z <= z1; ++z) {
    for (int x = x0; x <= x1; ++x) {
      const TerrainTextureEntry* const entry = GetCellTexture(z, x);
      TexMaterial* const material = entry != nullptr ? entry->material.Get() : nullptr;
      if (material == nullptr) continue;
      bool ready = true;
      _layerMaskCache->GetItem(*material, false, &ready);
      // Leaves before Calculate, so the window is not built while a mask in the area is pending.
      if (!ready) return false;
    }
  }
  const int cx0 = std::max(index(std::nearbyint((position.x - clutterRadius) * k - 0.5f)), 0);
  // Rounds down at the far end too, because Calculate includes the last cell it is given.
  const int cx1 = std::min(index(std::nearbyint((position.x + clutterRadius) * k - 0.5f)), last);
  const int cz0 = std::max(index(std::nearbyint((position.z - clutterRadius) * k - 0.5f)), 0);
  const int cz1 = std::min(index(std::nearbyint((position.z + clutterRadius) * k - 0.5f)), last);
  // Set even when Calculate finds the window unchanged, since GetClutterRadius reports this value.
  _clutterCache->clutterRadius = clutterRadius;
  _clutterCache->Calculate(*this, cx0, cz0, cx1, cz1, position, clutterRadius);
  bool ready = !_perlinTexture || _perlinTexture->PrepareForDrawing(0.0f, 0.0f, 0.0f);
  for (const GroundClutterType* type : _clutterCache->windowTypes) {
    if (!type->shape || type->shape->LevelCount() == 0) continue;
    // The call stands left of the && so that it is still made for later types once one was not
    // ready.
    if (Shape* const first = type->shape->LevelShape(0)) ready = TexturesLeftToLoad(*first, 25.0f) == 0 && ready;
  }
  return ready;
}
