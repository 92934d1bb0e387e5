/*
 * Replaces the work of a view with lines of text, so the order of a view cycle can be checked
 * without drawing. Both recorders hold the same CallLog by reference, so the log has to outlive
 * them. Calls may arrive from several threads; the log locks around each write and hands readers a
 * copy. The parts also keep the latest cascade and rain requests, and sunShadowItems lets the
 * owner choose the answer of the one query that is not logged.
 */
#pragma once
// A pipeline's parts and a material side that write down what the view
// cycle asks of them, one line per call, with the thread that called.

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "src/render/pipeline/pipeline_materials.h"
#include "src/render/pipeline/pipeline_parts.h"
#include "src/render/pipeline/render_threads.h"

namespace zrn::render_test {

struct PartsCall {
  std::string text;
  std::thread::id thread;
};

// Shared by the parts and the material side, so one list shows their order.
class CallLog {
 public:
  // The thread id is taken here, so Add has to run on the very thread whose call is being
  // recorded.
  void Add(std::string text) {
    const std::lock_guard<std::mutex> lock(lock_);
    calls_.push_back({std::move(text), std::this_thread::get_id()});
  }
  // Returns a copy, so the caller can walk the list without the lock while other threads go on
  // adding.
  std::vector<PartsCall> Calls() const {
    const std::lock_guard<std::mutex> lock(lock_);
    return calls_;
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    // Reads through Calls() and takes no lock of its own: std::mutex is not recursive, and locking
    // it twice on one thread is undefined.
    for (const PartsCall& call : Calls()) texts.push_back(call.text);
    return texts;
  }
  void Clear() {
    const std::lock_guard<std::mutex> lock(lock_);
    calls_.clear();
  }

 private:
  // Mutable so that the const readers can lock it.
  mutable std::mutex lock_;
  std::vector<PartsCall> calls_;
};

class RecordingParts final : public PipelineParts {
 public:
  explicit RecordingParts(CallLog& log) : log_(log) {}

  void CreateStores(uint32_t threadCount, LocklessStackAlloc&) override {
    log_.Add("stores for " + std::to_string(threadCount));
  }
  void CreateRotationTextures(TextureDevice&) override { log_.Add("rotation textures"); }
  void ReserveThreadStore(uint32_t thread) override {
    log_.Add("reserve " + std::to_string(thread));
  }
  void ClearLists(uint32_t viewCounter) override {
    log_.Add("clear lists " + std::to_string(viewCounter));
  }
  void ClearCascadeMasks() override { log_.Add("clear cascade masks"); }
  void ClearLights() override { log_.Add("clear lights"); }
  int32_t AddSunLight(const ILight&) override {
    log_.Add("sun");
    // Whatever the light, the index handed back is 0.
    return 0;
  }
  // Four cascades of 1024 are logged as "cascades 4 1024". The request is left unchanged and its
  // full count is returned, as if every cascade had been granted.
  uint32_t SetupCascades(CascadeRequest& request) override {
    log_.Add("cascades " + std::to_string(request.cascadeCount) + " " +
             std::to_string(request.shadowMapSize));
    lastCascades = request;
    return request.cascadeCount;
  }
  void SetupRainView(const RainRequest& request) override {
    log_.Add("rain view");
    lastRain = request;
  }
  void ScheduleDepthTestedSorts(uint32_t thread, RenderThreads&) override {
    log_.Add("sort depth-tested " + std::to_string(thread));
  }
  void ScheduleOtherSorts(uint32_t thread, RenderThreads&) override {
    log_.Add("sort others " + std::to_string(thread));
  }
  // Not logged, so asking this question does not disturb the recorded order.
  bool HasSunShadowItems() const override { return sunShadowItems; }
  void MergeAllSets() override { log_.Add("merge"); }
  void RenderDepthPass() override { log_.Add("depth pass"); }
  void RenderShadowPass(uint32_t light) override {
    log_.Add("shadow pass " + std::to_string(light));
  }
  void RenderRainMaskPass() override { log_.Add("rain pass"); }
  // Layer 2 with pass -1 is logged as "layer 2 pass -1".
  void DrawLayer(uint32_t layer, int32_t pass) override {
    log_.Add("layer " + std::to_string(layer) + " pass " + std::to_string(pass));
  }
  void RenderLightListPass(uint32_t layer) override { log_.Add("lights " + std::to_string(layer)); }
  void AddViewStatistics(PipelineStatistics& statistics) override {
    log_.Add("statistics");
    // The bump shows in the caller's own statistics that this object was reached, and how many
    // times.
    ++statistics.counters[0];
  }

  bool sunShadowItems = false;
  CascadeRequest lastCascades;
  RainRequest lastRain;

 private:
  CallLog& log_;
};

// Keeps the base's global parameters and writes down the view operations.
class RecordingMaterials final : public PipelineMaterials {
 public:
  explicit RecordingMaterials(CallLog& log) : log_(log) {}

  void StartView(const ViewCamera&, int32_t renderMode) override {
    log_.Add("start view " + std::to_string(renderMode));
  }
  void SetView(const ViewCamera&, int32_t renderMode) override {
    log_.Add("set view " + std::to_string(renderMode));
  }
  void EndView() override { log_.Add("end view"); }
  Texture* GrabSceneColour() override {
    log_.Add("grab scene colour");
    // There is no texture behind this recorder, so callers get null and must cope with it.
    return nullptr;
  }
  void SetDepthBias(int32_t, float bias) override {
    // The cast drops the fraction, so a bias of 1.9 is logged as 1 and 0.5 as 0. The first
    // argument is not logged.
    log_.Add("depth bias " + std::to_string(static_cast<int>(bias)));
  }

 private:
  CallLog& log_;
};

}  // namespace zrn::render_test
