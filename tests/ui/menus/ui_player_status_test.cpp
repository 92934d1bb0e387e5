// The player-status window: the six rows of the first call, the updates
// that follow, the position row and a layout without its widgets.

#include "ui/menus/ui_player_status.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui/menus/browser_screen_fixture.h"
#include "widgets/text_listbox_widget.h"
#include "widgets/text_widget.h"
#include "widgets/widget_localize.h"

namespace {

using Rows = std::vector<std::string>;

// A status layout without the modifiers widget.
zrn::WidgetSourcePtr LoadStatusWithoutModifiers(const char* file, zrn::LayoutListener* listener) {
  std::string xml;
  std::string error;
  widget_writer::Write(
      "layout\n  widget FrameWidget Status\n    widget TextWidget WindowLabel\n"
      "    widget TextListboxWidget NamesListboxWidget\n"
      "    widget TextListboxWidget ValuesListboxWidget\n",
      xml, error);
  return menu_test::LoaderManager()->ReadLayout(xml, listener);
}

class PlayerStatusTest : public menu_test::BrowserScreenFixture {
 protected:
  void TearDown() override {
    window_.Destroy();
    BrowserScreenFixture::TearDown();
  }
  static Rows ListRows(UIPlayerStatus& status, const char* name) {
    auto* const list =
        dynamic_cast<zrn::TextListboxWidget*>(status.GetLayoutRoot()->FindAnyWidget(name));
    Rows rows;
    if (list == nullptr) return rows;
    for (int32_t row = 0; row < list->GetNumItems(); ++row) rows.push_back(list->GetItem(row, 0));
    return rows;
  }
  static std::string Modifiers(UIPlayerStatus& status) {
    auto* const text = dynamic_cast<zrn::TextWidget*>(
        status.GetLayoutRoot()->FindAnyWidget("ModifiersMultilineTextWidget"));
    return text != nullptr ? zrn::WidgetTextUtf8(text->GetText()) : "<missing>";
  }
  static PlayerStatusValues Values(float health, const char* damage, const char* modifiers) {
    return {health, 36.6f, 4000.0f, damage, modifiers};
  }
  PlayerStatusWindow window_;
};

TEST_F(PlayerStatusTest, TheFirstCallFillsSixNamesAndShowsThreeZerosForThePosition) {
  ASSERT_TRUE(window_.Show(Values(75.5f, "Fall", "Cold")));
  UIPlayerStatus* const status = window_.Get();
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(ListRows(*status, "NamesListboxWidget"),
            (Rows{"HEALTH:", "BLOOD:", "BODY TEMP:", "POSITION:", "LAST DAMAGE:", "MODIFIERS:"}));
  EXPECT_EQ(ListRows(*status, "ValuesListboxWidget"),
            (Rows{"75.50", "4000.00", "36.60", "0.00,0.00,0.00", "Unknown"}));
  EXPECT_EQ(Modifiers(*status), "Cold");
  EXPECT_TRUE(status->IsVisible());
}

TEST_F(PlayerStatusTest, LaterCallsUpdateTheRowsAndUnknownKeepsTheLastDamage) {
  ASSERT_TRUE(window_.Show(Values(75.5f, "Unknown", "")));
  EXPECT_TRUE(window_.Show(Values(60.0f, "Fall", "Wet")));
  EXPECT_TRUE(window_.Show(Values(55.25f, "Unknown", "Wet, Cold")));
  UIPlayerStatus* const status = window_.Get();
  EXPECT_EQ(ListRows(*status, "ValuesListboxWidget"),
            (Rows{"55.25", "4000.00", "36.60", "0.00,0.00,0.00", "Fall"}));
  EXPECT_EQ(ListRows(*status, "NamesListboxWidget").size(), 6u) << "updates append nothing";
  EXPECT_EQ(Modifiers(*status), "Wet, Cold");
  EXPECT_TRUE(window_.SetPosition(1.0f, -2.5f, 300.25f));
  EXPECT_EQ(ListRows(*status, "ValuesListboxWidget")[3], "1.00,-2.50,300.25");
}

TEST_F(PlayerStatusTest, APositionWithoutAWindowIsRefused) {
  EXPECT_FALSE(window_.SetPosition(1.0f, 2.0f, 3.0f));
  EXPECT_EQ(window_.Get(), nullptr);
}

TEST_F(PlayerStatusTest, ALayoutWithoutItsWidgetsReportsFalseAndLaterCallsDoNothing) {
  manager_.SetLayoutLoader(&LoadStatusWithoutModifiers);
  EXPECT_FALSE(window_.Show(Values(75.5f, "Fall", "Cold")));
  ASSERT_NE(window_.Get(), nullptr) << "the window stays";
  EXPECT_FALSE(window_.Show(Values(70.0f, "Fall", "Cold")));
  EXPECT_TRUE(ListRows(*window_.Get(), "ValuesListboxWidget").empty());
}

}  // namespace
