// Road meshes of terrain segments: the road network's pieces and the
// terrain decals that touch a segment, copied into one mesh per level in
// the segment's coordinates, with the terrain's per-vertex extra values.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/diagnostics.h"
#include "core/profiler/profiler.h"
#include "engine/engine.h"
#include "landscape/landscape.h"
#include "landscape/road_mesh_merge.h"
#include "landscape/road_piece_tree.h"
#include "landscape/terrain_materials.h"
#include "models/lod_shape.h"
#include "models/model_engine_link.h"
#include "models/resolutions.h"
#include "models/shape_bank.h"
#include "models/surface_heights.h"
#include "objects/object.h"

namespace road_segments {

constexpr uint32_t kRoadLevelFlags = 0x8000100;
constexpr uint32_t kVertexFlags = 63;

// The model's geometry level holds faces: the piece collides and is not
// drawn as road.
bool HasCollisionFaces(const LODShape& model) {
  const int32_t geometry = model.PhysicsGeometryLevel();
  const Shape* level = geometry >= 0 ? model.LevelShape(geometry) : nullptr;
  return level != nullptr && level->FaceCount() != 0;
}

// The landscape's own terrain as the models lay faces on it.
class LandscapeHeights final : public SurfaceHeights {
 public:
  explicit LandscapeHeights(Landscape& landscape) : landscape_(landscape) {}
  float TerrainGrid() const override { return landscape_.GetScenery()._terrainGrid; }
  float HeightOnGrid(float x, float z, int level) const override {
    return landscape_.LevelHeightAt(x, z, level);
  }
  float SurfaceY(float x, float z) const override { return landscape_.SurfaceY(x, z); }
  float RoadSurfaceWithoutWater(const Vector3& position) const override {
    // The position's own height stands in for the terrain's, so a roadway face that follows the
    // terrain is answered with position.y. Where no roadway is found the result is the lowest
    // float, not a height.
    return landscape_.RoadSurfaceYwoutWater(position, position.y, 0);
  }

 private:
  Landscape& landscape_;
};

}  // namespace road_segments

// A model already kept in the part wins over its name. Callers have to expect null for an empty
// name, the unknown-model name or one that IsDataRootName rejects. Nothing is stored here;
// ConnectRoadNet does that.
Ref<LODShape> Landscape::RoadPieceModel(const RoadPart& piece) const {
  if (piece.model != nullptr) return piece.model;
  if (piece.modelName.empty() || piece.modelName == RoadNet::kUnknownModel || !IsDataRootName(piece.modelName)) {
    return nullptr;
  }
  return GShapeBank().New(piece.modelName.c_str(), 2);
}

namespace road_segments {
namespace {

// The landscape's terrain under the road network.
class LandscapeRoadTerrain final : public RoadTerrain {
 public:
  explicit LandscapeRoadTerrain(const Landscape& landscape) : landscape_(landscape) {}
  float Height(float x, float z) const override { return landscape_.SurfaceY(x, z); }

 private:
  const Landscape& landscape_;
};

}  // namespace
}  // namespace road_segments

void Landscape::ConnectRoadNet(bool allPasses) {
  if (_roadNet == nullptr) return;
  _roadNet->ForEachPart([&](int, int, RoadPart& part) {
    if (part.model == nullptr) part.model = RoadPieceModel(part);
  });
  _roadNet->Connect(allPasses, road_segments::LandscapeRoadTerrain(*this));
}

const RoadPart* Landscape::IsOnRoad(const Vector3& point, float horizontal, float vertical) const {
  if (_roadNet == nullptr) return nullptr;
  return _roadNet->IsOnRoad(point, horizontal, vertical, _scenery->_landGrid,
                            road_segments::LandscapeRoadTerrain(*this));
}

// Looks through the land cells until a part carries the object's id, so the cost grows with the
// square of the range. True means that the part was found: one whose links are all null gives true
// and an empty list.
bool Landscape::ConnectedRoads(const Object& road, std::vector<const RoadPart*>& connected) const {
  connected.clear();
  if (_roadNet == nullptr) return false;
  const int64_t id = road.GetObjectIdValue();
  bool found = false;
  const int range = _roadNet->LandRange();
  for (int x = 0; x < range && !found; ++x) {
    for (int z = 0; z < range && !found; ++z) {
      for (const RoadPart& part : _roadNet->Parts(x, z)) {
        if (part.objectId != id) continue;
        for (const RoadPart* const link : part.links) {
          if (link != nullptr) connected.push_back(link);
        }
        found = true;
        break;
      }
    }
  }
  return found;
}

