#include "bindings/scripting/session_natives.h"

#include "app/app_flags.h"
#include "core/diagnostics.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_value.h"
#include "bindings/scripting/game_mission_session.h"
#include "bindings/scripting/game_object.h"
#include "bindings/scripting/multiplayer_connect.h"
#include "bindings/scripting/quillon_api.h"
#include "bindings/scripting/shared_natives.h"
#include "missions/save_slots.h"
#include "network/manager/client_senders.h"
#include "network/manager/manager_forwarding.h"
#include "network/manager/network_manager.h"
#include "network/messages/network_object.h"
#include "persistence/hive.h"
#include "src/script/classes/native_args.h"
#include "world/world.h"
#include "world/world_brains.h"
#include "world/world_chat.h"

namespace game {

namespace {

// The system channel of the chat list.
constexpr int32_t kSystemChatChannel = 16;

std::string& Clipboard() {
  static std::string text;
  return text;
}

std::string ChatLine(int32_t channel, const std::string& sender, const char* text,
                     const char* second) {
  std::string line = std::to_string(channel) + " " + sender + ": " + text;
  if (second != nullptr && second[0] != '\0') line += std::string(" ") + second;
  return line;
}

NetworkManagerForwarding Network() {
  return NetworkManagerForwarding::Of(GetNetworkManager());
}

}  // namespace

bool CanRespawnPlayer() {
  World* const world = GetWorld();
  // A controlled entity whose brain has no living unit yet cannot respawn.
  if (const Entity* const controlled = world != nullptr ? world->GetPlayerOn() : nullptr) {
    WorldBrains& brains = TheWorldBrains();
    const AIBrain* const brain = brains.OwnBrain(*controlled);
    if (brain != nullptr && brains.BrainPerson(*brain) == nullptr) return false;
  }
  GameDataNamespace* const space = world != nullptr ? world->MissionNamespace() : nullptr;
  GameValue value;
  if (space == nullptr || !space->VarGet("player_queued_isrunning", value)) return true;
  return !value.GetBool();
}

const std::string& ClipboardText() {
  return Clipboard();
}

void NativeConnectLastSession(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  // The user-interface parent (argument 0) has no use without a user
  // interface.
  CGame* const game = dynamic_cast<CGame*>(self) != nullptr ? dynamic_cast<CGame*>(self) : GetGame();
  ResultBool(result,
             game != nullptr && ConnectLastSession(*game, zrn::native_args::Int(arguments, 1)));
}

void NativeDisconnectSession(zrn::Instance* self, void**, zrn::Variable*) {
  CGame* const game = dynamic_cast<CGame*>(self) != nullptr ? dynamic_cast<CGame*>(self) : GetGame();
  if (game != nullptr) game->Launcher().LeaveSession(false);
}

void NativeCopyToClipboard(zrn::Instance*, void** arguments, zrn::Variable*) {
  Clipboard() = zrn::native_args::Text(arguments, 0);
}

void NativeCopyFromClipboard(zrn::Instance* self, void** arguments, zrn::Variable*) {
  if (IsWritableTextArgument(self, "CopyFromClipboard", 0))
    zrn::native_args::AssignText(arguments, 0, Clipboard());
}

void NativeChat(zrn::Instance*, void** arguments, zrn::Variable*) {
  TheChatList().Add(ChatLine(kSystemChatChannel, "", zrn::native_args::Text(arguments, 0),
                             zrn::native_args::Text(arguments, 1)));
}

void NativeChatGetChannel(zrn::Instance*, void**, zrn::Variable* result) {
  zrn::native_args::ResultInt(result, TheWorldChat().CurrentChannel());
}

void NativeChatPlayer(zrn::Instance*, void** arguments, zrn::Variable*) {
  const int32_t channel = zrn::native_args::Int(arguments, 0);
  const std::string text = zrn::native_args::Text(arguments, 1);
  const NetworkManagerForwarding network = Network();
  if (!text.empty() && text[0] == '#') {
    TheChatList().Add(ChatLine(channel, "", text.c_str(), nullptr));
    network.ServerCommand(text);
    return;
  }
  network.Send([&](ClientSenders& senders) { return senders.ChatToChannel(channel, text); });
  TheChatList().Add(ChatLine(channel, NetworkClientHalf::kLocalPlayerName, text.c_str(), nullptr));
}

void NativeChatMP(zrn::Instance*, void** arguments, zrn::Variable*) {
  auto* const character = dynamic_cast<NetworkObject*>(zrn::native_args::Object(arguments, 0));
  if (character == nullptr) return;
  const NetworkId id = character->GetNetworkId();
  if (id.IsNull()) return;
  const NetworkManagerForwarding network = Network();
  const int32_t owner = network.GetObjectOwner(id);
  if (owner == 0) return;
  network.SendStatusChat(owner, zrn::native_args::Text(arguments, 1),
                         zrn::native_args::Text(arguments, 2));
}

void NativeAbortMission(zrn::Instance* self, void**, zrn::Variable*) {
  // The quit check comes before the mission goes (saving is never allowed
  // on the server, so it only answers).
  QuitSaveCheck();
  World* const world = GetWorld();
  if (world != nullptr) world->ClearMission();
  ChatList& chat = TheChatList();
  chat.Clear();
  chat.MarkInitialised();
  TheGameSessionInterface().LoadChatLayout("RscChatListDefault");
  TheGameSessionInterface().SetPendingInvitationResource("RscPendingInvitation");
  CGame* const game = dynamic_cast<CGame*>(self) != nullptr ? dynamic_cast<CGame*>(self) : GetGame();
  if (game != nullptr) {
    game->DestroyMission();
    game->Launcher().LeaveSession(true);
  }
  if (world != nullptr) world->ResetMissionState();
  // Closing the network and stopping the job threads here would pull them
  // from under the frame that called: the normal shutdown does it.
  LstF("AbortMission: the mission was aborted; the server stops");
  RequestServerStop();
}

void NativeAddEvent(zrn::Instance*, void** arguments, zrn::Variable* result) {
  const HiveEvent* const event = GetHive().Events().AddEvent(
      zrn::native_args::Int(arguments, 0), zrn::native_args::Text(arguments, 1),
      static_cast<float>(zrn::native_args::Int(arguments, 2)));
  ResultBool(result, event != nullptr);
}

void NativeCheckHiveEvents(zrn::Instance*, void**, zrn::Variable* result) {
  ResultBool(result, GetHive().Events().HasReadyEvent());
}

void NativeCanRespawnPlayer(zrn::Instance*, void**, zrn::Variable* result) {
  ResultBool(result, CanRespawnPlayer());
}

}  // namespace game
