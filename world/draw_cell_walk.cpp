/*
 * Walks the landscape cells of a rectangle row by row, starting behind the camera, and hands the
 * scene each object to draw with its level. Two records of what hides things grow on the way: the
 * horizon, raised by model outlines and terrain lines, and the occluder list, filled from objects
 * already drawn. Later cells and objects are tested against both, so the order of the walk
 * matters. Run sets the camera, limits and inside entity that the other methods read, and the
 * inside entity takes a path of its own past the hiding tests.
 */
#include "world/draw_cell_walk.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "entities/entity.h"
#include "landscape/landscape.h"
#include "landscape/object_list.h"
#include "models/face_data.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "models/shape_occluder.h"
#include "objects/object.h"
#include "world/horizon_buffer.h"

namespace draw_cell_walk {
namespace {

// Cells farther than this (200 m) take their objects only when their data
// is there already, so that the walk does not wait for distant cells.
constexpr float kNearCellSquared = 40000.0f;
// An upright model leans by at most 1 degree.
constexpr float kUprightCosine = 0.9998477f;

struct WorldBox {
  Vector3 min;
  Vector3 max;
};

WorldBox TransformedBox(const Matrix4& transform, const Vector3& min, const Vector3& max) {
  // Starts inside out, so that the first corner sets both bounds on every axis.
  WorldBox box{{FLT_MAX, FLT_MAX, FLT_MAX}, {-FLT_MAX, -FLT_MAX, -FLT_MAX}};
  for (int corner = 0; corner < 8; ++corner) {
    // The three bits of the corner number choose the side on each axis: corner 5, binary 101,
    // takes max.x, min.y and max.z. All eight are needed, since after a rotation any of them may
    // be the outermost.
    const Vector3 local{(corner & 1) != 0 ? max.x : min.x, (corner & 2) != 0 ? max.y : min.y,
                        (corner & 4) != 0 ? max.z : min.z};
    const Vector3 p = transform.TransformPoint(local);
    for (int axis = 0; axis < 3; ++axis) {
      box.min[axis] = std::min(box.min[axis], p[axis]);
      box.max[axis] = std::max(box.max[axis], p[axis]);
    }
  }
  return box;
}

WorldBox ObjectBox(const Object& object) {
  // The object must have a shape; the walk tests HasShape before it gets here.
  const LODShape& model = *object.GetShape();
  return TransformedBox(object.GetVisualState().Transform(), model.minMax[0], model.minMax[1]);
}

bool IsUpright(const Matrix4& transform) {
  const Vector3 up = transform.orientation.Up();
  const float size = up.Size();
  // Dividing by the length takes the scale out, so an enlarged model is judged by its lean alone.
  // A zero up vector counts as not upright and is never divided by.
  return size > 0.0f && up.y / size > kUprightCosine;
}

// The points of a level, or none while its data is not in memory.
std::span<const Vector3> LevelPoints(const Shape* level) {
  if (level == nullptr || level->Data() == nullptr) return {};
  const auto& positions = level->Data()->positions;
  // The span points into the level's own data and does not keep it in memory, so it is for use at
  // once and not for storing.
  return {positions.Data(), static_cast<size_t>(positions.Size())};
}

}  // namespace
}  // namespace draw_cell_walk

void DrawWalkScene::AddObjectGroup(std::span<Object* const> objects, std::span<const int> levels) {
  // Objects and levels pair up by position; entries beyond the shorter of the two spans are left
  // out.
  for (size_t i = 0; i < objects.size() && i < levels.size(); ++i) AddObject(*objects[i], levels[i]);
}

int LandscapeDrawGrid::Size() const { return landscape_.GetScenery()._landRange; }
float LandscapeDrawGrid::CellSize() const { return landscape_.GetScenery()._landGrid; }
ObjectListRef LandscapeDrawGrid::UseCell(int x, int z, int mode) { return landscape_.UseObjects(x, z, mode); }
float LandscapeDrawGrid::TerrainStep() const { return landscape_.GetScenery()._terrainGrid; }
float LandscapeDrawGrid::TerrainHeight(int x, int z) const { return landscape_.GetScenery().GridSample(x, z); }

