// The user's view settings: read at the Scene's construction from the
// world's defaults and the player profile, written back into the profile,
// changed one by one, reset, or taken from an overall quality preset.

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

#include "config/global_config.h"
#include "config/param_file.h"
#include "config/readers/float_readers.h"
#include "core/memory/mem_table.h"
#include "core/memory/memory_limits.h"
#include "engine/engine.h"
#include "landscape/landscape.h"
#include "scene/scene.h"
#include "scene/video_presets.h"
#include "world/game_globals.h"
#include "world/world.h"

namespace scene_settings {
namespace {

// Borrowed, not owned: the presets must outlive their installation. Null means none are installed.
const VideoPresets* installedPresets = nullptr;

// Shading quality by preset index; later presets keep the last entry.
constexpr std::array<int32_t, 4> kShadingByPreset{0, 3, 7, 10};
constexpr float kMinTerrainGridSetting = 0.5f;
constexpr float kMaxTerrainGridSetting = 100.0f;
constexpr float kMaxShadowDistance = 2000.0f;
constexpr float kProfileShadowDistance = 250.0f;
constexpr float kDefaultShadowDistance = 100.0f;
constexpr float kDefaultComplexity = 300000.0f;
constexpr float kCoarsestTerrainGrid = 30.0f;
// The terrain cells a view may keep, and the share of the memory limit they
// may take.
constexpr float kTerrainBudget = 100000.0f;
constexpr float kEffectDetailFactor = 0.01f;

// A number of the profile, else of the -cfg file, else the fallback.
float FloatOf(const ParamFile* profile, const ParamFile* cfg, const char* key, float fallback) {
  // The first file that has the key decides. If its value cannot be used, the fallback is taken
  // and the second file is not asked.
  for (const ParamFile* file : {profile, cfg}) {
    if (file != nullptr && file->FindEntry(key)) return FloatOr(*file, key, fallback);
  }
  return fallback;
}

int32_t IntOf(const ParamFile* profile, const ParamFile* cfg, const char* key, int32_t fallback) {
  for (const ParamFile* file : {profile, cfg}) {
    if (file != nullptr && file->FindEntry(key))
      return IntWithin(*file, key, fallback, INT32_MIN, INT32_MAX);
  }
  return fallback;
}

void ApplyDateOfWorld() {
  if (World* const world = GetWorld()) world->ApplyDate();
}

}  // namespace
}  // namespace scene_settings

const VideoPresets* TheVideoPresets() {
  return scene_settings::installedPresets;
}

// Hands back the presets it replaces, so that a caller can put them back later.
const VideoPresets* InstallVideoPresets(const VideoPresets* presets) {
  const VideoPresets* const previous = scene_settings::installedPresets;
  scene_settings::installedPresets = presets;
  return previous;
}

// Works in layers, each over the last: the config's defaults, the preset for the engine's detail
// level, then the keys of the profile or the -cfg file. The engine hears of the shadow quality
// last, once it is settled.
void Scene::LoadDefaultSettings(const ParamFile* profile, const ParamFile* cfg) {
  using namespace scene_settings;
  // 1.
  const ParamEntryPtr defaults = GlobalConfig().FindEntry("CfgDefaultSettings");
  // Each fallback is the field's present value, so a missing entry changes nothing.
  defaultVisibility_ = FloatOr(defaults, "defaultVisibility", defaultVisibility_);
  defaultTerrainGrid_ = FloatOr(defaults, "defaultTerrainGrid", defaultTerrainGrid_);
  defaultObjectViewDistance_ =
      FloatOr(defaults, "defaultObjectViewDistance", defaultObjectViewDistance_);
  hazeDefaultDistance_ = FloatOr(defaults, "hazeDefaultDistance", hazeDefaultDistance_);
  // 2.
  ApplyQualityPreset(engine_ != nullptr ? engine_->GetDefaultDetailLevel() : 512);
  // 3.
  SetViewDistance(FloatOf(profile, cfg, "viewDistance", viewDistance_));
  // Must follow the view distance, whose setter puts this preference back to -1 and whose value
  // caps it.
  SetPreferredObjectViewDistance(
      FloatOf(profile, cfg, "preferredObjectViewDistance", preferredObjectViewDistance_), true);
  SetTerrainGrid(FloatOf(profile, cfg, "terrainGrid", terrainGrid_));
  sceneComplexity_ = FloatOf(profile, cfg, "sceneComplexity", sceneComplexity_);
  ComputeLodFactors(sceneComplexity_);
  shadingQuality_ = IntOf(profile, cfg, "shadingQuality", shadingQuality_);
  shadowQuality_ = IntOf(profile, cfg, "shadowQuality", shadowQuality_);
  // Without the key this is 250, whatever the preset had set.
  SetShadowZDistance(FloatOf(profile, cfg, "shadowZDistance", kProfileShadowDistance));
  // 4.
  TellEngineShadowQuality();
  if (engine_ != nullptr) engine_->ApplyShadowQuality(shadowQuality_);
}

