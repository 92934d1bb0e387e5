// The server browser screen over a recorded session list: sorting, sorted
// arrivals, the searches, the direct-connect dialog and its mend, tabs,
// reset, favourites, the saved filter and the caps on platform records.

#include "ui/menus/ui_server_browser.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/ui/menus/browser_screen_fixture.h"
#include "ui/menus/ui_server_filter.h"
#include "ui/menus/ui_text_input.h"
#include "widgets/button_widget.h"
#include "widgets/check_box_widget.h"
#include "widgets/combo_box_widget.h"
#include "widgets/slider_widgets.h"
#include "widgets/text_widget.h"
#include "widgets/three_state_checkbox_widget.h"
#include "widgets/widget_localize.h"

namespace {

using menu_test::BrowserScreenFixture;

// Binary mode keeps the line ends as they are in the file. A file that cannot be opened gives an
// empty string.
std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A null widget also ends in the last return, because a dynamic_cast of null is null. A failed
// lookup thus shows up as a text mismatch and not as a crash.
std::string TextOf(zrn::Widget* widget) {
  if (auto* const text = dynamic_cast<zrn::TextWidget*>(widget)) {
    return zrn::WidgetTextUtf8(text->GetText());
  }
  if (auto* const edit = dynamic_cast<zrn::EditBoxWidget*>(widget)) {
    return zrn::WidgetTextUtf8(edit->GetText());
  }
  return "<not a text>";
}

class ServerBrowserScreenTest : public BrowserScreenFixture {
 protected:
  UIServerBrowser& Listed(const std::vector<PlatformServerItem>& servers) {
    browser_ = OpenBrowser();
    EXPECT_NE(browser_, nullptr);
    // The records go into the platform before Deliver, which names them by their position in that
    // list. Tests that add servers later follow the same order: push the record first, then
    // deliver its index.
    game_.platform.servers = servers;
    std::vector<int32_t> all;
    for (size_t i = 0; i < servers.size(); ++i) all.push_back(static_cast<int32_t>(i));
    Deliver(*browser_, all);
    return *browser_;
  }
  // The names the rows show, top to bottom.
  std::vector<std::string> ShownNames() {
    // The names are read from the widgets inside the rows, not from the entries, so a row that was
    // not refilled after a sort is caught.
    std::vector<std::string> names;
    zrn::UniversalListboxWidget* const list = browser_->List();
    for (int32_t row = 0; row < list->GetNumItems(); ++row) {
      names.push_back(TextOf(
          ServerBrowserWidget::RowItem(*list, row)->GetWidget()->FindAnyWidget("TX_ServerName")));
    }
    return names;
  }
  UIServerBrowser* browser_ = nullptr;
};

using Names = std::vector<std::string>;

TEST_F(ServerBrowserScreenTest, TheSameColumnTwiceSortsDescendingAndAThirdTimeAscending) {
  // The numbers after the name are ping, players and player limit. They are chosen so that the
  // orders differ: by ping alpha 20, bravo 50, charlie 80, and by players charlie 5, bravo 10,
  // alpha 30.
  UIServerBrowser& browser = Listed({Server("bravo", 50, 10, 60, 1), Server("alpha", 20, 30, 60, 2),
                                     Server("charlie", 80, 5, 60, 3)});
  ASSERT_EQ(ShownNames(), (Names{"bravo", "alpha", "charlie"})) << "unsorted: as they came";
  const struct {
    int32_t userId;
    bool ascending;
    Names names;
  } clicks[] = {
      {120, true, {"alpha", "bravo", "charlie"}},   // ping
      {120, false, {"charlie", "bravo", "alpha"}},  // ping again
      {120, true, {"alpha", "bravo", "charlie"}},   // and once more
      {112, true, {"alpha", "bravo", "charlie"}},   // name: a new column is ascending
      {118, true, {"charlie", "bravo", "alpha"}},   // players
  };
  // All clicks go to one browser, so each row of the table depends on the ones before it. Moving a
  // row changes what the next is expected to do.
  for (const auto& click : clicks) {
    Click(browser, click.userId);
    EXPECT_EQ(browser.SortAscending(), click.ascending) << click.userId;
    EXPECT_EQ(RowNames(browser), click.names) << click.userId;
    EXPECT_EQ(ShownNames(), click.names) << "rows refilled after " << click.userId;
  }
  auto* const players = dynamic_cast<zrn::ButtonWidget*>(Find(browser, "PlayersColumnBtn"));
  auto* const ping = dynamic_cast<zrn::ButtonWidget*>(Find(browser, "PingColumnBtn"));
  ASSERT_NE(players, nullptr);
  EXPECT_TRUE(players->GetState());
  EXPECT_FALSE(ping->GetState()) << "only the sorting column's button is marked";
}

TEST_F(ServerBrowserScreenTest, AnArrivingSessionLandsSortedAndTheSelectionStays) {
  UIServerBrowser& browser =
      Listed({Server("alpha", 20, 10, 60, 1), Server("delta", 90, 10, 60, 2)});
  Click(browser, 120);
  browser.List()->SelectRow(1, 0);
  // The selected session is an index into Entries, not a row. Arrivals are appended there, so the
  // index keeps its meaning while the row on screen moves.
  const int32_t selected = browser.GetSelectedSession();
  ASSERT_EQ(browser.Entries()[static_cast<size_t>(selected)].name, "delta");

  game_.platform.servers.push_back(Server("bravo", 40, 10, 60, 3));
  game_.platform.servers.push_back(Server("echo", 95, 10, 60, 4));
  game_.platform.servers.push_back(Server("aaron", 5, 10, 60, 5));
  Deliver(browser, {2, 3, 4});
  // By ping the order is 5, 20, 40, 90, 95. Two of the three new sessions land above delta, which
  // moves it from row 1 to row 3.
  EXPECT_EQ(ShownNames(), (Names{"aaron", "alpha", "bravo", "delta", "echo"}));
  EXPECT_EQ(browser.GetSelectedSession(), selected) << "the same session stays selected";
  EXPECT_EQ(browser.List()->GetSelectedRow(), 3);
  EXPECT_EQ(TextOf(Find(browser, "ServerCountText")), "#servers_count 5");
}

TEST_F(ServerBrowserScreenTest, TheNameSearchKeepsMatchingSessionsInTheCurrentOrder) {
  UIServerBrowser& browser =
      Listed({Server("Vorn EU", 50, 10, 60, 1), Server("Other", 20, 30, 60, 2),
              Server("vorn us", 30, 5, 60, 3)});
  Click(browser, 120);
  // Upper case on purpose: the search matches both "Vorn EU" and "vorn us". They stay in ping
  // order, 30 before 50.
  Type(browser, "EB_ServerSearch", "VORN");
  Click(browser, 200);
  EXPECT_EQ(ShownNames(), (Names{"vorn us", "Vorn EU"}));
  // A session arriving later passes the same search.
  game_.platform.servers.push_back(Server("Plain", 10, 10, 60, 4));
  game_.platform.servers.push_back(Server("Vornholm", 10, 10, 60, 5));
  Deliver(browser, {3, 4});
  EXPECT_EQ(ShownNames(), (Names{"Vornholm", "vorn us", "Vorn EU"}));
  Type(browser, "EB_ServerSearch", "");
  Click(browser, 200);
  // Sessions hidden by the search were kept, so an empty search brings back all five, "Other" and
  // "Plain" included.
  EXPECT_EQ(ShownNames().size(), 5u);
}

TEST_F(ServerBrowserScreenTest, TheAddressSearchConnectsDirectlyOrFiltersByAddress) {
  UIServerBrowser& browser = Listed({});
  const struct {
    const char* text;
    bool direct;
    const char* target;
    uint32_t ipv4;
  } cases[] = {
      {"10.0.0.5:2402", true, "10.0.0.5:2402", 0}, {"10.0.0.5:", true, "10.0.0.5:0", 0},
      {"10.0.0.5", false, "<none>", 0x0A000005u},  {"", false, "<none>", 0},
      {"10.0.0.500", false, "<none>", 0},
  };
  for (const auto& c : cases) {
    Click(browser, 158);  // back to the first tab: out of direct-connect mode
    game_.target = "<none>";
    Type(browser, "EB_IPSearch", c.text);
    Click(browser, 199);
    EXPECT_EQ(browser.DirectConnectMode(), c.direct) << c.text;
    EXPECT_EQ(game_.target, c.target) << c.text;
    EXPECT_EQ(browser.Filter().ipv4, c.ipv4) << c.text;
  }
  // The second case stored its address last, with port 0 in place of 2402. The three filter
  // searches after it did not touch the profile.
  const std::pair<std::string, std::string> stored = {"10.0.0.5", "0"};
  EXPECT_EQ(BrowserProfileFile(game_.profilePath).RemoteAddress(), stored);
}

TEST_F(ServerBrowserScreenTest, DirectConnectListsTheSessionsAtTheTargetOnce) {
  UIServerBrowser& browser = Listed({Server("listed", 20)});
  SessionEntry found;
  found.address = "10.0.0.5:2402";
  found.name = "at the address";
  found.ping = 30;
  game_.atTarget = {found};
  Type(browser, "EB_IPSearch", "10.0.0.5:2402");
  Click(browser, 199);
  EXPECT_TRUE(ShownNames().empty()) << "the list was cleared";
  // 0.3 seconds stay below the half-second period, and the next 0.3 bring the sum to 0.6, which
  // passes it. The later update of 0.6 is long enough alone.
  browser.Update(0.3f);
  EXPECT_TRUE(ShownNames().empty()) << "the list refreshes every half second";
  browser.Update(0.3f);
  EXPECT_EQ(ShownNames(), (Names{"at the address"}));
  // The record keeps its address and has a new ping. The refresh finds the entry already listed
  // and updates it, so the ping changes and the number of rows does not.
  game_.atTarget[0].ping = 45;
  browser.Update(0.6f);
  EXPECT_EQ(ShownNames(), (Names{"at the address"})) << "refreshed, not listed twice";
  EXPECT_EQ(browser.Entries()[0].ping, 45);
  Click(browser, 123);
  EXPECT_FALSE(browser.DirectConnectMode());
}

TEST_F(ServerBrowserScreenTest, APortThatIsNoNumberLeavesTheTargetAndAsksAgain) {
  UIServerBrowser& browser = Listed({});
  // The four texts fail in different ways: trailing letters, 65536 as the first value past the
  // port range, a sign, and a second colon.
  for (const char* text : {"10.0.0.5:24x", "10.0.0.5:65536", "10.0.0.5:-1", "10.0.0.5:2402:1"}) {
    game_.target = "10.0.0.1:2302";
    Type(browser, "EB_IPSearch", text);
    Click(browser, 199);
    EXPECT_EQ(game_.target, "10.0.0.1:2302") << text;
    EXPECT_FALSE(browser.DirectConnectMode()) << text;
    auto* const dialog = dynamic_cast<UITextInputPanel*>(ui_->GetMenu());
    ASSERT_NE(dialog, nullptr) << text << ": the direct-connect dialog shows";
    EXPECT_EQ(dialog->Id(), UIServerBrowser::kDirectConnectDialog);
    // The dialog has to be gone before the next text is tried, or GetMenu would return this one
    // and the check would pass without a new dialog.
    dialog->CloseNow();
    ui_->Update(0.0f);
  }
}

TEST_F(ServerBrowserScreenTest, TheDirectConnectDialogSetsTheTargetOrFallsBackToTheLanTab) {
  BrowserProfileFile(game_.profilePath).StoreRemoteAddress("10.0.0.7", 2310);
  UIServerBrowser& browser = Listed({});
  const struct {
    const char* host;
    const char* port;
    int32_t result;
    const char* target;
    int32_t tab;
    bool asksAgain;
  } cases[] = {
      {"10.0.0.9", "2402", kDialogResultConfirm, "10.0.0.9:2402", 5, false},
      {"10.0.0.9", "port", kDialogResultConfirm, "<kept>", 5, true},
      {"10.0.0.9", "99999", kDialogResultConfirm, "<kept>", 5, true},
      {"10.0.0.9", "2402", kDialogResultTwoButtonCancel, "<kept>", 5, false},
      {"10.0.0.9", "2402", kDialogResultThreeButtonCancel, "<none>", 4, false},
      {"", "2402", kDialogResultConfirm, "<none>", 4, false},
  };
  for (const auto& c : cases) {
    game_.target = "<kept>";
    Click(browser, 163);
    ASSERT_EQ(browser.Tab(), 5);
    auto* const dialog = dynamic_cast<UITextInputPanel*>(ui_->GetMenu());
    ASSERT_NE(dialog, nullptr);
    auto* const host =
        dynamic_cast<zrn::EditBoxWidget*>(dialog->GetLayoutRoot()->FindAnyWidget("PrimaryEditBox"));
    auto* const port = dynamic_cast<zrn::EditBoxWidget*>(
        dialog->GetLayoutRoot()->FindAnyWidget("SecondaryEditBox"));
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(TextOf(host), "10.0.0.7") << "prefilled from the profile";
    EXPECT_EQ(TextOf(port), "2310");
    EXPECT_TRUE(port->IsVisible());
    // SetText replaces the prefilled values, so the checks on them have to come first.
    host->SetText(c.host);
    port->SetText(c.port);
    dialog->EndModal(c.result);
    // EndModal alone is not the end of it: the results are checked only after the manager's update
    // has run.
    ui_->Update(0.0f);
    EXPECT_EQ(game_.target, c.target) << c.host << ":" << c.port << " " << c.result;
    EXPECT_EQ(browser.Tab(), c.tab) << c.host << ":" << c.port << " " << c.result;
    auto* const again = dynamic_cast<UITextInputPanel*>(ui_->GetMenu());
    EXPECT_EQ(again != nullptr, c.asksAgain) << c.host << ":" << c.port << " " << c.result;
    if (again != nullptr) {
      again->CloseNow();
      ui_->Update(0.0f);
    }
    // Puts the profile back so that the next case finds the same prefilled values, whatever this
    // one stored.
    BrowserProfileFile(game_.profilePath).StoreRemoteAddress("10.0.0.7", 2310);
  }
}

TEST_F(ServerBrowserScreenTest, ResetRestoresPing100AndClearsEveryCondition) {
  UIServerBrowser& browser = Listed({Server("alpha", 20)});
  auto* const slider = dynamic_cast<zrn::SliderWidget*>(Find(browser, "SL_PingFilter"));
  auto* const pingBox = dynamic_cast<zrn::CheckBoxWidget*>(Find(browser, "CB_PingFilter"));
  auto* const favorite =
      dynamic_cast<zrn::ThreeStateCheckboxWidget*>(Find(browser, "CB_FavoritedFilter"));
  ASSERT_NE(slider, nullptr);
  ASSERT_NE(favorite, nullptr);
  // Each filter is moved off its default first, and the two ASSERTs below confirm that the changes
  // arrived. Without them a reset that did nothing could still pass.
  slider->SetCurrent(350.0f);
  pingBox->SetChecked(false);
  Click(browser, 184);
  // The box's states map to the filter as 0 for None, 1 for Required and 2 for Without.
  favorite->SetState(2);
  Click(browser, 185);
  Type(browser, "EB_ServerSearch", "zzz");
  Click(browser, 200);
  ASSERT_EQ(browser.Filter().saved.favorite, TriState::Without);
  ASSERT_FALSE(browser.Filter().saved.filterByPing);

  Click(browser, 201);
  EXPECT_EQ(browser.Filter().saved.maxPing, 100);
  EXPECT_TRUE(browser.Filter().saved.filterByPing);
  EXPECT_EQ(browser.Filter().saved.favorite, TriState::None);
  EXPECT_EQ(favorite->GetState(), 0);
  EXPECT_TRUE(pingBox->IsChecked());
  EXPECT_FLOAT_EQ(slider->GetCurrent(), 100.0f);
  EXPECT_EQ(TextOf(Find(browser, "TX_PingFilter")), "100");
  EXPECT_EQ(TextOf(Find(browser, "EB_ServerSearch")), "");
  // The list is asked for afresh after a reset, so the platform has to answer and the browser has
  // to update once before rows appear.
  game_.platform.Answer({0});
  browser.Update(0.01f);
  EXPECT_EQ(ShownNames(), (Names{"alpha"})) << "the name search is gone too";
}

TEST_F(ServerBrowserScreenTest, TabsStepOverTheTabsWithoutAButton) {
  const struct {
    int32_t from;
    int32_t step;
    int32_t to;
  } steps[] = {{0, 1, 4}, {0, -1, 6}, {4, 1, 6}, {6, 1, 0}, {6, -1, 4}, {4, -1, 0}};
  for (const auto& s : steps) {
    EXPECT_EQ(UIServerBrowser::NextTab(s.from, s.step), s.to) << s.from << " " << s.step;
  }
  UIServerBrowser& browser = Listed({});
  zrn::WidgetEventController right(browser.List());
  right.control = 10;
  right.value = 1;
  browser.OnController(right);
  EXPECT_EQ(browser.Tab(), 4);
  EXPECT_TRUE(dynamic_cast<zrn::ButtonWidget*>(Find(browser, "LanButtonWidget"))->GetState());
  EXPECT_FALSE(dynamic_cast<zrn::ButtonWidget*>(Find(browser, "OfficialButtonWidget"))->GetState());
  EXPECT_EQ(game_.platform.calls.back(), "RequestServerList(4,221100)") << "the LAN list";
  zrn::WidgetEventController left(browser.List());
  left.control = 9;
  left.value = 1;
  // Two steps left from tab 4 pass through 0 and wrap to 6, where the filter's community flag is
  // set.
  browser.OnController(left);
  browser.OnController(left);
  EXPECT_EQ(browser.Tab(), 6);
  EXPECT_EQ(browser.Filter().community, 1);
}

TEST_F(ServerBrowserScreenTest, TheSliderWritesThePingAndTheComboPicksTheCharacter) {
  UIServerBrowser& browser = Listed({});
  auto* const slider = dynamic_cast<zrn::SliderWidget*>(Find(browser, "SL_PingFilter"));
  ASSERT_NE(slider, nullptr);
  slider->SetCurrent(240.0f);
  // The change event is sent by hand after the value is set, and the label with the ping follows
  // from that event.
  zrn::WidgetEventChange moved(slider);
  slider->SendEvent(moved);
  EXPECT_EQ(TextOf(Find(browser, "TX_PingFilter")), "240");

  auto* const restrict = dynamic_cast<zrn::CheckBoxWidget*>(Find(browser, "CB_CharacterRestrict"));
  auto* const combo = dynamic_cast<zrn::XComboBoxWidget*>(Find(browser, "XCB_CharacterSelect"));
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->GetNumItems(), 2);
  // The box starts unchecked, so no character restricts the list at first. After it is checked the
  // combo's current item supplies the id: c-17 for the first, c-42 for the second.
  EXPECT_FALSE(restrict->IsChecked()) << "filled unchecked";
  restrict->SetChecked(true);
  Click(browser, 198);
  EXPECT_EQ(browser.Filter().characterId, "c-17") << "the combo's first character";
  combo->SetCurrentItem(1);
  zrn::WidgetEventChange picked(combo);
  combo->SendEvent(picked);
  EXPECT_EQ(browser.Filter().characterId, "c-42");
  // The slider's 240 reaches the saved filter when a refresh collects the widgets' values, here
  // the one that follows the combo's change.
  EXPECT_EQ(browser.Filter().saved.maxPing, 240) << "a refresh takes the slider's ping";
}

