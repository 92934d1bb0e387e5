// The world class of "CfgWorlds" applied to the Landscape before a world
// file is read: weather, haze, sea and shore, clouds, clutter and detail
// distances, the optional terrain normal and environment textures, the
// water surface, the named locations and the forest thresholds.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <string>

#include "config/global_config.h"
#include "config/param_array.h"
#include "config/param_entry.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "core/memory/mem_table.h"
#include "landscape/landscape.h"
#include "landscape/landscape_world.h"
#include "landscape/sky_materials.h"
#include "models/model_editing.h"
#include "models/shape_bank.h"
#include "objects/object_variants.h"

namespace {

// Null counts as empty text. The cast to unsigned char is needed because tolower is undefined for
// negative values, which a plain char can hold for bytes above 127.
std::string Lowered(const char* text) {
  std::string lowered = text != nullptr ? text : "";
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lowered;
}

// For members a world class must have: the result of GetEntry is used without a test, where
// optional members go through FindEntry and a check for null.
std::string RequiredText(const ParamEntry& owner, const char* name) {
  return owner.GetEntry(name)->GetValueString().CStr();
}

float RequiredFloat(const ParamEntry& owner, const char* name) { return owner.GetEntry(name)->GetFloat(); }

// The optional string member; empty when absent.
std::string OptionalText(const ParamEntry& owner, const char* name) {
  const ParamEntryPtr entry = owner.FindEntry(name);
  return entry ? std::string(entry->GetValueString().CStr()) : std::string();
}

// A texture or model name of the configuration: only names that stay in
// the banks or below the data root are opened.
bool UsableFileName(const std::string& name, const ParamEntry& owner) {
  if (IsDataRootName(name)) return true;
  LstF("%s: '%s' lies outside the data, not loaded", owner.GetContext().CStr(), name.c_str());
  return false;
}

// Gives null for an empty or refused name, so assigning the result drops the texture of the world
// before. RequestMaterial differs: it leaves its material in place.
Ref<Texture> WorldTexture(const std::string& name, const ParamEntry& owner) {
  if (name.empty() || !UsableFileName(name, owner)) return nullptr;
  return LoadTexture(name.c_str());
}

// The material of the name, or the previous one when the name is empty.
void RequestMaterial(Ref<TexMaterial>& material, const std::string& name, const ParamEntry& owner) {
  // A name refused by UsableFileName also keeps the previous material, just as an empty one does.
  if (name.empty() || !UsableFileName(name, owner)) return;
  material = GetMaterialBank().Request(name.c_str());
}

// The cloud material: cloud shader, alpha fog, black diffuse.
Ref<TexMaterial> NewCloudMaterial() {
  Ref<TexMaterial> material = sky_materials::NewMaterial(nullptr, sky_materials::kPixelCloud,
                                                         sky_materials::kVertexDefault, sky_materials::kLightNone,
                                                         sky_materials::kFogAlpha);
  material->diffuse = Color(0.0f, 0.0f, 0.0f, 1.0f);
  return material;
}

// Wraps the model in an object that belongs to no grid here and carries the id -1, so making one
// leaves the landscape's id counters alone.
Ref<Object> PlainObject(LODShape* model) {
  CreationRecord record;
  record.objectId = -1;
  return Ref<Object>(new ObjectPlain(model, record));
}

// The model of the name through the model bank; null for an empty name.
Ref<LODShape> WorldModel(const std::string& name, const ParamEntry& owner) {
  if (name.empty() || !UsableFileName(name, owner)) return nullptr;
  return Ref<LODShape>(GShapeBank().New(name.c_str(), 0));
}

}  // namespace

// Lowers the name and turns a source image ending into the texture format's: "Data\Sky.TGA" gives
// "data\sky.paa". Names with another ending are only lowered, and null gives an empty string.
std::string WorldTextureName(const char* name) {
  std::string lowered = Lowered(name);
  const size_t n = lowered.size();
  // The length test comes first because n - 4 is unsigned: for a three-letter name it would wrap
  // to a huge position and compare would throw.
  if (n >= 4 && (lowered.compare(n - 4, 4, ".tga") == 0 || lowered.compare(n - 4, 4, ".png") == 0)) {
    lowered.replace(n - 4, 4, ".paa");
  }
  return lowered;
}

