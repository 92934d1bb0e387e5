/*
 * Drives the server list screen: it gathers filter settings from the widgets, asks the platform
 * browser or the typed network target for sessions, and turns the answers into listbox rows.
 * Entries holds the records, Order holds the entry index shown in each row, and expanded_ holds
 * one flag per entry, so the three must be cleared and grown in step. Most controls end in
 * Refresh, which clears the list, copies the filter and requests again. Sorting and name search
 * only rearrange what is already held. Work that must wait until a dialog or click has finished
 * goes through the manager's call queue.
 */
#include "ui/menus/ui_server_browser.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "network/server/server_services.h"
#include "ui/menus/ui_login_queue.h"
#include "ui/menus/ui_manager.h"
#include "ui/menus/ui_player_status.h"
#include "ui/menus/ui_server_details.h"
#include "ui/menus/ui_text_input.h"
#include "widgets/button_widget.h"
#include "widgets/check_box_widget.h"
#include "widgets/combo_box_widget.h"
#include "widgets/edit_box_widget.h"
#include "widgets/image_widget.h"
#include "widgets/slider_widgets.h"
#include "widgets/text_widget.h"
#include "widgets/three_state_checkbox_widget.h"
#include "widgets/widget_localize.h"

namespace {

// The client platform of a game without one: nothing is listed.
class OfflineBrowserPlatform final : public IGamePlatform {
 public:
  bool Init(const PlatformStart&, ServerRulesSource&) override { return false; }
  bool ApproveTicket(uint64_t, const std::vector<uint8_t>&) override { return false; }
  void LogOff() override {}
  void Shutdown() override {}
};

// The buttons of the tabs; tabs 1, 2, 3 and 5 have none.
constexpr std::array<const char*, UIServerBrowser::kTabCount> kTabButtonNames = {
    "OfficialButtonWidget", nullptr, nullptr, nullptr, "LanButtonWidget", nullptr,
    "CommunityButtonWidget"};

// Column buttons by sort column; the others have none.
constexpr std::array<const char*, UIServerBrowser::kColumnCount> kColumnButtonNames = {
    nullptr,          "HostColumnBtn", nullptr, nullptr,         nullptr, "PlayersColumnBtn",
    "SlotsColumnBtn", "PingColumnBtn", nullptr, "TimeColumnBtn", nullptr, nullptr};

struct SortButton {
  int32_t userId;
  int32_t column;
};
// Maps a clicked header's user ID to its sort column. Column 0 is not reachable by a click; it
// stands for the unsorted state in which new sessions are simply appended.
constexpr SortButton kSortButtons[] = {{112, 1}, {114, 3}, {118, 5},  {202, 6}, {120, 7},
                                       {156, 8}, {172, 9}, {174, 10}, {176, 11}};

// One row ties a filter box together: the user ID recognises a click, the name finds the box in
// the layout, and the member pointer selects the condition it edits. Loading, clicking and
// resetting all walk this table, so a new box needs only a new row.
struct ThreeStateBox {
  int32_t userId;
  const char* name;
  TriState SessionFilter::*condition;
};
constexpr ThreeStateBox kThreeStateBoxes[] = {
    {185, "CB_FavoritedFilter", &SessionFilter::favorite},
    {186, "CB_FriendsFilter", &SessionFilter::friendsPlay},
    {188, "CB_PassFilter", &SessionFilter::passwordedServers},
    {189, "CB_PrevPlayedFilter", &SessionFilter::previouslyPlayed},
    {190, "CB_VersionFilter", &SessionFilter::versionMatch},
    {191, "CB_FullServersFilter", &SessionFilter::fullServers},
    {192, "CB_ThirdPersonFilter", &SessionFilter::thirdPerson},
    {193, "CB_PublicFilter", &SessionFilter::publicServers},
    {194, "CB_AccTimeFilter", &SessionFilter::accelerateTime},
};

// User IDs the event handlers compare with, so they must equal the IDs set in the layout. Not all
// of them are handled in OnClick: the row and the expand and collapse buttons act on the mouse
// press, and the character box acts on a change event.
enum BrowserAction : int32_t {
  kBrowserConnect = 1,
  kBrowserCloseBrowser = 2,
  kBrowserLeaveDirectConnect = 123,
  kBrowserOpenFilter = 124,
  kBrowserOfficialTab = 158,
  kBrowserCommunityTab = 159,
  kBrowserHistoryTab = 160,
  kBrowserFriendsTab = 161,
  kBrowserLanTab = 162,
  kBrowserAddressTab = 163,
  kBrowserToggleFavorite = 165,
  kBrowserOpenDetails = 166,
  kBrowserExpandAll = 182,
  kBrowserCollapseAll = 183,
  kBrowserPingSwitch = 184,
  kBrowserCharacterSelect = 196,
  kBrowserRow = ServerBrowserWidget::kRowUserId,
  kBrowserCharacterRestrict = 198,
  kBrowserAddressSearch = 199,
  kBrowserServerSearch = 200,
  kBrowserResetFilters = 201,
};

constexpr int32_t kBrowserFavoritesTab = 1;
constexpr int32_t kBrowserLanTabIndex = 4;
constexpr int32_t kBrowserAddressTabIndex = 5;
constexpr int32_t kBrowserCommunityTabIndex = 6;
constexpr int32_t kBrowserResetMaxPing = 100;
constexpr uint32_t kBrowserFavoriteListFlag = 1;

template <class Type>
Type* BrowserWidgetAs(zrn::Widget* widget) {
  // The kind test comes before the cast, so a missing widget or one of another type gives null,
  // and callers skip that step.
  return widget != nullptr && widget->IsKindOf(&Type::kTypeInfo) ? static_cast<Type*>(widget)
                                                                 : nullptr;
}

void SetBrowserText(zrn::Widget* widget, const std::string& text) {
  // Labels and edit boxes have separate setters, so the kind decides which is called; for other
  // widgets the text is dropped.
  if (auto* const label = BrowserWidgetAs<zrn::TextWidget>(widget)) {
    label->SetText(text.c_str());
  } else if (auto* const edit = BrowserWidgetAs<zrn::EditBoxWidget>(widget)) {
    edit->SetText(text.c_str());
  }
}

std::string BrowserEditText(zrn::Widget* widget) {
  const auto* const edit = BrowserWidgetAs<zrn::EditBoxWidget>(widget);
  return edit != nullptr ? zrn::WidgetTextUtf8(edit->GetText()) : std::string();
}

bool BrowserBoxChecked(zrn::Widget* widget) {
  const auto* const box = BrowserWidgetAs<zrn::CheckBoxWidget>(widget);
  return box != nullptr && box->IsChecked();
}

std::string LowerBrowserText(std::string text) {
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // bytes above 127 can be where char is signed.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string BrowserNumberText(int32_t value) {
  char text[10];  // the ping box shows at most nine characters
  // The buffer has room for nine characters and the terminator, so a longer number loses its last
  // digits: 1234567890 becomes "123456789".
  std::snprintf(text, sizeof text, "%d", value);
  return text;
}

// Cuts at `limit` characters, never inside a UTF-8 sequence.
void CutSessionText(std::string& text) {
  size_t characters = 0;
  for (size_t at = 0; at < text.size(); ++at) {
    // Bytes of the form 10xxxxxx continue a character and are not counted. With a limit of 2, "a",
    // a two-byte letter and "b" would be cut at index 3, where "b" starts, which keeps the
    // two-byte letter whole.
    if ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) continue;
    if (characters == kSessionTextLimit) {
      text.resize(at);
      return;
    }
    ++characters;
  }
}