TEST_F(ServerBrowserScreenTest, ConnectingBeginsAWaitThatEndsWhenNoConnectionIsUnderWay) {
  UIServerBrowser& browser = Listed({Server("alpha", 20)});
  browser.List()->SelectRow(0, 0);
  Type(browser, "EB_Password", "secret");
  game_.connecting = true;
  Click(browser, 1);
  EXPECT_TRUE(game_.connects.empty()) << "the connect waits for the call queue";
  // The manager's update runs the queued call. The password typed beforehand goes along with the
  // session's name.
  ui_->Update(0.0f);
  EXPECT_EQ(game_.connects, (std::vector<std::string>{"alpha|secret"}));
  EXPECT_EQ(browser.PendingWaits(), 1);
  // Emptied so that the list holds only what the end of the wait reports, which the last check
  // expects to be a single entry.
  host_.progress.clear();
  browser.Update(0.6f);
  EXPECT_EQ(browser.PendingWaits(), 1) << "still connecting";
  // The wait ends by polling: an update long enough to check again finds no connection under way
  // and removes it.
  game_.connecting = false;
  browser.Update(0.6f);
  EXPECT_EQ(browser.PendingWaits(), 0);
  EXPECT_EQ(host_.progress, (std::vector<int32_t>{1}));
}

