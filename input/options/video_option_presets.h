#pragma once
// The video configuration's overall quality presets as the Scene reads
// them: each preset's three distances, and the numbers of its object and
// terrain quality items (the scene complexity and the terrain grid), taken
// from the process's video options record whenever the Scene asks.

#include <vector>

#include "scene/video_presets.h"

class VideoOptionPresets final : public VideoPresets {
 public:
  std::vector<VideoPreset> OverallSettings() const override;
};
