/*
 * Answers script commands that read or change a world object's damage, class, variables, textures
 * and animations. A handler turns the script value into an object, tests the shape of any array
 * operand, then works on the object or on one of the script services for slots, animation sources
 * and inventory. The handlers raise no error of their own for a missing object: they give a fixed
 * answer or change nothing. Malformed pairs and numbers that are not finite are reported through
 * the state. Both hit commands end in SetHitOfScript, and both variable commands in VariableFrom,
 * so a change there reaches each pair.
 */
#include "bindings/commands/handlers/object_state.h"

#include <cmath>

#include "core/diagnostics.h"
#include "config/global_config.h"
#include "config/param_class.h"
#include "config/param_file.h"
#include "core/strings/c_string.h"
#include "entities/entity_ai.h"
#include "entities/entity_type.h"
#include "entities/hit_point.h"
#include "bindings/commands/handlers/object_command_seams.h"
#include "bindings/commands/handlers/world_script_objects.h"
#include "landscape/landscape.h"
#include "missions/mission_resources.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "world/world_network.h"
#include "bindings/commands/values/game_types.h"
#include "bindings/commands/values/handler_conventions.h"
#include "exprscript/game_var_space.h"
#include "objects/object.h"
#include "objects/object_variants.h"

namespace {

// Inheritance chains are followed this far; a configuration whose bases
// lead back to themselves ends there.
constexpr int kMaxBaseSteps = 256;

// Callers pass on the looked-up object without testing it, so null has to stay an accepted input
// here.
EntityAI* AsEntityAI(Object* object) { return AsWorldEntityAI(object); }

// The first hit point of the entity's type with the name (case ignored)
// that the entity holds a value for; -1 when none.
int32_t HitPointNamed(const EntityAI& entity, const char* name) {
  const EntityType* const type = entity.GetEntityType();
  if (type == nullptr) return -1;
  const AutoArray<HitPoint>& hitPoints = type->HitPoints();
  // The type's list holds the names and the entity's list the values, and they can differ in
  // length. With 5 names and 3 values only 0 to 2 are searched, so a returned index is valid in
  // both lists.
  for (int32_t i = 0; i < hitPoints.Size() && i < entity.HitPoints().Size(); ++i) {
    if (StrICmp(hitPoints[i].Name().CStr(), name) == 0) return i;
  }
  return -1;
}

// The kind is tested before GetType, so an object without a type gives null just as a missing
// object does, and callers need one test for both.
const ObjectType* TypeOf(const Object* object) {
  return object != nullptr && object->IsKindOf(NetworkObjectKind::ObjectTyped) ? object->GetType() : nullptr;
}

// Whether the class or one of its bases has the name.
bool ClassDerivesFrom(ParamEntryPtr entry, const char* name) {
  // Step 0 compares the class itself, so a class counts as derived from its own name. At most 256
  // names are compared before the answer is false.
  for (int step = 0; step < kMaxBaseSteps && entry.IsValid(); ++step) {
    if (StrICmp(entry->GetName().CStr(), name) == 0) return true;
    entry = entry->GetBase();
  }
  return false;
}

// Gives an invalid pointer when the root is missing or is no class, when the name is not in it,
// and when the name belongs to a plain value instead of a class. Callers therefore only test
// IsValid.
ParamEntryPtr FindClassIn(const char* root, const char* name) {
  const ParamEntryPtr section = GlobalConfig().FindEntry(root);
  const ParamClass* const classes = section.IsValid() ? section->GetClassInterface() : nullptr;
  if (classes == nullptr) return {};
  ParamEntryPtr found = classes->FindEntry(name);
  return found.IsValid() && found->IsClass() ? found : ParamEntryPtr();
}

// The variable of the space under the lower-cased name; nil without.
bool ReadVariable(const GameVarSpace* space, const RString& name, GameValue& value) {
  if (space == nullptr) return false;
  RString lower(name);
  lower.Lower();
  return space->VarGet(lower.CStr(), value);
}

// Takes two forms of the name. A text gives the variable or nil; [name, default] gives the
// variable or the default, so ["fuel", 5] answers 5 when the space holds no "fuel" and also when
// there is no space at all. An operand of another type gives nil without an error, while an array
// of the wrong shape fails the checks.
GameValue VariableFrom(GameState& state, const GameVarSpace* space, const GameValue& name) {
  GameValue value;
  if (name.GetType() == GameString) {
    // A fresh nil is returned on failure instead of `value`, so the answer does not depend on what
    // a failed read left in it.
    return ReadVariable(space, name.GetString(), value) ? value : GameValue();
  }
  if (name.GetType() != GameArray) return {};
  const GameArrayType& pair = name.GetArray();
  if (!CheckArraySize(state, pair, 2) || !CheckType(state, pair[0], GameString)) return {};
  return ReadVariable(space, pair[0].GetString(), value) ? value : pair[1];
}

// The network update class a changed texture or material is sent with.
constexpr int32_t kGeneralUpdate = 0;

// [index, name]: a number then a text; the index rounded to the nearest.
bool ReadSlotPair(GameState& state, const GameValue& pair, int32_t& index, RString& name) {
  // The operand is read as an array without a test of its type, so only an array may be passed in.
  const GameArrayType& elements = pair.GetArray();
  if (!CheckArraySize(state, elements, 2) || !CheckType(state, elements[0], GameScalar) ||
      !CheckType(state, elements[1], GameString)) {
    return false;
  }
  // There is no range test here: 1.6 becomes 2, and a negative or too large index is handed back
  // as read. The callers compare it with their slot count before using it.
  index = RoundToInt(elements[0].GetScalar());
  name = elements[1].GetString();
  return true;
}

// Null comes back both for two different objects and when either side is missing, so a null object
// is not equal even to another null object.
Object* SameExisting(const GameValue& left, const GameValue& right, bool& bothExist) {
  Object* const a = GameValueToWorldObject(left);
  Object* const b = GameValueToWorldObject(right);
  bothExist = a != nullptr && b != nullptr;
  return bothExist && a == b ? a : nullptr;
}

// A script's new damage of one hit point: GEN for a number that is not
// finite; an entity the hit destroys is destroyed once, as its own killer.
void SetHitOfScript(GameState& state, EntityAI& entity, int32_t index, float value) {
  if (!std::isfinite(value)) {
    state.SetError(EvalGen);
    return;
  }
  // Read before the change, because only the step from intact to destroyed may call Destroy. A
  // further hit on an entity that is already destroyed changes the hit value and stops there.
  const bool wasDestroyed = entity.IsDestroyed();
  entity.ChangeHit(nullptr, index, value, true);
  if (!wasDestroyed && entity.IsDestroyed()) entity.Destroy(&entity, entity.GetDamage());
}

}  // namespace

