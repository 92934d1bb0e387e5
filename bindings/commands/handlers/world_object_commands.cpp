/*
 * Turns script operands into calls on the special world object interfaces. A command resolves its
 * object value to a world object, asks the installed class tests for the matching interface and
 * then calls it; a null at either step ends in the neutral answer. Operand lists are read by
 * shared helpers that check size and element types before touching an element. Lights and doors
 * have their own lookups, because a light entity may lack its light and a door is found by name.
 * No state is kept here between commands.
 */
#include "bindings/commands/handlers/world_object_commands.h"

#include <strings.h>

#include <cstdint>

#include "core/diagnostics.h"
#include "entities/entity_ai.h"
#include "bindings/commands/handlers/object_placement.h"
#include "bindings/commands/handlers/object_state.h"
#include "bindings/commands/handlers/world_object_classes.h"
#include "bindings/commands/handlers/world_script_objects.h"
#include "bindings/commands/values/game_types.h"
#include "bindings/commands/values/handler_conventions.h"
#include "objects/object.h"

namespace world_object_commands {
namespace {

// A lamp further than this from the world's origin stands in a landscape.
constexpr float kLampInLandscape = 10.0f;
// IsDoorLocked compares the whole value with this, so lock bits of 3 do not count as locked.
constexpr int32_t kLockedBit = 1;

// The index is the LampMode value, so entry 2, AUTO, is LampMode::kAuto. FindLampMode and
// LampModeName both rely on this order.
const char* const kLampModeNames[] = {"OFF", "ON", "AUTO"};

// The mode the name gives in any case; none for another name.
bool FindLampMode(const RString& name, LampMode& mode) {
  for (int32_t i = 0; i < 3; ++i) {
    if (strcasecmp(name.CStr(), kLampModeNames[i]) == 0) {
      mode = static_cast<LampMode>(i);
      return true;
    }
  }
  // The mode is left as the caller set it, so the result must be looked at before the mode is
  // used.
  return false;
}

// A lamp may report any number, so the range test keeps the table read in bounds: 2 gives "AUTO",
// while 3 and -1 give the empty string.
const char* LampModeName(int32_t mode) { return mode >= 0 && mode < 3 ? kLampModeNames[mode] : ""; }

ScriptWorldObjectClasses& Classes() { return TheScriptWorldObjectClasses(); }

// Resolves a value to one of the special interfaces; null when the value has no world object or
// the class test declines it. The tests are virtual, so calling through the member pointer still
// reaches the installed override.
template <class Class>
Class* As(const GameValue& value, Class* (ScriptWorldObjectClasses::*test)(Object&)) {
  Object* const object = GameValueToWorldObject(value);
  return object != nullptr ? (Classes().*test)(*object) : nullptr;
}

// [object, offset]: the object must exist and the offset read as [x, y] or
// [x, y, h], taken as it stands.
bool ReadAttachment(GameState& state, const GameValue& pair, Object*& target, Vector3& offset) {
  const GameArrayType& elements = pair.GetArray();
  // The size test must come first: the later operands index the list, and the short circuit keeps
  // them from reading past a shorter one.
  if (!CheckArraySize(state, elements, 2) || !CheckType(state, elements[0], GameObject) ||
      !CheckType(state, elements[1], GameArray))
    return false;
  target = GameValueToWorldObject(elements[0]);
  // A missing target fails without an error of its own. On true the target is never null, which
  // lets callers dereference it.
  return target != nullptr && GetPosFromValue(&state, offset, elements[1]);
}

// [r, g, b]: three numbers, the first that is none ends the command.
bool ReadColor(GameState& state, const GameValue& value, LightColor& color) {
  const GameArrayType& elements = value.GetArray();
  if (!CheckArraySize(state, elements, 3)) return false;
  float* const channels[] = {&color.r, &color.g, &color.b};
  for (int i = 0; i < 3; ++i) {
    // With two numbers and then a string, red and green are already written when this fails, so
    // callers must drop the colour on false.
    if (!CheckType(state, elements[i], GameScalar)) return false;
    *channels[i] = elements[i].GetScalar();
  }
  color.a = 1;
  return true;
}

// Null also for a light entity whose light is missing, so the colour and brightness setters may
// use the result directly. Attaching does not go through here, since it needs only the entity.
ScriptLightPoint* LitLightPoint(const GameValue& value) {
  ScriptLightPoint* const light = As(value, &ScriptWorldObjectClasses::AsLightPoint);
  return light != nullptr && light->HasLight() ? light : nullptr;
}

// The door of an AI entity whose type's definitions name it (in any case)
// and for which the object holds a record.
ScriptDoor* FindDoor(const GameValue& building, const RString& name) {
  Object* const object = GameValueToWorldObject(building);
  // A null object also gives null here, which guards the dereference below.
  if (AsWorldEntityAI(object) == nullptr) return nullptr;
  ScriptDoors* const doors = Classes().AsDoors(*object);
  if (doors == nullptr) return nullptr;
  const int32_t count = doors->DefinitionCount();
  for (int32_t i = 0; i < count; ++i) {
    const char* const definition = doors->DefinitionName(i);
    // The first definition with the name decides, even when the object has no record for it and
    // the answer is null.
    if (definition != nullptr && strcasecmp(definition, name.CStr()) == 0) return doors->Record(i);
  }
  return nullptr;
}

// A loose item, or one a person holds, passes the state to its entity's light flag. An item
// attached in any other way ignores the requested state and only has the light sources of its
// contents made again.
void SwitchItemLight(ScriptInventoryItem& item, EntityAI* entity, bool on) {
  if (!item.IsAttached() || item.IsHeldByPerson()) {
    if (entity != nullptr) entity->SetLightOn(on);
    return;
  }
  item.RefreshContentLights();
}

}  // namespace
}  // namespace world_object_commands