// The order matters. Old objects go first, then the class is applied, the terrain is emptied and
// the remaining class values are read; RefreshLayout follows because it takes the default texture
// from the emptied terrain. With a null class the terrain is still emptied and the entities filed
// again, but the parameters read from the last class stay as they were.
void Landscape::InitWorld(const ParamEntry* worldClass) {
  ReleaseWorldObjects(false);
  if (worldClass != nullptr) _clutterWorldClass = worldClass->GetContext().CStr();
  if (worldClass != nullptr) ApplyWorldClass(*worldClass);
  EmptyTerrain();
  if (worldClass != nullptr) ApplyWorldClassAfterTerrain(*worldClass);
  TheMemFunctions().FlushCaches();
  // Both counters go back to -1 now that the previous world's objects have been released.
  _lastObjectId = -1;
  _maxWorldObjectId = -1;
  RefreshLayout(true);
  if (worldClass != nullptr) {
    const ParamEntry& c = *worldClass;
    // An absent threshold becomes 0 rather than keeping the value of the previous world.
    const ParamEntryPtr trees = c.FindEntry("minTreesInForestSquare");
    _minTreesInForestSquare = trees ? trees->GetInt() : 0;
    const ParamEntryPtr rocks = c.FindEntry("minRocksInRockSquare");
    _minRocksInRockSquare = rocks ? rocks->GetInt() : 0;
  }
  // Has to come after EmptyTerrain, which clears the object grid: entities filed earlier would be
  // lost from it.
  RefileWorldEntities();
  ResetClutterResolution();
}

void Landscape::RefileWorldEntities() {
  // All of them: a grid without them would miss them in every collision.
  WorldOrStandIn().ForEachGridEntity([this](Object& entity) { AddObject(entity, nullptr, nullptr, false); });
}

// A world class without a "Weather" class leaves the configuration the weather object already has.
void Landscape::LoadWeatherConfig(const ParamEntry& worldClass) {
  const ParamEntryPtr weatherClass = worldClass.FindEntry("Weather");
  if (weatherClass && weatherClass->IsClass()) _weather->LoadConfig(*weatherClass);
}

// Needs CreateWeather to have run, since _weather is used without a test. Everything read here
// must survive EmptyTerrain, which InitWorld calls next; what has to wait for that goes into
// ApplyWorldClassAfterTerrain.
void Landscape::ApplyWorldClass(const ParamEntry& c) {
  _weather->ReadWorldParameters(c);
  LoadWeatherConfig(c);
  // The settings are looked up by the running world's name, not taken from the class passed in. An
  // empty name falls back to "DefaultWorld", and nothing is applied when there is no engine or no
  // matching entry.
  if (_engine != nullptr) {
    const ParamEntryPtr worlds = GlobalConfig().FindEntry("CfgWorlds");
    const std::string current = WorldOrStandIn().WorldName();
    ParamEntryPtr settings;
    if (worlds) settings = worlds->FindEntry(current.empty() ? "DefaultWorld" : current.c_str());
    if (settings) TheWeatherModule().ApplyWorldSettings(*settings);
  }
  _hazeDistCoef = RequiredFloat(c, "hazeDistCoef");
  _hazeFogCoef = RequiredFloat(c, "hazeFogCoef");
  const std::string midDetail = Lowered(RequiredText(c, "midDetailTexture").c_str());
  const std::string sea = Lowered(RequiredText(c, "seaTexture").c_str());
  const std::string rain = Lowered(RequiredText(*c.GetEntry("Rain"), "texture").c_str());
  const std::string seaMaterial = Lowered(RequiredText(c, "seaMaterial").c_str());
  const std::string shore = Lowered(RequiredText(c, "shoreMaterial").c_str());
  const std::string shoreFoam = Lowered(RequiredText(c, "shoreFoamMaterial").c_str());
  const std::string shoreWet = Lowered(RequiredText(c, "shoreWetMaterial").c_str());
  // Read for its report when missing; nothing uses it.
  (void)Lowered(RequiredText(c, "terrainMaterial").c_str());

  RequestMaterial(_seaMaterial, seaMaterial, c);
  _seaTexture = WorldTexture(sea, c);
  _midDetailTexture = WorldTexture(midDetail, c);
  RequestMaterial(_shoreMaterial, shore, c);
  RequestMaterial(_shoreFoamMaterial, shoreFoam, c);
  RequestMaterial(_shoreWetMaterial, shoreWet, c);
  // Blanked on purpose: RefreshLayout fills the default texture only while it has neither name nor
  // material, so a leftover entry would carry over from the previous world.
  _scenery->_defaultTexture = TerrainTextureEntry{};
  _rainTexture = WorldTexture(rain, c);
  // The name does not depend on the world class, so the texture is loaded once and kept from world
  // to world.
  if (!_perlinTexture) _perlinTexture = LoadTexture("#perlin(256,256,8,256,1)");

  CreateClouds(c);

  _clutterGrid = RequiredFloat(c, "clutterGrid");
  _clutterDist = RequiredFloat(c, "clutterDist");
  _noDetailDist = RequiredFloat(c, "noDetailDist");
  _fullDetailDist = RequiredFloat(c, "fullDetailDist");
  _satelliteNormalBlendStart = RequiredFloat(c, "satelliteNormalBlendStart");
  _satelliteNormalBlendEnd = RequiredFloat(c, "satelliteNormalBlendEnd");

  const std::string normal = OptionalText(c, "terrainNormalTexture");
  if (!normal.empty()) {
    const std::string name = WorldTextureName(normal.c_str());
    _terrainNormalTexture = WorldTexture(name, c);
    if (_terrainNormalTexture) _terrainNormalTexture->SetUsageClass(1);
    LstF("Terrain normal texture loaded (%s)...", name.c_str());
  } else {
    // Without this, a world that names no normal texture would go on using the one of the world
    // before.
    _terrainNormalTexture.Free();
  }

  InitClutter(c);
  CreateSkyObjects(c);
}

