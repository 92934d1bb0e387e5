#pragma once
// The overall quality presets of the video configuration as the Scene reads
// them: a view distance, an object view distance, a shadow distance, a
// scene complexity and a terrain grid each. The reader of the video
// configuration installs its answer; without one there are no presets and
// the Scene takes its defaults.

#include <vector>

struct VideoPreset {
  float visibility = 0.0f;
  float objectVisibility = 0.0f;
  float shadowVisibility = 0.0f;
  float objectsQuality = 0.0f;
  float terrainGrid = 0.0f;
};

class VideoPresets {
 public:
  virtual ~VideoPresets() = default;
  // The presets in their configured order.
  virtual std::vector<VideoPreset> OverallSettings() const = 0;
};

// The installed presets; null: none.
const VideoPresets* TheVideoPresets();
// Installs them (null: none) and returns the previous ones.
const VideoPresets* InstallVideoPresets(const VideoPresets* presets);
