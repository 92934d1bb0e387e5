#pragma once
// What the models' level-of-detail choice asks of the layers above them:
// how large the scene's view makes a model appear, and whether the drawing
// side holds a level's buffer and textures.
//
// The base answers are the dedicated server's, which draws nothing: no
// view (every model then takes its coarsest level), no level may get a
// vertex buffer, and every level's textures count as loaded. The scene
// installs its view through InstallLevelChoiceLinks.

#include <atomic>
#include <cstdint>

class LODShape;
class Shape;

class LevelChoiceLinks {
 public:
  virtual ~LevelChoiceLinks() = default;
  // The camera's inverse left and top tangents times the screen's area in
  // pixels: a model's projected area is its squared radius times this over
  // its squared distance.
  virtual float ViewArea() const { return 0.0f; }
  // Whether levels are drawn at all. Where they are not (the dedicated
  // server), a level in memory is ready: its geometry, buffer and
  // textures matter only to a draw, and waiting on them would make the
  // server's use of a level hang on its frame time.
  virtual bool DrawsLevels() const { return false; }
  // Whether the drawing side may keep a vertex buffer for the level; a
  // level that may is ready only once its buffer is.
  virtual bool MayHaveVertexBuffer(const LODShape& model, int32_t level) const { return false; }
  // Asks for the level's textures; true once all are loaded.
  virtual bool MakeTexturesReady(Shape& level) const { return true; }
  // Whether textures of the level are still to load for drawing at the
  // distance measure; loaded gets the share already loaded, 0 to 1.
  virtual bool TexturesLeft(const Shape& level, float distance, float& loaded) const {
    loaded = 1.0f;
    return false;
  }
};

namespace level_choice_detail {
extern const LevelChoiceLinks kBaseLinks;
extern std::atomic<const LevelChoiceLinks*> installedLinks;
}  // namespace level_choice_detail

// The installed links, else the base answers; asked on every level choice,
// so no more than one load.
inline const LevelChoiceLinks& GetLevelChoiceLinks() {
  const LevelChoiceLinks* const links =
      level_choice_detail::installedLinks.load(std::memory_order_acquire);
  return links != nullptr ? *links : level_choice_detail::kBaseLinks;
}
// Returns the previous links (null for the base).
const LevelChoiceLinks* InstallLevelChoiceLinks(const LevelChoiceLinks* links);
