#pragma once
// The server details panel: one session's name, shard, mode, version,
// address, time, players, ping and the friends playing there, opened from
// the server browser for its selected row.
//
// The panel keeps its own copy of the session, so the browser's list may
// change behind it; the platform browser (owned by the browser, which
// outlives its submenus) answers the friends on that server.

#include <string>

#include "services/browser/server_browser.h"
#include "services/browser/session_entry.h"
#include "ui/menus/ui_menu_panel.h"
#include "widgets/widget_ref.h"

class UIServerDetails final : public UIMenuPanel {
 public:
  static constexpr const char* kLayout = "gui/layouts/vo_rn_server_details.layout";
  static constexpr int32_t kConnectButton = 1;
  static constexpr int32_t kCloseButton = 2;

  UIServerDetails(UIMenuPanel* parent, SessionEntry session, PlatformServerBrowser& browser);

  bool Init() override;
  void Show(bool show) override;
  bool OnClick(const zrn::WidgetEventClick& event) override;
  void Fill();
  const SessionEntry& Session() const { return session_; }

 private:
  SessionEntry session_;
  PlatformServerBrowser& browser_;
  zrn::WidgetRef friendsList_;
};
