#pragma once
// What the ground drawing of one view reads of the scene and its camera,
// and what it hands the drawing engine: the terrain segments front to back
// with their levels of detail, as drawing tasks the micro-job threads
// record in parallel or at once, the deep-water floor, the shadow
// cascades, the depth-only pass, the heat haze and the light points. The
// server's World draws nothing, so none of it runs there; tests draw into
// a recording engine.

#include <cstdint>
#include <utility>
#include <vector>

#include "core/jobs/micro_job.h"
#include "core/math/grid_rect.h"
#include "core/math/matrix4.h"
#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "landscape/ground_clutter.h"
#include "landscape/land_segment.h"
#include "models/face_data.h"

class Landscape;
class LODShape;
class Object;
class Shape;
class TexMaterial;
class Texture;

// The lights the scene finds touching a sphere, by the scene's indices.
using GroundLights = std::vector<int32_t>;

class GroundScene {
 public:
  virtual ~GroundScene() = default;
  virtual Vector3 CameraPosition() const = 0;
  virtual Vector3 CameraDirection() const = 0;
  // The camera's near clip distance and its far distance.
  virtual float CameraMinDistance() const { return 1; }
  virtual float CameraFarDistance() const { return 5000; }
  virtual bool CameraUnderWater() const { return false; }
  virtual float ViewDistance() const { return 2000; }
  virtual float ShadowDistance() const { return 100; }
  // The land-cell rectangle seen out to the distance.
  virtual GridRect VisibleRect(float distance, float cellSize) const = 0;
  virtual bool UsesMicroJobs() const { return false; }
  virtual bool AlwaysWantsLights() const { return false; }
  virtual GroundLights LightsTouching(const Vector3& centre, float radius) const { return {}; }
  // The view frustum's test of a sphere, and the occlusion test of a box:
  // true when the camera cannot see it.
  virtual bool SphereOutside(const Vector3& centre, float radius) const { return false; }
  virtual bool BoxOccluded(const Vector3& minimum, const Vector3& maximum) const { return false; }
  // The scene's shadow-cascade value of a cascade.
  virtual float CascadeValue(int cascade) const { return 0; }
  virtual bool HeatHaze() const { return false; }
  // The scale the textures' mip levels are asked for with.
  virtual float ProjectionScale() const { return 1; }
  // The scene's face budget and the camera's level-of-detail product.
  virtual float FaceBudget() const { return 200000; }
  virtual float LodProduct() const { return 1; }
  virtual Vector3 CameraVelocity() const { return {}; }
  // The camera's two projection factors multiplied, and the scene's
  // level-of-detail factor.
  virtual float ProjectionFactors() const { return 1; }
  virtual float LodFactor() const { return 1; }
  // The game clock in seconds, the pass drawn and the ground lighting at a
  // point.
  virtual float NowSeconds() const { return 0; }
  virtual int32_t Pass() const { return 0; }
  virtual float GroundLighting(const Vector3& position) const { return 1; }
  // --- the view's course ---
  virtual void SetPass(int32_t pass) {}
  virtual bool PrimaryPass() const { return true; }
  virtual void PrepareView() {}
  // Two values of the main light (a, b); the engine gets (1 - a) x b.
  virtual std::pair<float, float> MainLightValues() const { return {0, 1}; }
  // Between the ground and the sky: the network's fast update.
  virtual void BetweenPasses() {}
  // Whether the view's three object lists are empty.
  virtual bool ViewListsEmpty() const { return true; }
  // The scene's draw preparation steps (0 before the clutter, 1 after)
  // and its frame value.
  virtual void PrepareDrawing(int32_t step) {}
  virtual float FrameValue() const { return 0; }
};

// A batch of clutter instances of one model level.
struct ClutterInstancesDraw {
  const GroundClutter* object = nullptr;
  int32_t level = 0;
  uint32_t clipFlags = 0;
  std::vector<ClutterDrawInstance> instances;
  GroundLights lights;
  int32_t pass = 0;
  int32_t context = -1;
  // The caller's clutter flag: the depth pass's, never the scene draw's.
  bool clutterFlag = false;
};