// Connects to the selected row when the game's call queue runs it, unless
// the browser is gone by then.
class BrowserConnectCall final : public zrn::ActionBase {
 public:
  // Takes the password as it was at the click, since the box may be cleared or hidden before the
  // queue runs. The row is not stored: ConnectSelected reads the selection when the call runs.
  BrowserConnectCall(UIServerBrowser& browser, std::string password)
      : browser_(&browser), password_(std::move(password)) {}
  void Run() override {
    // The reference gives null once the browser is gone. The downcast holds because the
    // constructor accepts only a UIServerBrowser.
    if (auto* const browser = static_cast<UIServerBrowser*>(browser_.Get())) {
      browser->ConnectSelected(password_);
    }
  }

 private:
  UIMenuPanelRef browser_;
  std::string password_;
};

// Opens the direct-connect dialog again once the closing one is gone.
class BrowserReopenDialogCall final : public zrn::ActionBase {
 public:
  explicit BrowserReopenDialogCall(UIServerBrowser& browser) : browser_(&browser) {}
  void Run() override {
    if (auto* const browser = static_cast<UIServerBrowser*>(browser_.Get())) {
      browser->OpenDirectConnectDialog();
    }
  }

 private:
  UIMenuPanelRef browser_;
};

}  // namespace

void LimitSessionRecord(SessionEntry& session) {
  // Cutting an already cut text changes nothing, so this may run again on the same record, as
  // FillRow does each time it fills a row.
  for (std::string* text : {&session.address, &session.name, &session.map, &session.gameDescription,
                            &session.shard, &session.serverTime, &session.screenText}) {
    CutSessionText(*text);
  }
  // Keeps the first friends in the list and drops the rest.
  if (session.friends.size() > kMaxSessionFriends) session.friends.resize(kMaxSessionFriends);
}

int32_t ParseTargetPort(const std::string& text) {
  if (text.empty()) return 0;
  // The length test comes before the conversion, so stoi never sees a number too big for an int.
  // Signs and spaces are refused as well.
  if (text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return -1;
  const int32_t port = std::stoi(text);
  // "80" gives 80, while "70000" has five digits but exceeds 65535 and gives -1. Callers can tell
  // an empty text, which gave 0, from a bad one.
  return port <= 65535 ? port : -1;
}

uint32_t ParseDottedAddress(const std::string& text) {
  uint32_t address = 0;
  size_t at = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (at >= text.size() || text[at] != '.') return 0;
      ++at;
    }
    const size_t start = at;
    uint32_t value = 0;
    // At most three digits belong to a part. From "1234" it takes 123, and the 4 then fails the
    // test for a dot.
    while (at < text.size() && at - start < 3 &&
           std::isdigit(static_cast<unsigned char>(text[at]))) {
      value = value * 10 + static_cast<uint32_t>(text[at] - '0');
      ++at;
    }
    if (at == start || value > 255) return 0;
    // Each part shifts the earlier ones up by a byte, first part highest: the parts 1, 2, 3 and 4
    // give 0x01020304.
    address = address << 8 | value;
  }
  // Trailing characters make the whole text invalid. An address of four zero parts also gives 0,
  // so callers cannot tell it from a failure.
  return at == text.size() ? address : 0;
}

UIBuiltInScreens BrowserBuiltInScreens() {
  UIBuiltInScreens screens;
  screens.serverBrowser = &UIServerBrowser::Make;
  screens.loginQueue = &UILoginQueue::Make;
  screens.playerStatus = &PlayerStatusWindow::Make;
  return screens;
}

// ---- Life --------------------------------------------------------------------------

UIServerBrowser::UIServerBrowser(UIMenuPanel* parent) : UIMenuPanel(parent) {
  ServerBrowserGame& game = TheServerBrowserGame();
  IGamePlatform* platform = game.Platform();
  if (platform == nullptr) {
    offline_ = std::make_unique<OfflineBrowserPlatform>();
    platform = offline_.get();
  }
  // This screen is passed twice because it fills two separate roles for the platform browser. The
  // clock is a function that asks the game for the time at each call.
  platform_ = std::make_unique<ServerBrowser>(*platform, *this, *this,
                                              [] { return TheServerBrowserGame().NowMs(); });
  characters_ = game.Characters();
}

UIServerBrowser::~UIServerBrowser() {
  // Saving comes before Cleanup, which resets the selected character and lets go of widgets. If
  // Cleanup has already run and the slider can no longer be reached, the last stored ping limit is
  // saved.
  SaveFilter();
  if (!cleanedUp_) Cleanup();
}

void UIServerBrowser::SaveFilter() {
  ServerBrowserGame& game = TheServerBrowserGame();
  // Nothing is written when the game has run out of memory, so the profile keeps its earlier
  // filter.
  if (game.OutOfMemory()) return;
  TakeCharacterCondition();
  if (auto* const slider = BrowserWidgetAs<zrn::SliderWidget>(Named(pingSlider_))) {
    filter_.saved.maxPing = static_cast<int32_t>(slider->GetCurrent());
  }
  BrowserProfileFile(game.ProfilePath()).SaveFilter(filter_.saved.Save());
}

zrn::UniversalListboxWidget* UIServerBrowser::List() const {
  // Null when the widget is gone or is not a listbox, so each caller tests the result before using
  // it.
  return BrowserWidgetAs<zrn::UniversalListboxWidget>(list_.Get());
}