TEST_F(ServerBrowserScreenTest, TheFavouriteToggleAddsAndRemovesTheSession) {
  UIServerBrowser& browser = Listed({Server("alpha", 20)});
  zrn::Widget* const star =
      ServerBrowserWidget::RowItem(*browser.List(), 0)->GetWidget()->FindAnyWidget("CB_Favorite");
  ASSERT_NE(star, nullptr);
  // The click is given straight to the screen. The entry and the row's check box have to agree
  // after each toggle, so both are looked at.
  browser.OnClick(zrn::WidgetEventClick(star, 0));
  EXPECT_TRUE(browser.Entries()[0].favorite);
  EXPECT_TRUE(dynamic_cast<zrn::CheckBoxWidget*>(star)->IsChecked());
  browser.OnClick(zrn::WidgetEventClick(star, 0));
  EXPECT_FALSE(browser.Entries()[0].favorite);
  EXPECT_EQ(game_.removedFavorites, (std::vector<std::string>{"alpha"}));
}

TEST_F(ServerBrowserScreenTest, TheFilterIsSavedUnderFilterAndReadBack) {
  { std::ofstream(game_.profilePath, std::ios::binary) << "difficulty=\"veteran\";\r\n"; }
  UIServerBrowser* browser = OpenBrowser();
  ASSERT_NE(browser, nullptr);
  auto* const favorite =
      dynamic_cast<zrn::ThreeStateCheckboxWidget*>(Find(*browser, "CB_FavoritedFilter"));
  favorite->SetState(1);
  Click(*browser, 185);
  // The slider is moved without an event or a refresh, yet 250 is saved: closing the menu reads
  // the widgets' current values.
  dynamic_cast<zrn::SliderWidget*>(Find(*browser, "SL_PingFilter"))->SetCurrent(250.0f);
  ui_->CloseMenu(UIMenuPanelRef(browser));
  ASSERT_EQ(ui_->GetMenu(), nullptr);

  // Only fragments are searched for, which leaves the order and layout of the saved file open.
  const std::string saved = ReadWhole(game_.profilePath);
  EXPECT_NE(saved.find("difficulty"), std::string::npos) << "other keys kept:\n" << saved;
  EXPECT_NE(saved.find("class Filter"), std::string::npos) << saved;
  EXPECT_NE(saved.find("maxPing=\"250\""), std::string::npos) << saved;
  EXPECT_NE(saved.find("_favorite=\"required\""), std::string::npos) << saved;

  // A new screen is opened so that the values must come from the file. Both the filter and its
  // widgets are checked, since loading has to fill the two alike.
  browser = OpenBrowser();
  ASSERT_NE(browser, nullptr);
  EXPECT_EQ(browser->Filter().saved.maxPing, 250);
  EXPECT_EQ(browser->Filter().saved.favorite, TriState::Required);
  EXPECT_EQ(dynamic_cast<zrn::ThreeStateCheckboxWidget*>(Find(*browser, "CB_FavoritedFilter"))
                ->GetState(),
            1);
  EXPECT_EQ(TextOf(Find(*browser, "TX_PingFilter")), "250");
  EXPECT_EQ(game_.platform.calls.back(), "RequestServerList(1,221100)")
      << "a required favourite asks for the favourites list";
}

