// The World's set-up for a world: its start-up, the switch to another
// world, the world class's settings and date, and the set-up on a loaded
// landscape of its sky, sounds, post-process effects and interface.

#include <strings.h>

#include <array>
#include <cstring>

#include "app/freeze_watchdog.h"
#include "config/global_config.h"
#include "config/param_class.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "core/diagnostics.h"
#include "core/strings/c_string.h"
#include "entities/vehicle_type_bank.h"
#include "landscape/landscape.h"
#include "landscape/landscape_start_up.h"
#include "models/shape_bank.h"
#include "objects/sound_scene.h"
#include "platform/path_resolver.h"
#include "world/game_globals.h"
#include "world/world.h"
#include "world/world_ai.h"
#include "world/world_file_names.h"
#include "world/world_navigation.h"
#include "world/world_network.h"
#include "world/world_progress.h"
#include "world/world_scene.h"

namespace {

// A switch may load a whole terrain: the watchdog waits a quarter of an
// hour before it counts the main thread as frozen.
constexpr int kSwitchWatchdogMs = 900000;
// Every eleventh switch releases every texture, not only unused ones.
constexpr int32_t kSwitchesPerDeepSwitch = 10;
// The AI's spatial map is made of cells of this size, metres.
constexpr float kSpatialMapCell = 200.0f;

// One effect to bind in InitLandscape: the slot it takes on camera 0, the effect's name and its
// material file. The slot is stored rather than taken from the table position, because the table
// leaves a gap at 1.
struct PostProcessBinding {
  int32_t slot;
  const char* effect;
  const char* material;
};

// Slot 1 of camera 0 is left to its own owner.
constexpr std::array<PostProcessBinding, 17> kPostProcessBindings = {{
    {0, "SSAOEffect", "graphics/materials/postprocess/ssao.emat"},
    {2, "CloudsEffect", "graphics/materials/postprocess/sky_weather_cloud.emat"},
    {3, "DepthOfFieldEffect", "graphics/materials/postprocess/depthoffieldTest2.emat"},
    {4, "RotBlurEffect", "graphics/materials/postprocess/rotblur.emat"},
    {5, "GodRaysEffect", "graphics/materials/postprocess/godrayssun.emat"},
    {6, "RainEffect", "graphics/materials/postprocess/rain.emat"},
    {7, "FilmGrainEffect", "graphics/materials/postprocess/filmgrainDistort.emat"},
    {8, "RadialBlurEffect", "graphics/materials/postprocess/radialblur.emat"},
    {9, "ChromAberEffect", "graphics/materials/postprocess/chromaber.emat"},
    {10, "WetDistortEffect", "graphics/materials/postprocess/wetdistort.emat"},
    {11, "DynamicBlurEffect", "graphics/materials/postprocess/dynamicblur.emat"},
    {12, "ColorGradingEffect", "graphics/materials/postprocess/colorgrading.emat"},
    {13, "ColorsEffect", "graphics/materials/postprocess/colors.emat"},
    {14, "GlowEffect", "graphics/materials/postprocess/glow.emat"},
    {15, "FXAAEffect", "graphics/materials/postprocess/fxaa.emat"},
    {16, "SMAAEffect", "graphics/materials/postprocess/smaa.emat"},
    {17, "GaussFilterEffect", "graphics/materials/postprocess/gauss.emat"},
}};

struct PostProcessSetting {
  int32_t slot;
  int32_t value;
};

// Pairs of slot and value, applied in this order once all the bindings are made; {3, 100} goes to
// the slot that holds DepthOfFieldEffect. Each slot named here also has a binding in the table
// above.
constexpr std::array<PostProcessSetting, 8> kPostProcessSettings = {
    {{4, 1}, {5, 2}, {3, 100}, {8, 2}, {9, 2}, {0, 3}, {10, 3}, {11, 3}}};

struct FadeMaterial {
  int32_t fade;
  const char* file;
};

// The fade number, not the position in this list, picks the material slot that is filled: the
// second row fills the slot of fade 5. The files are ones the post-process bindings use as well.
constexpr std::array<FadeMaterial, 6> kFadeMaterials = {{
    {0, "graphics/materials/postprocess/colors.emat"},
    {5, "graphics/materials/postprocess/radialblur.emat"},
    {1, "graphics/materials/postprocess/chromaber.emat"},
    {2, "graphics/materials/postprocess/filmgrainDistort.emat"},
    {3, "graphics/materials/postprocess/wetdistort.emat"},
    {4, "graphics/materials/postprocess/colorgrading.emat"},
}};

// Looks a world up under CfgWorlds. The result is empty for a null or empty name, an unknown one,
// or an entry that is not a class. It does not fall back to DefaultWorld; a caller that wants that
// asks for it.
ParamEntryPtr WorldClass(const char* name) {
  const ParamEntryPtr worlds = GlobalConfig().FindEntry("CfgWorlds");
  if (!worlds || name == nullptr || *name == '\0') return {};
  const ParamEntryPtr world = worlds->FindEntry(name);
  return world && world->IsClass() ? world : ParamEntryPtr();
}

ParamEntryPtr DefaultWorldClass() {
  const ParamEntryPtr worlds = GlobalConfig().FindEntry("CfgWorlds");
  const ParamEntryPtr world = worlds ? worlds->FindEntry("DefaultWorld") : ParamEntryPtr();
  return world && world->IsClass() ? world : ParamEntryPtr();
}

// Null stands alike for a missing owner, a missing member and a member that is a plain value, so
// callers can hand the result straight on as "no such class".
const ParamEntry* ClassMember(const ParamEntryPtr& owner, const char* name) {
  if (!owner) return nullptr;
  const ParamEntryPtr member = owner->FindEntry(name);
  return member && member->IsClass() ? &*member : nullptr;
}

const ParamEntry* GlobalClass(const char* name) {
  const ParamEntryPtr entry = GlobalConfig().FindEntry(name);
  return entry && entry->IsClass() ? &*entry : nullptr;
}

// Lowers a copy, so the config keeps its own spelling: "Data\Sky.PAA" comes back as
// "data\sky.paa". A missing owner, a missing key or a class under that key gives an empty string.
std::string LowerText(const ParamEntryPtr& owner, const char* key) {
  if (!owner) return {};
  const ParamEntryPtr entry = owner->FindEntry(key);
  if (!entry || entry->IsClass()) return {};
  std::string text = entry->GetValueString().CStr();
  StrLwr(text.data());
  return text;
}

// Keeps the text's case, unlike LowerText. Start times, start dates and nav mesh names are read
// through it, and an absent one arrives as an empty string.
std::string ClassTextMember(const ParamEntry& owner, const char* key) {
  const ParamEntryPtr entry = owner.FindEntry(key);
  return entry && !entry->IsClass() ? std::string(entry->GetValueString().CStr()) : std::string();
}

// A plain function, so that its address can also serve as the progress callback in
// InitVehicleTypes.
void Refresh() { TheWorldProgress().Refresh(); }

}  // namespace

