/*
 * Turns script calls on a character into engine calls. A native casts the script instance to the
 * character class, reads its arguments by position, and asks the character itself or a shared
 * service such as Persons() or Inventory(). An instance that is no character leads to a fallback
 * such as false, zero, null or the alive state. The play, statistic and animation-variable natives
 * go through helpers in man_natives, which hold the checks common to each group.
 */
#include "bindings/scripting/man_natives.h"

#include <cmath>
#include <cstring>

#include "bindings/scripting/entity_inventory_natives.h"
#include "bindings/scripting/inventory_operations.h"
#include "bindings/scripting/inventory_try_natives.h"
#include "bindings/scripting/native_errors.h"
#include "bindings/scripting/shared_natives.h"
#include "core/name_hash_crc.h"
#include "entities/person.h"
#include "game/characters/man/man.h"
#include "network/manager/client_requests.h"
#include "network/manager/manager_forwarding.h"
#include "network/manager/network_manager.h"
#include "objects/object_network.h"
#include "src/script/classes/native_args.h"
#include "unitai/ai_brain.h"

namespace game {

using zrn::native_args::AssignText;
using zrn::native_args::Float;
using zrn::native_args::Floats;
using zrn::native_args::Int;
using zrn::native_args::ResultFloat;
using zrn::native_args::ResultInt;
using zrn::native_args::ResultObject;
using zrn::native_args::ResultText;
using zrn::native_args::ResultVector;
using zrn::native_args::Text;

namespace man_natives {

// The cast is checked at run time, so a null instance and an object of another class both give
// null. Callers have to expect that.
Person* PersonOf(zrn::Instance* self) {
  return dynamic_cast<Person*>(self);
}

// The result helper takes consecutive floats, so the components are copied in x, y, z order rather
// than relying on the layout of Vector3.
void StoreVector(zrn::Variable* result, const Vector3& value) {
  const float xyz[3] = {value.x, value.y, value.z};
  ResultVector(result, xyz);
}

// Action chooses between an action name and a move name, and Now is handed on to the service. Both
// are fixed at compile time, which lets four natives share one body. The script gets false without
// a person, otherwise whatever the service answered.
template <bool Action, bool Now>
void Play(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  Person* const person = PersonOf(self);
  // The name as the engine's shared string for the call (an absent one is
  // the empty string).
  const RString name(Text(arguments, 0));
  bool played = false;
  if (person != nullptr)
    played =
        Action ? Persons().PlayAction(*person, name, Now) : Persons().PlayMove(*person, name, Now);
  ResultBool(result, played);
}

// A statistic's text into the caller's string variable, when it is one the
// native may write.
template <bool (Person::*Get)(std::string_view, std::string&) const>
void StatisticText(zrn::Instance* self, void** arguments, const char* native) {
  const Person* const person = PersonOf(self);
  // The output argument is checked before the statistic is read. If the getter then returns false,
  // the script's variable keeps its former text, so a script that must notice this should clear
  // the variable first.
  if (person == nullptr || !IsWritableTextArgument(self, native, 1)) return;
  std::string text;
  if ((person->*Get)(Text(arguments, 0), text)) AssignText(arguments, 1, text);
}

// The four animation-variable natives: the name is capped and only looked
// up; a value that is no finite number is refused.
constexpr size_t kMaxAnimVariableName = 256;

// Without a person this returns silently, while the later refusals raise a script error under the
// calling native's name. The value is set only after all checks pass. A name of 256 characters is
// accepted, one of 257 is refused.
void SetAnimVariable(zrn::Instance* self, const char* native, const char* name, const AnimVariableValue& value) {
  Person* const person = PersonOf(self);
  if (person == nullptr) return;
  if (std::strlen(name) > kMaxAnimVariableName) {
    game::NativeError(native, "variable name too long");
    return;
  }
  // NaN and both infinities stop here. The kind is tested first because floatValue has a meaning
  // only for Float values.
  if (value.kind == AnimVariableValue::Kind::Float && !std::isfinite(value.floatValue)) {
    game::NativeError(native, "value is not a finite number");
    return;
  }
  person->SetAnimVariable(name, value);
}

}  // namespace man_natives

int32_t CharacterLifeState(const Person& person) {
  // The brain's number is returned as stored. Without a brain the answer is alive plus a script
  // error, so the caller still gets a usable state.
  if (const PersonBrain* const brain = person.Brain()) return brain->lifeState;
  NativeError("Man::GetLifeState", "the character has no AI brain");
  return static_cast<int32_t>(LifeState::Alive);
}

void ManGetEntityInHands(zrn::Instance* self, void**, zrn::Variable* result) {
  const Person* const person = man_natives::PersonOf(self);
  ResultObject(result, person != nullptr ? person->GetEntityInHands() : nullptr);
}

void ManGetDrivingVehicle(zrn::Instance* self, void**, zrn::Variable* result) {
  const Person* const person = man_natives::PersonOf(self);
  const PersonBrain* const brain = person != nullptr ? person->Brain() : nullptr;
  // Each link from person to brain to unit may be missing, and any gap ends in a null result. A
  // character who rides along without driving gets null as well.
  const AIBrain* const unit = brain != nullptr ? brain->Unit() : nullptr;
  // A driver's unit sits in its vehicle, which is what it answers.
  ResultObject(result,
               unit != nullptr && unit->IsVehicleDriver() ? unit->GetVehicleOrPerson() : nullptr);
}

void ManHasEntityInHands(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  // The comparison is by identity, so a different item of the same type does not match. A missing
  // character answers false even for a null item.
  const Person* const person = man_natives::PersonOf(self);
  // A null item asks whether the hands are empty.
  ResultBool(result,
             person != nullptr && person->GetEntityInHands() == EntityArgument(arguments, 0));
}

void ManCanAddEntityInHands(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  Person* const person = man_natives::PersonOf(self);
  ResultBool(result, person != nullptr &&
                         Persons().CanAddEntityInHands(*person, EntityArgument(arguments, 0)));
}

void ManCanRemoveEntityInHands(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  Person* const person = man_natives::PersonOf(self);
  ResultBool(result, person != nullptr && Persons().CanRemoveEntityInHands(
                                              *person, EntityArgument(arguments, 0), false));
}

void ManReloadWeapon(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  ResultBool(result, TryReloadWeapon(man_natives::PersonOf(self), EntityArgument(arguments, 0),
                                     EntityArgument(arguments, 1)));
}

void ManReloadWeaponEx(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  ResultBool(result, RequestReloadWeapon(man_natives::PersonOf(self), EntityArgument(arguments, 0),
                                         Int(arguments, 1), EntityArgument(arguments, 2)));
}

void ManDisableSimulation(zrn::Instance* self, void** arguments, zrn::Variable*) {
  // Any non-zero number disables the simulation; 0 enables it again.
  if (Person* const person = man_natives::PersonOf(self))
    person->SetSimulationDisabled(Int(arguments, 0) != 0);
}

void ManGetCameraPosition(zrn::Instance* self, void**, zrn::Variable* result) {
  Person* const person = man_natives::PersonOf(self);
  // The zero vector stands in for a missing character, and a script cannot tell it from a real
  // position at the origin.
  man_natives::StoreVector(result,
                           person != nullptr ? Persons().CameraPosition(*person) : Vector3{});
}

void ManGetCameraDirection(zrn::Instance* self, void**, zrn::Variable* result) {
  Person* const person = man_natives::PersonOf(self);
  // Here the zero vector for a missing character has no length, so a script can recognise it
  // before using it as a direction.
  man_natives::StoreVector(result,
                           person != nullptr ? Persons().CameraDirection(*person) : Vector3{});
}

void ManGetEntityInQuickBar(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  const Person* const person = man_natives::PersonOf(self);
  // The person answers null outside its quick bar.
  NetworkObject* const held =
      person != nullptr ? person->GetEntityInQuickBar(Int(arguments, 0)) : nullptr;
  // A held object that is not an EntityAI reads as null, just like an empty slot.
  // ManCanAddEntityToQuickBarEx tests the uncast object, so a slot that reads as null here can
  // still count as occupied there.
  ResultObject(result, dynamic_cast<EntityAI*>(held));
}

void ManGetQuickBarSize(zrn::Instance* self, void**, zrn::Variable* result) {
  const Person* const person = man_natives::PersonOf(self);
  ResultInt(result, person != nullptr ? person->GetQuickBarSize() : 0);
}

void ManCanAddEntityToQuickBarEx(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  Person* const person = man_natives::PersonOf(self);
  EntityAI* const item = EntityArgument(arguments, 0);
  const int32_t index = Int(arguments, 1);
  // Ownership may be known to the person or to the inventory, and either is enough. A null item is
  // never owned, so it answers false.
  const bool owned = person != nullptr && item != nullptr &&
                     (person->HasOwnedEntity(item) || Inventory().HasOwnedEntity(*person, item));
  // owned already implies a person, and && stops at the first false term, so a missing person is
  // not dereferenced. With a quick bar of size 10, indices 0 to 9 pass the range test while -1 and
  // 10 fail. The slot must be empty: one that already holds this same item also answers false.
  ResultBool(result, owned && index >= 0 && index < person->GetQuickBarSize() &&
                         person->GetEntityInQuickBar(index) == nullptr);
}

void ManGetLifeState(zrn::Instance* self, void**, zrn::Variable* result) {
  const Person* const person = man_natives::PersonOf(self);
  // A missing character is reported as alive without an error; only a character without a brain
  // raises one, inside CharacterLifeState.
  ResultInt(result, person != nullptr ? CharacterLifeState(*person)
                                      : static_cast<int32_t>(LifeState::Alive));
}

void ManAddNoise(zrn::Instance* self, void** arguments, zrn::Variable*) {
  // The AI that hears it runs where the character is simulated for real.
  if (!CurrentObjectNetwork().IsServer()) return;
  // The noise needs a Man, so a Person of another class is ignored without an error.
  if (auto* const man = dynamic_cast<::Man*>(self)) man->EmitNamedNoise(Text(arguments, 0));
}

void ManCanOpenInventory(zrn::Instance* self, void**, zrn::Variable* result) {
  const Person* const person = man_natives::PersonOf(self);
  if (person == nullptr || person->IsDead()) {
    ResultBool(result, false);
    return;
  }
  // Asleep or unconscious, he cannot reach his things either.
  const PersonBrain* const brain = person->Brain();
  // A living character without a brain has no life state that could forbid it, so the answer is
  // true. CharacterLifeState would raise a script error in that case; this check stays silent.
  ResultBool(result,
             brain == nullptr || brain->lifeState == static_cast<int32_t>(LifeState::Alive));
}

void ManGetPresenceInAI(zrn::Instance* self, void**, zrn::Variable* result) {
  Person* const person = man_natives::PersonOf(self);
  ResultFloat(result, person != nullptr ? Persons().PresenceInAI(*person) : 0.0f);
}

void ManIsSpeechRestricted(zrn::Instance* self, void**, zrn::Variable* result) {
  Person* const person = man_natives::PersonOf(self);
  ResultBool(result, person != nullptr && Persons().IsSpeechRestricted(*person));
}

// The four play natives differ only in the template flags: the first selects action over move, the
// second is the Now variant.
void ManPlayMoveGlobal(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  man_natives::Play<false, false>(self, arguments, result);
}

void ManPlayMoveNowGlobal(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  man_natives::Play<false, true>(self, arguments, result);
}

void ManPlayActionGlobal(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  man_natives::Play<true, false>(self, arguments, result);
}

void ManPlayActionNowGlobal(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  man_natives::Play<true, true>(self, arguments, result);
}

void ManSwitchMoveGlobal(zrn::Instance* self, void** arguments, zrn::Variable*) {
  // Unlike the play natives, the switch natives need a Man and report nothing back, so a script is
  // not told when the instance is of another class.
  if (auto* const man = dynamic_cast<::Man*>(self)) man->SwitchMoveByName(RString(Text(arguments, 0)));
}

void ManSwitchActionGlobal(zrn::Instance* self, void** arguments, zrn::Variable*) {
  if (auto* const man = dynamic_cast<::Man*>(self)) man->SwitchAction(RString(Text(arguments, 0)));
}

void ManStatUpdate(zrn::Instance* self, void** arguments, zrn::Variable*) {
  if (Person* const person = man_natives::PersonOf(self))
    person->StatUpdate(Text(arguments, 0), Float(arguments, 1));
}

void ManStatUpdateByTime(zrn::Instance* self, void** arguments, zrn::Variable*) {
  if (Person* const person = man_natives::PersonOf(self)) person->StatUpdateByTime(Text(arguments, 0));
}

void ManStatUpdateByPosition(zrn::Instance* self, void** arguments, zrn::Variable*) {
  if (Person* const person = man_natives::PersonOf(self))
    person->StatUpdateByPosition(Text(arguments, 0));
}

void ManStatUpdateByGivenPos(zrn::Instance* self, void** arguments, zrn::Variable*) {
  Person* const person = man_natives::PersonOf(self);
  const float* const xyz = Floats(arguments, 1);
  // The vector may be absent as well as the person, so the coordinates are read only after both
  // tests. In either case the statistic stays as it was.
  if (person == nullptr || xyz == nullptr) return;
  person->StatUpdateByGivenPos(Text(arguments, 0), Vector3(xyz[0], xyz[1], xyz[2]));
}

// The text comes back through argument 1, not through the result slot. The name passed along is
// the one that error messages show.
void ManStatGetCounter(zrn::Instance* self, void** arguments, zrn::Variable*) {
  man_natives::StatisticText<&Person::StatGetCounter>(self, arguments, "StatGetCounter");
}

void ManStatGetAsTime(zrn::Instance* self, void** arguments, zrn::Variable*) {
  man_natives::StatisticText<&Person::StatGetAsTime>(self, arguments, "StatGetAsTime");
}

void ManStatInvokeUpdate(zrn::Instance* self, void**, zrn::Variable*) {
  // The person only proves that the call was made on a character. The request itself carries a
  // fixed 0 and nothing that identifies him.
  if (man_natives::PersonOf(self) == nullptr) return;
  NetworkManagerForwarding::Of(GetNetworkManager()).Request([](ClientRequests& requests) {
    return requests.AskForHiveUpdate(0);
  });
}

void ManSetAnimVariableInt(zrn::Instance* self, void** arguments, zrn::Variable*) {
  AnimVariableValue value;
  // The kind must match the member filled in next, because it decides which member counts as the
  // value.
  value.kind = AnimVariableValue::Kind::Int;
  value.intValue = Int(arguments, 1);
  man_natives::SetAnimVariable(self, "SetAnimVariableInt", Text(arguments, 0), value);
}

void ManSetAnimVariableFloat(zrn::Instance* self, void** arguments, zrn::Variable*) {
  AnimVariableValue value;
  value.kind = AnimVariableValue::Kind::Float;
  value.floatValue = Float(arguments, 1);
  man_natives::SetAnimVariable(self, "SetAnimVariableFloat", Text(arguments, 0), value);
}

void ManSetAnimVariableBool(zrn::Instance* self, void** arguments, zrn::Variable*) {
  AnimVariableValue value;
  value.kind = AnimVariableValue::Kind::Bool;
  // Any non-zero number is stored as true, so 2 and 1 give the same value.
  value.boolValue = Int(arguments, 1) != 0;
  man_natives::SetAnimVariable(self, "SetAnimVariableBool", Text(arguments, 0), value);
}

// The value's name is stored as the engine's identifier of that name.
void ManSetAnimVariableString(zrn::Instance* self, void** arguments, zrn::Variable*) {
  AnimVariableValue value;
  // The kind is Int because only the hash is stored. The text is not kept, so a reader has to
  // compare against the hash of the name it expects.
  value.kind = AnimVariableValue::Kind::Int;
  const char* const valueName = Text(arguments, 1);
  // SetAnimVariable caps the variable's name but sees only a number for the value, so the value's
  // name is capped here. This runs before the person test, so an overlong name raises the error
  // even on an instance that is no character.
  if (std::strlen(valueName) > man_natives::kMaxAnimVariableName) {
    game::NativeError("SetAnimVariableString", "value name too long");
    return;
  }
  // The cast keeps the bits, so a large unsigned hash turns negative: 0xFFFFFFFF is stored as -1.
  // Compare it with a hash cast in the same way.
  value.intValue = static_cast<int32_t>(CalcNameHash(valueName));
  man_natives::SetAnimVariable(self, "SetAnimVariableString", Text(arguments, 0), value);
}

void ManGetCurrentWeaponMode(zrn::Instance* self, void**, zrn::Variable* result) {
  const Man* const man = dynamic_cast<const Man*>(self);
  // The local string keeps the characters alive until the result has been written. An instance
  // that is no Man gives the empty text.
  const RString name = man != nullptr ? man->GetCurrentWeaponModeName() : RString();
  ResultText(result, name.CStr());
}

void ManGetCurrentZeroing(zrn::Instance* self, void**, zrn::Variable* result) {
  const Man* const man = dynamic_cast<const Man*>(self);
  // A Person that is not a Man gets 0, the same as a null instance.
  ResultFloat(result, man != nullptr ? man->GetCurrentZeroing() : 0.0f);
}

}  // namespace game
