#pragma once
// The server browser's filter and the panel that edits it: host and
// version texts, ping, player counts, the address, the community selector
// and the three-state conditions the browser saves under "Filter".
//
// The panel edits the browser's own filter through a pointer; the browser
// outlives its submenus. The saved part is the browser service's
// SessionFilter, so the profile keys stay where the service reads them.

#include <cstdint>
#include <string>

#include "services/browser/server_browser.h"
#include "services/browser/session_filter.h"
#include "ui/menus/ui_menu_panel.h"
#include "widgets/widget_ref.h"

struct BrowserFilter {
  // Ping switch, maximum ping (100) and the three-state conditions.
  SessionFilter saved;
  std::string host;
  std::string version;
  // The selected character's id; empty for any.
  std::string characterId;
  int32_t minPlayers = 0;
  int32_t maxPlayers = 0;
  // Host byte order; 0 for any address.
  uint32_t ipv4 = 0;
  // 0 the official servers, 1 the community ones.
  uint8_t community = 0;
};

// The copy the browser hands to its platform browser and the reset uses:
// every number, flag and condition, and the texts.
void CopyBrowserFilter(const BrowserFilter& from, BrowserFilter& to);
// The platform browser's filters of a browser filter: the host and version
// texts lower-cased, the conditions as the service reads them.
BrowserServerFilter ServerFilterOf(const BrowserFilter& filter);
BrowserEntryFilter EntryFilterOf(const BrowserFilter& filter);
BrowserFilterValues FilterValuesOf(const BrowserFilter& filter);
// A decimal number as the panel reads it: leading digits, truncated, 0
// for none; values past the int range saturate.
int32_t FilterBoxNumber(const std::string& text);

class UIServerFilter final : public UIMenuPanel {
 public:
  static constexpr const char* kLayout = "gui/layouts/vo_rn_server_filter.layout";
  static constexpr int32_t kApplyButton = 1;
  static constexpr int32_t kCloseButton = 2;
  static constexpr int32_t kDefaultsButton = 108;

  UIServerFilter(UIMenuPanel* parent, BrowserFilter& filter)
      : UIMenuPanel(parent), filter_(filter) {}

  bool Init() override;
  // Loads the boxes from the filter before showing.
  void Show(bool show) override;
  bool OnClick(const zrn::WidgetEventClick& event) override;
  // The number boxes take digits only.
  bool OnKeyPress(const zrn::WidgetEventKeyPress& event) override;

  void LoadFromFilter();
  void Apply();

 private:
  zrn::WidgetRef host_;
  zrn::WidgetRef version_;
  zrn::WidgetRef maxPing_;
  zrn::WidgetRef minPlayers_;
  zrn::WidgetRef maxPlayers_;
  zrn::WidgetRef fullServers_;
  zrn::WidgetRef passworded_;
  BrowserFilter& filter_;
};
