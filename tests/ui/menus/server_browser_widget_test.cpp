// The server list's rows: every cell from a session, the icons that move the
// name, expansion, and the view kept steady while rows arrive.

#include "ui/menus/server_browser_widget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui/menus/menu_test_support.h"
#include "widgets/check_box_widget.h"
#include "widgets/image_widget.h"
#include "widgets/layout_files.h"
#include "widgets/text_widget.h"
#include "widgets/widget_localize.h"
#include "widgets/widget_manager.h"

namespace {

using zrn::Widget;

// A baseline on the quiet side of every rule: ping under 40, a daytime hour, no acceleration, no
// lock, friends or character. Each test changes only the fields it is about.
SessionEntry PlainSession() {
  SessionEntry session;
  session.address = "10.0.0.5:2402";
  session.name = "Vorn One";
  session.versionMajor = 1;
  session.versionMinor = 7;
  session.ping = 20;
  session.players = 10;
  session.maxPlayers = 60;
  session.serverTime = "12:30";
  session.timeAcceleration = 1.0f;
  return session;
}

// Builds rows the way the browser does, from the sample's item layout, and puts them in a real
// list box so that sizes and scrolling can be measured. One parsed layout serves every row.
class ServerRowTest : public zrn::FontTestBase {
 protected:
  void SetUp() override {
    // The icon set is loaded before the row layout is read, so it is there for the row's images.
    menu_test::LoadBrowserIcons(manager_);
    row_ = menu_test::SampleLayout(manager_, "vo_rn_server_browser_item");
    ASSERT_NE(row_, nullptr);
    list_ = static_cast<zrn::UniversalListboxWidget*>(
        manager_.CreateWidgetByTypeName("UniversalListboxWidget"));
    ASSERT_NE(list_, nullptr);
    manager_.AddRoot(list_);
    list_->SetFlags(zrn::EXACTSIZE);
    list_->SetSize(600, 100);
  }
  ServerBrowserWidget::Item& AddRow(const SessionEntry& session, bool expanded = true) {
    auto item = ServerBrowserWidget::CreateRow(manager_, *row_, 0);
    EXPECT_NE(item, nullptr);
    // The list takes the item over in AddItem, so the plain pointer is taken first; the returned
    // reference lasts only as long as the list keeps the row.
    ServerBrowserWidget::Item* const held = item.get();
    held->Fill(session, expanded, context_);
    EXPECT_GE(list_->AddItem(std::move(item), 0), 0);
    return *held;
  }
  static std::string Text(const ServerBrowserWidget::Item& item, const char* cell) {
    // An absent cell gives "<missing>" rather than an empty string, so it cannot pass where an
    // empty text is expected. The cast needs the cell to be a text widget.
    const Widget* const widget = item.GetWidget()->FindAnyWidget(cell);
    return widget != nullptr
               ? zrn::WidgetTextUtf8(static_cast<const zrn::TextWidget*>(widget)->GetText())
               : "<missing>";
  }
  static Widget* Cell(const ServerBrowserWidget::Item& item, const char* cell) {
    // Null when the row has no such cell; the tests dereference the result directly, so the name
    // must exist in the item layout.
    return item.GetWidget()->FindAnyWidget(cell);
  }
  static int32_t Image(const ServerBrowserWidget::Item& item, const char* cell) {
    return static_cast<zrn::ImageWidget*>(Cell(item, cell))->GetCurrentImage();
  }