TEST_F(ServerBrowserScreenTest, AProfileThatCannotBeWrittenKeepsTheOldFile) {
  // The folder is never created, so the profile cannot be written. The call has to report false
  // and leave no file behind, and an empty path is refused as well.
  const std::string folder = zrn::TestFilePath("missing_folder");
  EXPECT_FALSE(BrowserProfileFile(folder + "/profile.cfg").StoreRemoteAddress("10.0.0.1", 1));
  EXPECT_FALSE(std::ifstream(folder + "/profile.cfg").good());
  EXPECT_FALSE(BrowserProfileFile("").SaveFilter({{"maxPing", "5"}}));
}

TEST_F(ServerBrowserScreenTest, PlatformRecordsAreCutToTheirLimits) {
  UIServerBrowser& browser = Listed({});
  SessionEntry big;
  big.name = std::string(300, 'n');
  // 255 single bytes and two characters of two bytes make 259 bytes. The expected result has 257:
  // the first of the two characters stays whole and the second goes, so the cut never leaves half
  // a character.
  big.serverTime = std::string(255, 'x') + "\xC3\xA9\xC3\xA9";  // two-byte characters at the cut
  for (uint64_t id = 0; id < 300; ++id) big.friends.push_back(id);
  browser.Entries().push_back(big);
  // The entry and its place in the order are put in by hand before SessionAdded is called, which
  // sets up the case where a session already has its place.
  browser.Order().push_back(0);
  browser.SessionAdded(0);
  ASSERT_EQ(browser.Entries().size(), 1u);
  EXPECT_EQ(browser.Entries()[0].name.size(), kSessionTextLimit);
  EXPECT_EQ(browser.Entries()[0].serverTime, std::string(255, 'x') + "\xC3\xA9");
  EXPECT_EQ(browser.Entries()[0].friends.size(), kMaxSessionFriends);
  EXPECT_EQ(browser.Order().size(), 1u) << "placed once, not twice";

  // Past the session limit an arriving record is dropped; a search that
  // matches nothing keeps the rows out of the way.
  Type(browser, "EB_ServerSearch", "nothing matches this");
  Click(browser, 200);
  SessionEntry small;
  small.name = "s";
  // SessionAdded takes the index of the record just appended, hence size minus one each time. The
  // loop ends with the list exactly full.
  while (browser.Entries().size() < kMaxBrowserSessions) {
    browser.Entries().push_back(small);
    browser.SessionAdded(browser.Entries().size() - 1);
  }
  // One record too many: it is appended like the others, and SessionAdded removes it again, so the
  // size is back at the limit.
  browser.Entries().push_back(small);
  browser.SessionAdded(browser.Entries().size() - 1);
  EXPECT_EQ(browser.Entries().size(), kMaxBrowserSessions);
}

