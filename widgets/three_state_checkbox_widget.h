#pragma once
// A check box with three states: 0 (no condition), 1 (required) and 2
// (excluded), as the server browser's filter boxes use them.
//
// The state is the widget's own; the two-state mark of the base check box
// stays clear. A left click or controller control 1 steps the state
// 0 -> 1 -> 2 -> 0, and every change of the state is reported by one
// finished change event sent from the box.

#include <cstdint>
#include <string>

#include "widgets/check_box_widget.h"
#include "widgets/ui_widget_classes.h"

namespace zrn {

class ThreeStateCheckboxWidgetClass
    : public WidgetClassT<ThreeStateCheckboxWidgetClass, CheckBoxWidgetClass> {
 public:
  static const TypeInfo kTypeInfo;
  static constexpr const char* kClassName = "ThreeStateCheckboxWidgetClass";
  ThreeStateCheckboxWidgetClass() : ThreeStateCheckboxWidgetClass(kClassName) {}

 protected:
  explicit ThreeStateCheckboxWidgetClass(std::string name);
};

class ThreeStateCheckboxWidget : public CheckBoxWidget {
 public:
  static const TypeInfo kTypeInfo;
  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || CheckBoxWidget::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "ThreeStateCheckboxWidget"; }
  const TypeInfo* GetClassType() const override;

  void Draw(void* context) override;
  bool OnClick(const WidgetEventClick& event) override;
  bool OnController(const WidgetEventController& event) override;

  int32_t GetState() const { return state_; }
  // A state outside 0 to 2 reads as 0. Sends one finished change event at
  // (0, 0) when the state differs; answers whether a handler took it.
  bool SetState(int32_t state);

 private:
  int32_t state_ = 0;
};

}  // namespace zrn