  zrn::WidgetSourcePtr row_;
  zrn::UniversalListboxWidget* list_ = nullptr;
  std::vector<BrowserCharacter> characters_{{"Anna", "c-17"}, {"Boris", "c-42"}};
  ServerRowContext context_{&characters_, [](uint64_t id) {
                              return id == 4 ? std::string() : "friend" + std::to_string(id);
                            }};
};

TEST_F(ServerRowTest, PingColoursChangeAt40And100) {
  // The values sit on both sides of each limit: 39 still has the first colour and 40 the second,
  // 99 still the second and 100 the third.
  const std::pair<int32_t, uint32_t> cases[] = {{0, 0xFF00FF00u},   {39, 0xFF00FF00u},
                                                {40, 0xFFFF7000u},  {99, 0xFFFF7000u},
                                                {100, 0xFFFF0000u}, {900, 0xFFFF0000u}};
  for (const auto& [ping, color] : cases) {
    SessionEntry session = PlainSession();
    session.ping = ping;
    const ServerBrowserWidget::Item& item = AddRow(session);
    EXPECT_EQ(Text(item, "TX_Ping"), std::to_string(ping));
    EXPECT_EQ(Cell(item, "TX_Ping")->GetColor(), color) << "ping " << ping;
  }
}

// Hours 7 to 17 count as day and the rest as night. Day and night use images 0 and 1, and an
// accelerated clock uses 2 and 3 and shows its factor.
TEST_F(ServerRowTest, DayAndNightFromTheLeadingHour) {
  struct Case {
    const char* time;
    float acceleration;
    int32_t image;
    const char* text;
  };
  // "17:59" is still day because only the hour counts, and "6:59" is night for the same reason. An
  // empty time falls to night. Factors of 0 and 1 both show no text, while 4 is written with one
  // decimal as "4.0x".
  const Case cases[] = {{"7", 1.0f, 0, ""},    {"18", 1.0f, 1, ""},    {"17:59", 0.0f, 0, ""},
                        {"6:59", 1.0f, 1, ""}, {"7", 2.5f, 2, "2.5x"}, {"18", 4.0f, 3, "4.0x"},
                        {"", 1.0f, 1, ""}};
  for (const Case& c : cases) {
    SessionEntry session = PlainSession();
    session.serverTime = c.time;
    session.timeAcceleration = c.acceleration;
    const ServerBrowserWidget::Item& item = AddRow(session);
    EXPECT_EQ(Image(item, "IMG_DayTime"), c.image) << c.time << " x" << c.acceleration;
    EXPECT_EQ(Text(item, "TX_TimeAcc"), c.text) << c.time << " x" << c.acceleration;
  }
}

TEST_F(ServerRowTest, FriendsNamedUpToThreeThenCounted) {
  struct Case {
    std::vector<uint64_t> friends;
    const char* text;
  };
  const Case cases[] = {
      {{}, "#server_browser_platform_friends_text: #server_browser_no_platform_friends"},
      {{1}, "#server_browser_platform_friends_text: friend1"},
      {{1, 4}, "#server_browser_platform_friends_text: friend1, ???"},
      {{1, 2, 3, 5}, "#server_browser_platform_friends_text: friend1, friend2, friend3 +1"},
      {{1, 2, 3, 5, 6, 7}, "#server_browser_platform_friends_text: friend1, friend2, friend3 +3"},
  };
  for (const Case& c : cases) {
    SessionEntry session = PlainSession();
    session.friends = c.friends;
    EXPECT_EQ(Text(AddRow(session), "TX_Friends"), c.text);
  }
}

// A queue is shown only when the server is full and the queue is not empty, so 15 of 60 with 5
// waiting shows nothing, and neither does 60 of 60 with none.
TEST_F(ServerRowTest, PopularityAndTheLoginQueueOfFullServers) {
  struct Case {
    int32_t players;
    int32_t slots;
    int32_t queue;
    const char* popularity;
    const char* queueText;
  };
  // With 60 slots the steps fall at a quarter and a half, both inclusive: 15 is low and 16 medium,
  // 30 is medium and 31 high. Only 60 of 60 is full.
  const Case cases[] = {
      {60, 60, 5, "#server_details_popularity_full", "+5"},
      {60, 60, 0, "#server_details_popularity_full", ""},
      {15, 60, 5, "#server_details_popularity_low", ""},
      {16, 60, 0, "#server_details_popularity_medium", ""},
      {30, 60, 0, "#server_details_popularity_medium", ""},
      {31, 60, 0, "#server_details_popularity_high", ""},
  };
  for (const Case& c : cases) {
    SessionEntry session = PlainSession();
    session.players = c.players;
    session.maxPlayers = c.slots;
    session.loginQueueLength = c.queue;
    const ServerBrowserWidget::Item& item = AddRow(session);
    EXPECT_EQ(Text(item, "TX_Popularity"), c.popularity) << c.players << "/" << c.slots;
    EXPECT_EQ(Text(item, "TX_LoginQueue"), c.queueText) << c.players << "/" << c.slots;
    EXPECT_EQ(Text(item, "TX_Slots"), std::to_string(c.slots));
  }
}

TEST_F(ServerRowTest, TheTextCellsOfASession) {
  SessionEntry session = PlainSession();
  session.privateHive = true;
  session.thirdPersonDisabled = true;
  // This marker belongs to the version cell: the text stays "1.7", but its colour is 0xFFFF0000
  // where the plain row below has 0xFF00FF00.
  session.markers[2] = true;
  session.favorite = true;
  // Matched against the ids in the row context, where "c-42" belongs to Boris; the cell shows the
  // name, not the id.
  session.screenText = "c-42";
  const ServerBrowserWidget::Item& marked = AddRow(session);
  EXPECT_EQ(Text(marked, "TX_ServerName"), "Vorn One");
  EXPECT_EQ(Text(marked, "TX_Shard"), "#server_details_shard Private");
  EXPECT_EQ(Text(marked, "TX_Mode"), "#server_details_mode 1st Person");
  EXPECT_EQ(Text(marked, "TX_Version"), "1.7");
  EXPECT_EQ(Cell(marked, "TX_Version")->GetColor(), 0xFFFF0000u);
  EXPECT_EQ(Text(marked, "TX_IP"), "#server_details_ip 10.0.0.5:2402");
  EXPECT_EQ(Text(marked, "TX_Character"), "#server_details_character_alive Boris");
  EXPECT_TRUE(Cell(marked, "IMG_Character")->IsVisible());
  EXPECT_TRUE(static_cast<zrn::CheckBoxWidget*>(Cell(marked, "CB_Favorite"))->IsChecked());

  // The same cells for an unmarked session, so a flag that was stuck on would fail here.
  const ServerBrowserWidget::Item& plain = AddRow(PlainSession());
  EXPECT_EQ(Text(plain, "TX_Shard"), "#server_details_shard Public");
  EXPECT_EQ(Text(plain, "TX_Mode"), "#server_details_mode 1st/3rd Person");
  EXPECT_EQ(Cell(plain, "TX_Version")->GetColor(), 0xFF00FF00u);
  EXPECT_EQ(Text(plain, "TX_Character"), "#server_details_character_none");
  EXPECT_FALSE(Cell(plain, "IMG_Character")->IsVisible());
  EXPECT_FALSE(static_cast<zrn::CheckBoxWidget*>(Cell(plain, "CB_Favorite"))->IsChecked());
}

TEST_F(ServerRowTest, TheLockAndCharacterIconsMoveTheNameAndBack) {
  ServerBrowserWidget::Item& item = AddRow(PlainSession());
  Widget* const name = Cell(item, "TX_ServerName");
  Widget* const lock = Cell(item, "IMG_Lock");
  // The starting places are kept because every later check is measured from them, and the last
  // ones require an exact return.
  const auto namePos = name->GetPos();
  const auto nameSize = name->GetSize();
  const auto lockPos = lock->GetPos();

  item.ShowLock(true);
  // Showing twice must not shift the name twice; otherwise a row that is filled again would creep
  // to the right.
  item.ShowLock(true);  // a second show changes nothing
  EXPECT_TRUE(lock->IsVisible());
  EXPECT_FLOAT_EQ(name->GetPos()[0], lockPos[0] + 0.03f);
  // The name gives up in width the 0.03 that the icon takes.
  EXPECT_FLOAT_EQ(name->GetSize()[0], nameSize[0] - 0.03f);

  item.ShowCharacter(true);
  // The character icon comes first and the lock moves to 0.03 after it, so the name now makes room
  // for two icons, 0.06 in all.
  EXPECT_FLOAT_EQ(lock->GetPos()[0], Cell(item, "IMG_Character")->GetPos()[0] + 0.03f);
  EXPECT_FLOAT_EQ(name->GetPos()[0], lockPos[0] + 0.06f);
  EXPECT_FLOAT_EQ(name->GetSize()[0], nameSize[0] - 0.06f);

  item.ShowCharacter(false);
  item.ShowLock(false);
  // Hiding a hidden lock must not pull the name further left than where it began.
  item.ShowLock(false);
  EXPECT_FALSE(lock->IsVisible());
  EXPECT_FLOAT_EQ(lock->GetPos()[0], lockPos[0]);
  EXPECT_FLOAT_EQ(name->GetPos()[0], namePos[0]);
  EXPECT_FLOAT_EQ(name->GetSize()[0], nameSize[0]);
}

TEST_F(ServerRowTest, ExpansionTakesTheBodyOrHeaderHeight) {
  ServerBrowserWidget::Item& item = AddRow(PlainSession(), false);
  // Heights are read from the row's own cells, so the test holds when the layout's sizes change.
  const float header = Cell(item, "Header")->GetSize()[1];
  const float body = Cell(item, "Body")->GetSize()[1];
  EXPECT_FALSE(item.IsExpanded());
  EXPECT_FLOAT_EQ(item.GetWidget()->GetSize()[1], header);
  EXPECT_EQ(Image(item, "IMG_Expand"), 0);
  item.SetExpanded(true);
  EXPECT_FLOAT_EQ(item.GetWidget()->GetSize()[1], body);
  EXPECT_EQ(Image(item, "IMG_Expand"), 1);

  // Both rows are expanded at this point, so collapsing all has to change each of them.
  AddRow(PlainSession(), true);
  ServerBrowserWidget::SetAllExpanded(*list_, false);
  for (int32_t row = 0; row < list_->GetNumItems(); ++row) {
    EXPECT_FALSE(ServerBrowserWidget::RowItem(*list_, row)->IsExpanded()) << row;
  }
}

TEST_F(ServerRowTest, ARowArrivingAboveTheViewKeepsTheVisibleRowsInPlace) {
  for (int i = 0; i < 8; ++i) AddRow(PlainSession(), false);
  list_->Update();
  // All rows are collapsed and equally high, so the first row's height stands for any of them.
  const float height = list_->GetItemHeight(*ServerBrowserWidget::RowItem(*list_, 0));
  ServerBrowserWidget::ScrollTo(*list_, 3 * height);
  const float before = list_->GetScrollOffset();
  // If the list could not scroll, the offset would stay 0 and the checks below would prove
  // nothing.
  ASSERT_GT(before, 0.0f);
  AddRow(PlainSession(), false);
  // The view starts three rows down, so a row reported at index 1 lies above it; the offset must
  // grow by one row height for the same rows to stay in sight.
  ServerBrowserWidget::KeepViewSteady(*list_, 1, height, -1);
  EXPECT_FLOAT_EQ(list_->GetScrollOffset(), before + height);

  // A row below the view leaves the scroll alone.
  const float steady = list_->GetScrollOffset();
  AddRow(PlainSession(), false);
  // The last index lies below the view, so nothing on screen moves and the offset must stay as it
  // was.
  ServerBrowserWidget::KeepViewSteady(*list_, list_->GetNumItems() - 1, height, -1);
  EXPECT_FLOAT_EQ(list_->GetScrollOffset(), steady);
}

}  // namespace