// The first set-up, on a landscape that is already loaded. A landscape set earlier is kept;
// otherwise the server's is taken. The world data goes first, so the types and AI parameters are
// in before InitLandscape registers the static entities.
void World::SetupOnLandscape(bool aiGameplay) {
  if (landscape_ == nullptr) landscape_ = ServerLandscape();
  InitWorldData(preloadVehicles_, useNavMesh_, aiGameplay);
  InitLandscape(landscape_);
}

// Loads what does not depend on which world is chosen. Both flags are stored for later:
// useNavMesh_ decides in LoadNavMesh whether a file is named at all, and SetupOnLandscape passes
// the stored values back in here.
void World::InitWorldData(bool preloadVehicles, bool useNavMesh, bool aiGameplayFlag) {
  // 1.
  preloadVehicles_ = preloadVehicles;
  useNavMesh_ = useNavMesh;
  // 2.
  TheWorldNavigation().CreatePathGraphWorld(GlobalClass("PathGraphFilters"));
  // 3.
  WorldAI& ai = TheWorldAI();
  ai.CreateGameplay(aiGameplayFlag);
  ai.LoadParameters(GlobalClass("AIParams"));
  // 4.
  InitVehicleTypes(true, preloadVehicles_);
  // 5.
  Refresh();
  // Has to follow InitVehicleTypes, since the marked targets are looked up in the same vehicle
  // type bank.
  LoadMarkedTargets();
}