void Scene::TellEngineShadowQuality() const {
  // Qualities below 3 give level 0; 3 gives 1 and 4 gives 2.
  if (engine_ != nullptr)
    engine_->SetShadowBufferLevel(shadowQuality_ >= 3 ? shadowQuality_ - 2 : 0);
}

void Scene::SaveSettings(ParamClass& profile) const {
  // After an out-of-memory report the values may be half made.
  if (TheMemFunctions().OutOfMemoryReported()) return;
  profile.AddFloat("sceneComplexity", sceneComplexity_);
  profile.AddInt("shadingQuality", shadingQuality_);
  profile.AddInt("shadowQuality", shadowQuality_);
  profile.AddFloat("shadowZDistance", shadowZDistance_);
  profile.AddFloat("viewDistance", viewDistance_);
  profile.AddFloat("preferredObjectViewDistance", GetPreferredObjectViewDistance());
  profile.AddFloat("terrainGrid", terrainGrid_);
}

// Returns the finest terrain grid the new distance affords but leaves terrainGrid_ alone. The
// distance is stored first because MinTerrainGrid reads it. The object distance preference is
// dropped to -1, so a caller that wants one sets it afterwards.
float Scene::SetViewDistance(float distance) {
  viewDistance_ = distance;
  preferredObjectViewDistance_ = -1.0f;
  const float grid = MinTerrainGrid();
  scene_settings::ApplyDateOfWorld();
  return grid;
}

void Scene::SetPreferredObjectViewDistance(float distance, bool refresh) {
  // Objects are never preferred beyond the view: 1500 with a view distance of 1000 becomes 1000.
  preferredObjectViewDistance_ = std::min(distance, viewDistance_);
  if (refresh) scene_settings::ApplyDateOfWorld();
}

void Scene::SetTerrainGrid(float grid) {
  using namespace scene_settings;
  // Stored before the landscape is told to update its detail.
  terrainGrid_ = std::clamp(grid, kMinTerrainGridSetting, kMaxTerrainGridSetting);
  ApplyDateOfWorld();
  if (landscape_ != nullptr) landscape_->UpdateTerrainLod();
}

void Scene::SetShadingQuality(float quality) {
  // Cuts towards zero: 7.9 becomes 7.
  shadingQuality_ = static_cast<int32_t>(std::trunc(quality));
}

void Scene::SetShadowQuality(int32_t quality) {
  shadowQuality_ = quality;
  if (World* const world = GetWorld()) world->UpdateVisibilityDistances();
  TellEngineShadowQuality();
}

float Scene::SetShadowZDistance(float distance) {
  using namespace scene_settings;
  shadowZDistance_ = distance;
  VisibilitySettings& visibility = TheGameGlobals().visibility;
  // The value in use stays at 1 or more, which keeps the inverse finite. The setting itself is
  // only capped from above: 3000 is kept as 2000, while 0 stays 0 and works as 1.
  visibility.shadowDistance = std::clamp(distance, 1.0f, kMaxShadowDistance);
  visibility.inverseShadowDistance = 1.0f / visibility.shadowDistance;
  shadowZDistance_ = std::min(shadowZDistance_, kMaxShadowDistance);
  return shadowZDistance_;
}