TEST_F(ServerBrowserScreenTest, ALetterInTheFilterPanelsPingBoxIsIgnored) {
  UIServerBrowser& browser = Listed({});
  Click(browser, 124);
  auto* const panel = dynamic_cast<UIServerFilter*>(ui_->GetMenu());
  ASSERT_NE(panel, nullptr);
  auto* const ping = dynamic_cast<zrn::EditBoxWidget*>(
      panel->GetLayoutRoot()->FindAnyWidget("MaxPingEditBoxWidget"));
  auto* const host =
      dynamic_cast<zrn::EditBoxWidget*>(panel->GetLayoutRoot()->FindAnyWidget("HostEditBoxWidget"));
  ASSERT_NE(ping, nullptr);
  EXPECT_EQ(TextOf(ping), "100") << "loaded from the browser's filter";
  ping->OnChar('a');
  EXPECT_EQ(TextOf(ping), "100");
  ping->OnChar('7');
  // Only the length is checked, "100" plus one digit, because where the caret stands is not fixed
  // here.
  EXPECT_EQ(TextOf(ping).size(), 4u) << "a digit is typed";
  host->OnChar('a');
  EXPECT_EQ(TextOf(host), "a") << "the host box takes letters";

  // SetText does not pass through OnChar, so letters can still get into the box. Reading the
  // number therefore has to cope with them: "250ms" gives 250.
  ping->SetText("250ms");
  host->SetText("Vorn");
  panel->OnClick(zrn::WidgetEventClick(panel->GetLayoutRoot()->FindAnyWidgetById(1), 0));
  EXPECT_EQ(browser.Filter().saved.maxPing, 250) << "read as a decimal number, truncated";
  EXPECT_EQ(browser.Filter().host, "Vorn");
  // The browser's filter keeps the host as it was typed, and the lower-case form appears when the
  // server filter is made from it.
  EXPECT_EQ(ServerFilterOf(browser.Filter()).name, "vorn");
}