// Must run before InitLandscape, which hands geography_.elevationOffset on to the terrain
// description. A world without a "Lighting" class sets a null table, so the table of the world
// before does not stay in use.
void World::ApplyWorldSettings(const ParamEntry& worldClass) {
  geography_.Read(worldClass);
  const ParamEntryPtr lighting = worldClass.FindEntry("Lighting");
  TheWorldScene().SetLightingTable(lighting && lighting->IsClass() ? &*lighting : nullptr);
}

// Moves the World to the named world. When the name resolves to the file already loaded, only
// objects, sounds and caches are renewed and the date is kept; otherwise the landscape is emptied,
// loaded and set up through InitLandscape. Nav mesh, AI, weather and visibility follow in both
// cases, as they depend on the world now in place. A null name is treated as an empty one.
void World::SwitchLandscape(const char* worldName) {
  const char* const name = worldName != nullptr ? worldName : "";
  GameGlobals& globals = TheGameGlobals();
  // The clean-up puts the clocks at their start; a switch that keeps the
  // world keeps the date it had.
  const GameClockRecord clockBefore = globals.clock.ToRecord();
  const GameClockRecord dateClockBefore = globals.dateClock.ToRecord();
  // 1.
  playerTimeCarry_ = 0.0f;
  CurrentSoundScene().Reset();
  TheFreezeCheck().SetTimeout(kSwitchWatchdogMs);
  // 2.
  CleanUp();
  TheWorldScene().Reset();
  // 3.
  if (landscape_ == nullptr) {
    ErrF("No landscape");
    return;
  }
  // 4.
  lastSwitchDeep_ = worldSwitchCount_ >= kSwitchesPerDeepSwitch;
  // Counts 0 to 9 give ten ordinary switches and leave the counter at 10; the next switch is the
  // deep one and starts it at 0 again.
  worldSwitchCount_ = lastSwitchDeep_ ? 0 : worldSwitchCount_ + 1;
  WorldSetupServices& services = TheWorldSetupServices();
  // 5.
  ParamEntryPtr worldClass = WorldClass(name);
  // An unknown world still gets settings, those of DefaultWorld. The fallback holds for this
  // function only: InitLandscape looks the name up again without it and then takes the default
  // date.
  if (!worldClass) worldClass = DefaultWorldClass();
  const ParamEntry* const worldEntry = worldClass ? &*worldClass : nullptr;
  // 6.
  if (worldEntry != nullptr) ApplyWorldSettings(*worldEntry);
  // 7.
  const std::string fileName = GetWorldFileName(name);
  // Compares the files without regard to case, so two spellings of one path count as the same
  // world and save a full terrain load.
  if (strcasecmp(fileName.c_str(), landscape_->WorldFileName().c_str()) == 0) {
    // 8.
    landscape_->UnloadObjects();
    ReloadWorldSounds();
    services.ReleaseCaches(lastSwitchDeep_);
    // Restored only after ReloadWorldSounds, because that runs CleanUp a second time and would put
    // the clocks back to their start again.
    globals.clock.FromRecord(clockBefore);
    globals.dateClock.FromRecord(dateClockBefore);
  } else {
    // 9.1
    landscape_->UnloadObjects();
    // The objects are already unloaded when the world data under them is released. The caches come
    // last, once the landscape has let go of what it held.
    landscape_->ReleaseWorldData();
    landscape_->Clear();
    services.ReleaseCaches(lastSwitchDeep_);
    // 9.2
    if (globals.worldName.CStr() != name) globals.worldName = RString(name);
    // 9.3
    if (landscape_->LoadWorld(fileName.c_str(), worldEntry) == 0) LstF("World %s loaded from %s", name, platform::DisplayPath(fileName).c_str());
    // The world's models are in: the model bank's names are compacted and
    // each model's vertex buffer kind chosen.
    GShapeBank().Optimize();
    // 9.4 The storage back end keeps the area flags once it runs.
    if (!services.StorageRunning()) {
      const std::string areaMap = GetWorldAreaMapName(name);
      // An empty name means there is no area map for this world, and the landscape is left without
      // a load call.
      if (!areaMap.empty()) landscape_->LoadAreaMap(areaMap.c_str());
    }
    // 9.5
    InitLandscape(landscape_);
  }
  // 10.
  if (std::strcmp(globals.missionName.CStr(), "intro") != 0) {
    // Any mission but "intro" starts with fresh AI world state. The old state goes before
    // LoadNavMesh, which ends by telling the AI to use the mesh; the other way round, that would
    // be done to state about to be destroyed. Clients skip the mesh.
    TheWorldAI().DestroyWorldState();
    if (TheWorldNetwork().IsServer() && worldEntry != nullptr) LoadNavMesh(*worldEntry);
  }
  // 11.
  if (worldEntry != nullptr) TheWorldAI().SetSpawnerConfig(*worldEntry);
  // 12.
  globals.visibility.ResetForWorldSwitch();
  // 13.
  landscape_->SimulateWeather(0.0f);
  // 14.
  CallFrameListeners();
  // 15.
  UpdateVisibilityDistances();
  // 16.
  const Scenery& scenery = landscape_->GetScenery();
  // The map's extent is the terrain range times its grid step: a range of 2048 at a step of 7.5
  // gives 15360. Both are read after the load branch, so they describe the world now in place.
  TheWorldAI().RebuildSpatialMap(kSpatialMapCell, static_cast<float>(scenery._terrainRange) * scenery._terrainGrid);
}