void Scene::SetSceneComplexity(float complexity) {
  sceneComplexity_ = complexity;
  ComputeLodFactors(complexity);
}

void Scene::ComputeLodFactors(float complexity) {
  lodFarFactor_ = std::max(std::pow(3000000.0f / complexity, 0.77f), 1.0f);
  lodMidFactor_ = std::clamp(std::pow(1200000.0f / complexity, 0.55f), 1.0f, 4.0f);
  lodNearFactor_ = std::clamp(std::pow(1000000.0f / complexity, 0.5f), 1.0f, 2.0f);
}

void Scene::SetDefaultSettings() {
  using namespace scene_settings;
  // The view distance goes first: set later, it would wipe the object distance.
  SetViewDistance(defaultVisibility_);
  SetPreferredObjectViewDistance(defaultObjectViewDistance_, true);
  SetShadowZDistance(kDefaultShadowDistance);
  SetSceneComplexity(kDefaultComplexity);
  SetTerrainGrid(defaultTerrainGrid_);
}

void Scene::ApplyQualityPreset(int32_t score) {
  using namespace scene_settings;
  const VideoPresets* const source = TheVideoPresets();
  const std::vector<VideoPreset> presets =
      source != nullptr ? source->OverallSettings() : std::vector<VideoPreset>{};
  // Reached both with no presets installed and with an empty list; the clamp below needs at least
  // one preset.
  if (presets.empty()) {
    SetDefaultSettings();
    return;
  }
  // Each 256 points of score is one preset: 512 picks index 2. Scores past either end take the
  // nearest preset.
  const int32_t index = std::clamp(score >> 8, 0, static_cast<int32_t>(presets.size()) - 1);
  const VideoPreset& preset = presets[static_cast<size_t>(index)];
  SetViewDistance(preset.visibility);
  SetPreferredObjectViewDistance(preset.objectVisibility, true);
  SetShadowZDistance(preset.shadowVisibility);
  SetSceneComplexity(preset.objectsQuality);
  SetTerrainGrid(preset.terrainGrid);
  // The shadow quality is not part of a preset and keeps its value.
  shadingQuality_ =
      kShadingByPreset[std::min(static_cast<size_t>(index), kShadingByPreset.size() - 1)];
}

// Tries grids of 3.125, 6.25, 12.5 and 25 and returns the first whose estimated cells fit both
// budgets, else 30. With a view distance of 5000 and a limit of 1 GiB, 3.125 needs about 428
// million bytes against 354 million allowed, while 6.25 needs about 112 million and is returned.
float Scene::MinTerrainGrid() const {
  using namespace scene_settings;
  const auto memory = static_cast<float>(ProgramMemoryLimits().memoryLimit) * 0.33f;
  const float budget = kTerrainBudget * 0.5f;
  const float v = viewDistance_;
  for (float grid = 3.125f; grid < kCoarsestTerrainGrid; grid *= 2.0f) {
    const float cells =
        (1.0f / grid) * 50.0f * (v * 0.36f) * 0.8f + std::pow((1.0f / grid) * v, 2.0f) * 0.2f;
    // A memory limit of 0 switches the memory test off and leaves the cell budget alone to decide.
    const bool overBudget =
        cells * 0.0030864198f > budget || (memory > 0.0f && cells * 4.0f * 200.0f > memory);
    if (!overBudget) return grid;
  }
  return kCoarsestTerrainGrid;
}

float Scene::EffectDetailRatio() const {
  // Falls as lodFactor_ rises: a factor of 2 gives 0.005. The factor must not be zero.
  return scene_settings::kEffectDetailFactor / lodFactor_;
}