bool UIServerBrowser::Init() {
  UIManager* const manager = GetUIManager();
  if (manager == nullptr) return false;
  zrn::Widget* const root = manager->LoadLayout(kLayout);
  rowLayout_ = manager->Widgets().LoadLayoutFile(ServerBrowserWidget::kRowLayout, nullptr);
  if (root == nullptr) return false;
  root->Show(false);
  root->SetUserData(this);
  root->SetHandler(this);
  SetLayoutRoot(root);
  // The order from here on matters. SelectTab refreshes, and Refresh reads the ping slider back
  // into the filter, so the widgets must be found, the saved filter loaded and the slider set
  // first. Otherwise the first request would use the layout's slider position and overwrite the
  // saved limit.
  FindWidgets(*root);
  LoadSavedFilter();
  ApplyFilterToWidgets();
  FillCharacters();
  TheServerBrowserGame().ClearNetworkTarget();
  SelectTab(0);
  sortColumn_ = 0;
  MarkColumn(0);
  return true;
}

void UIServerBrowser::FindWidgets(zrn::Widget& root) {
  list_.Reset(root.FindAnyWidget("ServerListListboxNewWidget"));
  for (size_t tab = 0; tab < kTabButtonNames.size(); ++tab) {
    // Tabs without a button keep an empty reference, which SelectTab passes over when it marks the
    // active one.
    if (kTabButtonNames[tab] != nullptr)
      tabButtons_[tab].Reset(root.FindAnyWidget(kTabButtonNames[tab]));
  }
  for (size_t column = 0; column < kColumnButtonNames.size(); ++column) {
    if (kColumnButtonNames[column] != nullptr) {
      columnButtons_[column].Reset(root.FindAnyWidget(kColumnButtonNames[column]));
    }
  }
  const std::pair<zrn::WidgetRef*, const char*> named[] = {
      {&connect_, "ConnectBtn"},
      {&count_, "ServerCountText"},
      {&loading_, "IMG_Loading"},
      {&pingSlider_, "SL_PingFilter"},
      {&pingText_, "TX_PingFilter"},
      {&pingCheck_, "CB_PingFilter"},
      {&characterRestrict_, "CB_CharacterRestrict"},
      {&characterSelect_, "XCB_CharacterSelect"},
      {&password_, "EB_Password"},
      {&addressSearch_, "EB_IPSearch"},
      {&serverSearch_, "EB_ServerSearch"},
      {&expandAllButton_, "BT_ExpandAll"},
      {&collapseAllButton_, "BT_CollapseAll"},
  };
  for (const auto& [ref, name] : named) ref->Reset(root.FindAnyWidget(name));
}

void UIServerBrowser::LoadSavedFilter() {
  std::map<std::string, std::string> saved;
  if (BrowserProfileFile(TheServerBrowserGame().ProfilePath()).LoadFilter(saved)) {
    // A failed load leaves the filter's initial values in place.
    filter_.saved.Load(saved);
  }
}

void UIServerBrowser::ApplyFilterToWidgets() {
  if (auto* const slider = BrowserWidgetAs<zrn::SliderWidget>(Named(pingSlider_))) {
    slider->SetCurrent(static_cast<float>(filter_.saved.maxPing));
  }
  SetBrowserText(Named(pingText_), BrowserNumberText(filter_.saved.maxPing));
  if (auto* const box = BrowserWidgetAs<zrn::CheckBoxWidget>(Named(pingCheck_))) {
    box->SetChecked(filter_.saved.filterByPing);
  }
  zrn::Widget* const root = GetLayoutRoot();
  if (root == nullptr) return;
  for (const ThreeStateBox& entry : kThreeStateBoxes) {
    if (auto* const box =
            BrowserWidgetAs<zrn::ThreeStateCheckboxWidget>(root->FindAnyWidget(entry.name))) {
      // The box state and TriState share the same numbers; SetThreeState relies on the same match
      // in the other direction.
      box->SetState(static_cast<int32_t>(filter_.saved.*entry.condition));
    }
  }
}

void UIServerBrowser::FillCharacters() {
  auto* const combo = BrowserWidgetAs<zrn::XComboBoxWidget>(Named(characterSelect_));
  auto* const restrict = BrowserWidgetAs<zrn::CheckBoxWidget>(Named(characterRestrict_));
  if (combo == nullptr) return;
  combo->ClearAll();
  // Items are added in the order of characters_, so the combo's item index serves directly as an
  // index into that vector; TakeCharacterCondition depends on this.
  for (const BrowserCharacter& character : characters_) combo->AddItem(character.name.c_str());
  if (combo->GetNumItems() > 0) {
    combo->Enable(true);
    if (restrict != nullptr) {
      restrict->Enable(true);
      // The restriction starts switched off, so a first request carries no character condition
      // even though one is already selected.
      restrict->SetChecked(false);
    }
    selectedCharacter_ = combo->GetCurrentItem();
  } else {
    combo->Enable(false);
    if (restrict != nullptr) restrict->Enable(false);
  }
}

void UIServerBrowser::Show(bool show) {
  UIMenuPanel::Show(show);
  if (zrn::Widget* const root = GetLayoutRoot()) root->Show(show);
  // OpenDetails clears this flag, so hiding and showing the browser while it is clear keeps the
  // list, the selection and the running request. OpenFilter sets it, and the next show then asks
  // again with the current filter.
  if (!refreshOnShow_) return;
  if (show) {
    CopyFilterToPlatform();
    Refresh();
  } else {
    ClearList();
  }
}

void UIServerBrowser::Cleanup() {
  if (cleanedUp_) return;
  // Set before any work, so that neither a second call nor the destructor repeats the steps below.
  cleanedUp_ = true;
  // Waits announced by ConnectSelected are ended here, or their listeners would stay in the
  // waiting state after the browser closes.
  EndPendingWaits();
  tab_ = 0;
  sortColumn_ = 0;
  selectedCharacter_ = -1;
  for (zrn::WidgetRef& button : tabButtons_) button.Reset();
  for (zrn::WidgetRef& button : columnButtons_) button.Reset();
  connect_.Reset();
  password_.Reset();
  UIMenuPanel::Cleanup();
  list_.Reset();
}

// ---- The list ----------------------------------------------------------------------

ServerRowContext UIServerBrowser::RowContext() const {
  IGamePlatform* const platform = TheServerBrowserGame().Platform();
  ServerRowContext context;
  // The context points at this browser's character list and the lambda keeps the bare platform
  // pointer, so it is built fresh for each fill and must not outlive either.
  context.characters = &characters_;
  if (platform != nullptr) {
    context.personaName = [platform](uint64_t id) { return platform->GetFriendPersonaName(id); };
  }
  return context;
}