// A name starting with "#" is accepted without looking at the rest. Otherwise one leading
// backslash is dropped and IsDataRootName decides on what remains: "\ca\x.paa" is tested as
// "ca\x.paa".
bool IsScriptTextureName(const RString& name) {
  const std::string text = name.CStr();
  if (!text.empty() && text[0] == '#') return true;
  return IsDataRootName(!text.empty() && text[0] == '\\' ? text.substr(1) : text);
}

// A missing object and a destroyed one both answer false, so scripts cannot tell them apart with
// this command.
GameValue ObjectAlive(GameState*, const GameValue& object) {
  const Object* const found = GameValueToWorldObject(object);
  return GameValue(found != nullptr && !found->IsDestroyed());
}

// A missing object reads 0, the same as an undamaged one, although ObjectAlive answers false for
// it.
GameValue ObjectDamageValue(GameState*, const GameValue& object) {
  const Object* const found = GameValueToWorldObject(object);
  return GameValue(found != nullptr ? found->GetDamageClamped() : 0.0f);
}

GameValue ObjectSetDamage(GameState* state, const GameValue& object, const GameValue& damage) {
  // The role is tested before the object is looked up, so a machine without the server role is
  // refused even when the object is missing.
  if (!CheckServerRole(*state, "setDamage")) return {};
  Object* const found = GameValueToWorldObject(object);
  if (found == nullptr) return {};
  const float value = damage.GetScalar();
  // Reached only with an existing object: a number that is not finite raises no error when the
  // object is missing.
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
  // A missing entity is folded into index -1, so the single test below covers both cases and
  // `entity` is known to exist after it.
  const int32_t index = entity != nullptr ? HitPointNamed(*entity, name.GetString().CStr()) : -1;
  // Nil keeps "no such hit point" apart from a hit point whose damage is 0.
  if (index < 0) return {};
  return GameValue(entity->GetHitValue(index));
}

