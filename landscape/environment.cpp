// The cell flags and environment values of a world read in source form,
// computed once from its terrain and objects, and the environment value
// at a position.

#include "landscape/environment.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

#include "core/diagnostics.h"
#include "core/global_alive.h"
#include "core/strings/interned_string.h"
#include "landscape/landscape.h"
#include "landscape/landscape_world.h"
#include "landscape/road_net.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "objects/object.h"
#include "objects/object_keys.h"

int WaterClass(float height) {
  if (height >= -0.5f) return 0;
  if (height >= -1.0f) return 1;
  if (height >= -2.5f) return 2;
  return 3;
}

// The limits run from steep to flat, so the first one reached decides. A slope of 0.3 passes 0.95,
// 0.6 and 0.4, stops at 0.25 with i = 3 and gives class 4.
int SlopeClass(float slope) {
  static constexpr float kFrom[7] = {0.95f, 0.6f, 0.4f, 0.25f, 0.15f, 0.1f, 0.05f};
  for (int i = 0; i < 7; ++i) {
    if (slope >= kFrom[i]) return 7 - i;
  }
  return 0;
}

namespace environment {

// The model classes the computation reads, interned once.
struct EnvironmentClasses {
  InternedString road{"road"};
  InternedString treeHard{"treehard"};
  InternedString treeSoft{"treesoft"};
  InternedString bushHard{"bushhard"};
  InternedString bushSoft{"bushsoft"};
  InternedString forest{"forest"};
  InternedString house{"house"};
  InternedString church{"church"};
};

// Built on the first call and kept until the program ends, so the comparisons below do not intern
// the names again.
const EnvironmentClasses& Classes() {
  static const EnvironmentClasses classes;
  return classes;
}

// Compares the shared string block, not the letters, so a string with the same text in a block of
// its own does not match. A null value matches nothing.
bool Is(const RString& value, const InternedString& name) {
  return !value.IsNull() && value.SharesBlockWith(name.GetRString());
}

// Map types of the model "map" property the cell flags count.
constexpr int kMapTree = 0;
constexpr int kMapSmallTree = 1;
constexpr int kMapForestBorder = 5;
constexpr int kMapForestTriangle = 6;
constexpr int kMapForestSquare = 7;

// Objects this light, or whose geometry starts this high above their
// origin, cover no ground.
constexpr float kMinMeasuredMass = 10.0f;
constexpr float kMaxLowestPoint = 4.0f;
constexpr float kDiagonalSlope = 1.4142135f;

// p and q are the slopes along two sides meeting in one corner, and the third term estimates the
// slope across them. Two sides of 0.5 give 0.5 * 1.414 = 0.707, while 0.6 and 0 give 0.6, as the
// diagonal term is then just 0.42.
float QuadSlopePart(float p, float q) { return std::max({p, q, (p + q) / 2 * kDiagonalSlope}); }

// A forest object is placed and counted as forest, not as a building.
bool IsForestObject(const LODShape& shape) { return Is(ModelClass(shape), Classes().forest); }

// Sums for one cell. The trees come from the cell itself, the other figures from its neighbours'
// objects too. Overlapping footprints are added without being merged, so the covered area can
// exceed the cell's.
struct CellObjectFigures {
  int trees = 0;
  int objects = 0;
  float covered = 0;
  float buildingArea = 0;
  int buildings = 0;
};

// Counts one object of the 3 x 3 cells around the cell [x0, x1] by [z0, z1]
// into its figures; false when the object has no footprint to measure.
void MeasureObject(const Object& object, const LODShape& shape, float x0, float z0, float x1, float z1,
                   CellObjectFigures& figures) {
  if (object.GetObjectKind() != ObjectKind::Primary || shape.mass < kMinMeasuredMass) return;
  if (shape.geometryLevel < 0 || shape.geometryComponents == nullptr || shape.geometryComponents->Size() < 1) return;
  const Shape* const geometry = shape.LevelShape(shape.geometryLevel);
  // The box is relative to the bounding centre, so that centre is added to get the height above
  // the model's origin.
  if (geometry == nullptr || geometry->BoxMinimum().y + shape.boundingCenter.y > kMaxLowestPoint) return;
  // The footprint is taken as a square with the longer half side, which leaves the object's
  // rotation out of account.
  const float r = std::max(shape.minMax[1].x, shape.minMax[1].z);
  const Vector3 centre = object.GetVisualState().Transform().TransformPoint(shape.geometryCenter);
  // The common part of two intervals, negative when they are apart. A centre at 12 with r = 4
  // against a cell from 0 to 10 gives min(16, 10) - max(8, 0) = 2.
  const float overlapX = std::min(centre.x + r, x1) - std::max(centre.x - r, x0);
  const float overlapZ = std::min(centre.z + r, z1) - std::max(centre.z - r, z0);
  if (!(overlapX > 0) || !(overlapZ > 0)) return;
  const float overlap = overlapX * overlapZ;
  ++figures.objects;
  figures.covered += overlap;
  // Forest has added to the coverage by now but must not reach the building figures.
  if (IsForestObject(shape)) return;
  switch (object.GetDestructType()) {
    case DestructType::NoDestruct:
      // An indestructible object weighs four times its area and counts as two buildings, so few of
      // them are needed to reach the higher building levels.
      figures.buildingArea += 4 * overlap;
      figures.buildings += 2;
      break;
    case DestructType::Tree:
    case DestructType::Tent:
      break;
    default:
      figures.buildingArea += overlap;
      figures.buildings += 1;
      break;
  }
}

// A sample packs four levels of two bits. Putting level 2 for type 1 into 0x0F clears bits 2 and 3
// to give 0x03, then sets 0x08, giving 0x0B. The level must be 0 to 3, or it would spill into the
// next type's bits.
uint8_t WithLevel(uint8_t sample, int type, int level) {
  const int shift = 2 * type;
  return static_cast<uint8_t>((sample & ~(3u << shift)) | (static_cast<unsigned>(level) << shift));
}

int LevelOf(uint8_t sample, int type) { return (sample >> (2 * type)) & 3; }

int RoundedLevel(float value) { return std::clamp(static_cast<int>(std::nearbyint(value)), 0, 3); }

}  // namespace environment

