/*
 * Turns script calls on a character into calls on the native object behind the script instance. A
 * native first casts self to the class it needs; when the cast or a later link (the agent, the
 * item accessor) yields null, it stores a fixed answer or does nothing, so a script call on the
 * wrong object has no effect. The item natives share one accessor lookup and tell a missing
 * accessor apart from empty hands by the text they return. The movement state travels both ways:
 * members of the script's record seed the native state, which is then copied back by member name.
 */
#include "bindings/scripting/human_command_natives.h"

#include <cstdint>

#include "entities/entity_ai.h"
#include "entities/entity_type.h"
#include "game/characters/human/human_command_move.h"
#include "game/characters/human/human_temp.h"
#include "game/characters/player/vorn_player.h"
#include "src/script/classes/native_args.h"
#include "src/script/classes/native_arguments.h"

namespace game {
namespace human_command_natives {
namespace {

// The natives are bound on "Human", whose native part is a character on
// the graph; one made under another type answers as having nothing.
HumanTemp* SelfHumanTemp(zrn::Instance* self) { return dynamic_cast<HumanTemp*>(self); }

// A member the script's record doesn't declare is skipped, so a record with fewer members still
// gets the rest. The cell is written as a 32-bit int without a look at its declared kind, so pass
// only names of int members.
void SetRecordInt(zrn::Instance& record, const char* member, int32_t value) {
  if (void* const cell = record.FindVarPtr(member)) *static_cast<int32_t*>(cell) = value;
}

// Null stands both for a self that is no HumanTemp and for a human without an accessor. A non-null
// answer therefore proves that self is a HumanTemp, which HumanDebugGetItemSuperClass relies on.
const HumanItemAccessor* ItemAccessorOf(zrn::Instance* self) {
  const HumanTemp* const human = SelfHumanTemp(self);
  return human != nullptr ? human->itemAccessor : nullptr;
}

}  // namespace
}  // namespace human_command_natives

namespace hcn = human_command_natives;

void HumanGetCommandModifierCount(zrn::Instance* self, void**, zrn::Variable* result) {
  const HumanTemp* const human = hcn::SelfHumanTemp(self);
  const gamelib::AnimPhysAgent* const agent = human != nullptr ? human->Agent() : nullptr;
  zrn::native_args::ResultInt(result, agent != nullptr ? static_cast<int32_t>(agent->Commands().size()) : 0);
}

void HumanGetCommandModifierID(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  const HumanTemp* const human = hcn::SelfHumanTemp(self);
  const gamelib::AnimPhysAgent* const agent = human != nullptr ? human->Agent() : nullptr;
  const int32_t index = zrn::NativeArguments(arguments).Int(0);
  int32_t type = gamelib::kAnimPhysNoCommandType;
  // The sign is tested before the cast to size_t, since -1 would turn into a huge unsigned number.
  // With two modifiers, indexes 0 and 1 reach the list, while 2 and -1 keep the no-command type.
  if (agent != nullptr && index >= 0 && static_cast<size_t>(index) < agent->Commands().size()) {
    type = agent->Commands()[static_cast<size_t>(index)]->GetCommandType();
  }
  zrn::native_args::ResultInt(result, type);
}

void HumanStartCommandMove(zrn::Instance* self, void**, zrn::Variable*) {
  if (HumanTemp* const human = hcn::SelfHumanTemp(self)) human->StartMainCommand(HumanCommandMove::Create(*human));
}

void HumanGetMovementState(zrn::Instance* self, void** arguments, zrn::Variable*) {
  const HumanTemp* const human = hcn::SelfHumanTemp(self);
  zrn::Instance* const record = zrn::NativeArguments(arguments).InstanceAt(0);
  if (human == nullptr || record == nullptr) return;
  HumanTemp::SMovementState state;
  // The stance and movement go in before the query because GetMovementState fills the same struct
  // by reference: whatever it leaves alone goes back to the script unchanged. A member missing
  // from the record keeps the value the struct was created with.
  const auto* const stance = static_cast<const int32_t*>(record->FindVarPtr("m_iStanceIdx"));
  const auto* const movement = static_cast<const int32_t*>(record->FindVarPtr("m_iMovement"));
  if (stance != nullptr) state.m_iStanceIdx = *stance;
  if (movement != nullptr) state.m_iMovement = *movement;
  human->GetMovementState(state);
  hcn::SetRecordInt(*record, "m_CommandTypeId", state.m_CommandTypeId);
  hcn::SetRecordInt(*record, "m_iStanceIdx", state.m_iStanceIdx);
  hcn::SetRecordInt(*record, "m_iMovement", state.m_iMovement);
}

void HumanDebugGetItemClass(zrn::Instance* self, void**, zrn::Variable* result) {
  const HumanItemAccessor* const items = hcn::ItemAccessorOf(self);
  if (items == nullptr) {
    zrn::native_args::ResultText(result, "ERROR");
    return;
  }
  const char* const name = items->GetProfileClassName();
  zrn::native_args::ResultText(result, name != nullptr ? name : "NO ITEM");
}

void HumanDebugGetItemSuperClass(zrn::Instance* self, void**, zrn::Variable* result) {
  const HumanItemAccessor* const items = hcn::ItemAccessorOf(self);
  if (items == nullptr) {
    zrn::native_args::ResultText(result, "ERROR");
    return;
  }
  // Needs no null test: the accessor found above came from this same cast of self.
  const HumanTemp* const human = hcn::SelfHumanTemp(self);
  const EntityAI* const held = human->GetEntityInHands();
  const EntityType* const type = held != nullptr ? held->GetEntityType() : nullptr;
  // The base class is asked for only when the held entity has a type and that type has a config
  // class. Any gap on the way gives an empty pointer, and so "-".
  const ParamEntryPtr base = type != nullptr && type->GetConfigClass() ? type->GetConfigClass()->GetBase() : ParamEntryPtr();
  zrn::native_args::ResultText(result, base ? base->GetName().CStr() : "-");
}

void HumanDebugGetItemAnimInstance(zrn::Instance* self, void**, zrn::Variable* result) {
  const HumanItemAccessor* const items = hcn::ItemAccessorOf(self);
  if (items == nullptr) {
    zrn::native_args::ResultText(result, "ERROR");
    return;
  }
  // The profile is fetched only once the accessor can name its class, so this native and
  // HumanDebugGetItemClass agree on when there is no item.
  const HumanItemBehaviourEntry* const profile = items->GetProfileClassName() != nullptr ? items->GetProfile() : nullptr;
  zrn::native_args::ResultText(result, profile != nullptr ? profile->animInstance.c_str() : "NO ITEM");
}

void VornPlayerGetCurrentPerItemCameraUD(zrn::Instance* self, void**, zrn::Variable* result) {
  const VornPlayer* const player = CastToVornPlayer(dynamic_cast<Entity*>(self));
  zrn::native_args::ResultInt(result, player != nullptr ? player->ItemAccessor().PerItemCameraUserData() : -1);
}

void VornPlayerDebugSyncShadowSetup(zrn::Instance* self, void** arguments, zrn::Variable*) {
  VornPlayer* const player = CastToVornPlayer(dynamic_cast<Entity*>(self));
  if (player == nullptr) return;
  // The argument takes the same two casts as self, but only a failed cast of self ends the call
  // early.
  player->SetShadow(CastToVornPlayer(dynamic_cast<Entity*>(zrn::NativeArguments(arguments).EntityAt(0))));
}

}  // namespace game
