/*
 * Edits the browser's filter through text and check boxes, and translates that filter into the
 * three forms the platform browser takes. The boxes are a working copy: LoadFromFilter writes the
 * filter into them and Apply writes them back, so closing the panel without Apply drops the edits.
 * Show reloads the boxes on hiding as well as on showing. The defaults button is different, since
 * it changes the browser's filter at once.
 */
#include "ui/menus/ui_server_filter.h"

#include <cctype>
#include <climits>
#include <cstdio>

#include "ui/menus/ui_manager.h"
#include "widgets/check_box_widget.h"
#include "widgets/edit_box_widget.h"
#include "widgets/widget_localize.h"

namespace {

// The cast to unsigned char matters because std::tolower is undefined for negative values, which
// bytes above 127 would be where char is signed. Text is handled byte by byte, so a multi-byte
// letter is not lower-cased as a unit.
std::string LowerFilterText(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Looks the widget up at each use and checks its kind before the cast; callers treat null as a box
// that is not there.
zrn::EditBoxWidget* FilterEditBox(const zrn::WidgetRef& ref) {
  zrn::Widget* const widget = ref.Get();
  return widget != nullptr && widget->IsKindOf(&zrn::EditBoxWidget::kTypeInfo)
             ? static_cast<zrn::EditBoxWidget*>(widget)
             : nullptr;
}

zrn::CheckBoxWidget* FilterCheckBox(const zrn::WidgetRef& ref) {
  zrn::Widget* const widget = ref.Get();
  return widget != nullptr && widget->IsKindOf(&zrn::CheckBoxWidget::kTypeInfo)
             ? static_cast<zrn::CheckBoxWidget*>(widget)
             : nullptr;
}

// A missing box reads as empty text, which Apply then stores as an empty string or, for a number,
// as 0.
std::string FilterBoxText(const zrn::WidgetRef& ref) {
  const zrn::EditBoxWidget* const box = FilterEditBox(ref);
  return box != nullptr ? zrn::WidgetTextUtf8(box->GetText()) : std::string();
}

void SetFilterBoxText(const zrn::WidgetRef& ref, const std::string& text) {
  if (zrn::EditBoxWidget* const box = FilterEditBox(ref)) box->SetText(text.c_str());
}

// The longest int32_t, "-2147483648", takes 11 characters and a terminator, so 16 bytes are
// enough.
void SetFilterBoxNumber(const zrn::WidgetRef& ref, int32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  SetFilterBoxText(ref, text);
}

}  // namespace

void CopyBrowserFilter(const BrowserFilter& from, BrowserFilter& to) {
  if (&from == &to) return;
  to = from;
}

// Skips leading blanks, then stops at the first character that is not a digit: " 12ab" gives 12,
// while "-5" and "abc" give 0. The result is therefore never negative.
int32_t FilterBoxNumber(const std::string& text) {
  size_t at = 0;
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  int64_t value = 0;
  for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
    value = value * 10 + (text[at] - '0');
    // Checked after each digit, so the 64-bit value cannot overflow however long the text is:
    // "99999999999" already returns INT32_MAX at its tenth digit.
    if (value > INT32_MAX) return INT32_MAX;
  }
  return static_cast<int32_t>(value);
}

BrowserServerFilter ServerFilterOf(const BrowserFilter& filter) {
  BrowserServerFilter server;
  server.ipv4 = filter.ipv4;
  server.name = LowerFilterText(filter.host);
  server.maxPlayers = filter.maxPlayers;
  server.minPlayers = filter.minPlayers;
  server.filterByPing = filter.saved.filterByPing;
  server.maxPing = filter.saved.maxPing;
  server.password = filter.saved.passwordedServers;
  server.fullServers = filter.saved.fullServers;
  return server;
}

BrowserEntryFilter EntryFilterOf(const BrowserFilter& filter) {
  BrowserEntryFilter entry;
  entry.favorite = filter.saved.favorite;
  entry.friendsPlaying = filter.saved.friendsPlay;
  // A version match keeps the sessions without the incompatibility mark.
  entry.marked = filter.saved.versionMatch;
  entry.privateHive = filter.saved.publicServers;
  entry.thirdPerson = filter.saved.thirdPerson;
  entry.accelerateTime = filter.saved.accelerateTime;
  entry.externalTest = true;
  // True for community 1 and false for every other value.
  entry.external = filter.community == 1;
  return entry;
}

BrowserFilterValues FilterValuesOf(const BrowserFilter& filter) {
  BrowserFilterValues values;
  values.minPlayers = filter.minPlayers;
  values.officialOrExternal = filter.community;
  values.thirdPerson = filter.saved.thirdPerson;
  values.privateHive = filter.saved.publicServers;
  return values;
}

