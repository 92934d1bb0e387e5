#pragma once
// The login-queue screen's and the server browser's network side over the
// process's network manager: the client's queue position and notices, the
// session's end, and the clocks both screens step by.
//
// Without a network client (the dedicated server) the position reads -1
// and no notice is sent, as the neutral answers do. The browser's client
// platform, typed-address sessions, connection and characters have no
// product side here (no game client is built), so they keep the neutral
// answers of ServerBrowserGame.

#include <cstdint>

#include "ui/menus/ui_login_queue.h"
#include "ui/menus/ui_server_browser_host.h"

class NetworkLoginQueueClient final : public LoginQueueClient {
 public:
  int32_t QueuePosition() override;
  // The queue control the network client sends: 1 leaving, 0 still waiting.
  void SendQueueNotice(bool leaving) override;
  void ResetQueuePosition() override;
  void CloseSession() override;
  uint64_t NowMicroseconds() override;
};

class NetworkServerBrowserGame final : public ServerBrowserGame {
 public:
  uint64_t NowMs() override;
  uint32_t NowSeconds() override;
  int32_t LoginQueuePosition() override;
};
