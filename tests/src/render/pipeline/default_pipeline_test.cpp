// The default render pipeline's view cycle on the recording device: what
// it is as a module, how it is built, what BeginView records, the order of
// a frame's passes on one and on four render threads, the layer settings,
// the end of a view, the view targets and the fog constants.

#include "src/render/pipeline/default_pipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/thread.h"
#include "resources/images/texture_formats.h"
#include "src/base_world/base_world.h"
#include "src/base_world/light.h"
#include "src/render/zrn_rendstates.h"
#include "src/system/engine.h"
#include "tests/src/render/pipeline/recording_pipeline_parts.h"
#include "tests/src/render/pipeline/task_names.h"
#include "tests/src/render/render_fixture.h"

namespace zrn::render_test {
namespace {

// Owns the call log, the recording materials and the pipeline under test. The log is shared by the
// materials, the parts and the listener, so one list shows the order of calls across all of them.
class PipelineFixture : public RenderFixture {
 protected:
  PipelineFixture() : materials_(log_) { SetPipelineMaterials(&materials_); }
  ~PipelineFixture() override {
    // The pipeline goes while the materials are still installed. The global pointer is cleared
    // after it, because materials_ dies with the fixture and the next test must not find it.
    pipeline_.reset();
    SetPipelineMaterials(nullptr);
  }

  // Builds a pipeline around RecordingParts, making a device only if the test has not made a
  // renderer already. The thread count argument overrides the one in desc. Calls logged during
  // construction are cleared, so a test that wants to see them has to build the pipeline itself.
  DefaultPipeline& Make(uint32_t threads, PipelineDesc desc = {}) {
    desc.renderThreadCount = threads;
    IRenderer& renderer = renderer_ ? *renderer_ : WithDevice();
    auto parts = std::make_unique<RecordingParts>(log_);
    // The raw pointer is taken before the move; from then on the pipeline owns the parts, and
    // parts_ is valid only as long as pipeline_ lives.
    parts_ = parts.get();
    pipeline_ = std::make_unique<DefaultPipeline>(renderer, desc, std::move(parts));
    log_.Clear();
    return *pipeline_;
  }

  static ViewCamera Camera(int32_t mode, Vector3 position = {}, float farPlane = 800.0f) {
    ViewCamera camera;
    camera.renderMode = mode;
    camera.params.type = kCameraPerspective;
    camera.params.transform.position = position;
    camera.params.farPlane = farPlane;
    return camera;
  }

  // The calls from the first one equal to `from` on.
  std::vector<std::string> From(const std::string& from) const {
    std::vector<std::string> texts = log_.Texts();
    const auto start = std::find(texts.begin(), texts.end(), from);
    return {start, texts.end()};
  }

  // Declared first so that it is constructed before the materials that take a reference to it and
  // destroyed after everything that logs into it.
  CallLog log_;
  RecordingMaterials materials_;
  RecordingParts* parts_ = nullptr;
  std::unique_ptr<DefaultPipeline> pipeline_;
};

// The eight layers as one frame draws them at a render mode.
std::vector<std::string> LayerCalls(int32_t mode, bool grab = false) {
  // Each layer gives its depth-tested pass 5 before its main pass 4. Modes below 7 give four lines
  // a layer, 32 in all; mode 7 drops the light lists and gives 24; mode 8 also drops the depth
  // bias and gives 16.
  std::vector<std::string> calls;
  for (int layer = 0; layer < 8; ++layer) {
    // The grab comes before the depth bias of layer 6, so it sees layers 0 to 5 finished.
    if (grab && layer == 6) calls.push_back("grab scene colour");
    if (mode != 8) calls.push_back(layer == 3 ? "depth bias -1" : "depth bias 0");
    calls.push_back("layer " + std::to_string(layer) + " pass 5");
    calls.push_back("layer " + std::to_string(layer) + " pass 4");
    if (mode < 7) calls.push_back("lights " + std::to_string(layer));
  }
  return calls;
}

std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A world with nothing in it but its sun, wind and cameras.
class SunWorld final : public BaseWorld {
 public:
  std::unique_ptr<EntityIterator> CreateEntityIterator() override { return nullptr; }
};

// Logs into the same list as the parts, so the callbacks can be placed among the passes. The
// initial -1 for seconds cannot be a real duration and therefore shows that OnRenderDone was not
// called.
class RecordingListener final : public RenderListener {
 public:
  explicit RecordingListener(CallLog& log) : log_(log) {}
  void OnRenderIdle(BaseWorld*, int32_t viewIndex, int32_t renderMode, Pipeline&) override {
    log_.Add("idle " + std::to_string(viewIndex) + " " + std::to_string(renderMode));
  }
  void OnRenderDone(float seconds) override {
    log_.Add("done");
    this->seconds = seconds;
  }
  float seconds = -1;

