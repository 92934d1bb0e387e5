#pragma once
// What the object commands ask of layers that are not there yet: the crew
// seats of vehicles, the entities' animation sources, the navigation mesh,
// an AI entity's replaceable textures and materials, a person's inventory,
// the shots of ammunition types and what a script's move tells beyond the
// transform. Each stand-in answers "not present" (no seat, no source, no
// mesh, no slot, nothing to remove, no shot, nobody to tell) and says so
// once in the report log.

#include <cstdint>

#include "core/math/matrix4.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"

class Entity;
class EntityAI;
class Object;

class ScriptCrewSeats {
 public:
  virtual ~ScriptCrewSeats() = default;
  // The vehicle whose seat the person sits in; null when it sits nowhere.
  virtual Object* VehicleOf(Object& person);
  // Takes the person out of its seat (driver, commander, gunner or cargo,
  // whichever it holds) to the transform; its brain no longer counts as in
  // a vehicle.
  virtual void GetOut(Object& vehicle, Object& person, const Matrix4& transform) {}
  // Switches the vehicle's copilot on or off; off also takes the control
  // back from the copilot.
  virtual void EnableCopilot(Object& vehicle, bool enable);
};

class ScriptAnimationSources {
 public:
  virtual ~ScriptAnimationSources() = default;
  // Sets every animation source of the name.
  virtual void SetPhase(Entity& entity, const RString& name, float phase);
  // The phase of the first source of the name; 0 without one.
  virtual float Phase(const Entity& entity, const RString& name) { return 0.0f; }
  // The index of the model animation of the name; -1 without one.
  virtual int32_t ModelAnimation(const Entity& entity, const RString& name) { return -1; }
};

class ScriptNavigationMesh {
 public:
  virtual ~ScriptNavigationMesh() = default;
  // Whether the world has a navigation mesh.
  virtual bool Present();
  // A door of the entity moves: the animation by its index.
  virtual void OnDoorAnimation(const Vector3& position, int32_t animation, Entity& entity) {}
  // The object moved or turned where the mesh may have to follow.
  virtual void UpdateAround(Object& object) {}
};

class ScriptObjectSlots {
 public:
  virtual ~ScriptObjectSlots() = default;
  // The replaceable texture and material slots of the entity's type.
  virtual int32_t TextureSlots(const EntityAI& entity);
  virtual int32_t MaterialSlots(const EntityAI& entity) { return 0; }
  // The texture (through the texture bank) or material (an empty name
  // clears it) of one slot in range.
  virtual void SetTexture(EntityAI& entity, int32_t index, const RString& name) {}
  virtual void SetMaterial(EntityAI& entity, int32_t index, const RString& name) {}
};

class ScriptPersonInventory {
 public:
  virtual ~ScriptPersonInventory() = default;
  // Destroys every item of the person's cargo that has no type or carries
  // any of the type flags 0x1e0000.
  virtual void RemoveAllItems(Object& person);
};

class ScriptShots {
 public:
  virtual ~ScriptShots() = default;
  // The shot of the ammunition type of the name, made by its simulation
  // kind and not yet in the World; null when the name is no ammunition
  // type or its simulation makes no shot.
  virtual Ref<Object> CreateForAmmo(const RString& ammoName);
};

// What a script's move or turn tells beyond the transform: the AI entity's
// placement time, a person's grace from landing damage and its time mark,
// the scene's shadow cache, and the entity's inventory location.
class ScriptMoveNotices {
 public:
  virtual ~ScriptMoveNotices() = default;
  // The entity was placed or turned by a script: its placement time is now.
  virtual void StampPlacementTime(EntityAI& entity);
  // Whether the entity's type lets it fall when put above the surface
  // (every type but a vehicle type that says otherwise).
  virtual bool MayFall(const EntityAI& entity) const { return true; }
  // A person moved by a script takes no landing damage for the seconds.
  virtual void SetTimeStamp(Object& person, float seconds) {}
  // A person given a velocity: its time mark at least the seconds ahead of
  // its clock.
  virtual void ExtendTimeMark(Object& person, float seconds) {}
  // The terrain-split shapes the scene's shadow cache keeps for the object.
  virtual void ForgetObject(Object& object) {}
  // The entity's current inventory location becomes the ground at the
  // transform; on the server the move is announced to the clients.
  virtual void SetGroundLocation(EntityAI& entity, const Matrix4& transform) {}
};

// The installed seams; never null. Installing null puts the stand-in back;
// each returns the previous one.
ScriptCrewSeats& TheScriptCrewSeats();
ScriptCrewSeats* InstallScriptCrewSeats(ScriptCrewSeats* seats);
ScriptAnimationSources& TheScriptAnimationSources();
ScriptAnimationSources* InstallScriptAnimationSources(ScriptAnimationSources* sources);
ScriptNavigationMesh& TheScriptNavigationMesh();
ScriptNavigationMesh* InstallScriptNavigationMesh(ScriptNavigationMesh* mesh);
ScriptObjectSlots& TheScriptObjectSlots();
ScriptObjectSlots* InstallScriptObjectSlots(ScriptObjectSlots* slots);
ScriptPersonInventory& TheScriptPersonInventory();
ScriptPersonInventory* InstallScriptPersonInventory(ScriptPersonInventory* inventory);
ScriptShots& TheScriptShots();
ScriptShots* InstallScriptShots(ScriptShots* shots);
ScriptMoveNotices& TheScriptMoveNotices();
ScriptMoveNotices* InstallScriptMoveNotices(ScriptMoveNotices* notices);
