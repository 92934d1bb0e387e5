/*
 * Connects the login-queue screen and the server browser to the process's network manager and
 * clocks. Both classes are stateless: each call looks the manager up again, so a result is as
 * fresh as the call.
 */
#include "ui/menus/network_menu_links.h"

#include <ctime>

#include "network/manager/manager_forwarding.h"
#include "network/manager/network_manager.h"
#include "platform/clock.h"

namespace {

NetworkManagerForwarding MenuNetwork() { return NetworkManagerForwarding::Of(GetNetworkManager()); }

}  // namespace

int32_t NetworkLoginQueueClient::QueuePosition() { return MenuNetwork().GetLoginQueuePosition(); }

void NetworkLoginQueueClient::SendQueueNotice(bool leaving) {
  MenuNetwork().SendLoginQueueControl(leaving ? 1 : 0);
}

void NetworkLoginQueueClient::ResetQueuePosition() { MenuNetwork().ResetLoginQueuePosition(); }

// A dedicated server's session is the server's own, never a queued client's.
void NetworkLoginQueueClient::CloseSession() {
  NetworkManager& manager = GetNetworkManager();
  if (!manager.IsDedicatedServerSession()) manager.Close();
}

// The tick count is in milliseconds, so 1500 becomes 1500000.
uint64_t NetworkLoginQueueClient::NowMicroseconds() { return platform::TickCount64() * 1000; }

uint64_t NetworkServerBrowserGame::NowMs() { return platform::TickCount64(); }

// Wall-clock seconds, unlike the tick counts above; the two must not be compared.
uint32_t NetworkServerBrowserGame::NowSeconds() { return static_cast<uint32_t>(std::time(nullptr)); }

int32_t NetworkServerBrowserGame::LoginQueuePosition() { return MenuNetwork().GetLoginQueuePosition(); }