uint16_t Landscape::ComputeCellFlags(int x, int z) {
  using namespace environment;
  const Scenery& scenery = *_scenery;
  // Terrain steps along one side of a land cell: range logs of 10 and 8 give n = 4. The height
  // scan below includes the far border, so it then reads 5 x 5 samples.
  const int n = 1 << (scenery._terrainRangeLog - scenery._landRangeLog);
  const float grid = scenery._landGrid;
  const float area = grid * grid;

  float highest = -std::numeric_limits<float>::max();
  float lowest = std::numeric_limits<float>::max();
  for (int j = 0; j <= n; ++j) {
    for (int i = 0; i <= n; ++i) {
      const float h = scenery.GridSample(x * n + i, z * n + j);
      highest = std::max(highest, h);
      lowest = std::min(lowest, h);
    }
  }
  // The highest point gives one water class and the lowest the other. A shore cell from 3 down to
  // -2 holds 0 and 2.
  uint16_t flags = static_cast<uint16_t>(WaterClass(highest) | (WaterClass(lowest) << cell_flags::kWaterLowShift));
  int slopeClass = 0;
  // A cell whose highest point is under water keeps slope class 0.
  if (WaterClass(highest) == 0) {
    const float g = scenery._invTerrainGrid;
    float slope = 0;
    for (int j = 0; j < n; ++j) {
      for (int i = 0; i < n; ++i) {
        const float h00 = scenery.GridSample(x * n + i, z * n + j);
        const float h10 = scenery.GridSample(x * n + i + 1, z * n + j);
        const float h01 = scenery.GridSample(x * n + i, z * n + j + 1);
        const float h11 = scenery.GridSample(x * n + i + 1, z * n + j + 1);
        const float a = std::fabs(h10 - h00) * g;
        const float b = std::fabs(h01 - h00) * g;
        const float c = std::fabs(h11 - h01) * g;
        const float d = std::fabs(h11 - h10) * g;
        // Each terrain square is measured as two triangles, one around the corner h00 and one
        // around h11, and the steepest in the cell wins.
        slope = std::max({slope, QuadSlopePart(a, b), QuadSlopePart(c, d)});
      }
    }
    slopeClass = SlopeClass(slope);
  }

  const float x0 = static_cast<float>(x) * grid;
  const float z0 = static_cast<float>(z) * grid;
  CellObjectFigures figures;
  bool centreHasObjects = false;
  bool roadway = false;
  // The neighbouring cells are read as well, because an object listed there can reach into this
  // one. Flags and trees are taken from the centre cell alone.
  for (int dz = -1; dz <= 1; ++dz) {
    for (int dx = -1; dx <= 1; ++dx) {
      if (!InGrid(x + dx, z + dz)) continue;
      const bool centre = dx == 0 && dz == 0;
      const ObjectListRef list = UseObjects(x + dx, z + dz, 0);
      if (list.IsNull()) continue;
      if (centre && !list->Objects().empty()) centreHasObjects = true;
      for (const Ref<Object>& object : list->Objects()) {
        const LODShape* const shape = object->GetShape();
        if (shape == nullptr) continue;
        if (centre) {
          if (shape->roadwayLevel >= 0) roadway = true;
          if (Is(ModelClass(*shape), Classes().road)) {
            flags |= cell_flags::kRoad;
            // A road piece of this cell marks it and goes no further, so it adds nothing to the
            // coverage or building figures.
            continue;
          }
          const int mapType = ModelMapType(*shape);
          if (mapType == kMapTree || mapType == kMapSmallTree) ++figures.trees;
          if (mapType == kMapForestBorder) continue;
          if (mapType == kMapForestTriangle || mapType == kMapForestSquare) flags |= cell_flags::kForest;
        }
        MeasureObject(*object, *shape, x0, z0, x0 + grid, z0 + grid, figures);
      }
    }
  }
  if (centreHasObjects) {
    flags |= cell_flags::kHasObjects;
    if (roadway) flags |= cell_flags::kRoadway;
  }
  int coverage = 0;
  // A cell at least nine tenths covered gets the flag of its own and leaves the level at 0. Below
  // that, either the area or the number of objects can raise the level: in a cell of 2500, an area
  // of 700 gives level 2, and so do 12 small objects.
  if (figures.covered >= 0.9f * area) {
    flags |= cell_flags::kCovered;
  } else if (figures.covered >= 0.5f * area || figures.objects > 19) {
    coverage = 3;
  } else if (figures.covered >= 0.25f * area || figures.objects > 9) {
    coverage = 2;
  } else if (figures.objects >= 1) {
    coverage = 1;
  }
  int building = 0;
  // The area here is the weighted one. In a cell of 2500, one indestructible object overlapping it
  // by 250 counts as 1000, which is over 833 and gives level 3.
  if (figures.buildingArea >= area / 3 || figures.buildings >= 8) {
    building = 3;
  } else if (figures.buildingArea >= area / 6 || figures.buildings > 3) {
    building = 2;
  } else if (figures.buildings > 0) {
    building = 1;
  }
  // The limits for a road cell apply before the values are packed, because the OR below could not
  // lower a field already set.
  if ((flags & cell_flags::kRoad) != 0) {
    flags &= static_cast<uint16_t>(~cell_flags::kCovered);
    slopeClass = std::min(slopeClass, 5);
    coverage = std::min(coverage, 2);
  }
  // A minimum of zero or less turns the tree count off, leaving the forest flag to the forest
  // models.
  if (_minTreesInForestSquare > 0 && figures.trees >= _minTreesInForestSquare) flags |= cell_flags::kForest;
  flags |= static_cast<uint16_t>(coverage << cell_flags::kCoverageShift);
  flags |= static_cast<uint16_t>(building << cell_flags::kBuildingShift);
  flags |= static_cast<uint16_t>(slopeClass << cell_flags::kSlopeShift);
  return flags;
}

