#pragma once
// A widget that draws line segments: consecutive pairs of its points, each
// point with its own width and colour; a point without a partner is not
// drawn. Game code fills the points; scripts have no method for them.

#include <cstddef>
#include <span>
#include <vector>

#include "widgets/widget.h"
#include "widgets/widget_class.h"
#include "widgets/widget_render_interface.h"

namespace zrn {

class CanvasWidget : public Widget {
 public:
  static const TypeInfo kTypeInfo;
  static constexpr size_t kMaxPoints = 65536;
  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || Widget::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "CanvasWidget"; }
  const TypeInfo* GetClassType() const override;

  void Draw(void* context) override;

  // Keeps at most kMaxPoints of them.
  void SetPoints(std::span<const WidgetLinePoint> points);
  const std::vector<WidgetLinePoint>& GetPoints() const { return points_; }

 private:
  std::vector<WidgetLinePoint> points_;
};

class CanvasWidgetClass : public WidgetClassT<CanvasWidgetClass, WidgetClass> {
 public:
  static const TypeInfo kTypeInfo;
  static constexpr const char* kClassName = "CanvasWidgetClass";
};

}  // namespace zrn
