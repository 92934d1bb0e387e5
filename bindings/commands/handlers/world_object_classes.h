#pragma once
// The special world objects that scripts operate, as the world object
// commands reach them: light entities, street lamps, fireplaces, flag
// carriers, building doors, particle sources and the power switch of
// inventory items. Their classes belong to layers not written yet, so each
// is a narrow interface with the operations the commands call, and a class
// test that answers null until its layer installs the real one: every
// command then answers its neutral value.

#include <cstdint>

#include "core/math/vector3.h"

class Object;

// A colour with its fourth component.
struct LightColor {
  float r = 0;
  float g = 0;
  float b = 0;
  float a = 1;
};

// An entity that owns a point light (which may be missing) and can follow
// another object.
class ScriptLightPoint {
 public:
  virtual ~ScriptLightPoint() = default;
  // Follows the object at the offset (engine order), by a soft link.
  virtual void AttachTo(Object& object, const Vector3& offset) = 0;
  virtual bool HasLight() const = 0;
  virtual void SetAmbient(const LightColor& color) = 0;
  virtual void SetDiffuse(const LightColor& color) = 0;
  virtual void SetBrightness(float brightness) = 0;
};

// The lamp modes.
enum class LampMode : int32_t { kOff = 0, kOn = 1, kAuto = 2 };

class ScriptStreetLamp {
 public:
  virtual ~ScriptStreetLamp() = default;
  // Any number, also one that names no mode.
  virtual int32_t Mode() const = 0;
  // Takes the mode and decides again whether the lamp shines.
  virtual void SetMode(LampMode mode) = 0;
  // Makes or removes the lamp's light source as it now shines.
  virtual void UpdateLightSource() = 0;
  // The game time jumped: the lamp looks at the new time.
  virtual void OnTimeSkipped() = 0;
};

class ScriptFireplace {
 public:
  virtual ~ScriptFireplace() = default;
  virtual bool IsBurning() const = 0;
  virtual void SetBurning(bool burning) = 0;
};

class ScriptFlagCarrier {
 public:
  virtual ~ScriptFlagCarrier() = default;
  // The position the flag moves to, and where it is.
  virtual void SetFlagTarget(float position) = 0;
  virtual float FlagPosition() const = 0;
  // The empty name removes the texture.
  virtual void SetFlagTexture(const char* name) = 0;
};

// One door record of a building.
class ScriptDoor {
 public:
  virtual ~ScriptDoor() = default;
  virtual void Open() = 0;
  virtual void Close() = 0;
  // Forced: an open door is closed first.
  virtual void Lock(bool force) = 0;
  virtual void Unlock() = 0;
  // In the building's current visual state.
  virtual bool IsOpen() const = 0;
  // Bit 1: locked.
  virtual int32_t LockBits() const = 0;
};

// The doors of an object: its type's door definitions by index and the
// object's door record for each (only buildings have records).
class ScriptDoors {
 public:
  virtual ~ScriptDoors() = default;
  virtual int32_t DefinitionCount() const = 0;
  virtual const char* DefinitionName(int32_t index) const = 0;
  // Null when the object has no record for the definition.
  virtual ScriptDoor* Record(int32_t index) = 0;
};

class ScriptParticleSource {
 public:
  virtual ~ScriptParticleSource() = default;
  virtual void AttachTo(Object& object, const Vector3& offset) = 0;
  virtual void Detach() = 0;
};

class ScriptInventoryItem {
 public:
  virtual ~ScriptInventoryItem() = default;
  // Switching on an item without power switches it off.
  virtual void SwitchOn(bool on, bool hasPower) = 0;
  virtual bool HasPower() const = 0;
  virtual bool IsOn() const = 0;
  // The common form ignores the operand and, on the server, lets the
  // switch fail for half a second.
  virtual void FailPowerSwitch(bool fail) = 0;
  virtual bool IsAttached() const = 0;
  // In the hands or the "Headgear" slot of a person up the hierarchy, or
  // a held weapon's.
  virtual bool IsHeldByPerson() const = 0;
  // Every entity inside the item makes its light sources again.
  virtual void RefreshContentLights() = 0;
};

// The class tests. The stand-in knows none of the classes.
class ScriptWorldObjectClasses {
 public:
  virtual ~ScriptWorldObjectClasses() = default;
  virtual ScriptLightPoint* AsLightPoint(Object&) { return nullptr; }
  virtual ScriptStreetLamp* AsStreetLamp(Object&) { return nullptr; }
  virtual ScriptFireplace* AsFireplace(Object&) { return nullptr; }
  virtual ScriptFlagCarrier* AsFlagCarrier(Object&) { return nullptr; }
  virtual ScriptDoors* AsDoors(Object&) { return nullptr; }
  virtual ScriptParticleSource* AsParticleSource(Object&) { return nullptr; }
  virtual ScriptInventoryItem* AsInventoryItem(Object&) { return nullptr; }
};

// The installed class tests (never null); null installs the stand-in
// again. Returns the previous.
ScriptWorldObjectClasses& TheScriptWorldObjectClasses();
ScriptWorldObjectClasses* InstallScriptWorldObjectClasses(ScriptWorldObjectClasses* classes);