// Fills the cloud slots from the "clouds" array by position. Each slot is cleared before its name
// is looked at, so no model of the previous world remains; names beyond kModels are ignored. With
// two names, slots 0 and 1 are filled and the later ones stay null, as does a slot whose name is
// empty, refused or gives no model.
void Landscape::CreateClouds(const ParamEntry& c) {
  if (_cloudsCache != nullptr) _cloudsCache->Reset();
  const ParamEntryPtr clouds = c.GetEntry("clouds");
  const int n = clouds->IsArray() ? clouds->GetSize() : 0;
  // A missing array is the configuration's to report.
  if (clouds->IsArray() && n < CloudsCache::kModels) {
    LstF("%s: 'clouds' names %d of the %d cloud models; the others stay empty", c.GetContext().CStr(), n,
         CloudsCache::kModels);
  }
  for (int i = 0; i < CloudsCache::kModels; ++i) {
    _clouds[i] = nullptr;
    if (i >= n) continue;
    const Ref<LODShape> model = WorldModel(clouds->GetItem(i).GetValue().CStr(), c);
    if (!model) continue;
    model->AddSpecialFlags(0x80110);
    if (Shape* const first = model_editing::FirstLevel(*model)) {
      // Only the first detail level gets the cloud flags and material. UpdateLevelFlags follows
      // once the faces have changed, and each model receives a material of its own because
      // NewCloudMaterial makes a new one per call.
      model_editing::SetFaceFlags(*first, 0x803D);
      model_editing::SetMaterial(*first, NewCloudMaterial());
      model->UpdateLevelFlags();
    }
    _clouds[i] = PlainObject(model.Get());
  }
}

// Leaves a terrain without heights, objects or map objects, but not without textures: one blank
// entry stays at index 0, the value the texture index is initialised with, so that looking up
// index 0 still finds an entry.
void Landscape::EmptyTerrain() {
  Scenery& scenery = *_scenery;
  scenery._textures.clear();
  scenery._textures.push_back(TerrainTextureEntry{});
  scenery._texIndex.Init(0);
  scenery.ClearHeights();
  scenery._minHeight = scenery._maxHeight = 0;
  InitCellLayers(false);
  scenery._outsideData.reset();
  // This also drops entities that live on across the change of world; InitWorld puts them back
  // through RefileWorldEntities.
  _objectGrid.Clear();
  _objectCells.clear();
  _mapObjectGrid.Clear();
}

void Landscape::ApplyWorldClassAfterTerrain(const ParamEntry& c) {
  ReadWaterSurface();
  const std::string env = OptionalText(c, "envTexture");
  if (!env.empty()) {
    _envTexture = WorldTexture(WorldTextureName(env.c_str()), c);
    if (_envTexture) _envTexture->SetUsageClass(2);
  } else {
    _envTexture.Free();
  }
  ReadLocations(c);
}

// The water surface comes from the global "CfgSurfaces", not from the world class, so it is the
// same for each world of one configuration. All its entries are required.
void Landscape::ReadWaterSurface() {
  const ParamEntryPtr surfaces = GlobalConfig().GetEntry("CfgSurfaces");
  const ParamEntryPtr water = surfaces->GetEntry("Water");
  _waterSurface.files = water->GetEntry("files")->GetValueString();
  _waterSurface.rough = water->GetEntry("rough")->GetFloat();
  _waterSurface.dust = water->GetEntry("dust")->GetFloat();
  _waterSurface.soundEnviron = water->GetEntry("soundEnviron")->GetValueString();
}

// The old records and their index are cleared before "Names" is looked up, so a world without that
// class ends up with no locations instead of the previous world's.
void Landscape::ReadLocations(const ParamEntry& c) {
  _locations.clear();
  _locationIndex.Clear();
  const ParamEntryPtr names = c.FindEntry("Names");
  if (!names || !names->IsClass()) return;
  ReadConfiguredLocations(*names, [this](Ref<Location> location) {
    LocationRecord record;
    // A location without a type is still recorded, with an empty type name and the icon style.
    record.typeName = location->type ? location->type->name.CStr() : "";
    record.drawStyle = location->type ? location->type->drawStyle : LocationDrawStyle::kIcon;
    record.position = location->position;
    record.text = location->text.CStr();
    record.className = location->className.CStr();
    record.priority = location->importance;
    // The move must stay last: it empties the pointer that the lines above read from.
    record.location = std::move(location);
    _locations.push_back(std::move(record));
  });
  // Isolation is worked out before the index is rebuilt, because RebuildLocationIndex may copy it
  // into the location objects it makes.
  ComputeLocationIsolation();
  RebuildLocationIndex();
}

