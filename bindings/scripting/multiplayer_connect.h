#pragma once
// A game client's way onto a multiplayer server: reconnecting to the last
// server or to one of the platform's history list, the checks before a
// connect, and the join with its answers. The user interface and the
// client's network session are `GameSessionInterface`: on the dedicated
// server its stand-in opens nothing, so a script asking to connect never
// closes the server's own session. The history list is the game-server
// platform's (`IGamePlatform`), whose stand-in keeps none.

#include <cstdint>
#include <string>

class IGamePlatform;

namespace game {

class CGame;
class MultiplayerManager;
struct MultiplayerServer;

// How long a reconnect waits for the server to answer.
inline constexpr int32_t kConnectTimeoutMs = 5000;
// The platform list a joined server is added to: the history.
inline constexpr uint32_t kServerHistoryFlag = 2;
inline constexpr const char* kConnectCaption = "#server_browser_connect_label";

// The platform the client's server lists live on; the stand-in when none is
// installed (null puts it back). Returns the previous.
IGamePlatform& TheClientGamePlatform();
IGamePlatform* InstallClientGamePlatform(IGamePlatform* platform);

// The user profile's "lastMPServer"; empty when the profile has none.
std::string LastMultiplayerServer();

// The native "ConnectLastSession": the profile's last server for a negative
// index, else that entry of the platform's history; false without an
// address, when no session opens, or when the server that answers is not
// the one asked for.
bool ConnectLastSession(CGame& game, int32_t index);
// Refuses while a client session, a connect or a shown message is pending,
// for a server marked not compatible (with a message), and for one that
// wants a password none was given for (the password prompt); otherwise
// connects.
bool CanConnectToServer(MultiplayerManager& manager, const MultiplayerServer& server,
                        const std::string& password);
// Joins the server's session; a joined server goes on the platform's
// history list, a refusal shows its message.
bool ConnectToServer(MultiplayerManager& manager, const MultiplayerServer& server,
                     const std::string& password);

}  // namespace game