// The entity is looked up before the pair is checked, so a malformed pair given with a missing
// entity raises no error. An unknown hit point name is passed over in the same quiet way.
GameValue ObjectSetHitPointDamage(GameState* state, const GameValue& object, const GameValue& pair) {
  EntityAI* const entity = AsEntityAI(GameValueToWorldObject(object));
  if (entity == nullptr) return {};
  const GameArrayType& elements = pair.GetArray();
  if (!CheckArraySize(*state, elements, 2) || !CheckType(*state, elements[0], GameString) ||
      !CheckType(*state, elements[1], GameScalar)) {
    return {};
  }
  const int32_t index = HitPointNamed(*entity, elements[0].GetString().CStr());
  if (index < 0) return {};
  SetHitOfScript(*state, *entity, index, elements[1].GetScalar());
  return {};
}

// An object without a type answers with the empty text, the same as a missing object.
GameValue ObjectTypeOf(GameState*, const GameValue& object) {
  const ObjectType* const type = TypeOf(GameValueToWorldObject(object));
  return type != nullptr ? GameValue(type->GetClassName()) : GameValue("");
}

GameValue ObjectIsKindOf(GameState*, const GameValue& object, const GameValue& className) {
  // Only an EntityType carries the configuration class needed here. The cast gives null for
  // another kind of type and for a null type, so one test answers false for both.
  const auto* const type = dynamic_cast<const EntityType*>(TypeOf(GameValueToWorldObject(object)));
  if (type == nullptr) return GameValue(false);
  return GameValue(ClassDerivesFrom(type->GetConfigClass(), className.GetString().CStr()));
}

// Works on class names alone, with no object needed. The roots are tried in the listed order and
// the first that holds the class decides: if it is found in CfgVehicles, a class of the same name
// in CfgAmmo is not looked at, even when the answer is false.
GameValue ClassIsKindOf(GameState*, const GameValue& className, const GameValue& baseName) {
  const RString name = className.GetString();
  for (const char* root : {"CfgVehicles", "CfgAmmo", "CfgNonAIVehicles"}) {
    const ParamEntryPtr found = FindClassIn(root, name.CStr());
    if (found.IsValid()) return GameValue(ClassDerivesFrom(found, baseName.GetString().CStr()));
  }
  return GameValue(false);
}

GameValue ObjectIsNull(GameState*, const GameValue& object) {
  // A value of another type counts as null, and it must be sorted out before the object lookup
  // below.
  if (object.GetType() != GameObject) return GameValue(true);
  return GameValue(GameValueToEntityAI(object) == nullptr);
}

GameValue ObjectNull(GameState*) { return GameValueFromObject(nullptr); }

GameValue ObjectEqual(GameState*, const GameValue& left, const GameValue& right) {
  bool bothExist = false;
  return GameValue(SameExisting(left, right, bothExist) != nullptr);
}

// The exact opposite of ObjectEqual in each case, so comparing two null objects gives true here
// and false there.
GameValue ObjectNotEqual(GameState*, const GameValue& left, const GameValue& right) {
  bool bothExist = false;
  return GameValue(SameExisting(left, right, bothExist) == nullptr);
}

// Both answers are fixed texts starting with "Error:". The log lines between them describe the
// entity that was asked for: its debug name, its network id as creator:id, and for a person the
// name and whether it is dead.
GameValue ObjectName(GameState*, const GameValue& object) {
  Object* const found = GameValueToWorldObject(object);
  EntityAI* const entity = AsEntityAI(found);
  if (entity == nullptr) return GameValue("Error: No vehicle");
  // No entity has a unit of the AI yet: every one is answered as empty.
  const NetworkId id = entity->GetNetworkId();
  LstF("WARNING: Function 'name' - %s has no unit", entity->GetDebugName());
  // The cast makes the argument fit %lld whatever integer width the id has.
  LstF(" - network id %d:%lld", id.creator, static_cast<long long>(id.id));
  if (entity->IsKindOf(NetworkObjectKind::Person)) {
    LstF(" - person %s", entity->GetPersonName().c_str());
    if (entity->IsDestroyed()) LstF(" - dead");
  }
  return GameValue("Error: No unit");
}

