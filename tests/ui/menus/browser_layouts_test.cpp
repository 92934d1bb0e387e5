// The sample's screen layouts: each one reads without a complaint and
// names every widget the screens look up, with the user id its action is
// known by and the widget type the screen expects.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/ui/menus/menu_test_support.h"
#include "widgets/widget_manager.h"

namespace {

// Gathers the text of each layout complaint in order, so the test can require an empty list and
// print the first entry when it is not. The numeric code is dropped, and image set notices are
// ignored.
class ErrorRecorder : public zrn::LayoutListener {
 public:
  // The text is copied into a std::string, so an entry stays valid after the reader's buffer is
  // gone; a null text would break this.
  void OnError(int32_t code, const char* text) override { errors.push_back(text); }
  void OnImageSet(const char*) override {}
  std::vector<std::string> errors;
};

// One row of the table: in this layout, a widget of this name has this class and, where one is
// given, this user id.
struct Expected {
  const char* layout;
  const char* name;
  const char* type;
  int32_t userId;  // -1: any
};

// Rows of one layout stand together because the test reads a layout again whenever the name
// differs from the row before. A name is looked up only within its own layout, so "ConnectBtn" can
// appear under both the browser and the details screen.
const Expected kExpected[] = {
    {"vo_rn_server_browser_new", "ServerListListboxNewWidget", "UniversalListboxWidget", -1},
    {"vo_rn_server_browser_new", "OfficialButtonWidget", "ButtonWidget", 158},
    {"vo_rn_server_browser_new", "CommunityButtonWidget", "ButtonWidget", 159},
    {"vo_rn_server_browser_new", "LanButtonWidget", "ButtonWidget", 162},
    {"vo_rn_server_browser_new", "HostColumnBtn", "ButtonWidget", 112},
    {"vo_rn_server_browser_new", "PlayersColumnBtn", "ButtonWidget", 118},
    {"vo_rn_server_browser_new", "SlotsColumnBtn", "ButtonWidget", 202},
    {"vo_rn_server_browser_new", "PingColumnBtn", "ButtonWidget", 120},
    {"vo_rn_server_browser_new", "TimeColumnBtn", "ButtonWidget", 172},
    {"vo_rn_server_browser_new", "ConnectBtn", "ButtonWidget", 1},
    {"vo_rn_server_browser_new", "ServerCountText", "TextWidget", -1},
    {"vo_rn_server_browser_new", "IMG_Loading", "ImageWidget", -1},
    {"vo_rn_server_browser_new", "SL_PingFilter", "SliderWidget", -1},
    {"vo_rn_server_browser_new", "TX_PingFilter", "TextWidget", -1},
    {"vo_rn_server_browser_new", "CB_PingFilter", "CheckBoxWidget", 184},
    {"vo_rn_server_browser_new", "CB_CharacterRestrict", "CheckBoxWidget", 198},
    {"vo_rn_server_browser_new", "XCB_CharacterSelect", "XComboBoxWidget", 196},
    {"vo_rn_server_browser_new", "EB_Password", "EditBoxWidget", -1},
    {"vo_rn_server_browser_new", "EB_IPSearch", "EditBoxWidget", -1},
    {"vo_rn_server_browser_new", "EB_ServerSearch", "EditBoxWidget", -1},
    {"vo_rn_server_browser_new", "CB_FavoritedFilter", "ThreeStateCheckboxWidget", 185},
    {"vo_rn_server_browser_new", "CB_FriendsFilter", "ThreeStateCheckboxWidget", 186},
    {"vo_rn_server_browser_new", "CB_PassFilter", "ThreeStateCheckboxWidget", 188},
    {"vo_rn_server_browser_new", "CB_PrevPlayedFilter", "ThreeStateCheckboxWidget", 189},
    {"vo_rn_server_browser_new", "CB_VersionFilter", "ThreeStateCheckboxWidget", 190},
    {"vo_rn_server_browser_new", "CB_FullServersFilter", "ThreeStateCheckboxWidget", 191},
    {"vo_rn_server_browser_new", "CB_ThirdPersonFilter", "ThreeStateCheckboxWidget", 192},
    {"vo_rn_server_browser_new", "CB_PublicFilter", "ThreeStateCheckboxWidget", 193},
    {"vo_rn_server_browser_new", "CB_AccTimeFilter", "ThreeStateCheckboxWidget", 194},
    {"vo_rn_server_browser_new", "BT_ExpandAll", "ButtonWidget", 182},
    {"vo_rn_server_browser_new", "BT_CollapseAll", "ButtonWidget", 183},
    {"vo_rn_server_browser_new", "BackBtn", "ButtonWidget", 2},
    {"vo_rn_server_browser_new", "RefreshBtn", "ButtonWidget", 123},
    {"vo_rn_server_browser_new", "FiltersBtn", "ButtonWidget", 124},
    {"vo_rn_server_browser_new", "DirectConnectButtonWidget", "ButtonWidget", 163},
    {"vo_rn_server_browser_new", "DetailsBtn", "ButtonWidget", 166},
    {"vo_rn_server_browser_new", "IPSearchBtn", "ButtonWidget", 199},
    {"vo_rn_server_browser_new", "ServerSearchBtn", "ButtonWidget", 200},
    {"vo_rn_server_browser_new", "ResetFiltersBtn", "ButtonWidget", 201},
    {"vo_rn_server_browser_item", "ServerRow", "FrameWidget", 197},
    {"vo_rn_server_browser_item", "Header", "FrameWidget", -1},
    {"vo_rn_server_browser_item", "Body", "FrameWidget", -1},
    {"vo_rn_server_browser_item", "CB_Favorite", "CheckBoxWidget", 165},
    {"vo_rn_server_browser_item", "IMG_DayTime", "ImageWidget", -1},
    {"vo_rn_server_browser_item", "IMG_Expand", "ImageWidget", -1},
    {"vo_rn_server_browser_item", "IMG_Lock", "ImageWidget", -1},
    {"vo_rn_server_browser_item", "IMG_Character", "ImageWidget", -1},
    {"vo_rn_server_details", "FriendsListboxWidget", "TextListboxWidget", -1},
    {"vo_rn_server_details", "NameWidget", "TextWidget", -1},
    {"vo_rn_server_details", "ConnectBtn", "ButtonWidget", 1},
    {"vo_rn_server_details", "CloseBtn", "ButtonWidget", 2},
    {"vo_rn_server_filter", "MaxPingEditBoxWidget", "EditBoxWidget", -1},
    {"vo_rn_server_filter", "FullServersCheckBoxWidget", "CheckBoxWidget", -1},
    {"vo_rn_server_filter", "ApplyBtn", "ButtonWidget", 1},
    {"vo_rn_server_filter", "CloseBtn", "ButtonWidget", 2},
    {"vo_rn_server_filter", "DefaultsBtn", "ButtonWidget", 108},
    {"dialog_queue_position", "WindowLabel", "TextWidget", -1},
    {"dialog_queue_position", "MessageText", "TextWidget", -1},
    {"dialog_queue_position", "LeaveBtn", "ButtonWidget", 1},
    {"vo_rn_status", "NamesListboxWidget", "TextListboxWidget", -1},
    {"vo_rn_status", "ValuesListboxWidget", "TextListboxWidget", -1},
    {"vo_rn_status", "ModifiersMultilineTextWidget", "MultilineTextWidget", -1},
};

TEST(BrowserLayoutsTest, EveryLayoutReadsCleanlyAndNamesTheScreensWidgets) {
  zrn::IWidgetManager manager(nullptr, 1280, 720);
  // Starts empty, which no row's layout name equals, so the first row loads its layout and sets
  // root before anything uses it.
  std::string layout;
  zrn::Widget* root = nullptr;
  for (const Expected& expected : kExpected) {
    if (layout != expected.layout) {
      layout = expected.layout;
      // A new recorder for each layout keeps one layout's complaints from being charged to the
      // next.
      ErrorRecorder errors;
      const zrn::WidgetSourcePtr source =
          manager.ReadLayout(menu_test::SampleLayoutXml(layout), &errors);
      // The source is dereferenced just below, so a layout that cannot be read ends the whole
      // test, and the rows after it go unchecked.
      ASSERT_NE(source, nullptr) << layout;
      // The streamed part is evaluated only when the check fails, so front() is never called on an
      // empty list.
      EXPECT_TRUE(errors.errors.empty()) << layout << ": " << errors.errors.front();
      root = manager.CreateWidgets(*source, nullptr);
      ASSERT_NE(root, nullptr) << layout;
    }
    // The root's own name is compared first, so a row may name the layout's outermost widget as
    // well as one below it.
    const zrn::Widget* const widget =
        root->GetName() == expected.name ? root : root->FindAnyWidget(expected.name);
    // This stops the test, since the checks after it dereference the widget; a wrong class or id
    // is only noted, and the loop goes on.
    ASSERT_NE(widget, nullptr) << layout << ": " << expected.name;
    // The class name must match exactly: a CheckBoxWidget where the row says
    // ThreeStateCheckboxWidget fails, even if the two are related.
    EXPECT_STREQ(widget->GetClassName(), expected.type) << layout << ": " << expected.name;
    // Any id from 0 up is compared, such as 197 for "ServerRow"; "Header" holds -1, so its id may
    // be anything.
    if (expected.userId >= 0) {
      EXPECT_EQ(widget->GetUserID(), expected.userId) << layout << ": " << expected.name;
    }
  }
}

}  // namespace