// Does more than sounds: it cleans the World up, registers the static entities again, clears the
// ambient life and resets the camera. It is the short counterpart of InitLandscape for a world
// that stays loaded. The world is found by the global world name, and an unknown one loads no
// sounds.
void World::ReloadWorldSounds() {
  CleanUp();
  if (landscape_ != nullptr) landscape_->RegisterStaticEntities();
  const ParamEntryPtr worldClass = WorldClass(TheGameGlobals().worldName.CStr());
  if (worldClass) TheWorldSounds().LoadWorldSounds(landscape_, ClassMember(worldClass, "Sounds"));
  CurrentSoundScene().Reset();
  WorldSetupServices& services = TheWorldSetupServices();
  ambLife_.Clear();
  services.ResetCamera();
}

// Sets the World up on a loaded landscape: date, airports, sky, sounds, effects and interface. The
// global world name must be set beforehand, as the class is looked up by it. Until the member is
// assigned halfway through, the date and airport steps work on landscape_ and not on the argument;
// both callers here pass landscape_ itself, so the two agree.
void World::InitLandscape(Landscape* landscape) {
  ++initLandscapeCount_;
  WorldSetupServices& services = TheWorldSetupServices();
  // 1.
  services.EnsureEntitiesScript();
  // 2.
  CleanUp();
  // 3.
  const ParamEntryPtr worldClass = WorldClass(TheGameGlobals().worldName.CStr());
  if (worldClass) {
    InitDateFromWorldClass(*worldClass);
    Refresh();
    std::vector<Airport>& airports = airports_.Airports();
    airports.clear();
    // The world's own airport always has index 0 and the secondary ones follow in config order:
    // two classes in SecondaryAirports make three airports. Each is filled before the next is
    // appended, so no reference is held while the vector grows.
    LoadAirport(airports.emplace_back(), *worldClass);
    if (const ParamEntry* const secondary = ClassMember(worldClass, "SecondaryAirports")) {
      for (int i = 0; i < secondary->GetEntryCount(); ++i) {
        const ParamEntryPtr member = secondary->GetEntryByIndex(i);
        // Plain values among the secondary airports are passed over and take up no index.
        if (member && member->IsClass()) LoadAirport(airports.emplace_back(), *member);
      }
    }
    airports.shrink_to_fit();
  } else {
    // 4.
    InitDefaultDate();
  }
  // The second half. 1. The sky is always the default world's.
  const ParamEntryPtr defaultWorld = DefaultWorldClass();
  const std::string sky = LowerText(defaultWorld, "skyTexture");
  const std::string skyReflected = LowerText(defaultWorld, "skyTextureR");
  TheWorldScene().LoadCoreData(landscape, sky.c_str(), skyReflected.c_str());
  // 2.
  services.LoadActionTypes(GlobalClass("CfgActions"));
  // 3.
  Refresh();
  Refresh();
  // 4.
  landscape_ = landscape;
  // 5.
  ambLife_.Clear();
  // 6.
  if (worldClass) {
    WorldSounds& sounds = TheWorldSounds();
    sounds.LoadWorldSounds(landscape_, ClassMember(worldClass, "Sounds"));
    Refresh();
    envSoundManager_ = sounds.MakeEnvSoundManager(ClassMember(worldClass, "EnvSounds"));
    Refresh();
  }
  // 7.
  bulletSoundManager_ = TheWorldSounds().MakeBulletSoundManager();
  // 8.
  Refresh();
  if (landscape != nullptr) landscape->RegisterStaticEntities();
  Refresh();
  // 9.
  displayWait_ = false;
  forceMap_ = false;
  if (landscape != nullptr) {
    // 4. and 10.
    services.ApplyTerrainDescription(*landscape, geography_.elevationOffset);
    // 11. A binding that cannot be had is reported by the landscape.
    for (const PostProcessBinding& binding : kPostProcessBindings) {
      // The leading 0 is the camera. All bindings are made before the settings loop below
      // addresses the same slots.
      landscape->SetPostProcessEffect(0, binding.slot, binding.effect, binding.material);
    }
    // 12.
    for (const PostProcessSetting& setting : kPostProcessSettings) {
      services.SetPostProcessSetting(*landscape, setting.slot, setting.value);
    }
  }
  // 13.
  for (const FadeMaterial& fade : kFadeMaterials)
    services.LoadFadeMaterial(fade.fade, fade.file, MaterialSlot(fade.fade));
  // 14.
  if (inGameUI_ == nullptr) inGameUI_ = services.MakeInGameUI();
}

