#pragma once
// Widgets that show a value between a minimum and a maximum as a filled
// bar: the slider, which the pointer drags and controller left and right
// step, and the two read-only progress bars (the bar alone, or a frame
// with the bar inside).
//
// The bar is the full-length bar frame drawn clipped to the part the value
// uncovers, so its end caps stay where they are. A value loaded from a
// layout is stored as it is and drawn clamped; every set value is clamped.

#include <cstdint>

#include "widgets/ui_widget.h"

namespace zrn {

// What the slider and the progress bars share: the range, the value and
// the direction.
struct BarRange {
  float minimum = 0.0f;
  float maximum = 100.0f;
  float current = 0.0f;
  bool vertical = false;
  bool flipped = false;
  float Clamp(float value) const;
};

class SliderWidget : public UIWidget {
 public:
  static const TypeInfo kTypeInfo;
  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || UIWidget::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "SliderWidget"; }
  const TypeInfo* GetClassType() const override;
  bool IsControlClass() const override { return true; }

  void Draw(void* context) override;
  void LoadProperties(const BaseContainer& source) override;
  bool OnMouseButtonDown(const WidgetEventMouseButtonDown& event) override;
  bool OnMouseMove(const WidgetEventMouseMove& event) override;
  bool OnController(const WidgetEventController& event) override;

  float GetMin() const { return range_.minimum; }
  float GetMax() const { return range_.maximum; }
  float GetCurrent() const { return range_.current; }
  float GetStep() const { return step_; }
  // Clamped to the range; sends nothing.
  void SetCurrent(float value) { range_.current = range_.Clamp(value); }
  // The value under the pointer, taken to the nearest step (halves to even).
  void SetFromPointer(float x, float y);

 private:
  void SendChange(int32_t x, int32_t y);

  BarRange range_;
  float step_ = 1.0f;
};

class SimpleProgressBarWidget : public UIWidget {
 public:
  static const TypeInfo kTypeInfo;
  SimpleProgressBarWidget() { range_.maximum = 0.0f; }
  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || UIWidget::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "SimpleProgressBarWidget"; }
  const TypeInfo* GetClassType() const override;

  void Draw(void* context) override;
  void LoadProperties(const BaseContainer& source) override;

  float GetMin() const { return range_.minimum; }
  float GetMax() const { return range_.maximum; }
  float GetCurrent() const { return range_.current; }
  void SetCurrent(float value) { range_.current = range_.Clamp(value); }

 protected:
  const BarRange& Range() const { return range_; }

 private:
  BarRange range_;
};

class ProgressBarWidget : public SimpleProgressBarWidget {
 public:
  static const TypeInfo kTypeInfo;
  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || SimpleProgressBarWidget::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "ProgressBarWidget"; }
  const TypeInfo* GetClassType() const override;

  void Draw(void* context) override;
};

// The part of rect (a pixel rectangle) the value fills; empty when the
// range is empty or the value at its minimum.
WidgetRect FilledBarRect(const WidgetRect& rect, const BarRange& range);

}  // namespace zrn
