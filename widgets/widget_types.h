#pragma once
// The container widget types of the toolkit: the frame, a container that
// draws nothing itself and can be an active window; the workspace, a root
// that covers the screen and into which scripts create widgets; and the
// embedded-layout widget, which loads another layout file as its content.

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
  bool HearsUpdateEvents() const override { return !IsExactly<FrameWidget>(); }
  bool HearsChildEvents() const override { return !IsExactly<FrameWidget>(); }
  bool HasUpdateHook() const override { return !IsExactly<FrameWidget>(); }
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
  bool HearsUpdateEvents() const override { return !IsExactly<WorkspaceWidget>(); }
  bool HearsChildEvents() const override { return !IsExactly<WorkspaceWidget>(); }
  bool HasUpdateHook() const override { return !IsExactly<WorkspaceWidget>(); }
  const TypeInfo* GetClassType() const override;
  bool IsWorkspace() const override { return true; }
  // The widgets of a layout file added under parent (the workspace when
  // null); null when the layout does not load.
  Widget* CreateWidgets(const char* layout, Widget* parent);
};

// Everything added after the content lands inside the content's root.
class EmbededWidget : public Widget {
 public:
  static const TypeInfo kTypeInfo;
  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || Widget::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "EmbededWidget"; }
  bool HearsUpdateEvents() const override { return !IsExactly<EmbededWidget>(); }
  bool HearsChildEvents() const override { return !IsExactly<EmbededWidget>(); }
  bool HasUpdateHook() const override { return !IsExactly<EmbededWidget>(); }
  const TypeInfo* GetClassType() const override;
  bool IsEmbedded() const override { return true; }
  void LoadProperties(const BaseContainer& source) override;
  void AddChild(Widget* child, bool updateNow) override;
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

class EmbededWidgetClass : public WidgetClassT<EmbededWidgetClass, WidgetClass> {
 public:
  static const TypeInfo kTypeInfo;
  static constexpr const char* kClassName = "EmbededWidgetClass";
  EmbededWidgetClass();
};

}  // namespace zrn
