#pragma once
// What a World save reaches beyond the World: the running mission (its
// files, its description and its addons, which the missions layer above
// the World loads), the folder saved games lie in, and the factory of the
// entities a save names by "type" and "shape". The stand-in knows no
// mission (nothing is written, nothing loaded, no save folder) and makes
// entities through the World's creation path of entities without AI.

#include <string>

#include "core/containers/auto_array.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"

class AmbientController;
class Entity;
class ParamArchive;
class World;

struct SavedMissionFiles {
  bool userMission = false;
  RString directory;
  RString subdirectory;
  RString mission;
  RString missionParameters;
  RString missionDisplayName;
};

class WorldSaveServices {
 public:
  virtual ~WorldSaveServices() = default;
  virtual SavedMissionFiles MissionFiles() const { return {}; }
  // Pass 1: the mission kind and directory set (without a reset), the
  // mission's description loaded for the world's short name, and the
  // mission proper (networked: the mode at load is the networked game's).
  virtual void LoadMission(const SavedMissionFiles& files, const std::string& worldShortName, bool networked) {}
  // Reports the addons of the list the configuration does not have.
  virtual void CheckMissionAddons(const AutoArray<RString>& addons) {}
  // The save folder of the current mission or campaign; empty for none.
  virtual std::string SaveDirectory() const { return {}; }
  // A new entity for a saved item, given the World's next object id; null
  // when the type is not one that can be made.
  virtual Ref<Entity> CreateEntity(World& world, const char* type, const char* shape);
};
WorldSaveServices& TheWorldSaveServices();
// Installing null puts the stand-in back; returns the previous one.
WorldSaveServices* InstallWorldSaveServices(WorldSaveServices* services);

// The version a World save is written with: every entry is written from it
// on.
inline constexpr int32_t kWorldSaveVersion = 22;
// The application version a save carries and a load requires.
inline constexpr int32_t kSaveAppVersionMajor = 0;
inline constexpr int32_t kSaveAppVersionMinor = 62;

// A saved game that could not be opened.
struct FailedSaveFile {
  RString folder;
  RString file;
  RString displayName;
  bool flag = false;
};

// What finds an ambient-life area of the World's manager by its name, as
// the controller of the creatures it spawned (an area is one); the stand-in
// asks the process's World's ambient-life manager (empty on the server).
class AmbLifeAreaLookup {
 public:
  virtual ~AmbLifeAreaLookup() = default;
  virtual AmbientController* Find(const char* name) const { return nullptr; }
};
const AmbLifeAreaLookup& TheAmbLifeAreaLookup();
// Installing null puts the stand-in back; returns the previous one.
const AmbLifeAreaLookup* InstallAmbLifeAreaLookup(const AmbLifeAreaLookup* lookup);
// The area named by the class's "name"; null when the entry, the manager
// or the area is missing.
AmbientController* LoadAmbLifeAreaRef(ParamArchive& archive);

// Counting for the progress estimate; a loading archive is read only, a
// missing class counts 0. "Vehicles" of the named list, the sum over the
// four lists of a distributed one, the named array, and the Landscape's
// "Objects".
int32_t CountSavedListItems(ParamArchive& archive, const char* name);
int32_t CountSavedDistributedItems(ParamArchive& archive, const char* name);
int32_t CountSavedArrayItems(ParamArchive& archive, const char* name);
int32_t CountSavedLandscapeObjects(ParamArchive& archive);