TEST_F(ServerBrowserScreenTest, TheDetailsPanelShowsTheSelectedSessionAndKeepsTheList) {
  UIServerBrowser& browser = Listed({Server("alpha", 20, 12, 40)});
  browser.List()->SelectRow(0, 0);
  Click(browser, 166);
  // Opening the details switches off the refresh that showing the browser would otherwise start.
  // When the panel closes, the rows are still there without the platform having answered again.
  EXPECT_FALSE(browser.RefreshOnShow());
  UIMenuPanel* const details = ui_->GetMenu();
  ASSERT_NE(details, nullptr);
  ASSERT_NE(details, &browser);
  zrn::Widget* const root = details->GetLayoutRoot();
  EXPECT_EQ(TextOf(root->FindAnyWidget("NameWidget")), "alpha");
  EXPECT_EQ(TextOf(root->FindAnyWidget("PlayersWidget")), "12/40");
  EXPECT_EQ(TextOf(root->FindAnyWidget("VersionWidget")), "1.7");
  EXPECT_EQ(TextOf(root->FindAnyWidget("FriendsWidget")), "0");
  EXPECT_FALSE(root->FindAnyWidget("FriendsListboxWidget")->IsVisible());
  details->CloseNow();
  EXPECT_EQ(ShownNames(), (Names{"alpha"})) << "the browser did not refresh";
}