void DrawCellWalk::Run(const GridRect& given, const DrawWalkLimits& limits, const Inside& inside) {
  // Occluders of an earlier run belong to another camera position and would hide the wrong
  // objects.
  occluders_.Clear();
  limits_ = limits;
  inside_ = inside;
  insideMet_ = false;
  if (inside_.entity != nullptr) scene_.PrepareInsideDrawing(*inside_.entity);
  const Matrix4 frame = scene_.CameraFrame();
  camera_ = {frame.position, frame.orientation.Direction()};
  // A camera without a usable direction looks north rather than filling
  // the horizon with values that are no number.
  const float squared = camera_.direction.SquaredSize();
  if (!(squared > 1e-12f) || !std::isfinite(squared)) camera_.direction = {0.0f, 0.0f, 1.0f};
  // Takes the widest field of view with a fifth added, but at most 1: 0.7 becomes 0.84, while 0.9
  // would be 1.08 and becomes 1.
  const float widening = std::min(1.0f, 1.2f * scene_.WidestFieldOfView());
  HorizonBuffer horizon(camera_.direction, camera_.position, widening);

  const int size = grid_.Size();
  // The rectangle may reach past the map: -3 to 5 becomes 0 to 5. One wholly outside ends up with
  // equal begin and end on an axis, and no cell is walked.
  const GridRect rect{std::clamp(given.xBeg, 0, size), std::clamp(given.zBeg, 0, size),
                      std::clamp(given.xEnd, 0, size), std::clamp(given.zEnd, 0, size)};
  scene_.BeginCells(rect);
  if (!rect.Empty()) {
    // Rows run across the camera's main horizontal direction and are taken
    // from behind the camera forwards, so nearer rows raise the horizon
    // before farther ones are tested against it.
    const bool alongZ = std::abs(camera_.direction.z) >= std::abs(camera_.direction.x);
    const bool forwards = (alongZ ? camera_.direction.z : camera_.direction.x) >= 0.0f;
    const int rowBeg = alongZ ? rect.zBeg : rect.xBeg;
    const int rowEnd = alongZ ? rect.zEnd : rect.xEnd;
    const int colBeg = alongZ ? rect.xBeg : rect.zBeg;
    const int colEnd = alongZ ? rect.xEnd : rect.zEnd;
    const float cellSize = grid_.CellSize();
    const float cameraAlong = alongZ ? camera_.position.z : camera_.position.x;
    for (int step = 0; step < rowEnd - rowBeg; ++step) {
      // For rows 10 to 13, a camera looking towards larger coordinates takes 10 first, and one
      // looking the other way takes 13 first.
      const int row = forwards ? rowBeg + step : rowEnd - 1 - step;
      for (int col = colBeg; col < colEnd; ++col) {
        if (alongZ)
          WalkCell(horizon, col, row);
        else
          WalkCell(horizon, row, col);
      }
      const int closing = forwards ? row + 1 : row;
      if (std::abs(static_cast<float>(closing) * cellSize - cameraAlong) < limits_.objectViewDistance) {
        // Added only after the row's cells, because this ground lies beyond them and must not hide
        // their objects.
        AddTerrainLine(horizon, alongZ, closing, colBeg, colEnd);
      }
      horizon.NextRow();
    }
  }
  // The inside entity may stand in a cell outside the rectangle or in one that was passed over. It
  // is then added here, unless its level is shadow only.
  if (inside_.entity != nullptr && !insideMet_) {
    const int level = scene_.InsideLevel(*inside_.entity, inside_.cameraType);
    if (level != kShadowOnlyLevel) scene_.AddInsideObject(*inside_.entity, inside_.transform, level);
  }
}

