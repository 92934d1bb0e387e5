/*
 * Carries a view from its cleared lists to its drawn passes, with the per-thread item stores,
 * lights, cascades and rain view as shared state. Clearing comes first, then the sun, cascades and
 * rain are set up and the threads' lists are sorted. MergeAllSets then gathers the thread stores
 * into the merged store, which the depth, shadow, rain, layer and light passes read. Each pass
 * builds a new context from the attached pipeline and hands over to a free function. Without a
 * pipeline or stores the passes return without drawing.
 */
#include "src/render/pipeline/pipeline_parts_default.h"

#include <algorithm>
#include <cmath>

#include "src/base_world/light.h"
#include "src/render/pipeline/default_pipeline.h"
#include "src/render/pipeline/pipeline_materials.h"
#include "src/render/zrn_renderer.h"
#include "src/render/zrn_rendrendertarget.h"

namespace zrn {
namespace {

using Lists = PipelineThreadData;

// First capacities of a thread's busiest lists.
constexpr uint32_t kLayer0Items = 256;
constexpr uint32_t kLayer4Items = 128;
constexpr uint32_t kLayer0DepthTested = 256;
constexpr uint32_t kLayer4DepthTested = 64;
constexpr uint32_t kRainItems = 256;
constexpr uint32_t kSunFaceItems = 256;
constexpr uint32_t kCascadeItems = 512;
constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;

// Statistics counters: items filed, light-face and layer list sizes, then
// each thread's filed items; the last is the pipeline's frame bytes.
constexpr size_t kItemsCounter = 0;
constexpr size_t kLightFaceCounter = 1;
constexpr size_t kLayerCounter = 2;
constexpr size_t kFirstThreadCounter = 3;

// The camera as the passes see it; the slopes follow the vertical field of
// view (for an orthographic camera its height) and the material side's
// aspect ratio. The projection type is the camera record's own: a
// perspective camera's volume is the pyramid from its eye, an orthographic
// one's the eight corners from its near plane.
PipelineCamera PassCamera(const CameraParams& params, float aspect) {
  PipelineCamera camera;
  camera.position = params.transform.position;
  camera.orientation = params.transform.orientation;
  camera.nearDistance = params.nearPlane;
  camera.farDistance = params.farPlane;
  const bool orthographic = params.type == kCameraOrthographic;
  camera.projectionType = params.type;
  // A perspective field of view of 90 degrees gives slope 1, the tangent of 45 degrees; an
  // orthographic height of 20 gives 10, a half extent rather than a slope.
  camera.slopeUp =
      orthographic ? params.fov * 0.5f : std::tan(params.fov * 0.5f * kDegreesToRadians);
  camera.slopeAcross = camera.slopeUp * aspect;
  return camera;
}

// The sun as a light of the list: directional, pointing along its
// direction, with the world's flag bits.
LightState SunState(const ILight& sun) {
  LightState state;
  state.type = LightState::kSun;
  state.flags = sun.flags;
  state.position = {sun.position[0], sun.position[1], sun.position[2]};
  const Vector3 direction{sun.direction[0], sun.direction[1], sun.direction[2]};
  // A zero direction cannot be normalised, so the orientation then keeps its default.
  if (direction.Size() > 0) state.orientation.SetColumn(2, direction.Normalized());
  state.cone = sun.coneCos;
  state.range = sun.radius;
  return state;
}

// The unused parameter is there to fit the callback held in the draw context. The material side is
// looked up when the callback runs, not when it is stored.
void GrabSceneColour(void*) {
  CurrentPipelineMaterials().GrabSceneColour();
}

// Any pass other than the depth-tested one counts as the main pass; LayerList makes the same
// choice, so variant and list agree.
DrawVariant LayerVariant(int32_t pass) {
  return pass == kPassLayerDepthTested ? DrawVariant::kLayerDepthTested : DrawVariant::kLayerMain;
}

uint32_t LayerList(uint32_t layer, int32_t pass) {
  return pass == kPassLayerDepthTested ? Lists::DepthTestedList(layer) : Lists::MainList(layer);
}

// Thread t's list: sorted here for thread 0, else on t's own manager.
void Schedule(RenderThreads& threads, uint32_t thread, MeshItemSet& list) {
  ScheduleSort(threads, thread, list);
}

}  // namespace

DefaultPipelineParts::DefaultPipelineParts() = default;
DefaultPipelineParts::~DefaultPipelineParts() = default;

// The rain view and the cascade data each hold a copy of the value, and both must change together.
void DefaultPipelineParts::SetRainValue(float value) {
  rain_.rainValue = value;
  cascades_.rainValue = value;
}

Texture* DefaultPipelineParts::ShadowRotation() const {
  return shadowRotation_ ? shadowRotation_->GetTexture() : nullptr;
}

Texture* DefaultPipelineParts::OmniShadowRotation() const {
  return omniShadowRotation_ ? omniShadowRotation_->GetTexture() : nullptr;
}

// The allocator is kept by pointer for the light pass and must outlive these parts. A second call
// replaces the stores, so pointers taken from Items() before it no longer hold.
void DefaultPipelineParts::CreateStores(uint32_t threadCount, LocklessStackAlloc& frameMemory) {
  items_ = std::make_unique<PipelineItems>(threadCount, frameMemory);
  frameMemory_ = &frameMemory;
}

void DefaultPipelineParts::CreateRotationTextures(TextureDevice& device) {
  shadowRotation_ = std::make_unique<ShadowRotTexture>(device);
  shadowRotation_->Generate();
  omniShadowRotation_ = std::make_unique<OmniShadowRotTexture>(device);
  omniShadowRotation_->Generate();
}

void DefaultPipelineParts::ReserveThreadStore(uint32_t thread) {
  // The index counts render threads from 0, without the merged store. An unknown thread or missing
  // stores is ignored.
  if (!items_ || thread >= items_->Threads()) return;
  PipelineThreadData& store = items_->ThreadStore(thread);
  store.lists[Lists::MainList(0)].Reserve(kLayer0Items);
  store.lists[Lists::MainList(4)].Reserve(kLayer4Items);
  store.lists[Lists::DepthTestedList(0)].Reserve(kLayer0DepthTested);
  store.lists[Lists::DepthTestedList(4)].Reserve(kLayer4DepthTested);
  store.lists[Lists::kRain].Reserve(kRainItems);
  for (uint32_t face = 0; face < Lists::kFaces; ++face)
    store.lists[Lists::LightFaceList(0, face)].Reserve(kSunFaceItems);
  store.lists[Lists::CascadeList()].Reserve(kCascadeItems);
}

// Must run before SetupCascades and SetupRainView, whose results it would otherwise wipe.
void DefaultPipelineParts::ClearLists(uint32_t viewCounter) {
  if (items_) items_->ClearForView(viewCounter);
  // A view without a sun or rain draws no cascade or rain mask of the last.
  cascades_.count = 0;
  cascades_.viewMask = 0;
  rain_.set = false;
}

// These masks belong to the thread stores and are separate from cascades_.viewMask, which
// ClearLists resets.
void DefaultPipelineParts::ClearCascadeMasks() {
  if (!items_) return;
  for (uint32_t t = 0; t < items_->Threads(); ++t) items_->ThreadStore(t).cascadeMask = 0;
}

void DefaultPipelineParts::ClearLights() {
  // Before Attach the light list starts its view from default facts. Afterwards the pipeline's
  // view record must already hold this view's camera and planes, as they are read here.
  LightViewFacts facts;
  if (pipeline_ != nullptr) {
    const PipelineViewRecord& view = pipeline_->View();
    facts.lightLevel = pipeline_->Desc().lightLevel;
    facts.camera = view.camera.Position();
    const RenderTarget* const target = pipeline_->Renderer().GetRenderTarget(0);
    // Without a bound target 0 the height is given as 0.
    facts.targetHeight = target != nullptr ? static_cast<float>(target->Height()) : 0;
    facts.planes = view.mainPlanes;
  }
  lights_.BeginView(facts);
}

// The shadow code looks for the sun at index 0, so it has to be registered after ClearLights and
// before other lights. The state is written into a member, so the light passed on outlives this
// call.
int32_t DefaultPipelineParts::AddSunLight(const ILight& sun) {
  sun_.state = SunState(sun);
  return lights_.AddLight(sun_, false);
}

uint32_t DefaultPipelineParts::SetupCascades(CascadeRequest& request) {
  // Without a camera or planes there is nothing to fit, and a zero count keeps an earlier set of
  // cascades from being taken for this view's.
  if (request.camera == nullptr || request.shadowPlanes == nullptr) {
    cascades_.count = 0;
    return 0;
  }
  PipelineMaterials& materials = CurrentPipelineMaterials();
  CascadeSetup setup;
  setup.sunDirection = request.sunDirection;
  setup.cascadeCount = request.cascadeCount;
  setup.mapSize = request.shadowMapSize;
  setup.aspect = materials.GetGlobalFloat(global_float::kAspect);
  setup.shadowDistance = materials.GetGlobalFloat(global_float::kShadowDistance);
  const std::array<float, 4>& c = request.clipPlane;
  const Plane clip{{c[0], c[1], c[2]}, c[3]};
  // Only the normal decides whether a plane exists: (0, 0, 1, 0) is a plane through the origin,
  // while (0, 0, 0, 5) counts as none.
  const bool hasClip = c[0] != 0 || c[1] != 0 || c[2] != 0;
  // Points at a local, so the set-up may use it only during the call below. That call is qualified
  // with ::zrn:: because the member of the same name would hide the free function.
  setup.clipPlane = hasClip ? &clip : nullptr;
  ::zrn::SetupCascades(cascades_, setup, PassCamera(*request.camera, setup.aspect),
                       *request.shadowPlanes, request.depthExtent);
  return cascades_.count;
}

void DefaultPipelineParts::SetupRainView(const RainRequest& request) {
  // Set before the camera test, so the cascade data gets the fall direction even when no rain view
  // can be made. The rain set-up below receives the direction as it came.
  cascades_.rainFall = request.fallDirection.Normalized();
  if (request.camera == nullptr) {
    rain_.set = false;
    return;
  }
  PipelineMaterials& materials = CurrentPipelineMaterials();
  RainSetup setup;
  setup.fall = request.fallDirection;
  setup.margin = request.depthMargin;
  setup.maskSize = request.maskSize;
  setup.divisor = request.divisor;
  setup.aspect = materials.GetGlobalFloat(global_float::kAspect);
  setup.shadowDistance = materials.GetGlobalFloat(global_float::kShadowDistance);
  ::zrn::SetupRainView(rain_, setup, PassCamera(*request.camera, setup.aspect));
}

// Queues one sort per layer, empty lists included. The other lists wait for ScheduleOtherSorts, so
// the two groups can be queued at different times.
void DefaultPipelineParts::ScheduleDepthTestedSorts(uint32_t thread, RenderThreads& threads) {
  if (!items_ || thread >= items_->Threads()) return;
  PipelineThreadData& store = items_->ThreadStore(thread);
  for (uint32_t layer = 0; layer < Lists::kLayers; ++layer)
    Schedule(threads, thread, store.lists[Lists::DepthTestedList(layer)]);
}

void DefaultPipelineParts::ScheduleOtherSorts(uint32_t thread, RenderThreads& threads) {
  if (!items_ || thread >= items_->Threads()) return;
  PipelineThreadData& store = items_->ThreadStore(thread);
  // The registered lights decide which face lists get sorted, so a light added after this call has
  // its lists left out.
  const std::span<const uint8_t> types = lights_.Types();
  for (uint32_t light = 0; light < types.size() && light < Lists::kLights; ++light) {
    // A point light sorts all its faces, any other type just face 0. A sun followed by one point
    // light thus queues 1 + kFaces light lists.
    const uint32_t faces = types[light] == LightState::kPoint ? Lists::kFaces : 1;
    for (uint32_t face = 0; face < faces; ++face)
      Schedule(threads, thread, store.lists[Lists::LightFaceList(light, face)]);
  }
  // The store's count may run past the lists that exist, so it is capped before it indexes them.
  const uint32_t combinations = std::min(store.combinationCount, Lists::kCombinations);
  for (uint32_t layer = 0; layer < Lists::kLayers; ++layer) {
    Schedule(threads, thread, store.lists[Lists::MainList(layer)]);
    for (uint32_t c = 0; c < combinations; ++c)
      Schedule(threads, thread, store.lists[Lists::LitList(layer, c)]);
    for (uint32_t slot = 0; slot < Lists::kSlots; ++slot)
      Schedule(threads, thread, store.lists[Lists::SlotList(layer, slot)]);
    Schedule(threads, thread, store.lists[Lists::UnslottedList(layer)]);
  }
  Schedule(threads, thread, store.lists[Lists::kRain]);
}

bool DefaultPipelineParts::SunCastsShadows() const {
  // The count is tested first because Record(0) needs an entry. A light 0 without the kGlobal
  // flag, whatever its type, does not count as a shadow-casting sun.
  return lights_.Count() > 0 && (lights_.Record(0).light.flags & LightState::kGlobal) != 0;
}

bool DefaultPipelineParts::HasSunShadowItems() const {
  if (!items_ || !SunCastsShadows()) return false;
  for (uint32_t t = 0; t < items_->Threads(); ++t)
    if (!items_->Store(t + 1).lists[Lists::CascadeList()].Empty()) return true;
  return false;
}

void DefaultPipelineParts::MergeAllSets() {
  // Must come after the threads have filed and sorted their items and before any pass that reads
  // Merged().
  if (!items_) return;
  items_->MergeAllSets(lights_.Types());
  // The cascades drawn are those some submitted caster asked for.
  cascades_.viewMask = items_->CascadeMask();
}

PassContext* DefaultPipelineParts::Context(uint32_t renderContext) {
  if (pipeline_ == nullptr) return nullptr;
  // The material side installed now, which a test or the start-up may
  // have changed since the last pass.
  // Braced: the record is an aggregate, which not every compiler builds
  // from parentheses.
  PassContext& context =
      context_.emplace(PassContext{pipeline_->Renderer(), CurrentPipelineMaterials(), PassTargets{},
                                   DrawContext{}, renderContext});
  context.targets = {pipeline_->DepthTarget().target, pipeline_->ShadowMaskTarget().target,
                     pipeline_->RainMaskTarget().target};
  context.draw.pipeline = pipeline_;
  context.draw.renderer = &pipeline_->Renderer();
  // Stores the function without calling it, so the scene colour is copied only if the drawing asks
  // for it.
  context.draw.sceneColour = {&GrabSceneColour, nullptr};
  return &context;
}

void DefaultPipelineParts::RenderDepthPass() {
  PassContext* const context = Context();
  if (context != nullptr && items_) ::zrn::RenderDepthPass(*context, items_->Merged());
}

void DefaultPipelineParts::RenderShadowPass(uint32_t light) {
  PassContext* const context = Context();
  // Only light 0 has a pass here; any other index returns without drawing.
  if (context == nullptr || !items_ || light != 0) return;
  ShadowPassInput input;
  input.cascadeList = &items_->Merged().lists[Lists::CascadeList()];
  input.sunCastsShadows = SunCastsShadows();
  input.shadowsDrawn = pipeline_->ShadowsDrawn();
  const ShadowMaps& maps = pipeline_->Shadows();
  // These are borrowed pointers, null for a cascade whose map does not exist. The pipeline's maps
  // keep ownership.
  for (size_t c = 0; c < input.maps.size(); ++c) input.maps[c] = maps.cascades[c].get();
  input.mapSize = pipeline_->Desc().shadowMapSize;
  input.rotation = ShadowRotation();
  input.viewValues = pipeline_->ViewValues();
  ::zrn::RenderShadowPass(*context, cascades_, input);
}

void DefaultPipelineParts::RenderRainMaskPass() {
  PassContext* const context = Context();
  if (context != nullptr && items_)
    ::zrn::RenderRainMaskPass(*context, rain_, items_->Merged().lists[Lists::kRain]);
}

void DefaultPipelineParts::DrawLayer(uint32_t layer, int32_t pass) {
  PassContext* const context = Context();
  // The layer indexes the list array, so it is checked before the list is looked up.
  if (context == nullptr || !items_ || layer >= Lists::kLayers) return;
  const MeshItemSet& list = items_->Merged().lists[LayerList(layer, pass)];
  DrawItemList(context->draw, LayerVariant(pass), static_cast<uint32_t>(pass), list, nullptr);
}

void DefaultPipelineParts::RenderLightListPass(uint32_t layer) {
  PassContext* const context = Context();
  // Unlike the other passes this one also needs the frame allocator, which CreateStores supplies
  // along with the stores.
  if (context == nullptr || !items_ || frameMemory_ == nullptr) return;
  LightPassInput input;
  input.lights = &lights_;
  input.merged = &items_->Merged();
  input.frameMemory = frameMemory_;
  const ShadowMaps& maps = pipeline_->Shadows();
  for (size_t i = 0; i < input.spotMaps.size(); ++i) input.spotMaps[i] = maps.spots[i].get();
  for (size_t i = 0; i < input.omniMaps.size(); ++i) input.omniMaps[i] = maps.omni[i].get();
  input.rotation = OmniShadowRotation();
  // The first spot map's width stands for the map size, or 0 when that map does not exist.
  input.mapSize = maps.spots[0] ? maps.spots[0]->Width() : 0;
  input.viewValues = pipeline_->ViewValues();
  ::zrn::RenderLightListPass(*context, layer, input);
}

void DefaultPipelineParts::DrawTexture(uint32_t context, Texture* texture,
                                       const TextureQuad& quad) {
  PassContext* const pass = Context(context);
  if (pass == nullptr) return;
  const TextureQuadOptions options{quad.linearFilter, quad.cubeFace, quad.sceneColour};
  // The scene colour is grabbed only for a quad that asks for it; otherwise a null texture is
  // passed on.
  Texture* const sceneColour =
      quad.sceneColour ? CurrentPipelineMaterials().GrabSceneColour() : nullptr;
  ::zrn::DrawTexture(*pass, texture, {quad.x0, quad.y0, quad.x1, quad.y1}, options, {},
                     sceneColour);
}

void DefaultPipelineParts::DrawTextureWithTransform(uint32_t context,
                                                    const std::array<float, 16>& matrix,
                                                    const std::array<float, 4>& vector,
                                                    Texture* texture, const TextureQuad& quad) {
  PassContext* const pass = Context(context);
  if (pass == nullptr) return;
  const TextureQuadOptions options{quad.linearFilter, quad.cubeFace, quad.sceneColour};
  // Follows the same rule as DrawTexture: no grab unless the quad's option is set.
  Texture* const sceneColour =
      quad.sceneColour ? CurrentPipelineMaterials().GrabSceneColour() : nullptr;
  ::zrn::DrawTextureWithTransform(*pass, matrix, vector, texture,
                                  {quad.x0, quad.y0, quad.x1, quad.y1}, options, {}, sceneColour);
}

void DefaultPipelineParts::DrawStencilDebug(uint32_t context) {
  PassContext* const pass = Context(context);
  if (pass == nullptr) return;
  // One preset per stencil bit, read from the pipeline at each call, so the debug view shows the
  // current settings.
  std::array<int32_t, DefaultPipeline::kStencilBits> presets{};
  for (uint32_t bit = 0; bit < presets.size(); ++bit)
    presets[bit] = pipeline_->StencilTestPreset(bit);
  ::zrn::DrawStencilDebug(*pass, presets, 0);
}

// Call it once per view, after the merge and before the lists are cleared, because the list sizes
// come from the merged store.
void DefaultPipelineParts::AddViewStatistics(PipelineStatistics& statistics) {
  if (!items_) return;
  auto& counters = statistics.counters;
  for (uint32_t t = 0; t < items_->Threads(); ++t) {
    PipelineThreadData& store = items_->ThreadStore(t);
    counters[kItemsCounter] += store.drawRecordCount;
    // The last counter is kept for the frame bytes. With nine counters, threads 0 to 4 use 3 to 7;
    // thread 5 would land on 8, so it adds to the total only.
    if (kFirstThreadCounter + t < counters.size() - 1)
      counters[kFirstThreadCounter + t] += store.drawRecordCount;
    // Reset once added, so the next view does not count these items again.
    store.drawRecordCount = 0;
  }
  const PipelineThreadData& merged = items_->Merged();
  // Relies on the light-face lists lying together, directly before the first depth-tested list.
  for (uint32_t list = Lists::kFirstLightFace; list < Lists::kFirstDepthTested; ++list)
    counters[kLightFaceCounter] += merged.lists[list].Count();
  // The layer counter takes in the main lists alone, without depth-tested, lit or slot lists.
  for (uint32_t layer = 0; layer < Lists::kLayers; ++layer)
    counters[kLayerCounter] += merged.lists[Lists::MainList(layer)].Count();
}

}  // namespace zrn