// A level's mesh handed to the engine: the sections [firstSection,
// endSection) drawn with the lights, through the transform, at the
// squared distance, with two of the scene's drawing parameters replaced.
struct GroundMeshDraw {
  const Shape* mesh = nullptr;
  int32_t firstSection = 0;
  int32_t endSection = 0;
  GroundLights lights;
  uint32_t clipFlags = 0;
  Matrix4 transform = kIdentityMatrix4;
  float distance2 = 0;
  float parameters[2] = {0, 0};
  // The material the sections draw with instead of their own.
  const TexMaterial* material = nullptr;
  // The recording context the draw goes into; -1 the direct one.
  int32_t context = -1;
  // Whether the engine's depth-primed flag was set for the draw.
  bool depthPrimed = false;
};

// A light's point drawn with the sky's point model.
struct GroundPointDraw {
  const Object* object = nullptr;
  Matrix4 transform = kIdentityMatrix4;
  // Emission (0, 0, 0, size / point scale) and the colour with alpha 1.
  float emission[4] = {0, 0, 0, 0};
  float colour[4] = {0, 0, 0, 1};
  int32_t pass = 0;
  uint32_t clipFlags = 0;
  float value = 0;
};

class GroundEngine {
 public:
  virtual ~GroundEngine() = default;
  // --- recording contexts of the micro jobs ---
  virtual int32_t MaxRecordingContexts() const { return 1; }
  virtual void BeginParallel(int32_t contexts, int32_t jobs) {}
  // The context job (index) records into on the thread.
  virtual int32_t BeginJobContext(int32_t job, int32_t thread) { return job; }
  virtual void EndJobContext(int32_t context, const char* name) {}
  virtual void EndParallel() {}
  // The direct (unrecorded) terrain pass ends.
  virtual void EndDirectTerrain() {}
  // --- drawing state ---
  // The state calls name the recording context (-1 the direct one).
  virtual void SetDetailFade(float start, float end, int32_t context) {}
  virtual void SetDepthPrimed(bool primed, int32_t context) {}
  virtual void BindVertexBuffer(const Shape& mesh, int32_t context) {}
  virtual void DrawMesh(const GroundMeshDraw& draw) {}
  virtual void DrawPoint(const GroundPointDraw& draw) {}
  virtual float PointScale() const { return 1; }
  // --- the depth-only pass ---
  virtual void SetDepthSetting(int32_t setting) {}
  virtual void BeginDepthPass(int32_t pass, bool flag) {}
  virtual void SetDepthBias(int32_t pass) {}
  virtual void EndDepthPass() {}
  // Whether clutter goes into this depth pass (first: pass 0 or no second
  // depth target), and the end of its list.
  virtual bool ClutterInDepthPass(bool first) { return false; }
  virtual void EndClutterList() {}
  // --- shadows ---
  virtual bool HasShadowBuffer() const { return false; }
  virtual void NoShadowBuffer() {}
  virtual void SetCascadeLimit(int32_t cascade, float sceneValue, float limit, bool first) {}
  virtual void SetCascadeRange(int32_t cascade, float nearLimit, float farLimit, bool last) {}
  // The rain's own shadow range, when the engine has one: its limit.
  virtual bool HasRainShadow() const { return false; }
  virtual float RainShadowLimit() const { return 0; }
  // --- post effects ---
  // The default texture of the index (44: the heat-haze noise); none on
  // an engine that loads no core textures.
  virtual Ref<Texture> DefaultTexture(int32_t index) { return nullptr; }
  virtual bool SetUpPostEffect(int32_t effect, Texture* texture, float first, float second) { return false; }
  virtual void DrawPostEffect(int32_t effect) {}
  // --- the sea ---
  // The engine's drawing-mode flag: water segments become micro jobs.
  virtual bool DrawingModeFlag() const { return false; }
  virtual int32_t OpenContext() { return -1; }
  virtual void CloseContext(int32_t context) {}
  virtual void SetUpSea(float seaLevel, int32_t gridSize, float cellSize) {}
  // The scale and offset of the wave coordinates for the segment size;
  // false when the engine supplies none.
  virtual bool WaterCoordinates(int32_t segmentSize, float& scale, float& offset) { return false; }
  virtual void SetWaterVertexData(const std::vector<WaterVertex>& vertices, int32_t context) {}
  virtual void RegisterWaterMesh(const Shape& mesh, int32_t quadsPerCell, int32_t segmentSize) {}
  // --- clutter ---
  virtual float ObjectDetailFactor() const { return 0.2f; }
  // Asks for a model level to be loaded.
  virtual void RequestLevel(const LODShape& model, int32_t level) {}
  virtual void DrawClutterInstances(const ClutterInstancesDraw& draw) {}
  // --- the view's course ---
  virtual bool DeclinesView() const { return false; }
  virtual bool DeclinesClutter() const { return false; }
  virtual void SetLightValue(float value) {}
  // The world's debug shapes (the lines and spheres AI, navigation and
  // physics made), drawn last in a view; an engine without a device draws
  // none.
  virtual void DrawDebugShapes() {}
  virtual void EndView() {}
  virtual void SetFrameValues(float frameValue, float shadowDistance) {}
};

