#pragma once
// A client-mode UI manager over a real widget manager with the recording
// render interface, loading the sample's screen layouts, with a recorded
// game side: the scripted client platform, the network target, the
// profile file in the test folder and the login-queue client.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "game/events/game_events.h"
#include "tests/services/support/scripted_browser_platform.h"
#include "tests/ui/menus/menu_test_support.h"
#include "ui/menus/ui_login_queue.h"
#include "ui/menus/ui_manager.h"
#include "ui/menus/ui_server_browser.h"
#include "ui/menus/ui_server_browser_host.h"
#include "widgets/edit_box_widget.h"

namespace menu_test {

// The text-input dialog the direct-connect address is typed into.
inline constexpr const char* kTextInputLayout = R"(layout
  widget FrameWidget TextInputDialogRoot
    property size 0.5 0.3
    widget TextWidget WindowLabel
    widget TextWidget MessageText
    widget TextWidget PrimaryLabel
    widget EditBoxWidget PrimaryEditBox
    widget TextWidget SecondaryLabel
    widget EditBoxWidget SecondaryEditBox
    widget ButtonWidget OkBtn
      property userID 1
    widget ButtonWidget CancelBtn
      property userID 2
)";

class RecordingMenuHost final : public UIManagerHost {
 public:
  zrn::Widget* Workspace() override { return workspace; }
  bool IsGameClient() const override { return true; }
  bool Broadcast(const zrn::Event& event) override {
    // Type infos are compared by address, so only an event that is exactly a ProgressEvent reaches
    // the cast; other events are accepted and not recorded.
    if (event.GetTypeInfo() == &game::ProgressEvent::kTypeInfo) {
      progress.push_back(static_cast<const game::ProgressEvent&>(event).stage);
    }
    return true;
  }
  int32_t LoginQueuePosition() override { return queuePosition; }

  zrn::Widget* workspace = nullptr;
  std::vector<int32_t> progress;
  // The host, the browser game and the queue client each hold a queue position of their own, and
  // changing one leaves the other two at -1.
  int32_t queuePosition = -1;
};

class RecordingBrowserGame final : public ServerBrowserGame {
 public:
  IGamePlatform* Platform() override { return &platform; }
  // The clock stands still until a test changes nowMs; running browser updates does not advance
  // it.
  uint64_t NowMs() override { return nowMs; }
  uint32_t NowSeconds() override { return 1700000000u; }
  void SetNetworkTarget(const std::string& host, int32_t port) override {
    target = host + ":" + std::to_string(port);
  }
  void ClearNetworkTarget() override { target = "<none>"; }
  bool ConnectionUnderWay() override { return connecting; }
  // Logs the attempt as "name|password", so an empty password leaves a trailing bar. The attempt
  // is logged even when startsConnection is false, and connecting does not change by itself.
  bool Connect(const SessionEntry& session, const std::string& password) override {
    connects.push_back(session.name + "|" + password);
    return startsConnection;
  }
  std::vector<SessionEntry> SessionsAtTarget() override { return atTarget; }
  int32_t LoginQueuePosition() override { return queuePosition; }
  // Only notes the name; the platform's own list is left as it was.
  void RemoveFavorite(const SessionEntry& session) override {
    removedFavorites.push_back(session.name);
  }
  std::vector<BrowserCharacter> Characters() override { return characters; }
  std::string ProfilePath() override { return profilePath; }

  vorn::test::ScriptedBrowserPlatform platform;
  uint64_t nowMs = 1000;
  std::string target = "<unset>";
  bool connecting = false;
  bool startsConnection = true;
  std::vector<std::string> connects;
  std::vector<SessionEntry> atTarget;
  int32_t queuePosition = -1;
  std::vector<std::string> removedFavorites;
  std::vector<BrowserCharacter> characters{{"Anna", "c-17"}, {"Boris", "c-42"}};
  std::string profilePath;
};

