/*
 * Shows a world's camera view inside a widget and collects the drawing of a widget subtree in a
 * texture. RenderTargetWidget::Draw renders straight into the current target when rate and scale
 * are plain, and otherwise through RenderOffscreen, which keeps a target between frames and
 * refreshes it on a counter. RTTextureWidget spreads its work over BeginDraw, Draw and EndDraw:
 * the first decides whether to draw, the second pushes the target, the third pops it, with pushed_
 * carrying the state between them. Rendering and target changes disturb the widget drawing state,
 * so BeginDraw of the render interface is called again after them.
 */
#include "widgets/render_target_widgets.h"

#include <algorithm>
#include <cmath>

#include "src/base_world/base_world.h"
#include "src/render/zrn_renderer.h"
#include "src/render/zrn_rendrendertarget.h"
#include "src/render/zrn_rendstate.h"
#include "src/system/containers/base_container.h"
#include "widgets/widget_manager.h"
#include "widgets/widget_render_interface.h"

namespace zrn {

const TypeInfo RenderTargetWidget::kTypeInfo{"RenderTargetWidget"};
const TypeInfo RTTextureWidget::kTypeInfo{"RTTextureWidget"};
const TypeInfo RenderTargetWidgetClass::kTypeInfo{"RenderTargetWidgetClass"};
const TypeInfo RTTextureWidgetClass::kTypeInfo{"RTTextureWidgetClass"};

namespace {

// The renderer's values for a widget's targets.
constexpr uint32_t kWidgetTargetFlags = 128;
constexpr uint32_t kTextureTargetFormat = 87;
constexpr uint32_t kFallbackColourFormat = 87;

// The fallback is one static object shared by all widgets. That works because its methods keep
// nothing between calls and ask for the current renderer each time.
WidgetWorldRenderer& DefaultWorldRenderer(const Widget& widget) {
  if (const WidgetManager* const manager = widget.GetManager()) {
    if (WidgetWorldRenderer* const installed = manager->GetWorldRenderer()) return *installed;
  }
  static CurrentWorldRenderer current;
  return current;
}

// The kind is checked before the static_cast, so a texture that is not a render target gives null
// instead of a wrongly typed pointer.
RenderTarget* AsRenderTarget(Texture* texture) {
  return texture != nullptr && texture->IsKindOf(&RenderTarget::kTypeInfo)
             ? static_cast<RenderTarget*>(texture)
             : nullptr;
}

// The C++ remainder takes the sign of the dividend: -1 % 4 is -1, which becomes 3 here. The
// divisor must be positive.
uint32_t PositiveModulo(int32_t value, int32_t divisor) {
  const int32_t rest = value % divisor;
  return static_cast<uint32_t>(rest < 0 ? rest + divisor : rest);
}

// Widget drawing goes on after a world render, so its state is begun again first and the clip
// rectangle of this draw is set after that.
void ResumeWidgetDrawing(const WidgetDrawContext& draw) {
  if (draw.renderInterface == nullptr) return;
  draw.renderInterface->BeginDraw();
  draw.renderInterface->SetClipRect(draw.clip);
}

}  // namespace

// ---- The current renderer ---------------------------------------------------------------------

TextureRef CurrentWorldRenderer::CreateTarget(uint32_t width, uint32_t height, uint32_t format,
                                              uint32_t flags, const char* name) {
  IRenderer* const renderer = CurrentRenderer();
  if (renderer == nullptr) return {};
  // The new target takes over the depth format of the target drawn into now, or 0 when there is
  // none.
  RenderTarget* const current = renderer->GetRenderTarget(0);
  const uint32_t depth = current != nullptr ? current->DepthFormat() : 0;
  return TextureRef::Adopt(
      renderer->CreateRenderTarget(width, height, format, depth, 0, flags, 0, name));
}

uint32_t CurrentWorldRenderer::CurrentFormat() {
  IRenderer* const renderer = CurrentRenderer();
  const RenderTarget* const current = renderer != nullptr ? renderer->GetRenderTarget(0) : nullptr;
  return current != nullptr ? current->Format() : kFallbackColourFormat;
}

void CurrentWorldRenderer::Clear(const WidgetRect* rect) {
  IRenderer* const renderer = CurrentRenderer();
  if (renderer == nullptr) return;
  const uint32_t all = kClearDepth | kClearStencil | kClearColour;
  if (rect == nullptr) {
    renderer->Clear(0, all, nullptr, 0, 1.0f, 0);
    return;
  }
  // The right and bottom edges are truncated from the sums, not from the sizes: x 10.6 and w 5.6
  // clear 10 to 16. A neighbour starting at 16.2 then starts at 16 too, without a gap or overlap.
  const GpuRect area{static_cast<int32_t>(rect->x), static_cast<int32_t>(rect->y),
                     static_cast<int32_t>(rect->x + rect->w),
                     static_cast<int32_t>(rect->y + rect->h)};
  renderer->Clear(0, all, &area, 0, 1.0f, 0);
}

void CurrentWorldRenderer::PushTarget(Texture& target) {
  IRenderer* const renderer = CurrentRenderer();
  // A texture that is no render target is still pushed, as null, so the number of pushes keeps
  // matching the number of PopTarget calls.
  if (renderer != nullptr) renderer->PushRenderTarget(0, AsRenderTarget(&target), 0, 0, 0);
}

void CurrentWorldRenderer::PopTarget() {
  if (IRenderer* const renderer = CurrentRenderer()) renderer->PopRenderTarget(0);
}

bool CurrentWorldRenderer::RenderWorld(BaseWorld& world, int32_t camera,
                                       const WidgetRect& viewport) {
  IRenderer* const renderer = CurrentRenderer();
  RenderTarget* target = nullptr;
  if (renderer != nullptr) {
    StateViewport area;
    // Negative values are raised to 0 before the cast, because converting a negative float to an
    // unsigned integer is undefined.
    area.left = static_cast<uint32_t>(std::max(viewport.x, 0.0f));
    area.top = static_cast<uint32_t>(std::max(viewport.y, 0.0f));
    area.width = static_cast<uint32_t>(std::max(viewport.w, 0.0f));
    area.height = static_cast<uint32_t>(std::max(viewport.h, 0.0f));
    renderer->SetViewport(0, area);
    // Read after the viewport is set and passed on explicitly; without a renderer the world is
    // asked to render with a null target.
    target = renderer->GetRenderTarget(0);
  }
  // An empty camera slot renders nothing.
  return world.RenderCamera(target, camera);
}

// ---- The world view ---------------------------------------------------------------------------

RenderTargetWidgetClass::RenderTargetWidgetClass() {
  // The defaults given here are repeated as fallbacks in LoadProperties. Change both together, or
  // a widget without the property behaves differently from what the attribute announces.
  AddAttribute(kPropertyInt, "camera", "Camera ID", "editbox", "0", "0 31 1");
  AddAttribute(kPropertyInt, "refresh", "Limit refresh to n-th frame", "editbox", "0", "0 255 1");
  AddAttribute(kPropertyInt, "offset", "Initial frame", "editbox", "-1", "-1 255 1");
  AddAttribute(kPropertyFloat, "xscale", "Resolution scale", "editbox", "1", "0.00390625 256");
  AddAttribute(kPropertyFloat, "yscale", "Resolution scale", "editbox", "1", "0.00390625 256");
  AddAttribute(kPropertyBool, "filter", "", "checkbox", "false");
}

const TypeInfo* RenderTargetWidget::GetClassType() const {
  return &RenderTargetWidgetClass::kTypeInfo;
}

WidgetWorldRenderer& RenderTargetWidget::Renderer() const {
  return worldRenderer_ != nullptr ? *worldRenderer_ : DefaultWorldRenderer(*this);
}

void RenderTargetWidget::LoadProperties(const BaseContainer& source) {
  Widget::LoadProperties(source);
  cameraIndex_ = source.GetInt("camera", 0);
  // Clamped before the cast, since -1 would otherwise become 4294967295 and the view would hardly
  // ever refresh.
  refresh_ = static_cast<uint32_t>(std::max(source.GetInt("refresh", 0), 0));
  if (refresh_ > 1) {
    int32_t phase = source.GetInt("offset", -1);
    // Without an offset, widgets take consecutive phases, so that views with the same rate do not
    // all render in the same frame. At refresh 4 four widgets loaded in a row start at four
    // different counts. The modulo keeps the value within a non-negative int32_t when the shared
    // counter grows large.
    if (phase < 0) phase = static_cast<int32_t>(nextPhase_.fetch_add(1) % 0x7FFFFFFFu);
    frameCounter_ = static_cast<uint32_t>(phase) % refresh_;
  }
  resolutionScale_ = {source.GetFloat("xscale", 1.0f), source.GetFloat("yscale", 1.0f)};
  // The flag is the inverse of the property: a missing or false "filter" sets NOFILTER.
  if (!source.GetBool("filter", false)) SetFlags(NOFILTER, false);
}

// This also drops a renderer installed on the widget, so SetWorldRenderer has to be called after
// SetWorld, not before.
void RenderTargetWidget::SetWorld(BaseWorld* world, int32_t camera) {
  world_ = world;
  cameraIndex_ = camera;
  worldRenderer_ = nullptr;
}

void RenderTargetWidget::SetRefresh(int32_t refresh, int32_t offset) {
  refresh_ = static_cast<uint32_t>(std::max(refresh, 0));
  // The test keeps a zero divisor away from PositiveModulo. An offset of -1 at refresh 4 gives 3,
  // which makes the next offscreen draw render; an offset of 0 makes the fourth one render.
  frameCounter_ = refresh > 0 ? PositiveModulo(offset, refresh) : 0;
}

void RenderTargetWidget::SetResolutionScale(float x, float y) {
  const auto clamp = [](float value) {
    // NaN takes the smallest scale rather than reaching the target size.
    return value >= kSmallestScale ? std::min(value, kLargestScale) : kSmallestScale;
  };
  resolutionScale_ = {clamp(x), clamp(y)};
}

bool RenderTargetWidget::RenderOffscreen(WidgetWorldRenderer& renderer, BaseWorld& world,
                                         const WidgetRect& rect) {
  // Whole pixels from 1 to 65536: a width of 300 at scale 0.5 gives 150, and 3 at 0.25 gives 1.
  // NaN fails the comparison and gives 1 as well, so the cast only sees values in range.
  const auto side = [](float size, float scale) {
    const float scaled = std::trunc(size * scale);
    return scaled >= 1.0f ? static_cast<uint32_t>(std::min(scaled, 65536.0f)) : 1u;
  };
  const uint32_t width = side(rect.w, resolutionScale_[0]);
  const uint32_t height = side(rect.h, resolutionScale_[1]);
  Texture* target = renderTarget_.Get();
  if (target == nullptr || target->Width() != width || target->Height() != height) {
    // The old target is let go before the new one is made, so this widget does not hold both at
    // once. If creation fails the reference stays empty and the next draw tries again.
    renderTarget_.Reset();
    renderTarget_ = renderer.CreateTarget(width, height, renderer.CurrentFormat(),
                                          kWidgetTargetFlags, "WidgetRenderTarget");
    target = renderTarget_.Get();
    if (target == nullptr) return false;
  }
  // Counting comes before the test, so refresh 0 and 1 render at each call. With refresh 3 and a
  // counter of 0 the calls count 1, 2, 3 and the third renders; the calls between leave the last
  // picture in the target.
  if (++frameCounter_ >= refresh_) {
    frameCounter_ = 0;
    renderer.PushTarget(*target);
    // The viewport starts at 0,0 because it is relative to the offscreen target, not to the
    // widget's place on screen.
    renderer.RenderWorld(world, cameraIndex_,
                         {0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)});
    renderer.PopTarget();
  }
  return true;
}