void DrawCellWalk::WalkCell(HorizonBuffer& horizon, int x, int z) {
  const float cellSize = grid_.CellSize();
  const int size = grid_.Size();
  const float dx = (static_cast<float>(x) + 0.5f) * cellSize - camera_.position.x;
  const float dz = (static_cast<float>(z) + 0.5f) * cellSize - camera_.position.z;
  const float squared = dx * dx + dz * dz;
  const bool border = x == 0 || z == 0 || x == size - 1 || z == size - 1;
  // The distance is taken to the cell's middle, while a corner lies about 0.71 cells nearer; the
  // extra cell size keeps a cell that is only partly within range. Border cells go on whatever
  // their distance.
  const float reach = limits_.visibleDistance + cellSize;
  if (!(squared <= reach * reach) && !border) return;
  const ObjectListRef use = grid_.UseCell(x, z, squared > draw_cell_walk::kNearCellSquared ? 1 : 0);
  if (use.IsNull() || use->Empty()) return;
  const ObjectListFull& cell = *use.Get();
  const CellView view = scene_.CellInView(cell.Centre(), cell.Radius());
  if (view == CellView::kOutside || !scene_.CellWithinDistance(cell.Centre(), cell.Radius())) return;
  if (view == CellView::kShadowOnly) {
    // Distance to the nearest point of the cell's sphere: a centre 120 away with radius 35 gives
    // 85, which is within a shadow range of 100.
    const float nearest = (cell.Centre() - camera_.position).Size() - cell.Radius();
    if (nearest <= limits_.shadowRange) DrawShadowsOnly(cell);
    return;
  }
  // The cell's box bounds its fixed objects only (it is empty without
  // any), so it decides for them alone: the objects that move are each
  // tested on their own, as one may stand out of the box.
  bool fixedHidden = false;
  OccluderList::Selected selection[kCellSelection];
  int selected = 0;
  // An empty box has its minimum above its maximum. Without this test, a cell that holds only
  // moving objects would be judged by a box that bounds nothing.
  if (cell.BoxMin().x <= cell.BoxMax().x) {
    fixedHidden = horizon.IsBoxHidden(cell.BoxMin(), cell.BoxMax());
    if (!fixedHidden) {
      // Occluders are picked once for the whole cell, so that its fixed objects are tested against
      // this short selection and not the full list. A negative answer means that all of them are
      // hidden.
      selected = occluders_.SelectFor(cell.BoxMin(), cell.BoxMax(), selection, kCellSelection);
      fixedHidden = selected < 0;
    }
  }
  // The distance bands: the cell's fixed objects, grouped by model, ahead
  // of the objects that move.
  const std::vector<ObjectListFull::ModelRun>& runs = cell.ModelRuns();
  // The end of the last run separates fixed from moving objects: with runs ending at 4 and 9,
  // indexes 0 to 8 are fixed and those from 9 on move.
  const size_t bandEnd = runs.empty() ? 0 : static_cast<size_t>(runs.back().end);
  size_t run = 0;
  for (size_t index = 0; index < cell.Size(); ++index) {
    // A run's group is handed over once the run ends.
    if (run < runs.size() && index >= static_cast<size_t>(runs[run].end)) {
      FlushGroup();
      ++run;
    }
    Object& object = *cell.At(index);
    // MeetsInside comes first because it also adds the inside entity; if the shape were tested
    // first, an inside entity without one would not be noted as met.
    if (MeetsInside(object) || !object.HasShape()) continue;
    const float distance = (object.GetVisualState().Position() - camera_.position).Size();
    const bool banded = index < bandEnd;
    const bool hidden =
        banded ? fixedHidden || IsHidden(horizon, object, selection, selected) : IsHidden(horizon, object, nullptr, 0);
    if (hidden) {
      // An object out of sight may still throw a shadow into view, so within the shadow range it
      // is handed over for its shadow alone.
      if (distance <= limits_.shadowRange) scene_.AddObject(object, kShadowOnlyLevel);
      continue;
    }
    DrawObject(horizon, object, distance, banded && distance > limits_.groupDistance && object.GetShape()->frequent);
  }
  // The last run has no following object to trigger its handover when the cell holds nothing that
  // moves. The group must also be empty before the next cell starts.
  FlushGroup();
}

