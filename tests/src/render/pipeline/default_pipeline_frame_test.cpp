// A whole frame of the default pipeline on the recording device: a view
// with the sun and two shadowed spot lights, filed from four threads, is
// sorted on the render threads, merged and drawn pass by pass into the
// view's targets and the shadow maps the video settings made.

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <array>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "src/base_world/base_world.h"
#include "src/base_world/light.h"
#include "src/render/pipeline/default_pipeline.h"
#include "src/render/pipeline/pipeline_materials.h"
#include "src/render/zrn_renderer.h"
#include "src/render/zrn_rendrendertarget.h"
#include "src/system/engine_start_up.h"
#include "tests/src/render/render_fixture.h"

namespace zrn::render_test {
namespace {

using Lists = PipelineThreadData;
constexpr uint32_t kThreads = 4;

class SunWorld final : public BaseWorld {
 public:
  std::unique_ptr<EntityIterator> CreateEntityIterator() override { return nullptr; }
};

// The material side of the test: the aspect ratio is 1 and every view and
// viewport is taken.
class FrameMaterials final : public PipelineMaterials {
 public:
  void StartView(const ViewCamera&, int32_t) override {}
  void SetView(const ViewCamera&, int32_t) override {}
  void EndView() override {}
  bool PushViewport(const PassView&) override { return true; }
  void PopViewport() override {}
  bool PushView(const PassView&) override { return true; }
  void PopView() override {}
  Texture* GrabSceneColour() override { return nullptr; }
  void SetDepthBias(int32_t, float) override {}
  float GetGlobalFloat(uint32_t index) const override {
    return index == global_float::kAspect ? 1.0f : PipelineMaterials::GetGlobalFloat(index);
  }
};

// Writes down each draw: the target it went into, its pass and the layer
// its record was filed in, one line per run of equal draws.
class FrameClass final : public PassClass {
 public:
  explicit FrameClass(IRenderer& renderer) : renderer_(renderer) {}

  void Draw(DrawContext&, uint32_t pass, const PipelineMaterial&, const MeshDrawRecord& record,
            int32_t) override {
    Note(pass, record);
  }
  void DrawInstanced(DrawContext&, uint32_t pass, const MeshDrawRecord& record,
                     const PipelineInstance* const*, uint32_t) override {
    Note(pass, record);
  }

  std::vector<std::string> Lines() const {
    const std::lock_guard<std::mutex> lock(lock_);
    return lines_;
  }
  std::vector<std::thread::id> Threads() const {
    const std::lock_guard<std::mutex> lock(lock_);
    return threads_;
  }
  void Clear() {
    const std::lock_guard<std::mutex> lock(lock_);
    lines_.clear();
    threads_.clear();
  }
  // Names the targets a line may show.
  void Name(const RenderTarget* target, std::string name) {
    names_.emplace_back(target, std::move(name));
  }

 private:
  void Note(uint32_t pass, const MeshDrawRecord& record) {
    const RenderTarget* const target = renderer_.GetRenderTarget(0);
    std::string where = "screen";
    for (const auto& [named, name] : names_)
      if (named == target && target != nullptr) where = name;
    std::string line = where + " pass " + std::to_string(pass);
    if (pass == kPassLayerMain || pass == kPassLayerDepthTested || pass == kPassLit)
      line += " layer " + std::to_string(record.value32);
    const std::lock_guard<std::mutex> lock(lock_);
    threads_.push_back(std::this_thread::get_id());
    if (lines_.empty() || lines_.back() != line) lines_.push_back(line);
  }