using namespace world_object_commands;

GameValue LightAttachObject(GameState* state, const GameValue& light, const GameValue& pair) {
  // The light is resolved before the pair is read, so a malformed pair given to another kind of
  // object reports nothing.
  ScriptLightPoint* const point = As(light, &ScriptWorldObjectClasses::AsLightPoint);
  if (point == nullptr) return {};
  Object* target = nullptr;
  Vector3 offset;
  if (ReadAttachment(*state, pair, target, offset)) point->AttachTo(*target, offset);
  return {};
}

GameValue SetLightAmbient(GameState* state, const GameValue& light, const GameValue& color) {
  LightColor read;
  // The colour is read before the light is looked up, so a malformed one is reported even when the
  // left operand is no light.
  if (!ReadColor(*state, color, read)) return {};
  if (ScriptLightPoint* const point = LitLightPoint(light)) point->SetAmbient(read);
  return {};
}

GameValue SetLightColor(GameState* state, const GameValue& light, const GameValue& color) {
  LightColor read;
  if (!ReadColor(*state, color, read)) return {};
  if (ScriptLightPoint* const point = LitLightPoint(light)) point->SetDiffuse(read);
  return {};
}

GameValue SetLightBrightness(GameState*, const GameValue& light, const GameValue& brightness) {
  if (ScriptLightPoint* const point = LitLightPoint(light)) point->SetBrightness(brightness.GetScalar());
  return {};
}

GameValue LightIsOn(GameState*, const GameValue& value) {
  Object* const object = GameValueToWorldObject(value);
  if (object == nullptr) return GameValue("ERROR");
  // The lamp test comes first: an object that is both a lamp and an AI entity answers with its
  // mode, not with its light flag.
  if (ScriptStreetLamp* const lamp = Classes().AsStreetLamp(*object)) return GameValue(LampModeName(lamp->Mode()));
  if (const EntityAI* const entity = AsWorldEntityAI(object)) return GameValue(entity->IsLightOn() ? "ON" : "OFF");
  return GameValue("ERROR");
}

