/*
 * Turns session entries into list rows and keeps the list's view steady as rows change. CreateRow
 * builds a hidden row and loads its extra images, and Fill then writes the session's data into
 * named cells through the text and colour functions of server_rows. Each row remembers whether its
 * lock, character icon and expansion are showing, so Fill can run repeatedly without moving things
 * twice. The list helpers assume that column 0 holds these rows, and they recompute row tops after
 * heights change and before scrolling.
 */
#include "ui/menus/server_browser_widget.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "widgets/check_box_widget.h"
#include "widgets/image_widget.h"
#include "widgets/layout_files.h"
#include "widgets/text_widget.h"

namespace server_rows {

// Below 40 is green, 40 to 99 orange, and 100 or more red.
uint32_t PingColor(int32_t ping) {
  if (ping < 40) return kGreen;
  return ping < 100 ? kOrange : kRed;
}

bool IsNight(const std::string& serverTime) {
  // atoi stops at the first character that is not a digit, so "17:45" gives 17 and counts as day,
  // while "18:00" is night. A text without a leading number gives 0, which is night.
  const int hour = std::atoi(serverTime.c_str());
  return hour < 7 || hour > 17;
}

bool IsAccelerated(float acceleration) {
  // Both 0 and 1 mean normal speed; a value between them, such as 0.5, still counts as
  // accelerated.
  return acceleration > 0.0f && acceleration != 1.0f;
}

int32_t DayTimeImage(const std::string& serverTime, float acceleration) {
  // The sum is an image slot and must agree with kServerRowImages: "22:10" at 4.0 gives 1 + 2 = 3,
  // the accelerated moon.
  return (IsNight(serverTime) ? 1 : 0) + (IsAccelerated(acceleration) ? 2 : 0);
}

std::string TimeAccelerationText(float acceleration) {
  if (!IsAccelerated(acceleration)) return {};
  char text[32];
  // One decimal is kept, so 4 becomes "4.0x".
  std::snprintf(text, sizeof text, "%2.1fx", static_cast<double>(acceleration));
  return text;
}

std::string VersionText(int32_t major, int32_t minor) {
  char text[32];
  std::snprintf(text, sizeof text, "%d.%d", major, minor);
  return text;
}

std::string FriendsText(const std::vector<uint64_t>& friends, const PersonaNameLookup& names) {
  std::string text = "#server_browser_platform_friends_text:";
  const size_t named = std::min(friends.size(), kFriendsNamed);
  for (size_t i = 0; i < named; ++i) {
    std::string name = names ? names(friends[i]) : std::string();
    if (name.empty()) name = "???";
    text += (i == 0 ? " " : ", ") + name;
  }
  if (friends.size() > kFriendsNamed) text += " +" + std::to_string(friends.size() - kFriendsNamed);
  if (friends.empty()) text += " #server_browser_no_platform_friends";
  return text;
}

bool IsFull(int32_t players, int32_t slots) {
  return players == slots;
}

std::string PopularityText(int32_t players, int32_t slots) {
  // Fullness is tested before the counts, so 10 of 10 reads as full and not as low. Otherwise up
  // to 15 players is low, 16 to 30 medium, and 31 or more high.
  if (IsFull(players, slots)) return "#server_details_popularity_full";
  if (players < 16) return "#server_details_popularity_low";
  return players < 31 ? "#server_details_popularity_medium" : "#server_details_popularity_high";
}

std::string LoginQueueText(int32_t players, int32_t slots, int32_t queue) {
  // The queue shows only on a full server: 60 of 60 with 5 waiting gives "+5", while 59 of 60
  // gives an empty text.
  return IsFull(players, slots) && queue > 0 ? "+" + std::to_string(queue) : std::string();
}

// The result points into the caller's vector, so it is valid only until that vector changes. An
// empty id matches no character, even one whose own id is empty.
const BrowserCharacter* CharacterOf(const std::vector<BrowserCharacter>* characters,
                                    const std::string& id) {
  if (characters == nullptr || id.empty()) return nullptr;
  for (const BrowserCharacter& character : *characters) {
    if (character.id == id) return &character;
  }
  return nullptr;
}

}  // namespace server_rows

