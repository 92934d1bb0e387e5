/*
 * Runs a frame from sorted draw items to finished layers. Render has the render threads sort,
 * waits for them, then runs ExecuteFrame on render thread 1, or on the calling thread if that
 * thread has no manager. ExecuteFrame claims the renderer, merges the sorted sets and walks the
 * passes, so sorting must be over before it starts. The fog code stands apart from this path and
 * packs a view's fog into sixteen floats for shaders.
 */
#include "src/render/pipeline/default_pipeline.h"

#include <algorithm>
#include <cmath>

#include "core/clock.h"
#include "core/profiler/profiler.h"
#include "platform/clock.h"
#include "src/base_world/light.h"
#include "src/render/pipeline/pipeline_materials.h"
#include "src/render/zrn_renderer.h"
#include "src/render/zrn_rendstates.h"
#include "src/system/engine.h"
#include "src/system/engine_log.h"
#include "src/system/engine_start_up.h"

namespace zrn {
namespace {

// The stencil comparison of the stencil-test presets: not equal.
constexpr uint32_t kCompareNotEqual = 6;
constexpr uint32_t kAllColourChannels = 15;
constexpr uint32_t kLayerSceneColour = 6;
constexpr uint32_t kLayerDepthBias = 3;
constexpr uint32_t kLayerCleared = 7;
// Render modes below this draw the light lists.
constexpr int32_t kFirstModeWithoutLights = 7;
constexpr int32_t kPassMain = 4;
constexpr int32_t kPassDepthTested = 5;
constexpr float kFogHeightLimit = 2000.0f;

bool DrawsShadowsAndRain(int32_t renderMode) {
  return renderMode >= 1 && renderMode <= 3;
}

// Draws the frame on render thread 1; with a time slot it also tells how
// long that took.
class PRenderJob final : public CThreadJob {
 public:
  // The slot behind the seconds pointer must outlive the job, as Run writes to it after drawing.
  PRenderJob(DefaultPipeline& pipeline, float* seconds) : pipeline_(pipeline), seconds_(seconds) {}
  int32_t Run(int32_t) override {
    const ProfilerScope scope("PRenderJob_Run", "zrn::DefaultPipeline::Render::PRenderJob::Run");
    if (seconds_ == nullptr) {
      pipeline_.ExecuteFrame();
      return 0;
    }
    // Ticks divided by ticks per second: 160000 ticks at a frequency of 10000000 give 0.016
    // seconds.
    const int64_t before = ReadPerformanceCounter();
    pipeline_.ExecuteFrame();
    const int64_t after = ReadPerformanceCounter();
    *seconds_ = static_cast<float>(static_cast<double>(after - before) /
                                   static_cast<double>(platform::PerformanceFrequency()));
    return 0;
  }