void UIServerBrowser::HidePassword() {
  if (zrn::Widget* const box = Named(password_)) box->Show(false);
}

void UIServerBrowser::UpdateCount() {
  zrn::UniversalListboxWidget* const list = List();
  // Counts the rows, not the stored sessions: with 40 sessions held and 12 matching the name
  // search the text is "#servers_count 12".
  const int32_t rows = list != nullptr ? list->GetNumItems() : 0;
  char text[64];
  std::snprintf(text, sizeof text, "#servers_count %d", rows);
  // Without characters the count is left blank.
  SetBrowserText(Named(count_), characters_.empty() ? std::string() : std::string(text));
}

void UIServerBrowser::ClearList() {
  // The request is released and the selected entry dropped before the records go, since both
  // relate to entries removed below. Order, expanded_ and the rows refer to entries by index, so
  // they are emptied together. The name search and the expand-all choice survive.
  platform_->ReleaseRequest();
  platform_->SelectEntry(std::nullopt);
  Entries().clear();
  Order().clear();
  expanded_.clear();
  HidePassword();
  if (zrn::UniversalListboxWidget* const list = List()) list->ClearItems();
  UpdateCount();
}

bool UIServerBrowser::PassesNameSearch(const SessionEntry& session) const {
  // The search text is already in lower case, so only the session's name is converted. An empty
  // search lets each session through.
  return nameSearch_.empty() ||
         LowerBrowserText(session.name).find(nameSearch_) != std::string::npos;
}

void UIServerBrowser::FillRow(int32_t row, size_t session) {
  zrn::UniversalListboxWidget* const list = List();
  if (list == nullptr || session >= Entries().size()) return;
  if (ServerBrowserWidget::Item* const item = ServerBrowserWidget::RowItem(*list, row)) {
    // A record the platform answered again was updated in place.
    LimitSessionRecord(Entries()[session]);
    // Rows are reused for different sessions, so the item is told which entry it now shows;
    // GetSelectedSession, ToggleRow and ToggleFavorite read that index back. expanded_ must
    // already reach this session.
    item->SetSession(session);
    item->Fill(Entries()[session], expanded_[session] != 0, RowContext());
  }
}

ServerBrowserWidget::Item* UIServerBrowser::AppendRow(size_t session) {
  UIManager* const manager = GetUIManager();
  zrn::UniversalListboxWidget* const list = List();
  if (manager == nullptr || list == nullptr || rowLayout_ == nullptr) return nullptr;
  std::unique_ptr<ServerBrowserWidget::Item> item =
      ServerBrowserWidget::CreateRow(manager->Widgets(), *rowLayout_, session);
  if (item == nullptr) return nullptr;
  ServerBrowserWidget::Item* const held = item.get();
  // The list owns the item after AddItem, and the bare pointer is taken beforehand because the
  // move empties item. The new row is still unfilled; the caller adds to Order and calls FillRow
  // once this has succeeded.
  return list->AddItem(std::move(item), 0) >= 0 ? held : nullptr;
}

void UIServerBrowser::SessionAdded(size_t entry) {
  std::vector<SessionEntry>& entries = Entries();
  // The platform browser put the new entry at the end of the order; the
  // screen places it itself.
  if (!Order().empty() && Order().back() == entry) Order().pop_back();
  // Only the newest record is handled, since the limit below is kept by dropping the last one.
  if (entry + 1 != entries.size()) return;
  if (entries.size() > kMaxBrowserSessions) {
    entries.pop_back();
    // The record is removed before a row or an expanded flag exists for it, so nothing else has to
    // be undone.
    return;
  }
  LimitSessionRecord(entries.back());
  OnSessionAdded(entry);
}

void UIServerBrowser::OnSessionAdded(size_t session) {
  std::vector<SessionEntry>& entries = Entries();
  if (session >= entries.size()) return;
  if (expanded_.size() < entries.size()) expanded_.resize(entries.size(), 0);
  // A session that fails the search stays in Entries without a row, and a later ApplyServerSearch
  // can bring it up.
  if (!PassesNameSearch(entries[session])) return;
  // New rows follow the last use of the expand-all or collapse-all button.
  expanded_[session] = expandAll_ ? 1 : 0;
  zrn::UniversalListboxWidget* const list = List();
  ServerBrowserWidget::Item* const item = AppendRow(session);
  if (list == nullptr || item == nullptr) return;
  // Order grows only after the row exists, so row n and Order[n] keep belonging together.
  Order().push_back(session);
  int32_t row = static_cast<int32_t>(Order().size()) - 1;
  if (sortColumn_ == 0) {
    FillRow(row, session);
    UpdateCount();
    return;
  }
  // Remembers the session as well as the row. The insertion moves contents between rows while the
  // list's selection stays on a row number, so the session has to be selected again afterwards.
  const int32_t selectedSession = GetSelectedSession();
  const int32_t selectedRow = list->GetSelectedRow();
  // Insertion from the end: every entry that sorts after the new one
  // moves down a row.
  while (row > 0 && Compare(entries[Order()[static_cast<size_t>(row) - 1]], entries[session],
                            sortColumn_, ascending_) > 0) {
    // Rows stay where they are and are refilled. With Order {4, 7} and a new 9 that belongs before
    // 7, Order goes from {4, 7, 9} to {4, 7, 7} and then {4, 9, 7}. The strict comparison stops at
    // equal entries, so the new one lands after them.
    Order()[static_cast<size_t>(row)] = Order()[static_cast<size_t>(row) - 1];
    FillRow(row, Order()[static_cast<size_t>(row)]);
    --row;
  }
  Order()[static_cast<size_t>(row)] = session;
  FillRow(row, session);
  const ServerBrowserWidget::Item* const placed = ServerBrowserWidget::RowItem(*list, row);
  ServerBrowserWidget::KeepViewSteady(
      *list, row, placed != nullptr ? list->GetItemHeight(*placed) : 0.0f, selectedRow);
  if (selectedSession >= 0) SelectSession(selectedSession);
  UpdateCount();
}

int32_t UIServerBrowser::GetSelectedSession() const {
  zrn::UniversalListboxWidget* const list = List();
  if (list == nullptr || list->GetSelectedRow() < 0) return -1;
  const ServerBrowserWidget::Item* const item =
      ServerBrowserWidget::RowItem(*list, list->GetSelectedRow());
  // The index check covers a row whose record is no longer held. The result is an index into
  // Entries, not a row number.
  return item != nullptr && item->Session() < Entries().size()
             ? static_cast<int32_t>(item->Session())
             : -1;
}

