/*
 * Converts the overall presets of the video options record into plain numbers, in a new vector on
 * each call, so a caller's copy doesn't follow later changes.
 */
#include "input/options/video_option_presets.h"

#include "input/options/video_options.h"

std::vector<VideoPreset> VideoOptionPresets::OverallSettings() const {
  const VideoOptions& options = TheVideoOptions();
  const QualityList& objects = options.List(VideoList::kObjectsQuality);
  const QualityList& terrain = options.List(VideoList::kTerrainQuality);
  std::vector<VideoPreset> presets;
  presets.reserve(options.overallSettings.size());
  for (const QualityPreset& quality : options.overallSettings) {
    VideoPreset preset;
    preset.visibility = quality.visibility;
    preset.objectVisibility = quality.objectVisibility;
    preset.shadowVisibility = quality.shadowVisibility;
    // Taken from the preset's own item copy, so a choice with index -1 still gives a number, such
    // as the built-in 500000.
    preset.objectsQuality = objects.NumberOf(quality.Of(VideoList::kObjectsQuality).item);
    preset.terrainGrid = terrain.NumberOf(quality.Of(VideoList::kTerrainQuality).item);
    presets.push_back(preset);
  }
  return presets;
}
