#pragma once
// Wound textures: the damaged and destroyed variants of a model's textures
// and materials that a damaged object shows. `WoundInfo` holds a type's
// lists from its "Damage" entry; a `WoundTextureSet` binds them to the
// sections of each level of the model (all of them, or only those of one
// named selection) once per level load, so that applying a damage state
// only walks the precomputed section lists.

#include <array>
#include <cstdint>
#include <memory>

#include "core/containers/auto_array.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "textures/tex_material.h"
#include "textures/texture.h"

class AnimationContext;
class LODShape;
class ParamEntry;
class Shape;

// A texture name as the texture bank knows it: a "#" name unchanged, else
// without a leading backslash, with ".pac" when the last path element has
// no dot, lowered.
RString CanonicalWoundTextureName(const char* name);

class WoundInfo : public RefCount {
 public:
  template <class T>
  struct Entry {
    Ref<T> intact;
    Ref<T> damaged;
    Ref<T> destroyed;
  };
  using TextureEntry = Entry<Texture>;
  using MaterialEntry = Entry<TexMaterial>;

  // Fills both lists from the "Damage" entry: a class with "tex" and
  // "mat", or the texture array itself. Arrays whose size is not a
  // multiple of 3 are reported; their complete triples are still read. An
  // entry whose intact texture or material cannot be had is skipped.
  void Load(const LODShape* model, const ParamEntry& entry);

  const AutoArray<TextureEntry>& Textures() const { return textures_; }
  const AutoArray<MaterialEntry>& Materials() const { return materials_; }
  bool HasDefinitions() const { return textures_.Size() > 0 || materials_.Size() > 0; }
  // For the loaders of specialised types and the tests.
  void AddTexture(TextureEntry entry) { textures_.Add(std::move(entry)); }
  void AddMaterial(MaterialEntry entry) { materials_.Add(std::move(entry)); }

 private:
  AutoArray<TextureEntry> textures_;
  AutoArray<MaterialEntry> materials_;
};

// One replacement within one level: the sections it affects and what to
// show in the damage states 1 to 4 (damaged, damaged, destroyed, intact).
template <class T>
struct WoundTextureSelection {
  AutoArray<int32_t> sections;
  std::array<Ref<T>, 4> states;
  // The intact variant, which the states' 4th entry holds.
  T* Intact() const { return states[3].Get(); }
};

class WoundTextureSet;

// What builds a set's selections for one level.
class WoundTextureSelectionsDef {
 public:
  virtual ~WoundTextureSelectionsDef() = default;
  virtual void InitLevel(WoundTextureSet& set, LODShape& model, int32_t level) const = 0;
};

// Selections over every section of a level.
class WoundTextureSelectionsBasicDef : public WoundTextureSelectionsDef {
 public:
  explicit WoundTextureSelectionsBasicDef(Ref<WoundInfo> info) : info_(std::move(info)) {}
  void InitLevel(WoundTextureSet& set, LODShape& model, int32_t level) const override;

 protected:
  // Builds from the candidate sections, in their order.
  void Build(WoundTextureSet& set, const Shape& shape, int32_t level, const AutoArray<int32_t>& candidates) const;

 private:
  Ref<WoundInfo> info_;
};

// Selections over the sections of one named selection (found by its name,
// else by the alternative); nothing for a level that has neither.
class WoundTextureSelectionsNameDef : public WoundTextureSelectionsBasicDef {
 public:
  WoundTextureSelectionsNameDef(Ref<WoundInfo> info, RString name, RString alternative)
      : WoundTextureSelectionsBasicDef(std::move(info)), name_(std::move(name)), alternative_(std::move(alternative)) {}
  void InitLevel(WoundTextureSet& set, LODShape& model, int32_t level) const override;

 private:
  RString name_;
  RString alternative_;
};

class WoundTextureSet {
 public:
  WoundTextureSet() = default;

  // One empty selection list per level of the model, and the definition:
  // over the named selection when a name is given, else over every section.
  void Init(const LODShape& model, Ref<WoundInfo> info, const char* name, const char* alternative);
  bool IsInitialised() const { return definition_ != nullptr; }
  // Builds the level's selections anew.
  void InitLevel(LODShape& model, int32_t level);
  // Shows the damage state (1 to 4; another shows nothing) on the level's
  // sections in the context. With a detail of 0 or more a texture that is
  // not ready for drawing leaves its selection as it was this time.
  void ApplyLevel(AnimationContext& context, const LODShape& model, int32_t level, int32_t state, float detail) const;
  // The same; a selection whose intact texture is `match` shows
  // `replacement` (when given) instead of the state's texture.
  void ApplyLevelReplacing(AnimationContext& context, const LODShape& model, int32_t level, int32_t state,
                           const Texture* match, Texture* replacement, float detail) const;
  void ResetLevel(int32_t level);
  void ResetAll();

  int32_t LevelCount() const { return textures_.Size(); }
  const AutoArray<WoundTextureSelection<Texture>>& TextureSelections(int32_t level) const { return textures_[level]; }
  const AutoArray<WoundTextureSelection<TexMaterial>>& MaterialSelections(int32_t level) const {
    return materials_[level];
  }
  AutoArray<WoundTextureSelection<Texture>>& TextureSelections(int32_t level) { return textures_[level]; }
  AutoArray<WoundTextureSelection<TexMaterial>>& MaterialSelections(int32_t level) { return materials_[level]; }

 private:
  AutoArray<AutoArray<WoundTextureSelection<Texture>>> textures_;
  AutoArray<AutoArray<WoundTextureSelection<TexMaterial>>> materials_;
  // Shared by copies: definitions never change once made.
  std::shared_ptr<const WoundTextureSelectionsDef> definition_;
};