GameValue ObjectGetVariable(GameState* state, const GameValue& object, const GameValue& name) {
  Object* const found = GameValueToWorldObject(object);
  // Leaves before the name operand is read, so [name, default] on a missing object gives nil and
  // not the default.
  if (found == nullptr) return {};
  return VariableFrom(*state, WorldObjectVariables(*found), name);
}

GameValue TeamMemberGetVariable(GameState* state, const GameValue& member, const GameValue& name) {
  ScriptTeamMember* const found = GameValueToTeamMember(member);
  if (found == nullptr) return {};
  return VariableFrom(*state, found->Variables(), name);
}

// Finds the hit point by the name of a selection in the model, where ObjectSetHitPointDamage goes
// by the hit point's own name. The selection name becomes a number in the model's hit point level,
// and the type's hit point with that number is the one changed.
GameValue ObjectSetHit(GameState* state, const GameValue& object, const GameValue& pair) {
  EntityAI* const entity = AsEntityAI(GameValueToWorldObject(object));
  if (entity == nullptr) return {};
  const GameArrayType& elements = pair.GetArray();
  if (!CheckArraySize(*state, elements, 2) || !CheckType(*state, elements[0], GameString) ||
      !CheckType(*state, elements[1], GameScalar)) {
    return {};
  }
  const LODShape* const shape = entity->GetShape();
  const EntityType* const type = entity->GetEntityType();
  // An entity without a model gets level -1, and the range test below must come before LevelShape,
  // since a model may have no hit point level.
  const int32_t level = shape != nullptr ? shape->hitpointsLevel : -1;
  const Shape* const hitPoints = level >= 0 && level < shape->LevelCount() ? shape->LevelShape(level) : nullptr;
  if (hitPoints == nullptr || type == nullptr) return {};
  const int32_t selection = hitPoints->FindNamedSelAlt(elements[0].GetString().CStr(), nullptr);
  if (selection < 0) return {};
  int32_t index = -1;
  for (int32_t i = 0; i < type->HitPoints().Size() && i < entity->HitPoints().Size(); ++i) {
    // The first match wins when several hit points share one selection; the others keep their
    // value.
    if (type->HitPoints()[i].Selection() == selection) {
      index = i;
      break;
    }
  }
  if (index < 0) return {};
  SetHitOfScript(*state, *entity, index, elements[1].GetScalar());
  return {};
}

// The pair is read before the object is looked up, so a malformed pair is reported even when the
// object is missing.
GameValue ObjectSetTexture(GameState* state, const GameValue& object, const GameValue& pair) {
  int32_t index = 0;
  RString name;
  if (!ReadSlotPair(*state, pair, index, name)) return {};
  EntityAI* const entity = AsEntityAI(GameValueToWorldObject(object));
  if (entity == nullptr) return {};
  // The test is made on the script's own text, before FindMissionResourceFile turns it into a file
  // name, so a refused name never reaches the file lookup.
  if (!IsScriptTextureName(name)) {
    LstF("setObjectTexture: %s is outside the data, refused", name.CStr());
    return {};
  }
  ScriptObjectSlots& slots = TheScriptObjectSlots();
  // An index outside the slots is dropped without an error: with 3 slots, 0 to 2 are set while -1
  // and 3 are not.
  if (index >= 0 && index < slots.TextureSlots(*entity)) {
    slots.SetTexture(*entity, index, RString(FindMissionResourceFile(name.CStr()).c_str()));
  }
  entity->MarkNetworkDirty(kGeneralUpdate);
  return {};
}

// Follows the same steps as ObjectSetTexture but counts material slots, so an index that is valid
// for a texture may be out of range here.
GameValue ObjectSetMaterial(GameState* state, const GameValue& object, const GameValue& pair) {
  int32_t index = 0;
  RString name;
  if (!ReadSlotPair(*state, pair, index, name)) return {};
  EntityAI* const entity = AsEntityAI(GameValueToWorldObject(object));
  if (entity == nullptr) return {};
  ScriptObjectSlots& slots = TheScriptObjectSlots();
  if (index >= 0 && index < slots.MaterialSlots(*entity)) slots.SetMaterial(*entity, index, name);
  entity->MarkNetworkDirty(kGeneralUpdate);
  return {};
}