// The order matters: the flags are computed from the objects as they were read, then the objects
// are replaced, and the environment values are taken from what stands there afterwards, together
// with the water bits of the flags.
void Landscape::ComputeEnvironment() {
  for (const LocationRecord& location : _locations) {
    // One location of this type, in upper or lower case, ends the computation before anything is
    // changed.
    if (strcasecmp(location.typeName.c_str(), "Mount") == 0) return;
  }
  RebuildRoadNetFromObjects();
  ConnectRoadNet(true);
  std::string worldName = WorldOrStandIn().WorldName();
  if (worldName.empty()) {
    // Falls back to the bare file name: "maps\island.wrp" becomes "island". The name is cut at its
    // first dot, and a name without one is kept whole.
    const size_t slash = _worldName.find_last_of("\\/");
    worldName = _worldName.substr(slash == std::string::npos ? 0 : slash + 1);
    worldName = worldName.substr(0, worldName.find('.'));
  }
  Scenery& scenery = *_scenery;
  const int range = scenery._landRange;
  for (int z = 0; z < range; ++z) {
    GlobalAlive();
    RefreshProgress();
    for (int x = 0; x < range; ++x) scenery._cellFlags.Set(x, z, ComputeCellFlags(x, z));
  }
  if (!worldName.empty()) ReplaceObjects(worldName);
  GlobalAlive();
  ComputeEnvValues();
  GlobalAlive();
  FindMountainTops();
}

