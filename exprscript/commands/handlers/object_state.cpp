/*
 * Lets scripts read and change damage, ask for an object's type and ancestry, compare objects and
 * read their variables. Operands are resolved to world objects first, and one that leads to no
 * object gets a plain answer such as nil, 0 or false, so scripts may go on using a handle after
 * its object has gone. Setting damage raises an error for a value that is not finite, before the
 * object is touched. Ancestry questions walk the configuration classes, and variable reads for
 * objects and team members share one lookup.
 */
#include "exprscript/commands/handlers/object_state.h"

#include <cmath>

#include "core/diagnostics.h"
#include "config/global_config.h"
#include "config/param_class.h"
#include "config/param_file.h"
#include "core/strings/c_string.h"
#include "entities/entity_ai.h"
#include "entities/entity_type.h"
#include "entities/hit_point.h"
#include "exprscript/commands/handlers/world_script_objects.h"
#include "exprscript/commands/values/handler_conventions.h"
#include "exprscript/game_var_space.h"
#include "objects/object.h"
#include "objects/object_variants.h"

namespace {

// Inheritance chains are followed this far; a configuration whose bases
// lead back to themselves ends there.
constexpr int kMaxBaseSteps = 256;

// A null object gives null, so callers pass on an unresolved operand without testing it first.
EntityAI* AsEntityAI(Object* object) { return dynamic_cast<EntityAI*>(object); }

// The first hit point of the entity's type with the name (case ignored)
// that the entity holds a value for; -1 when none.
int32_t HitPointNamed(const EntityAI& entity, const char* name) {
  const EntityType* const type = entity.GetEntityType();
  if (type == nullptr) return -1;
  const AutoArray<HitPoint>& hitPoints = type->HitPoints();
  // The type's hit points and the entity's values are matched by index, and the double bound keeps
  // the result valid for both. With five hit points but three values, the last two are not found.
  for (int32_t i = 0; i < hitPoints.Size() && i < entity.HitPoints().Size(); ++i) {
    if (StrICmp(hitPoints[i].Name().CStr(), name) == 0) return i;
  }
  return -1;
}

const ObjectType* TypeOf(const Object* object) {
  // Only an ObjectTyped is asked for its type. The cast also fails for a null object, which keeps
  // GetType from being called on it.
  return dynamic_cast<const ObjectTyped*>(object) != nullptr ? object->GetType() : nullptr;
}

// Whether the class or one of its bases has the name.
bool ClassDerivesFrom(ParamEntryPtr entry, const char* name) {
  for (int step = 0; step < kMaxBaseSteps && entry.IsValid(); ++step) {
    // Tested before stepping to the base, so a class counts as derived from itself. If A has base
    // B and B has base C, asking A for C matches at the third step.
    if (StrICmp(entry->GetName().CStr(), name) == 0) return true;
    entry = entry->GetBase();
  }
  return false;
}

ParamEntryPtr FindClassIn(const char* root, const char* name) {
  const ParamEntryPtr section = GlobalConfig().FindEntry(root);
  const ParamClass* const classes = section.IsValid() ? section->GetClassInterface() : nullptr;
  if (classes == nullptr) return {};
  ParamEntryPtr found = classes->FindEntry(name);
  // An entry of that name that is a plain value and not a class is treated as not found.
  return found.IsValid() && found->IsClass() ? found : ParamEntryPtr();
}

// The variable of the space under the lower-cased name; nil without.
bool ReadVariable(const GameVarSpace* space, const RString& name, GameValue& value) {
  if (space == nullptr) return false;
  RString lower(name);
  // Lowers a copy, as the caller's string must stay unchanged; a script's "MyVar" is looked up as
  // "myvar".
  lower.Lower();
  return space->VarGet(lower.CStr(), value);
}

GameValue VariableFrom(GameState& state, const GameVarSpace* space, const GameValue& name) {
  GameValue value;
  if (name.GetType() == GameString) {
    // A failed read returns a fresh nil, not whatever the lookup may have left in the value.
    return ReadVariable(space, name.GetString(), value) ? value : GameValue();
  }
  if (name.GetType() != GameArray) return {};
  const GameArrayType& pair = name.GetArray();
  if (!CheckArraySize(state, pair, 2) || !CheckType(state, pair[0], GameString)) return {};
  // The second element is the default: ["fuel", 5] gives 5 when the variable is not there, and
  // also when the object has no variable space at all. The default may be of any type, as only the
  // name is checked.
  return ReadVariable(space, pair[0].GetString(), value) ? value : pair[1];
}

// Two operands that resolve to nothing are not the same object. Comparing null with null therefore
// gives false in ObjectEqual and true in ObjectNotEqual.
Object* SameExisting(const GameValue& left, const GameValue& right, bool& bothExist) {
  Object* const a = GameValueToWorldObject(left);
  Object* const b = GameValueToWorldObject(right);
  bothExist = a != nullptr && b != nullptr;
  return bothExist && a == b ? a : nullptr;
}

}  // namespace