class RecordingQueueClient final : public LoginQueueClient {
 public:
  int32_t QueuePosition() override { return position; }
  void SendQueueNotice(bool leaving) override { notices.push_back(leaving); }
  // Counts the call but leaves position alone, so a test that needs the reset to show must set
  // position itself.
  void ResetQueuePosition() override { ++resets; }
  void CloseSession() override { ++sessionsClosed; }
  uint64_t NowMicroseconds() override { return nowUs; }

  int32_t position = -1;
  std::vector<bool> notices;
  int32_t resets = 0;
  int32_t sessionsClosed = 0;
  uint64_t nowUs = 0;
};

// The manager whose layouts the loader reads; one test at a time.
inline zrn::IWidgetManager*& LoaderManager() {
  // The layout loader is installed as a plain function and cannot carry a fixture, so it finds its
  // manager through this one shared pointer.
  static zrn::IWidgetManager* manager = nullptr;
  return manager;
}

// "gui/layouts/<name>.layout" from the sample's descriptions (the text
// input dialog from the one above); null for any other path.
inline zrn::WidgetSourcePtr LoadScreenLayout(const char* file, zrn::LayoutListener* listener) {
  // A null file becomes an empty path, which fails the prefix test below.
  const std::string path = file != nullptr ? file : "";
  const std::string prefix = "gui/layouts/";
  const std::string suffix = ".layout";
  // rfind at position 0 is a starts-with test. The size check comes before the substr so that its
  // start position cannot wrap below zero.
  if (LoaderManager() == nullptr || path.rfind(prefix, 0) != 0 || path.size() <= suffix.size() ||
      path.substr(path.size() - suffix.size()) != suffix) {
    return nullptr;
  }
  // For "gui/layouts/dialog_input_text.layout" this skips 12 characters and keeps 36 - 12 - 7 =
  // 17, "dialog_input_text". The prefix holds no dot, so it cannot overlap the suffix and the
  // length cannot wrap.
  const std::string name = path.substr(prefix.size(), path.size() - prefix.size() - suffix.size());
  std::string xml;
  if (name == "dialog_input_text") {
    std::string error;
    if (!widget_writer::Write(kTextInputLayout, xml, error)) return nullptr;
  } else {
    const std::string description =
        vorn::test::ReadSourceFile("data/sample/gui/layouts/" + name + ".txt");
    std::string error;
    if (description.empty() || !widget_writer::Write(description, xml, error)) return nullptr;
  }
  return LoaderManager()->ReadLayout(xml, listener);
}

class BrowserScreenFixture : public zrn::FontTestBase {
 protected:
  void SetUp() override {
    ASSERT_TRUE(UseFixedDefaultFont());
    LoadBrowserIcons(manager_);
    // Set before the loader is installed, because LoadScreenLayout answers null while this pointer
    // is null.
    LoaderManager() = &manager_;
    manager_.SetLayoutLoader(&LoadScreenLayout);
    host_.workspace = manager_.CreateWorkspace();
    ui_ = std::make_unique<UIManager>(manager_, host_);
    ui_->SetBuiltInScreens(BrowserBuiltInScreens());
    SetUIManager(ui_.get());
    // The file is named after the running test and any leftover is removed, so settings saved by
    // an earlier run do not leak in.
    game_.profilePath = zrn::TestFilePath(
        std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".cfg");
    std::remove(game_.profilePath.c_str());
    previousGame_ = InstallServerBrowserGame(&game_);
    previousClient_ = InstallLoginQueueClient(&queue_);
  }
  void TearDown() override {
    // The manager owns no menus: the test closes what it left open.
    if (UIMenuPanel* const current = ui_->GetMenu()) opened_.emplace_back(current);
    // A reference may come back null, and a menu may be a child of another, so each is followed up
    // to its outermost parent and that one is closed.
    for (UIMenuPanelRef& menu : opened_) {
      UIMenuPanel* top = menu.Get();
      while (top != nullptr && top->GetParentMenu() != nullptr) top = top->GetParentMenu();
      if (top != nullptr) ui_->CloseMenu(UIMenuPanelRef(top));
    }
    ui_->Update(0.0f);
    // The UI goes while the recording game and queue client are still installed, so nothing it
    // does on the way out reaches the earlier ones.
    ui_.reset();
    InstallServerBrowserGame(previousGame_);
    InstallLoginQueueClient(previousClient_);
    LoaderManager() = nullptr;
  }

