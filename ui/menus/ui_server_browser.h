#pragma once
// The server browser screen: the servers the client platform lists (by tab:
// internet, favourites, history, friends, LAN, a typed address, community)
// narrowed by the saved filter and a name search, sorted by column, with
// details, favourites and connecting.
//
// The screen is the platform browser's session container: the session
// array and the display order (indices into it, in row order) are the
// container's, and every row holds the index of its session. Session
// records come from the platform and are cut to their limits as they
// arrive. The game side (network target, profile, characters) is the
// installed ServerBrowserGame.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "services/browser/server_browser.h"
#include "services/browser/sessions_container.h"
#include "ui/menus/server_browser_widget.h"
#include "ui/menus/ui_menu_panel.h"
#include "ui/menus/ui_server_browser_host.h"
#include "ui/menus/ui_server_filter.h"
#include "widgets/layout_files.h"
#include "widgets/widget_ref.h"

// The limits on session records from the platform.
inline constexpr size_t kSessionTextLimit = 256;
inline constexpr size_t kMaxBrowserSessions = 10000;
inline constexpr size_t kMaxSessionFriends = 256;

// Cuts the record's texts at kSessionTextLimit characters (whole UTF-8
// sequences) and its friends list at kMaxSessionFriends.
void LimitSessionRecord(SessionEntry& session);
// The port of a typed address: a decimal number from 0 to 65535, empty
// text being 0; -1 for anything else.
int32_t ParseTargetPort(const std::string& text);
// A dotted IPv4 address in host order; 0 for anything else.
uint32_t ParseDottedAddress(const std::string& text);

struct UIBuiltInScreens;
// The makers of the server browser, the login-queue screen and the status
// window, for the manager of a game client.
UIBuiltInScreens BrowserBuiltInScreens();

class UIServerBrowser final : public UIMenuPanel,
                              public CSessionsContainerBase,
                              public BrowserScreen {
 public:
  static constexpr const char* kLayout = "gui/layouts/vo_rn_server_browser_new.layout";
  static constexpr int32_t kDirectConnectDialog = 12;
  static constexpr int32_t kTabCount = 7;
  static constexpr int32_t kColumnCount = 12;
  static constexpr float kRefreshPeriod = 0.5f;
  static constexpr float kLoadingSpin = 10.0f;

  explicit UIServerBrowser(UIMenuPanel* parent);
  // Saves the filter into the profile unless memory ran out.
  ~UIServerBrowser() override;
  static UIMenuPanel* Make(UIMenuPanel* parent) { return new UIServerBrowser(parent); }

  bool Init() override;
  void Update(float deltaT) override;
  void Show(bool show) override;
  void Cleanup() override;
  bool OnEvent(const zrn::WidgetEvent& event) override;
  bool OnClick(const zrn::WidgetEventClick& event) override;
  bool OnItemSelected(const zrn::WidgetEventItemSelected& event) override;
  bool OnController(const zrn::WidgetEventController& event) override;
  bool OnMouseEnter(const zrn::WidgetEventMouseEnter& event) override;
  bool OnMouseButtonDown(const zrn::WidgetEventMouseButtonDown& event) override;
  bool OnModalResult(const zrn::WidgetEventModalResult& event) override;

  // The container's slots: a session of the array shown in its place, the
  // selected row's session (-1 for none), and selecting a session's row.
  void OnSessionAdded(size_t session);
  int32_t GetSelectedSession() const;
  void SelectSession(int32_t session);
  // BrowserScreen: the platform browser appended an entry.
  void SessionAdded(size_t entry) override;

  void SelectTab(int32_t tab);
  // The next tab with a button, cyclically, in the direction (+1 or -1).
  static int32_t NextTab(int32_t from, int32_t step);
  void Refresh();
  void SortByColumn(int32_t column);
  void ApplyServerSearch();
  void ApplyAddressSearch();
  void ResetFilters();
  void OpenDirectConnectDialog();
  void ConnectSelected(const std::string& password);
  void ToggleFavorite(int32_t row);

  int32_t Tab() const { return tab_; }
  int32_t SortColumn() const { return sortColumn_; }
  bool SortAscending() const { return ascending_; }
  bool DirectConnectMode() const { return directConnect_; }
  bool RefreshOnShow() const { return refreshOnShow_; }
  int32_t PendingWaits() const { return pendingWaits_; }
  const BrowserFilter& Filter() const { return filter_; }
  BrowserFilter& Filter() { return filter_; }
  ServerBrowser& PlatformBrowser() { return *platform_; }
  zrn::UniversalListboxWidget* List() const;

 private:
  void FindWidgets(zrn::Widget& root);
  void LoadSavedFilter();
  void ApplyFilterToWidgets();
  void FillCharacters();
  void ClearList();
  void UpdateCount();
  void HidePassword();
  void CopyFilterToPlatform();
  void TakeCharacterCondition();
  void RequestSessions();
  void AddSessionsAtTarget();
  bool PassesNameSearch(const SessionEntry& session) const;
  ServerBrowserWidget::Item* AppendRow(size_t session);
  void FillRow(int32_t row, size_t session);
  void RefillRows();
  // The row whose widget holds the widget; -1 for none.
  int32_t RowOf(const zrn::Widget* widget) const;
  // Opens a collapsed row or closes an open one; no row does nothing.
  void ToggleRow(int32_t row);
  void MarkColumn(int32_t column);
  void SaveFilter();
  void EndPendingWaits();
  void OpenDetails();
  void OpenFilter();
  void UseTypedTarget(const std::string& host, int32_t port);
  void SetThreeState(int32_t userId, zrn::Widget* box);
  ServerRowContext RowContext() const;
  zrn::Widget* Named(const zrn::WidgetRef& ref) const { return ref.Get(); }

  std::unique_ptr<IGamePlatform> offline_;
  std::unique_ptr<ServerBrowser> platform_;
  BrowserFilter filter_;
  int32_t tab_ = 0;
  int32_t sortColumn_ = 0;
  bool ascending_ = true;
  std::string nameSearch_;
  bool expandAll_ = false;
  bool directConnect_ = false;
  bool refreshOnShow_ = true;
  int32_t pendingWaits_ = 0;
  float sinceRefreshCheck_ = 0.0f;
  bool cleanedUp_ = false;
  std::vector<BrowserCharacter> characters_;
  int32_t selectedCharacter_ = -1;
  // Whether each session of the array shows expanded, by its index.
  std::vector<uint8_t> expanded_;
  zrn::WidgetSourcePtr rowLayout_;

  zrn::WidgetRef list_;
  std::array<zrn::WidgetRef, kTabCount> tabButtons_;
  std::array<zrn::WidgetRef, kColumnCount> columnButtons_;
  zrn::WidgetRef connect_;
  zrn::WidgetRef count_;
  zrn::WidgetRef loading_;
  zrn::WidgetRef pingSlider_;
  zrn::WidgetRef pingText_;
  zrn::WidgetRef pingCheck_;
  zrn::WidgetRef characterRestrict_;
  zrn::WidgetRef characterSelect_;
  zrn::WidgetRef password_;
  zrn::WidgetRef addressSearch_;
  zrn::WidgetRef serverSearch_;
  zrn::WidgetRef expandAllButton_;
  zrn::WidgetRef collapseAllButton_;
};
