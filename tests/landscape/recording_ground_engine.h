/*
 * Stands in for the scene and the engine behind the ground drawing code, so that a test can set
 * what they answer and afterwards read what was asked of them. The scene answers from its public
 * fields and notes its pass calls in events. The engine keeps draws, ranges and contexts in typed
 * lists and writes most other calls as text lines to log. A separate model engine hands out vertex
 * buffers while it is alive.
 */
#pragma once
// A scene and drawing engine for the ground drawing tests: the scene's
// camera and settings are fields; the engine records every call (from
// the micro-job threads too, under a lock), and builds a vertex buffer
// for every mesh the models ask one for.

#include <mutex>
#include <string>
#include <vector>

#include "core/math/grid_rect.h"
#include "landscape/ground_drawing.h"
#include "models/model_engine_link.h"
#include "models/shape.h"

namespace vorn::test {

// Set the fields before drawing. Pass changes, view preparation and the step between passes share
// the one events list, so their order relative to each other can be checked. The lists have no
// lock, so recording calls must not overlap.
class RecordingGroundScene final : public GroundScene {
 public:
  Vector3 CameraPosition() const override { return camera; }
  Vector3 CameraDirection() const override { return direction; }
  float CameraMinDistance() const override { return minDistance; }
  float CameraFarDistance() const override { return farDistance; }
  bool CameraUnderWater() const override { return underWater; }
  float ViewDistance() const override { return viewDistance; }
  float ShadowDistance() const override { return shadowDistance; }
  // The answer is the visible field whatever the arguments; only the distance is noted, in a
  // mutable list because the method is const.
  GridRect VisibleRect(float distance, float cellSize) const override {
    rectDistances.push_back(distance);
    return visible;
  }
  bool UsesMicroJobs() const override { return microJobs; }
  // Gives each cascade a value of its own, such as 30 for cascade 3.
  float CascadeValue(int cascade) const override { return 10.0f * static_cast<float>(cascade); }
  bool HeatHaze() const override { return heatHaze; }
  float FaceBudget() const override { return faceBudget; }
  float ProjectionFactors() const override { return projection; }
  float NowSeconds() const override { return now; }
  void SetPass(int32_t pass) override { events.push_back("pass " + std::to_string(pass)); }
  bool PrimaryPass() const override { return primary; }
  void PrepareView() override { events.push_back("prepare"); }
  std::pair<float, float> MainLightValues() const override { return {0.25f, 0.8f}; }
  void BetweenPasses() override { events.push_back("between"); }

  Vector3 camera{100, 50, 100};
  Vector3 direction{1, 0, 0.25f};
  float minDistance = 1;
  float farDistance = 5000;
  bool underWater = false;
  float viewDistance = 2000;
  float shadowDistance = 100;
  GridRect visible{0, 0, 16, 16};
  bool microJobs = false;
  bool heatHaze = false;
  float faceBudget = 200000;
  float projection = 1;
  float now = 0;
  bool primary = true;
  std::vector<std::string> events;
  mutable std::vector<float> rectDistances;
};

// Order is kept within each list but not between them: log cannot tell whether a mesh in draws
// came before or after a given line.
class RecordingGroundEngine final : public GroundEngine {
 public:
  struct Range {
    int32_t cascade;
    float nearLimit;
    float farLimit;
    bool last;
  };

