#pragma once
// The walk over the visible object-grid cells that chooses what a drawn
// frame shows: rows of cells from behind the camera forwards along its
// main horizontal direction, each cell tested against the frustum, the
// horizon and the occluders of nearer models before its objects are, and
// the objects drawn normally, for their shadow only (level 127) or not at
// all. Nearer models raise the horizon with their outlines and add their
// occluders, and after each row the terrain along the row's far grid line
// raises the horizon too. The dedicated server never walks: its scene
// offers no drawing.

#include <cstdint>
#include <span>
#include <vector>

#include "core/math/grid_rect.h"
#include "core/math/matrix4.h"
#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "landscape/object_list_ref.h"
#include "world/occluder_list.h"

class Entity;
class HorizonBuffer;
class Landscape;
class Object;
class ShapeOccluder;

// The level that draws an object for its shadow only.
inline constexpr int kShadowOnlyLevel = 127;

// How much of a cell's bounding sphere the camera's frustum holds.
enum class CellView {
  kOutside,     // not even with the shadow margin: the cell is not used
  kShadowOnly,  // only with the shadow margin: its shadows may fall into view
  kInside,
};

// What the walk asks of the scene that draws: the camera, its frustum and
// distance tests, the level of detail, and the objects handed over.
class DrawWalkScene : public OccluderFrustum {
 public:
  // The scene camera's transform (its direction the orientation's third
  // column) and the larger of its two field-of-view values.
  virtual Matrix4 CameraFrame() = 0;
  virtual float WidestFieldOfView() = 0;
  // The rectangle of cells about to be walked.
  virtual void BeginCells(const GridRect& rect) {}
  virtual CellView CellInView(const Vector3& centre, float radius) = 0;
  virtual bool CellWithinDistance(const Vector3& centre, float radius) = 0;
  // The scene's object distance test, which also decides whether a model
  // adds its occluders and outline.
  virtual bool ObjectWithinDistance(const Object& object, float distance) = 0;
  // The level an object is drawn with at the distance; negative: none.
  virtual int ObjectLevel(Object& object, float distance) = 0;
  virtual void AddObject(Object& object, int level) = 0;
  // Far objects of one model drawn together, each at its level; by
  // default each is added on its own.
  virtual void AddObjectGroup(std::span<Object* const> objects, std::span<const int> levels);
  // The object seen from the inside: its preparation of its inside
  // drawing, the level its type selects for the camera type shown from
  // the inside (a WorldCameraType value), and its drawing with the
  // camera-relative transform.
  virtual void PrepareInsideDrawing(Entity& inside) {}
  virtual int InsideLevel(Entity& inside, int32_t cameraType) = 0;
  virtual void AddInsideObject(Entity& inside, const Matrix4& transform, int level) = 0;
};

// The object grid and the terrain the walk reads.
class DrawWalkGrid {
 public:
  virtual ~DrawWalkGrid() = default;
  // Cells per side and a cell's size, metres.
  virtual int Size() const = 0;
  virtual float CellSize() const = 0;
  // A use of the cell's object list (null: none) in the landscape's mode
  // (0 loads it, 1 only when its data is there).
  virtual ObjectListRef UseCell(int x, int z, int mode) = 0;
  // The terrain grid's step, metres, and the height of one of its points.
  virtual float TerrainStep() const = 0;
  virtual float TerrainHeight(int x, int z) const = 0;
};

// The Landscape's object lists and terrain.
class LandscapeDrawGrid final : public DrawWalkGrid {
 public:
  explicit LandscapeDrawGrid(Landscape& landscape) : landscape_(landscape) {}
  int Size() const override;
  float CellSize() const override;
  ObjectListRef UseCell(int x, int z, int mode) override;
  float TerrainStep() const override;
  float TerrainHeight(int x, int z) const override;

 private:
  Landscape& landscape_;
};

struct DrawWalkLimits {
  // Cells within this distance (plus one cell) are walked.
  float visibleDistance = 0.0f;
  // Hidden objects and cells within this distance are drawn for their
  // shadows.
  float shadowRange = 0.0f;
  // Only the terrain lines nearer than this raise the horizon.
  float objectViewDistance = 0.0f;
  // Fixed objects of a model drawn often (its "frequent" property) beyond
  // this are drawn as one group per run of the model in a cell.
  float groupDistance = 200.0f;
};

class DrawCellWalk {
 public:
  // Items asked of the occluders for one cell.
  static constexpr int kCellSelection = 256;

  DrawCellWalk(DrawWalkScene& scene, DrawWalkGrid& grid, OccluderList& occluders)
      : scene_(scene), grid_(grid), occluders_(occluders) {}

  // The object seen from the inside (null: none), drawn with the transform
  // at the level of the camera type.
  struct Inside {
    Entity* entity = nullptr;
    Matrix4 transform;
    int32_t cameraType = 0;
  };

  // Walks the cells of the rectangle (clamped to the grid).
  void Run(const GridRect& rect, const DrawWalkLimits& limits, const Inside& inside);

 private:
  struct Camera {
    Vector3 position;
    Vector3 direction;
  };
  void WalkCell(HorizonBuffer& horizon, int x, int z);
  void DrawShadowsOnly(const ObjectListFull& cell);
  // Whether the object is hidden, by the cell's selected occluders when
  // `selection` holds them, else by every item.
  bool IsHidden(const HorizonBuffer& horizon, const Object& object, const OccluderList::Selected* selection,
                int selected);
  // The object at the level the scene chooses, into the run's group when
  // `grouped`; then its occluders or its outline.
  void DrawObject(HorizonBuffer& horizon, Object& object, float distance, bool grouped);
  void FlushGroup();
  // The model's occluders nearest first; whether any was added.
  bool AddOccluders(const Object& object);
  void AddOutline(HorizonBuffer& horizon, const Object& object);
  bool MeetsInside(Object& object);
  // The terrain along the grid line at `line` (in cells, across the walk)
  // over the cells [from, to) of the row.
  void AddTerrainLine(HorizonBuffer& horizon, bool alongZ, int line, int from, int to);

  DrawWalkScene& scene_;
  DrawWalkGrid& grid_;
  OccluderList& occluders_;
  DrawWalkLimits limits_;
  Camera camera_;
  Inside inside_;
  bool insideMet_ = false;
  // A model's occluders by their depth, nearest first.
  struct NearerOccluder {
    int order = 0;
    const ShapeOccluder* occluder = nullptr;
  };
  std::vector<NearerOccluder> nearer_;
  std::vector<Vector3> terrainLine_;
  std::vector<Vector3> polygon_;
  std::vector<Object*> group_;
  std::vector<int> groupLevels_;
};
