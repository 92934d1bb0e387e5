#pragma once
// The check box: a box image with a mark and a text to its right. A click
// with the left button or controller control 1 flips the mark, and every
// change of the mark is reported by a change event.
//
// A check box always starts unchecked: the class's "checked" attribute is
// declared for layout editors only.

#include <cstdint>
#include <string>

#include "widgets/ui_widget.h"

namespace zrn {

class CheckBoxWidget : public UIWidget {
 public:
  static const TypeInfo kTypeInfo;
  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || UIWidget::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "CheckBoxWidget"; }
  const TypeInfo* GetClassType() const override;
  bool IsControlClass() const override { return true; }

  void Draw(void* context) override;
  void LoadProperties(const BaseContainer& source) override;
  bool OnClick(const WidgetEventClick& event) override;
  bool OnMouseButtonDown(const WidgetEventMouseButtonDown& event) override;
  bool OnController(const WidgetEventController& event) override;

  bool IsChecked() const { return checked_; }
  // Sends one finished change event when the value differs; answers
  // whether a handler took it.
  bool SetChecked(bool checked);
  // Localised; at most 65,535 code units are kept.
  void SetText(const char* text);
  const std::u16string& GetText() const { return text_; }

 private:
  std::u16string text_;
  bool checked_ = false;
};

}  // namespace zrn
