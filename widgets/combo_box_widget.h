#pragma once
// The combo box: a one-line selector that shows the current item of a list
// of texts between a left and a right arrow, stepping back or forward
// through the list (wrapping at the ends) when an arrow is clicked or
// controller left or right is pressed.
//
// A box holds at most 4,096 items; an index outside the list changes
// nothing, and a current item outside the list shows no text.

#include <cstdint>
#include <string>
#include <vector>

#include "widgets/ui_widget.h"

namespace zrn {

class XComboBoxWidget : public UIWidget {
 public:
  static const TypeInfo kTypeInfo;
  static constexpr size_t kMaxItems = 4096;
  enum Part : int32_t { kMiddle = 0, kLeftArrow = 1, kRightArrow = 2 };

  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || UIWidget::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "XComboBoxWidget"; }
  const TypeInfo* GetClassType() const override;
  bool IsControlClass() const override { return true; }

  void Draw(void* context) override;
  void LoadProperties(const BaseContainer& source) override;
  bool OnClick(const WidgetEventClick& event) override;
  bool OnMouseMove(const WidgetEventMouseMove& event) override;
  bool OnMouseButtonDown(const WidgetEventMouseButtonDown& event) override;
  bool OnMouseButtonUp(const WidgetEventMouseButtonUp& event) override;
  bool OnController(const WidgetEventController& event) override;

  // Localised; answers the new index, -1 when the box is full.
  int32_t AddItem(const char* text);
  void ClearAll() { items_.clear(); }
  void SetItem(int32_t index, const char* text);
  void RemoveItem(int32_t index);
  int32_t GetNumItems() const { return static_cast<int32_t>(items_.size()); }
  void SetCurrentItem(int32_t index) { currentItem_ = index; }
  int32_t GetCurrentItem() const { return currentItem_; }
  const std::vector<std::u16string>& GetItems() const { return items_; }
  // The part under the pointer's x.
  int32_t HitPart(int32_t x) const;

 private:
  bool ValidIndex(int32_t index) const {
    return index >= 0 && static_cast<size_t>(index) < items_.size();
  }
  bool TookPress(int32_t button) const;
  void DrawArrows(WidgetDrawContext& draw, const WidgetRect& rect, int32_t state, uint32_t color,
                  float pressedOffset, int32_t pressed) const;

  std::vector<std::u16string> items_;
  int32_t currentItem_ = 0;
  int32_t hoverPart_ = kMiddle;
  int32_t pressedPart_ = kMiddle;
  bool controllerPressed_ = false;
};

}  // namespace zrn
