// The widget manager: creation by type, the screen size that lays the roots
// out, the string table it keeps, and the widgets it frees when it goes.

#include "widgets/widget_manager.h"

#include <gtest/gtest.h>

#include <vector>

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

// Widgets destroyed in any order leave exactly the others in the manager,
// which frees those when it goes (the sanitizer sees any one freed twice).
TEST(WidgetManagerTest, DestroyingWidgetsInAnyOrderKeepsTheOthersAttached) {
  IWidgetManager manager(nullptr, 1280, 720);
  std::vector<Widget*> widgets;
  for (int n = 0; n < 6; ++n)
    widgets.push_back(manager.CreateWidgetByType(&FrameWidget::kTypeInfo));
  for (const size_t gone : {1u, 5u, 0u}) widgets[gone]->Destroy();
  EXPECT_EQ(manager.WidgetCount(), 3u);
  for (const size_t kept : {2u, 3u, 4u}) EXPECT_TRUE(manager.Owns(widgets[kept])) << kept;
  for (const size_t gone : {0u, 1u, 5u}) EXPECT_FALSE(manager.Owns(widgets[gone])) << gone;
  widgets[3]->Destroy();
  EXPECT_TRUE(manager.Owns(widgets[2]));
  EXPECT_TRUE(manager.Owns(widgets[4]));
  EXPECT_EQ(manager.WidgetCount(), 2u);
}

}  // namespace
}  // namespace zrn
