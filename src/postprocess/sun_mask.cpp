/*
 * Draws a mask of the sun into a quarter-size target that several post-process effects can share.
 * An effect adds a render item carrying the mask material to a list; when that item is drawn, the
 * material class calls back into the effect, which asks the shared mask object for its target. The
 * taker for whom the target is newly created also fills it: sun disc at full size, downsize, blur,
 * accumulation. Each effect remembers whether it holds a use and gives it back after its own
 * rendering or on destruction, so takes and releases must stay paired.
 */
#include "src/postprocess/sun_mask.h"

#include <cmath>

#include "materials/material.h"
#include "materials/material_renderer.h"
#include "materials/material_system.h"
#include "src/base_world/camera.h"
#include "src/base_world/render_list.h"
#include "src/postprocess/effect_support.h"
#include "src/postprocess/god_rays_effect.h"
#include "src/postprocess/post_process_manager.h"
#include "src/render/pipeline/render_view.h"
#include "src/render/zrn_rendrendertarget.h"
#include "src/system/engine.h"

namespace zrn {

namespace {

// The intensity must be strictly above this, so a sun at exactly 0.01 gives no mask.
constexpr float kFaintestSun = 0.01f;
// Used both for the shared target and for the intermediate ones, whose sizes must agree. The
// division is by whole numbers: 1920 x 1080 gives 480 x 270, and a width of 1366 gives 341.
constexpr uint32_t kMaskDivisor = 4;
constexpr uint32_t kDepthTestRenderState = 14;
// List modes above this draw no sun mask.
constexpr int32_t kLastMaskListMode = 6;
constexpr uint32_t kSunMaskPassValue = 3;
constexpr int32_t kSunMaskLayer = 11;
// An AND mask, so it can clear pass bits but not set them: 0xffff becomes 0xfe91, which drops bits
// 1, 2, 3, 5, 6 and 8.
constexpr uint16_t kSunMaskPassBits = 0xfe91;
constexpr uint32_t kSunMaskClearedFlag = 1u << 21;

PixelRect RectOfSize(uint32_t width, uint32_t height) {
  return {0, 0, static_cast<float>(width), static_cast<float>(height)};
}

// Null without an engine, without the module, or when the module found is of another kind. The
// kind is checked before the static_cast, which checks nothing itself.
PostProcessManager* EngineManager() {
  Engine* const engine = GetEngine();
  if (engine == nullptr) return nullptr;
  Module* const found = engine->FindModule(PostProcessManager::kTypeInfo);
  return found != nullptr && found->IsKindOf(&PostProcessManager::kTypeInfo)
             ? static_cast<PostProcessManager*>(found)
             : nullptr;
}

}  // namespace

// False, with the output untouched, when the view or its camera is missing. The colour is copied
// without the light scale, while the intensity includes it: the weights add up to 1, so a diffuse
// colour of (1, 1, 1) under a scale of 2 gives intensity 2.
bool ReadSunView(const PostProcessView& view, SunView& out) {
  if (view.view == nullptr || view.camera == nullptr) return false;
  const ViewLighting& lighting = view.view->lighting;
  out.direction = {lighting.sunDirection[0], lighting.sunDirection[1], lighting.sunDirection[2]};
  // The sun's strength as the scene is lit with it: its diffuse colour's
  // luminance under the view's light scale.
  out.intensity = (0.3f * lighting.sunDiffuse[0] + 0.59f * lighting.sunDiffuse[1] +
                   0.11f * lighting.sunDiffuse[2]) *
                  lighting.lightScale;
  out.colour = {lighting.sunDiffuse[0], lighting.sunDiffuse[1], lighting.sunDiffuse[2]};
  const CameraParams& camera = *view.camera;
  out.rotation = camera.transform.orientation;
  out.farDistance = camera.farPlane;
  constexpr float kRadiansPerDegree = 3.14159265f / 180.0f;
  // The field of view is in degrees and is halved first: 90 gives tan(45 degrees) = 1. ProjectSun
  // applies the aspect to x alone, so this is the vertical field.
  out.tanHalfFov = std::tan(camera.fov * 0.5f * kRadiansPerDegree);
  out.aspect = view.width > 0 && view.height > 0 ? view.width / view.height : 1.0f;
  // The scale from a view-space slope to screen height, 1 / tan of the half angle; a zero tangent
  // falls back to 1 instead of dividing by zero.
  out.projectionParam = out.tanHalfFov != 0 ? 1.0f / out.tanHalfFov : 1.0f;
  return true;
}

// Finds where the sun stands on the screen. The light direction points away from the sun, so it is
// negated to reach the sun's side. The eye's position is not used, and the far distance cancels
// out in the divisions below, so moving the camera without turning it leaves the sun in place.
SunScreen ProjectSun(const SunView& sun) {
  SunScreen screen;
  const Vector3 world = sun.direction * -sun.farDistance;
  const Vector3 local = sun.rotation.Transform(world);
  // A sun behind the camera must be dropped here, since dividing by a negative z would mirror it
  // onto the screen. The negated comparisons also reject NaN. A sun in front but outside the
  // screen's edges still counts as visible, with x or y beyond -1 to 1.
  if (!(local.z > 0) || !(sun.intensity > kFaintestSun) || sun.tanHalfFov <= 0 || sun.aspect <= 0)
    return screen;
  screen.visible = true;
  screen.x = local.x / (local.z * sun.tanHalfFov * sun.aspect);
  screen.y = local.y / (local.z * sun.tanHalfFov);
  // From -1..1 with y up to texture coordinates with v down. With local (1, 1, 2), a tangent of
  // 0.5 and an aspect of 2, x = 0.5 and y = 1, so u = 0.75 and v = 0, the top edge.
  screen.u = (screen.x + 1) * 0.5f;
  screen.v = 0.5f - screen.y * 0.5f;
  return screen;
}

PostProcessEffectWithSunMask::PostProcessEffectWithSunMask() {
  if (PostProcessManager* const manager = EngineManager()) {
    // The first god-rays effect's mask, whichever effect asks.
    if (auto* const first = static_cast<PostProcessEffectWithSunMask*>(
            manager->FindEffectOfType(&GodRaysEffect::kTypeInfo)))
      sunMask_ = first->sunMask_;
  }
  // Reached with no mask when no god-rays effect was found or it has none yet, as for the first
  // one built. The pointer is shared, so the mask outlives whichever effect made it while another
  // still holds it.
  if (sunMask_ == nullptr) sunMask_ = std::make_shared<SunMaskRT>();
}

// Covers an effect destroyed between drawing the mask and AfterRender; its use would otherwise
// stay counted in a mask that other effects may still hold.
PostProcessEffectWithSunMask::~PostProcessEffectWithSunMask() {
  GiveSunMaskBack();
}

// The negative row is rejected before the cast to unsigned, which would turn -1 into a huge index.
void PostProcessEffectWithSunMask::CollectRenderItems(RenderList* list, int32_t row, bool enabled) {
  if (listMode_ == kListWithoutPostProcessItems || !enabled || sunMask_ == nullptr ||
      list == nullptr || row < 0 || static_cast<uint32_t>(row) >= list->PassCount())
    return;
  Material* const mask = sunMask_->MaskMaterial();
  if (mask == nullptr) return;
  const size_t before = list->Pass(static_cast<uint32_t>(row)).items.size();
  AddRenderItem(list, row, listMode_, mask, kSunMaskSortValue);
  const auto& items = list->Pass(static_cast<uint32_t>(row)).items;
  // AddRenderItem may add nothing, and then the last item belongs to someone else. The stage is
  // therefore written only when the list has grown.
  if (items.size() > before) items.back()->state[0] = kSunMaskItemStage;
}

// The flag allows one Release for each successful RenderSunMask, so AfterRender followed by the
// destructor does not release twice.
void PostProcessEffectWithSunMask::GiveSunMaskBack() const {
  if (sunMaskUsed_ && sunMask_ != nullptr) {
    sunMask_->Release();
    sunMaskUsed_ = false;
  }
}

void PostProcessEffectWithSunMask::AfterRender(int32_t, const PostProcessView&, int32_t, BaseWorld*,
                                               void*, Material*) {
  GiveSunMaskBack();
}

// Takes at most one use until it is given back, however often the item is drawn. The flag is set
// only when a target came back, because a failed Render leaves no use to return. The mask takes
// the frame copy's format, or the default without a copy, and the size of the current viewport.
void PostProcessEffectWithSunMask::RenderSunMask(int32_t context, const PostProcessView& view) {
  if (sunMaskUsed_ || sunMask_ == nullptr) return;
  MaterialRenderer* const renderer = EffectRenderer();
  Texture* const frameCopy = FrameCopy();
  const uint32_t format = frameCopy != nullptr ? frameCopy->Format() : SunMaskRT::kDefaultFormat;
  const PassFrame frame = FrameOf(view, renderer, context);
  if (sunMask_->Render(context, view, *this, static_cast<uint32_t>(frame.viewport.w),
                       static_cast<uint32_t>(frame.viewport.h), format) != nullptr)
    sunMaskUsed_ = true;
}

SunMaskRT::~SunMaskRT() {
  ReleaseMaterial();
}

// Gives back both things SetMaterial took, the use first, while the reference still keeps the
// material alive. Clearing the pointer makes a second call harmless.
void SunMaskRT::ReleaseMaterial() {
  if (maskMaterial_ == nullptr) return;
  maskMaterial_->ReleaseUse();
  maskMaterial_->Release();
  maskMaterial_ = nullptr;
}

// Names are compared by pointer and then by Id before anything is released, so setting the same
// resource again does not drop and refetch the material.
void SunMaskRT::SetMaterial(const ResourceName& resource) {
  if (resource.Get() == maskResource_.Get() ||
      (!resource.IsNull() && !maskResource_.IsNull() && resource.Id() == maskResource_.Id()))
    return;
  ReleaseMaterial();
  IMaterialSystem* const system = IMaterialSystem::Current();
  Material* const made =
      system != nullptr && !resource.IsNull() ? system->GetMaterial(resource, 0, true) : nullptr;
  if (made == nullptr) return;
  made->AcquireUse();
  maskMaterial_ = made;
  maskResource_ = resource;
}

// Ignores the requested size and draws nothing: it hands out whatever target is currently held, or
// null without a mask material.
RenderTarget* SunMaskRT::GetTexture(uint32_t, uint32_t) const {
  return maskMaterial_ != nullptr ? Held() : nullptr;
}

// Without a material it returns before Acquire, so no use is counted and the caller must not
// release one. Otherwise a non-null result means the caller owes one Release.
RenderTarget* SunMaskRT::Render(int32_t context, const PostProcessView& view,
                                PostProcessEffectWithSunMask& effect, uint32_t width,
                                uint32_t height, uint32_t format) {
  if (maskMaterial_ == nullptr) return nullptr;
  bool created = false;
  const CachedTargetHandle handle =
      Acquire(format, width / kMaskDivisor, height / kMaskDivisor, width, height, 0, created);
  if (handle.target == nullptr) {
    // No target to share: the use is not counted, or the next frame's
    // target would never go back to the cache.
    PPSharedRenderTarget::Release();
    return nullptr;
  }
  // Somebody else's use already created the target, so this taker shares it and skips the drawing.
  if (!created) return handle.target;
  // Counts attempts: it rises even when DrawMask leaves early, for example with the sun behind the
  // camera.
  ++drawCount_;
  if (MaterialRenderer* const renderer = EffectRenderer())
    DrawMask(*renderer, context, view, effect, handle.target, width, height, format);
  return handle.target;
}

// The chain is full, reduced, blurred, target. Each step reads one texture and writes another, as
// a texture cannot be sampled while it is being rendered to.
void SunMaskRT::DrawMask(MaterialRenderer& renderer, int32_t context, const PostProcessView& view,
                         PostProcessEffectWithSunMask& effect, RenderTarget* target, uint32_t width,
                         uint32_t height, uint32_t format) {
  const auto* const shaders = dynamic_cast<const MatSunMask*>(maskMaterial_->GetClass());
  if (shaders == nullptr) return;
  const MatSunMask::Rows& rows = MatSunMask::RowsOf();
  // The pass's states but the depth state.
  const uint32_t depthState = renderer.DepthState(context);
  const uint32_t stencil = renderer.StencilReference(context);
  PostProcessEffect::BeginPass(renderer, context);
  renderer.SetRasterValues(context, depthState, stencil);
  renderer.SetRenderState(context, kDepthTestRenderState, 0);

  SunView sun;
  if (!ReadSunView(view, sun)) return;
  const SunScreen screen = ProjectSun(sun);
  if (!screen.visible) return;

  renderer.SetRasterValues(context, renderer.DepthModeState(DepthMode::kTest), 0);
  renderer.SetViewport(context, 0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height), 0,
                       1);
  HeldTarget full(PostProcessEffect::AcquireTarget(format, width, height, width, height, 0));
  const PixelRect fullRect = RectOfSize(width, height);
  float vertex[12] = {};
  FillScreenConstants(vertex, static_cast<float>(width), static_cast<float>(height), fullRect,
                      fullRect, 1, 1, nullptr);
  // The last of the three four-float rows is written after FillScreenConstants, so the sun's
  // values are what the shader receives there. These are the -1..1 screen coordinates; the later
  // pixel constants use u and v instead.
  vertex[8] = screen.x;
  vertex[9] = screen.y;
  vertex[10] = sun.projectionParam;
  vertex[11] = maskMaterial_->GetParamFloat(rows.sunSize, 0.2f);
  renderer.SetConstants(context, 1, 2, vertex, 3);
  const TextureEntry* const entry = maskMaterial_->GetParamTexture(rows.sunMask, nullptr, nullptr);
  renderer.SetPixelTexture(context, 0, entry != nullptr ? entry->texture : nullptr);
  SetSampler(renderer, context, 0, AddressMode::kClamp, SamplerFilterKind::kTrilinear);
  // The target is cleared and popped even when a shader is missing, so the later passes then read
  // an empty mask instead of old contents.
  renderer.PushTarget(context, full.Get());
  renderer.ClearTarget(context, 0);
  if (shaders->Shader(MatSunMask::kMaskVertex) != nullptr &&
      shaders->Shader(MatSunMask::kMaskPixel) != nullptr) {
    renderer.SetShaders(context, shaders->Shader(MatSunMask::kMaskVertex),
                        shaders->Shader(MatSunMask::kMaskPixel));
    renderer.DrawQuad(context);
  }
  renderer.PopTarget(context);

