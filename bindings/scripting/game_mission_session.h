#pragma once
// The game object's mission bookkeeping beyond setting and destroying the
// mission, and its small operations of a client's connect flow: playing,
// restarting and retrying missions, the mission's chat set-up, the network
// session, the password prompt and the multiplayer dialogs' results. On
// the dedicated server most of it does nothing: only a game client plays
// missions from a path or shows dialogs.
//
// The disabled chat channels are the process's; the chat list, the
// pending-invitation resource and the dialogs belong to the game's user
// interface, reached through `GameChatList` and `GameSessionInterface`,
// whose stand-ins show nothing.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "src/script/vm/script_types.h"

namespace game {

class CGame;
class MultiplayerManager;

// The chat list as the game object reaches it: emptied and given its
// layout as missions start and end, and the local player's chat. The game's
// user interface installs the real one; the stand-in has no list, so its
// lines go to the chat-list sink.
class GameChatList {
 public:
  virtual ~GameChatList() = default;
  virtual void Clear() {}
  // Reads the layout class of the configuration ("RscChatListDefault",
  // "RscChatListMission").
  virtual void LoadLayout(const char* layoutClass) {}
  // The chat channel the local player speaks on now.
  virtual int32_t ActiveChannel() { return 0; }
  // Makes the channel the active one, or the next usable after it.
  virtual void SetActiveChannel(int32_t channel) {}
  // The local player's chat: a text starting with "#" is a command to the
  // server, listed without sender and never sent as chat.
  virtual void SendChatMessage(int32_t channel, const std::string& text);
};
// The installed list; never null.
GameChatList& TheGameChatList();
// Installs one (null: the stand-in again) and returns the previous.
GameChatList* InstallGameChatList(GameChatList* chat);

// The chat channels the current mission switched off.
class DisabledChatChannels {
 public:
  void Clear() { channels_.clear(); }
  void Disable(int32_t channel) { channels_.insert(channel); }
  bool IsDisabled(int32_t channel) const { return channels_.count(channel) != 0; }
  const std::set<int32_t>& Channels() const { return channels_; }

 private:
  std::set<int32_t> channels_;
};
DisabledChatChannels& TheDisabledChatChannels();

// The text-input dialog style of the password prompt.
inline constexpr int32_t kPasswordDialogStyle = 7;
// The port a network session opens on when none is given.
inline constexpr int32_t kDefaultSessionPort = 2302;

// A multiplayer server as the connect flow keeps it.
struct MultiplayerServer {
  std::string address;  // as the player chose it (host, or host:port)
  std::string name;
  uint32_t ip = 0;  // the numeric address the platform's lists take
  int32_t port = 0;
  int32_t queryPort = 0;
  bool passwordRequired = false;
  bool notCompatible = false;
};

// The answers of joining a server's session.
enum JoinAnswer : int32_t {
  kJoined = 0,
  kJoinWrongPassword = 1,
  kJoinWrongVersion = 2,
  kJoinConnectionError = 3,
  kJoinSessionFull = 4,
};

// What the game's user interface and network client do for these
// operations; the server has neither, and the stand-in does nothing.
class GameSessionInterface {
 public:
  virtual ~GameSessionInterface() = default;
  virtual void SetPendingInvitationResource(const char* resource) {}
  virtual void ShowTextInputDialog(int32_t style, const char* title, const char* message,
                                   const char* text, const char* editLabel) {}
  // A client network session to the address; false when it cannot be made.
  virtual bool InitClientSession(const std::string& address, int32_t port) { return false; }
  virtual void CloseNetwork() {}
  // The client session's state; 0 while there is none.
  virtual int32_t ClientState() { return 0; }
  // Connects the client session, waiting up to the time, and fills the
  // record of the server that answered; false when none did.
  virtual bool Connect(MultiplayerServer& server, int32_t timeoutMs) { return false; }
  // Joins the server's session: a JoinAnswer, or any other value for a
  // failure without a message.
  virtual int32_t JoinSession(const MultiplayerServer& server, const std::string& password) {
    return -1;
  }
  // A message box with the caption.
  virtual void ShowMessage(const char* caption, const char* text) {}
  virtual void ResetConnectionState() {}
  virtual void LeaveNetwork() {}
  virtual void Disconnect() {}
};

// The installed interface; never null.
GameSessionInterface& TheGameSessionInterface();
// Installs one (null: the stand-in again) and returns the previous.
GameSessionInterface* InstallGameSessionInterface(GameSessionInterface* session);

// The dialog kinds the multiplayer manager answers, and the button that
// confirms them.
enum MultiplayerDialogKind : int32_t {
  kPasswordPromptDialog = 7,
  kReconnectDialog = 8,
  kLeaveDialog = 9,
  kBusyDialog = 10,
};
inline constexpr int32_t kDialogButtonOk = 2;
inline constexpr int32_t kDialogButtonDisconnect = 4;

// Empties the chat list and gives it the mission's layout, empties the
// disabled channels, then switches off the channels of the mission
// description's "disableChannels" (each rounded to the nearest integer),
// selects the current channel again (on to a usable one) and tells the
// World.
void InitMissionChat();

// The password prompt for the server, which the manager remembers.
void ShowServerPasswordDialog(MultiplayerManager& manager, const MultiplayerServer& server);
// The multiplayer manager's answer to a dialog's result: true for the
// kinds it handles (7 to 10).
bool OnMultiplayerDialogResult(MultiplayerManager& manager, int32_t kind, int32_t button);

// The native "SetMission" (mission, module): the game object's SetMission
// with the module reference the script hands over. A reference the script
// was handed (a module it loaded) is the one given up; a script that holds
// none gives up nothing, so no holder's reference is ever released for it.
void NativeSetMission(zrn::Instance* self, void** arguments, zrn::Variable* result);

}  // namespace game