void RenderTargetWidget::Draw(void* context) {
  auto* const draw = static_cast<WidgetDrawContext*>(context);
  if (draw == nullptr) return;
  const WidgetRect rect = GetRect();
  WidgetWorldRenderer& renderer = Renderer();
  // A world that went away is no world, and a world rendering already
  // cannot render again inside itself.
  BaseWorld* const world = world_ != nullptr && IsKnownWorld(world_) ? world_ : nullptr;
  // The nesting test stops a recursion: a world whose own scene shows this widget would otherwise
  // start rendering itself again.
  if (world == nullptr || world->RenderNesting() > 0) {
    renderer.Clear(&rect);
    return;
  }
  // Comparing floats exactly is fine here, as 1.0f is stored unchanged by the setters. Any other
  // scale, or a refresh of 2 or more, needs a target that outlives the frame.
  const bool direct = refresh_ < 2 && resolutionScale_[0] == 1.0f && resolutionScale_[1] == 1.0f;
  if (direct) {
    renderer.RenderWorld(*world, cameraIndex_,
                         {std::max(rect.x, 0.0f), std::max(rect.y, 0.0f), rect.w, rect.h});
  } else {
    if (!RenderOffscreen(renderer, *world, rect)) return;
    if (draw->renderInterface != nullptr) {
      // The target is drawn over the whole widget rectangle, which undoes the resolution scale:
      // 150 rendered pixels cover a widget 300 wide.
      draw->renderInterface->DrawImage(renderTarget_.Get(), nullptr, 0xFFFFFFFFu,
                                       GetFlags() & NOFILTER, rect);
    }
  }
  ResumeWidgetDrawing(*draw);
}

