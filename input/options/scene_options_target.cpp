/*
 * Forwards each option read or change to the Scene that GScene() returns at that moment. No
 * pointer or value is kept between calls, so a Scene that is replaced or gone is noticed on the
 * next call. Each method therefore tests the pointer for itself, and setters report nothing back.
 */
#include "input/options/scene_options_target.h"

#include "scene/scene.h"

float SceneSettingsOptionsTarget::GetViewDistance() const {
  const Scene* const scene = GScene();
  return scene != nullptr ? scene->ViewDistance() : 0.0f;
}

void SceneSettingsOptionsTarget::SetViewDistance(float metres) {
  // While the preferred object distance is still negative, GetObjectViewDistance() follows this
  // change too.
  if (Scene* const scene = GScene()) scene->SetViewDistance(metres);
}

// A preferred distance not yet derived (negative) is the view distance.
float SceneSettingsOptionsTarget::GetObjectViewDistance() const {
  const Scene* const scene = GScene();
  if (scene == nullptr) return 0.0f;
  const float preferred = scene->GetPreferredObjectViewDistance();
  // With -1 stored and a view distance of 1600 this gives 1600; a stored 0 counts as set and gives
  // 0.
  return preferred >= 0.0f ? preferred : scene->ViewDistance();
}

void SceneSettingsOptionsTarget::SetPreferredObjectViewDistance(float metres) {
  if (Scene* const scene = GScene()) scene->SetPreferredObjectViewDistance(metres, true);
}

float SceneSettingsOptionsTarget::GetShadowDistance() const {
  const Scene* const scene = GScene();
  return scene != nullptr ? scene->ShadowZDistance() : 0.0f;
}

void SceneSettingsOptionsTarget::SetShadowDistance(float metres) {
  if (Scene* const scene = GScene()) scene->SetShadowZDistance(metres);
}

float SceneSettingsOptionsTarget::GetTerrainGrid() const {
  const Scene* const scene = GScene();
  // A Scene's grid is kept at 0.5 or more, so 0 here means that no Scene is held.
  return scene != nullptr ? scene->TerrainGrid() : 0.0f;
}

void SceneSettingsOptionsTarget::SetTerrainGrid(float metres) {
  // The Scene may limit the value, so the grid in force has to be read back with GetTerrainGrid().
  if (Scene* const scene = GScene()) scene->SetTerrainGrid(metres);
}

float SceneSettingsOptionsTarget::GetMinTerrainGrid() const {
  const Scene* const scene = GScene();
  return scene != nullptr ? scene->MinTerrainGrid() : 0.0f;
}

int32_t SceneSettingsOptionsTarget::GetComplexity() const {
  const Scene* const scene = GScene();
  // The cast drops any fraction toward zero, so 2.9 would read as 2.
  return scene != nullptr ? static_cast<int32_t>(scene->SceneComplexity()) : 0;
}

void SceneSettingsOptionsTarget::SetComplexity(int32_t complexity) {
  // Whole numbers up to 16777216 survive the conversion to float exactly; larger ones may be
  // rounded.
  if (Scene* const scene = GScene()) scene->SetSceneComplexity(static_cast<float>(complexity));
}

int32_t SceneSettingsOptionsTarget::GetShadingQuality() const {
  const Scene* const scene = GScene();
  return scene != nullptr ? scene->ShadingQuality() : 0;
}

void SceneSettingsOptionsTarget::SetShadingQuality(int32_t quality) {
  if (Scene* const scene = GScene()) scene->SetShadingQuality(static_cast<float>(quality));
}

int32_t SceneSettingsOptionsTarget::GetShadowQuality() const {
  const Scene* const scene = GScene();
  return scene != nullptr ? scene->ShadowQuality() : 0;
}

void SceneSettingsOptionsTarget::SetShadowQuality(int32_t quality) {
  if (Scene* const scene = GScene()) scene->SetShadowQuality(quality);
}

// The preference is a detail score: its preset is the score's high byte.
void SceneSettingsOptionsTarget::ApplyQualityPreference(int32_t preference) {
  // The whole score is handed on, since picking the preset out of it is left to the Scene.
  if (Scene* const scene = GScene()) scene->ApplyQualityPreset(preference);
}

void SceneSettingsOptionsTarget::SaveSettings(ParamClass& profile) const {
  // Without a Scene the profile is left untouched, so values it already holds are not overwritten
  // with zeros.
  if (const Scene* const scene = GScene()) scene->SaveSettings(profile);
}