void Landscape::EnsureRoadLevel(LandSegment& segment, int level, float distance) {
  if (!(distance < DetailDistance())) return;
  const SegmentLevel& target = segment._levels[static_cast<size_t>(level)];
  if (target.roadDone) return;
  GenerateRoadSegment(segment._rect, segment, level);
}

void Landscape::AppendRoadLevel(Shape& mesh, const Shape& level, const Matrix4& transform, RoadPieceTree& tree) {
  const int32_t firstVertex = mesh.VertexCount();
  const int32_t firstFace = mesh.FaceCount();
  MergeRoadLevel(mesh, level, nullptr, transform, &tree.Welds(), true, false);
  // A piece welded whole adds faces only.
  if (mesh.VertexCount() == firstVertex && mesh.FaceCount() == firstFace) return;
  Vector3 lowest = level.BoxMinimum();
  Vector3 highest = level.BoxMaximum();
  // The whole level's box is filed even if only some of its vertices were new. A half turn makes
  // the lowest x the highest; Insert puts each axis back in order.
  tree.Insert(transform.TransformPoint(lowest), transform.TransformPoint(highest));
}

// True means that the level's geometry was at hand and went to the merge, even if welding left
// nothing new; GenerateRoadSegment then notes the piece's textures. A model with collision faces
// or without a level 0 adds nothing.
bool Landscape::AddRoadModel(Shape& mesh, LODShape& model, const Matrix4& transform, RoadPieceTree& tree) {
  if (road_segments::HasCollisionFaces(model)) return false;
  Shape* first = model.LevelShape(0);
  if (first == nullptr) {
    LstF("Road %s has no LODs", model.name.CStr());
    return false;
  }
  const bool locked = first->LockGeometry();
  bool added = false;
  if (first->IsGeometryLoaded() || first->LoadGeometry(nullptr)) {
    AppendRoadLevel(mesh, *first, transform, tree);
    added = true;
  }
  if (locked) first->UnlockGeometry();
  return added;
}

bool LandSegment::AddRoadPiece(Landscape& landscape, Shape& mesh, const RoadPart& piece, RoadPieceTree& tree) const {
  const Ref<LODShape> model = landscape.RoadPieceModel(piece);
  if (model == nullptr || model->LevelCount() <= 0) return false;
  Matrix4 toSegment = kIdentityMatrix4;
  toSegment.position = -_center;
  // The piece's transform is applied first and the centre is taken off after it: a piece at x 510
  // in a segment centred on 500 lands at 10.
  return landscape.AddRoadModel(mesh, *model, toSegment * piece.transform, tree);
}

bool LandSegment::AddRoadObject(Landscape& landscape, Shape& mesh, LODShape* model, const Matrix4& transform,
                                RoadPieceTree& tree) const {
  if (model == nullptr) return false;
  return landscape.AddRoadModel(mesh, *model, transform, tree);
}

void LandSegment::AddRoadTextures(SegmentTextureList& list, int cx, int cz, const Shape& level) const {
  if (list.CellsWide() == 0 || list.CellsHigh() == 0) return;
  // Pieces gathered from the cells around the segment come with indices such as -1 and are booked
  // to the nearest edge cell. The return above guards the clamp, whose upper bound would be -1 in
  // an empty list.
  cx = std::clamp(cx, 0, list.CellsWide() - 1);
  cz = std::clamp(cz, 0, list.CellsHigh() - 1);
  SegmentTextureList::CellIndices& cell = list.Cell(cx, cz);
  for (const ShapeSection& section : level.Sections()) {
    const float area = section.areaOverTex[0];
    if (section.texture != nullptr) cell.Add(static_cast<uint8_t>(list.Add(section.texture.Get(), area)));
    TexMaterial* material = section.material.Get();
    if (material == nullptr) continue;
    const int stages = std::min(material->GetLastStage(), TexMaterial::kStageCount - 1);
    for (int stage = 0; stage <= stages; ++stage) {
      Texture* texture = material->stages[static_cast<size_t>(stage)].texture.Get();
      if (texture == nullptr) continue;
      float value = 0;
      switch (material->StageUVSource(stage)) {
        case UVSource::None:
          value = FLT_MAX;
          break;
        case UVSource::Tex:
          value = std::fabs(material->StageUVDeterminant2(stage)) * area;
          break;
        case UVSource::Pos:
        case UVSource::WorldPos:
          // The determinant of a 3D mapping scales volume, and the power of two thirds turns that
          // into an area scale: doubling along three axes gives 8, and 8 to the 2/3 is 4. No
          // section area enters here, unlike in the cases that start from texture coordinates.
          value = std::pow(std::fabs(material->StageUVDeterminant3(stage)), 2.0f / 3.0f);
          break;
        case UVSource::Tex1:
          value = std::fabs(material->StageUVDeterminant2(stage)) * section.areaOverTex[1];
          break;
        default:
          LstF("%s", "UVSource not implemented");
          value = 0;
          break;
      }
      cell.Add(static_cast<uint8_t>(list.Add(texture, value)));
    }
  }
  cell.Shrink();
}