void UIServerBrowser::SelectSession(int32_t session) {
  zrn::UniversalListboxWidget* const list = List();
  if (list == nullptr || session < 0) return;
  for (size_t row = 0; row < Order().size(); ++row) {
    // Translates an entry index to a row through Order. A session without a row leaves the
    // selection as it is.
    if (Order()[row] == static_cast<size_t>(session)) {
      if (list->GetSelectedRow() != static_cast<int32_t>(row))
        list->SelectRow(static_cast<int32_t>(row), 0);
      return;
    }
  }
}

int32_t UIServerBrowser::RowOf(const zrn::Widget* widget) const {
  zrn::UniversalListboxWidget* const list = List();
  const ServerBrowserWidget::Item* const item = ServerBrowserWidget::ItemOf(widget);
  return list != nullptr && item != nullptr ? ServerBrowserWidget::RowOfItem(*list, *item) : -1;
}

void UIServerBrowser::RefillRows() {
  for (size_t row = 0; row < Order().size(); ++row)
    FillRow(static_cast<int32_t>(row), Order()[row]);
}

// ---- Tabs, refresh and filters -----------------------------------------------------

int32_t UIServerBrowser::NextTab(int32_t from, int32_t step) {
  int32_t tab = from;
  for (int32_t tried = 0; tried < kTabCount; ++tried) {
    // Adding kTabCount before the second remainder handles steps below zero: from tab 0 with step
    // -1 the sum is -1, then 6. With step 1, tabs 1 to 3 have no button and the search ends at 4.
    tab = ((tab + step) % kTabCount + kTabCount) % kTabCount;
    if (kTabButtonNames[static_cast<size_t>(tab)] != nullptr) return tab;
  }
  return from;
}

void UIServerBrowser::SelectTab(int32_t tab) {
  if (tab < 0 || tab >= kTabCount) return;
  // Must be cleared before Refresh, which in direct-connect mode would keep the old list and ask
  // the target instead of the tab's source.
  directConnect_ = false;
  for (int32_t each = 0; each < kTabCount; ++each) {
    if (auto* const button =
            BrowserWidgetAs<zrn::ButtonWidget>(Named(tabButtons_[static_cast<size_t>(each)]))) {
      button->SetState(each == tab);
    }
  }
  tab_ = tab;
  Refresh();
}

void UIServerBrowser::TakeCharacterCondition() {
  const bool restricted = BrowserBoxChecked(Named(characterRestrict_));
  // The selection is -1 after Cleanup and may exceed a shorter list, so both ends are checked
  // before indexing. An unticked box gives an empty ID.
  const bool chosen =
      selectedCharacter_ >= 0 && static_cast<size_t>(selectedCharacter_) < characters_.size();
  filter_.characterId = restricted && chosen
                            ? characters_[static_cast<size_t>(selectedCharacter_)].id
                            : std::string();
}

void UIServerBrowser::CopyFilterToPlatform() {
  BrowserFilter copy;
  // The platform browser receives two filters made from one copy, one for the servers and one for
  // the entries, so both reflect the same settings.
  CopyBrowserFilter(filter_, copy);
  platform_->SetServerFilter(ServerFilterOf(copy));
  platform_->SetEntryFilter(EntryFilterOf(copy));
}

void UIServerBrowser::Refresh() {
  // In direct-connect mode the rows stay, and AddSessionsAtTarget updates them in place.
  if (!directConnect_) ClearList();
  TakeCharacterCondition();
  if (auto* const slider = BrowserWidgetAs<zrn::SliderWidget>(Named(pingSlider_))) {
    // The slider is the source of the ping limit, so code that changes the limit must set the
    // slider before refreshing.
    filter_.saved.maxPing = static_cast<int32_t>(slider->GetCurrent());
  }
  CopyFilterToPlatform();
  // Connecting stays disabled until OnItemSelected reports a row.
  if (zrn::Widget* const connect = Named(connect_)) connect->Enable(false);
  RequestSessions();
}

void UIServerBrowser::AddSessionsAtTarget() {
  for (SessionEntry& found : TheServerBrowserGame().SessionsAtTarget()) {
    // Cutting comes before the address comparison, so a long address is compared in the same cut
    // form in which this method stores it.
    LimitSessionRecord(found);
    std::vector<SessionEntry>& entries = Entries();
    // A refresh in direct-connect mode keeps the list: a session already
    // listed is brought up to date instead of listed twice.
    const auto known = std::find_if(entries.begin(), entries.end(), [&](const SessionEntry& held) {
      return held.address == found.address;
    });
    if (known != entries.end()) {
      *known = std::move(found);
      const size_t index = static_cast<size_t>(known - entries.begin());
      const auto row = std::find(Order().begin(), Order().end(), index);
      // A known session may have no row because of the name search; then only its record is
      // updated.
      if (row != Order().end()) FillRow(static_cast<int32_t>(row - Order().begin()), index);
      continue;
    }
    if (entries.size() >= kMaxBrowserSessions) return;
    entries.push_back(std::move(found));
    // Goes straight to OnSessionAdded. SessionAdded would first take out an Order entry made by
    // the platform browser, and there is none for a record pushed here.
    OnSessionAdded(entries.size() - 1);
  }
}

void UIServerBrowser::RequestSessions() {
  if (directConnect_ || tab_ == kBrowserAddressTabIndex) {
    AddSessionsAtTarget();
  } else if (tab_ == kBrowserLanTabIndex) {
    platform_->RequestLanList();
  } else {
    const SessionFilter& saved = filter_.saved;
    ServerListKind kind = ServerListKind::Internet;
    // The first required condition decides the list to ask for: played before, then favourite,
    // then friends. If both favourite and friends are required, the favourites list is requested.
    // With none of them required it is the internet list.
    if (saved.previouslyPlayed == TriState::Required) {
      kind = ServerListKind::History;
    } else if (saved.favorite == TriState::Required) {
      kind = ServerListKind::Favorites;
    } else if (saved.friendsPlay == TriState::Required) {
      kind = ServerListKind::Friends;
    }
    platform_->RequestList(kind, FilterValuesOf(filter_));
  }
}

void UIServerBrowser::MarkColumn(int32_t column) {
  for (int32_t each = 0; each < kColumnCount; ++each) {
    if (auto* const button =
            BrowserWidgetAs<zrn::ButtonWidget>(Named(columnButtons_[static_cast<size_t>(each)]))) {
      button->SetState(each == column);
    }
  }
}

