#pragma once
// What entities ask of the World: its lists' clean-up queues and list
// codes, the array of entities to put back into simulation and the queue
// of disabled ones, frame listeners, the prepared area and area requests,
// the object view distance, the scene camera, the animal list and the game
// time. The World implements it and installs itself; until then the
// stand-in has no lists (code 5 for none, 0 for any list), counts every
// area as prepared, sees 900 m, has no camera, drops what it is handed and
// says once in the report log that there is no World behind entities.

#include <cstdint>

#include "banks/streams/load_save_error.h"
#include "core/math/grid_rect.h"
#include "core/math/vector3.h"
#include "core/strings/rstring.h"
#include "core/time.h"
#include "entities/target_categories.h"

class Entity;
class EntityType;
class EntityList;
class GameDataNamespace;
class Object;
class ParamArchive;
class AmbientController;
class TargetMinimal;

// A rectangle of cells kept in use as they become ready: the cells known to
// be in use (done, always inside the window), the cells that should be, and
// the next cell to take, walking the window row by row. Cells of the window
// outside the done rectangle that lie before the cursor are in use as well.
struct CellWindowState {
  GridRect done;
  GridRect window;
  int32_t cursorX = 0;
  int32_t cursorZ = 0;
};

// The cells an entity waits for (an empty rectangle withdraws the request),
// with the cells the World holds in use for it so far.
struct AreaRequest {
  GridRect rect;
  CellWindowState cells;
};

// The World's places a received entity is put into by its list code.
enum class EntityWorldList : uint8_t {
  Vehicles,
  Animals,
  Cloudlets,
  FastVehicles,
  OutVehicles,
  // The landscape's object grid and the World's static sets.
  Static,
  SlowVehicles,
  // The second entity array, also in the object grid.
  Secondary,
};

// What the World calls once per frame.
class EntityFrameListener {
 public:
  virtual ~EntityFrameListener() = default;
  virtual void OnFrame() = 0;
};

// The camera's switch between view types (0 internal, 1 gunner, 2
// external, 3 group) as the World keeps it.
struct CameraSwitch {
  int32_t oldType = 0;
  int32_t newType = 0;
  float progress = 1.0f;  // 0 at the old type, 1 at the new
};

class EntityWorld {
 public:
  virtual ~EntityWorld() = default;

  // The world's target-category table ("setTargetCategory", entity types).
  TargetCategories& GetTargetCategories() { return targetCategories_; }

  // The list code the vehicle messages carry: 5 for null, 1 the animal
  // lists, 4 the fast list, 6 the slow ones, 0 the others.
  virtual int32_t GetListType(const EntityList* list) const = 0;
  // The list's clean-up queue; an entity already queued is not added again.
  virtual void QueueMoveOutOrDelete(EntityList& list, Entity& entity) = 0;
  // The queue of disabled entities the World releases or re-files.
  virtual void QueueDisabled(Entity& entity) = 0;
  // The entities to put back into simulation.
  virtual void QueueReenable(Entity& entity) = 0;
  // A sleeping entity that no list holds leaves its sleeping set.
  virtual void MoveSleepingItemOut(Entity& entity) = 0;
  virtual void AddFrameListener(EntityFrameListener& listener) = 0;
  virtual void RemoveFrameListener(EntityFrameListener& listener) = 0;
  virtual void AddAnimal(Entity& entity) = 0;

  // The object-grid cells within radius of the position (the landscape
  // widens the radius by its own margin and clamps to the grid).
  virtual GridRect ObjectGridRange(float x, float z, float radius) const = 0;
  // The grid size in cells, for clamping a request.
  virtual int32_t GridSize() const = 0;
  virtual bool IsAreaPrepared(const GridRect& rect, bool strict) const = 0;
  // Registers (an empty rectangle withdraws) the request; whether every
  // cell of it has its objects loaded.
  virtual bool RequestArea(AreaRequest& request) = 0;