// Can be called repeatedly, as the index is emptied first. A record that already has a location
// object is only filed; one without gets an object built from its type name, position, priority
// and isolation, which the record then keeps for later rebuilds.
void Landscape::RebuildLocationIndex() {
  _locationIndex.Clear();
  for (LocationRecord& record : _locations) {
    if (!record.location) {
      record.location = new Location(GLocationTypeBank().FindOrLoad(record.typeName.c_str()), record.position, 0, 0);
      record.location->importance = record.priority;
      record.location->displayClearance = record.isolation;
    }
    _locationIndex.Add(record.location);
  }
}

// The default texture is taken from cell (0, 0), and only while it is blank, so a default already
// set survives later refreshes. The index is checked against the texture list, and when it is out
// of range the default stays blank.
void Landscape::RefreshLayout(bool force) {
  FlushSegmentCache();
  Scenery& scenery = *_scenery;
  if (scenery._defaultTexture.name.empty() && !scenery._defaultTexture.material) {
    const size_t index = scenery._texIndex.Get(0, 0);
    if (index < scenery._textures.size()) scenery._defaultTexture = scenery._textures[index];
  }
  ConfigureSegmentCache(force);
}

// Has to run before InitWorld is given a class and before SimulateWeather, since both use _weather
// without testing it.
void Landscape::CreateWeather() { _weather = TheWeatherFactory()(); }

// Sets the sea level along with the weather. If IsPresent is false, a zero step is skipped and the
// weather object supplies the offset from the base level; otherwise the offset is worked out here
// from the sun, the moon and the game time.
void Landscape::SimulateWeather(float dt) {
  if (!_weather->IsPresent()) {
    if (dt != 0.0f) _weather->Simulate(dt);
    _seaLevel = _seaLevelBase + _weather->SeaLevelOffset();
    return;
  }
  // A step of no time still gives the scene its fog.
  _weather->Simulate(dt);
  // The sun and the moon raise the tide; the server's sea, which has no
  // waves, swings about it.
  float sun = 0;
  float moon = 0;
  WorldOrStandIn().SunMoonHeights(sun, moon);
  // Squaring makes a body below the horizon raise the sea as much as one equally far above it.
  // Heights of 0.5 for the sun and -1 for the moon give 0.75 * (0.25 + 1) = 0.9375.
  const float tide = 0.75f * (sun * sun + moon * moon);
  const double seconds = WorldOrStandIn().GameTime();
  // The swing stays within 0.25 either way and follows the absolute game time, so it does not
  // drift with the step size. At a frequency of 0.01 a cycle takes 100 seconds and peaks at 25.
  // Doubles keep the phase exact enough when the game time grows large.
  const double swing = 0.25 * std::sin(2.0 * 3.14159265358979323846 * static_cast<double>(_seaLevelFrequency) * seconds);
  _seaLevel = _seaLevelBase + tide + static_cast<float>(swing);
}

// Each item of "sounds" names a sibling entry in the same class; items that are not classes are
// skipped. A missing class or array means no sources and is not reported here.
void Landscape::CreateWorldSoundSources(const ParamEntry* soundsClass) {
  if (soundsClass == nullptr || !soundsClass->IsClass()) return;
  const ParamEntryPtr sounds = soundsClass->FindEntry("sounds");
  if (!sounds || !sounds->IsArray()) return;
  const LandscapeWorld& world = WorldOrStandIn();
  for (int i = 0; i < sounds->GetSize(); ++i) {
    const ParamEntryPtr sound = soundsClass->GetEntry(sounds->GetItem(i).GetValue().CStr());
    if (!sound->IsClass()) continue;
    const std::string simulation = RequiredText(*sound, "simulation");
    const ParamEntryPtr at = sound->GetEntry("position");
    // The position holds x and then z, so its second item is not a height: {1200, 800} places the
    // source at x 1200, z 800. Fewer than two items give the origin.
    const float x = at->GetSize() >= 2 ? at->GetItem(0).GetFloat() : 0.0f;
    const float z = at->GetSize() >= 2 ? at->GetItem(1).GetFloat() : 0.0f;
    // The height is taken from the surface at the moment of the call, so the terrain must already
    // be in place; the source does not follow later changes.
    const float y = RoadSurfaceY(x, z, nullptr, nullptr, nullptr, 0, nullptr);
    world.AddWorldSoundSource(simulation, Vector3(x, y, z));
  }
}
