#pragma once
// What the game's commands need of the world objects a script value refers
// to, while the object classes live in layers that do not exist yet: the
// object as the handlers see it (its position), the class test that narrows
// it to an AI entity, and the entity's side and commanding brain. Until the
// objects' layer installs its classes every object value converts to null
// (the stand-in says so once in the report log).

#include <cstdint>

#include "core/math/vector3.h"

class GameValue;
class ScriptEntityAI;
class ScriptObject;
class ScriptPerson;

// An AI brain as the side query reads it. The stand-in brain of every
// entity until the AI exists: alive (life state 0), not captive, and the
// entity's own.
class ScriptBrain {
 public:
  virtual ~ScriptBrain() = default;
  virtual int32_t LifeState() const { return 0; }
  virtual int32_t CaptiveNumber() const { return 0; }
  // The person the brain belongs to; null for the entity that asked.
  virtual ScriptEntityAI* Person() const { return nullptr; }
};

// A world object of any class.
class ScriptGameObject {
 public:
  virtual ~ScriptGameObject() = default;
  // The position of the object's current visual state, in engine order
  // (x, up, north).
  virtual Vector3 VisualPosition() const = 0;
  // Null for an object of another class.
  virtual ScriptEntityAI* CastToEntityAI() { return nullptr; }
  // Shows or hides the object's engine entity (its visibility flag, the
  // children left alone); false for an object that is no entity.
  virtual bool SetEntityVisible(bool) { return false; }
  // The object's own variable, the name as given; an object without
  // variables ignores it.
  virtual void SetVariable(const char* name, const GameValue& value) {}
};

class ScriptEntityAI : public ScriptGameObject {
 public:
  ScriptEntityAI* CastToEntityAI() override { return this; }
  // The destroyed flag; damage alone does not set it.
  virtual bool IsDestroyed() const = 0;
  // The entity's own side number.
  virtual int32_t GetSideNumber() const = 0;
  // The brain that commands the entity (its own, or the one of the unit
  // that commands a vehicle); null for none.
  virtual const ScriptBrain* GetCommandingBrain() const;
  // Null for an entity that is no person.
  virtual ScriptPerson* CastToPerson() { return nullptr; }
  // The entity's economy record made on demand from its type name (none
  // without a central economy), its remaining lifetime set back to its
  // economy type's.
  virtual void ResetEconomyLifetime() {}
};

// The two ids of a person's storage record, in the order its death record
// takes them.
struct PersonStorageIds {
  int32_t a = 0;
  int32_t b = 0;
};

class ScriptPerson : public ScriptEntityAI {
 public:
  ScriptPerson* CastToPerson() override { return this; }
  virtual PersonStorageIds& StorageIds() = 0;
  // The person the local player plays (never on the dedicated server).
  virtual bool IsLocalPlayersPerson() const { return false; }
};

// The seam.
class ScriptObjectClasses {
 public:
  virtual ~ScriptObjectClasses() = default;
  // The object behind a script value's object; the stand-in has none.
  virtual ScriptGameObject* AsGameObject(ScriptObject& object);
};

// The installed seam; never null. Installing null puts the stand-in back;
// returns the previous one.
ScriptObjectClasses& TheScriptObjectClasses();
ScriptObjectClasses* InstallScriptObjectClasses(ScriptObjectClasses* classes);