namespace {

// Checks the kind before the static_cast; a missing cell or one of another kind gives null, and
// callers skip it.
zrn::ImageWidget* ServerRowImageCell(zrn::Widget* widget) {
  return widget != nullptr && widget->IsKindOf(&zrn::ImageWidget::kTypeInfo)
             ? static_cast<zrn::ImageWidget*>(widget)
             : nullptr;
}

// The images a row adds to the first one its layout gives.
struct ServerRowImage {
  const char* cell;
  int32_t slot;
  const char* image;
};
// Slot 0 is the image from the layout. The slots here are the indices that Fill and SetExpanded
// later pass to SetImage.
constexpr ServerRowImage kServerRowImages[] = {
    {"IMG_DayTime", 1, "set:vorn_gui image:icon_moon"},
    {"IMG_DayTime", 2, "set:vorn_gui image:icon_sun_accel"},
    {"IMG_DayTime", 3, "set:vorn_gui image:icon_moon_accel"},
    {"IMG_Expand", 1, "set:vorn_gui image:icon_expand"},
};

}  // namespace

ServerBrowserWidget::Item::Item(zrn::Widget* root, size_t session)
    : ListboxItem(root), session_(session) {
  if (root != nullptr) root->SetHandler(this);
}

// Cells are found by name on every use, so no pointer to a child widget is kept. A layout may
// leave a cell out: the callers test for null.
zrn::Widget* ServerBrowserWidget::Item::Cell(const char* name) const {
  zrn::Widget* const root = GetWidget();
  return root != nullptr ? root->FindAnyWidget(name) : nullptr;
}

void ServerBrowserWidget::Item::SetCellText(const char* cell, const std::string& text) const {
  zrn::Widget* const widget = Cell(cell);
  if (widget != nullptr && widget->IsKindOf(&zrn::TextWidget::kTypeInfo)) {
    static_cast<zrn::TextWidget*>(widget)->SetText(text.c_str());
  }
}

void ServerBrowserWidget::Item::SetCellColor(const char* cell, uint32_t color) const {
  if (zrn::Widget* const widget = Cell(cell)) widget->SetColor(color);
}

void ServerBrowserWidget::Item::LoadImages() {
  for (const ServerRowImage& image : kServerRowImages) {
    if (zrn::ImageWidget* const widget = ServerRowImageCell(Cell(image.cell))) {
      widget->LoadImageFile(image.slot, image.image, false);
    }
  }
}

void ServerBrowserWidget::Item::ShowLock(bool show) {
  zrn::Widget* const lock = Cell("IMG_Lock");
  zrn::Widget* const name = Cell("TX_ServerName");
  // Without the unchanged-state test, each Fill of a locked row would narrow the name by another
  // kIconShift. The state is not recorded when a widget is missing.
  if (lock == nullptr || name == nullptr || show == lockShown_) return;
  lockShown_ = show;
  lock->Show(show);
  const auto lockPos = lock->GetPos();
  auto namePos = name->GetPos();
  auto nameSize = name->GetSize();
  // With the lock at 0.05, showing it puts the name at 0.08 and takes 0.03 off its width. Hiding
  // it adds 0.08 - 0.05 back and returns the name to 0.05, so the right edge stays where it was.
  if (show) {
    nameSize[0] -= server_rows::kIconShift;
    namePos[0] = lockPos[0] + server_rows::kIconShift;
  } else {
    nameSize[0] += namePos[0] - lockPos[0];
    namePos[0] = lockPos[0];
  }
  name->SetPos(namePos[0], namePos[1]);
  name->SetSize(nameSize[0], nameSize[1]);
}