void UIServerBrowser::SortByColumn(int32_t column) {
  if (column < 0 || column >= kColumnCount) return;
  MarkColumn(column);
  // Compares with the previous column, so it must run before sortColumn_ is replaced. A second
  // click on a column reverses it, and another column starts ascending.
  ascending_ = column == sortColumn_ ? !ascending_ : true;
  sortColumn_ = column;
  const int32_t selected = GetSelectedSession();
  Sort(sortColumn_, ascending_);
  // Sorting rearranges Order only, so each row is filled anew from it, and the selection is then
  // moved to the row that now shows the same session.
  RefillRows();
  if (selected >= 0) SelectSession(selected);
}

void UIServerBrowser::ApplyServerSearch() {
  // Removes rows but keeps the records, so a shorter or empty search shows hidden sessions again
  // without a new request.
  if (zrn::UniversalListboxWidget* const list = List()) list->ClearItems();
  Order().clear();
  HidePassword();
  nameSearch_ = LowerBrowserText(BrowserEditText(Named(serverSearch_)));
  for (size_t session = 0; session < Entries().size(); ++session) {
    if (PassesNameSearch(Entries()[session])) Order().push_back(session);
  }
  if (sortColumn_ != 0) Sort(sortColumn_, ascending_);
  if (expanded_.size() < Entries().size()) expanded_.resize(Entries().size(), 0);
  // The sorted result is set aside and Order rebuilt one row at a time. If a row cannot be made
  // the loop stops, and Order is then no longer than the list.
  const std::vector<size_t> shown = Order();
  Order().clear();
  for (const size_t session : shown) {
    if (AppendRow(session) == nullptr) break;
    Order().push_back(session);
    FillRow(static_cast<int32_t>(Order().size()) - 1, session);
  }
  UpdateCount();
}

void UIServerBrowser::UseTypedTarget(const std::string& host, int32_t port) {
  ServerBrowserGame& game = TheServerBrowserGame();
  game.SetNetworkTarget(host, port);
  // The target is stored in the profile too, and the direct-connect dialog offers it as its
  // starting text.
  BrowserProfileFile(game.ProfilePath()).StoreRemoteAddress(host, port);
}

void UIServerBrowser::ApplyAddressSearch() {
  const std::string text = BrowserEditText(Named(addressSearch_));
  const size_t colon = text.find(':');
  if (colon != std::string::npos) {
    // "host:80" gives port 80, and "host:" has nothing after the colon and gives port 0.
    const int32_t port = ParseTargetPort(text.substr(colon + 1));
    if (port < 0) {
      // Not a port: the target stays and the player types the address again.
      OpenDirectConnectDialog();
      return;
    }
    ClearList();
    UseTypedTarget(text.substr(0, colon), port);
    // No refresh happens here. Update polls the target and calls Refresh once its sessions are
    // ready, and this flag makes that refresh read from the target.
    directConnect_ = true;
    return;
  }
  ClearList();
  // A text that is not a dotted address gives 0, the same value as an empty box and a reset
  // filter.
  filter_.ipv4 = text.empty() ? 0 : ParseDottedAddress(text);
  Refresh();
}

void UIServerBrowser::ResetFilters() {
  ClearList();
  nameSearch_.clear();
  filter_.ipv4 = 0;
  for (const ThreeStateBox& entry : kThreeStateBoxes)
    filter_.saved.*entry.condition = TriState::None;
  filter_.saved.filterByPing = true;
  // The slider further down needs the same value. Left at 250, it would be read by the closing
  // Refresh and the limit would be 250 again instead of 100.
  filter_.saved.maxPing = kBrowserResetMaxPing;
  SetBrowserText(Named(addressSearch_), "");
  SetBrowserText(Named(serverSearch_), "");
  if (zrn::Widget* const root = GetLayoutRoot()) {
    for (const ThreeStateBox& entry : kThreeStateBoxes) {
      if (auto* const box =
              BrowserWidgetAs<zrn::ThreeStateCheckboxWidget>(root->FindAnyWidget(entry.name))) {
        box->SetState(0);
      }
    }
  }
  if (auto* const box = BrowserWidgetAs<zrn::CheckBoxWidget>(Named(pingCheck_)))
    box->SetChecked(true);
  SetBrowserText(Named(pingText_), BrowserNumberText(kBrowserResetMaxPing));
  if (auto* const slider = BrowserWidgetAs<zrn::SliderWidget>(Named(pingSlider_))) {
    slider->SetCurrent(static_cast<float>(kBrowserResetMaxPing));
  }
  Refresh();
}

void UIServerBrowser::SetThreeState(int32_t userId, zrn::Widget* box) {
  const auto* const three = BrowserWidgetAs<zrn::ThreeStateCheckboxWidget>(box);
  if (three == nullptr) return;
  for (const ThreeStateBox& entry : kThreeStateBoxes) {
    // Only the condition belonging to the clicked box changes; the rest keep their state.
    if (entry.userId == userId)
      filter_.saved.*entry.condition = static_cast<TriState>(three->GetState());
  }
}

// ---- Dialogs and panels ------------------------------------------------------------

void UIServerBrowser::OpenDirectConnectDialog() {
  UIManager* const manager = GetUIManager();
  if (manager == nullptr) return;
  auto* const dialog = new UITextInputPanel(this, this);
  dialog->SetId(kDirectConnectDialog);
  // Showing the dialog may already end it, so the reference is tested before the bare pointer is
  // used again.
  const UIMenuPanelRef alive(dialog);
  manager->ShowMenu(dialog, this);
  if (alive.Get() == nullptr) return;
  // Offers the address last stored by UseTypedTarget, so a rejected port brings back the earlier
  // target rather than the faulty text.
  const auto [host, port] =
      BrowserProfileFile(TheServerBrowserGame().ProfilePath()).RemoteAddress();
  dialog->SetWindowLabel("#multi_enter_server_host_label");
  dialog->SetMessage("#multi_enter_server_host_message");
  dialog->SetPrimaryLabel("#multi_enter_server_address_edit_label");
  dialog->SetSecondaryLabel("#multi_enter_server_port_edit_label");
  dialog->ShowPrimary(true);
  dialog->ShowSecondary(true);
  dialog->SetPrimaryText(host);
  dialog->SetSecondaryText(port);
}