 private:
  CallLog& log_;
};

// ---- the module ----

TEST_F(PipelineFixture, TheTypeTestAcceptsExactlyItsFourClassesAndTheEnginesPipelineSlot) {
  // IsKindOf is asked with the address of a type record. Besides the class chain it must accept
  // the record of the engine's pipeline slot, but not the one of the renderer slot.
  DefaultPipeline& pipeline = Make(1);
  EXPECT_STREQ(pipeline.GetClassName(), "DefaultPipeline");
  for (const TypeInfo* accepted :
       {&DefaultPipeline::kTypeInfo, &Pipeline::kTypeInfo, &Module::kTypeInfo, &Item::kTypeInfo,
        &ModuleSlotType(ModuleSlot::kPipeline)})
    EXPECT_TRUE(pipeline.IsKindOf(accepted)) << accepted->name;
  for (const TypeInfo* refused :
       {&Renderer::kTypeInfo, &IRenderer::kTypeInfo, &ModuleSlotType(ModuleSlot::kRenderer)})
    EXPECT_FALSE(pipeline.IsKindOf(refused)) << refused->name;
  // Null parts are enough here, because only the type of the object is asked and no view is begun.
  const Pipeline base(*renderer_, PipelineDesc{}, nullptr);
  EXPECT_STREQ(base.GetClassName(), "Pipeline");
  EXPECT_FALSE(base.IsKindOf(&DefaultPipeline::kTypeInfo));
}

TEST(PipelineDescTest, TheStartUpValuesDifferFromTheRecordsOwnWhereTheEngineChoosesThem) {
  const PipelineDesc own;
  const PipelineDesc startUp = StartUpPipelineDesc(1600.0f);
  struct Row {
    const char* field;
    uint32_t own;
    uint32_t startUp;
  };
  const Row rows[] = {
      {"page size", own.framePageSize, 0x100000},
      {"page count", own.framePageCount, 16},
      {"threads", own.renderThreadCount, 4},
      {"cache A vertices", own.vertexCacheA.vertexBytes, 0xC0000},
      {"cache A indices", own.vertexCacheA.indexBytes, 0x20000},
      {"cache A ring", own.vertexCacheA.ringSize, 2},
      {"cache B vertices", own.vertexCacheB.vertexBytes, 0x100000},
      {"cache B indices", own.vertexCacheB.indexBytes, 0x20000},
      {"cache B ring", own.vertexCacheB.ringSize, 2},
      {"shadow map size", own.shadowMapSize, 0},
      {"cascades", own.cascadeCount, 0},
      {"light level", own.lightLevel, 2},
      {"reflections", own.reflectionLevel, 0},
      {"rain mask", own.rainMaskSize, 2048},
      {"rain divisor", own.rainMaskDivisor, 4},
  };
  // Compared with the rows by index, so both lists must keep the same order; a new row needs its
  // value at the same place here.
  const uint32_t startUpValues[] = {startUp.framePageSize,
                                    startUp.framePageCount,
                                    startUp.renderThreadCount,
                                    startUp.vertexCacheA.vertexBytes,
                                    startUp.vertexCacheA.indexBytes,
                                    startUp.vertexCacheA.ringSize,
                                    startUp.vertexCacheB.vertexBytes,
                                    startUp.vertexCacheB.indexBytes,
                                    startUp.vertexCacheB.ringSize,
                                    startUp.shadowMapSize,
                                    startUp.cascadeCount,
                                    startUp.lightLevel,
                                    startUp.reflectionLevel,
                                    startUp.rainMaskSize,
                                    startUp.rainMaskDivisor};
  for (size_t i = 0; i < std::size(rows); ++i)
    EXPECT_EQ(startUpValues[i], rows[i].startUp) << rows[i].field;
  // The record's own cache A has 1 MiB of vertices and 256 KiB of indices in a single entry; the
  // start-up values are 768 KiB and 128 KiB in a ring of two.
  EXPECT_EQ(own.vertexCacheA.vertexBytes, 0x100000u);
  EXPECT_EQ(own.vertexCacheA.indexBytes, 0x40000u);
  EXPECT_EQ(own.vertexCacheA.ringSize, 1u);
  EXPECT_EQ(own.farDistance, 250.0f);
  // The far distance is the argument passed in, not a fixed start-up value.
  EXPECT_EQ(startUp.farDistance, 1600.0f);
  EXPECT_EQ(startUp.submitterDistanceLimit, 3072);
  EXPECT_EQ(startUp.depthMargin, 80.0f);
}

TEST_F(PipelineFixture, ConstructionMakesTheStoresReservesEachThreadsThenMakesTexturesAndPresets) {
  IRenderer& renderer = WithDevice();
  // The renderer may hold presets of its own, so the five new ones are counted from here.
  const size_t presetsBefore = renderer.PresetLists().depthStencil.size();
  PipelineDesc desc;
  desc.farDistance = 1234.0f;
  desc.renderThreadCount = 4;
  // Built by hand and not through Make, which would clear the very calls this test compares.
  pipeline_ =
      std::make_unique<DefaultPipeline>(renderer, desc, std::make_unique<RecordingParts>(log_));
  EXPECT_EQ(log_.Texts(),
            (std::vector<std::string>{"stores for 4", "reserve 0", "reserve 1", "reserve 2",
                                      "reserve 3", "rotation textures"}));
  const std::vector<uint64_t>& presets = renderer.PresetLists().depthStencil;
  ASSERT_EQ(presets.size(), presetsBefore + 5);
  // The five keys differ only in their last argument, one bit each: 1, 2, 4, 8 and 16.
  for (uint32_t bit = 0; bit < 5; ++bit) {
    const int32_t handle = pipeline_->StencilTestPreset(bit);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(presets[static_cast<size_t>(handle)],
              MakeStencilKey(false, false, kCompareAlways, kStencilKeep, kStencilKeep, kStencilKeep,
                             6, 255, 1u << bit))
        << bit;
  }
  // The constructor already publishes the desc's far distance, before any view has begun.
  EXPECT_EQ(materials_.GetGlobalFloat(global_float::kViewDistance), 1234.0f);
}

// ---- BeginView ----

TEST_F(PipelineFixture, AViewWithoutAWorldHasTwoPlainLightEntriesAndNoCascadesOrRain) {
  DefaultPipeline& pipeline = Make(1);
  RenderTarget* const target =
      renderer_->CreateRenderTarget(32, 24, kFormatA8R8G8B8, 0, 0, 0, 0, "View");
  ASSERT_NE(target, nullptr);
  // BeginView takes the view's size from the bound target, so the target must be pushed first; it
  // returns the height, 24, and records the width, 32.
  renderer_->PushRenderTarget(0, target, 0, 0, 0);
  const float height = pipeline.BeginView(nullptr, 2, PlaneSet{}, Camera(3, {-4, 7.5f, 3}));
  renderer_->PopRenderTarget(0);
  target->Release();

  EXPECT_EQ(height, 24.0f);
  EXPECT_EQ(pipeline.View().targetWidth, 32u);
  EXPECT_EQ(pipeline.View().counter, 1u);
  EXPECT_EQ(pipeline.View().viewIndex, 2);
  EXPECT_EQ(pipeline.View().renderMode, 3);
  // The values fit a cell edge of 3: -4 / 3 is -1.33 and becomes -1, where rounding down would
  // give -2; 7.5 / 3 is 2.5 and becomes 2; 3 / 3 is 1.
  EXPECT_EQ(pipeline.View().gridCell, (std::array<int32_t, 3>{-1, 2, 1})) << "truncated";
  EXPECT_EQ(pipeline.View().cascadeCount, 0u);
  EXPECT_FALSE(pipeline.View().rainViewSet);
  const std::vector<LightParameterEntry>& entries = pipeline.LightParameters();
  ASSERT_EQ(entries.size(), 2u);
  for (const LightParameterEntry& entry : entries) {
    // Reads the entry as a flat run of floats, so every field is covered, including ones added
    // later as long as kFloats counts them. Only float 33 is not zero in a plain entry.
    const float* const values = reinterpret_cast<const float*>(&entry);
    for (size_t i = 0; i < LightParameterEntry::kFloats; ++i)
      EXPECT_EQ(values[i], i == 33 ? 0.7f : 0.0f) << i;
  }
  EXPECT_EQ(log_.Texts(), (std::vector<std::string>{"clear lists 1", "clear lights", "start view 3",
                                                    "clear cascade masks"}));
  // The counter goes up with each view, also for one without a world.
  pipeline.BeginView(nullptr, 0, PlaneSet{}, Camera(1));
  EXPECT_EQ(pipeline.View().counter, 2u);
}

TEST_F(PipelineFixture, TheGridCellIsTruncatedAndBoundedForAnyPosition) {
  DefaultPipeline& pipeline = Make(1);
  const float huge = 1e30f;
  const float none = std::nanf("");
  // Converting a float outside the int32_t range, or a NaN, is undefined in C++. The cell must
  // therefore be bounded first: too large or too small values stop at the limits and a NaN gives
  // 0.
  pipeline.BeginView(nullptr, 0, PlaneSet{}, Camera(1, {huge, -huge, none}));
  EXPECT_EQ(pipeline.View().gridCell, (std::array<int32_t, 3>{INT32_MAX, INT32_MIN, 0}));
  // -2.9 and 2.9 both land in cell 0, since truncation goes towards zero from either side; the
  // cell around the origin is twice as wide as the others.
  pipeline.BeginView(nullptr, 0, PlaneSet{}, Camera(1, {-2.9f, 2.9f, 6.0f}));
  EXPECT_EQ(pipeline.View().gridCell, (std::array<int32_t, 3>{0, 0, 2}));
}

TEST_F(PipelineFixture, TheViewAndShadowDistancesFollowTheCameraOrTheDesc) {
  // With a camera far value the shadow distance is the smaller of that value and 250, and the
  // stored one is replaced. Without one the view falls back to the desc and the stored shadow
  // distance counts.
  struct Case {
    float cameraFar;
    float storedShadow;
    float view;
    float shadow;
  };
  // The desc's far distance is 1600.
  const Case cases[] = {
      {800, 40, 800, 250},  // a camera far value: shadows up to 250
      {100, 40, 100, 100},  // nearer than 250
      {0, 40, 1600, 40},    // no far value: the stored shadow distance stays
      {0, 0, 1600, 250},    // ... unless it is below 0.01
  };
  PipelineDesc desc;
  desc.farDistance = 1600;
  DefaultPipeline& pipeline = Make(1, desc);
  for (const Case& c : cases) {
    // BeginView both reads and overwrites this global, so it is set anew for each case; otherwise
    // the 100 left by the second case would be what the third one finds.
    materials_.SetGlobalFloat(global_float::kShadowDistance, c.storedShadow);
    pipeline.BeginView(nullptr, 0, PlaneSet{}, Camera(1, {}, c.cameraFar));
    EXPECT_EQ(materials_.GetGlobalFloat(global_float::kViewDistance), c.view) << c.cameraFar;
    EXPECT_EQ(materials_.GetGlobalFloat(global_float::kShadowDistance), c.shadow)
        << c.cameraFar << " " << c.storedShadow;
  }
}

TEST_F(PipelineFixture, TheSunBecomesTheSecondEntryAndSetsUpCascadesOnlyWhenItCastsShadows) {
  SunWorld world;
  const float colour[4] = {0.5f, 1.0f, 0.25f, 0.75f};
  const float white[4] = {1, 1, 1, 1};
  world.CreateWorldLight(colour, white, white, Vector3{0, -1, 0});
  WorldLight& sun = *world.SunLight();
  sun.exposure = 2.0f;
  sun.exposureFactor = 1.5f;
  sun.white = {0.5f, 0.5f, 0.5f, 1.0f};
  sun.white2 = {1.0f, 1.0f, 1.0f, 1.0f};
  world.SetWind(3.0f, 0.0f, 0.0f);
  PipelineDesc desc;
  // Both values must reach the cascade set-up unchanged, which the logged text "cascades 4 1024"
  // shows.
  desc.shadowMapSize = 1024;
  desc.cascadeCount = 4;
  DefaultPipeline& pipeline = Make(1, desc);

  pipeline.BeginView(&world, 0, PlaneSet{}, Camera(1));
  ASSERT_EQ(pipeline.LightParameters().size(), 2u);
  const LightParameterEntry& entry = pipeline.LightParameters()[1];
  EXPECT_FLOAT_EQ(entry.intensity, 2.0f);
  // (0.5 luminance x 2) x 1.5 x (1 luminance) x 2
  EXPECT_FLOAT_EQ(entry.brightness, 3.0f);
  // Colour times white times exposure: 0.5 * 0.5 * 2 gives 0.5 for the first channel and 1.0 * 0.5
  // * 2 gives 1.0 for the second.
  EXPECT_FLOAT_EQ(entry.colours[0][0], 0.5f * 0.5f * 2.0f);
  EXPECT_FLOAT_EQ(entry.colours[0][1], 1.0f * 0.5f * 2.0f);
  EXPECT_FLOAT_EQ(entry.colours[0][3], 1.0f) << "the fourth value is copied";
  EXPECT_EQ(std::vector<float>(entry.filter, entry.filter + 4),
            (std::vector<float>{1.0f, 1.0f, 1.0f, 1.0f}));
  EXPECT_FLOAT_EQ(entry.direction[1], -1.0f);
  // The entry keeps the flags as raw bits in a float. They are compared as an integer, because
  // some bit patterns are NaN and would not even equal themselves as floats.
  EXPECT_EQ(std::bit_cast<uint32_t>(entry.flags), sun.flags) << "the flag bits as they are";
  std::vector<std::string> calls = log_.Texts();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "sun"), calls.end());
  EXPECT_NE(std::find(calls.begin(), calls.end(), "cascades 4 1024"), calls.end());
  EXPECT_EQ(pipeline.View().cascadeCount, 4u);
  ASSERT_TRUE(pipeline.View().rainViewSet);
  EXPECT_EQ(parts_->lastRain.fallDirection.y, -9.16f);
  EXPECT_EQ(parts_->lastRain.maskSize, 2048u);
  EXPECT_EQ(parts_->lastRain.divisor, 4u);