  virtual float GetObjectViewDistance() const = 0;
  virtual Object* GetCameraObject() const = 0;
  // The camera's current switch; the stand-in shows the inside view with
  // no switch running.
  virtual CameraSwitch GetCameraSwitch() const { return {}; }
  // The entity the player of this process controls; null for none (the
  // dedicated server's World has none until a player takes one).
  virtual const Entity* GetRealPlayer() const { return nullptr; }
  // A player took the person: the World's record of the player's entity
  // follows it.
  virtual void RecordPlayerPerson(int32_t player, Entity& person) {}
  virtual Time GetGameTime() const = 0;
  // Where the conditions of user actions are compiled (null: the
  // interpreter's default namespace).
  virtual GameDataNamespace* GetMissionNamespace() const = 0;
  // Where configuration scripts of entities run (null: the interpreter's
  // default namespace).
  virtual GameDataNamespace* GetObjectScriptNamespace() const { return nullptr; }
  // A new entity of the class (no reference for the caller; null when
  // nothing is made): the World gives it its object id, the stand-in
  // makes it through the program's type bank alone.
  virtual Object* NewVehicle(const char* className);
  // Files an entity a creation message made; the stand-in drops it.
  virtual void AddNetworkEntity(Entity& entity, EntityWorldList list) {}
  // An entity its parent carried out of the lists goes back into the slow
  // lists; the stand-in drops it.
  virtual void ReturnCarriedEntity(Entity& entity) { AddNetworkEntity(entity, EntityWorldList::SlowVehicles); }
  // Binds a read-only variable of the mission namespace to the entity;
  // false when a variable of that name exists or there is no namespace.
  virtual bool BindEntityVariable(const RString& name, Entity& entity) { return false; }
  // The type of the internal entities that step other entities'
  // animations; null gives the entities' own internal one.
  virtual EntityType* GetAnimatorType() const { return nullptr; }
  // The landscape's extent in metres from the origin; false without one.
  virtual bool GetLandscapeSize(float& sizeX, float& sizeZ) const { return false; }
  // The ambient-life controller a saved entity's "ambient" class names,
  // kept by the ambient-life layer; null without one.
  virtual AmbientController* RestoreAmbientController(ParamArchive& stored) { return nullptr; }
  // The one exact target the World keeps for the object of that id (made
  // on first demand, for entities only); null when the World holds no such
  // object, or it is no entity, and with no World behind entities.
  virtual TargetMinimal* GetMinimalTarget(int64_t objectId) { return nullptr; }

  // What the script cameras ask of the World's view (nothing to do, and
  // ready at once, in the stand-in): a camera's jump cut, which drops the
  // Scene's per-camera lists and gives the World's camera-cut notice; the
  // Scene's draw lists emptied for a field-of-view jump; one step of
  // loading the scene around a view ahead, true once it is ready; and the
  // automatic focus distance along a ray.
  virtual void OnCameraCut() {}
  virtual void ClearSceneDrawObjects() {}
  virtual bool PreloadView(const Vector3& position, const Vector3& direction, float fov) {
    return true;
  }
  virtual float AutoFocusDistance(const Vector3& position, const Vector3& direction) const {
    return 100.0f;
  }

 private:
  TargetCategories targetCategories_;
};

// The installed World, or the stand-in; never null.
EntityWorld& CurrentEntityWorld();
// Installing null goes back to the stand-in.
void InstallEntityWorld(EntityWorld* world);

// The controller that drives an ambient creature: it may end the entity's
// life each step and is told when the entity is deleted.
class AmbientController {
 public:
  virtual ~AmbientController() = default;
  // The entity is driven by this controller from now on.
  virtual void OnAttach(Entity& entity) {}
  virtual bool MayLive(Entity& entity, Object* camera) { return true; }
  virtual void OnDelete(Entity& entity, Object* camera) {}
  // How strongly the entity should move away from the camera, 0 to 1 (a
  // flying creature's autopilot steers away in proportion above 0.0001).
  virtual float LeaveFactor(const Entity& entity, const Object* camera) { return 0.0f; }
  // Writes what names the controller again on load.
  virtual LSError Serialize(ParamArchive& archive) { return LSOK; }
};
