#pragma once
// The widget render interface: the one way widgets reach the renderer. It
// keeps the widget drawing state (transform, viewport, clip, colours),
// chooses the widget material's shader variants and issues the draws; a
// draw context batches image quads and lines into one vertex array.
//
// The interface works over a render back end, the few renderer calls it
// needs. The dedicated server has no renderer: its widget manager holds an
// interface over the null back end and nothing is drawn; tests use a
// recording back end.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "widgets/widget.h"

namespace zrn {

class ImageSet;
class Texture;
struct ImageRecord;

// A quad or line vertex: 20 bytes.
struct WidgetVertex {
  float x, y;
  uint32_t color;
  float u, v;
};
static_assert(sizeof(WidgetVertex) == 20);

// A text vertex: 16 bytes, the texture corner packed as v << 16 | u in
// units of 1 / 32767.
struct WidgetTextVertex {
  float x, y;
  uint32_t color;
  uint32_t uv;
};
static_assert(sizeof(WidgetTextVertex) == 16);

struct WidgetQuad {
  float x0, y0, x1, y1;
  float uMin, vMin, uMax, vMax;
  uint32_t color;
};

// Texture coordinates of the corners top-left, top-right, bottom-right and
// bottom-left, as (u, v) pairs.
using WidgetTextureCorners = std::array<float, 8>;

struct WidgetViewport {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
};

// Blend states of the back end.
enum class WidgetBlend : int32_t { kOpaque = 0, kBlend = 1, kAdditive = 2, kOther = 3 };

// The shader switches of the widget material's programs.
enum WidgetShaderSwitch : uint32_t {
  kShaderTexture = 1,
  kShaderVertexColor = 2,
  kShaderClip = 4,
  kShaderTransform = 8,
  kShaderShadow = 16,
  kShaderBackground = 32,
};

// What of the renderer the interface uses.
class WidgetRenderBackEnd {
 public:
  virtual ~WidgetRenderBackEnd() = default;
  virtual void SetSampler(int32_t stage, bool filter, bool wrap) = 0;
  virtual void SetTexture(int32_t stage, Texture* texture) = 0;
  virtual void SetBlend(WidgetBlend blend) = 0;
  // Names of the material's programs with their switches.
  virtual void SetShaders(const char* pixel, uint32_t pixelSwitches, const char* vertex,
                          uint32_t vertexSwitches) = 0;
  virtual void SetConstants(const void* data, size_t bytes) = 0;
  virtual void SetViewport(const WidgetViewport& viewport) = 0;
  virtual void SetScissor(const WidgetRect& rect) = 0;
  virtual void ClearDepthStencil() = 0;
  virtual void Draw(bool strip, const WidgetVertex* vertices, int32_t count) = 0;
  // A triangle list of text vertices from the text buffer.
  virtual void DrawText(const WidgetTextVertex* /*vertices*/, int32_t /*count*/) {}
  // The size of the target being drawn into.
  virtual WidgetViewport TargetSize() const = 0;
};

// A back end that takes every call and draws nothing: the server's, which
// has no renderer, and the fuzz targets', whose widgets' drawing paths run
// to the vertices they write.
class NullWidgetBackEnd final : public WidgetRenderBackEnd {
 public:
  void SetSampler(int32_t, bool, bool) override {}
  void SetTexture(int32_t, Texture*) override {}
  void SetBlend(WidgetBlend) override {}
  void SetShaders(const char*, uint32_t, const char*, uint32_t) override {}
  void SetConstants(const void*, size_t) override {}
  void SetViewport(const WidgetViewport&) override {}
  void SetScissor(const WidgetRect&) override {}
  void ClearDepthStencil() override {}
  void Draw(bool, const WidgetVertex*, int32_t) override {}
  WidgetViewport TargetSize() const override { return {0, 0, 1280, 720}; }
};

class IWidgetRenderInterface {
 public:
  explicit IWidgetRenderInterface(WidgetRenderBackEnd& backEnd) : backEnd_(backEnd) {}
  virtual ~IWidgetRenderInterface() = default;
  IWidgetRenderInterface(const IWidgetRenderInterface&) = delete;
  IWidgetRenderInterface& operator=(const IWidgetRenderInterface&) = delete;