  const uint32_t quarterWidth = width / kMaskDivisor;
  const uint32_t quarterHeight = height / kMaskDivisor;
  const PixelRect quarterRect = RectOfSize(quarterWidth, quarterHeight);
  effect.BindScreenTriangles(renderer, context, shaders->SharedDeclaration());
  auto reduced = std::make_unique<HeldTarget>(
      PostProcessEffect::AcquireTarget(format, quarterWidth, quarterHeight, width, height, 0));
  effect.Downsize(renderer, context, *shaders, full.Get(), reduced->Get(), kMaskDivisor, fullRect,
                  quarterRect, 0, true, nullptr);
  renderer.SetRasterValues(context, 0, 0);

  HeldTarget blurred(
      PostProcessEffect::AcquireTarget(format, quarterWidth, quarterHeight, width, height, 0));
  float screenConstants[36] = {};
  FillScreenConstants(screenConstants, quarterRect.w, quarterRect.h, quarterRect, quarterRect, 1, 1,
                      nullptr);
  renderer.SetConstants(context, 1, 2, screenConstants, 9);
  // Two rows of four, the last two floats being padding. The material's intensity scales the sun's
  // own and is not clamped: 0.8 with a sun of 1.5 gives 1.2. The fallback values repeat the
  // defaults declared in the MatSunMask constructor, so change both together.
  const float pixel[8] = {screen.u,
                          screen.v,
                          maskMaterial_->GetParamFloat(rows.intensity, 0.8f) * sun.intensity,
                          sun.projectionParam,
                          maskMaterial_->GetParamFloat(rows.verticalStreak, 0.75f),
                          maskMaterial_->GetParamFloat(rows.diagonalStreak, 0.6f),
                          0,
                          0};
  renderer.SetConstants(context, 0, 0, pixel, 2);
  // Draws one full-screen step. Push and pop stay balanced when a shader is missing; that step
  // then just draws nothing.
  const auto pass = [&](Texture* source, RenderTarget* into, MatSunMask::ShaderSlot which) {
    renderer.SetPixelTexture(context, 0, source);
    SetSampler(renderer, context, 0, AddressMode::kClamp, SamplerFilterKind::kLinear);
    renderer.PushTarget(context, into);
    RendererShader* const vertexShader = shaders->Shader(MatSunMask::kScreenVertex);
    if (vertexShader != nullptr && shaders->Shader(which) != nullptr) {
      renderer.SetShaders(context, vertexShader, shaders->Shader(which));
      renderer.DrawQuad(context);
    }
    renderer.PopTarget(context);
  };
  pass(reduced->Get(), blurred.Get(), MatSunMask::kBlur);
  // Only this last step writes the shared target, the one the effects receive.
  pass(blurred.Get(), target, MatSunMask::kAccumulation);
  MarkFrameCopyStale();
}

