/*
 * Builds the pipeline's stores, vertex caches and threads, and brackets each view with BeginView
 * and EndView. BeginView fills the view record, empties the lists and lights, rebuilds the light
 * parameters, and then asks the parts for sun cascades and a rain view. Its steps depend on each
 * other: the planes and distances written early are read by the cascade setup later on. EndView
 * collects the statistics and then resets the frame memory, which ends the life of whatever was
 * allocated for the view.
 */
#include "src/render/pipeline/pipeline.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>

#include "src/base_world/base_world.h"
#include "src/base_world/light.h"
#include "src/render/pipeline/pipeline_materials.h"
#include "src/render/zrn_renderer.h"
#include "src/render/zrn_rendrendertarget.h"
#include "src/system/engine.h"

namespace zrn {
namespace {

// Shadows reach no farther than this, whatever the view distance.
constexpr float kMaxShadowDistance = 250.0f;
// Rain falls at this speed; the wind blows it sideways.
constexpr float kRainFallSpeed = -9.16f;
constexpr float kGridCellSize = 3.0f;

// The coordinate's 3-unit cell, truncated toward zero; a coordinate out of
// the integers' range takes the nearest end, one that is no number cell 0.
int32_t GridCell(float coordinate) {
  // 7.5 gives 2.5 and so cell 2, and -7.5 gives cell -2. As both signs round toward zero, cell 0
  // spans -3 to 3, twice the width of the others.
  const float cell = std::trunc(coordinate / kGridCellSize);
  if (!(cell == cell)) return 0;
  // INT32_MAX has no exact float, so the limit tested is 2^31 itself. Converting a float outside
  // the integer's range would be undefined, hence the two tests before the cast.
  if (cell >= 2147483648.0f) return INT32_MAX;
  if (cell < -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(cell);
}

// The weights add up to 1, so a colour of 1, 1, 1 gives 1.
float Luminance(const LightColour& colour) {
  return 0.3f * colour[0] + 0.59f * colour[1] + 0.11f * colour[2];
}

// Entry 0 of every view: all zero but the one value the shaders expect.
LightParameterEntry AmbientEntry() {
  LightParameterEntry entry;
  entry.remaining[4] = 0.7f;
  return entry;
}

// The world light as the material system reads it: its colours filtered
// and scaled by the intensity, the rest copied as it is.
LightParameterEntry SunEntry(const WorldLight& sun) {
  LightParameterEntry entry;
  const float intensity = sun.exposure;
  const LightColour& filter = sun.white;
  const LightColour& tint = sun.white2;
  entry.intensity = intensity;
  // With filter and tint both 1, 1, 1, an intensity of 1.5 and a factor of 1, this gives 1.5 * 2 =
  // 3.
  entry.brightness = Luminance(filter) * intensity * sun.exposureFactor * Luminance(tint) * 2.0f;
  std::copy_n(sun.direction, 3, entry.direction);
  const LightColour* const colours[4] = {&sun.colour, &sun.colour2, &sun.colour3,
                                         &sun.quarterColour};
  for (size_t c = 0; c < 4; ++c) {
    for (size_t i = 0; i < 3; ++i) entry.colours[c][i] = (*colours[c])[i] * filter[i] * intensity;
    entry.colours[c][3] = (*colours[c])[3];
  }
  for (size_t i = 0; i < 3; ++i) entry.filter[i] = filter[i] * intensity;
  entry.filter[3] = 1.0f;
  std::copy(tint.begin(), tint.end(), entry.tint);
  std::copy(sun.quarterColour2.begin(), sun.quarterColour2.end(), entry.remaining);
  // Shading fills slots 4 to 6 and the factors slots 7 and 8, the end of the array. Slot 4 is the
  // one AmbientEntry sets to 0.7.
  std::copy_n(sun.shading, 3, entry.remaining + 4);
  std::copy_n(sun.factors, 2, entry.remaining + 7);
  // Keeps the bits, not the number: a conversion to float would round flag words that need more
  // than 24 bits. A reader has to take the bits back as an integer.
  entry.flags = std::bit_cast<float>(sun.flags);
  return entry;
}

}  // namespace

const TypeInfo Pipeline::kTypeInfo{"Pipeline"};

PipelineDesc StartUpPipelineDesc(float viewDistance) {
  // Shadow map size and cascade count keep their default of 0, so SetupSunCascades sets up nothing
  // until they are given.
  PipelineDesc desc;
  desc.framePageSize = 0x100000;
  desc.framePageCount = 16;
  desc.renderThreadCount = 4;
  desc.vertexCacheA = {0xC0000, 0x20000, 2};
  desc.vertexCacheB = {0x100000, 0x20000, 2};
  desc.farDistance = viewDistance;
  desc.submitterDistanceLimit = 3072;
  desc.rainMaskSize = 2048;
  desc.rainMaskDivisor = 4;
  desc.depthMargin = 80.0f;
  return desc;
}

Pipeline::Pipeline(IRenderer& renderer, const PipelineDesc& desc,
                   std::unique_ptr<PipelineParts> parts)
    : renderer_(renderer),
      desc_(desc),
      frameMemory_(desc.framePageSize, desc.framePageCount),
      parts_(parts ? std::move(parts) : std::make_unique<PipelineParts>()),
      vertexCacheA_(renderer),
      vertexCacheB_(renderer) {
  // The clamped count goes back into desc_, so the stores, the threads and later readers of Desc
  // agree on it; a request for 0 threads becomes 1.
  const uint32_t threadCount = std::clamp(desc.renderThreadCount, 1u, RenderThreads::kMaxThreads);
  desc_.renderThreadCount = threadCount;
  parts_->CreateStores(threadCount, frameMemory_);
  vertexCacheB_.Setup(desc.vertexCacheB.vertexBytes, desc.vertexCacheB.indexBytes,
                      desc.vertexCacheB.ringSize);
  vertexCacheA_.Setup(desc.vertexCacheA.vertexBytes, desc.vertexCacheA.indexBytes,
                      desc.vertexCacheA.ringSize);
  lightParameters_.reserve(50);
  for (uint32_t thread = 0; thread < threadCount; ++thread) parts_->ReserveThreadStore(thread);
  // The workers start last, when the per-thread stores have been created and reserved.
  threads_ = std::make_unique<RenderThreads>(threadCount);
  CurrentPipelineMaterials().SetGlobalFloat(global_float::kViewDistance, desc_.farDistance);
}

Pipeline::~Pipeline() {
  StopThreads();
  ReleaseViewTargets();
}

void Pipeline::ReleaseViewTargets() {
  // Slot 0 stands for no target. Emptying the handle means a second call releases nothing.
  for (CachedTargetHandle* handle : {&depthTarget_, &shadowMaskTarget_, &rainMaskTarget_}) {
    if (handle->slot != 0) renderer_.ReleaseCachedTarget(handle->slot);
    *handle = CachedTargetHandle{};
  }
}

void Pipeline::StopThreads() {
  if (threads_) threads_->Stop();
}

bool Pipeline::IsKindOf(const TypeInfo* type) const {
  // The engine's pipeline slot names this class.
  return type == &kTypeInfo || type == &ModuleSlotType(ModuleSlot::kPipeline) ||
         Module::IsKindOf(type);
}

float Pipeline::BeginView(BaseWorld* world, int32_t viewIndex, const PlaneSet& frustum,
                          const ViewCamera& camera) {
  ++view_.counter;
  view_.camera = camera;
  view_.hasCamera = true;
  view_.renderMode = camera.renderMode;
  view_.viewIndex = viewIndex;
  view_.world = world;
  view_.worldFrame = world != nullptr ? world->LastRenderedFrame() : 0;
  const Vector3& position = camera.Position();
  for (int axis = 0; axis < 3; ++axis) view_.gridCell[axis] = GridCell(position[axis]);

  // The lights compare themselves with the view's planes.
  view_.mainPlanes = frustum;
  view_.shadowPlanes = frustum;
  parts_->ClearLists(view_.counter);
  view_.sceneColourRequested = false;
  // Has to come before FillLightParameters, which adds the sun to the parts again.
  parts_->ClearLights();
  FillLightParameters(world);

  PipelineMaterials& materials = CurrentPipelineMaterials();
  materials.StartView(camera, camera.renderMode);
  // Writes the shadow distance that SetupSunCascades reads back as its depth extent, so these two
  // cannot change places.
  SetViewDistances(camera);
  SetupSunCascades(world);
  SetupRain(world);

  vertexCacheA_.Advance(false);
  const RenderTarget* const target = renderer_.GetRenderTarget(0);
  view_.targetWidth = target != nullptr ? target->Width() : 0;
  view_.targetHeight = target != nullptr ? target->Height() : 0;
  return static_cast<float>(view_.targetHeight);
}

void Pipeline::FillLightParameters(BaseWorld* world) {
  lightParameters_.clear();
  // Entry 0 is the ambient one and entry 1 the sun's place. Without a sun a second ambient entry
  // fills it, so the list has two entries either way.
  lightParameters_.push_back(AmbientEntry());
  const WorldLight* const sun = world != nullptr ? world->SunLight() : nullptr;
  if (sun == nullptr) {
    lightParameters_.push_back(AmbientEntry());
    return;
  }
  lightParameters_.push_back(SunEntry(*sun));
  parts_->AddSunLight(*sun);
}

void Pipeline::SetViewDistances(const ViewCamera& camera) {
  PipelineMaterials& materials = CurrentPipelineMaterials();
  // A far plane of 0 means the camera gives none. A far plane of 1000 sets view distance 1000 and
  // shadow distance 250; one of 100 sets both to 100. Without one, a shadow distance already set
  // to 0.01 or more is kept.
  const bool cameraGivesFar = camera.params.farPlane != 0.0f;
  view_.viewDistance = cameraGivesFar ? camera.params.farPlane : desc_.farDistance;
  materials.SetGlobalFloat(global_float::kViewDistance, view_.viewDistance);
  if (cameraGivesFar || materials.GetGlobalFloat(global_float::kShadowDistance) < 0.01f) {
    materials.SetGlobalFloat(global_float::kShadowDistance,
                             std::min(view_.viewDistance, kMaxShadowDistance));
  }
}

void Pipeline::SetupSunCascades(BaseWorld* world) {
  // Cleared ahead of the tests, so a view without sun shadows does not keep the previous view's
  // count.
  view_.cascadeCount = 0;
  const WorldLight* const sun = world != nullptr ? world->SunLight() : nullptr;
  if (sun == nullptr || desc_.shadowMapSize == 0 || (sun->flags & LightFlags::kCastShadow) == 0)
    return;
  CascadeRequest request;
  request.cascadeCount = desc_.cascadeCount;
  request.shadowMapSize = desc_.shadowMapSize;
  request.camera = world->Camera(view_.viewIndex);
  request.sunDirection = {sun->direction[0], sun->direction[1], sun->direction[2]};
  request.shadowPlanes = &view_.shadowPlanes;
  request.depthExtent = CurrentPipelineMaterials().GetGlobalFloat(global_float::kShadowDistance);
  view_.cascadeCount = parts_->SetupCascades(request);
}

void Pipeline::SetupRain(BaseWorld* world) {
  view_.rainViewSet = false;
  if (world == nullptr || desc_.rainMaskSize == 0) return;
  const WindRecord wind = world->GetWind();
  RainRequest request;
  request.camera = world->Camera(view_.viewIndex);
  // The wind leans the fall: strength 3 with cos 1 and sin 0 gives (3, -9.16, 0). The vector is
  // not of unit length.
  request.fallDirection = {wind.cos * wind.strength, kRainFallSpeed, wind.sin * wind.strength};
  request.depthMargin = desc_.depthMargin;
  request.maskSize = desc_.rainMaskSize;
  request.divisor = std::max(desc_.rainMaskDivisor, 1u);
  parts_->SetupRainView(request);
  view_.rainViewSet = true;
}

void Pipeline::EndView() {
  // The statistics are gathered while the stores' frame memory still holds, and the offset is read
  // before Reset takes it back. Pointers from AllocFrameMemory must not be used after this.
  parts_->AddViewStatistics(statistics_);
  CurrentPipelineMaterials().EndView();
  view_.hasCamera = false;
  statistics_.counters.back() += frameMemory_.Offset();
  frameMemory_.Reset();
}

void Pipeline::SetViewTargets(CachedTargetHandle depth, CachedTargetHandle shadowMask,
                              CachedTargetHandle rainMask) {
  ReleaseViewTargets();
  depthTarget_ = depth;
  shadowMaskTarget_ = shadowMask;
  rainMaskTarget_ = rainMask;
}

void* Pipeline::AllocFrameMemory(size_t bytes) {
  void* const memory = frameMemory_.Alloc(bytes);
  if (memory == nullptr) ++refusedFrameAllocations_;
  return memory;
}

}  // namespace zrn