  virtual void SetSampler(int32_t stage, bool filter, bool wrap);
  virtual void SetTexture(int32_t stage, Texture* texture);
  virtual void SetQuadState(bool textured, bool sourceAlpha, int32_t mode);
  // The video program with its four parameters.
  virtual void BeginVideo(int32_t mode, const std::array<float, 4>& parameters);
  virtual void SetBlendMode(int32_t type);
  virtual void SetColorFactor(float value) { colorFactor_ = value; }
  // Answers the previous clip rectangle.
  virtual WidgetRect SetClipRect(const WidgetRect& rect);
  virtual void SetTransform(const Widget::Transform& transform) { transform_ = transform; }
  virtual void BeginDraw();
  virtual void SetViewport(const WidgetViewport& viewport);
  virtual void ClearDepthStencil() { backEnd_.ClearDepthStencil(); }
  virtual void DrawTriangles(int32_t count, const WidgetVertex* vertices);
  virtual void DrawTriangleStrip(int32_t count, const WidgetVertex* vertices);
  virtual void DrawQuad(const WidgetQuad& quad);
  // The texture (null: a solid colour) over the rectangle with the widget's
  // flags; corners null draws the whole texture.
  virtual void DrawImage(Texture* texture, const WidgetTextureCorners* corners, uint32_t color,
                         uint32_t flags, const WidgetRect& rect);
  virtual void SetClipConstants();
  // The state of a text batch over the glyph atlas (flags: FontTextFlags).
  virtual void BeginTextBatch(Texture* atlas, uint32_t flags, const WidgetRect& clip,
                              uint32_t color);
  // Room for count text vertices in the text buffer; null above its size.
  virtual WidgetTextVertex* AllocTextVertices(int32_t count);
  // Draws the glyphs written since the last flush.
  virtual void FlushText(int32_t glyphs);
  static constexpr int32_t kTextBufferVertices = 0x6000;

  const WidgetRect& ClipRect() const { return clip_; }
  const Widget::Transform& GetTransform() const { return transform_; }

 private:
  void QuadConstants();
  void ShadowConstants(const Texture& atlas);

  WidgetRenderBackEnd& backEnd_;
  Widget::Transform transform_{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  WidgetViewport viewport_;
  WidgetRect clip_;
  float colorFactor_ = 0.0f;
  std::array<float, 4> sourceAlphaFactor_{1.0f, 1.0f, 1.0f, 1.0f};
  std::array<float, 4> color_{1.0f, 1.0f, 1.0f, 1.0f};
  // The sampler of stage 0 as last set; -1 before any.
  int32_t samplerState_ = -1;
  std::vector<WidgetTextVertex> textBuffer_;
  int32_t textFill_ = 0;
  int32_t textStart_ = 0;
};

// The vertices a widget draw batches: one array of 2,400 shared by every
// draw context of a render interface, drawn when full or when the mode
// changes.
class WidgetQuadBatch {
 public:
  static constexpr int32_t kCapacity = 2400;
  int32_t FillCount() const { return fill_; }
  int32_t Mode() const { return mode_; }

 private:
  friend class WidgetDrawContext;
  std::array<WidgetVertex, kCapacity> vertices_{};
  int32_t fill_ = 0;
  int32_t mode_ = -1;
  const ImageSet* imageSet_ = nullptr;
};

// One point of a line strip.
struct WidgetLinePoint {
  float x, y;
  float width;
  uint32_t color;
};

// What a widget draws with: the render interface, the target, the clip, the
// flags of it and its ancestors, its effective colour and transform.
class WidgetDrawContext {
 public:
  WidgetDrawContext(IWidgetRenderInterface* renderInterface, WidgetQuadBatch* batch)
      : renderInterface(renderInterface), batch_(batch) {}

  IWidgetRenderInterface* renderInterface;
  int32_t target = 0;
  WidgetRect clip;
  uint32_t flags = 0;
  uint32_t color = 0xFFFFFFFFu;
  const Widget::Transform* transform = nullptr;

  void Reset() { batch_->fill_ = 0; }
  // Images of the set are drawn from its texture until EndImageSet.
  void BindImageSet(const ImageSet* set, uint32_t flags);
  void EndImageSet() { batch_->imageSet_ = nullptr; }
  // Image index of the bound set (0 draws nothing) at its own or a given size.
  void DrawImageSized(float x, float y, float width, float height, int32_t image, uint32_t color);
  void DrawImageNatural(float x, float y, int32_t image, uint32_t color);
  // The image repeated over the rectangle along the axes it tiles on.
  void DrawImageTiled(const WidgetRect& rect, int32_t image, uint32_t color);
  void ResetAll() {
    batch_->fill_ = 0;
    batch_->mode_ = -1;
  }
  void SetMode(int32_t mode);
  void Flush();
  // Room for n vertices; the filled ones are drawn first when n would fill
  // the array.
  WidgetVertex* AllocVertices(int32_t n);
  void WriteQuad(const WidgetQuad& quad);
  void DrawLineStrip(const WidgetLinePoint* points, int32_t count);
  // The texture over the widget's rectangle, in whole pixels when snap.
  void DrawWidgetImage(Texture* texture, const WidgetTextureCorners* corners, const Widget& widget,
                       bool snap);

 private:
  void ImageQuad(const ImageRecord& image, const WidgetRect& rect, uint32_t color);

  WidgetQuadBatch* batch_;
};

}  // namespace zrn