bool UIServerFilter::Init() {
  UIManager* const manager = GetUIManager();
  if (manager == nullptr) return false;
  zrn::Widget* const root = manager->LoadLayout(kLayout);
  if (root == nullptr) return false;
  root->SetUserData(this);
  root->SetHandler(this);
  SetLayoutRoot(root);
  const std::pair<zrn::WidgetRef*, const char*> named[] = {
      {&host_, "HostEditBoxWidget"},
      {&version_, "VersionEditBoxWidget"},
      {&maxPing_, "MaxPingEditBoxWidget"},
      {&minPlayers_, "MinPlayersEditBoxWidget"},
      {&maxPlayers_, "MaxPlayersEditBoxWidget"},
      {&fullServers_, "FullServersCheckBoxWidget"},
      {&passworded_, "PasswordedCheckBoxWidget"},
  };
  for (const auto& [ref, name] : named) ref->Reset(root->FindAnyWidget(name));
  // Comes after the refs are bound, because Show also loads the boxes from the filter; before that
  // the values would reach no widget.
  Show(false);
  return true;
}

// A check box shows two states only: Required is ticked and any other state is unticked. Apply
// stores an unticked box as None.
void UIServerFilter::LoadFromFilter() {
  SetFilterBoxText(host_, filter_.host);
  SetFilterBoxText(version_, filter_.version);
  SetFilterBoxNumber(maxPing_, filter_.saved.maxPing);
  SetFilterBoxNumber(minPlayers_, filter_.minPlayers);
  SetFilterBoxNumber(maxPlayers_, filter_.maxPlayers);
  if (zrn::CheckBoxWidget* const box = FilterCheckBox(fullServers_)) {
    box->SetChecked(filter_.saved.fullServers == TriState::Required);
  }
  if (zrn::CheckBoxWidget* const box = FilterCheckBox(passworded_)) {
    box->SetChecked(filter_.saved.passwordedServers == TriState::Required);
  }
}

// Writes only the fields that have a box. The address, the character id, the community selector
// and the other saved conditions keep their values.
void UIServerFilter::Apply() {
  filter_.host = FilterBoxText(host_);
  filter_.version = FilterBoxText(version_);
  filter_.saved.maxPing = FilterBoxNumber(FilterBoxText(maxPing_));
  filter_.minPlayers = FilterBoxNumber(FilterBoxText(minPlayers_));
  filter_.maxPlayers = FilterBoxNumber(FilterBoxText(maxPlayers_));
  const zrn::CheckBoxWidget* const full = FilterCheckBox(fullServers_);
  // A missing check box counts as unticked and gives None.
  filter_.saved.fullServers =
      full != nullptr && full->IsChecked() ? TriState::Required : TriState::None;
  const zrn::CheckBoxWidget* const passworded = FilterCheckBox(passworded_);
  filter_.saved.passwordedServers =
      passworded != nullptr && passworded->IsChecked() ? TriState::Required : TriState::None;
}

void UIServerFilter::Show(bool show) {
  LoadFromFilter();
  UIMenuPanel::Show(show);
  if (zrn::Widget* const root = GetLayoutRoot()) root->Show(show);
}

bool UIServerFilter::OnClick(const zrn::WidgetEventClick& event) {
  const int32_t id = event.widget != nullptr ? event.widget->GetUserID() : 0;
  switch (id) {
    case kApplyButton:
      Apply();
      Close();
      return true;
    case kCloseButton:
      Close();
      return true;
    case kDefaultsButton: {
      // The tab's community selector stays with the tab.
      const uint8_t community = filter_.community;
      // Also resets the fields without a box, such as the address and the character id. The close
      // button does not undo this.
      CopyBrowserFilter(BrowserFilter{}, filter_);
      filter_.community = community;
      // The boxes still hold the old values here; without the reload a following Apply would write
      // them back over the defaults.
      LoadFromFilter();
    }
      return true;
    default:
      return false;
  }
}

bool UIServerFilter::OnKeyPress(const zrn::WidgetEventKeyPress& event) {
  const zrn::Widget* const box = event.widget;
  // The null test comes first, since an empty ref would otherwise compare equal to an event
  // without a widget.
  const bool numberBox = box != nullptr && (box == maxPing_.Get() || box == minPlayers_.Get() ||
                                            box == maxPlayers_.Get());
  // True holds the character back from a number box: '7' answers false and '-' answers true.
  // Events for other boxes answer false.
  return numberBox && (event.character < '0' || event.character > '9');
}
