/*
 * Plays scripted moves and actions on the human character behind a generic object. Each method
 * casts first and does nothing, or returns 0, when the cast fails. Most requests end at the
 * character, but PlayerAction and PullOutProjectiles also go through the network manager.
 */
#include "bindings/scripting/person_move_scripts.h"

#include <string>

#include "exprscript/game_data_code.h"
#include "game/characters/man/man.h"
#include "network/manager/client_requests.h"
#include "network/manager/client_senders.h"
#include "network/manager/manager_forwarding.h"
#include "network/manager/network_manager.h"
#include "world/world.h"

namespace game {
namespace {

// A null object gives null too, so PlayerAction can pass on a missing player unchecked.
Man* CharacterOf(Object* object) { return dynamic_cast<Man*>(object); }

}  // namespace

void CharacterScriptMoves::PlayAction(Object& person, const RString& name, const GameDataCode* code, bool now) {
  Man* const character = CharacterOf(&person);
  if (character == nullptr) return;
  // Code takes precedence over the now flag: with both given, the handler form runs and now is
  // ignored.
  if (code != nullptr) {
    character->PlayActionWithHandler(name, *code);
  } else if (now) {
    character->PlayActionNowGlobal(name);
  } else {
    character->PlayActionGlobal(name);
  }
}

void CharacterScriptMoves::PlayMove(Object& person, const RString& name, const GameDataCode* code, bool now) {
  Man* const character = CharacterOf(&person);
  if (character == nullptr) return;
  if (code != nullptr) {
    character->PlayMoveWithHandler(name, *code);
  } else if (now) {
    character->PlayMoveNowGlobal(name);
  } else {
    character->PlayMoveGlobal(name);
  }
}

void CharacterScriptMoves::PlayerAction(const RString& name, const GameDataCode* code) {
  const World* const world = GetWorld();
  Man* const character = world != nullptr ? CharacterOf(world->GetPlayerOn()) : nullptr;
  // The dedicated server controls no person of its own.
  if (character == nullptr) return;
  // The action is played locally first, with or without code, and the server is asked afterwards
  // in both cases.
  if (code != nullptr) {
    character->PlayActionWithCode(name, *code);
  } else {
    character->PlayRequestedAction(name);
  }
  // Only the name and the character are sent; the code stays on this machine. The request captures
  // this string by reference, so it has to run before the method returns.
  const std::string action(name.CStr());
  NetworkManagerForwarding::Of(GetNetworkManager()).Request([&action, character](ClientRequests& requests) {
    return requests.AskForPlayerAction(action, character);
  });
}

void CharacterScriptMoves::SetMimic(Object& person, const RString& name) {
  if (Man* const character = CharacterOf(&person)) character->SetMimic(name);
}

void CharacterScriptMoves::SwitchMove(Object& person, const RString& move) {
  if (Man* const character = CharacterOf(&person)) character->SwitchMoveByName(move);
}

int32_t CharacterScriptMoves::PullOutProjectiles(Object& person) {
  Man* const character = CharacterOf(&person);
  if (character == nullptr) return 0;
  NetworkManagerForwarding::Of(GetNetworkManager()).Send([character](ClientSenders& senders) {
    return senders.RemoveProjectileDecals(character);
  });
  return character->PullOutProjectiles(0, 999);
}

void CharacterScriptMoves::BreakLegs(Object& person) {
  if (Man* const character = CharacterOf(&person)) character->BreakLegs();
}

void InstallCharacterScriptMoves() {
  // Installation passes on the address of this object, so it is static and outlives the call.
  static CharacterScriptMoves moves;
  InstallScriptPersonMoves(&moves);
}

}  // namespace game