void Landscape::ComputeEnvValues() {
  using namespace environment;
  const EnvironmentClasses& classes = Classes();
  // Cleared first, since spreading can raise a level but not lower it.
  _envValues.Init(0);
  const int range = _scenery->_landRange;
  for (int z = 0; z < range; ++z) {
    for (int x = 0; x < range; ++x) {
      const ObjectListRef list = UseObjects(x, z, 0);
      if (list.IsNull()) continue;
      float forest = 0;
      float houses = 0;
      for (const Ref<Object>& object : list->Objects()) {
        const LODShape* const shape = object->GetShape();
        if (shape == nullptr) continue;
        const RString& modelClass = ModelClass(*shape);
        if (modelClass.IsEmpty()) continue;
        // The weights of a cell's objects add up, and the sum is limited when it is stored. Two
        // hard trees make 1.0, the full level 3, while seven soft bushes make 0.21, which rounds
        // to level 1.
        if (Is(modelClass, classes.treeHard)) forest += 0.5f;
        else if (Is(modelClass, classes.treeSoft)) forest += 0.33f;
        else if (Is(modelClass, classes.bushHard)) forest += 0.1f;
        else if (Is(modelClass, classes.bushSoft)) forest += 0.03f;
        else if (Is(modelClass, classes.forest)) forest += 1.0f;
        else if (Is(modelClass, classes.house)) houses += 0.5f;
        else if (Is(modelClass, classes.church)) houses += 1.0f;
      }
      if (forest > 0) SpreadEnvValue(x, z, 1, EnvForest, forest);
      if (houses > 0) SpreadEnvValue(x, z, 1, EnvHouses, houses);
    }
  }
  for (int z = 0; z < range; ++z) {
    for (int x = 0; x < range; ++x) {
      // The lowest point decides, so a shore cell counts as sea too and spreads it over the 5 x 5
      // cells around it.
      if ((_scenery->_cellFlags.Get(x, z) & cell_flags::kWaterLowMask) != 0) SpreadEnvValue(x, z, 2, EnvSea, 1);
    }
  }
  // A pass of its own, because a cell's levels are final only after its neighbours have spread
  // theirs.
  for (int z = 0; z < range; ++z) {
    for (int x = 0; x < range; ++x) {
      const uint8_t sample = _envValues.Get(x, z);
      const float sea = static_cast<float>(LevelOf(sample, EnvSea));
      const float forest = static_cast<float>(LevelOf(sample, EnvForest));
      const float houses = static_cast<float>(LevelOf(sample, EnvHouses));
      // What the other three leave over. Forest 1, houses 1 and no sea give 3 * 2/3 * 2/3 = 1.33,
      // so level 1; a level 3 in one of them leaves no meadow.
      const int meadow = RoundedLevel(3 * (1 - forest / 3) * (1 - sea / 3) * (1 - houses / 3));
      _envValues.Set(x, z, WithLevel(sample, EnvMeadow, meadow));
    }
  }
}