void ServerBrowserWidget::Item::ShowCharacter(bool show) {
  zrn::Widget* const icon = Cell("IMG_Character");
  zrn::Widget* const lock = Cell("IMG_Lock");
  zrn::Widget* const name = Cell("TX_ServerName");
  if (icon == nullptr || lock == nullptr || name == nullptr || show == characterShown_) return;
  characterShown_ = show;
  icon->Show(show);
  const float iconX = icon->GetPos()[0];
  auto lockPos = lock->GetPos();
  auto namePos = name->GetPos();
  auto nameSize = name->GetSize();
  // The lock sits just after the character icon while it shows, on the
  // icon's place otherwise; the name moves with the lock.
  const float shift = (show ? iconX + server_rows::kIconShift : iconX) - lockPos[0];
  nameSize[0] += show ? -server_rows::kIconShift : server_rows::kIconShift;
  lock->SetPos(lockPos[0] + shift, lockPos[1]);
  name->SetPos(namePos[0] + shift, namePos[1]);
  name->SetSize(nameSize[0], nameSize[1]);
}

// The row takes the height of its Body part when expanded and of its Header when collapsed. A new
// row counts as expanded, so a first call with true leaves the layout's size and image alone. Row
// tops in the list are not updated here; the caller must recompute them.
void ServerBrowserWidget::Item::SetExpanded(bool expanded) {
  zrn::Widget* const root = GetWidget();
  zrn::Widget* const part = Cell(expanded ? "Body" : "Header");
  if (root == nullptr || expanded == expanded_) return;
  expanded_ = expanded;
  if (part != nullptr) root->SetSize(root->GetSize()[0], part->GetSize()[1]);
  if (zrn::ImageWidget* const image = ServerRowImageCell(Cell("IMG_Expand")))
    image->SetImage(expanded ? 1 : 0);
}

void ServerBrowserWidget::Item::Fill(const SessionEntry& session, bool expanded,
                                     const ServerRowContext& context) {
  using namespace server_rows;
  SetCellText("TX_ServerName", session.name);
  SetCellText("TX_Shard",
              std::string("#server_details_shard ") + (session.privateHive ? "Private" : "Public"));
  SetCellText("TX_Mode", std::string("#server_details_mode ") +
                             (session.thirdPersonDisabled ? "1st Person" : "1st/3rd Person"));
  SetCellText("TX_Version", VersionText(session.versionMajor, session.versionMinor));
  // Either of the markers 1 and 2 turns the version red.
  SetCellColor("TX_Version", session.markers[1] || session.markers[2] ? kRed : kGreen);
  SetCellText("TX_TimeAcc", TimeAccelerationText(session.timeAcceleration));
  if (zrn::ImageWidget* const image = ServerRowImageCell(Cell("IMG_DayTime"))) {
    image->SetImage(DayTimeImage(session.serverTime, session.timeAcceleration));
  }
  SetCellText("TX_Friends", FriendsText(session.friends, context.personaName));
  SetCellText("TX_Popularity", PopularityText(session.players, session.maxPlayers));
  SetCellText("TX_LoginQueue",
              LoginQueueText(session.players, session.maxPlayers, session.loginQueueLength));
  SetCellText("TX_Slots", std::to_string(session.maxPlayers));
  SetCellText("TX_Ping", std::to_string(session.ping));
  SetCellColor("TX_Ping", PingColor(session.ping));
  SetCellText("TX_IP", "#server_details_ip " + session.address);
  // The session's screenText serves as the id of the player's character on that server; no match
  // shows the "none" text and hides the icon.
  const BrowserCharacter* const character = CharacterOf(context.characters, session.screenText);
  SetCellText("TX_Character", character != nullptr
                                  ? "#server_details_character_alive " + character->name
                                  : std::string("#server_details_character_none"));
  ShowCharacter(character != nullptr);
  if (zrn::Widget* const favorite = Cell("CB_Favorite");
      favorite != nullptr && favorite->IsKindOf(&zrn::CheckBoxWidget::kTypeInfo)) {
    static_cast<zrn::CheckBoxWidget*>(favorite)->SetChecked(session.favorite);
  }
  ShowLock(session.password);
  SetExpanded(expanded);
}

