/*
 * Links the container widgets to their class types and fills the embedded-layout widget. Loading
 * its properties builds the tree of the file named by "layout" and adds the tree's root as a
 * child; children added later are passed on to that root.
 */
#include "widgets/widget_types.h"

#include "src/system/containers/base_container.h"
#include "src/system/engine_log.h"
#include "widgets/widget_manager.h"
#include "widgets/widget_xml.h"

namespace zrn {

const TypeInfo FrameWidget::kTypeInfo{"FrameWidget"};
const TypeInfo WorkspaceWidget::kTypeInfo{"WorkspaceWidget"};
const TypeInfo FrameWidgetClass::kTypeInfo{"FrameWidgetClass"};
const TypeInfo WorkspaceWidgetClass::kTypeInfo{"WorkspaceWidgetClass"};
const TypeInfo EmbededWidget::kTypeInfo{"EmbededWidget"};
const TypeInfo EmbededWidgetClass::kTypeInfo{"EmbededWidgetClass"};

const TypeInfo* FrameWidget::GetClassType() const {
  return &FrameWidgetClass::kTypeInfo;
}
const TypeInfo* WorkspaceWidget::GetClassType() const {
  return &WorkspaceWidgetClass::kTypeInfo;
}

const TypeInfo* EmbededWidget::GetClassType() const {
  return &EmbededWidgetClass::kTypeInfo;
}

EmbededWidgetClass::EmbededWidgetClass() {
  // The empty default means no content: LoadProperties returns early on it.
  AddAttribute(kPropertyString, "layout", "Layout", "editbox", "");
}

void EmbededWidget::LoadProperties(const BaseContainer& source) {
  Widget::LoadProperties(source);
  const char* const layout = source.GetString("layout", "");
  WidgetManager* const manager = GetManager();
  if (layout == nullptr || *layout == '\0' || manager == nullptr) return;
  WidgetLock lock(manager);
  // Bounds the nesting, so a layout that embeds itself is refused at some depth. Each successful
  // enter needs the leave at the end, which is why a failed load does not return early.
  if (!manager->EnterEmbeddedLayout()) {
    EngineLog(kLogError, kWidgetLogChannel,
              "Cannot load layout '%s': more than %d layouts embedded %d deep", layout,
              WidgetManager::kMaxEmbeddedLoads, WidgetManager::kMaxEmbeddedLayouts);
    return;
  }
  const WidgetSourcePtr tree = manager->LoadLayoutFile(layout, nullptr);
  if (tree == nullptr) {
    EngineLog(kLogError, kWidgetLogChannel, "Cannot load layout '%s'", layout);
  } else if (Widget* content = manager->CreateWidgets(*tree, nullptr)) {
    AddChild(content, true);
  }
  manager->LeaveEmbeddedLayout();
}

// The first child is the content. Adding that same child again goes to the base class, as it
// cannot become its own child.
void EmbededWidget::AddChild(Widget* child, bool updateNow) {
  WidgetLock lock(GetManager());
  if (Widget* content = GetChildren(); content != nullptr && content != child) {
    content->AddChild(child, updateNow);
    return;
  }
  Widget::AddChild(child, updateNow);
}

}  // namespace zrn
