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
  // The layout is written in the short text form, turned into XML and then read like a real one.
  // The file argument is ignored, so this loader answers every path with the same three widgets.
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
  // Body temperature and blood are fixed, so the tests expect 36.60 and 4000.00 throughout. The
  // temperature is passed before the blood, but the blood row stands above it in the list.
  bool Status(float health, const char* damage, const char* modifiers) {
    return ui_->ShowPlayerStatus(health, 36.6f, 4000.0f, damage, modifiers);
  }
  // The search starts at the workspace, so it finds nothing once the window is destroyed. A
  // missing list and an empty one both give no rows.
  Rows ListRows(const char* name) {
    auto* const list =
        dynamic_cast<zrn::TextListboxWidget*>(manager_.FindAnyWidget(host_.workspace, name));
    Rows rows;
    if (list == nullptr) return rows;
    for (int32_t row = 0; row < list->GetNumItems(); ++row) rows.push_back(list->GetItem(row, 0));
    return rows;
  }
  // "<missing>" keeps an absent widget apart from one whose text is empty.
  std::string Modifiers() {
    auto* const text = dynamic_cast<zrn::TextWidget*>(
        manager_.FindAnyWidget(host_.workspace, "ModifiersMultilineTextWidget"));
    return text != nullptr ? zrn::WidgetTextUtf8(text->GetText()) : "<missing>";
  }
};

TEST_F(PlayerStatusTest, TheFirstCallFillsSixNamesAndShowsThreeZerosForThePosition) {
  ASSERT_TRUE(Status(75.5f, "Fall", "Cold"));
  EXPECT_EQ(ListRows("NamesListboxWidget"),
            (Rows{"HEALTH:", "BLOOD:", "BODY TEMP:", "POSITION:", "LAST DAMAGE:", "MODIFIERS:"}));
  // "Fall" was passed, yet the first call shows "Unknown" as the damage. There are five values
  // against six names because the modifiers go to a text widget of their own.
  EXPECT_EQ(ListRows("ValuesListboxWidget"),
            (Rows{"75.50", "4000.00", "36.60", "0.00,0.00,0.00", "Unknown"}));
  EXPECT_EQ(Modifiers(), "Cold");
}

TEST_F(PlayerStatusTest, LaterCallsUpdateTheRowsAndUnknownKeepsTheLastDamage) {
  // Across the three calls the damage goes "Unknown", "Fall", "Unknown", and the row still ends on
  // "Fall". Health has no such rule and simply follows the last call, 55.25.
  ASSERT_TRUE(Status(75.5f, "Unknown", ""));
  EXPECT_TRUE(Status(60.0f, "Fall", "Wet"));
  EXPECT_TRUE(Status(55.25f, "Unknown", "Wet, Cold"));
  EXPECT_EQ(ListRows("ValuesListboxWidget"),
            (Rows{"55.25", "4000.00", "36.60", "0.00,0.00,0.00", "Fall"}));
  EXPECT_EQ(ListRows("NamesListboxWidget").size(), 6u) << "updates append nothing";
  EXPECT_EQ(Modifiers(), "Wet, Cold");
  EXPECT_TRUE(ui_->SetPlayerStatusPosition(1.0f, -2.5f, 300.25f));
  // Row 3 is the position. It is written by its own call, so the status updates before it left the
  // zeros alone.
  EXPECT_EQ(ListRows("ValuesListboxWidget")[3], "1.00,-2.50,300.25");
  ui_->DestroyPlayerStatus();
  EXPECT_FALSE(ui_->HasPlayerStatus());
  EXPECT_EQ(manager_.FindAnyWidget(host_.workspace, "ValuesListboxWidget"), nullptr)
      << "the window's widgets go with it";
}

TEST_F(PlayerStatusTest, APositionWithoutAWindowIsRefused) {
  EXPECT_FALSE(ui_->SetPlayerStatusPosition(1.0f, 2.0f, 3.0f));
  EXPECT_FALSE(ui_->HasPlayerStatus());
}

TEST_F(PlayerStatusTest, ALayoutWithoutItsWidgetsReportsFalseAndLaterCallsDoNothing) {
  // The loader has to be swapped before the first Status call, since that call is what loads the
  // layout.
  manager_.SetLayoutLoader(&LoadStatusWithoutModifiers);
  EXPECT_FALSE(Status(75.5f, "Fall", "Cold"));
  EXPECT_TRUE(ui_->HasPlayerStatus()) << "the window stays";
  Status(70.0f, "Fall", "Cold");
  // This layout does contain the values list, so the point of the check is that neither call wrote
  // a row into it.
  EXPECT_TRUE(ListRows("ValuesListboxWidget").empty());
}

}  // namespace
