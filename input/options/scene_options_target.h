#pragma once
// The process's Scene as the game options' scene target: the view, object
// and shadow distances, the terrain grid, the complexity and the two
// qualities are read and set through it, under the Scene's own limits.
// While no World holds a Scene reads answer 0 and changes are dropped.

#include "input/options/option_targets.h"

class SceneSettingsOptionsTarget final : public SceneOptionsTarget {
 public:
  float GetViewDistance() const override;
  void SetViewDistance(float metres) override;
  float GetObjectViewDistance() const override;
  void SetPreferredObjectViewDistance(float metres) override;
  float GetShadowDistance() const override;
  void SetShadowDistance(float metres) override;
  float GetTerrainGrid() const override;
  void SetTerrainGrid(float metres) override;
  float GetMinTerrainGrid() const override;
  int32_t GetComplexity() const override;
  void SetComplexity(int32_t complexity) override;
  int32_t GetShadingQuality() const override;
  void SetShadingQuality(int32_t quality) override;
  int32_t GetShadowQuality() const override;
  void SetShadowQuality(int32_t quality) override;
  void ApplyQualityPreference(int32_t preference) override;
  void SaveSettings(ParamClass& profile) const override;
};
