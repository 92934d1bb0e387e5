/*
 * Implements natives that let scripts rejoin or leave a session, post chat lines, keep a clipboard
 * text, abort the mission, queue storage events and ask whether a respawn is allowed. The handlers
 * read their argument cells through the native_args helpers and pass the work to process-wide
 * services. The clipboard pair shares one string, which ClipboardText also exposes. Handlers that
 * need the game object use the receiver when it is a CGame and fall back to the process's game
 * otherwise. The abort handler is the one with a strict sequence: it tears the mission down step
 * by step and then merely requests the stop.
 */
#include "bindings/scripting/session_natives.h"

#include "app/app_flags.h"
#include "bindings/scripting/game_mission_session.h"
#include "bindings/scripting/game_object.h"
#include "bindings/scripting/multiplayer_connect.h"
#include "bindings/scripting/quillon_api.h"
#include "bindings/scripting/shared_natives.h"
#include "core/diagnostics.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_value.h"
#include "missions/save_slots.h"
#include "network/manager/client_senders.h"
#include "network/manager/manager_forwarding.h"
#include "network/manager/network_manager.h"
#include "network/messages/network_object.h"
#include "network/server/chat_list_sink.h"
#include "persistence/hive.h"
#include "src/script/classes/native_args.h"
#include "world/world.h"
#include "world/world_brains.h"
#include "world/world_chat.h"

namespace game {

namespace {

// Created on first use and alive until the process ends, so the reference ClipboardText returns
// stays valid, though the next copy changes its contents.
std::string& Clipboard() {
  static std::string text;
  return text;
}

// Built afresh from the manager at each use, so no forwarding object is kept between calls.
NetworkManagerForwarding Network() {
  return NetworkManagerForwarding::Of(GetNetworkManager());
}

}  // namespace

// The brain test comes first and wins: with a brain lacking its person the answer is false
// whatever the mission variable holds. Without a world both tests drop out and the answer is true.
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
  // The null test must stay in front, because ConnectLastSession takes the game by reference. With
  // no game the script gets false.
  ResultBool(result,
             game != nullptr && ConnectLastSession(*game, zrn::native_args::Int(arguments, 1)));
}

void NativeDisconnectSession(zrn::Instance* self, void**, zrn::Variable*) {
  CGame* const game = dynamic_cast<CGame*>(self) != nullptr ? dynamic_cast<CGame*>(self) : GetGame();
  // The plain disconnect passes false to LeaveSession, while the mission abort passes true.
  if (game != nullptr) game->Launcher().LeaveSession(false);
}

void NativeCopyToClipboard(zrn::Instance*, void** arguments, zrn::Variable*) {
  Clipboard() = zrn::native_args::Text(arguments, 0);
}

void NativeCopyFromClipboard(zrn::Instance* self, void** arguments, zrn::Variable*) {
  // Unless argument 0 is declared out or inout and the caller passed a non-constant string,
  // nothing is written. The name given here must match the script declaration, since the check
  // looks the native up by it.
  if (IsWritableTextArgument(self, "CopyFromClipboard", 0))
    zrn::native_args::AssignText(arguments, 0, Clipboard());
}

void NativeChat(zrn::Instance*, void** arguments, zrn::Variable*) {
  AddStatusChatListLine(zrn::native_args::Text(arguments, 0), zrn::native_args::Text(arguments, 1));
}

void NativeChatGetChannel(zrn::Instance*, void**, zrn::Variable* result) {
  zrn::native_args::ResultInt(result, TheWorldChat().CurrentChannel());
}

void NativeChatPlayer(zrn::Instance*, void** arguments, zrn::Variable*) {
  TheGameChatList().SendChatMessage(zrn::native_args::Int(arguments, 0),
                                    zrn::native_args::Text(arguments, 1));
}

void NativeChatMP(zrn::Instance*, void** arguments, zrn::Variable*) {
  // Resolves character to network id to owner, then sends to that owner. A null or foreign object,
  // a null id or owner 0 ends the call silently, as there is nobody to address.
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
  // The world's mission is cleared before the game destroys its own and leaves the session, and
  // the world's remaining mission state is reset after both. The world and the game are tested
  // separately, so either may be absent.
  if (world != nullptr) world->ClearMission();
  GameChatList& chat = TheGameChatList();
  // Old lines go before the default layout is loaded.
  chat.Clear();
  chat.LoadLayout("RscChatListDefault");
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
  // The third argument is read as an integer and widened to float, which is exact up to 16777216;
  // 16777217 would arrive as 16777216. A null event becomes false for the script.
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