  log_.Clear();
  // The same world and pipeline are used again, so a cascade count of 4 left over from the first
  // view would show up.
  sun.flags &= ~LightFlags::kCastShadow;
  pipeline.BeginView(&world, 0, PlaneSet{}, Camera(1));
  calls = log_.Texts();
  // Matched by prefix, so a set-up with another count or map size is found as well.
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                          [](const std::string& text) { return text.rfind("cascades", 0) == 0; }),
            0);
  EXPECT_EQ(pipeline.View().cascadeCount, 0u);
}

TEST_F(PipelineFixture, ApplyViewHandsTheViewsCameraAndModeToTheMaterialSide) {
  DefaultPipeline& pipeline = Make(1);
  pipeline.BeginView(nullptr, 0, PlaneSet{}, Camera(6));
  // BeginView logs calls of its own; they are cleared so that what remains comes from ApplyView
  // alone.
  log_.Clear();
  pipeline.ApplyView();
  EXPECT_EQ(log_.Texts(), std::vector<std::string>{"set view 6"});
}

TEST_F(PipelineFixture, TheVertexCachesTakeTheDescsRingsAndCacheAAdvancesEveryView) {
  DefaultPipeline& pipeline = Make(1, StartUpPipelineDesc(1600.0f));
  EXPECT_EQ(pipeline.VertexCacheA().RingSize(), 2u);
  EXPECT_EQ(pipeline.VertexCacheB().RingSize(), 2u);
  const uint32_t entryA = pipeline.VertexCacheA().CurrentEntry();
  const uint32_t entryB = pipeline.VertexCacheB().CurrentEntry();
  // Cache A steps to its other entry with each view, so after two views the ring of two is back at
  // the start. Cache B does not move with BeginView.
  pipeline.BeginView(nullptr, 0, PlaneSet{}, Camera(1));
  EXPECT_NE(pipeline.VertexCacheA().CurrentEntry(), entryA);
  EXPECT_EQ(pipeline.VertexCacheB().CurrentEntry(), entryB);
  pipeline.BeginView(nullptr, 0, PlaneSet{}, Camera(1));
  EXPECT_EQ(pipeline.VertexCacheA().CurrentEntry(), entryA) << "a ring of two";
}

