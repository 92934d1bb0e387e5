/*
 * Copies the caller's points under the manager's lock and hands them to the draw context two at a
 * time, flushing once at the end.
 */
#include "widgets/canvas_widget.h"

#include <algorithm>

#include "widgets/widget_manager.h"

namespace zrn {

const TypeInfo CanvasWidget::kTypeInfo{"CanvasWidget"};
const TypeInfo CanvasWidgetClass::kTypeInfo{"CanvasWidgetClass"};

const TypeInfo* CanvasWidget::GetClassType() const {
  return &CanvasWidgetClass::kTypeInfo;
}

void CanvasWidget::SetPoints(std::span<const WidgetLinePoint> points) {
  WidgetLock lock(GetManager());
  points_.assign(points.begin(),
                 points.begin() + static_cast<std::ptrdiff_t>(std::min(points.size(), kMaxPoints)));
}

void CanvasWidget::Draw(void* context) {
  auto* const draw = static_cast<WidgetDrawContext*>(context);
  if (draw == nullptr || draw->renderInterface == nullptr) return;
  draw->renderInterface->BeginDraw();
  draw->renderInterface->SetQuadState(false, false, 0);
  if (points_.size() < 2) return;
  draw->Reset();
  // Testing i + 1 keeps both ends inside the vector: five points give the segments 0 to 1 and 2 to
  // 3 and leave point 4 out.
  for (size_t i = 0; i + 1 < points_.size(); i += 2) draw->DrawLineStrip(&points_[i], 2);
  draw->Flush();
}

}  // namespace zrn
