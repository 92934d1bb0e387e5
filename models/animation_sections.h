#pragma once
// The parts of a model an entity draws differently: a selection resolved
// level by level to a named selection, whose sections the entity hides,
// retextures, steps through an animated texture's frames or offsets in
// texture coordinates, all in its own animation context of the level.

#include <array>
#include <cstdint>

#include "core/containers/auto_array.h"
#include "core/ref_count.h"
#include "core/strings/interned_string.h"

class AnimationContext;
class LODShape;
class TexMaterial;
class Texture;

inline constexpr int32_t kSectionLevels = 32;
// The section flag that hides it.
inline constexpr uint32_t kHiddenSectionFlag = 0x400000u;

// Per level the named selection the part resolved to, -1 while unresolved.
using SectionLevelIndices = std::array<int32_t, kSectionLevels>;

class AnimationSectionBase {
 public:
  AnimationSectionBase() { indices_.fill(-1); }
  virtual ~AnimationSectionBase() = default;

  // Reports "No def" and answers none: the part has no definition of its
  // own.
  virtual const void* GetDef() const;

  void HideLevel(AnimationContext& context, const LODShape& shape, int32_t level) const;
  void UnhideLevel(AnimationContext& context, const LODShape& shape, int32_t level) const;
  void SetTextureLevel(AnimationContext& context, const LODShape& shape, int32_t level, Texture* texture) const;
  void SetMaterialLevel(AnimationContext& context, const LODShape& shape, int32_t level, TexMaterial* material) const;
  // Each section shows the level's material of that index: the level's
  // distinct section materials in section order, as the model file lists
  // them. An index outside that list leaves the sections as they are.
  void SelectMaterialLevel(AnimationContext& context, const LODShape& shape, int32_t level, int32_t index) const;

  // Resolves the level (name, then alternative); -1 for two empty names.
  void FindSelection(const LODShape& shape, int32_t level, const InternedString& name, const InternedString& alternative);
  void ResetLevel(int32_t level);
  // The texture of the first listed section of the first level resolved
  // to a selection with sections; null when none is.
  Texture* GetFirstTexture(const LODShape& shape) const;

  int32_t GetSelectionIndex(int32_t level) const {
    return level >= 0 && level < kSectionLevels ? indices_[static_cast<size_t>(level)] : -1;
  }
  const SectionLevelIndices& Indices() const { return indices_; }
  bool IsConfigured() const { return configured_; }

 protected:
  // Each of the selection's sections in the context, its override
  // reference cleared before the change.
  template <class Change>
  void ChangeSections(AnimationContext& context, const LODShape& shape, int32_t level, Change change) const;

  SectionLevelIndices indices_;
  bool configured_ = false;
};

class AnimationSection final : public AnimationSectionBase {
 public:
  // The names, lower case; the levels are left as they are.
  void SetSelectionNames(const char* name, const char* alternative);
  void ClearConfigured() { configured_ = false; }
  const InternedString& Name() const { return name_; }
  const InternedString& Alternative() const { return alternative_; }

 private:
  InternedString name_;
  InternedString alternative_;
};

// A selection whose sections step through their animated textures.
class AnimationAnimatedTexture final : public AnimationSectionBase {
 public:
  // The names, lower case; every level unresolved.
  void InitNames(const char* name, const char* alternative);
  // Resolves the level and takes the model's texture of each of the
  // selection's sections.
  void InitLevel(const LODShape& shape, int32_t level);
  void DeinitLevel(int32_t level);

  // Each section shows the frame nearest the phase (ties to the even one),
  // held within the texture's frames, frame 0 for a phase that is no
  // number; a texture of one frame is left as it is.
  void AnimateLevel(AnimationContext& context, const LODShape& shape, int32_t level, float phase) const;
  // Each section shows that frame where its texture has it.
  void SelectTextureLevel(AnimationContext& context, const LODShape& shape, int32_t level, int32_t frame) const;
  // The same with the nearest frame in memory; the textures here keep
  // every frame in memory, so the frame asked for.
  void SelectLoadedTextureLevel(AnimationContext& context, const LODShape& shape, int32_t level,
                                int32_t frame) const;
  // Whether the frame is ready in every section; the textures here always
  // are.
  bool RequestFrameLevel(const LODShape& shape, int32_t level, int32_t frame) const;
  bool PreloadFrames(const LODShape& shape, float distance) const;

  // Each section shows the texture and the material given; a null one
  // leaves what the section shows.
  void ShowSurfaceLevel(AnimationContext& context, const LODShape& shape, int32_t level, Texture* texture,
                        TexMaterial* material) const;
  // Each section's faces are shown, whatever hid them.
  void ShowLevel(AnimationContext& context, const LODShape& shape, int32_t level) const;
  // Each section shows the model's own texture, material and flags again.
  // A context that copied no sections shows the model's already and stays
  // as it is.
  void RestoreLevel(AnimationContext& context, const LODShape& shape, int32_t level) const;
  int32_t SelectionIndex(int32_t level) const { return GetSelectionIndex(level); }

  const InternedString& Name() const { return name_; }
  // The level's table: the model's texture of each listed section.
  const AutoArray<Ref<Texture>>& Textures(int32_t level) const;

 private:
  // The level's listed sections in the context with the model's own beside
  // them; the context copies the sections first when copy is set.
  template <class Change>
  void EachSection(AnimationContext& context, const LODShape& shape, int32_t level, bool copy, Change change) const;

  std::array<AutoArray<Ref<Texture>>, kSectionLevels> textures_;
  // The sections each table entry stands for.
  std::array<AutoArray<int32_t>, kSectionLevels> sections_;
  InternedString name_;
  InternedString alternative_;
};

// A selection resolved level by level, without the section operations.
struct LevelSelection {
  void Init(const char* name);
  // Resolves the level when the shape has it.
  void InitLevel(const LODShape& shape, int32_t level);

  SectionLevelIndices indices{};
  InternedString name;
  InternedString alternative;
};

// Offsets the texture coordinates of the selection's sections in the
// level, unless the shape excludes the level.
void SetUVOffsetLevel(const SectionLevelIndices& indices, AnimationContext& context, const LODShape& shape, float u,
                      float v, int32_t level);