// Puts the camera, eye and weather state at a world's start. The order matters: both clocks get
// the same start date first, then the weather is reset and given the class's values, and only then
// are sun, moon and lighting worked out and the weather handed to the sky.
void World::InitDateFromWorldClass(const ParamEntry& worldClass) {
  // 1.
  lastVisibleRedistribution_ = Time(0);
  lastInvisibleRedistribution_ = Time(0);
  cameraFlag0_ = false;
  cameraFlag1_ = false;
  cameraValue_ = 0.0f;
  eyeAccom_ = 1.0f;
  customEyeAccom_ = -1.0f;
  WorldSetupServices& services = TheWorldSetupServices();
  services.CutEyeAccommodation();
  // 2. to 4.
  const std::string startTime = ClassTextMember(worldClass, "startTime");
  const std::string startDate = ClassTextMember(worldClass, "startDate");
  const WorldStartDate start = ReadStartDate(startDate.c_str(), startTime.c_str());
  GameGlobals& globals = TheGameGlobals();
  globals.clock.SetTime(start.timeOfDay, start.date, start.year);
  globals.dateClock.SetTime(start.timeOfDay, start.date, start.year);
  // 5.
  WorldScene& scene = TheWorldScene();
  if (landscape_ != nullptr) {
    services.ResetWeather(*landscape_);
    // Comes after the reset, which would otherwise wipe the values just read from the world class.
    services.InitWeatherFromWorldClass(*landscape_, worldClass);
    scene.ResetShadowCache(0);
  }
  // 6.
  scene.UpdateSunMoon();
  scene.RecalculateLighting();
  scene.UpdateSunMoon();
  // 7.
  HandWeatherStateToSky();
  // 8.
  ClearMissionEventHandlers();
}