// The clutter quality a face budget allows: 3 (fewest levels) below
// 175000, 2 below 250000, 1 below 450000, else 0.
int ClutterQuality(float faceBudget);

// The shared water mesh of a level: quads per side, their size in water
// cells, and the quads per water cell the face budget allows.
struct WaterMeshLayout {
  int quads = 0;
  float step = 0;
  int quadsPerCell = 1;
};
WaterMeshLayout WaterMeshLayoutFor(float faceBudget, int segmentSize, int level);
// The level of a water segment J metres beyond its sphere, of side b.
int WaterLevelFor(float distance, float segmentMetres, float lodProduct, float nearDistance);

// One segment level to draw: made on the main thread (lights, textures,
// road level), recorded by a micro-job thread or at once.
class LandDrawTask final : public IMicroJob {
 public:
  struct Setup {
    Landscape* landscape = nullptr;
    Ref<LandSegment> segment;
    GridRect inner;
    const GroundScene* scene = nullptr;
    GroundEngine* engine = nullptr;
    bool shadowPass = false;
    bool depthPass = false;
    int32_t level = 0;
    Vector3 camera;
    // The camera's minimum distance, the draw distance and the detail
    // distance.
    float minDistance = 0;
    float drawDistance = 0;
    float detailDistance = 0;
  };

  // -1 runs at once, without a recording context of its own.
  LandDrawTask(const Setup& setup, int32_t jobIndex);
  void Execute(void* context, int workerIndex) override;
  int32_t JobIndex() const { return jobIndex_; }

 private:
  friend class Landscape;
  Setup setup_;
  int32_t jobIndex_;
  int32_t context_ = -1;
  GroundLights lights_;
};

// The drawing tasks of one pass, recorded on the micro-job threads.
class MicroJobLandList {
 public:
  void Add(std::unique_ptr<LandDrawTask> task) { tasks_.push_back(std::move(task)); }
  int32_t Size() const { return static_cast<int32_t>(tasks_.size()); }
  // Records every queued task and waits for them, then empties the queue.
  void Execute(GroundEngine& engine);

 private:
  std::vector<std::unique_ptr<LandDrawTask>> tasks_;
};

// The walk over a rectangle's segments nearest the camera first: steps of
// the segment size whose signs follow the camera's horizontal direction,
// the axis of its larger component outermost.
class SegmentOrder {
 public:
  SegmentOrder(const GridRect& rect, int segmentSize, const Vector3& direction);
  // Each segment's first corner in order.
  template <typename Visit>
  void ForEach(Visit&& visit) const {
    for (int outer = outerStart_; outer != outerEnd_; outer += outerStep_) {
      for (int inner = innerStart_; inner != innerEnd_; inner += innerStep_) {
        if (outerIsX_) {
          visit(outer, inner);
        } else {
          visit(inner, outer);
        }
      }
    }
  }

 private:
  int outerStart_ = 0, outerEnd_ = 0, outerStep_ = 1;
  int innerStart_ = 0, innerEnd_ = 0, innerStep_ = 1;
  bool outerIsX_ = false;
};

namespace ground_drawing {
// Every texture of the mesh's sections asked to be ready at the squared
// distance (terrain, roads and water draw with no texture areas).
void PrepareMeshTextures(const Shape& mesh, float distance2);
}  // namespace ground_drawing