// The two lists run in parallel, one level for each object, and are cleared together. A group of
// one goes to the scene as a plain object.
void DrawCellWalk::FlushGroup() {
  if (group_.size() == 1) {
    scene_.AddObject(*group_.front(), groupLevels_.front());
  } else if (!group_.empty()) {
    scene_.AddObjectGroup(group_, groupLevels_);
  }
  group_.clear();
  groupLevels_.clear();
}

void DrawCellWalk::DrawShadowsOnly(const ObjectListFull& cell) {
  for (size_t index = 0; index < cell.Size(); ++index) {
    Object& object = *cell.At(index);
    // The inside entity is still added in full here; only the other objects are reduced to their
    // shadows.
    if (!MeetsInside(object) && object.HasShape()) scene_.AddObject(object, kShadowOnlyLevel);
  }
}

// More than a question: for the inside entity it also does the drawing. A caller that gets true
// must leave the object alone, or it is added twice, and insideMet_ stops Run from adding it again
// at the end.
bool DrawCellWalk::MeetsInside(Object& object) {
  if (inside_.entity == nullptr || &object != static_cast<Object*>(inside_.entity)) return false;
  insideMet_ = true;
  scene_.AddInsideObject(*inside_.entity, inside_.transform, scene_.InsideLevel(*inside_.entity, inside_.cameraType));
  return true;
}

bool DrawCellWalk::IsHidden(const HorizonBuffer& horizon, const Object& object,
                            const OccluderList::Selected* selection, int selected) {
  const LODShape& model = *object.GetShape();
  const Matrix4& transform = object.GetVisualState().Transform();
  // The horizon is asked first, with the model's own box and a combined transform; the world box
  // for the occluders is built only if the horizon does not hide the object.
  if (horizon.IsObjectHidden(transform.position, horizon.ToHorizonTransform() * transform, model.minMax[0],
                             model.minMax[1])) {
    return true;
  }
  const draw_cell_walk::WorldBox box = draw_cell_walk::ObjectBox(object);
  return selection != nullptr ? !occluders_.IsVisibleAmong(box.min, box.max, selection, selected)
                              : !occluders_.IsVisible(box.min, box.max, -1);
}

void DrawCellWalk::DrawObject(HorizonBuffer& horizon, Object& object, float distance, bool grouped) {
  const int level = scene_.ObjectLevel(object, distance);
  if (level < 0) return;
  if (grouped) {
    // Held back until FlushGroup, so the scene receives grouped objects later than single ones;
    // what they hide is still recorded at once below.
    group_.push_back(&object);
    groupLevels_.push_back(level);
  } else {
    scene_.AddObject(object, level);
  }
  // Only an object that is itself drawn, and near enough, may hide others. One present for its
  // shadow alone adds nothing to either record.
  if (level == kShadowOnlyLevel || !scene_.ObjectWithinDistance(object, distance)) return;
  // The outline is the fallback: it goes to the horizon only if none of the model's occluders was
  // taken.
  if (!AddOccluders(object)) AddOutline(horizon, object);
}

