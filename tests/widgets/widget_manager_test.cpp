// The widget manager: creation by type, the screen size that lays the roots
// out, the string table it keeps, and the widgets it frees when it goes.

#include "widgets/widget_manager.h"

#include <gtest/gtest.h>

#include "src/system/string_table.h"
#include "widgets/widget_types.h"

namespace zrn {
namespace {

TEST(WidgetManagerTest, ATypeWithoutAFactoryCreatesNothing) {
  IWidgetManager manager(nullptr, 1280, 720);
  EXPECT_EQ(manager.CreateWidget(&Widget::kTypeInfo, nullptr, {0, 0, 1, 1}, VISIBLE, 0, 0),
            nullptr);
  EXPECT_EQ(manager.CreateWidgetByTypeName("UIWidget"), nullptr);
  EXPECT_EQ(manager.WidgetCount(), 0u);
  EXPECT_EQ(manager.GetRoots(), nullptr);
}

TEST(WidgetManagerTest, TheWorkspaceCoversTheScreenAndFollowsItsSize) {
  IWidgetManager manager(nullptr, 1280, 720);
  Widget* const workspace = manager.CreateWorkspace();
  ASSERT_NE(workspace, nullptr);
  EXPECT_EQ(workspace->GetFlags(), VISIBLE | HEXACTPOS | VEXACTPOS | IGNOREPOINTER);
  EXPECT_EQ(workspace->GetColor(), 0xFFFFFFFFu);
  EXPECT_EQ(workspace->GetScreenSize(), (std::array<float, 2>{1280.0f, 720.0f}));
  Widget* const half = manager.CreateWidget(&FrameWidget::kTypeInfo, workspace,
                                            {0.5f, 0.0f, 0.5f, 1.0f}, VISIBLE, 0, 0);
  manager.SetScreenSize(800, 600);
  EXPECT_EQ(workspace->GetScreenSize(), (std::array<float, 2>{800.0f, 600.0f}));
  EXPECT_EQ(half->GetScreenPos()[0], 400.0f);
  EXPECT_EQ(half->GetScreenSize()[0], 400.0f);
}

TEST(WidgetManagerTest, TheManagerKeepsTheStringTableAndFreesItsWidgets) {
  StringTable* const strings = CreateStringTable(true);
  {
    IWidgetManager manager(strings, 1280, 720);
    EXPECT_EQ(strings->RefCount(), 2);
    EXPECT_EQ(manager.GetStringTable(), strings);
    Widget* const root = manager.CreateWorkspace();
    manager.CreateWidget(&FrameWidget::kTypeInfo, root, {0, 0, 1, 1}, VISIBLE, 0, 0);
    // A widget never linked into the tree goes too.
    manager.CreateWidgetByType(&FrameWidget::kTypeInfo);
    EXPECT_EQ(manager.WidgetCount(), 3u);
  }
  EXPECT_EQ(strings->Release(), 0);
}

}  // namespace
}  // namespace zrn