TEST_F(PipelineFixture, ARainMaskSizeOfZeroLeavesTheRainViewUnset) {
  SunWorld world;
  PipelineDesc desc;
  desc.rainMaskSize = 0;
  DefaultPipeline& pipeline = Make(1, desc);
  // A world is given here, and with one the rain view is otherwise set up, so the zero mask size
  // alone keeps it unset.
  pipeline.BeginView(&world, 0, PlaneSet{}, Camera(1));
  EXPECT_FALSE(pipeline.View().rainViewSet);
  const std::vector<std::string> calls = log_.Texts();
  EXPECT_EQ(std::find(calls.begin(), calls.end(), "rain view"), calls.end());
}

// ---- Render ----

TEST_F(PipelineFixture, OneRenderThreadDrawsTheFrameInsideRenderAndNeverCallsOnRenderDone) {
  DefaultPipeline& pipeline = Make(1);
  pipeline.BeginView(nullptr, 5, PlaneSet{}, Camera(1));
  log_.Clear();
  RecordingListener listener(log_);
  pipeline.Render(&listener);
  // With one thread the sorts, the merge, the passes and the idle callback run one after the other
  // in this fixed order. The idle call comes last because there is no other thread to draw while
  // it runs.
  const std::vector<std::string> expected =
      Joined(Joined({"sort depth-tested 0", "sort others 0", "merge", "depth pass", "shadow pass 0",
                     "rain pass"},
                    LayerCalls(1)),
             {"idle 5 1"});
  EXPECT_EQ(log_.Texts(), expected);
  for (const PartsCall& call : log_.Calls())
    EXPECT_EQ(call.thread, std::this_thread::get_id()) << call.text;
  EXPECT_EQ(listener.seconds, -1.0f) << "OnRenderDone was called";
}

