#include "widgets/widget_types.h"

namespace zrn {

const TypeInfo FrameWidget::kTypeInfo{"FrameWidget"};
const TypeInfo WorkspaceWidget::kTypeInfo{"WorkspaceWidget"};
const TypeInfo FrameWidgetClass::kTypeInfo{"FrameWidgetClass"};
const TypeInfo WorkspaceWidgetClass::kTypeInfo{"WorkspaceWidgetClass"};

const TypeInfo* FrameWidget::GetClassType() const {
  return &FrameWidgetClass::kTypeInfo;
}
const TypeInfo* WorkspaceWidget::GetClassType() const {
  return &WorkspaceWidgetClass::kTypeInfo;
}

}  // namespace zrn
