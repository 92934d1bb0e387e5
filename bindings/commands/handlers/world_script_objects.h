#pragma once
// Script values of the world's own objects. Each world object a script
// reaches gets one script object of its own, made on first use and kept
// while the world object lives, so every value of one object refers to the
// same thing (they compare equal) and every value reads as gone once the
// object is destroyed. An AI entity's script variables are the entity's
// own, so its stored record keeps what scripts set.

#include <memory>

#include "bindings/commands/values/script_object_classes.h"
#include "world/world_mission_entities.h"

class Entity;
class EntityAI;
class GameValue;
class GameVarSpace;
class Object;

// An OBJECT value for the object; the null object value for null.
GameValue GameValueFromWorldObject(Object* object);
// The world object behind an OBJECT value; null for any other value, the
// null object and an object that is gone.
Object* GameValueToWorldObject(const GameValue& value);
// The AI entity a value stands for; null for any other value.
EntityAI* GameValueToWorldEntityAI(const GameValue& value);
// The object as an entity or an AI entity, by its class test; null for
// null and for an object of another class.
Entity* AsWorldEntity(Object* object);
const Entity* AsWorldEntity(const Object* object);
EntityAI* AsWorldEntityAI(Object* object);
const EntityAI* AsWorldEntityAI(const Object* object);
// The script variables of an AI entity (made on first use); null for an
// object of another class.
GameVarSpace* WorldObjectVariables(Object& object);

// What the installed WorldScriptObjects made is let go of (ForgetAll);
// nothing when another finder is installed.
void ForgetWorldScriptObjects();

// Finds world objects behind script values while it is installed; puts the
// previous finder back when it goes, and forgets the script objects made.
class WorldScriptObjects final : public ScriptObjectClasses {
 public:
  WorldScriptObjects();
  ~WorldScriptObjects() override;
  WorldScriptObjects(const WorldScriptObjects&) = delete;
  WorldScriptObjects& operator=(const WorldScriptObjects&) = delete;

  ScriptGameObject* AsGameObject(ScriptObject& object) override;
  // The script object of the world object, made on first use.
  ScriptObject& ScriptObjectFor(Object& object);
  // An OBJECT value of the script object for the world object.
  GameValue ValueFor(Object& object);
  // Lets go of every script object made, for when the world's objects go:
  // each keeps its object's link tracker, so one kept past the objects is a
  // link never released. A script value still held keeps its own; a later
  // use makes a new one (the variables of the old are not carried over).
  void ForgetAll();

 private:
  ScriptObjectClasses* previous_;
  std::unique_ptr<class WorldScriptObjectMap> map_;
};

// The World's mission start makes its objects' script values (`this` of an
// init statement, named mission vehicles) here while it is installed; the
// mission-start hooks stay with the one installed before.
class MissionObjectValues final : public WorldMissionEntities {
 public:
  MissionObjectValues() : previous_(InstallWorldMissionEntities(this)) {}
  ~MissionObjectValues() override { InstallWorldMissionEntities(previous_); }
  MissionObjectValues(const MissionObjectValues&) = delete;
  MissionObjectValues& operator=(const MissionObjectValues&) = delete;

  GameValue ObjectValue(Object* object) override;
  void OnMissionStart(Entity& entity) override;

 private:
  WorldMissionEntities* previous_;
};