bool DrawCellWalk::AddOccluders(const Object& object) {
  const LODShape& model = *object.GetShape();
  if (model.occluders.Empty()) return false;
  const Matrix4& transform = object.GetVisualState().Transform();
  std::vector<NearerOccluder>& taken = nearer_;
  taken.clear();
  for (int32_t i = 0; i < model.occluders.Size(); ++i) {
    const ShapeOccluder* const occluder = model.occluders[i].Get();
    if (occluder == nullptr) continue;
    const Vector3 centre = transform.TransformPoint((occluder->min + occluder->max) * 0.5f);
    const float depth = (centre - camera_.position).Dot(camera_.direction);
    // Depth is measured along the view direction, and occluders centred behind the camera are
    // dropped. The sort key is in whole hundredths, so 12.345 becomes 1234.
    if (depth >= 0.0f) taken.push_back({static_cast<int>(depth * 100.0f), occluder});
  }
  // Nearest first; the stable sort leaves occluders with equal keys in the model's order.
  std::stable_sort(taken.begin(), taken.end(),
                   [](const NearerOccluder& a, const NearerOccluder& b) { return a.order < b.order; });
  bool added = false;
  const Shape* const level = model.LevelShape(model.geometryLevel);
  // Box occluders do not need this level. Without its points or faces, only the polygon occluders
  // are passed over.
  const std::span<const Vector3> points = draw_cell_walk::LevelPoints(level);
  for (const NearerOccluder& entry : taken) {
    if (entry.occluder->Type() == 1) {
      added |= occluders_.AddBox(camera_.position, transform, entry.occluder->min, entry.occluder->max, &scene_, 0,
                                 -1);
      continue;
    }
    const auto* const polygons = dynamic_cast<const ShapePolyOccluder*>(entry.occluder);
    const FaceData* const faces = level != nullptr ? level->Faces() : nullptr;
    if (polygons == nullptr || faces == nullptr || points.empty()) continue;
    for (int32_t p = 0; p < polygons->faceOffsets.Size(); ++p) {
      const int32_t offset = polygons->faceOffsets[p];
      // A face the level no longer holds, or one naming points it lacks, is
      // passed over rather than read out of bounds.
      if (offset < 0 || !faces->HasFaceAt(offset)) continue;
      const int32_t count = faces->VertexCountAt(offset);
      polygon_.clear();
      for (int32_t k = 0; k < count; ++k) {
        const uint16_t vertex = faces->VertexAt(offset, k);
        if (vertex >= points.size()) break;
        polygon_.push_back(transform.TransformPoint(points[vertex]));
      }
      // A face is used whole or not at all: if the third of four vertices is out of range, the
      // loop stops with two points and the face is dropped. Fewer than three points make no
      // polygon.
      if (static_cast<int32_t>(polygon_.size()) != count || count < 3) continue;
      // The |= calls AddPolygon each time, even once added is true; a short-circuiting || would
      // stop after the first success.
      added |= occluders_.AddPolygon(camera_.position, polygon_.data(), count, &scene_, 0, -1);
    }
  }
  return added;
}

void DrawCellWalk::AddOutline(HorizonBuffer& horizon, const Object& object) {
  const LODShape& model = *object.GetShape();
  if (!model.canOcclude || model.viewOccluders.Empty()) return;
  const Matrix4& transform = object.GetVisualState().Transform();
  // A model that leans by more than the limit does not raise the horizon.
  if (!draw_cell_walk::IsUpright(transform)) return;
  const std::span<const Vector3> points = draw_cell_walk::LevelPoints(model.LevelShape(model.viewGeometryLevel));
  if (points.empty()) return;
  horizon.AddModelEdges(horizon.ToHorizonTransform() * transform, points.data(), static_cast<int>(points.size()),
                        model.viewOccluders.Data(), model.viewOccluders.Size());
}

void DrawCellWalk::AddTerrainLine(HorizonBuffer& horizon, bool alongZ, int line, int from, int to) {
  const float step = grid_.TerrainStep();
  const float cellSize = grid_.CellSize();
  // Both sizes must be positive, since the cell size is divided by the step below.
  if (!(step > 0.0f) || !(cellSize > 0.0f)) return;
  const int perCell = std::max(1, static_cast<int>(std::lround(cellSize / step)));
  const int lineIndex = line * perCell;
  terrainLine_.clear();
  // The end point is included, so that the line spans the last column to its far edge: 13 points
  // for those three cells, not 12.
  for (int point = from * perCell; point <= to * perCell; ++point) {
    const int x = alongZ ? point : lineIndex;
    const int z = alongZ ? lineIndex : point;
    const Vector3 world{static_cast<float>(x) * step, grid_.TerrainHeight(x, z), static_cast<float>(z) * step};
    terrainLine_.push_back(horizon.ToHorizon(world));
  }
  horizon.AddPolyline(terrainLine_.data(), static_cast<int>(terrainLine_.size()));
}