  IRenderer& renderer_;
  std::vector<std::pair<const RenderTarget*, std::string>> names_;
  mutable std::mutex lock_;
  std::vector<std::string> lines_;
  std::vector<std::thread::id> threads_;
};

class FrameListener final : public RenderListener {
 public:
  void OnRenderIdle(BaseWorld*, int32_t, int32_t, Pipeline&) override { ++idle; }
  void OnRenderDone(float) override { ++done; }
  int idle = 0;
  int done = 0;
};

TiXmlElement ShadowSettings() {
  TiXmlElement root("config");
  TiXmlElement video("video");
  video.SetAttribute("shadow", "2");
  video.SetAttribute("shadowcascades", "4");
  root.InsertEndChild(video);
  return root;
}

// What every thread files: its per-layer records, its cascade item, its
// share of the rain occluders and of the spot lights' casters and lit
// objects.
struct ThreadFiling {
  std::array<MeshDrawRecord, Lists::kLayers> records{};
  std::array<PipelineInstance, 2> instances;
};

class PipelineFrame : public RenderFixture {
 protected:
  PipelineFrame() {
    TheEngineSwitches().graphicsEnabled = true;
    SetPipelineMaterials(&materials_);
  }
  ~PipelineFrame() override {
    pipeline_.reset();
    if (screen_ != nullptr) {
      renderer_->PopRenderTarget(0);
      screen_->Release();
    }
    SetPipelineMaterials(nullptr);
  }

  // The pipeline with the settings, the three targets and the rain as the
  // frame needs them; the world's sun casts shadows and camera 0 looks
  // along +z.
  DefaultPipeline& Make(uint32_t threads) {
    IRenderer& renderer = WithDevice();
    // The screen the layers draw into; lights are measured by its height.
    screen_ = renderer.CreateRenderTarget(1024, 1024, 87, 20, 0, 0, 0, "Screen");
    renderer.PushRenderTarget(0, screen_, 0, 0, 0);
    class_ = std::make_unique<FrameClass>(renderer);
    class_->Name(screen_, "screen");
    PipelineDesc desc = StartUpPipelineDesc(400.0f);
    desc.renderThreadCount = threads;
    pipeline_ = std::make_unique<DefaultPipeline>(renderer, desc);
    const TiXmlElement settings = ShadowSettings();
    pipeline_->Configure(&settings);
    pipeline_->SetViewTargets(renderer.AcquireCachedTarget(64, 64, 87, 20, 0, 0, 0),
                              renderer.AcquireCachedTarget(64, 32, 87, 0, 0, 0, 0),
                              renderer.AcquireCachedTarget(32, 32, 87, 20, 0, 0, 0));
    class_->Name(pipeline_->DepthTarget().target, "depth");
    class_->Name(pipeline_->RainMaskTarget().target, "rain");
    for (size_t c = 0; c < 4; ++c)
      class_->Name(pipeline_->Shadows().cascades[c].get(), "cascade " + std::to_string(c));
    for (size_t s = 0; s < 4; ++s)
      class_->Name(pipeline_->Shadows().spots[s].get(), "spot map " + std::to_string(s));
    pipeline_->DefaultParts()->SetRainValue(1.0f);

    const float white[4] = {1, 1, 1, 1};
    world_.CreateWorldLight(white, white, white, Vector3{0.3f, -1.0f, 0.2f});
    world_.SunLight()->flags |= LightFlags::kCastShadow | LightFlags::kWorld;
    world_.AllocateCamera(0);
    world_.SetCamera(0, Vector3{0, 2, 0}, Vector3{0, 0, 0});
    for (uint32_t layer = 0; layer < Lists::kLayers; ++layer) {
      PipelineMaterial& material = layerMaterials_[layer];
      material.passClass = class_.get();
      material.flags = PipelineMaterial::kCastsShadows | PipelineMaterial::kDepthPrePass;
      material.classFlags = PipelineMaterial::kDepthTestedLayer;
      material.layer = layer;
    }
    return *pipeline_;
  }

  ViewCamera Camera() const {
    ViewCamera camera;
    camera.renderMode = 1;
    camera.params = *world_.Camera(0);
    camera.params.type = kCameraPerspective;
    camera.params.farPlane = 400.0f;
    return camera;
  }