// Needs only an Entity, not an EntityAI. The lowered copy of the name serves the door test alone;
// the animation sources get the name as the script wrote it.
GameValue ObjectAnimate(GameState* state, const GameValue& object, const GameValue& pair) {
  Entity* const entity = AsWorldEntity(GameValueToWorldObject(object));
  if (entity == nullptr) return {};
  const GameArrayType& elements = pair.GetArray();
  if (!CheckArraySize(*state, elements, 2) || !CheckType(*state, elements[0], GameString) ||
      !CheckType(*state, elements[1], GameScalar)) {
    return {};
  }
  const RString name = elements[0].GetString();
  const float phase = elements[1].GetScalar();
  ScriptAnimationSources& sources = TheScriptAnimationSources();
  RString lower(name);
  lower.Lower();
  const std::string text = lower.CStr();
  // A door is recognised by its animation name: "Door_1_rot" is lowered to "door_1_rot" and
  // contains "door".
  const bool door = text.find("door") != std::string::npos || text.find("dvere") != std::string::npos ||
                    text.find("vrata") != std::string::npos;
  // This stands ahead of the server test below, so the navigation mesh of a client is told about
  // the door as well. A name the model does not know gives a negative index and is not reported to
  // the mesh.
  if (door && TheScriptNavigationMesh().Present()) {
    const int32_t animation = sources.ModelAnimation(*entity, name);
    if (animation >= 0) {
      TheScriptNavigationMesh().OnDoorAnimation(entity->GetVisualState().Position(), animation, *entity);
    }
  }
  // The server sets the phase itself; a client half asks the server.
  if (TheWorldNetwork().IsServer()) sources.SetPhase(*entity, name, phase);
  return {};
}

// A missing entity reads as phase 0, the same as an animation that stands at 0.
GameValue ObjectAnimationPhase(GameState*, const GameValue& object, const GameValue& name) {
  const Entity* const entity = AsWorldEntity(GameValueToWorldObject(object));
  return GameValue(entity != nullptr ? TheScriptAnimationSources().Phase(*entity, name.GetString()) : 0.0f);
}

GameValue ObjectRemoveAllItems(GameState* state, const GameValue& object) {
  if (!CheckServerRole(*state, "removeAllItems")) return {};
  Object* const found = GameValueToWorldObject(object);
  // Only a person is handed to the inventory service; other objects are passed over without an
  // error.
  if (found != nullptr && found->IsKindOf(NetworkObjectKind::Person)) TheScriptPersonInventory().RemoveAllItems(*found);
  return {};
}

GameValue ObjectReloadEnabled(GameState*, const GameValue&) {
  // No entity has weapons, and so an automatic reload, yet.
  return GameValue(false);
}

// The entity, its type, the configuration class and the entry itself can each be absent, and each
// gap is tested before the next step. All of them end in an empty text.
GameValue ObjectDisplayName(GameState*, const GameValue& object) {
  const EntityAI* const entity = AsEntityAI(GameValueToWorldObject(object));
  const EntityType* const type = entity != nullptr ? entity->GetEntityType() : nullptr;
  if (type == nullptr || !type->GetConfigClass().IsValid()) return GameValue("");
  const ParamClass* const entry = type->GetConfigClass()->GetClassInterface();
  const ParamEntryPtr name = entry != nullptr ? entry->FindEntry("displayName") : ParamEntryPtr();
  return GameValue(name.IsValid() ? name->GetValueString() : RString());
}

GameValue ObjectPreload(GameState*, const GameValue&, const GameValue&) {
  // Nothing is drawn here, so nothing needs loading first.
  return GameValue(true);
}

// The operands are ignored and an access error is raised on each call, so a script that still uses
// the command is told about it.
GameValue ObjectDisableCollisionWith(GameState* state, const GameValue&, const GameValue&) {
  state->AccessError("disableCollisionWith is obsolete");
  return {};
}

GameValue ObjectEnableCollisionWith(GameState* state, const GameValue&, const GameValue&) {
  state->AccessError("enableCollisionWith is obsolete");
  return {};
}