std::unique_ptr<ServerBrowserWidget::Item> ServerBrowserWidget::CreateRow(
    zrn::WidgetManager& manager, const zrn::WidgetSource& rowLayout, size_t session) {
  // The row is made without a parent and hidden, so it does not appear until the caller places and
  // shows it. Its cells still hold the layout's contents until Fill runs.
  zrn::Widget* const root = manager.CreateWidgets(rowLayout, nullptr);
  if (root == nullptr) return nullptr;
  root->Show(false);
  auto item = std::make_unique<Item>(root, session);
  item->LoadImages();
  return item;
}

ServerBrowserWidget::Item* ServerBrowserWidget::RowItem(const zrn::UniversalListboxWidget& list,
                                                        int32_t row) {
  // The cast is unchecked: column 0 of the list must hold nothing but rows of this class.
  return static_cast<Item*>(list.GetItem(row, 0));
}

ServerBrowserWidget::Item* ServerBrowserWidget::ItemOf(const zrn::Widget* widget) {
  for (; widget != nullptr; widget = widget->GetParent()) {
    // The handler must be a row and the widget that row's own root; otherwise the walk goes on to
    // the parent.
    if (auto* const item = dynamic_cast<Item*>(widget->GetHandler());
        item != nullptr && item->GetWidget() == widget) {
      return item;
    }
  }
  return nullptr;
}

int32_t ServerBrowserWidget::RowOfItem(const zrn::UniversalListboxWidget& list, const Item& item) {
  // The list keeps each item's index true while it is in the list; the
  // scan covers an item that has left it.
  if (RowItem(list, item.index) == &item) return item.index;
  for (int32_t row = 0; row < list.GetNumItems(); ++row) {
    if (RowItem(list, row) == &item) return row;
  }
  return -1;
}

void ServerBrowserWidget::ScrollTo(zrn::UniversalListboxWidget& list, float offset) {
  // The list is scrolled through a slider event, which takes a fraction of the scrollable range.
  // With content 500 high, 300 visible and offset 50, the position is 50 / 200 = 0.25. Content
  // that fits gives 0, which also avoids dividing by zero.
  const float range = list.GetContentHeight() - list.VisibleHeight();
  zrn::WidgetEventSliderChange change(&list);
  change.position = range > 0.0f ? std::clamp(offset / range, 0.0f, 1.0f) : 0.0f;
  list.OnEvent(change);
}

void ServerBrowserWidget::KeepViewSteady(zrn::UniversalListboxWidget& list, int32_t row,
                                         float height, int32_t selectedBefore) {
  // The tops must include the new row before they are read below.
  list.RecomputeTops();
  const float offset = list.GetScrollOffset();
  const int32_t top = list.GetTopRow();
  bool shift = top >= 0 && row < top;
  if (!shift && selectedBefore >= row) {
    // The row selected before the insertion now sits one index further down, and its top includes
    // the new height. With height 40, offset 100 and a top of 160, it stood 160 - 40 - 100 = 20
    // below the view's top; 20 is less than 40, so the view scrolls to 140.
    const Item* const selected = RowItem(list, selectedBefore + 1);
    shift = selected != nullptr && selected->top - height - offset < height;
  }
  if (shift) ScrollTo(list, offset + height);
}

void ServerBrowserWidget::SetAllExpanded(zrn::UniversalListboxWidget& list, bool expanded) {
  // Read before any height changes, since afterwards the same offset can fall on another row.
  const int32_t top = list.GetTopRow();
  for (int32_t row = 0; row < list.GetNumItems(); ++row) {
    if (Item* const item = RowItem(list, row)) item->SetExpanded(expanded);
  }
  list.RecomputeTops();
  if (top >= 0) list.EnsureVisible(top);
}
