/*
 * Fills a layout with the texts of one session and turns its two buttons into a connect or a
 * close. Init loads the layout, routes its events here, fills it once and leaves it hidden; the
 * texts then stay as they are until Fill runs again. The friend names are asked of the platform
 * browser and not read from the session copy, so they depend on the session selected there at that
 * moment.
 */
#include "ui/menus/ui_server_details.h"

#include <algorithm>
#include <cstdio>

#include "ui/menus/ui_manager.h"
#include "ui/menus/ui_server_browser_host.h"
#include "widgets/text_listbox_widget.h"
#include "widgets/text_widget.h"

namespace {

std::string DetailsPair(int32_t a, int32_t b, char separator) {
  return std::to_string(a) + separator + std::to_string(b);
}

}  // namespace

UIServerDetails::UIServerDetails(UIMenuPanel* parent, SessionEntry session,
                                 PlatformServerBrowser& browser)
    : UIMenuPanel(parent), session_(std::move(session)), browser_(browser) {}

bool UIServerDetails::Init() {
  UIManager* const manager = GetUIManager();
  if (manager == nullptr) return false;
  zrn::Widget* const root = manager->LoadLayout(kLayout);
  if (root == nullptr) return false;
  root->SetUserData(this);
  root->SetHandler(this);
  SetLayoutRoot(root);
  // Bound before Fill, which reaches the list only through this ref and returns early while it is
  // empty.
  friendsList_.Reset(root->FindAnyWidget("FriendsListboxWidget"));
  Fill();
  Show(false);
  return true;
}

void UIServerDetails::Fill() {
  zrn::Widget* const root = GetLayoutRoot();
  if (root == nullptr) return;
  char acceleration[32];
  std::snprintf(acceleration, sizeof acceleration, "%2.1f",
                static_cast<double>(session_.timeAcceleration));
  // Version 1 and 25 becomes "1.25", 12 players of 60 become "12/60", and an acceleration of 4
  // shows as "4.0".
  const std::pair<const char*, std::string> texts[] = {
      {"NameWidget", session_.name},
      {"HiveWidget", session_.privateHive ? "Private" : "Public"},
      {"ModeWidget", session_.thirdPersonDisabled ? "1st Person" : "1st/3rd Person"},
      {"VersionWidget", DetailsPair(session_.versionMajor, session_.versionMinor, '.')},
      {"AddressWidget", session_.address},
      {"CurrentTimeWidget", session_.serverTime},
      {"TimeMultiplierWidget", acceleration},
      {"PlayersWidget", DetailsPair(session_.players, session_.maxPlayers, '/')},
      {"PingWidget", std::to_string(session_.ping)},
      {"FriendsWidget", std::to_string(session_.friends.size())},
  };
  for (const auto& [name, text] : texts) {
    zrn::Widget* const widget = root->FindAnyWidget(name);
    // A widget that is absent or of another kind is skipped, so a layout may leave some of these
    // out.
    if (widget != nullptr && widget->IsKindOf(&zrn::TextWidget::kTypeInfo)) {
      static_cast<zrn::TextWidget*>(widget)->SetText(text.c_str());
    }
  }
  zrn::Widget* const widget = friendsList_.Get();
  if (widget == nullptr || !widget->IsKindOf(&zrn::TextListboxWidget::kTypeInfo)) return;
  auto* const list = static_cast<zrn::TextListboxWidget*>(widget);
  list->ClearItems();
  // The session copy decides whether the list shows at all; the names in it come from the browser.
  if (session_.friends.empty()) {
    list->Show(false);
    return;
  }
  list->Show(true);
  // The friends the platform browser finds on the selected session's
  // address; the browser selects this one as it opens the panel.
  std::vector<std::string> names;
  browser_.GetFriendsOnServer(names);
  for (const std::string& name : names) list->AddItem(name.c_str(), nullptr, 0, -1);
}

void UIServerDetails::Show(bool show) {
  UIMenuPanel::Show(show);
  if (zrn::Widget* const root = GetLayoutRoot()) root->Show(show);
}

bool UIServerDetails::OnClick(const zrn::WidgetEventClick& event) {
  // A click without a widget reads as id 0, which matches neither button and is left unhandled.
  const int32_t id = event.widget != nullptr ? event.widget->GetUserID() : 0;
  if (id == kConnectButton) {
    TheServerBrowserGame().Connect(session_, "");
    return true;
  }
  if (id == kCloseButton) {
    Close();
    return true;
  }
  return false;
}