TEST_F(ServerBrowserScreenTest, AQueuedClientOpensTheLoginQueueOnce) {
  UIServerBrowser& browser = Listed({});
  game_.queuePosition = 3;
  // The queue position is still 3 at the second update, but the dialog flag is already set and
  // keeps a second panel from being opened.
  browser.Update(0.01f);
  browser.Update(0.01f);
  EXPECT_TRUE(ui_->GetLoginQueueDialog());
  ui_->Update(0.0f);
  auto* const queue = dynamic_cast<UILoginQueue*>(ui_->GetMenu());
  ASSERT_NE(queue, nullptr);
  // The queue's parent is the browser itself, so it does not sit on top of another queue panel.
  EXPECT_EQ(queue->GetParentMenu(), &browser);
}

// ---- Presses on the list ------------------------------------------------------------------------

class ServerListPressTest : public ServerBrowserScreenTest {
 protected:
  // Dereferences without a check, so the row must exist in the list.
  ServerBrowserWidget::Item& Row(int32_t row) {
    return *ServerBrowserWidget::RowItem(*browser_->List(), row);
  }
  std::vector<bool> Expanded() {
    std::vector<bool> open;
    for (int32_t row = 0; row < browser_->List()->GetNumItems(); ++row)
      open.push_back(Row(row).IsExpanded());
    return open;
  }
  // A left press at the middle of the row's root, as the widget manager
  // hands it to the list the root is a child of.
  void PressOnRow(int32_t row) {
    zrn::Widget* const root = Row(row).GetWidget();
    // The point is taken from the row's place on screen, so the list must be laid out first. The
    // test that uses this calls list.Update() beforehand.
    const auto [x, y] = root->GetScreenPos();
    const auto [w, h] = root->GetScreenSize();
    browser_->List()->OnMouseButtonDown(zrn::WidgetEventMouseButtonDown(
        root, 0, static_cast<int32_t>(x + w / 2), static_cast<int32_t>(y + h / 2)));
  }
  // Unlike PressOnRow this goes to the screen's handler, not to the list. The widget and the point
  // are independent, which lets a test press a button at a point that lies over a row.
  void PressOn(zrn::Widget* widget, int32_t x = 0, int32_t y = 0) {
    browser_->OnMouseButtonDown(zrn::WidgetEventMouseButtonDown(widget, 0, x, y));
  }
};

