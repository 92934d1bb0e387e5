/*
 * Gives interactive widgets their shared style, font and drawing steps. LoadProperties picks the
 * style first and the font face after it, because the face may come from the style; OnUpdate then
 * uses the face and the screen height to choose the sized font that BeginText draws with. Image
 * drawing starts with BeginStyleDraw, which binds the image set that the style's image numbers
 * refer to. The focus and hover overlays draw the same frame again, with the alpha scaled by the
 * fade.
 */
#include "widgets/ui_widget.h"

#include <algorithm>
#include <cmath>

#include "src/system/containers/base_container.h"
#include "widgets/image_sets.h"
#include "widgets/widget_localize.h"
#include "widgets/widget_manager.h"
#include "widgets/widget_render_interface.h"

namespace zrn {

const TypeInfo UIWidget::kTypeInfo{"UIWidget"};

// The far edges are floored as positions and the size is their distance from the near ones, so
// neighbours that share an edge meet without a gap. With x 10.6 and w 20.4 the edges are 10 and
// 31, which makes the width 21. The slack keeps a sum that float rounding left just under 31 from
// dropping to 30.
WidgetRect PixelRect(const WidgetRect& screen) {
  const float left = std::floor(screen.x);
  const float top = std::floor(screen.y);
  return {left, top, std::floor(screen.x + screen.w + 0.001f) - left,
          std::floor(screen.y + screen.h + 0.001f) - top};
}

namespace {

uint32_t AttributeChannel(float value) {
  // Clamping does not remove a NaN, and converting one to an integer is undefined. Infinity takes
  // this way too, so it gives 0 and not 255.
  if (!std::isfinite(value)) return 0;
  const float scaled = std::nearbyint(std::clamp(value, 0.0f, 1.0f) * 255.0f);
  return static_cast<uint32_t>(scaled);
}

}  // namespace

// The floats come in as red, green, blue, alpha, while the word has alpha on top: {1, 0.5, 0, 1}
// gives 0xFFFF8000.
uint32_t PackAttributeColor(const std::array<float, 4>& rgba) {
  return AttributeChannel(rgba[3]) << 24 | AttributeChannel(rgba[0]) << 16 |
         AttributeChannel(rgba[1]) << 8 | AttributeChannel(rgba[2]);
}

uint32_t ScaleAlpha(uint32_t color, uint32_t alpha) {
  // Adding 255 before the shift makes an alpha of 255 leave the colour as it was: (128 * 255 +
  // 255) >> 8 is 128 again. A plain shift would darken it by one step. The cap below matters for
  // an alpha argument above 255, which could otherwise spill out of the top byte.
  const uint32_t scaled = ((color >> 24) * alpha + 255) >> 8;
  return (color & 0x00FFFFFFu) | (scaled > 255 ? 255u : scaled) << 24;
}

const TypeInfo* UIWidget::GetClassType() const {
  return &UIWidgetClass::kTypeInfo;
}

std::string UIWidget::GetStyleName() const {
  return style_ ? style_->Name() : std::string();
}

// ---- Fonts and styles -----------------------------------------------------------

int32_t UIWidget::FontPixelHeight() const {
  return static_cast<int32_t>(GetScreenSize()[1]);
}

void UIWidget::OnUpdate() {
  if (font_) font_->SelectFont(FontPixelHeight(), sizedFont_);
}

// Properties loaded before the widget had a manager leave the sized font empty, so the default
// font is fetched here. A font that was already set stays.
void UIWidget::OnAttach() {
  if (!sizedFont_) SetSizedFont(nullptr);
}

void UIWidget::SetStyle(WidgetStyle* style) {
  style_ = CountedRef<WidgetStyle>::Share(style);
  WidgetManager* const manager = GetManager();
  // A face already chosen is kept, so a later change of style does not change the font.
  // LoadProperties sets the face itself and is not bound by this.
  if (style != nullptr && !font_ && manager != nullptr && !style->GetFontName().empty()) {
    font_ = manager->GetFontGenerator(style->GetFontName().c_str());
  }
}

void UIWidget::SetSizedFont(IRenderFont* font) {
  if (font != nullptr) {
    sizedFont_ = RenderFontRef::Share(font);
  } else if (WidgetManager* const manager = GetManager()) {
    sizedFont_ = manager->GetDefaultFont();
  } else {
    sizedFont_.Reset();
  }
}

uint32_t UIWidget::CurrentTextColor() const {
  return (GetFlags() & DISABLED) != 0 ? disabledTextColor_ : textColor_;
}

const StyledWidgetClass* UIWidget::StyledClass() const {
  const WidgetClass* const widgetClass = GetWidgetClass();
  // The kind is checked before the static_cast, which checks nothing itself.
  if (widgetClass == nullptr || !widgetClass->IsKindOf(&StyledWidgetClass::kTypeInfo)) {
    return nullptr;
  }
  return static_cast<const StyledWidgetClass*>(widgetClass);
}

int32_t UIWidget::StateNumber(const char* name) const {
  const StyledWidgetClass* const styled = StyledClass();
  return styled != nullptr ? styled->FindState(name) : -1;
}

bool UIWidget::StyleDefines(const char* state) const {
  // The number is tested before the style is asked, so -1 for an undeclared state never reaches
  // StateItemCount.
  const int32_t number = StateNumber(state);
  return style_ && number >= 0 && style_->StateItemCount(number) > 0;
}

void UIWidget::LoadProperties(const BaseContainer& source) {
  Widget::LoadProperties(source);
  WidgetLock lock(GetManager());
  const StyledWidgetClass* const styled = StyledClass();
  // A source without a value for "style" chooses the class's first style.
  const int32_t position = source.GetInt("style", 0);
  SetStyle(styled != nullptr ? styled->GetStyle(position) : nullptr);
  // The flag is set but not cleared here: loading a source with "no focus" false leaves an earlier
  // NOFOCUS in place.
  if (source.GetBool("no focus", false)) SetFlags(NOFOCUS, false);
  SetSizedFont(nullptr);
  WidgetManager* const manager = GetManager();
  const char* const face = source.GetString("font", "");
  // A face named by the widget wins over the style's, even over one SetStyle has just taken. With
  // neither name the face stays as it is.
  if (manager != nullptr && face != nullptr && *face != '\0') {
    font_ = manager->GetFontGenerator(face);
  } else if (manager != nullptr && style_ && !style_->GetFontName().empty()) {
    font_ = manager->GetFontGenerator(style_->GetFontName().c_str());
  }
  constexpr std::array<float, 4> kWhite{1.0f, 1.0f, 1.0f, 1.0f};
  textColor_ = PackAttributeColor(source.GetColor("text color", kWhite));
  disabledTextColor_ = PackAttributeColor(source.GetColor("disabled text color", kWhite));
  const auto name = [&](const char* key) {
    // Building a std::string from null is undefined, so a null answer becomes an empty name.
    const char* const text = source.GetString(key, "");
    return std::string(text != nullptr ? text : "");
  };
  nextLeft_ = name("next left");
  nextRight_ = name("next right");
  nextUp_ = name("next up");
  nextDown_ = name("next down");
}

std::u16string UIWidget::LocalizeText(const char* text) const {
  const WidgetManager* const manager = GetManager();
  std::u16string localized = Localize(text != nullptr ? text : "", {},
                                      manager != nullptr ? manager->GetStringTable() : nullptr);
  if (localized.size() > kUIWidgetTextMaxUnits) localized.resize(kUIWidgetTextMaxUnits);
  return localized;
}

// ---- Drawing ----------------------------------------------------------------------

void UIWidget::BeginStyleDraw(WidgetDrawContext& draw) const {
  draw.ResetAll();
  if (draw.renderInterface != nullptr) {
    draw.renderInterface->BeginDraw();
    draw.renderInterface->SetQuadState(true, true, 1);
  }
  draw.BindImageSet(style_ ? style_->GetImageSet() : nullptr, GetFlags());
}

std::array<float, 2> UIWidget::ItemSize(int32_t state, int32_t item) const {
  if (!style_ || state < 0 || style_->GetImageSet() == nullptr) return {0.0f, 0.0f};
  const ImageRecord* const image =
      style_->GetImageSet()->GetImage(style_->GetItemImage(state, item));
  return image != nullptr ? std::array<float, 2>{image->width, image->height}
                          : std::array<float, 2>{0.0f, 0.0f};
}

void UIWidget::DrawStyleFrame(WidgetDrawContext& draw, const WidgetRect& rect, int32_t state,
                              uint32_t color, const FrameItemMap& items) const {
  if (!style_ || state < 0) return;
  // The order must match that of FrameItemMap, since each position indexes the map to find the
  // item number. A map such as kSecondFrame thereby draws another set of images with the same
  // layout.
  enum { kLeftTop, kTop, kRightTop, kRight, kRightBottom, kBottom, kLeftBottom, kLeft, kCenter };
  const auto image = [&](int32_t position) {
    return style_->GetItemImage(state, items[static_cast<size_t>(position)]);
  };
  const auto size = [&](int32_t position) {
    return ItemSize(state, items[static_cast<size_t>(position)]);
  };
  const auto [ltW, ltH] = size(kLeftTop);
  const auto [rtW, rtH] = size(kRightTop);
  const auto [lbW, lbH] = size(kLeftBottom);
  const auto [rbW, rbH] = size(kRightBottom);
  const float leftW = size(kLeft)[0];
  const float rightW = size(kRight)[0];
  const float x = rect.x, y = rect.y, w = rect.w, h = rect.h;
  // The strips between the corners take what the corners leave. In a frame 100 by 50 with corners
  // 8 by 8, the top strip is 84 wide and the sides and centre are 34 high. The left corners set
  // the height and the start of both sides.
  const float middleH = h - ltH - lbH;
  draw.DrawImageNatural(x, y, image(kLeftTop), color);
  draw.DrawImageNatural(x + w - rtW, y, image(kRightTop), color);
  draw.DrawImageNatural(x, y + h - lbH, image(kLeftBottom), color);
  draw.DrawImageNatural(x + w - rbW, y + h - lbH, image(kRightBottom), color);
  draw.DrawImageSized(x + ltW, y, w - ltW - rtW, ltH, image(kTop), color);
  draw.DrawImageSized(x + lbW, y + h - lbH, w - lbW - rbW, lbH, image(kBottom), color);
  draw.DrawImageSized(x, y + ltH, leftW, middleH, image(kLeft), color);
  draw.DrawImageSized(x + w - rightW, y + ltH, rightW, middleH, image(kRight), color);
  draw.DrawImageSized(x + leftW, y + ltH, w - leftW - rightW, middleH, image(kCenter), color);
  (void)rtH;
  (void)rbH;
}

void UIWidget::DrawFocusOverlay(WidgetDrawContext& draw, const WidgetRect& rect, int32_t focusState,
                                const FrameItemMap& items) const {
  const WidgetManager* const manager = GetManager();
  if (manager == nullptr) return;
  const auto overlay = static_cast<uint32_t>(manager->FocusHighlight(*this));
  if (overlay == 0) return;
  // The fade is multiplied with the alpha of the draw colour, so a widget that is itself fading
  // takes its overlay along. An overlay of 128 over an opaque colour stays 128.
  const uint32_t alpha = (overlay * (draw.color >> 24) + 255) >> 8;
  DrawStyleFrame(draw, rect, focusState, (draw.color & 0x00FFFFFFu) | (alpha & 0xFFu) << 24, items);
}

void UIWidget::DrawHoverOverlay(WidgetDrawContext& draw, const WidgetRect& rect,
                                const FrameItemMap& items) const {
  const WidgetManager* const manager = GetManager();
  if (manager == nullptr || (GetFlags() & DISABLED) != 0) return;
  const auto blend = static_cast<uint32_t>(manager->HoverHighlight(*this) * 255.0f);
  if (blend == 0) return;
  // Highlight is chosen by whether the style has images for it, not by whether the class declares
  // it. If the class has no Focus either, the number is -1 and DrawStyleFrame draws nothing.
  const int32_t state = StateNumber(StyleDefines("Highlight") ? "Highlight" : "Focus");
  const uint32_t alpha = (blend * (draw.color >> 24) + 255) >> 8;
  DrawStyleFrame(draw, rect, state, (draw.color & 0x00FFFFFFu) | (alpha & 0xFFu) << 24, items);
}

bool UIWidget::BeginText(WidgetDrawContext& draw, const WidgetRect& clip) const {
  if (!sizedFont_) return false;
  // Images queued so far go out before the text batch opens, so that the text lies over them.
  draw.Flush();
  const bool clipped = (GetFlags() & CLIPCHILDREN) != 0;
  return sizedFont_->BeginText(draw.target, clipped ? kTextClip : 0u, clipped ? &clip : nullptr,
                               0xFFFFFFFFu);
}

}  // namespace zrn