void Landscape::GenerateRoadSegment(const GridRect& rect, LandSegment& segment, int level) {
  const ProfilerScope scope("lGenR", "Landscape::GenerateRoadSegment");
  SegmentLevel& target = segment._levels[static_cast<size_t>(level)];
  // Set before the return below, so EnsureRoadLevel does not come back for a landscape without a
  // road net.
  target.roadDone = true;
  if (_roadNet == nullptr) return;
  target.roadMesh = new Shape();
  Shape& mesh = *target.roadMesh;
  const Scenery& scenery = *_scenery;
  const int landRange = scenery._landRange;
  const float landGrid = scenery._landGrid;
  // Pieces are filed by cell but can reach over the border, so one more cell is read on each side:
  // well inside the land, columns 8 to 12 become 7 to 13, the end being exclusive.
  const int xBeg = std::max(rect.xBeg - 1, 0);
  const int zBeg = std::max(rect.zBeg - 1, 0);
  const int xEnd = std::min(rect.xEnd + 1 < landRange ? rect.xEnd + 1 : rect.xEnd, landRange);
  const int zEnd = std::min(rect.zEnd + 1 < landRange ? rect.zEnd + 1 : rect.zEnd, landRange);
  // The tree's square goes two cells beyond the segment on each side, one more than the cells
  // read: 4 cells across give a side of 8 cells.
  const float side = static_cast<float>(rect.xEnd - rect.xBeg + 4) * landGrid;
  RoadPieceTree tree(static_cast<float>(rect.xBeg - 2) * landGrid - segment._center.x,
                     static_cast<float>(rect.zBeg - 2) * landGrid - segment._center.z, side);
  // Terrain squares along a land cell as a power of two: range logs of 11 and 9 give 2, that is 4
  // squares. The cut level c stops there, so with this shift level 5 is cut like level 2.
  const int shift = std::max(scenery._terrainRangeLog - scenery._landRangeLog, 0);
  const int c = std::min(shift, level);
  const int cellsX = std::max(xEnd - xBeg, 0);
  const int cellsZ = std::max(zEnd - zBeg, 0);
  const float estimate = static_cast<float>(cellsX * cellsZ) * landGrid * landGrid * 0.0004f * 10.0f;
  mesh.EnsureData();
  // Room grows by 0.004 per square unit of ground and is at least 350: 8 by 8 cells of 50 give
  // 640. The cap comes before the conversion, since a float beyond the int range has no defined
  // result.
  mesh.Reserve(std::max(350, static_cast<int>(std::nearbyint(std::min(estimate, 1e7f)))));

  bool texturesReset = false;
  const auto noteTextures = [&](int x, int z, const Shape* level0) {
    // The usage list belongs to the segment, not to one level, so it is emptied only once this
    // level has a piece to note; a level that adds none leaves the earlier list in place.
    if (!texturesReset) {
      segment._roadTexUsage.Reset(rect.xEnd - rect.xBeg, rect.zEnd - rect.zBeg);
      texturesReset = true;
    }
    if (level0 != nullptr) segment.AddRoadTextures(segment._roadTexUsage, x - rect.xBeg, z - rect.zBeg, *level0);
  };
  for (int z = zBeg; z < zEnd; ++z) {
    for (int x = xBeg; x < xEnd; ++x) {
      for (const RoadPart& piece : _roadNet->Parts(std::clamp(x, 0, landRange - 1), std::clamp(z, 0, landRange - 1))) {
        if (!segment.AddRoadPiece(*this, mesh, piece, tree)) continue;
        const Ref<LODShape> model = RoadPieceModel(piece);
        noteTextures(x, z, model != nullptr ? model->LevelShape(0) : nullptr);
      }
    }
  }
  for (int z = zBeg; z < zEnd; ++z) {
    for (int x = xBeg; x < xEnd; ++x) {
      const ObjectListFull* list = _objectGrid.Get(x, z);
      if (list == nullptr) continue;
      for (const Ref<Object>& object : list->Objects()) {
        if (object == nullptr || object->GetObjectKind() != ObjectKind::Decal || object->GetShape() == nullptr) continue;
        Matrix4 toSegment = kIdentityMatrix4;
        toSegment.position = -segment._center;
        const Matrix4 transform = toSegment * object->GetVisualState().Transform();
        if (!segment.AddRoadObject(*this, mesh, object->GetShape(), transform, tree)) continue;
        noteTextures(x, z, object->GetShape()->LevelShape(0));
      }
    }
  }

  // Sections: one wrap setting per texture, the road material type, sorted.
  mesh.UnifyTextureWrap();
  for (ShapeSection& section : mesh.Sections()) {
    if (section.material == nullptr) continue;
    section.material = GetMaterialBank().NewDerived(*section.material, RoadMaterialType());
  }
  mesh.SortSections(SectionOrderDraw);
  mesh.AddSpecialFlags(road_segments::kRoadLevelFlags);
  // Laid on the terrain: cut along the segment level's terrain triangles
  // within the segment, so that neighbouring segments do not both draw a
  // piece crossing their border.
  if (mesh.FaceCount() > 0) {
    const road_segments::LandscapeHeights ground(*this);
    Matrix4 toWorld = kIdentityMatrix4;
    toWorld.position = segment._center;
    // The clip rectangle counts terrain squares, not land cells: with a shift of 2, cells 8 to 12
    // become squares 32 to 48.
    const int32_t clip[4] = {rect.xBeg << shift, rect.zBeg << shift, rect.xEnd << shift,
                             rect.zEnd << shift};
    const float bias = _engine != nullptr ? _engine->GetSurfaceZBias() : 0.0f;
    mesh.SurfaceSplit(ground, toWorld, bias, 0.0f, clip, true, c, "road segment");
  }

  VertexTableData* data = mesh.Data();
  if (data != nullptr) {
    // Read after the split, which can change the number of vertices; the records, depths and flags
    // below are all sized or bounded by it.
    const int32_t count = mesh.VertexCount();
    data->extraRecords.Resize(count);
    // The terrain's shadow on itself at each vertex, as for the terrain.
    std::vector<float> depths(static_cast<size_t>(count));
    WorldOrStandIn().TerrainShadowDepths(rect.xBeg << shift, rect.zBeg << shift, rect.xEnd << shift,
                                         rect.zEnd << shift, data->positions.Data(), depths.data(),
                                         count);
    for (int32_t i = 0; i < count; ++i) {
      const Vector3 world = segment._center + data->positions[i];
      SegmentVertexExtras extras;
      const float clutter = ClutterValueAt(world.x, world.z) * 1.0f;
      // Zero and negative clutter are both stored as -0.1, so this slot never holds 0.
      extras.values[0] = clutter > 0 ? clutter : -0.1f;
      for (int l = 1; l <= 6; ++l) {
        // Heights relative to the segment's centre, one per terrain level. The mesh was laid on
        // level c, so up to it the vertex's own y serves, and higher levels are looked up. With c
        // 2, slots 1 and 2 hold y, and slot 3 holds 30 for a terrain height of 130 and a centre at
        // 100.
        extras.values[static_cast<size_t>(l)] =
            l <= c ? data->positions[i].y : LevelHeightAt(world.x, world.z, l) - segment._center.y;
      }
      extras.values[7] = depths[static_cast<size_t>(i)];
      std::memcpy(data->extraRecords[i].bytes, extras.values.data(), sizeof data->extraRecords[i].bytes);
    }
    data->clipFlags.Expand();
    for (int32_t i = 0; i < count && i < data->clipFlags.PlainArray().Size(); ++i) {
      data->clipFlags.Plain(i) = road_segments::kVertexFlags;
    }
  }
  mesh.Compact();
  // With a road net, the level's own mesh has to be in place before this method runs, for
  // target.mesh is dereferenced here.
  mesh.CopyBounds(*target.mesh);
  CollectSectionTextures(mesh);
  // The buffer is made last, from the final vertices and sections; when the link returns none, the
  // mesh stays without one.
  if (const Ref<EngineVertexBuffer> buffer = GetModelEngineLink().MakeVertexBuffer(mesh, 0)) {
    mesh.SetVertexBuffer(buffer.Get());
  }
}