TEST_F(ServerListPressTest, APressElsewhereWhileARowIsPendingTogglesTheSelectedRow) {
  UIServerBrowser& browser =
      Listed({Server("alpha", 20, 10, 60, 1), Server("bravo", 30, 10, 60, 2)});
  zrn::UniversalListboxWidget& list = *browser.List();
  // Set before the press on the row, which is then expected to leave that row pending.
  list.SetReorderEnabled(true);
  list.SelectRow(1, 0);
  list.Update();
  zrn::Widget* const elsewhere = Find(browser, "ServerCountText");
  ASSERT_NE(elsewhere, nullptr);

  PressOn(elsewhere);
  EXPECT_EQ(Expanded(), (std::vector<bool>{false, false})) << "nothing pending: nothing toggles";

  PressOnRow(0);
  ASSERT_NE(list.PendingItem(), nullptr);
  list.SelectRow(1, 0);  // the pending row need not be the selected one
  PressOn(elsewhere);
  EXPECT_EQ(Expanded(), (std::vector<bool>{false, true})) << "the selected row, not the pressed";
  // The row is still pending after the first press elsewhere, so a second one toggles the selected
  // row back.
  PressOn(elsewhere);
  EXPECT_EQ(Expanded(), (std::vector<bool>{false, false}));

  // The release is what ends the pending state. The same press elsewhere then changes nothing.
  list.OnMouseButtonUp(zrn::WidgetEventMouseButtonUp(Row(0).GetWidget(), 0, 0, 0));
  EXPECT_EQ(list.PendingItem(), nullptr);
  PressOn(elsewhere);
  EXPECT_EQ(Expanded(), (std::vector<bool>{false, false})) << "released: no longer pending";
}

TEST_F(ServerListPressTest, ExpandAndCollapseAllOfferThePressToTheListFirst) {
  UIServerBrowser& browser =
      Listed({Server("alpha", 20, 10, 60, 1), Server("bravo", 30, 10, 60, 2)});
  zrn::UniversalListboxWidget& list = *browser.List();
  list.Update();
  // Nothing is selected at the start, so row 1 being selected later can only come from the press
  // offered to the list.
  ASSERT_EQ(list.GetSelectedRow(), -1);
  zrn::Widget* const collapse = Find(browser, "BT_CollapseAll");
  zrn::Widget* const expand = Find(browser, "BT_ExpandAll");
  ASSERT_NE(collapse, nullptr);
  ASSERT_NE(expand, nullptr);

  // A press whose point lies on the second row: the list takes it as a
  // press on that row, and the rows collapse as well.
  const auto [x, y] = list.GetScreenPos();
  // A row's top is counted from the top of the list, so the list's screen position is added. Two
  // more pixels put the point inside the row and off its edge.
  const float second = y + Row(1).top + 2.0f;
  PressOn(collapse, static_cast<int32_t>(x + 1), static_cast<int32_t>(second));
  EXPECT_EQ(list.GetSelectedRow(), 1) << "the list saw the press";
  EXPECT_EQ(Expanded(), (std::vector<bool>{false, false}));

  // The point is far outside the list, so the selection from the press before stays at 1 while the
  // rows still expand.
  PressOn(expand, -100, -100);
  EXPECT_EQ(list.GetSelectedRow(), 1) << "a press off the list selects nothing";
  EXPECT_EQ(Expanded(), (std::vector<bool>{true, true}));
  game_.platform.servers.push_back(Server("charlie", 40, 10, 60, 3));
  Deliver(browser, {2});
  // Expanding all also sets how later rows open, which is why the row that arrives afterwards
  // counts as expanded.
  EXPECT_EQ(Expanded(), (std::vector<bool>{true, true, true})) << "new rows open expanded";
}

TEST_F(ServerListPressTest, ARowIsItsRootsHandlerAndLeavesTheEventsToTheScreen) {
  UIServerBrowser& browser =
      Listed({Server("bravo", 50, 10, 60, 1), Server("alpha", 20, 10, 60, 2)});
  Click(browser, 112);  // by name: the rows swap their sessions
  // After the sort row 0 shows alpha, which is entry 1 because bravo came first. The checks below
  // go through Session() for this reason: a row number is no index into Entries.
  ServerBrowserWidget::Item& first = Row(0);
  zrn::Widget* const star = first.GetWidget()->FindAnyWidget("CB_Favorite");
  ASSERT_NE(star, nullptr);
  EXPECT_EQ(first.GetWidget()->GetHandler(), &first);
  EXPECT_EQ(ServerBrowserWidget::ItemOf(star), &first) << "found from a cell";
  // A widget outside the rows has no item, and the lookup says so with null.
  EXPECT_EQ(ServerBrowserWidget::ItemOf(Find(browser, "ServerCountText")), nullptr);

  // The press goes up from the cell through the row to the screen.
  star->SendEvent(zrn::WidgetEventClick(star, 0));
  EXPECT_EQ(browser.Entries()[first.Session()].name, "alpha");
  EXPECT_TRUE(browser.Entries()[first.Session()].favorite);
  EXPECT_FALSE(browser.Entries()[Row(1).Session()].favorite);
}

}  // namespace
