#pragma once
// The login-queue screen: the client's place in the server's login queue
// while it waits, a queue notice every ten seconds to keep its place, and
// the connection given up when the player leaves before the front.
//
// The network side is reached through LoginQueueClient, installed by the
// game client; without one the position reads -1 and nothing is sent, so
// the screen waits without changing anything.

#include <cstdint>
#include <string>

#include "game/events/game_events.h"
#include "ui/menus/ui_menu_panel.h"
#include "widgets/widget_ref.h"

// The game's progress display: a wait begins with kind 0 and ends with
// kind 1 of the game's ProgressEvent.
inline constexpr uint8_t kProgressWaitBegins = 0;
inline constexpr uint8_t kProgressWaitEnds = 1;

// The network client's side of the login queue.
class LoginQueueClient {
 public:
  virtual ~LoginQueueClient() = default;
  // The place in the queue; -1 without a client.
  virtual int32_t QueuePosition() { return -1; }
  // Tells the server the client still waits (false) or leaves (true).
  virtual void SendQueueNotice(bool leaving) {}
  virtual void ResetQueuePosition() {}
  // Ends the network session.
  virtual void CloseSession() {}
  // A monotonic clock in microseconds.
  virtual uint64_t NowMicroseconds() { return 0; }
};

// The installed client (never null: a client without a network otherwise).
LoginQueueClient& TheLoginQueueClient();
// Null installs the one without a network; answers the previous.
LoginQueueClient* InstallLoginQueueClient(LoginQueueClient* client);

class UILoginQueue final : public UIMenuPanel {
 public:
  static constexpr const char* kLayout = "gui/layouts/dialog_queue_position.layout";
  static constexpr const char* kWindowLabel = "Position in queue:";
  static constexpr uint64_t kNoticeIntervalUs = 10000000;
  static constexpr int32_t kLeaveButton = 1;

  explicit UILoginQueue(UIMenuPanel* parent) : UIMenuPanel(parent) {}
  ~UILoginQueue() override;

  // The manager's maker of the screen.
  static UIMenuPanel* Make(UIMenuPanel* parent) { return new UILoginQueue(parent); }

  bool Init() override;
  void Update(float deltaT) override;
  bool OnClick(const zrn::WidgetEventClick& event) override;
  void Show(bool show) override;
  void Cleanup() override;

  void SetWindowLabel(const std::string& text);
  bool FrontReached() const { return frontReached_; }

 private:
  void SendNoticeWhenDue();

  zrn::WidgetRef windowLabel_;
  zrn::WidgetRef messageText_;
  uint64_t lastNoticeUs_ = 0;
  bool frontReached_ = false;
  bool cleanedUp_ = false;
};