GameValue ObjectAlive(GameState*, const GameValue& object) {
  const Object* const found = GameValueToWorldObject(object);
  // An operand without an object counts as not alive, the same answer as for a destroyed one.
  return GameValue(found != nullptr && !found->IsDestroyed());
}

GameValue ObjectDamage(GameState*, const GameValue& object) {
  const Object* const found = GameValueToWorldObject(object);
  return GameValue(found != nullptr ? found->GetDamageClamped() : 0.0f);
}

GameValue ObjectSetDamage(GameState* state, const GameValue& object, const GameValue& damage) {
  // Comes before the operands are looked at, so without the server role the call changes nothing.
  if (!CheckServerRole(*state, "setDamage")) return {};
  Object* const found = GameValueToWorldObject(object);
  if (found == nullptr) return {};
  const float value = damage.GetScalar();
  // NaN and infinity are refused here; other values are handed to SetDamage as they are, without a
  // clamp at this point.
  if (!std::isfinite(value)) {
    state->SetError(EvalGen);
    return {};
  }
  found->SetDamage(value, false);
  return {};
}

GameValue ObjectAllowDamage(GameState*, const GameValue& object, const GameValue& allow) {
  if (EntityAI* const entity = AsEntityAI(GameValueToWorldObject(object))) entity->SetAllowDamage(allow.GetBool());
  return {};
}

GameValue ObjectGetHitPointDamage(GameState*, const GameValue& object, const GameValue& name) {
  const EntityAI* const entity = AsEntityAI(GameValueToWorldObject(object));
  const int32_t index = entity != nullptr ? HitPointNamed(*entity, name.GetString().CStr()) : -1;
  // Nil, not 0, so a script can tell a hit point that does not exist from one without damage.
  if (index < 0) return {};
  return GameValue(entity->GetHitValue(index));
}

GameValue ObjectSetHitPointDamage(GameState* state, const GameValue& object, const GameValue& pair) {
  EntityAI* const entity = AsEntityAI(GameValueToWorldObject(object));
  if (entity == nullptr) return {};
  const GameArrayType& elements = pair.GetArray();
  // The size has to be tested first: the later checks read elements 0 and 1 and are skipped once
  // an earlier one fails.
  if (!CheckArraySize(*state, elements, 2) || !CheckType(*state, elements[0], GameString) ||
      !CheckType(*state, elements[1], GameScalar)) {
    return {};
  }
  const int32_t index = HitPointNamed(*entity, elements[0].GetString().CStr());
  if (index < 0) return {};
  const float value = elements[1].GetScalar();
  if (!std::isfinite(value)) {
    state->SetError(EvalGen);
    return {};
  }
  // Remembered before the change so that Destroy runs only for the hit that destroys the entity.
  // Further damage to a wreck still changes the hit value but does not destroy it again.
  const bool wasDestroyed = entity->IsDestroyed();
  entity->ChangeHit(nullptr, index, value, true);
  if (!wasDestroyed && entity->IsDestroyed()) entity->Destroy(entity, entity->GetDamage());
  return {};
}

GameValue ObjectTypeOf(GameState*, const GameValue& object) {
  const ObjectType* const type = TypeOf(GameValueToWorldObject(object));
  return type != nullptr ? GameValue(type->GetClassName()) : GameValue("");
}

