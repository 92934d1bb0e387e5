#pragma once
// Commands on special world objects: light entities (attachment, colours,
// brightness), street lamps and other lights, fireplaces, flags, the doors
// of buildings, particle sources and the power switch of inventory items.
// Each asks its object's class first (world_object_classes.h) and does
// nothing, or answers false, 0 or an empty value, for other objects; a
// wrong kind of object is never an error.

#include "exprscript/game_state.h"

// Binary: object on the left.
GameValue LightAttachObject(GameState* state, const GameValue& light, const GameValue& pair);
GameValue SetLightAmbient(GameState* state, const GameValue& light, const GameValue& color);
GameValue SetLightColor(GameState* state, const GameValue& light, const GameValue& color);
GameValue SetLightBrightness(GameState* state, const GameValue& light, const GameValue& brightness);
// A lamp takes the mode ("OFF", "ON", "AUTO" in any case; another name:
// AUTO); an item or another entity switches its light flag, on only for
// "ON".
GameValue SwitchLight(GameState* state, const GameValue& object, const GameValue& mode);
// Server only (ACCESS "inflame").
GameValue Inflame(GameState* state, const GameValue& fireplace, const GameValue& burning);
GameValue FlagLower(GameState* state, const GameValue& carrier, const GameValue& position);
// Names outside the data are refused with a line.
GameValue SetFlagTexture(GameState* state, const GameValue& carrier, const GameValue& texture);
// [doorName, open]; false for a door the building lacks.
GameValue OpenDoor(GameState* state, const GameValue& building, const GameValue& door);
// [doorName, lock] or [doorName, lock, force]; false for a door the
// building lacks.
GameValue LockDoor(GameState* state, const GameValue& building, const GameValue& door);
GameValue IsDoorOpen(GameState* state, const GameValue& building, const GameValue& doorName);
// True only when the door's lock bits are exactly the locked bit.
GameValue IsDoorLocked(GameState* state, const GameValue& building, const GameValue& doorName);
GameValue ParticleAttachObject(GameState* state, const GameValue& source, const GameValue& pair);
// Switching on an item without power switches it off.
GameValue PowerOn(GameState* state, const GameValue& item, const GameValue& on);
GameValue FailPowerSwitch(GameState* state, const GameValue& item, const GameValue& fail);
GameValue SetVehicleId(GameState* state, const GameValue& object, const GameValue& id);

// Unary.
// A lamp's mode ("" for a mode without a name), an entity's light flag
// ("ON" or "OFF"), "ERROR" for anything else.
GameValue LightIsOn(GameState* state, const GameValue& object);
GameValue Inflamed(GameState* state, const GameValue& fireplace);
GameValue FlagLowered(GameState* state, const GameValue& carrier);
GameValue ParticleDetachObject(GameState* state, const GameValue& source);
GameValue HasPower(GameState* state, const GameValue& item);
GameValue IsOn(GameState* state, const GameValue& item);
GameValue ScudState(GameState* state, const GameValue& object);
