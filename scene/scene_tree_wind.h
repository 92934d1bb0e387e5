#pragma once
// Keeps the levels of a tree model that are drawn in the same frame swaying
// in step: the wind state of one used level's trunk material is copied into
// the trunk materials of the model's other ready levels.
//
// The trunk materials' wind state (two floats and an integer the material
// class keeps after its named wind parameters) is reached through
// TrunkWindMaterials, which the world's materials provide; without them no
// section is a trunk and a frame's synchronisation only clears the marks.

#include <cstdint>

class LODShape;
struct ShapeSection;

struct TreeWindState {
  float first = 0.0f;
  float second = 0.0f;
  int32_t count = 0;
};

class TrunkWindMaterials {
 public:
  virtual ~TrunkWindMaterials() = default;
  // False when the section's material is not a trunk material; else out
  // gets its wind state.
  virtual bool Read(const ShapeSection& section, TreeWindState& out) const = 0;
  // Sets a trunk material's wind state; nothing for any other section.
  virtual void Write(const ShapeSection& section, const TreeWindState& state) const = 0;
};

// The levels marked in usedLevels (bit i: level i) of the model: the lowest
// used level that is ready and has a trunk section gives its first trunk
// material's state to every other trunk section of the model's ready
// resolution levels. Fewer than two used levels copy nothing. Levels that
// are not ready without loading are neither source nor target.
void SynchronizeModelTreeWind(LODShape& model, uint32_t usedLevels,
                              const TrunkWindMaterials& materials);