  int32_t MaxRecordingContexts() const override { return 8; }
  void BeginParallel(int32_t contexts, int32_t jobs) override { Log("parallel " + std::to_string(jobs)); }
  // The job number doubles as the context, so endedContexts shows which jobs finished, in the
  // order they ended.
  int32_t BeginJobContext(int32_t job, int32_t thread) override { return job; }
  void EndJobContext(int32_t context, const char* name) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    endedContexts.push_back(context);
  }
  void EndParallel() override { Log("end parallel"); }
  void EndDirectTerrain() override { Log("end direct"); }
  void SetDetailFade(float start, float end, int32_t context) override {
    // Only calls with a negative context are logged; those for a job's context, numbered from 0,
    // leave no line. Limits are cut to whole numbers, so 12.9 and 40 give "fade 12 40".
    if (context < 0) Log("fade " + std::to_string(static_cast<int>(start)) + " " + std::to_string(static_cast<int>(end)));
  }
  void SetDepthPrimed(bool primed, int32_t context) override {
    if (context < 0) Log(primed ? "primed" : "unprimed");
  }
  // Draws from several jobs land in the order they get the lock, which can differ from run to run.
  void DrawMesh(const GroundMeshDraw& draw) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    draws.push_back(draw);
  }
  void DrawPoint(const GroundPointDraw& draw) override { points.push_back(draw); }
  float PointScale() const override { return pointScale; }
  void SetDepthSetting(int32_t setting) override { Log("depth setting"); }
  void BeginDepthPass(int32_t pass, bool flag) override { Log("begin depth " + std::to_string(pass)); }
  void SetDepthBias(int32_t pass) override { Log("bias"); }
  void EndDepthPass() override { Log("end depth"); }
  bool ClutterInDepthPass(bool first) override { return clutterInDepth; }
  void EndClutterList() override { Log("end clutter"); }
  bool HasShadowBuffer() const override { return shadowBuffer; }
  void NoShadowBuffer() override { Log("no shadow buffer"); }
  void SetCascadeRange(int32_t cascade, float nearLimit, float farLimit, bool last) override {
    ranges.push_back({cascade, nearLimit, farLimit, last});
  }
  bool HasRainShadow() const override { return rainShadow; }
  float RainShadowLimit() const override { return 50; }
  // Every index but 44 gets null, and so does 44 until a test sets hazeNoise.
  Ref<Texture> DefaultTexture(int32_t index) override { return index == 44 ? hazeNoise : nullptr; }
  bool SetUpPostEffect(int32_t effect, Texture*, float, float) override {
    // Logged before the answer, so an effect that is reported as not ready still leaves its "set
    // up" line.
    Log("set up " + std::to_string(effect));
    return postEffectReady;
  }
  void DrawPostEffect(int32_t effect) override { Log("post effect " + std::to_string(effect)); }
  int32_t OpenContext() override { return openedContext; }
  void RequestLevel(const LODShape&, int32_t level) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    requestedLevels.push_back(level);
  }
  void DrawClutterInstances(const ClutterInstancesDraw& draw) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    clutter.push_back(draw);
  }
  bool DrawingModeFlag() const override { return drawingMode; }
  // std::to_string writes six decimals, so 0.5 is logged as "light 0.500000".
  void SetLightValue(float value) override { Log("light " + std::to_string(value)); }
  bool DeclinesView() const override { return declinesView; }
  void DrawDebugShapes() override { Log("debug shapes"); }
  void EndView() override { Log("end view"); }
  void SetUpSea(float, int32_t gridSize, float) override { Log("sea " + std::to_string(gridSize)); }
  void SetWaterVertexData(const std::vector<WaterVertex>& vertices, int32_t) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Only calls with exactly 81 vertices are counted; other sizes leave no trace.
    if (vertices.size() == 81) ++waterData;
  }

  // The whole line must match: "fade 12" does not find "fade 12 40". It reads log without the
  // lock, so call it once the jobs have ended.
  bool Logged(const std::string& line) const {
    for (const std::string& entry : log) {
      if (entry == line) return true;
    }
    return false;
  }

  std::vector<GroundMeshDraw> draws;
  std::vector<GroundPointDraw> points;
  std::vector<Range> ranges;
  std::vector<int32_t> endedContexts;
  std::vector<std::string> log;
  float pointScale = 2;
  int32_t openedContext = 3;
  int waterData = 0;
  std::vector<ClutterInstancesDraw> clutter;
  std::vector<int32_t> requestedLevels;
  bool drawingMode = false;
  bool declinesView = false;
  bool clutterInDepth = false;
  bool shadowBuffer = true;
  bool rainShadow = false;
  bool postEffectReady = true;
  Ref<Texture> hazeNoise;

 private:
  // Takes the lock itself. The mutex is not recursive, so a method that already holds it must not
  // call this.
  void Log(const std::string& line) {
    const std::lock_guard<std::mutex> lock(mutex_);
    log.push_back(line);
  }
  std::mutex mutex_;
};

// Models' drawing engine that gives every mesh a vertex buffer, installed
// for its span.
class BufferingModelEngine final : public ModelEngineLink {
 public:
  // Installs itself while previous_ is being initialised; kinds is declared earlier and so is
  // already built. Spans that nest must end in reverse order, or the wrong link is put back.
  BufferingModelEngine() : previous_(InstallModelEngineLink(this)) {}
  ~BufferingModelEngine() override { InstallModelEngineLink(previous_); }
  // Each call makes a new buffer and adds one entry to kinds, so the size of kinds is the number
  // of buffers asked for.
  Ref<EngineVertexBuffer> MakeVertexBuffer(Shape&, int32_t kind) override {
    kinds.push_back(kind);
    return Ref<EngineVertexBuffer>(new EngineVertexBuffer());
  }
  std::vector<int32_t> kinds;

 private:
  ModelEngineLink* previous_;
};

}  // namespace vorn::test