// ---- The subtree drawn into a texture -------------------------------------------------------

RTTextureWidgetClass::RTTextureWidgetClass() {
  AddAttribute(kPropertyBool, "render always", "force render always", "checkbox", "false");
  AddAttribute(kPropertyBool, "noclear", "no clear old render", "checkbox", "false");
}

const TypeInfo* RTTextureWidget::GetClassType() const {
  return &RTTextureWidgetClass::kTypeInfo;
}

WidgetWorldRenderer& RTTextureWidget::Renderer() const {
  return worldRenderer_ != nullptr ? *worldRenderer_ : DefaultWorldRenderer(*this);
}

void RTTextureWidget::LoadProperties(const BaseContainer& source) {
  Widget::LoadProperties(source);
  if (source.GetBool("render always", false)) SetFlags(RENDER_ALWAYS, false);
  if (source.GetBool("noclear", false)) SetFlags(NOCLEAR, false);
}

// Asking for the texture is what keeps it up to date. The picture returned is that of the last
// draw; the request set here makes the next BeginDraw answer true, so a subtree nobody asks for is
// not redrawn unless RENDER_ALWAYS is set.
Texture* RTTextureWidget::GetRenderTexture() {
  SetFlags(kRedrawRequest, false);
  return renderTarget_.Get();
}