GameValue SwitchLight(GameState*, const GameValue& value, const GameValue& modeName) {
  Object* const object = GameValueToWorldObject(value);
  if (object == nullptr) return {};
  LampMode mode = LampMode::kAuto;
  const bool named = FindLampMode(modeName.GetString(), mode);
  if (ScriptStreetLamp* const lamp = Classes().AsStreetLamp(*object)) {
    // A lamp always gets a valid mode: "auto" and an unknown name such as "blink" both end as
    // kAuto.
    lamp->SetMode(named ? mode : LampMode::kAuto);
    // The mode is already set at this point; the distance decides only about the light source. A
    // lamp at (6, 0, 8) is exactly 10 from the origin, which is not further, so it gets the log
    // line instead.
    if (ObjectWorldTransform(*object).position.Size() > kLampInLandscape) {
      lamp->UpdateLightSource();
    } else {
      LstF("Switched lamp not in landscape");
    }
    return {};
  }
  // Anything but a lamp has just two states, so "AUTO" and unknown names switch off like "OFF".
  const bool on = named && mode == LampMode::kOn;
  EntityAI* const entity = AsWorldEntityAI(object);
  // Items are tested before plain entities, because an attached item must not simply have its flag
  // set.
  if (ScriptInventoryItem* const item = Classes().AsInventoryItem(*object)) {
    SwitchItemLight(*item, entity, on);
    return {};
  }
  if (entity != nullptr) entity->SetLightOn(on);
  return {};
}

GameValue Inflame(GameState* state, const GameValue& fireplace, const GameValue& burning) {
  // The role is tested before the operand, so a refused call never looks at the fireplace.
  if (!CheckServerRole(*state, "inflame")) return {};
  if (ScriptFireplace* const fire = As(fireplace, &ScriptWorldObjectClasses::AsFireplace))
    fire->SetBurning(burning.GetBool());
  return {};
}

GameValue Inflamed(GameState*, const GameValue& fireplace) {
  const ScriptFireplace* const fire = As(fireplace, &ScriptWorldObjectClasses::AsFireplace);
  return GameValue(fire != nullptr && fire->IsBurning());
}

// Sets only where the flag should go. FlagLowered reads where it is now, so it need not give this
// number back at once.
GameValue FlagLower(GameState*, const GameValue& carrier, const GameValue& position) {
  if (ScriptFlagCarrier* const flag = As(carrier, &ScriptWorldObjectClasses::AsFlagCarrier))
    flag->SetFlagTarget(position.GetScalar());
  return {};
}

GameValue FlagLowered(GameState*, const GameValue& carrier) {
  const ScriptFlagCarrier* const flag = As(carrier, &ScriptWorldObjectClasses::AsFlagCarrier);
  // An object that carries no flag answers 0 as well, so a script cannot tell it from a flag at
  // position 0.
  return GameValue(flag != nullptr ? flag->FlagPosition() : 0.0f);
}

GameValue SetFlagTexture(GameState*, const GameValue& carrier, const GameValue& texture) {
  ScriptFlagCarrier* const flag = As(carrier, &ScriptWorldObjectClasses::AsFlagCarrier);
  if (flag == nullptr) return {};
  const RString name = texture.GetString();
  // Tested before the carrier sees the name, so a refused name leaves the present texture in
  // place.
  if (!IsScriptTextureName(name)) {
    LstF("setFlagTexture: %s is outside the data, refused", name.CStr());
    return {};
  }
  flag->SetFlagTexture(name.CStr());
  return {};
}

GameValue OpenDoor(GameState* state, const GameValue& building, const GameValue& door) {
  // Answers nothing for another kind of object before the list is read, so a malformed list is
  // reported only for an AI entity.
  if (AsWorldEntityAI(GameValueToWorldObject(building)) == nullptr) return {};
  const GameArrayType& elements = door.GetArray();
  if (!CheckArraySize(*state, elements, 2) || !CheckType(*state, elements[0], GameString) ||
      !CheckType(*state, elements[1], GameBool))
    return {};
  ScriptDoor* const found = FindDoor(building, elements[0].GetString());
  // False is kept for a door that was not found; success and malformed operands both answer
  // nothing.
  if (found == nullptr) return GameValue(false);
  if (elements[1].GetBool()) {
    found->Open();
  } else {
    found->Close();
  }
  return {};
}

