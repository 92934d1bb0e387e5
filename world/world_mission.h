#pragma once
// A loaded mission as the World sees it, the placeholder mission a server
// runs before it loads one, and the process's current mission.

#include <cstdint>
#include <memory>

#include "core/containers/auto_array.h"
#include "core/strings/rstring.h"
#include "missions/records/arcade_intel.h"
#include "objects/object_link.h"

// An entity a mission created with the init statement it is to run.
// The link reads null once the entity is gone.
struct VehicleInit {
  ObjectLink entity;
  RString statement;
};

class IMission {
 public:
  virtual int32_t GetId() const = 0;
  virtual ArcadeIntel GetIntel() const = 0;
  // Creates the mission's entities for the game mode, appending one record
  // for each.
  virtual void CreateVehicles(AutoArray<VehicleInit>& inits, int32_t mode) = 0;
  // Has the World preload the mission's addons for that world.
  virtual void PreloadAddons(RString worldName) = 0;
  virtual void SetMode(int32_t mode) = 0;
  // Appends the mission's markers to the process's marker list.
  virtual void AddMarkers() = 0;
  virtual AutoArray<RString> GetAddons() const = 0;
  virtual bool Load(const char* path, const char* className) = 0;
  virtual bool IsEmpty() const = 0;
  // Reads and checks the mission file's addon list; false when addons are
  // missing.
  virtual bool ReadAddons(const char* path, const AutoArray<RString>& definitions) = 0;
  virtual ~IMission() = default;
};

// The mission of a server that has loaded none: no data, and every
// operation answers nothing but its intel.
class DummyMission final : public IMission {
 public:
  int32_t GetId() const override { return 0; }
  // The defaults of the world being played (TheGameGlobals' world name).
  ArcadeIntel GetIntel() const override;
  void CreateVehicles(AutoArray<VehicleInit>&, int32_t) override {}
  void PreloadAddons(RString) override {}
  // Stores the mode in the World; the intel is not applied, so the date the
  // mission cycle set stays.
  void SetMode(int32_t mode) override;
  void AddMarkers() override {}
  AutoArray<RString> GetAddons() const override { return {}; }
  bool Load(const char*, const char*) override { return false; }
  bool IsEmpty() const override { return true; }
  bool ReadAddons(const char*, const AutoArray<RString>&) override { return true; }
};

// The current mission; a DummyMission until another is installed.
IMission& CurrentMission();
// Makes the mission current and deletes the previous one; installing the
// current mission again deletes nothing.
void InstallCurrentMission(std::unique_ptr<IMission> mission);