TEST_F(PipelineFixture, FourThreadsSortFromTheLastThreadDownAndDrawOnThreadOne) {
  DefaultPipeline& pipeline = Make(4);
  pipeline.BeginView(nullptr, 0, PlaneSet{}, Camera(2));
  log_.Clear();
  RecordingListener listener(log_);
  pipeline.Render(&listener);

  std::vector<std::string> texts = log_.Texts();
  const std::vector<std::string> sorts(texts.begin(), texts.begin() + 8);
  // The caller is thread 0 and schedules its own share last, after the shares of threads 3, 2 and
  // 1. Each thread's depth-tested sorts come before its other sorts.
  EXPECT_EQ(sorts,
            (std::vector<std::string>{"sort depth-tested 3", "sort others 3", "sort depth-tested 2",
                                      "sort others 2", "sort depth-tested 1", "sort others 1",
                                      "sort depth-tested 0", "sort others 0"}));
  ASSERT_FALSE(texts.empty());
  // The last entry was logged on the calling thread, so Render waits for the drawing thread before
  // it returns.
  EXPECT_EQ(texts.back(), "done") << "the frame was drawn before OnRenderDone";
  const std::vector<PartsCall> calls = log_.Calls();
  std::vector<std::string> frame;
  for (const PartsCall& call : calls) {
    // Sorts are scheduled and callbacks made on the caller, while the frame is drawn elsewhere at
    // the same time. The place of the idle call among the passes is therefore not fixed, and these
    // calls are taken out before the order of the frame is compared.
    if (call.text == "idle 0 2" || call.text == "done" || call.text.rfind("sort", 0) == 0) {
      EXPECT_EQ(call.thread, std::this_thread::get_id()) << call.text;
      continue;
    }
    EXPECT_NE(call.thread, std::this_thread::get_id()) << call.text << " drawn on the caller";
    frame.push_back(call.text);
  }
  EXPECT_EQ(frame, Joined({"merge", "depth pass", "shadow pass 0", "rain pass"}, LayerCalls(2)));
  EXPECT_GE(listener.seconds, 0.0f);
  // A frame without a listener must work too, when there is nobody to call back.
  pipeline.Render(nullptr);
}

