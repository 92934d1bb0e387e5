/*
 * Takes a client from a request to connect to a joined session. ConnectLastSession finds an
 * address, reopens the network and waits for the server to answer, then CanConnectToServer runs
 * the checks and ConnectToServer does the join. The steps share two marks on the
 * MultiplayerManager, busy and message shown: the join sets them, and the checks refuse while
 * either stands. A joined server is reported to the installed platform.
 */
#include "bindings/scripting/multiplayer_connect.h"

#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "bindings/scripting/game_mission_session.h"
#include "bindings/scripting/game_object.h"
#include "missions/user_profile.h"
#include "network/server/server_services.h"
#include "platform/clock.h"

namespace game {

namespace multiplayer_connect {

// Not owned: installing only swaps the pointer, so the installer must keep the platform alive
// while it stands here.
IGamePlatform* gPlatform = nullptr;

// The text a history entry is asked for and answered with.
std::string DisplayForm(const std::string& address, int32_t port) {
  // ConnectLastSession compares this text with the address the connected server reports, so a
  // change of form here makes history reconnects fail.
  return address + ":" + std::to_string(port);
}

// The message a refused join shows; null for an answer without one.
const char* JoinMessage(int32_t answer) {
  switch (answer) {
    case kJoinWrongPassword:
      return "#server_browser_wrong_password";
    case kJoinWrongVersion:
      return "#server_browser_wrong_version";
    case kJoinConnectionError:
      return "#server_browser_wrong_connect_error";
    case kJoinSessionFull:
      return "#server_browser_session_full";
    default:
      return nullptr;
  }
}

}  // namespace multiplayer_connect

// Clears the message mark too, without which CanConnectToServer would go on refusing after a join
// that showed a message.
void MultiplayerManager::ResetConnectionState() {
  messageShown_ = false;
  TheGameSessionInterface().ResetConnectionState();
}

IGamePlatform& TheClientGamePlatform() {
  return multiplayer_connect::gPlatform != nullptr ? *multiplayer_connect::gPlatform
                                                   : NoGamePlatform();
}

IGamePlatform* InstallClientGamePlatform(IGamePlatform* platform) {
  IGamePlatform* const previous = multiplayer_connect::gPlatform;
  multiplayer_connect::gPlatform = platform;
  return previous;
}

std::string LastMultiplayerServer() {
  ParamFile profile;
  if (!ParseUserProfile(profile)) return std::string();
  const ParamEntryPtr entry = profile.FindEntryNoInheritance("lastMPServer");
  if (!entry || !entry->IsTextValue()) return std::string();
  return entry->GetValueText().CStr();
}

bool ConnectLastSession(CGame& game, int32_t index) {
  std::string address;
  int32_t port = 0;
  std::string asked;
  if (index < 0) {
    address = LastMultiplayerServer();
    asked = address;
  } else if (TheClientGamePlatform().HistoryServer(index, address, port)) {
    asked = multiplayer_connect::DisplayForm(address, port);
  }
  // Ends before CloseNetwork, so a request without an address leaves the present session as it
  // was.
  if (address.empty()) return false;
  GameSessionInterface& session = TheGameSessionInterface();
  session.CloseNetwork();
  // A profile address leaves the port at 0 and is passed on whole; a history entry brings its port
  // separately.
  const bool opened = port == 0 ? game.InitNetworkSession(address)
                                : game.InitNetworkSessionOnPort(address, port);
  if (!opened) return false;
  MultiplayerServer connected;
  if (!session.Connect(connected, kConnectTimeoutMs) || connected.address != asked) {
    session.CloseNetwork();
    return false;
  }
  // The result is dropped: true means that the right server answered, even if the checks then open
  // the password prompt or the join is refused.
  CanConnectToServer(game.Multiplayer(), connected, std::string());
  return true;
}

bool CanConnectToServer(MultiplayerManager& manager, const MultiplayerServer& server,
                        const std::string& password) {
  GameSessionInterface& session = TheGameSessionInterface();
  if (session.ClientState() != 0 || manager.Busy() || manager.MessageShown()) return false;
  if (server.notCompatible) {
    session.ShowMessage(kConnectCaption, "#multi_server_not_compatible_message");
    return false;
  }
  if (server.passwordRequired && password.empty()) {
    ShowServerPasswordDialog(manager, server);
    return false;
  }
  return ConnectToServer(manager, server, password);
}

bool ConnectToServer(MultiplayerManager& manager, const MultiplayerServer& server,
                     const std::string& password) {
  GameSessionInterface& session = TheGameSessionInterface();
  if (server.address.empty()) {
    session.CloseNetwork();
    return false;
  }
  // Busy spans just the JoinSession call, so that a connect asked for meanwhile is turned away by
  // CanConnectToServer.
  manager.SetBusy(true);
  const int32_t answer = session.JoinSession(server, password);
  manager.SetBusy(false);
  if (answer == kJoined) {
    IGamePlatform& games = TheClientGamePlatform();
    games.AddFavoriteGame(games.AppId(), server.ip, static_cast<uint16_t>(server.port),
                             static_cast<uint16_t>(server.queryPort), kServerHistoryFlag,
                             static_cast<uint32_t>(platform::CalendarTimeNow()));
    return true;
  }
  // An answer without a message leaves the message mark alone, so it does not hold back the next
  // try.
  if (const char* const message = multiplayer_connect::JoinMessage(answer)) {
    session.ShowMessage(kConnectCaption, message);
    manager.SetMessageShown(true);
  }
  return false;
}

}  // namespace game