 private:
  DefaultPipeline& pipeline_;
  float* const seconds_;
};

// Built on first use and kept for the process, so the returned reference stays valid.
const AerialFog& DefaultFog() {
  static const AerialFog fog;
  return fog;
}

void SetRow(float (&out)[16], size_t row, float x, float y, float z, float w) {
  out[row * 4 + 0] = x;
  out[row * 4 + 1] = y;
  out[row * 4 + 2] = z;
  out[row * 4 + 3] = w;
}

// Runs while the base class is being constructed, so the base receives a parts object even when
// the caller gave none.
std::unique_ptr<PipelineParts> OrDefaultParts(std::unique_ptr<PipelineParts> parts) {
  if (parts) return parts;
  return std::make_unique<DefaultPipelineParts>();
}

}  // namespace

const TypeInfo DefaultPipeline::kTypeInfo{"DefaultPipeline"};

DefaultPipeline::DefaultPipeline(IRenderer& renderer, const PipelineDesc& desc,
                                 std::unique_ptr<PipelineParts> parts)
    : Pipeline(renderer, desc, OrDefaultParts(std::move(parts))) {
  // Once, at construction: the parts need the pipeline's maps and targets.
  defaultParts_ = dynamic_cast<DefaultPipelineParts*>(&Parts());
  // Parts of another type leave the pointer null and are not attached.
  if (defaultParts_ != nullptr) defaultParts_->Attach(*this);
  Parts().CreateRotationTextures(renderer);
  // One preset for each stencil bit, the last key value running 1, 2, 4, 8, 16.
  for (uint32_t bit = 0; bit < kStencilBits; ++bit) {
    stencilPresets_[bit] = renderer.AddDepthStencilPreset(
        MakeStencilKey(false, false, kCompareAlways, kStencilKeep, kStencilKeep, kStencilKeep,
                       kCompareNotEqual, 255, 1u << bit));
  }
}

// Stopping has to happen here rather than in the base destructor, because this class's members are
// already gone by the time that one runs.
DefaultPipeline::~DefaultPipeline() {
  // The workers may be drawing with the maps below.
  StopThreads();
}

void DefaultPipeline::LoadSettings(const TiXmlElement* settingsRoot) {
  Configure(settingsRoot);
  const Engine* const engine = GetEngine();
  // A pipeline outside the engine's slot is still configured but logs nothing.
  if (engine == nullptr || engine->SlotModule(ModuleSlot::kPipeline) != this) return;
  // Read after Configure, which may change the description, so the log shows the values in force.
  const PipelineDesc& desc = Desc();
  EngineLog(kLogInformation, kRenderLogChannel,
            "Render pipeline: the engine's %s module, %u render threads, %u sun cascades, shadow "
            "map size %u, light level %u, reflection level %u",
            GetClassName(), Threads().Count(), desc.cascadeCount, desc.shadowMapSize,
            desc.lightLevel, desc.reflectionLevel);
}

bool DefaultPipeline::Configure(const TiXmlElement* settings) {
  // With graphics off this succeeds without touching the shadow maps or the description.
  if (!TheEngineSwitches().graphicsEnabled) return true;
  return ConfigureShadowMaps(Renderer(), settings, MutableDesc(), shadows_);
}

float DefaultPipeline::BeginView(BaseWorld* world, int32_t viewIndex, const PlaneSet& frustum,
                                 const ViewCamera& camera) {
  const float height = Pipeline::BeginView(world, viewIndex, frustum, camera);
  Parts().ClearCascadeMasks();
  return height;
}

void DefaultPipeline::ApplyView() {
  CurrentPipelineMaterials().SetView(view_.camera, view_.renderMode);
}

void DefaultPipeline::Render(RenderListener* listener) {
  const ProfilerScope scope("PIP_Render", "zrn::DefaultPipeline::Render");
  RenderThreads& threads = Threads();
  // Counts down to thread 0. Waiting between the two calls lets a thread finish its depth-tested
  // sorts before its other sorts are queued.
  for (uint32_t thread = threads.Count(); thread-- > 0;) {
    Parts().ScheduleDepthTestedSorts(thread, threads);
    threads.WaitThreadIdle(thread);
    Parts().ScheduleOtherSorts(thread, threads);
  }
  shadowsDrawn_ = Parts().HasSunShadowItems();
  // The merge in ExecuteFrame reads what the sorts produce, so no thread may still be sorting.
  threads.WaitAllThreadsIdle();

  // Without a manager for thread 1 the frame is drawn here, and the listener's idle call comes
  // after the drawing instead of during it.
  if (threads.Manager(1) == nullptr) {
    ExecuteFrame();
    if (listener != nullptr) {
      const ProfilerScope idle("ONRENDER_IDLE", "zrn::DefaultPipeline::Render");
      listener->OnRenderIdle(view_.world, view_.viewIndex, view_.renderMode, *this);
    }
    return;
  }
  float seconds = 0;
  // The listener's idle work overlaps the drawing from here on, so it must not count on the frame
  // being finished.
  threads.QueueJob(1,
                   std::make_unique<PRenderJob>(*this, listener != nullptr ? &seconds : nullptr));
  if (listener != nullptr) {
    const ProfilerScope idle("ONRENDER_IDLE", "zrn::DefaultPipeline::Render");
    listener->OnRenderIdle(view_.world, view_.viewIndex, view_.renderMode, *this);
  }
  // The job writes to the local seconds and draws from this pipeline, so Render may neither read
  // the time nor return before the job ends.
  threads.WaitThreadIdle(1);
  if (listener != nullptr) listener->OnRenderDone(seconds);
}

// Claims and releases the renderer on the thread that draws, which may be render thread 1 or the
// caller's. The merge must come before the passes, which draw from the merged sets.
void DefaultPipeline::ExecuteFrame() {
  Renderer().AcquireOwnership();
  Parts().MergeAllSets();
  RenderPasses();
  Renderer().ReleaseOwnership();
}

void DefaultPipeline::RenderPasses() {
  PipelineParts& parts = Parts();
  PipelineMaterials& materials = CurrentPipelineMaterials();
  const int32_t mode = view_.renderMode;
  if (DrawsShadowsAndRain(mode)) {
    parts.RenderDepthPass();
    parts.RenderShadowPass(0);
    parts.RenderRainMaskPass();
  }
  for (uint32_t layer = 0; layer < kLayers; ++layer) {
    // Grabbed before layer 6 draws, so the copy holds layers 0 to 5 and materials in layer 6 can
    // read it. The request is cleared after that layer and has to be made again for another grab.
    if (mode != kRenderModeWireframe && layer == kLayerSceneColour && view_.sceneColourRequested)
      materials.GrabSceneColour();
    PrepareLayer(layer);
    RenderState& state = Renderer().State();
    // Set again for each layer, so that state left by an earlier layer's draws doesn't carry over.
    state.SetValue(kValueWriteMask0, kAllColourChannels);
    state.SetValue(kValueFillMode, mode == kRenderModeWireframe ? 1u : 0u);
    parts.DrawLayer(layer, kPassDepthTested);
    parts.DrawLayer(layer, kPassMain);
    if (mode < kFirstModeWithoutLights) parts.RenderLightListPass(layer);
    if (mode != kRenderModeWireframe && layer == kLayerSceneColour)
      view_.sceneColourRequested = false;
  }
}

void DefaultPipeline::PrepareLayer(uint32_t layer) {
  if (view_.renderMode == kRenderModeWireframe) return;
  // Set for every layer, not just layer 3, so that the bias of -1 is back to 0 when layer 4
  // begins.
  CurrentPipelineMaterials().SetDepthBias(0, layer == kLayerDepthBias ? -1.0f : 0.0f);
  // Resetting depth to 1 and stencil to 0 keeps layers 0 to 6 from hiding what layer 7 draws.
  if (layer == kLayerCleared) Renderer().Clear(0, kClearDepth | kClearStencil, nullptr, 0, 1.0f, 0);
}

void DefaultPipeline::FillFogConstants(float (&out)[16], int32_t blendPreset,
                                       float eyeHeight) const {
  // An unmade preset (-1) matches nothing: two unmade presets are not one.
  const auto is = [blendPreset](int32_t preset) { return preset >= 0 && blendPreset == preset; };
  FogBlend blend = FogBlend::kColour;
  if (is(BlendPresetModulate))
    blend = FogBlend::kModulate;
  else if (is(BlendPresetAdd) || is(BlendPresetAlphaAdd))
    blend = FogBlend::kAdditive;
  // Alpha-add counts as adding; a preset that matches none of the three keeps the fog colours.
  FillFogConstants(out, viewFog_, emissive_, blend, eyeHeight);
}

void DefaultPipeline::FillFogConstants(float (&out)[16], const AerialFog* viewFog,
                                       std::span<const float, 4> l, FogBlend blend,
                                       float eyeHeight) {
  const AerialFog& fog = viewFog != nullptr ? *viewFog : DefaultFog();
  const float* colour = fog.renderFloats;
  const float* further = fog.renderFloats + 4;
  const bool filled = blend != FogBlend::kColour;
  // One leaves the target unchanged under a multiplying blend and zero does so under an adding
  // one, so fog doesn't tint what lies behind the draw.
  const float fill = blend == FogBlend::kModulate ? 1.0f : 0.0f;
  if (fog.mode == AerialFog::kModeLinear) {
    for (size_t row = 0; row < 2; ++row) {
      if (filled)
        SetRow(out, row, fill, fill, fill, fill);
      else
        SetRow(out, row, colour[0], colour[1], colour[2], colour[3]);
    }
    // The reciprocal spares a division later: limits of 100 and 600 give a span of 500 and store
    // 0.002. Equal limits store 0 instead of dividing by zero.
    const float span = further[1] - further[0];
    SetRow(out, 2, further[0], further[1], further[2], span != 0.0f ? 1.0f / span : 0.0f);
    SetRow(out, 3, 0, 0, 0, 0);
    return;
  }
  // The clamp bounds the exponent below: an eye at 5000 is treated as one at 2000.
  const float height = std::clamp(eyeHeight, -kFogHeightLimit, kFogHeightLimit);
  // Density thins exponentially with height for a positive falloff: density 0.02, falloff 0.001
  // and an eye 1000 above the offset give 0.02 * exp(-1), about 0.0074.
  const float density = fog.density * std::exp(-(height - fog.heightOffset) * fog.heightFalloff);
  if (filled) {
    // The fill replaces just the three colour values; the fourth of each row still carries the
    // bias or density, here without the emissive factor.
    SetRow(out, 0, fill, fill, fill, fog.exponentBias);
    SetRow(out, 1, fill, fill, fill, density);
  } else {
    SetRow(out, 0, colour[0] * l[0], colour[1] * l[1], colour[2] * l[2], fog.exponentBias * l[3]);
    SetRow(out, 1, further[0] * l[0], further[1] * l[1], further[2] * l[2], density * l[3]);
  }
  SetRow(out, 2, fog.distanceScale, fog.distanceBias, fog.heightFalloff, fog.heightOffset);
  out[12] = fog.renderVector[0];
  out[13] = fog.renderVector[1];
  out[14] = fog.renderVector[2];
}

}  // namespace zrn