  // A listed server: the name, ping, players and slots, on 10.0.0.<n>.
  static PlatformServerItem Server(const std::string& name, int32_t ping, int32_t players = 10,
                                   int32_t slots = 60, uint8_t host = 1) {
    PlatformServerItem item;
    // The host number fills the lowest byte: 5 gives 0x0A000005, 10.0.0.5. Servers made with the
    // default host share one address and the same ports, so pass different numbers where they must
    // be distinct.
    item.ipv4 = 0x0A000000u | host;
    item.connectionPort = 2302;
    item.queryPort = 2303;
    item.name = name;
    item.ping = ping;
    item.players = players;
    item.maxPlayers = slots;
    item.serverVersion = 1000007;
    item.appId = 221100;  // the scripted platform's application
    return item;
  }

  UIServerBrowser* OpenBrowser() {
    ui_->EnterServerBrowser(nullptr);
    // Null when the current menu is not a server browser; the test must check the result before
    // using it.
    auto* const browser = dynamic_cast<UIServerBrowser*>(ui_->GetMenu());
    opened_.emplace_back(browser);
    return browser;
  }
  // The platform answers the servers; the browser's updates take them in.
  void Deliver(UIServerBrowser& browser, const std::vector<int32_t>& indices) {
    game_.platform.Answer(indices);
    // Runs two updates more than there are answers: three indices give five updates of 0.01 s.
    for (size_t i = 0; i < indices.size() + 2; ++i) browser.Update(0.01f);
  }
  static std::vector<std::string> RowNames(UIServerBrowser& browser) {
    std::vector<std::string> names;
    // Order() holds indices into Entries(), so the names come out in the browser's row order, not
    // in storage order.
    for (const size_t session : browser.Order()) names.push_back(browser.Entries()[session].name);
    return names;
  }
  static zrn::Widget* Find(UIServerBrowser& browser, const char* name) {
    return browser.GetLayoutRoot()->FindAnyWidget(name);
  }
  static void Click(UIServerBrowser& browser, int32_t userId) {
    zrn::Widget* const widget = browser.GetLayoutRoot()->FindAnyWidgetById(userId);
    ASSERT_NE(widget, nullptr) << "no widget with user id " << userId;
    // Calls the handler directly, with no mouse routing, so it does not check that the widget is
    // visible or enabled. The assertion above leaves only this helper, and the test itself runs
    // on.
    browser.OnClick(zrn::WidgetEventClick(widget, 0));
  }
  static void Type(UIServerBrowser& browser, const char* box, const char* text) {
    // The cast gives null both for a missing widget and for one that is not an edit box, so one
    // check covers both.
    auto* const edit = dynamic_cast<zrn::EditBoxWidget*>(Find(browser, box));
    ASSERT_NE(edit, nullptr) << box;
    edit->SetText(text);
  }

  RecordingMenuHost host_;
  std::unique_ptr<UIManager> ui_;
  // Declared after ui_, so game_ and queue_ would be destroyed before it; TearDown resets ui_
  // explicitly to keep them alive for as long as the UI is.
  RecordingBrowserGame game_;
  RecordingQueueClient queue_;
  // Every menu a test opened, closed at its end.
  std::vector<UIMenuPanelRef> opened_;
  ServerBrowserGame* previousGame_ = nullptr;
  LoginQueueClient* previousClient_ = nullptr;
};

}  // namespace menu_test