void Landscape::SpreadEnvValue(int x, int z, int radius, EnvType type, float intensity) {
  using namespace environment;
  // The type becomes a bit shift, so one outside the range must not get as far as the sample.
  if (type < EnvSea || type > EnvHouses) {
    ErrF("Bad EnvType");
    return;
  }
  const float r2 = static_cast<float>(radius * radius);
  for (int j = -radius; j <= radius; ++j) {
    for (int i = -radius; i <= radius; ++i) {
      const int cx = x + i;
      const int cz = z + j;
      if (!InGrid(cx, cz)) continue;
      // The squared distance as a share of the squared radius. At radius 1 the nearest neighbour
      // has q = 1 and at radius 2 it has 0.25, so for both the weight comes to 1 and the whole
      // square receives the full intensity.
      const float q = static_cast<float>(i * i + j * j) / r2;
      // At least 1 everywhere in the square, as the gameplay data expects.
      const float w = std::max(q > 0 ? 0.25f / q : 1.0f, 1.0f);
      const float value = w * intensity;
      const uint8_t sample = _envValues.Get(cx, cz);
      // Keeps the strongest contribution instead of adding them up. Over a stored level 1, a value
      // of 0.5 rounds up to level 2, while 0.3 is below 1/3 and changes nothing.
      if (static_cast<float>(LevelOf(sample, type)) / 3 < value) {
        _envValues.Set(cx, cz, WithLevel(sample, type, RoundedLevel(3 * value)));
      }
    }
  }
}

uint16_t Landscape::GetCellFlagsSample(int x, int z) const {
  const Scenery& scenery = *_scenery;
  const int range = scenery._landRange;
  if (x >= 0 && z >= 0 && x < range && z < range) return scenery._cellFlags.Get(x, z);
  // Without cells there is no edge to read, and the clamp below needs an upper bound no lower than
  // 0.
  if (range <= 0) return 0;
  // Beyond the map only the two water classes go on: no forest, roads or
  // buildings.
  constexpr uint16_t kOutsideMask = cell_flags::kWaterHighMask | cell_flags::kWaterLowMask;
  return static_cast<uint16_t>(scenery._cellFlags.Get(std::clamp(x, 0, range - 1), std::clamp(z, 0, range - 1)) &
                               kOutsideMask);
}

uint8_t Landscape::GetEnvSample(int x, int z) const {
  const int range = _scenery->_landRange;
  if (x >= 0 && z >= 0 && x < range && z < range) return _envValues.Get(x, z);
  if (range <= 0) return 0;
  // Beyond the map only the sea and the meadows go on.
  return static_cast<uint8_t>(_envValues.Get(std::clamp(x, 0, range - 1), std::clamp(z, 0, range - 1)) & 0x33);
}