// Static, so every instance shares the row numbers. The constructor fills them; DrawMask reads
// them after finding a MatSunMask as the material's class, so they are set by then.
MatSunMask::Rows MatSunMask::rows_{};

MatSunMask::MatSunMask(IMaterialSystem& owner) : MatPostprocess(owner) {
  const auto floatRow = [this](const char* name, const char* range, const char* value,
                               const char* tooltip) {
    return AddParameter(MaterialVarDef(1, 0, name, 4, value, "slider", range, tooltip));
  };
  rows_.intensity = floatRow("Intensity", "0 1 0.0005", "0.8", "Intensity of god rays effect");
  rows_.sunSize = floatRow("SunSize", "0 1 0.0005", "0.2", "Size of sun disc");
  rows_.verticalStreak = floatRow("VerticalStreakIntensity", "0 5 0.0005", "0.75",
                                  "Intensity of vertical sun streaks");
  rows_.diagonalStreak =
      floatRow("DiagonalStreakIntensity", "0 5 0.0005", "0.6", "Intensity of diagonal sun streaks");
  rows_.sunMask = AddParameter(MaterialVarDef(9, 16, "SunMask", 0, "", "texture", nullptr,
                                              "Sun Mask defining god rays effect"));
}

MatSunMask::~MatSunMask() {
  for (auto shader = shaders_.rbegin(); shader != shaders_.rend(); ++shader) ReleaseShader(*shader);
}