bool UIServerBrowser::OnModalResult(const zrn::WidgetEventModalResult& event) {
  if (event.code != kDirectConnectDialog) return false;
  const std::string host = UITextInputPanel::LastPrimaryText();
  const std::string portText = UITextInputPanel::LastSecondaryText();
  // Cancelling or leaving either field empty leads to the end of the method, where the target is
  // cleared and the LAN tab chosen. Unlike the address search box, an empty port is therefore not
  // taken as 0.
  if (event.result != kDialogResultThreeButtonCancel && !host.empty() && !portText.empty()) {
    if (event.result != kDialogResultConfirm) return true;
    const int32_t port = ParseTargetPort(portText);
    if (port < 0) {
      // Not a port: the target stays and the dialog asks again, after the
      // one that just closed has gone.
      if (UIManager* const manager = GetUIManager()) {
        manager->PostCall(std::make_unique<BrowserReopenDialogCall>(*this));
      }
      return true;
    }
    UseTypedTarget(host, port);
    return true;
  }
  TheServerBrowserGame().ClearNetworkTarget();
  SelectTab(kBrowserLanTabIndex);
  return true;
}

void UIServerBrowser::OpenDetails() {
  UIManager* const manager = GetUIManager();
  const int32_t session = GetSelectedSession();
  if (manager == nullptr || session < 0) return;
  // Cleared before the panel is shown, so a hide of the browser that follows does not clear the
  // list the details came from.
  refreshOnShow_ = false;
  platform_->SelectEntry(static_cast<size_t>(session));
  auto* const details =
      new UIServerDetails(this, Entries()[static_cast<size_t>(session)], *platform_);
  manager->ShowMenu(details, this);
}

void UIServerBrowser::OpenFilter() {
  UIManager* const manager = GetUIManager();
  if (manager == nullptr) return;
  refreshOnShow_ = true;
  manager->ShowMenu(new UIServerFilter(this, filter_), this);
}

// ---- Connecting and favourites -----------------------------------------------------

void UIServerBrowser::ConnectSelected(const std::string& password) {
  const int32_t session = GetSelectedSession();
  if (session < 0) return;
  // A connection that does not start announces no wait and adds nothing to the count.
  if (!TheServerBrowserGame().Connect(Entries()[static_cast<size_t>(session)], password)) return;
  if (UIManager* const manager = GetUIManager()) {
    manager->Host().Broadcast(game::ProgressEvent(kProgressWaitBegins, 0.0f, {}));
  }
  // Counts the waits begun, so that EndPendingWaits can send exactly one end for each.
  ++pendingWaits_;
}

void UIServerBrowser::EndPendingWaits() {
  UIManager* const manager = GetUIManager();
  // The count reaches zero even without a manager, so a repeated call has nothing left to end.
  for (; pendingWaits_ > 0; --pendingWaits_) {
    if (manager != nullptr)
      manager->Host().Broadcast(game::ProgressEvent(kProgressWaitEnds, 0.0f, {}));
  }
}

void UIServerBrowser::ToggleFavorite(int32_t row) {
  zrn::UniversalListboxWidget* const list = List();
  if (list == nullptr || row < 0) return;
  const ServerBrowserWidget::Item* const item = ServerBrowserWidget::RowItem(*list, row);
  if (item == nullptr || item->Session() >= Entries().size()) return;
  SessionEntry& session = Entries()[item->Session()];
  ServerBrowserGame& game = TheServerBrowserGame();
  if (session.favorite) {
    game.RemoveFavorite(session);
  } else if (IGamePlatform* const platform = game.Platform()) {
    platform->AddFavoriteGame(platform->AppId(), session.ipv4, session.connectionPort,
                              session.queryPort, kBrowserFavoriteListFlag, game.NowSeconds());
  }
  session.favorite = !session.favorite;
  // Refilling the row makes it show the new state. The Refresh below empties Entries and so ends
  // the session reference, which is why it comes last.
  FillRow(row, item->Session());
  if (tab_ == kBrowserFavoritesTab) Refresh();
}

// ---- Frames and events -------------------------------------------------------------

void UIServerBrowser::Update(float deltaT) {
  UIMenuPanel::Update(deltaT);
  platform_->ParseServerTags();
  if (zrn::Widget* const loading = Named(loading_)) {
    if (platform_->Refreshing()) {
      const auto rotation = loading->GetRotation();
      loading->SetRotation(rotation[0], rotation[1], rotation[2] + kLoadingSpin);
      loading->Show(true);
    } else {
      loading->Show(false);
    }
  }
  sinceRefreshCheck_ += deltaT;
  if (sinceRefreshCheck_ >= kRefreshPeriod) {
    sinceRefreshCheck_ = 0.0f;
    ServerBrowserGame& game = TheServerBrowserGame();
    // The end of a connection attempt is noticed here by polling, so the waits may last up to one
    // check period longer than the attempt.
    if (!game.ConnectionUnderWay()) EndPendingWaits();
    // Completes a direct connection set up by ApplyAddressSearch, and later brings the listed
    // sessions up to date while that mode lasts.
    if (directConnect_ && game.SessionsAtTargetReady()) Refresh();
  }
  UIManager* const manager = GetUIManager();
  if (manager != nullptr && TheServerBrowserGame().LoginQueuePosition() > 0 &&
      !manager->GetLoginQueueDialog()) {
    // Set before entering the queue; the test above then keeps later frames from opening a second
    // queue dialog.
    manager->SetLoginQueueDialog(true);
    manager->EnterLoginQueue(this);
  }
}

bool UIServerBrowser::OnEvent(const zrn::WidgetEvent& event) {
  const zrn::TypeInfo* const type = event.GetTypeInfo();
  if (type == &zrn::WidgetEventItemSelected::kTypeInfo) {
    const int32_t session = GetSelectedSession();
    zrn::Widget* const box = Named(password_);
    if (box != nullptr) {
      const bool needs = session >= 0 && Entries()[static_cast<size_t>(session)].password;
      box->Show(needs);
      // The box is emptied with each selection that needs a password, so text typed for one server
      // is not sent to another.
      if (needs) SetBrowserText(box, "");
    }
  } else if (type == &zrn::WidgetEventChange::kTypeInfo && event.widget != nullptr) {
    // Moving the slider only changes the number shown. The filter takes the value at the next
    // Refresh or when it is saved.
    if (event.widget == Named(pingSlider_)) {
      if (auto* const slider = BrowserWidgetAs<zrn::SliderWidget>(event.widget)) {
        SetBrowserText(Named(pingText_),
                       BrowserNumberText(static_cast<int32_t>(slider->GetCurrent())));
      }
    } else if (event.widget->GetUserID() == kBrowserCharacterSelect) {
      auto* const combo = BrowserWidgetAs<zrn::XComboBoxWidget>(event.widget);
      // With a single character there is no other choice, so a change event causes no new request.
      if (combo != nullptr && combo->GetNumItems() > 1) {
        selectedCharacter_ = combo->GetCurrentItem();
        Refresh();
      }
    }
  }
  return UIMenuPanel::OnEvent(event);
}