GameValue ObjectIsKindOf(GameState*, const GameValue& object, const GameValue& className) {
  // Narrower than ObjectTypeOf: an object whose type is not an EntityType has a class name there
  // but is a kind of nothing here.
  const auto* const type = dynamic_cast<const EntityType*>(TypeOf(GameValueToWorldObject(object)));
  if (type == nullptr) return GameValue(false);
  return GameValue(ClassDerivesFrom(type->GetConfigClass(), className.GetString().CStr()));
}

GameValue ClassIsKindOf(GameState*, const GameValue& className, const GameValue& baseName) {
  const RString name = className.GetString();
  // The first section that holds the class decides. If CfgVehicles and CfgAmmo both have the name,
  // only the vehicle's bases are searched. A name found in none of them gives false, even when
  // compared with itself.
  for (const char* root : {"CfgVehicles", "CfgAmmo", "CfgNonAIVehicles"}) {
    const ParamEntryPtr found = FindClassIn(root, name.CStr());
    if (found.IsValid()) return GameValue(ClassDerivesFrom(found, baseName.GetString().CStr()));
  }
  return GameValue(false);
}

GameValue ObjectIsNull(GameState*, const GameValue& object) {
  // A value of another type counts as null instead of raising a type error.
  if (object.GetType() != GameObject) return GameValue(true);
  // Asks for an EntityAI, while ObjectAlive and the comparisons accept any world object.
  return GameValue(GameValueToEntityAI(object) == nullptr);
}

GameValue ObjectNull(GameState*) { return GameValueFromObject(nullptr); }

GameValue ObjectEqual(GameState*, const GameValue& left, const GameValue& right) {
  bool bothExist = false;
  return GameValue(SameExisting(left, right, bothExist) != nullptr);
}

GameValue ObjectNotEqual(GameState*, const GameValue& left, const GameValue& right) {
  bool bothExist = false;
  return GameValue(SameExisting(left, right, bothExist) == nullptr);
}

GameValue ObjectName(GameState*, const GameValue& object) {
  Object* const found = GameValueToWorldObject(object);
  EntityAI* const entity = AsEntityAI(found);
  if (entity == nullptr) return GameValue("Error: No vehicle");
  // No entity has a unit of the AI yet: every one is answered as empty.
  const NetworkId id = entity->GetNetworkId();
  // From here on only the log is written; the answer does not depend on what is found.
  LstF("WARNING: Function 'name' - %s has no unit", entity->GetDebugName());
  LstF(" - network id %d:%lld", id.creator, static_cast<long long>(id.id));
  if (entity->IsKindOf(NetworkObjectKind::Person)) {
    LstF(" - person %s", entity->GetPersonName().c_str());
    if (entity->IsDestroyed()) LstF(" - dead");
  }
  return GameValue("Error: No unit");
}

GameValue ObjectGetVariable(GameState* state, const GameValue& object, const GameValue& name) {
  Object* const found = GameValueToWorldObject(object);
  if (found == nullptr) return {};
  // An object without a variable space needs no test here, since the shared lookup treats a null
  // space as holding no variables.
  return VariableFrom(*state, WorldObjectVariables(*found), name);
}

GameValue TeamMemberGetVariable(GameState* state, const GameValue& member, const GameValue& name) {
  ScriptTeamMember* const found = GameValueToTeamMember(member);
  if (found == nullptr) return {};
  return VariableFrom(*state, found->Variables(), name);
}

GameValue ObjectPreload(GameState*, const GameValue&, const GameValue&) {
  // Nothing is drawn here, so nothing needs loading first.
  return GameValue(true);
}

GameValue ObjectDisableCollisionWith(GameState* state, const GameValue&, const GameValue&) {
  // The operands are not examined: the command stays callable, but reports an access error and
  // gives nil.
  state->AccessError("disableCollisionWith is obsolete");
  return {};
}

GameValue ObjectEnableCollisionWith(GameState* state, const GameValue&, const GameValue&) {
  state->AccessError("enableCollisionWith is obsolete");
  return {};
}
