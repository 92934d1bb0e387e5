#pragma once
// The multiline edit box: an editable list of lines with a caret, a
// selection made with the shift keys or by dragging the pointer, typing,
// line breaks, deletion and word moves, and a selection highlight from its
// style. While it has the focus it is the manager's keyboard listener.
//
// Typing keeps at most 63 lines (lines - 1 with "limit visible") and breaks
// a line longer than 199 characters; the setters are not limited beyond the
// 64 KiB of every widget text.

#include <cstdint>
#include <string>
#include <vector>

#include "resources/counted_ref.h"
#include "widgets/keyboard_listener.h"
#include "widgets/text_widget.h"

namespace zrn {

class MultilineEditBoxWidget : public TextWidget, public KeyboardListener {
 public:
  static const TypeInfo kTypeInfo;
  static constexpr int32_t kMaxLines = 64;
  static constexpr size_t kMaxTypedLine = 199;

  MultilineEditBoxWidget() : lines_(1) {}
  ~MultilineEditBoxWidget() override;

  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || TextWidget::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "MultilineEditBoxWidget"; }
  bool HearsUpdateEvents() const override { return !IsExactly<MultilineEditBoxWidget>(); }
  const TypeInfo* GetClassType() const override;
  bool IsControlClass() const override { return true; }

  void Draw(void* context) override;
  // A box leaving its manager stops being the keyboard listener.
  void OnDetach() override;
  void LoadProperties(const BaseContainer& source) override;
  int32_t SetTextFormatted(const char* text, const char* const* arguments) override;
  // Splits at line feeds; caret and anchor go to the start. No localisation.
  int32_t SetTextExact(const char* text) override;
  int32_t SetText(const char* text) override;

  bool OnFocus(const WidgetEventFocus& event) override;
  bool OnFocusLost(const WidgetEventFocusLost& event) override;
  bool OnMouseMove(const WidgetEventMouseMove& event) override;
  bool OnMouseButtonDown(const WidgetEventMouseButtonDown& event) override;
  bool OnMouseButtonUp(const WidgetEventMouseButtonUp& event) override;
  bool OnController(const WidgetEventController& event) override;

  bool OnKeyDown(int32_t key, int32_t modifier) override;
  bool OnKeyUp(int32_t key) override;
  bool OnChar(int32_t character) override;
  void GetCopyText(std::string& out) const override { GetSelectedText(out); }
  // The selection as UTF-8, its lines joined without line feeds.
  void GetSelectedText(std::string& out) const;

  // The script side: all lines joined by line feeds, one line, its count.
  std::string GetAllText() const;
  void SetLine(int32_t index, const char* text);
  std::string GetLine(int32_t index) const;
  int32_t GetLinesCount() const { return static_cast<int32_t>(lines_.size()); }
  int32_t GetCarriageLine() const { return caretLine_; }
  int32_t GetCarriagePos() const { return caretColumn_; }
  int32_t GetAnchorLine() const { return anchorLine_; }
  int32_t GetAnchorPos() const { return anchorColumn_; }
  const std::vector<std::u16string>& GetLines() const { return lines_; }
  bool LimitsVisible() const { return limitVisible_; }

 private:
  struct Position {
    int32_t line;
    int32_t column;
  };
  Position SelectionStart() const;
  Position SelectionEnd() const;
  bool HasSelection() const { return caretLine_ != anchorLine_ || caretColumn_ != anchorColumn_; }
  void Collapse();
  bool DeleteSelection();
  bool BreakLine();
  bool LineFull() const;
  void MoveWordLeft();
  void MoveWordRight();
  bool KeyBack();
  bool KeyDelete();
  void MoveCaretTo(float x, float y);
  float LineAdvance() const;
  std::u16string& CaretLine() { return lines_[static_cast<size_t>(caretLine_)]; }
  int32_t Width(const std::u16string& line, int32_t count) const;
  void DrawSelection(WidgetDrawContext& draw, float advance);

  CountedRef<WidgetStyle> styleRef_;
  int32_t caretLine_ = 0;
  int32_t caretColumn_ = 0;
  int32_t anchorLine_ = 0;
  int32_t anchorColumn_ = 0;
  std::vector<std::u16string> lines_;
  bool mouseSelecting_ = false;
  bool shiftSelecting_ = false;
  bool limitVisible_ = false;
};

class MultilineEditBoxWidgetClass
    : public WidgetClassT<MultilineEditBoxWidgetClass, TextWidgetClass> {
 public:
  static const TypeInfo kTypeInfo;
  static constexpr const char* kClassName = "MultilineEditBoxWidgetClass";
  MultilineEditBoxWidgetClass();
};

}  // namespace zrn