// Parts whose stores are real lists: each thread's are sorted on that
// thread, and the merge finds every one sorted and its job done.
class SortingParts final : public PipelineParts {
 public:
  // Stands in for an item list. Sort orders nothing; it only notes the id of the thread it ran on,
  // with 0 meaning not sorted.
  struct List {
    uint32_t items = 0;
    // Atomic because a render thread writes it while the merge and the test read it from other
    // threads.
    std::atomic<uint32_t> sortedOn{0};
    RenderJobHandle sortJob;
    uint32_t Count() const { return items; }
    void Sort() { sortedOn.store(platform::CurrentThreadId()); }
  };
  // The first six lists of a store count as depth-tested and the other six as the rest. Each half
  // thus holds two lists with no items, two with one and two with two.
  static constexpr uint32_t kListsPerThread = 12;

  void ScheduleDepthTestedSorts(uint32_t thread, RenderThreads& threads) override {
    Schedule(thread, threads, 0, kListsPerThread / 2);
  }
  void ScheduleOtherSorts(uint32_t thread, RenderThreads& threads) override {
    Schedule(thread, threads, kListsPerThread / 2, kListsPerThread);
  }
  void MergeAllSets() override {
    for (std::array<List, kListsPerThread>& store : stores) {
      for (List& list : store) {
        // The wait must come before the mark is read, or the merge could look at a list whose sort
        // is still queued. Lists with fewer than two items are in order already and do not count
        // as unsorted.
        list.sortJob.Wait();
        mergedUnsorted += list.items >= 2 && list.sortedOn.load() == 0 ? 1 : 0;
      }
    }
  }

  // Indexed by render thread, so the pipeline must not be made with more than four.
  std::array<std::array<List, kListsPerThread>, 4> stores;
  uint32_t mergedUnsorted = 0;

 private:
  void Schedule(uint32_t thread, RenderThreads& threads, uint32_t from, uint32_t to) {
    for (uint32_t i = from; i < to; ++i) {
      stores[thread][i].items = i % 3;  // 0, 1 and 2 items
      ScheduleSort(threads, thread, stores[thread][i]);
    }
  }
};

TEST_F(PipelineFixture, EachThreadsListsAreSortedOnThatThreadBeforeTheMergeReadsThem) {
  auto parts = std::make_unique<SortingParts>();
  // Taken before the move so that the test can still look into the parts; the pipeline owns them
  // afterwards.
  SortingParts& sorting = *parts;
  PipelineDesc desc;
  desc.renderThreadCount = 4;
  pipeline_ = std::make_unique<DefaultPipeline>(WithDevice(), desc, std::move(parts));
  pipeline_->BeginView(nullptr, 0, PlaneSet{}, Camera(1));
  for (int frame = 0; frame < 3; ++frame) {
    // The marks are cleared before each frame, since one left by the frame before would hide a
    // sort that did not happen. Three frames also show that the job handles can be used again.
    for (auto& store : sorting.stores)
      for (auto& list : store) list.sortedOn.store(0);
    pipeline_->Render(nullptr);
    EXPECT_EQ(sorting.mergedUnsorted, 0u);
    for (uint32_t thread = 0; thread < 4; ++thread) {
      // Thread 0 is the thread that calls Render and has no manager asked for here; the others are
      // looked up through their manager.
      const uint32_t expected = thread == 0 ? platform::CurrentThreadId()
                                            : pipeline_->Threads().Manager(thread)->ThreadId();
      for (const SortingParts::List& list : sorting.stores[thread]) {
        EXPECT_EQ(list.sortedOn.load(), list.items >= 2 ? expected : 0u)
            << "thread " << thread << ", " << list.items << " items";
      }
    }
  }
}

TEST_F(PipelineFixture, TheRenderModeChoosesTheFirstPassesTheLightListsAndTheLayerSettings) {
  DefaultPipeline& pipeline = Make(1);
  for (const int32_t mode : {1, 3, 4, 6, 7, 8}) {
    pipeline.BeginView(nullptr, 0, PlaneSet{}, Camera(mode));
    log_.Clear();
    // Called directly and not through Render, so no sorts, merge or idle call appear in the log.
    pipeline.RenderPasses();
    // Up to mode 3 the depth, shadow and rain passes come first; from mode 4 on the frame starts
    // with the layers. LayerCalls covers what changes at modes 7 and 8.
    const std::vector<std::string> first =
        mode <= 3 ? std::vector<std::string>{"depth pass", "shadow pass 0", "rain pass"}
                  : std::vector<std::string>{};
    EXPECT_EQ(log_.Texts(), Joined(first, LayerCalls(mode))) << mode;
    EXPECT_EQ(renderer_->State().values[kValueFillMode], mode == 8 ? 1u : 0u) << mode;
    // 15 has all four channel bits set, so no mode leaves colour writes partly masked after its
    // passes.
    EXPECT_EQ(renderer_->State().values[kValueWriteMask0], 15u) << mode;
  }
}