// The counterpart of InitDateFromWorldClass for a world name without a class. It also clears the
// movement borders and the HUD position and target, and the weather is only reset, as there is no
// class to read it from.
void World::InitDefaultDate() {
  cameraFlag0_ = false;
  cameraFlag1_ = false;
  cameraValue_ = 0.0f;
  eyeAccom_ = 1.0f;
  customEyeAccom_ = -1.0f;
  WorldSetupServices& services = TheWorldSetupServices();
  services.CutEyeAccommodation();
  moveMinBorders_ = Vector3();
  moveMaxBorders_ = Vector3();
  movePositionHUD_ = Vector3();
  targetHUD_ = ObjectLink();
  const WorldStartDate start = DefaultStartDate();
  GameGlobals& globals = TheGameGlobals();
  globals.clock.SetTime(start.timeOfDay, start.date, start.year);
  globals.dateClock.SetTime(start.timeOfDay, start.date, start.year);
  if (landscape_ != nullptr) services.ResetWeather(*landscape_);
  WorldScene& scene = TheWorldScene();
  scene.UpdateSunMoon();
  scene.RecalculateLighting();
  scene.UpdateSunMoon();
  HandWeatherStateToSky();
  ClearMissionEventHandlers();
}

void World::LoadAirport(Airport& airport, const ParamEntry& airportClass) const {
  // The lambda captures this local pointer, so it does not need the World itself. The call below
  // is written with :: because this member has the same name and would hide the free function.
  const Landscape* const landscape = landscape_;
  ::LoadAirport(airport, airportClass, [landscape](float x, float z) {
    // Without a landscape every airport point gets height 0.
    return landscape != nullptr ? landscape->SurfaceYOrSeaLevel(x, z) : 0.0f;
  });
}

void World::InitVehicleTypes(bool showProgress, bool preload) {
  // Without progress an empty function is passed instead of Refresh.
  vehicleCategories_.Init(GVehicleTypeBank(), showProgress ? std::function<void()>(&Refresh) : nullptr, preload);
}

void World::LoadMarkedTargets() { markedTargets_.Load(GVehicleTypeBank(), GlobalClass("CfgMarkedTargets")); }

// Makes sure a nav mesh is installed and loads the world's data into it. The settings come from
// the "Navmesh" class when there is one, else from the world class itself. A name equal to the
// last one skips configuring and loading, but the AI is still told to use the mesh, since
// SwitchLandscape has just destroyed its state.
bool World::LoadNavMesh(const ParamEntry& worldClass) {
  WorldNavigation& navigation = TheWorldNavigation();
  // 1.
  if (!navigation.HasNavMesh()) navigation.InstallNavMesh();
  // 2.
  const ParamEntryPtr navmeshEntry = worldClass.FindEntry("Navmesh");
  const ParamEntry* const navmeshClass = navmeshEntry && navmeshEntry->IsClass() ? &*navmeshEntry : nullptr;
  const std::string name = ClassTextMember(navmeshClass != nullptr ? *navmeshClass : worldClass, "navmeshName");
  // 3.
  if (name != navMeshName_.CStr()) {
    navMeshName_ = RString(name.c_str());
    if (navmeshClass != nullptr) navigation.ConfigureNavMesh(*navmeshClass);
    // With nav meshes turned off the file name stays empty, and LoadNavMesh is still called with
    // it.
    const std::string fileName =
        useNavMesh_ ? DataFileName(name.c_str(), ".nm", navmeshClass != nullptr ? *navmeshClass : worldClass)
                    : std::string();
    navigation.LoadNavMesh(fileName.c_str());
    if (navigation.HasNavigationFilter()) navigation.ApplyIslandFilter(navmeshClass);
  }
  // 4.
  TheWorldAI().UseNavMesh();
  return true;
}

void World::RegenerateNavMeshTiles() {
  WorldNavigation& navigation = TheWorldNavigation();
  if (navigation.HasNavMesh()) navigation.RegenerateQueuedTiles();
}