bool RTTextureWidget::BeginDraw(void* /*context*/) {
  if ((GetFlags() & kRedrawRequest) != 0) {
    // Taking the request back here means one request pays for one draw, however often
    // GetRenderTexture was called before it.
    ClearFlags(kRedrawRequest);
    return true;
  }
  return (GetFlags() & RENDER_ALWAYS) != 0;
}

void RTTextureWidget::Draw(void* context) {
  auto* const draw = static_cast<WidgetDrawContext*>(context);
  // Reset before the first return, so that a Draw that gives up early does not leave EndDraw
  // popping a target this widget did not push.
  pushed_ = false;
  if (draw == nullptr) return;
  // The target follows the widget's size in whole pixels. A held one of another size is dropped,
  // and the creation below then serves both the first draw and a resize.
  const auto [w, h] = GetSize();
  const auto side = [](float size) {
    return size >= 1.0f ? static_cast<uint32_t>(std::min(std::trunc(size), 65536.0f)) : 1u;
  };
  const uint32_t width = side(w);
  const uint32_t height = side(h);
  const Texture* const held = renderTarget_.Get();
  if (held != nullptr && (held->Width() != width || held->Height() != height))
    renderTarget_.Reset();
  WidgetWorldRenderer& renderer = Renderer();
  if (!renderTarget_) {
    renderTarget_ = renderer.CreateTarget(width, height, kTextureTargetFormat, kWidgetTargetFlags,
                                          GetClassName());
    // Without a target the subtree draws where it would anyway.
    if (!renderTarget_) return;
  }
  // The target stays pushed when Draw returns, so that what is drawn before EndDraw lands in the
  // texture.
  renderer.PushTarget(*renderTarget_);
  pushed_ = true;
  // With NOCLEAR the earlier picture stays and the new drawing is laid over it.
  if ((GetFlags() & NOCLEAR) == 0) renderer.Clear(nullptr);
  if (draw->renderInterface != nullptr) draw->renderInterface->BeginDraw();
}

void RTTextureWidget::EndDraw(void* context) {
  if (!pushed_) return;
  pushed_ = false;
  // The renderer is looked up again here, so the one installed on the widget or manager must not
  // change between Draw and EndDraw, or the pop goes to another renderer than the push.
  Renderer().PopTarget();
  auto* const draw = static_cast<WidgetDrawContext*>(context);
  if (draw != nullptr && draw->renderInterface != nullptr) draw->renderInterface->BeginDraw();
}

}  // namespace zrn