GameValue LockDoor(GameState* state, const GameValue& building, const GameValue& door) {
  if (AsWorldEntityAI(GameValueToWorldObject(building)) == nullptr) return {};
  const GameArrayType& elements = door.GetArray();
  // Two or three elements are accepted, which one exact size test cannot express. Each wrong
  // length is therefore held against the nearest accepted size, and the check is called for its
  // report alone: four elements against 3, one element against 2.
  if (elements.Size() > 3) {
    CheckArraySize(*state, elements, 3);
    return {};
  }
  if (elements.Size() < 2) {
    CheckArraySize(*state, elements, 2);
    return {};
  }
  if (!CheckType(*state, elements[0], GameString) || !CheckType(*state, elements[1], GameBool))
    return {};
  const bool forced = elements.Size() == 3;
  if (forced && !CheckType(*state, elements[2], GameBool)) return {};
  ScriptDoor* const found = FindDoor(building, elements[0].GetString());
  if (found == nullptr) return GameValue(false);
  if (elements[1].GetBool()) {
    // The third element is read only when it exists, so [name, true] locks without force.
    // Unlocking ignores it, though its type was checked above.
    found->Lock(forced && elements[2].GetBool());
  } else {
    found->Unlock();
  }
  return {};
}

GameValue IsDoorOpen(GameState*, const GameValue& building, const GameValue& doorName) {
  // FindDoor makes the AI entity test itself, so a wrong object and an unknown door name both
  // answer false.
  const ScriptDoor* const found = FindDoor(building, doorName.GetString());
  return GameValue(found != nullptr && found->IsOpen());
}

GameValue IsDoorLocked(GameState*, const GameValue& building, const GameValue& doorName) {
  const ScriptDoor* const found = FindDoor(building, doorName.GetString());
  return GameValue(found != nullptr && found->LockBits() == kLockedBit);
}

GameValue ParticleAttachObject(GameState* state, const GameValue& source, const GameValue& pair) {
  ScriptParticleSource* const particles = As(source, &ScriptWorldObjectClasses::AsParticleSource);
  if (particles == nullptr) return {};
  Object* target = nullptr;
  Vector3 offset;
  // The same pair rules as for lights: a missing target or an unreadable offset leaves the source
  // as it was.
  if (ReadAttachment(*state, pair, target, offset)) particles->AttachTo(*target, offset);
  return {};
}

GameValue ParticleDetachObject(GameState*, const GameValue& source) {
  if (ScriptParticleSource* const particles = As(source, &ScriptWorldObjectClasses::AsParticleSource))
    particles->Detach();
  return {};
}

GameValue PowerOn(GameState*, const GameValue& value, const GameValue& on) {
  // The item's own power state is handed back to it, so SwitchOn can turn a request without power
  // into switching off.
  if (ScriptInventoryItem* const item = As(value, &ScriptWorldObjectClasses::AsInventoryItem))
    item->SwitchOn(on.GetBool(), item->HasPower());
  return {};
}

GameValue FailPowerSwitch(GameState*, const GameValue& value, const GameValue& fail) {
  if (ScriptInventoryItem* const item = As(value, &ScriptWorldObjectClasses::AsInventoryItem))
    item->FailPowerSwitch(fail.GetBool());
  return {};
}

GameValue HasPower(GameState*, const GameValue& value) {
  const ScriptInventoryItem* const item = As(value, &ScriptWorldObjectClasses::AsInventoryItem);
  // False covers both an item without power and an object that is no inventory item.
  return GameValue(item != nullptr && item->HasPower());
}

GameValue IsOn(GameState*, const GameValue& value) {
  const ScriptInventoryItem* const item = As(value, &ScriptWorldObjectClasses::AsInventoryItem);
  return GameValue(item != nullptr && item->IsOn());
}

// A constant for every operand, which is not looked at.
GameValue ScudState(GameState*, const GameValue&) { return GameValue(0.0f); }

// Nothing is left of what this did beyond its operand's class test, which
// changes nothing either.
GameValue SetVehicleId(GameState*, const GameValue&, const GameValue&) { return {}; }