// Blends the four cells whose centres surround the position, giving 0 to 1. A type outside the
// range is reported for each of the four and gives 0.
float Landscape::EnvValue(const Vector3& position, EnvType type) const {
  // The half cell puts whole numbers at cell centres: with cells of 50, a position of 125 gives
  // 2.0, the centre of cell 2.
  const float u = position.x * _scenery->_invLandGrid - 0.5f;
  const float v = position.z * _scenery->_invLandGrid - 0.5f;
  if (!std::isfinite(u) || !std::isfinite(v)) return 0;
  // Far beyond the map every cell reads the edge; the cell index must fit.
  const float limit = static_cast<float>(_scenery->_landRange) + 2;
  const float cu = std::clamp(u, -limit, limit);
  const float cv = std::clamp(v, -limit, limit);
  // Rounding after taking off a half acts as rounding down: 2.3 gives cell 2 and a share of 0.3.
  // At whole numbers ties go to the even cell, so 3.0 gives cell 2 with a share of 1, which still
  // reads cell 3 alone.
  const int i0 = static_cast<int>(std::nearbyint(cu - 0.5f));
  const int j0 = static_cast<int>(std::nearbyint(cv - 0.5f));
  const float tu = std::clamp(cu - static_cast<float>(i0), 0.0f, 1.0f);
  const float tv = std::clamp(cv - static_cast<float>(j0), 0.0f, 1.0f);
  float samples[4];
  const int offsets[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  bool bad = false;
  for (int k = 0; k < 4; ++k) {
    const uint8_t sample = GetEnvSample(i0 + offsets[k][0], j0 + offsets[k][1]);
    if (type < EnvSea || type > EnvHouses) {
      ErrF("Bad EnvType");
      bad = true;
      continue;
    }
    samples[k] = static_cast<float>(environment::LevelOf(sample, type)) / 3;
  }
  if (bad) return 0;
  return (1 - tu) * (1 - tv) * samples[0] + tu * (1 - tv) * samples[1] + (1 - tu) * tv * samples[2] +
         tu * tv * samples[3];
}

namespace environment {

// The terrain a road object's memory points are placed on.
class EnvironmentRoadTerrain final : public RoadTerrain {
 public:
  explicit EnvironmentRoadTerrain(const Landscape& landscape) : landscape_(landscape) {}
  float Height(float x, float z) const override { return landscape_.SurfaceY(x, z); }

 private:
  const Landscape& landscape_;
};

// Looks in the given cell only, so an object now listed in another cell is not found. The result
// points into the net and is valid as long as its parts stay unchanged.
const RoadPart* FindRoadPart(const RoadNet& net, int x, int z, int64_t objectId) {
  for (const RoadPart& part : net.Parts(x, z)) {
    if (part.objectId == objectId) return &part;
  }
  return nullptr;
}

}  // namespace environment

// Fills a new net while the old one is kept until the end, since the known parts point into it.
// The pieces are not linked here; ComputeEnvironment connects them afterwards.
void Landscape::RebuildRoadNetFromObjects() {
  using environment::FindRoadPart;
  // The road objects: roads, objects of the class "road", and those the
  // net that was there names (a world description's pieces, whose models
  // may not be loaded), which give their connection points; a road object
  // the old net did not know is a piece without points.
  const std::unique_ptr<RoadNet> old = std::move(_roadNet);
  const environment::EnvironmentRoadTerrain terrain(*this);
  const int range = _scenery->_landRange;
  _roadNet = std::make_unique<RoadNet>(range);
  for (int z = 0; z < range; ++z) {
    for (int x = 0; x < range; ++x) {
      const ObjectListRef list = UseObjects(x, z, 0);
      if (list.IsNull()) continue;
      for (const Ref<Object>& object : list->Objects()) {
        const LODShape* const shape = object->GetShape();
        const RoadPart* const known = old != nullptr ? FindRoadPart(*old, x, z, object->GetObjectIdValue()) : nullptr;
        // One of the three signs is enough, so a piece without a loaded model still counts if its
        // kind or the old net says it is a road.
        const bool road = object->IsKindOf(NetworkObjectKind::Road) || known != nullptr ||
                          (shape != nullptr && environment::Is(ModelClass(*shape), environment::Classes().road));
        if (!road) continue;
        RoadPart part;
        part.objectId = object->GetObjectIdValue();
        if (object->GetShape() != nullptr) {
          part.modelName = object->GetShape()->name.CStr();
          part.model = object->GetShape();
        }
        part.transform = object->GetVisualState().Transform();
        // Points from the old net are taken over unchanged and take precedence over those of the
        // model.
        if (known != nullptr) {
          part.points = known->points;
          part.pointBytes = known->pointBytes;
        } else if (shape != nullptr && !RoadEndsOfModel(*shape, part.transform, terrain, part)) {
          // A model that yields no road ends keeps the object out of the net, whereas an object
          // without a model is added without points.
          continue;
        }
        _roadNet->Add(x, z, std::move(part));
      }
    }
  }
}
