#pragma once
// The text widget: one string in one font inside the widget's rectangle,
// aligned left, right or centred and top or centred, scaled to the height
// unless told not to, shifted by a pixel offset. It is the base of the
// multiline text, multiline edit and rich text widgets, which replace its
// layout and drawing.
//
// The setters take the manager's lock; texts above 64 KiB are refused.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "widgets/widget.h"
#include "widgets/widget_class.h"
#include "widgets/widget_fonts.h"
#include "widgets/widget_styles.h"

namespace zrn {

class WidgetDrawContext;
class WidgetStyle;

inline constexpr size_t kWidgetTextMaxBytes = 64u << 10;

// textMode bits.
enum WidgetTextMode : int32_t {
  kTextModeWrap = 1,
  kTextModeRebuild = 2,
};

class TextWidget : public Widget {
 public:
  static const TypeInfo kTypeInfo;
  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || Widget::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "TextWidget"; }
  bool HearsUpdateEvents() const override { return !IsExactly<TextWidget>(); }
  const TypeInfo* GetClassType() const override;

  void Draw(void* context) override;
  void OnUpdate() override;
  void OnAttach() override;
  void LoadProperties(const BaseContainer& source) override;

  // The multi-line types lay their text out here; the plain widget has none.
  virtual int32_t Layout() { return 0; }
  // Arguments end with a null; each answers 1, or 0 for a refused text.
  virtual int32_t SetTextFormatted(const char* text, const char* const* arguments);
  virtual int32_t SetTextExact(const char* text);
  virtual int32_t SetText(const char* text);
  virtual void ClearText() { text_.clear(); }
  int32_t SetTextAndLayout(const char* text, int32_t mode, const char* const* arguments);
  // Null takes the manager's default font.
  void SetRenderFont(IRenderFont* font);

  const std::u16string& GetText() const { return text_; }
  IRenderFont* GetRenderFont() const { return renderFont_.Get(); }
  IFontGenerator* GetFontGenerator() const { return fontGenerator_.Get(); }
  std::array<int32_t, 2> GetTextOffset() const { return textOffset_; }
  std::array<int32_t, 2> GetTextSpacing() const { return textSpacing_; }
  void SetTextOffset(int32_t x, int32_t y) { textOffset_ = {x, y}; }
  void SetTextSpacing(int32_t x, int32_t y) { textSpacing_ = {x, y}; }
  int32_t GetLineCount() const { return lineCount_; }
  int32_t GetTextMode() const { return textMode_; }

 protected:
  // Whether the text may be stored; logs a refusal.
  bool AcceptText(const char* text) const;
  // Localised through the manager's string table.
  std::u16string LocalizeText(const char* text, const char* const* arguments) const;
  // The alignment, "exact text" and font of a layout, the offsets and spacing.
  uint32_t TextFlagsOf(const BaseContainer& source) const;
  // The style the "style" value chooses; null without one.
  WidgetStyle* StyleOf(const BaseContainer& source) const;
  // The face from "font", else from the style.
  void LoadFontFace(const BaseContainer& source, WidgetStyle* style);
  void LoadOffsets(const BaseContainer& source);
  // lines of the layout, at least 1 (a height is divided by it).
  void SetLineCount(int32_t lines) { lineCount_ = lines < 1 ? 1 : lines; }
  int32_t TextWidth(const char16_t* text, int32_t count, float scale) const;
  // Begins a text batch for the context; false when none opens.
  bool BeginBatch(WidgetDrawContext& draw) const;

  std::u16string text_;
  RenderFontRef renderFont_;
  FontGeneratorRef fontGenerator_;
  std::array<int32_t, 2> textOffset_{0, 0};
  std::array<int32_t, 2> textSpacing_{0, 2};
  int32_t lineCount_ = 1;
  int32_t textMode_ = 0;
};

class TextWidgetClass : public WidgetClassT<TextWidgetClass, StyledWidgetClass> {
 public:
  static const TypeInfo kTypeInfo;
  static constexpr const char* kClassName = "TextWidgetClass";
  TextWidgetClass() : TextWidgetClass(kClassName) {}

 protected:
  explicit TextWidgetClass(std::string name);
};

}  // namespace zrn
