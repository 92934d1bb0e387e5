#pragma once
// The plain widget types of the toolkit: the frame, a container that draws
// nothing itself, and the workspace, a root that covers the screen and into
// which scripts create widgets.

#include "widgets/widget.h"
#include "widgets/widget_class.h"

namespace zrn {

class FrameWidget : public Widget {
 public:
  static const TypeInfo kTypeInfo;
  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || Widget::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "FrameWidget"; }
  const TypeInfo* GetClassType() const override;
  bool IsWindow() const override { return true; }
};

class WorkspaceWidget : public Widget {
 public:
  static const TypeInfo kTypeInfo;
  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || Widget::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "WorkspaceWidget"; }
  const TypeInfo* GetClassType() const override;
  bool IsWorkspace() const override { return true; }
  // The widgets of a layout file added under parent (the workspace when
  // null); null when the layout does not load.
  Widget* CreateWidgets(const char* layout, Widget* parent);
};

class FrameWidgetClass : public WidgetClassT<FrameWidgetClass, WidgetClass> {
 public:
  static const TypeInfo kTypeInfo;
  static constexpr const char* kClassName = "FrameWidgetClass";
};

class WorkspaceWidgetClass : public WidgetClassT<WorkspaceWidgetClass, WidgetClass> {
 public:
  static const TypeInfo kTypeInfo;
  static constexpr const char* kClassName = "WorkspaceWidgetClass";
};

}  // namespace zrn
