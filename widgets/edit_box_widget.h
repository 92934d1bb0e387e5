#pragma once
// The single-line edit box: a styled frame holding a text with a caret.
// While it has the focus it is the manager's keyboard listener and takes
// keys and typed characters outside the event routing; it can refuse
// characters that would not fit and show a hint in its own colour while
// the user's text is empty.
//
// The text holds at most 65,535 UTF-16 code units: a longer text given is
// cut there, and a character typed into a full box is refused (consumed,
// no event). The caret never leaves 0..length.

#include <cstdint>
#include <string>

#include "widgets/keyboard_listener.h"
#include "widgets/ui_widget.h"

namespace zrn {

class EditBoxWidget : public UIWidget, public KeyboardListener {
 public:
  static const TypeInfo kTypeInfo;
  ~EditBoxWidget() override;
  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || UIWidget::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "EditBoxWidget"; }
  const TypeInfo* GetClassType() const override;
  bool IsControlClass() const override { return true; }
  WidgetRect GetRect() const override;

  void Draw(void* context) override;
  // A box leaving its manager stops being the keyboard listener.
  void OnDetach() override;
  void LoadProperties(const BaseContainer& source) override;
  bool OnFocus(const WidgetEventFocus& event) override;
  bool OnFocusLost(const WidgetEventFocusLost& event) override;
  bool OnMouseButtonDown(const WidgetEventMouseButtonDown& event) override;
  bool OnController(const WidgetEventController& event) override;

  bool OnKeyDown(int32_t key, int32_t modifier) override;
  bool OnChar(int32_t character) override;

  // Localised; an empty text of a box with a hint shows the hint while the
  // box is not focused. Answers the stored text.
  const std::u16string& SetText(const char* text);
  // The same without localisation.
  void SetTextWide(const std::u16string& text);
  // Empty while the box shows its hint.
  std::u16string GetText() const;
  const std::u16string& GetShownText() const { return text_; }
  uint32_t GetCaret() const { return caret_; }
  bool IsShowingDefault() const { return showingDefault_; }

 private:
  bool Focused() const;
  bool SendChange(bool finished);
  void ShowDefault();
  bool RemoveAt(uint32_t index);
  void WordLeft();
  void WordRight();
  int32_t Width(size_t count) const;

  std::u16string text_;
  uint32_t caret_ = 0;
  bool limitVisible_ = false;
  std::u16string defaultText_;
  bool showingDefault_ = true;
  bool useDefaultText_ = false;
  uint32_t savedTextColor_ = 0;
  uint32_t defaultTextColor_ = 0;
  int32_t textLeft_ = 0;
};

}  // namespace zrn
