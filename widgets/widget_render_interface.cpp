/*
 * Turns widget images, quads, text and line strips into vertices, shader constants and state for
 * the back end. The render interface draws at once: it sets sampler, texture, blend and shaders
 * first, and sends viewport, transform and colour factor just before each draw. The draw context
 * instead collects triangles in a batch, which goes to the render interface when it is full, when
 * the blend mode changes or on a flush. Text has its own buffer: a batch is begun, room is
 * allocated and filled, and the finished run is flushed.
 */
#include "widgets/widget_render_interface.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "resources/textures/zrn_texture.h"
#include "widgets/image_sets.h"

namespace zrn {
namespace {

constexpr const char* kPixelShader = "ps_widget";
constexpr const char* kVertexShader = "vs_widget";

// Reorders ARGB bytes to red, green, blue, alpha in the range 0 to 1: 0x80FF0000 becomes 1, 0, 0
// and about 0.502.
std::array<float, 4> ColorFloats(uint32_t argb) {
  return {static_cast<float>((argb >> 16) & 0xFF) / 255.0f,
          static_cast<float>((argb >> 8) & 0xFF) / 255.0f, static_cast<float>(argb & 0xFF) / 255.0f,
          static_cast<float>(argb >> 24) / 255.0f};
}

WidgetVertex Vertex(float x, float y, uint32_t color, float u, float v) {
  return {x, y, color, u, v};
}

// The blend mode the flags ask for: opaque, blend, or additive.
int32_t ModeOf(uint32_t flags) {
  // Additive wins when both flags are set.
  if ((flags & ADDITIVE) != 0) return 2;
  return (flags & BLEND) != 0 ? 1 : 0;
}

}  // namespace

// ---- The render interface -----------------------------------------------------

void IWidgetRenderInterface::SetSampler(int32_t stage, bool filter, bool wrap) {
  const int32_t state = (filter ? 2 : 0) | (wrap ? 1 : 0);
  // Only stage 0 is remembered, so repeated calls for it cost nothing; other stages are always
  // passed on.
  if (stage == 0 && state == samplerState_) return;
  if (stage == 0) samplerState_ = state;
  backEnd_.SetSampler(stage, filter, wrap);
}

void IWidgetRenderInterface::SetTexture(int32_t stage, Texture* texture) {
  backEnd_.SetTexture(stage, texture);
}

void IWidgetRenderInterface::SetBlendMode(int32_t type) {
  // Types outside 0 to 2 become kOther; the mode 3 that ImageQuad asks for arrives here.
  backEnd_.SetBlend(type >= 0 && type <= 2 ? static_cast<WidgetBlend>(type) : WidgetBlend::kOther);
}

// Reads color_ and clip_, so both must be set before this call. The constants go out as two
// blocks, first colour with source alpha factor, then the clip corners.
void IWidgetRenderInterface::SetQuadState(bool textured, bool sourceAlpha, int32_t mode) {
  if (mode == 0) {
    backEnd_.SetBlend(WidgetBlend::kOpaque);
    sourceAlphaFactor_.fill(0.0f);
  } else {
    backEnd_.SetBlend(mode == 2 ? WidgetBlend::kAdditive : WidgetBlend::kBlend);
    // The factor is 1 only for a textured quad that blends and asks for source alpha; opaque quads
    // clear it above.
    sourceAlphaFactor_.fill(sourceAlpha && textured ? 1.0f : 0.0f);
  }
  const uint32_t texture = textured ? kShaderTexture : 0u;
  backEnd_.SetShaders(kPixelShader, kShaderVertexColor | kShaderClip | texture, kVertexShader,
                      kShaderVertexColor | texture);
  std::array<float, 8> colors{};
  std::copy(color_.begin(), color_.end(), colors.begin());
  std::copy(sourceAlphaFactor_.begin(), sourceAlphaFactor_.end(), colors.begin() + 4);
  backEnd_.SetConstants(colors.data(), sizeof colors);
  SetClipConstants();
}

void IWidgetRenderInterface::BeginVideo(int32_t mode, const std::array<float, 4>& parameters) {
  backEnd_.SetBlend(mode == 0   ? WidgetBlend::kOpaque
                    : mode == 2 ? WidgetBlend::kAdditive
                                : WidgetBlend::kBlend);
  sourceAlphaFactor_.fill(0.0f);
  backEnd_.SetShaders("ps_yuv2rgb", 0, kVertexShader, kShaderVertexColor | kShaderTexture);
  // Twelve floats: four zeros, the clip rectangle as left, top, right, bottom, and the caller's
  // parameters.
  std::array<float, 12> block{};
  block[4] = clip_.x;
  block[5] = clip_.y;
  block[6] = clip_.x + clip_.w;
  block[7] = clip_.y + clip_.h;
  std::copy(parameters.begin(), parameters.end(), block.begin() + 8);
  backEnd_.SetConstants(block.data(), sizeof block);
}

// Returns the former rectangle so that a caller can put it back. The shader sees the new one only
// when SetQuadState or BeginVideo next sends it.
WidgetRect IWidgetRenderInterface::SetClipRect(const WidgetRect& rect) {
  return std::exchange(clip_, rect);
}

void IWidgetRenderInterface::BeginDraw() {
  const WidgetViewport target = backEnd_.TargetSize();
  // Only the stored viewport is reset here; SetViewport and BeginTextBatch are what pass one to
  // the back end.
  viewport_ = {0.0f, 0.0f, target.width, target.height};
}

void IWidgetRenderInterface::SetViewport(const WidgetViewport& viewport) {
  viewport_ = viewport;
  backEnd_.SetViewport(viewport);
}

void IWidgetRenderInterface::SetClipConstants() {
  const std::array<float, 4> corners{clip_.x, clip_.y, clip_.x + clip_.w, clip_.y + clip_.h};
  backEnd_.SetConstants(corners.data(), sizeof corners);
}

// Viewport, transform and colour factor: 80 bytes.
void IWidgetRenderInterface::QuadConstants() {
  std::array<float, 20> block{viewport_.x, viewport_.y, viewport_.width, viewport_.height};
  std::copy(transform_.begin(), transform_.end(), block.begin() + 4);
  std::fill(block.begin() + 16, block.end(), colorFactor_);
  backEnd_.SetConstants(block.data(), sizeof block);
}

void IWidgetRenderInterface::DrawTriangles(int32_t count, const WidgetVertex* vertices) {
  if (count < 3 || vertices == nullptr) return;
  QuadConstants();
  // Leftover vertices that make no whole triangle are dropped: 8 become 6.
  backEnd_.Draw(false, vertices, count - count % 3);
}

void IWidgetRenderInterface::DrawTriangleStrip(int32_t count, const WidgetVertex* vertices) {
  if (count < 3 || vertices == nullptr) return;
  QuadConstants();
  backEnd_.Draw(true, vertices, count);
}

void IWidgetRenderInterface::DrawQuad(const WidgetQuad& quad) {
  // Strip order is top-left, top-right, bottom-left, bottom-right, so the two triangles share the
  // middle pair.
  const WidgetVertex strip[4] = {Vertex(quad.x0, quad.y0, quad.color, quad.uMin, quad.vMin),
                                 Vertex(quad.x1, quad.y0, quad.color, quad.uMax, quad.vMin),
                                 Vertex(quad.x0, quad.y1, quad.color, quad.uMin, quad.vMax),
                                 Vertex(quad.x1, quad.y1, quad.color, quad.uMax, quad.vMax)};
  DrawTriangleStrip(4, strip);
}

void IWidgetRenderInterface::DrawImage(Texture* texture, const WidgetTextureCorners* corners,
                                       uint32_t color, uint32_t flags, const WidgetRect& rect) {
  color_ = ColorFloats(color);
  const bool textured = texture != nullptr;
  // An untextured blended quad with zero alpha would leave no mark, so it returns before any back
  // end state changes. Only color_ has been updated by then.
  if (!textured && (flags & BLEND) != 0 && (color >> 24) == 0) return;
  SetSampler(0, (flags & NOFILTER) == 0, (flags & NOWRAP) == 0);
  SetTexture(0, texture);
  SetQuadState(textured, (flags & SOURCEALPHA) != 0, ModeOf(flags));
  const bool flipU = (flags & FLIPU) != 0;
  const bool flipV = (flags & FLIPV) != 0;
  if (corners != nullptr) {
    // Corners arrive top-left, top-right, bottom-right, bottom-left.
    std::array<int, 4> at{0, 1, 2, 3};
    // The flips work on corner indices and can be combined: U alone gives 1, 0, 3, 2, and V after
    // it gives 2, 3, 0, 1, a half turn.
    if (flipU) at = {at[1], at[0], at[3], at[2]};
    if (flipV) at = {at[3], at[2], at[1], at[0]};
    const auto u = [&](int corner) { return (*corners)[static_cast<size_t>(at[corner] * 2)]; };
    const auto v = [&](int corner) { return (*corners)[static_cast<size_t>(at[corner] * 2 + 1)]; };
    const float right = rect.x + rect.w;
    const float bottom = rect.y + rect.h;
    // The corners run around the rectangle while a strip zigzags, hence the index order 0, 1, 3,
    // 2.
    const WidgetVertex strip[4] = {
        Vertex(rect.x, rect.y, color, u(0), v(0)), Vertex(right, rect.y, color, u(1), v(1)),
        Vertex(rect.x, bottom, color, u(3), v(3)), Vertex(right, bottom, color, u(2), v(2))};
    DrawTriangleStrip(4, strip);
    return;
  }
  float eu = 0.0f;
  float ev = 0.0f;
  // STRETCH lays the texture once over the rectangle. Otherwise it repeats by size: 65 texels over
  // a width of 256 give 256 / 64 = 4 repeats.
  if (textured && (flags & STRETCH) != 0) {
    eu = ev = 1.0f;
  } else if (textured) {
    // A texture one texel wide repeats over the width instead of dividing by 0.
    eu = rect.w / static_cast<float>(std::max(2u, texture->Width()) - 1);
    ev = rect.h / static_cast<float>(std::max(2u, texture->Height()) - 1);
  }
  WidgetQuad quad{rect.x, rect.y, rect.x + rect.w, rect.y + rect.h, 0.0f, 0.0f, eu, ev, color};
  if (flipU) std::swap(quad.uMin, quad.uMax);
  if (flipV) std::swap(quad.vMin, quad.vMax);
  DrawQuad(quad);
}

// The flag bits are 1 opaque, 2 clip, 4 no filtering, 8 transform, 16 shadow and 32 background.
// Each batch starts again at the front of the text buffer, so earlier runs must be flushed before.
void IWidgetRenderInterface::BeginTextBatch(Texture* atlas, uint32_t flags, const WidgetRect& clip,
                                            uint32_t color) {
  backEnd_.SetTexture(0, atlas);
  const uint32_t pixel = ((flags & 2u) != 0 ? kShaderClip : 0u) |
                         ((flags & 16u) != 0 ? kShaderShadow : 0u) |
                         ((flags & 32u) != 0 ? kShaderBackground : 0u);
  backEnd_.SetShaders("ps_font", pixel, "vs_font", (flags & 8u) != 0 ? kShaderTransform : 0u);
  backEnd_.SetViewport(viewport_);
  backEnd_.SetBlend((flags & 1u) != 0 ? WidgetBlend::kOpaque : WidgetBlend::kBlend);
  const bool clipped = (flags & 2u) != 0;
  const std::array<float, 4> colour = ColorFloats(color);
  const float constants[12] = {1.0f,
                               1.0f,
                               1.0f,
                               1.0f,
                               clipped ? clip.x : 0.0f,
                               clipped ? clip.y : 0.0f,
                               clipped ? clip.x + clip.w : 0.0f,
                               clipped ? clip.y + clip.h : 0.0f,
                               colour[0],
                               colour[1],
                               colour[2],
                               colour[3]};
  backEnd_.SetConstants(constants, sizeof constants);
  if ((flags & 16u) != 0 && atlas != nullptr) ShadowConstants(*atlas);
  backEnd_.SetSampler(0, (flags & 4u) == 0, false);
  // The sampler was set past SetSampler, so its remembered state no longer holds. No real state is
  // -1, which makes the next stage 0 call go through.
  samplerState_ = -1;
  textFill_ = 0;
  textStart_ = 0;
}

void IWidgetRenderInterface::ShadowConstants(const Texture& atlas) {
  const float f = 1.5f / static_cast<float>(std::max(1u, atlas.Width()));
  const float g = 1.5f / static_cast<float>(std::max(1u, atlas.Height()));
  // Nine entries of four floats: the centre, then the eight neighbours at 1.5 texels, weighted 1
  // at the sides and 0.5 at the corners. An atlas 256 wide gives f = 1.5 / 256, about 0.0059.
  const float entries[36] = {0,  0,  0,    1.0f, -f, -g, 0.5f, 0, 0, -g, 1.0f, 0,
                             f,  -g, 0.5f, 0,    -f, 0,  1.0f, 0, f, 0,  1.0f, 0,
                             -f, g,  0.5f, 0,    0,  g,  1.0f, 0, f, g,  0.5f, 0};
  backEnd_.SetConstants(entries, sizeof entries);
}

WidgetTextVertex* IWidgetRenderInterface::AllocTextVertices(int32_t count) {
  if (count <= 0 || count > kTextBufferVertices) return nullptr;
  // The buffer gets its full size on first use and is not resized again here, so returned pointers
  // stay valid. Their contents last until the fill position starts over.
  if (textBuffer_.empty()) textBuffer_.resize(kTextBufferVertices);
  // When the rest is too short, writing restarts at the front. The start of the run moves with it,
  // so the next FlushText covers only vertices allocated from here on.
  if (textFill_ + count > kTextBufferVertices) {
    textFill_ = 0;
    textStart_ = 0;
  }
  WidgetTextVertex* const room = textBuffer_.data() + textFill_;
  textFill_ += count;
  return room;
}

void IWidgetRenderInterface::FlushText(int32_t glyphs) {
  // Each glyph takes six vertices. The minimum keeps the draw within what was allocated, even if
  // more glyphs are reported.
  const int32_t count = std::min(glyphs * 6, textFill_ - textStart_);
  if (count > 0) {
    QuadConstants();
    backEnd_.DrawText(textBuffer_.data() + textStart_, count);
  }
  // Room allocated but not used by the reported glyphs is skipped too.
  textStart_ = textFill_;
}

// ---- The draw context -----------------------------------------------------------

void WidgetDrawContext::Flush() {
  if (batch_->fill_ > 0 && renderInterface != nullptr) {
    renderInterface->DrawTriangles(batch_->fill_, batch_->vertices_.data());
  }
  // Emptied even without a render interface, so the batch cannot stay full.
  batch_->fill_ = 0;
}

void WidgetDrawContext::SetMode(int32_t mode) {
  if (mode == batch_->mode_) return;
  // Queued vertices belong to the old mode and must be drawn before the blend state changes.
  Flush();
  if (renderInterface != nullptr) renderInterface->SetBlendMode(mode);
  batch_->mode_ = mode;
}

WidgetVertex* WidgetDrawContext::AllocVertices(int32_t n) {
  // A request must be smaller than the whole array, because the test below flushes as soon as the
  // fill would reach kCapacity.
  if (n <= 0 || n >= WidgetQuadBatch::kCapacity) return nullptr;
  if (batch_->fill_ + n >= WidgetQuadBatch::kCapacity) Flush();
  WidgetVertex* const room = batch_->vertices_.data() + batch_->fill_;
  // All n vertices count as filled from now on, so the caller must write every one before the next
  // flush.
  batch_->fill_ += n;
  return room;
}

void WidgetDrawContext::WriteQuad(const WidgetQuad& q) {
  // The batch is a plain triangle list, so the two corners on the shared diagonal are written
  // twice.
  WidgetVertex* const at = AllocVertices(6);
  if (at == nullptr) return;
  at[0] = Vertex(q.x0, q.y0, q.color, q.uMin, q.vMin);
  at[1] = Vertex(q.x1, q.y0, q.color, q.uMax, q.vMin);
  at[2] = Vertex(q.x1, q.y1, q.color, q.uMax, q.vMax);
  at[3] = Vertex(q.x0, q.y0, q.color, q.uMin, q.vMin);
  at[4] = Vertex(q.x1, q.y1, q.color, q.uMax, q.vMax);
  at[5] = Vertex(q.x0, q.y1, q.color, q.uMin, q.vMax);
}

namespace {

struct Normal {
  float x = 0.0f;
  float y = 0.0f;
};

// The unit vector at right angles to the segment: from (0, 0) to (10, 0) it is (0, -1). Points
// that coincide give a zero normal instead of a division by zero.
Normal SegmentNormal(const WidgetLinePoint& from, const WidgetLinePoint& to) {
  const float dx = to.x - from.x;
  const float dy = to.y - from.y;
  const float length = std::sqrt(dx * dx + dy * dy);
  return length > 0.0f ? Normal{dy / length, -dx / length} : Normal{dy, -dx};
}

}  // namespace

void WidgetDrawContext::DrawLineStrip(const WidgetLinePoint* points, int32_t count) {
  if (points == nullptr || count < 2) return;
  const auto segments = static_cast<size_t>(count - 1);
  std::vector<Normal> segmentNormals(segments);
  for (size_t i = 0; i < segments; ++i) segmentNormals[i] = SegmentNormal(points[i], points[i + 1]);
  std::vector<Normal> pointNormals(static_cast<size_t>(count));
  pointNormals.front() = segmentNormals.front();
  pointNormals.back() = segmentNormals.back();
  // An inner point gets the normalised sum of its two segment normals: (0, -1) and (1, 0) give
  // about (0.71, -0.71). Where the line turns straight back, the sum is zero and the strip has no
  // width at that point.
  for (size_t i = 1; i + 1 < pointNormals.size(); ++i) {
    Normal sum{segmentNormals[i - 1].x + segmentNormals[i].x,
               segmentNormals[i - 1].y + segmentNormals[i].y};
    const float length = std::sqrt(sum.x * sum.x + sum.y * sum.y);
    if (length > 0.0f) sum = {sum.x / length, sum.y / length};
    pointNormals[i] = sum;
  }
  // Strips longer than the array are written in pieces that each fit it.
  constexpr size_t kSegmentsPerPiece = (WidgetQuadBatch::kCapacity - 1) / 6;
  for (size_t first = 0; first < segments; first += kSegmentsPerPiece) {
    const size_t piece = std::min(kSegmentsPerPiece, segments - first);
    // A new piece may flush the one before. The normals were worked out for the whole strip
    // beforehand, so neighbouring pieces still meet at the same joint.
    WidgetVertex* out = AllocVertices(static_cast<int32_t>(6 * piece));
    if (out == nullptr) return;
    for (size_t i = first; i < first + piece; ++i) {
      const WidgetLinePoint& start = points[i];
      const WidgetLinePoint& end = points[i + 1];
      const Normal& ns = pointNormals[i];
      const Normal& ne = pointNormals[i + 1];
      const float hs = start.width / 2.0f;
      const float he = end.width / 2.0f;
      // Each end is moved half its width along its joint normal, to the plus side (sp, ep) and the
      // minus side (sm, em).
      float spX = start.x + ns.x * hs, spY = start.y + ns.y * hs;
      float smX = start.x - ns.x * hs, smY = start.y - ns.y * hs;
      float epX = end.x + ne.x * he, epY = end.y + ne.y * he;
      float emX = end.x - ne.x * he, emY = end.y - ne.y * he;
      const Normal& segment = segmentNormals[i];
      // On an exactly horizontal segment the tilted joint normals would slant the long edges. Each
      // edge therefore takes one y for both of its ends; if both joint normals have a y of exactly
      // 1, nothing is moved.
      if (segment.y == 1.0f || segment.y == -1.0f) {
        if (ns.y != 1.0f) {
          spY = epY;
          emY = smY;
        } else if (ne.y != 1.0f) {
          epY = spY;
          smY = emY;
        }
      } else if (segment.x == 1.0f || segment.x == -1.0f) {
        if (ns.x != 1.0f) {
          spX = epX;
          emX = smX;
        } else if (ne.x != 1.0f) {
          epX = spX;
          smX = emX;
        }
      }
      *out++ = Vertex(spX, spY, start.color, 0.0f, 0.0f);
      *out++ = Vertex(epX, epY, end.color, 0.0f, 0.0f);
      *out++ = Vertex(emX, emY, end.color, 0.0f, 0.0f);
      *out++ = Vertex(spX, spY, start.color, 0.0f, 0.0f);
      *out++ = Vertex(emX, emY, end.color, 0.0f, 0.0f);
      *out++ = Vertex(smX, smY, start.color, 0.0f, 0.0f);
    }
  }
}

// This does not flush. Quads already queued are drawn with the texture bound at flush time, so a
// caller changing sets must flush first.
void WidgetDrawContext::BindImageSet(const ImageSet* set, uint32_t flags) {
  if (renderInterface != nullptr && set != nullptr) {
    renderInterface->SetTexture(0, set->GetTexture());
    renderInterface->SetSampler(0, (flags & NOFILTER) == 0, (flags & NOWRAP) == 0);
  }
  // A null set is stored as well; the image functions then find no record and draw nothing.
  batch_->imageSet_ = set;
}

namespace {

bool Outside(const WidgetRect& rect, const WidgetRect& clip) {
  // The comparisons are strict, so a rectangle that only touches the clip edge still counts as
  // inside.
  return rect.x + rect.w < clip.x || rect.x > clip.x + clip.w || rect.y + rect.h < clip.y ||
         rect.y > clip.y + clip.h;
}

}  // namespace

void WidgetDrawContext::ImageQuad(const ImageRecord& image, const WidgetRect& rect,
                                  uint32_t quadColor) {
  // May flush, so it has to come before the quad is written.
  SetMode(3);
  WriteQuad({rect.x, rect.y, rect.x + rect.w, rect.y + rect.h, image.uLeft, image.vTop,
             image.uRight, image.vBottom, quadColor});
}

void WidgetDrawContext::DrawImageSized(float x, float y, float width, float height, int32_t image,
                                       uint32_t quadColor) {
  const ImageRecord* const record =
      image != 0 && batch_->imageSet_ != nullptr ? batch_->imageSet_->GetImage(image) : nullptr;
  if (record == nullptr) return;
  // The test for lying outside uses the image's own size.
  if (Outside({x, y, record->width, record->height}, clip)) return;
  ImageQuad(*record, {x, y, width, height}, quadColor);
}

void WidgetDrawContext::DrawImageNatural(float x, float y, int32_t image, uint32_t quadColor) {
  const ImageRecord* const record =
      image != 0 && batch_->imageSet_ != nullptr ? batch_->imageSet_->GetImage(image) : nullptr;
  if (record == nullptr) return;
  // The record is looked up here only for its size; the clip test is left to DrawImageSized.
  DrawImageSized(x, y, record->width, record->height, image, quadColor);
}

void WidgetDrawContext::DrawImageTiled(const WidgetRect& rect, int32_t image, uint32_t quadColor) {
  const ImageRecord* const record =
      image != 0 && batch_->imageSet_ != nullptr ? batch_->imageSet_->GetImage(image) : nullptr;
  if (record == nullptr || rect.w <= 0.0f || rect.h <= 0.0f) return;
  // An axis without its tile flag gets one tile as long as the rectangle. A record size of zero is
  // treated the same way, since the loops below would not advance with a step of zero.
  const float tileW =
      (record->tile & kImageTileHorizontal) != 0 && record->width > 0.0f ? record->width : rect.w;
  const float tileH =
      (record->tile & kImageTileVertical) != 0 && record->height > 0.0f ? record->height : rect.h;
  // Tiles smaller than a pixel would make a quad per pixel of the screen
  // and more: a rectangle holds at most one array of tiles.
  constexpr float kMaxTiles = WidgetQuadBatch::kCapacity / 6;
  if ((rect.w / tileW) * (rect.h / tileH) > kMaxTiles * kMaxTiles) return;
  for (float top = rect.y; top < rect.y + rect.h; top += tileH) {
    // The last row is shortened to fit: a height of 25 with tiles of 10 gives 10, 10 and 5. It
    // keeps the full texture range, so the image is squeezed there and not cut.
    const float height = std::min(tileH, rect.y + rect.h - top);
    // Rows wholly outside the clip are passed over without making quads; those partly inside are
    // kept whole.
    if (top > clip.y + clip.h || top + height < clip.y) continue;
    for (float left = rect.x; left < rect.x + rect.w; left += tileW) {
      const float width = std::min(tileW, rect.x + rect.w - left);
      if (left > clip.x + clip.w || left + width < clip.x) continue;
      ImageQuad(*record, {left, top, width, height}, quadColor);
    }
  }
}

void WidgetDrawContext::DrawWidgetImage(Texture* texture, const WidgetTextureCorners* corners,
                                        const Widget& widget, bool snap) {
  if (renderInterface == nullptr) return;
  WidgetRect rect = widget.GetRect();
  // The edges are rounded, not the size, so widgets that share an edge still meet. With x = 10.4
  // and w = 20.3, left is 10, right is 30 and the width 20. The epsilon keeps a right edge of
  // 99.9999 from falling to 99.
  if (snap) {
    constexpr float kEpsilon = 0.001f;
    const float left = std::floor(rect.x);
    const float top = std::floor(rect.y);
    rect = {left, top, std::floor(rect.x + rect.w + kEpsilon) - left,
            std::floor(rect.y + rect.h + kEpsilon) - top};
  }
  // This draws at once, past the batch; quads still queued there come later and land on top unless
  // flushed before.
  renderInterface->DrawImage(texture, corners, color, widget.GetFlags(), rect);
}

}  // namespace zrn
