#pragma once
// The game object's natives of the session, the chat list, the clipboard,
// the mission's abort and the storage back end's timed events:
// "ConnectLastSession" (the client connect flow: on the server its session
// stand-in opens nothing), "DisconnectSession", "CopyToClipboard" and
// "CopyFromClipboard" (a text kept in this process, the server having no
// system clipboard), "Chat", "ChatGetChannel", "ChatPlayer", "ChatMP",
// "AbortMission", "AddEvent", "CheckHiveEvents" and "CanRespawnPlayer".

#include <string>

#include "src/script/vm/script_types.h"

namespace game {

// False while the controlled entity has a brain without a living unit, and
// while the mission's "player_queued_isrunning" is true; true when it is
// false or the mission never set it.
bool CanRespawnPlayer();
// The text "CopyToClipboard" left.
const std::string& ClipboardText();

void NativeConnectLastSession(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeDisconnectSession(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeCopyToClipboard(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeCopyFromClipboard(zrn::Instance* self, void** arguments, zrn::Variable* result);
// A line of the system channel with its two texts.
void NativeChat(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeChatGetChannel(zrn::Instance* self, void** arguments, zrn::Variable* result);
// A text starting with "#" is a command for the server and never chat.
void NativeChatPlayer(zrn::Instance* self, void** arguments, zrn::Variable* result);
// The two texts to the player whose person the character is.
void NativeChatMP(zrn::Instance* self, void** arguments, zrn::Variable* result);
// The running game ends, the chat list and the custom channels are reset
// and the mission's state dropped; then the server is asked to stop
// through its normal shutdown, with a report line, rather than closing the
// network and the job threads under the running frame.
void NativeAbortMission(zrn::Instance* self, void** arguments, zrn::Variable* result);
// A timed event of the storage back end: false when 64 are queued.
void NativeAddEvent(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeCheckHiveEvents(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeCanRespawnPlayer(zrn::Instance* self, void** arguments, zrn::Variable* result);

}  // namespace game
