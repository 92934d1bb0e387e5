#pragma once
// The base of the interactive widget types: a widget drawn from a style of
// its class, with a font face, a sized font, text colours, the "no focus"
// switch and the names of its four navigation neighbours.
//
// Interactive widgets draw in whole pixels (PixelRect) and frame themselves
// with the nine images of a style state (DrawStyleFrame). They report what
// the user did only as events sent from themselves, which bubble on to the
// parent when no handler takes them.

#include <array>
#include <cstdint>
#include <string>

#include "resources/counted_ref.h"
#include "widgets/ui_widget_classes.h"
#include "widgets/widget.h"
#include "widgets/widget_fonts.h"
#include "widgets/widget_styles.h"

namespace zrn {

class WidgetDrawContext;

// The longest text an interactive widget keeps, in UTF-16 code units.
inline constexpr size_t kUIWidgetTextMaxUnits = 65535;

// Item numbers of the nine frame positions, in kFrameItems order.
using FrameItemMap = std::array<int32_t, 9>;
inline constexpr FrameItemMap kPlainFrame{0, 1, 2, 3, 4, 5, 6, 7, 8};
// The same arrangement shifted to the items after the frame's own nine.
inline constexpr FrameItemMap kSecondFrame{9, 10, 11, 12, 13, 14, 15, 16, 17};

// The whole-pixel rectangle a screen rectangle draws into: the edges are
// floored, with a thousandth of slack on the far edges.
WidgetRect PixelRect(const WidgetRect& screen);
// An ARGB word of a colour attribute's four floats, each to the nearest
// integer with halves to even.
uint32_t PackAttributeColor(const std::array<float, 4>& rgba);
// The colour with its alpha scaled by alpha (0 to 255) as widgets blend it.
uint32_t ScaleAlpha(uint32_t color, uint32_t alpha);

class UIWidget : public Widget {
 public:
  static const TypeInfo kTypeInfo;
  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || Widget::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "UIWidget"; }
  bool HearsUpdateEvents() const override { return !IsExactly<UIWidget>(); }
  const TypeInfo* GetClassType() const override;

  void OnUpdate() override;
  void OnAttach() override;
  void LoadProperties(const BaseContainer& source) override;
  const char* GetNextLeft() const override { return nextLeft_.c_str(); }
  const char* GetNextRight() const override { return nextRight_.c_str(); }
  const char* GetNextUp() const override { return nextUp_.c_str(); }
  const char* GetNextDown() const override { return nextDown_.c_str(); }
  std::string GetStyleName() const override;

  // Holds a reference to the style; takes the style's font face when the
  // widget has none yet.
  void SetStyle(WidgetStyle* style);
  WidgetStyle* GetStyle() const { return style_.Get(); }
  // Null takes the manager's default font.
  void SetSizedFont(IRenderFont* font);
  IRenderFont* GetSizedFont() const { return sizedFont_.Get(); }
  IFontGenerator* GetFontFace() const { return font_.Get(); }
  void SetTextColor(uint32_t argb) { textColor_ = argb; }
  uint32_t GetTextColor() const { return textColor_; }
  uint32_t GetDisabledTextColor() const { return disabledTextColor_; }
  // The disabled colour while the widget is disabled, else the text colour.
  uint32_t CurrentTextColor() const;

  // The frame of one state over rect, the images at their natural size in
  // the corners and stretched between them.
  void DrawStyleFrame(WidgetDrawContext& draw, const WidgetRect& rect, int32_t state,
                      uint32_t color, const FrameItemMap& items) const;
  // The frame again in the focus state, as bright as the focus fade.
  void DrawFocusOverlay(WidgetDrawContext& draw, const WidgetRect& rect, int32_t focusState,
                        const FrameItemMap& items) const;
  // The frame again in Highlight (Focus without it) as bright as the hover
  // fade; nothing while disabled.
  void DrawHoverOverlay(WidgetDrawContext& draw, const WidgetRect& rect,
                        const FrameItemMap& items) const;

 protected:
  // The styled class the widget was made by; null for another class.
  const StyledWidgetClass* StyledClass() const;
  // The state's number in the class, -1 when it declares none of that name.
  int32_t StateNumber(const char* name) const;
  // Whether the style gives the state any image.
  bool StyleDefines(const char* state) const;
  // Binds the style's image set with the widget's flags for image draws.
  void BeginStyleDraw(WidgetDrawContext& draw) const;
  // The size of an item's image in a state; zero without one.
  std::array<float, 2> ItemSize(int32_t state, int32_t item) const;
  // The text localised through the manager's table, cut at
  // kUIWidgetTextMaxUnits.
  std::u16string LocalizeText(const char* text) const;
  // The pixel height the sized font is chosen for.
  virtual int32_t FontPixelHeight() const;
  // Opens a text batch of the sized font; clip is used with CLIPCHILDREN.
  bool BeginText(WidgetDrawContext& draw, const WidgetRect& clip) const;

 private:
  CountedRef<WidgetStyle> style_;
  RenderFontRef sizedFont_;
  FontGeneratorRef font_;
  uint32_t textColor_ = 0xFFFFFFFFu;
  uint32_t disabledTextColor_ = 0xFFFFFFFFu;
  std::string nextLeft_;
  std::string nextRight_;
  std::string nextUp_;
  std::string nextDown_;
};

}  // namespace zrn