TEST_F(PipelineFixture, ARequestedSceneColourIsGrabbedBeforeLayerSixOnceAndForgotten) {
  DefaultPipeline& pipeline = Make(1);
  pipeline.BeginView(nullptr, 0, PlaneSet{}, Camera(4));
  pipeline.RequestSceneColour();
  log_.Clear();
  pipeline.RenderPasses();
  EXPECT_EQ(log_.Texts(), LayerCalls(4, true));
  EXPECT_FALSE(pipeline.View().sceneColourRequested);
  log_.Clear();
  // The second run has no new request, so a flag that was not reset would give a second grab.
  pipeline.RenderPasses();
  EXPECT_EQ(log_.Texts(), LayerCalls(4)) << "asked once, grabbed once";

  pipeline.RequestSceneColour();
  pipeline.BeginView(nullptr, 0, PlaneSet{}, Camera(8));
  // Asked again after BeginView, so the check does not depend on whether beginning a view keeps an
  // earlier request.
  pipeline.RequestSceneColour();
  log_.Clear();
  pipeline.RenderPasses();
  EXPECT_EQ(log_.Texts(), LayerCalls(8)) << "wireframe grabs nothing";
  EXPECT_TRUE(pipeline.View().sceneColourRequested) << "and keeps the request";
}

TEST_F(PipelineFixture, LayerSevenStartsFromClearedDepthAndStencil) {
  DefaultPipeline& pipeline = Make(1);
  RenderTarget* const target =
      renderer_->CreateRenderTarget(16, 16, kFormatA8R8G8B8, 45, 0, 0, 0, "Layers");
  ASSERT_NE(target, nullptr);
  renderer_->PushRenderTarget(0, target, 0, 0, 0);
  pipeline.BeginView(nullptr, 0, PlaneSet{}, Camera(4));
  // Counted after BeginView, so the one clear that follows comes from the passes.
  const size_t before = Device().CallCount("ClearDepthStencilView");
  pipeline.RenderPasses();
  EXPECT_EQ(Device().CallCount("ClearDepthStencilView"), before + 1);
  // The count is not taken again here, so neither the second BeginView nor its passes may clear.
  pipeline.BeginView(nullptr, 0, PlaneSet{}, Camera(8));
  pipeline.RenderPasses();
  EXPECT_EQ(Device().CallCount("ClearDepthStencilView"), before + 1) << "wireframe clears nothing";
  renderer_->PopRenderTarget(0);
  target->Release();
}

// ---- EndView and the frame memory ----

TEST_F(PipelineFixture, EndViewSumsTheStatisticsEndsTheMaterialViewAndFreesTheFrameMemory) {
  PipelineDesc desc;
  desc.framePageSize = 4096;
  desc.framePageCount = 2;
  DefaultPipeline& pipeline = Make(1, desc);
  pipeline.BeginView(nullptr, 0, PlaneSet{}, Camera(1));
  // Four blocks of 2048 fill the two pages of 4096 exactly, so the next one finds no room. A block
  // of 8192 is refused for its size, as a block has to fit into a single page.
  for (int i = 0; i < 4; ++i) EXPECT_NE(pipeline.AllocFrameMemory(2048), nullptr) << i;
  EXPECT_EQ(pipeline.AllocFrameMemory(2048), nullptr) << "both pages are used";
  EXPECT_EQ(pipeline.AllocFrameMemory(8192), nullptr) << "more than a page";
  EXPECT_EQ(pipeline.RefusedFrameAllocations(), 2u);
  log_.Clear();
  pipeline.EndView();
  EXPECT_EQ(log_.Texts(), (std::vector<std::string>{"statistics", "end view"}));
  EXPECT_EQ(pipeline.Statistics().counters[0], 1u);
  // The bytes have to be counted before the pages are given back, or the 8192 used by this frame
  // would be lost.
  EXPECT_GE(pipeline.Statistics().counters.back(), 8192u) << "the frame's bytes are counted";
  EXPECT_FALSE(pipeline.View().hasCamera);
  EXPECT_NE(pipeline.AllocFrameMemory(2048), nullptr) << "the pages are free again";
}

// ---- the view targets ----

TEST_F(PipelineFixture, TheViewTargetsAreHeldUntilReplacedOrThePipelineGoes) {
  DefaultPipeline& pipeline = Make(1);
  RenderTargetCache& cache = renderer_->TargetCache();
  // Every call uses a different width, which keeps the six targets apart; equal ones could come
  // from the same cache slot.
  const auto acquire = [this](uint32_t width) {
    return renderer_->AcquireCachedTarget(width, 16, kFormatA8R8G8B8, 0, 0, 0, 0);
  };
  const CachedTargetHandle depth = acquire(16);
  const CachedTargetHandle mask = acquire(32);
  const CachedTargetHandle rain = acquire(64);
  ASSERT_NE(depth.slot, 0);
  pipeline.SetViewTargets(depth, mask, rain);
  EXPECT_EQ(pipeline.ShadowMaskTarget().target, mask.target);
  // The count is still 1, so SetViewTargets takes over the use made by acquire and adds none. One
  // return by the pipeline therefore brings it to 0.
  EXPECT_EQ(cache.UseCount(mask.slot), 1);
  const CachedTargetHandle others[3] = {acquire(256), acquire(128), acquire(512)};
  pipeline.SetViewTargets(others[0], others[1], others[2]);
  for (const CachedTargetHandle& replaced : {depth, mask, rain})
    EXPECT_EQ(cache.UseCount(replaced.slot), 0) << "the replaced target was given back";
  EXPECT_EQ(cache.UseCount(others[1].slot), 1);
  pipeline_.reset();
  for (const CachedTargetHandle& held : others)
    EXPECT_EQ(cache.UseCount(held.slot), 0) << "the pipeline gives its targets back";
}