bool UIServerBrowser::OnClick(const zrn::WidgetEventClick& event) {
  if (event.widget == nullptr) return false;
  const int32_t id = event.widget->GetUserID();
  UIManager* const manager = GetUIManager();
  // The two tables are searched before the switch; their IDs do not occur among its cases, so a
  // click has one meaning.
  for (const SortButton& button : kSortButtons) {
    if (button.userId == id) {
      SortByColumn(button.column);
      return true;
    }
  }
  for (const ThreeStateBox& box : kThreeStateBoxes) {
    if (box.userId == id) {
      SetThreeState(id, event.widget);
      directConnect_ = false;
      Refresh();
      return true;
    }
  }
  switch (id) {
    case kBrowserConnect:
      if (manager != nullptr) {
        // Connecting waits in the queue instead of running inside the click handler, and does
        // nothing if the browser has closed by then.
        manager->PostCall(
            std::make_unique<BrowserConnectCall>(*this, BrowserEditText(Named(password_))));
      }
      return true;
    case kBrowserCloseBrowser:
      if (manager != nullptr) manager->CloseMenu(UIMenuPanelRef(this));
      return true;
    case kBrowserLeaveDirectConnect:
      directConnect_ = false;
      Refresh();
      return true;
    case kBrowserOpenFilter:
      OpenFilter();
      return true;
    case kBrowserOfficialTab:
      // Set before SelectTab, whose Refresh already builds its request from the filter.
      filter_.community = 0;
      SelectTab(0);
      return true;
    case kBrowserCommunityTab:
      filter_.community = 1;
      SelectTab(kBrowserCommunityTabIndex);
      return true;
    case kBrowserHistoryTab:
      SelectTab(2);
      return true;
    case kBrowserFriendsTab:
      SelectTab(3);
      return true;
    case kBrowserLanTab:
      // The LAN tab drops a typed target, as cancelling the direct-connect dialog does.
      TheServerBrowserGame().ClearNetworkTarget();
      SelectTab(kBrowserLanTabIndex);
      return true;
    case kBrowserAddressTab:
      SelectTab(kBrowserAddressTabIndex);
      OpenDirectConnectDialog();
      return true;
    case kBrowserToggleFavorite:
      ToggleFavorite(RowOf(event.widget));
      return true;
    case kBrowserOpenDetails:
      OpenDetails();
      return true;
    case kBrowserPingSwitch:
      filter_.saved.filterByPing = BrowserBoxChecked(event.widget);
      directConnect_ = false;
      Refresh();
      return true;
    case kBrowserCharacterRestrict:
      if (zrn::Widget* const combo = Named(characterSelect_))
        combo->Enable(BrowserBoxChecked(event.widget));
      Refresh();
      return true;
    case kBrowserAddressSearch:
      ApplyAddressSearch();
      return true;
    case kBrowserServerSearch:
      ApplyServerSearch();
      return true;
    case kBrowserResetFilters:
      ResetFilters();
      return true;
    default:
      return false;
  }
}

bool UIServerBrowser::OnItemSelected(const zrn::WidgetEventItemSelected& event) {
  if (event.row >= 0) {
    // Undoes the disabling done by Refresh. A negative row means no selection and leaves the
    // button alone.
    if (zrn::Widget* const connect = Named(connect_)) connect->Enable(true);
  }
  return false;
}

bool UIServerBrowser::OnController(const zrn::WidgetEventController& event) {
  // A value of 0 is ignored, so only a nonzero value triggers an action.
  if (event.value == 0) return false;
  if (event.control == 1 && event.widget != nullptr && event.widget == list_.Get()) {
    ConnectSelected("");
    return true;
  }
  if (event.control == 10 || event.control == 9) {
    // Control 10 steps forward and 9 back, passing over tabs without buttons. The community
    // setting must be adjusted here as in OnClick, or the request would still be for the other
    // kind of server.
    const int32_t tab = NextTab(tab_, event.control == 10 ? 1 : -1);
    if (tab == 0) filter_.community = 0;
    if (tab == kBrowserCommunityTabIndex) filter_.community = 1;
    SelectTab(tab);
    return true;
  }
  return false;
}

bool UIServerBrowser::OnMouseEnter(const zrn::WidgetEventMouseEnter& event) {
  UIManager* const manager = GetUIManager();
  if (manager == nullptr || event.widget == nullptr) return false;
  const int32_t id = event.widget->GetUserID();
  if (id != kBrowserExpandAll && id != kBrowserCollapseAll) return false;
  manager->Widgets().SetFocus(event.widget, true);
  return true;
}

bool UIServerBrowser::OnMouseButtonDown(const zrn::WidgetEventMouseButtonDown& event) {
  zrn::UniversalListboxWidget* const list = List();
  if (list == nullptr || event.widget == nullptr) return false;
  const int32_t id = event.widget->GetUserID();
  if (id == kBrowserRow) {
    // The press stays unhandled after the row has been toggled, so it can still be used for other
    // things.
    ToggleRow(RowOf(event.widget));
    return false;
  }
  if (id == kBrowserExpandAll || id == kBrowserCollapseAll) {
    // The list gets the press first, and if it handles it nothing is expanded or collapsed.
    if (list->OnMouseButtonDown(event)) return true;
    const bool expanded = id == kBrowserExpandAll;
    // Three places are kept in agreement: this choice for sessions still to come, expanded_ for
    // later refills, and the rows on screen now.
    expandAll_ = expanded;
    std::fill(expanded_.begin(), expanded_.end(), expanded ? 1 : 0);
    ServerBrowserWidget::SetAllExpanded(*list, expanded);
    return true;
  }
  // A press that lands off the row the list is about to activate opens or
  // closes the selected row instead.
  if (list->PendingItem() != nullptr) ToggleRow(list->GetSelectedRow());
  return false;
}

void UIServerBrowser::ToggleRow(int32_t row) {
  zrn::UniversalListboxWidget* const list = List();
  ServerBrowserWidget::Item* const item =
      list != nullptr ? ServerBrowserWidget::RowItem(*list, row) : nullptr;
  if (item == nullptr) return;
  const bool expanded = !item->IsExpanded();
  // Stored by session rather than by row, so the state follows the session when sorting or a
  // refill puts it in another row.
  if (item->Session() < expanded_.size()) expanded_[item->Session()] = expanded ? 1 : 0;
  item->SetExpanded(expanded);
  // An opened or closed row changes height, so the positions of the rows are worked out again.
  list->RecomputeTops();
}
