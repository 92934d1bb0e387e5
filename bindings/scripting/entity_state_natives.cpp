/*
 * Gives scripts access to an entity's variables, events, inventory locks, slots and offered
 * actions. Values cross between script arguments and the expression language's GameValue in
 * ScriptArgumentValue and StoreIntoScriptArgument, which choose the conversion by the type the
 * caller declared. That type comes from the running script context, so both work only during a
 * native call. The action natives share CollectOffers, which feeds each offer to a callback:
 * EntityGetActions packs the offers into a request for the world on the server, while
 * EntityHasActions only notes that there was one.
 */
#include "bindings/scripting/entity_state_natives.h"

#include <cctype>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/entity_events.h"
#include "entities/entity_object_values.h"
#include "entities/entity_script_events.h"
#include "entities/entity_user_actions.h"
#include "objects/object_link.h"
#include "bindings/scripting/native_errors.h"
#include "bindings/scripting/object_casts.h"
#include "bindings/scripting/shared_natives.h"
#include "src/script/classes/native_args.h"
#include "src/script/vm/script_context.h"
#include "world/world.h"
#include "world/world_inventory_actions.h"
#include "world/world_network.h"

namespace game {

using zrn::native_args::Int;
using zrn::native_args::ResultInt;
using zrn::native_args::ResultObject;
using zrn::native_args::Text;

namespace entity_state_natives {
namespace {

// The declared type of the caller's argument n; null without a running call.
const zrn::Variable* DeclaredArgument(int n) {
  zrn::ScriptContext* const context = zrn::ScriptContext::Current();
  // EntityOnEvent also relies on the null answer, taking the first argument without a type as the
  // end of the list.
  return context != nullptr ? context->GetNativeArgType(static_cast<uint32_t>(n)) : nullptr;
}

std::string LowerName(const char* name) {
  std::string lower(name);
  // The cast to unsigned char is required, because std::tolower is undefined for the negative
  // values a plain char can hold.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// A passed argument of one value: a vector is an array of three floats to
// the machine, any other array is not a value of the expression language.
bool IsSingleValue(const zrn::Variable* declared, void** arguments, int n) {
  // A true answer also promises that slot n is filled, which the writes through OutInt and
  // OutFloat rely on.
  if (declared == nullptr || arguments == nullptr || arguments[n] == nullptr) return false;
  // The vector test must come first, or a vector would be turned away as an array.
  return declared->Kind() == zrn::kKindVector || !declared->IsStaticArray();
}

// A number as an int, toward zero; beyond the int's range the nearest end.
int32_t TruncatedInt(float value) {
  // NaN passes neither range test below, and converting it to an int is undefined, so it is caught
  // first.
  if (std::isnan(value)) return 0;
  // As a float, 2147483647 rounds up to 2147483648, so every value that reaches the final cast
  // fits. For example, 3.9 gives 3, -3.9 gives -3 and 3e9 gives INT32_MAX.
  if (value >= 2147483647.0f) return INT32_MAX;
  if (value <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// The object datum names its type "object" (the entities' layer holds no
// type constant of the command library).
bool IsObjectValue(const GameValue& value) {
  const GameData* const data = value.GetData();
  return data != nullptr && std::strcmp(data->GetTypeName(), "object") == 0;
}

// The key is argument 0 in all four key natives. If it is no EntityAI, the tests answer false and
// the actions do nothing.
EntityAI* KeyArgument(void** arguments) { return CastToEntityAI(zrn::native_args::Object(arguments, 0)); }

}  // namespace
}  // namespace entity_state_natives

bool ScriptArgumentValue(void** arguments, int n, GameValue& value) {
  // The value is cleared before any test, so a false return leaves an empty value and never the
  // caller's old one.
  value = GameValue();
  const zrn::Variable* const declared = entity_state_natives::DeclaredArgument(n);
  if (!entity_state_natives::IsSingleValue(declared, arguments, n)) return false;
  switch (declared->Kind()) {
    case zrn::kKindInt:
      // Numbers pass as floats, which hold every int exactly only up to 16777216 in size; 16777217
      // arrives as 16777216.
      value = GameValue(static_cast<float>(Int(arguments, n)));
      return true;
    case zrn::kKindFloat:
      value = GameValue(zrn::native_args::Float(arguments, n));
      return true;
    case zrn::kKindVector: {
      const float* const xyz = zrn::native_args::Floats(arguments, n);
      GameArrayType elements;
      // A vector without data still becomes an array of three elements, all 0, so its length stays
      // fixed.
      for (int i = 0; i < 3; ++i) elements.Add(GameValue(xyz != nullptr ? xyz[i] : 0.0f));
      value = GameValue(std::move(elements));
      return true;
    }
    case zrn::kKindString:
      value = GameValue(Text(arguments, n));
      return true;
    case zrn::kKindClass:
      // An instance that is not an Object is passed on as null, and the argument still counts as
      // converted.
      value = EntityObjectValue(dynamic_cast<Object*>(zrn::native_args::Object(arguments, n)));
      return true;
    default:
      return false;
  }
}

bool StoreIntoScriptArgument(void** arguments, int n, const GameValue& value) {
  const zrn::Variable* const declared = entity_state_natives::DeclaredArgument(n);
  if (!entity_state_natives::IsSingleValue(declared, arguments, n)) return false;
  // The script variable's declared type decides the conversion, not the type of the value. A false
  // return leaves the variable as it was.
  switch (declared->Kind()) {
    case zrn::kKindInt:
      *zrn::native_args::OutInt(arguments, n) = entity_state_natives::TruncatedInt(value.GetScalar());
      return true;
    case zrn::kKindFloat:
      *zrn::native_args::OutFloat(arguments, n) = value.GetScalar();
      return true;
    case zrn::kKindVector: {
      float* const xyz = zrn::native_args::Floats(arguments, n);
      // An array shorter than three is refused before anything is written, so a vector is never
      // half filled. Extra elements are ignored: [1, 2, 3, 4] stores 1, 2, 3.
      if (xyz == nullptr || value.GetType() != GameArray || value.GetArray().Size() < 3) return false;
      for (int i = 0; i < 3; ++i) xyz[i] = value.GetArray()[i].GetScalar();
      return true;
    }
    case zrn::kKindString:
      zrn::native_args::AssignText(arguments, n, value.GetString().CStr());
      return true;
    case zrn::kKindClass: {
      if (!entity_state_natives::IsObjectValue(value)) return false;
      // Any object value is accepted, but one that is no EntityAI is stored as null.
      EntityAI* const entity = dynamic_cast<EntityAI*>(EntityFromValue(value));
      zrn::native_args::AssignObject(arguments, n, entity);
      return true;
    }
    default:
      return false;
  }
}

void EntityGetVariable(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  const EntityAI* const entity = CastToEntityAI(self);
  GameValue value;
  // The name is lowered before the lookup, so "Fuel" and "FUEL" ask for the same variable.
  if (entity == nullptr ||
      !entity->Variables().VarGet(entity_state_natives::LowerName(Text(arguments, 0)).c_str(), value)) {
    ResultBool(result, false);
    return;
  }
  StoreIntoScriptArgument(arguments, 1, value);
  ResultBool(result, true);
}

void EntitySetVariable(zrn::Instance* self, void** arguments, zrn::Variable*) {
  EntityAI* const entity = CastToEntityAI(self);
  GameValue value;
  // An argument of a type that cannot be converted leaves the variable unchanged.
  if (entity == nullptr || !ScriptArgumentValue(arguments, 1, value)) return;
  entity->SetVariable(Text(arguments, 0), value);
}

void EntityOnEvent(zrn::Instance* self, void** arguments, zrn::Variable*) {
  EntityAI* const entity = CastToEntityAI(self);
  const int32_t event = Int(arguments, 0);
  // The handler test comes before the conversion, so an event nobody listens to costs no value
  // building.
  if (entity == nullptr || !entity->HasEventHandler(event)) return;
  GameArrayType values;
  // Argument 0 is the event number, so the values start at 1. A call with two values reads 1 and
  // 2, finds no type for 3 and stops with an array of two.
  for (int n = 1; n <= kMaxEventArguments && entity_state_natives::DeclaredArgument(n) != nullptr; ++n) {
    GameValue value;
    // An argument that cannot be converted still adds its empty value, which keeps the later ones
    // at their positions.
    ScriptArgumentValue(arguments, n, value);
    values.Add(value);
  }
  // An event called without values is not raised.
  if (values.Size() == 0) return;
  entity->DoEventArgs(event, GameValue(std::move(values)));
}

void EntityLockInventory(zrn::Instance* self, void** arguments, zrn::Variable*) {
  // The cast keeps the bits of the script's int, so -1 arrives as 0xFFFFFFFF.
  if (EntityAI* const entity = CastToEntityAI(self)) entity->LockInventory(static_cast<uint32_t>(Int(arguments, 0)));
}

void EntityUnlockInventory(zrn::Instance* self, void** arguments, zrn::Variable*) {
  if (EntityAI* const entity = CastToEntityAI(self)) entity->UnlockInventory(static_cast<uint32_t>(Int(arguments, 0)));
}

void EntityCanLockInventoryWithKey(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  EntityAI* const entity = CastToEntityAI(self);
  EntityAI* const key = entity_state_natives::KeyArgument(arguments);
  ResultBool(result, entity != nullptr && key != nullptr && entity->CanLockInventoryWithKey(*key));
}

void EntityCanUnlockInventoryWithKey(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  EntityAI* const entity = CastToEntityAI(self);
  EntityAI* const key = entity_state_natives::KeyArgument(arguments);
  ResultBool(result, entity != nullptr && key != nullptr && entity->CanUnlockInventoryWithKey(*key));
}

void EntityLockInventoryWithKey(zrn::Instance* self, void** arguments, zrn::Variable*) {
  EntityAI* const entity = CastToEntityAI(self);
  EntityAI* const key = entity_state_natives::KeyArgument(arguments);
  if (entity != nullptr && key != nullptr) entity->LockInventoryWithKey(*key);
}

void EntityUnlockInventoryWithKey(zrn::Instance* self, void** arguments, zrn::Variable*) {
  EntityAI* const entity = CastToEntityAI(self);
  EntityAI* const key = entity_state_natives::KeyArgument(arguments);
  if (entity != nullptr && key != nullptr) entity->UnlockInventoryWithKey(*key);
}

void EntityGetSlotId(zrn::Instance* self, void**, zrn::Variable* result) {
  const EntityAI* const entity = CastToEntityAI(self);
  const EntityAIType* const type = entity != nullptr ? entity->GetAIType() : nullptr;
  // Only the first slot of the type is reported, and -1 stands for no slot. The count is tested
  // first so that slot 0 is not read from an empty list.
  ResultInt(result, type != nullptr && type->GetInventorySlotCount() > 0 ? type->GetInventorySlot(0) : -1);
}

void EntityGetSlotsCount(zrn::Instance* self, void**, zrn::Variable* result) {
  const EntityAI* const entity = CastToEntityAI(self);
  const EntityAIType* const type = entity != nullptr ? entity->GetAIType() : nullptr;
  // This counts the attachments listed by the type, not the slots that EntityGetSlotId reads, so
  // the two natives can differ on whether there are any.
  ResultInt(result, type != nullptr ? static_cast<int32_t>(type->Inventory().attachments.size()) : 0);
}

void EntityHasKeys(zrn::Instance* self, void**, zrn::Variable* result) {
  const EntityAI* const entity = CastToEntityAI(self);
  const EntityAIType* const type = entity != nullptr ? entity->GetAIType() : nullptr;
  // The keys belong to the type, so the answer is the same for all entities sharing it.
  ResultBool(result, type != nullptr && type->Cargo().cargoKeys.Size() > 0);
}

void EntityGetAttachmentFromIndex(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  const EntityAI* const entity = CastToEntityAI(self);
  if (entity == nullptr) {
    ResultObject(result, nullptr);
    return;
  }
  const int32_t index = Int(arguments, 0);
  const int32_t count = entity->AttachmentsCount();
  // The range is checked here so that the script gets an error with the index and count; with two
  // attachments only 0 and 1 pass.
  if (index < 0 || index >= count) {
    NativeIndexError("GetAttachmentFromIndex", index, count);
    ResultObject(result, nullptr);
    return;
  }
  ResultObject(result, entity->GetAttachmentFromIndex(index));
}

void EntityGetSpecialAIBehaviour(zrn::Instance* self, void**, zrn::Variable* result) {
  const EntityAI* const entity = CastToEntityAI(self);
  // The getter gives the behaviour as a number, while EntitySetSpecialAIBehaviour takes it as
  // text.
  ResultInt(result, entity != nullptr ? static_cast<int32_t>(entity->SpecialAIBehaviour()) : 0);
}

void EntitySetSpecialAIBehaviour(zrn::Instance* self, void** arguments, zrn::Variable*) {
  if (EntityAI* const entity = CastToEntityAI(self)) entity->SetSpecialAIBehaviour(Text(arguments, 0));
}

}  // namespace game

namespace game {
namespace entity_action_natives {
namespace {

// The actions the entity offers the character (with a second entity those
// that involve it), each handed to `take`.
void CollectOffers(zrn::Instance* self, void** arguments, const ActionCollector& take) {
  EntityAI* const entity = CastToEntityAI(self);
  EntityAI* const character = CastToEntityAI(zrn::native_args::Object(arguments, 0));
  EntityAI* const second = CastToEntityAI(zrn::native_args::Object(arguments, 1));
  if (entity == nullptr || character == nullptr) return;
  // A second argument that is null or no EntityAI selects the general offers, so the script gets
  // no sign that it was ignored.
  if (second != nullptr) {
    entity->GetActionsWith(take, second, character);
  } else {
    entity->GetActions(take, character);
  }
}

}  // namespace
}  // namespace entity_action_natives

// (character, second): the offered actions reach the game's script object
// as an InventoryActionsEvent; only where this process is authoritative.
void EntityGetActions(zrn::Instance* self, void** arguments, zrn::Variable*) {
  World* const world = GetWorld();
  // The world is tested first and the server role second; if either fails, no offers are collected
  // and no event is posted.
  if (world == nullptr || !TheWorldNetwork().IsServer()) return;
  InventoryActionsRequest request;
  request.entity = CastToEntityAI(self);
  request.character = CastToEntityAI(zrn::native_args::Object(arguments, 0));
  request.second = CastToEntityAI(zrn::native_args::Object(arguments, 1));
  // The callback writes into the local request by reference, so it must not be kept beyond this
  // call. Without an entity or character it never runs, and the request is posted with an empty
  // action list.
  entity_action_natives::CollectOffers(self, arguments, [&](const UIAction& entry) {
    // An offer without an action object is dropped, since its parameters, type and target are all
    // read through that pointer.
    if (entry.action == nullptr) return;
    const std::vector<uint8_t> params = entry.action->WriteParams();
    auto* const target = static_cast<EntityAI*>(::CastToEntityAI(entry.action->Target()));
    // The parameter bytes go into a string by range, so zero bytes inside them survive and the
    // length is kept.
    request.actions.push_back(
        {entry.action->Type(), target, std::string(params.begin(), params.end()), entry.action});
  });
  // The server's own collection: posted here, not only on a game client.
  world->PostInventoryActions(request);
}

void EntityHasActions(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  bool offered = false;
  // The collection runs to its end even after the first offer, as the callback has no way to stop
  // it. There is no server test here, unlike in EntityGetActions.
  entity_action_natives::CollectOffers(self, arguments, [&](const UIAction&) { offered = true; });
  ResultBool(result, offered);
}

}  // namespace game
