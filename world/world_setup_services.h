#pragma once
// The neighbours a world set-up hands the new world to and whose answers it
// does not use: the weather, the action types,
// the terrain description's consumer, the in-game user
// interface, the post-process effects' settings and fade materials, the
// mission's event handlers and the ragdoll definitions. The stand-in does
// nothing (it has no ragdoll loader) and says so once per step.

#include <cstdint>
#include <memory>

#include "world/abstract_ui.h"

class Landscape;
class ParamEntry;
struct PostProcessSlot;
struct ArcadeIntel;

class WorldSetupServices {
 public:
  virtual ~WorldSetupServices() = default;
  // The Landscape's weather without rain and with the start wind, and then
  // from the world class's "startWeather", "forecastWeather" and related
  // keys.
  virtual void ResetWeather(Landscape& landscape);
  virtual void InitWeatherFromWorldClass(Landscape& landscape, const ParamEntry& worldClass);
  // The eye's adaptation to light cut to its target.
  virtual void CutEyeAccommodation() {}
  // The table of action types read from "CfgActions".
  virtual void LoadActionTypes(const ParamEntry* actions);
  // The scene camera reset.
  virtual void ResetCamera() {}
  // The landscape's terrain description (its elevation offset set) given
  // to its terrain-data consumer.
  virtual void ApplyTerrainDescription(Landscape& landscape, float elevationOffset) {}
  // An integer setting of the effect bound to a post-process slot of
  // camera 0.
  virtual void SetPostProcessSetting(Landscape& landscape, int32_t slot, int32_t value) {}
  // A post-process fade's material from its file, into the fade's slot.
  virtual void LoadFadeMaterial(int32_t fade, const char* fileName, PostProcessSlot& slot);
  // The one in-game UI; the stand-in answers as a process without a HUD.
  virtual std::unique_ptr<AbstractUI> MakeInGameUI();
  // The textures released (all of them in a deep switch) and the
  // allocators' caches flushed.
  virtual void ReleaseCaches(bool deep) {}
  // Whether the storage back end runs: it keeps the area flags then.
  virtual bool StorageRunning() { return false; }
  // The script module of the World's entities, made without a mission.
  virtual void EnsureEntitiesScript() {}
  // The weather reset and set from a mission's intel: its start and
  // forecast overcast and fog, the change spread over 1800 s, and a random
  // start wind of at least 0.1 m/s.
  virtual void InitWeatherFromIntel(Landscape& landscape, const ArcadeIntel& intel);
  // The drawing engine's camera shakes dropped.
  virtual void ClearCameraShakes() {}
  // The radio's receiving transmitters, their subscribed frequencies and
  // the public-address receivers emptied; none exist without the radio.
  virtual void ClearTransmitterLists() {}
  // What a finished load releases: the human moves-type banks, the texture
  // and shape banks' unused entries, the script-set environment sound; and
  // the drawing engine's notice that a load finished.
  virtual void ClearHumanMovesTypes() {}
  virtual void ReleaseUnusedTexturesAndShapes() {}
  // The drawing engine's cached resources made again after a load.
  virtual void RefreshDrawingCaches() {}
  virtual void ClearEnvironmentSoundOverride() {}
  virtual void NotifyLoadFinished() {}
  // Whether a ragdoll loader exists, and its load of a definition file:
  // the physics manager's, when there is one.
  virtual bool HasRagdollLoader();
  virtual bool LoadRagdolls(const char* fileName);
};

WorldSetupServices& TheWorldSetupServices();
WorldSetupServices* InstallWorldSetupServices(WorldSetupServices* services);