  // Filing f files into every layer, into cascade f alone, into the rain
  // list, and filing f < 2 also registers spot f with a caster and an
  // object it lights in layer 0; all into the store of that render thread.
  void File(uint32_t f, uint32_t thread) {
    DefaultPipelineParts& parts = *pipeline_->DefaultParts();
    PipelineItems& items = *parts.Items();
    ThreadFiling& filing = filings_[f];
    // Two items a list, filed out of order, so that every list is sorted.
    const auto fileTwice = [&](uint32_t list, const MeshDrawRecord& record) {
      for (uint32_t copy = 0; copy < 2; ++copy)
        items.AddListItem(thread, list, record, filing.instances[copy],
                          static_cast<int32_t>(1 - copy));
    };
    for (uint32_t copy = 0; copy < 2; ++copy) filing.instances[copy].identity = 2 * f + copy + 1;
    for (uint32_t layer = 0; layer < Lists::kLayers; ++layer) {
      MeshDrawRecord& record = filing.records[layer];
      ASSERT_NE(items.MakeDrawRecord(record, thread, 0, static_cast<int32_t>(f),
                                     &layerMaterials_[layer], static_cast<int32_t>(layer), 0),
                nullptr);
      fileTwice(Lists::MainList(layer), record);
      fileTwice(Lists::DepthTestedList(layer), record);
    }
    const MeshDrawRecord& ground = filing.records[0];
    for (uint32_t copy = 0; copy < 2; ++copy)
      items.AddShadowItem(thread, ground, 0, static_cast<int32_t>(1u << (30 - f)), 0);
    fileTwice(Lists::kRain, ground);
    if (f >= 2) return;
    PipelineLight& spot = spots_[f];
    const int32_t index = parts.Lights().AddLight(spot, false);
    ASSERT_GE(index, 0);
    for (uint32_t copy = 0; copy < 2; ++copy)
      items.AddShadowItem(thread, ground, static_cast<uint32_t>(index), 0, 0);
    const uint8_t lights[1] = {static_cast<uint8_t>(index)};
    const int32_t slot = items.LightCombinationSlot(thread, static_cast<uint64_t>(index), lights);
    ASSERT_GE(slot, 0);
    fileTwice(Lists::LitList(0, static_cast<uint32_t>(slot)), ground);
  }

  // One view of the world (or of none): begun, filed from four threads
  // (each into its own store, or with one render thread one after the
  // other into store 0), rendered, ended.
  void RunFrame(FrameListener& listener, bool withWorld = true) {
    for (uint32_t s = 0; s < 2; ++s) {
      LightState& spot = spots_[s].state;
      spot.type = LightState::kSpot;
      spot.flags = LightState::kCastsShadows;
      spot.position = {static_cast<float>(s) * 4.0f - 2.0f, 3, 10};
      spot.range = 20;
      spot.cone = 0.5f;
    }
    pipeline_->BeginView(withWorld ? &world_ : nullptr, 0, PlaneSet{}, Camera());
    const bool oneThread = pipeline_->Threads().Count() == 1;
    std::vector<std::thread> threads;
    std::mutex oneStore;
    for (uint32_t f = 0; f < kThreads; ++f) {
      threads.emplace_back([this, f, oneThread, &oneStore] {
        if (!oneThread) return File(f, f);
        const std::lock_guard<std::mutex> lock(oneStore);
        File(f, 0);
      });
    }
    for (std::thread& thread : threads) thread.join();
    pipeline_->Render(&listener);
    pipeline_->EndView();
  }

  // The frame's passes in their order: the depth pre-pass, the four
  // cascades, the rain mask, then each layer's depth-tested and main lists,
  // layer 0 followed by its light list (the spots' maps, then the objects
  // they light).
  static std::vector<std::string> ExpectedFrame(bool cascades = true, bool rain = true) {
    std::vector<std::string> lines = {"depth pass 1"};
    for (int c = 0; c < 4 && cascades; ++c)
      lines.push_back("cascade " + std::to_string(c) + " pass 2");
    if (rain) lines.push_back("rain pass 2");
    for (uint32_t layer = 0; layer < Lists::kLayers; ++layer) {
      lines.push_back("screen pass 5 layer " + std::to_string(layer));
      lines.push_back("screen pass 4 layer " + std::to_string(layer));
      if (layer == 0) {
        lines.push_back("spot map 0 pass 3");
        lines.push_back("spot map 1 pass 3");
        lines.push_back("screen pass 6 layer 0");
      }
    }
    return lines;
  }

