#pragma once
// An animated section of a model: a selection whose faces step through the
// frames of their animated textures. Per level of the model it keeps the
// named selection it resolved to, that selection's sections and the
// model's own texture of each; showing a phase writes the frame into the
// entity's animation context, so the shared model is never changed.

#include <array>
#include <cstdint>

#include "core/containers/auto_array.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"

class AnimationContext;
class LODShape;
class TexMaterial;
class Texture;

class AnimatedTextureSection {
 public:
  static constexpr int32_t kMaxLevels = 32;

  // The selection's names (kept in lower case); every level unresolved.
  void InitNames(const char* name, const char* alternative);
  const RString& Name() const { return name_; }
  bool IsConfigured() const { return configured_; }

  // Resolves the selection in the level and takes the model's texture of
  // each of its sections; a level the selection is missing in stays
  // unresolved.
  void InitLevel(const LODShape& model, int32_t level);
  // Lets go of the level's textures; the level is unresolved again.
  void DeinitLevel(int32_t level);
  // The named selection the level resolved to; -1 when none.
  int32_t SelectionIndex(int32_t level) const;

  // Each section shows the frame of its texture nearest the phase, a
  // fraction of the texture's frames; a texture of one frame is left as it
  // is.
  void AnimateLevel(AnimationContext& context, const LODShape& model, int32_t level, float phase) const;
  // Each section shows the frame of that index where its texture has one.
  void SelectTextureLevel(AnimationContext& context, const LODShape& model, int32_t level, int32_t frame) const;
  // Each section shows the texture and the material given; a null one
  // leaves what the section shows.
  void ShowSurfaceLevel(AnimationContext& context, const LODShape& model, int32_t level, Texture* texture,
                        TexMaterial* material) const;
  // Each section's faces are shown, whatever hid them.
  void ShowLevel(AnimationContext& context, const LODShape& model, int32_t level) const;
  // Each section shows the model's own texture, material and flags again.
  // A context that copied no sections shows the model's already and stays
  // as it is.
  void RestoreLevel(AnimationContext& context, const LODShape& model, int32_t level) const;

 private:
  struct Level {
    int32_t selection = -1;
    AutoArray<int32_t> sections;
    AutoArray<Ref<Texture>> textures;
  };
  // The level's sections in the context, each with its table texture, the
  // context's override reference cleared first.
  template <class Change>
  void ChangeSections(AnimationContext& context, const LODShape& model, int32_t level, Change change) const;
  // The level's sections in the context with the model's own beside them;
  // the context copies the sections first when `copy` is set.
  template <class Change>
  void EachSection(AnimationContext& context, const LODShape& model, int32_t level, bool copy, Change change) const;

  std::array<Level, kMaxLevels> levels_;
  RString name_;
  RString alternative_;
  bool configured_ = false;
};
