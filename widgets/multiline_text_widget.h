#pragma once
// The multiline text widget: a text widget that breaks its text into at
// most 64 lines, at "|" and at the widget's width (word wrap, hyphenating
// words wider than a line), or not at all, and draws them one below the
// other at the font's own size.
//
// A stored line holds at most 1,023 characters. A widget too narrow for one
// character and "-" stops wrapping there and keeps the rest of the text cut
// at its width as the last line.

#include <optional>
#include <string>
#include <vector>

#include "widgets/text_widget.h"

namespace zrn {

inline constexpr int32_t kMultilineMaxLines = 64;
inline constexpr size_t kMultilineMaxLineLength = 1023;

class MultilineTextWidget : public TextWidget {
 public:
  static const TypeInfo kTypeInfo;
  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || TextWidget::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "MultilineTextWidget"; }
  bool HearsUpdateEvents() const override { return !IsExactly<MultilineTextWidget>(); }
  const TypeInfo* GetClassType() const override;

  void Draw(void* context) override;
  void LoadProperties(const BaseContainer& source) override;
  // The line index the layout ended at; 1 without wrapping, 0 for nothing.
  int32_t Layout() override;
  // Each lays the text out wrapped and answers the layout's result.
  int32_t SetTextFormatted(const char* text, const char* const* arguments) override;
  int32_t SetTextExact(const char* text) override;
  int32_t SetText(const char* text) override;
  void ClearText() override;
  void ClearLines(int32_t first, int32_t count);

  const std::vector<std::u16string>& GetLines() const { return lines_; }

 private:
  int32_t Wrap(float available);
  // Wrap in one pass over the text for the common font and text: no
  // kerning, no glyph moving the pen back, every character one with a glyph
  // in the font's dense table. False, with no line stored, where Wrap must
  // run instead (a word to hyphenate among them).
  bool WrapPlain(float available, int32_t& result);
  template <bool kWithBearings>
  bool WrapPlainLines(float limit, int32_t& result);
  // Stores the range, trimmed of blanks and cut to the line length.
  void StoreLine(size_t index, size_t start, size_t count, bool hyphen);
  // Splits the word [start, end) into hyphenated pieces from index on;
  // false when not even one character and "-" fit.
  bool Hyphenate(size_t& start, size_t end, float available, size_t& index);
  float Width(size_t start, size_t count);

  std::vector<std::u16string> lines_;
  // The run Width measures, valid during one Wrap.
  std::optional<TextRunWidth> run_;
  size_t runStart_ = 0;
};

class MultilineTextWidgetClass : public WidgetClassT<MultilineTextWidgetClass, TextWidgetClass> {
 public:
  static const TypeInfo kTypeInfo;
  static constexpr const char* kClassName = "MultilineTextWidgetClass";
  MultilineTextWidgetClass();
};

}  // namespace zrn