// The shared declaration and downsize shaders serve the effect's BindScreenTriangles and Downsize
// calls in DrawMask, which receive them through this class.
void MatSunMask::CreateShaders() {
  LoadSharedShaders(kSharedDeclaration | kSharedDownsize | kSharedFilter | kSharedScreenSpace);
  Load(shaders_[kMaskVertex], "postprocess/vs_GodraysMask", 3, "OUT_TEX", "2");
  Load(shaders_[kMaskPixel], "postprocess/ps_GodraysMask", 4, nullptr, nullptr);
  Load(shaders_[kBlur], "postprocess/ps_GodraysBlur", 4, nullptr, nullptr);
  Load(shaders_[kAccumulation], "postprocess/ps_GodraysAccumulation", 4, nullptr, nullptr);
  Load(shaders_[kScreenVertex], "postprocess/vs_Screenspace2", 3, "OUT_TEX", "1");
}

// A texture already set in the material is kept; the black one fills an empty slot, with a
// reference added before it is handed over. Sort group, bias, pass mask and flags are overwritten
// whatever the material held.
void MatSunMask::FillDefaults(Material& material) {
  MatPostprocess::FillDefaults(material);
  if (material.Value(rows_.sunMask) == nullptr) {
    if (Texture* const black = Owner().VariableTexture(kMvBlackTexture)) {
      black->AddRef();
      material.SetParamTexture(rows_.sunMask, black, 0);
    }
  }
  material.SetSortGroup(kSunMaskPassValue);
  material.SetSortBias(kSunMaskLayer);
  material.SetPassMask(static_cast<uint16_t>(material.PassMask() & kSunMaskPassBits));
  material.SetFlags(material.GetFlags() & ~kSunMaskClearedFlag);
}

// List mode 6 still draws, 7 does not. The extra bytes are read as a PostProcessItemRecord without
// a check, so every item using this material must carry one. An owner that is null or has no sun
// mask is skipped by the dynamic_cast; the const_cast is needed because RenderSunMask changes the
// effect.
void MatSunMask::DrawItem(int32_t context, const PostProcessView& view, const RenderItem& item,
                          int32_t listMode) const {
  if (listMode > kLastMaskListMode || item.extra == nullptr) return;
  const auto* const record = static_cast<const PostProcessItemRecord*>(item.extra);
  auto* const effect =
      dynamic_cast<PostProcessEffectWithSunMask*>(const_cast<PostProcessEffect*>(record->owner));
  if (effect != nullptr) effect->RenderSunMask(context, view);
}

}  // namespace zrn
