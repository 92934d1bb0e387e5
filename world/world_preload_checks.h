#pragma once
// What the preload checks and the player-status screen of the World ask of
// a game client's drawing side and user interface. A dedicated server
// draws nothing and has no user interface, so its stand-in answers "ready"
// and holds no screen; a game client (or a test) installs its own.

#include <string>

#include "core/math/vector3.h"

class Entity;
class Landscape;
class LODShape;

// The user interface manager as the World reaches it: its per-frame update
// (which steps the interface's per-frame items) and its player-status
// screen.
class WorldUserInterface {
 public:
  virtual ~WorldUserInterface() = default;
  virtual void Simulate(float deltaT) = 0;
  virtual bool HasPlayerStatus() = 0;
  // Made and shown when missing.
  virtual void CreatePlayerStatus() = 0;
  // The screen deleted and the manager's pointer to it cleared.
  virtual void DeletePlayerStatus() = 0;
  // The screen's answers when it follows a position or is given values.
  virtual bool ShowPlayerStatusAt(const Vector3& position) = 0;
  virtual bool ShowPlayerStatus(float first, float second, float third, const std::string& firstText,
                                const std::string& secondText) = 0;
};

class ClientPreloadServices {
 public:
  virtual ~ClientPreloadServices() = default;
  virtual bool IsDedicatedServer() { return true; }
  // The scene camera's position; false when there is no scene camera.
  virtual bool SceneCameraPosition(Vector3& position) { return false; }
  // The scene's terrain detail level and the visibility settings' object
  // view distance, view distance and near distance, metres.
  virtual int TerrainDetailLevel() { return 0; }
  virtual float ObjectViewDistance() { return 0.0f; }
  virtual float ViewDistance() { return 0.0f; }
  virtual float NearDistance() { return 0.0f; }
  // The free-on-demand memory pass with the World's limits.
  virtual void FreeOnDemandMemory() {}
  // The camera entity's readiness, which the World works out from these:
  // the level of the model the scene would draw the entity with (negative:
  // none), and whether that loaded level has no texture still waiting (the
  // model told whether the level is ready, so that it keeps it loaded).
  virtual int DrawnLevel(Entity& entity, LODShape& model) { return -1; }
  virtual bool LevelTexturesReady(LODShape& model, int level) { return true; }
  // A full AI entity's current weapon for its brain's unit preloaded:
  // whether it is ready (true for any other entity).
  virtual bool PreloadCurrentWeapon(Entity& cameraEntity) { return true; }
  // The unit of the camera entity's brain when it is an entity of its own
  // (null: none), the model the camera entity names for that unit (null:
  // none), and the unit's own preload test.
  virtual Entity* BrainUnitEntity(Entity& cameraEntity) { return nullptr; }
  virtual LODShape* ModelForUnit(Entity& cameraEntity, Entity& unit) { return nullptr; }
  virtual bool UnitPreloaded(Entity& unit) { return true; }
  // The Landscape's preload of the data within the distance (metres) in
  // the budget (seconds), and whether its own preload has finished.
  virtual bool PreloadLandscapeAt(Landscape& landscape, const Vector3& position, float distance, float budget);
  virtual bool LandscapePreloadFinished(Landscape& landscape) { return true; }
  // The position of the unit of the camera entity's brain; false without.
  virtual bool CameraUnitPosition(Entity& cameraEntity, Vector3& position) { return false; }
  // The changed game options applied to the camera entity's brain unit
  // through the entity's option hook, when it is a full AI entity.
  virtual void ApplyOptionToUnit(Entity& cameraEntity) {}
  // The user interface manager; null when there is none.
  virtual WorldUserInterface* UserInterface() { return nullptr; }
};

// The installed services; never null.
ClientPreloadServices& TheClientPreloadServices();
// Installs one (null: the server's stand-in again) and returns the previous.
ClientPreloadServices* InstallClientPreloadServices(ClientPreloadServices* services);