  FrameMaterials materials_;
  RenderTarget* screen_ = nullptr;
  std::unique_ptr<FrameClass> class_;
  std::unique_ptr<DefaultPipeline> pipeline_;
  SunWorld world_;
  std::array<PipelineMaterial, Lists::kLayers> layerMaterials_;
  std::array<ThreadFiling, kThreads> filings_;
  std::array<PipelineLight, 2> spots_;
};

TEST_F(PipelineFrame, FourThreadsFilingDrawTheDepthPassCascadesRainMaskAndLayersInOrder) {
  DefaultPipeline& pipeline = Make(kThreads);
  ASSERT_EQ(pipeline.Desc().cascadeCount, 4u);
  ASSERT_NE(pipeline.Shadows().cascades[3], nullptr);
  FrameListener listener;
  RunFrame(listener);
  EXPECT_EQ(pipeline.View().cascadeCount, 4u);
  EXPECT_TRUE(pipeline.DefaultParts()->Rain().set);
  EXPECT_EQ(pipeline.DefaultParts()->Lights().Count(), 3u) << "the sun and the two spots";
  EXPECT_EQ(class_->Lines(), ExpectedFrame());
  EXPECT_TRUE(pipeline.ShadowsDrawn());
  const MeshItemSet& merged = pipeline.DefaultParts()->Items()->Merged().lists[Lists::MainList(0)];
  ASSERT_EQ(merged.Count(), 2 * kThreads);
  for (uint32_t i = 1; i < merged.Count(); ++i)
    EXPECT_LE(CompareItems(merged[i - 1], merged[i]), 0) << i;
  EXPECT_EQ(listener.idle, 1);
  EXPECT_EQ(listener.done, 1) << "the frame was drawn on render thread 1";
  const std::vector<std::thread::id> drawing = class_->Threads();
  ASSERT_FALSE(drawing.empty());
  EXPECT_TRUE(std::all_of(drawing.begin(), drawing.end(), [&](std::thread::id id) {
    return id == drawing.front() && id != std::this_thread::get_id();
  }));
}

TEST_F(PipelineFrame, OneRenderThreadDrawsTheSameFrameInsideRenderAndIsNeverDone) {
  Make(1);
  FrameListener listener;
  RunFrame(listener);
  EXPECT_EQ(class_->Lines(), ExpectedFrame());
  EXPECT_EQ(listener.idle, 1);
  EXPECT_EQ(listener.done, 0);
  const std::vector<std::thread::id> drawing = class_->Threads();
  ASSERT_FALSE(drawing.empty());
  EXPECT_TRUE(std::all_of(drawing.begin(), drawing.end(),
                          [](std::thread::id id) { return id == std::this_thread::get_id(); }));
}

// A view that sets up no cascades or no rain view draws none, whatever the
// view before it set up and whatever casters and occluders are filed.
TEST_F(PipelineFrame, AViewWithoutSunShadowsOrWithoutAWorldDrawsNoCascadeOrRainOfTheLastView) {
  Make(kThreads);
  FrameListener listener;
  RunFrame(listener);
  ASSERT_EQ(class_->Lines(), ExpectedFrame());

  world_.SunLight()->flags &= ~LightFlags::kCastShadow;
  class_->Clear();
  RunFrame(listener);
  EXPECT_EQ(pipeline_->View().cascadeCount, 0u);
  EXPECT_EQ(class_->Lines(), ExpectedFrame(false, true)) << "the sun casts no shadow";

  class_->Clear();
  RunFrame(listener, false);
  EXPECT_FALSE(pipeline_->DefaultParts()->Rain().set);
  EXPECT_EQ(class_->Lines(), ExpectedFrame(false, false)) << "no world";
}

}  // namespace
}  // namespace zrn::render_test