TEST_F(PipelineFixture, DestroyingThePipelineEndsItsRenderThreads) {
  Make(4);
  EXPECT_EQ(CountTasksNamed("Render Thread 3"), 1u);
  // A frame is run first, so the destructor has to end threads that have already worked.
  pipeline_->Render(nullptr);
  pipeline_.reset();
  // Names count from 1 and the caller is the first thread, so four render threads mean these three
  // started ones.
  for (const char* name : {"Render Thread 2", "Render Thread 3", "Render Thread 4"})
    EXPECT_EQ(CountTasksNamed(name), 0u) << name;
}

// ---- fog constants ----

TEST_F(PipelineFixture, FogConstantsFollowTheFogModeAndTheBlendState) {
  DefaultPipeline& pipeline = Make(1);
  AerialFog fog;
  fog.mode = AerialFog::kModeAerial;
  std::copy_n(std::array<float, 8>{0.5f, 0.25f, 1.0f, 1.0f, 0.2f, 0.4f, 0.8f, 0}.data(), 8,
              fog.renderFloats);
  fog.renderVector[0] = 0;
  fog.renderVector[1] = 1;
  fog.renderVector[2] = 0;
  fog.density = 0.5f;
  fog.heightFalloff = 0.001f;
  fog.heightOffset = 100.0f;
  fog.exponentBias = 0.125f;
  fog.distanceScale = 3.0f;
  fog.distanceBias = 4.0f;
  // The pipeline keeps the pointer: the changes made to fog further down take effect without a
  // second call. The fog must therefore live as long as it is used.
  pipeline.SetViewFog(&fog);
  pipeline.SetEmissiveMultiplier({2.0f, 2.0f, 2.0f, 4.0f});
  // Height is bounded to -2000 up to 2000 before this formula, as the cases show. At 50 it gives
  // 0.5 * exp(0.05), about 0.526; at -2000 it gives 0.5 * exp(2.1), about 4.08.
  const auto density = [&fog](float height) {
    return fog.density * std::exp(-(height - fog.heightOffset) * fog.heightFalloff);
  };
  struct Case {
    int32_t blend;
    float eye;
    std::array<float, 8> rows01;
  };
  // Fog colour must not change what a blended draw leaves behind: a multiplying draw gets 1 and an
  // adding one 0. Only the opaque case uses the fog's colours, scaled by the emissive multiplier:
  // 0.5 * 2 is 1, and the fourth values are scaled by 4, so 0.125 becomes 0.5.
  const Case cases[] = {
      {BlendPresetModulate, 50, {1, 1, 1, 0.125f, 1, 1, 1, density(50)}},
      {BlendPresetAdd, 50, {0, 0, 0, 0.125f, 0, 0, 0, density(50)}},
      {BlendPresetAlphaAdd, -3000, {0, 0, 0, 0.125f, 0, 0, 0, density(-2000)}},
      {BlendPresetOpaque, 5000, {1, 0.5f, 2, 0.5f, 0.4f, 0.8f, 1.6f, density(2000) * 4}},
  };
  for (const Case& c : cases) {
    float out[16];
    // Filled with a value that no case produces, so an element that is not written can be told
    // from one written as zero.
    std::fill(std::begin(out), std::end(out), -7.0f);
    pipeline.FillFogConstants(out, c.blend, c.eye);
    for (size_t i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(out[i], c.rows01[i]) << c.blend << " " << i;
    EXPECT_EQ(std::vector<float>(out + 8, out + 16),
              (std::vector<float>{3, 4, 0.001f, 100, 0, 1, 0, -7}))
        << "the fourth value of row 3 is not written";
  }

  // Linear fog repeats its colour in rows 0 and 1 and leaves out the emissive multiplier, although
  // that is still set to 2. Row 2 holds the start, the end, the third value and 1 / (110 - 10) =
  // 0.01.
  fog.mode = AerialFog::kModeLinear;
  fog.renderFloats[4] = 10;
  fog.renderFloats[5] = 110;
  fog.renderFloats[6] = 0.5f;
  float out[16];
  pipeline.FillFogConstants(out, BlendPresetOpaque, 0);
  EXPECT_EQ(
      std::vector<float>(out, out + 16),
      (std::vector<float>{0.5f, 0.25f, 1, 1, 0.5f, 0.25f, 1, 1, 10, 110, 0.5f, 0.01f, 0, 0, 0, 0}));
  pipeline.FillFogConstants(out, BlendPresetModulate, 0);
  EXPECT_EQ(std::vector<float>(out, out + 8), std::vector<float>(8, 1.0f));
  // Start and end are now both 10; the reciprocal of the zero range would be infinite, so 0 is
  // stored in its place.
  fog.renderFloats[5] = 10;
  pipeline.FillFogConstants(out, BlendPresetAdd, 0);
  EXPECT_EQ(std::vector<float>(out, out + 8), std::vector<float>(8, 0.0f));
  EXPECT_EQ(out[11], 0.0f) << "an empty linear range divides by nothing";
}

}  // namespace
}  // namespace zrn::render_test
