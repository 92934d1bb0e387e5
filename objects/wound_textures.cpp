/*
 * Swaps the textures and materials of a model's sections to show wounds. WoundInfo::Load reads
 * triples of intact, damaged and destroyed looks from the config. For each level, a definition
 * then finds the sections wearing an intact look and stores them with their replacements in the
 * WoundTextureSet. Drawing code calls ApplyLevel with a state from 1 to 4, which writes the chosen
 * look into the animation context and leaves the shape alone. The order is Load, Init, InitLevel
 * for each level, then apply; a level not initialised has no selections and changes nothing.
 */
#include "objects/wound_textures.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>

#include "config/param_array.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "core/diagnostics.h"
#include "models/animation_context.h"
#include "models/lod_shape.h"
#include "models/shape.h"

// Gives different spellings of a file one name: "\Data\Skin" becomes "data\skin.pac". Names
// starting with '#' are returned untouched, case included, and null gives an empty name.
RString CanonicalWoundTextureName(const char* name) {
  if (name == nullptr) return RString();
  if (name[0] == '#') return RString(name);
  std::string text(name[0] == '\\' ? name + 1 : name);
  const size_t slash = text.find_last_of("\\/");
  // Only the last path component is searched for a dot, so "a.b\skin" still gets its extension.
  const size_t lastStart = slash == std::string::npos ? 0 : slash + 1;
  if (text.find('.', lastStart) == std::string::npos) text += ".pac";
  RString result(text.c_str());
  result.Lower();
  return result;
}

namespace {

// The items of an array entry, one text each.
struct ArrayTexts {
  // Not owned; the entry must outlive this view. Null counts as an empty array.
  const ParamEntry* array = nullptr;
  int Size() const { return array != nullptr ? array->GetSize() : 0; }
  RString operator[](int index) const { return array->GetItem(index).GetValue(); }
};

template <class T, class Get>
void ReadTriples(const ArrayTexts& items, AutoArray<WoundInfo::Entry<T>>& out, Get get) {
  // Only whole triples are read: of seven items, those at 0 and 3 start a triple and item 6 is
  // ignored.
  for (int k = 0; k + 2 < items.Size(); k += 3) {
    WoundInfo::Entry<T> entry;
    entry.intact = get(items[k].CStr());
    // A null intact look must not get in, because BuildSelections compares pointers and null would
    // match every candidate section that has none. The other two looks may be null.
    if (!entry.intact) continue;
    entry.damaged = get(items[k + 1].CStr());
    entry.destroyed = get(items[k + 2].CStr());
    out.Add(std::move(entry));
  }
}

Ref<Texture> WoundTexture(const char* name) { return LoadTexture(CanonicalWoundTextureName(name).CStr()); }

Ref<TexMaterial> WoundMaterial(const char* name) {
  RString lowered(name);
  lowered.Lower();
  if (lowered.IsEmpty()) return Ref<TexMaterial>();
  return GetMaterialBank().Request(lowered.CStr());
}

}  // namespace

void WoundInfo::Load(const LODShape*, const ParamEntry& entry) {
  ArrayTexts textures;
  ArrayTexts materials;
  // Declared outside the branch because the raw array pointers refer to what these hold until both
  // lists are read.
  ParamEntryPtr texEntry;
  ParamEntryPtr matEntry;
  if (entry.IsClass()) {
    texEntry = entry.FindEntry("tex");
    matEntry = entry.FindEntry("mat");
    if (texEntry && texEntry->IsArray()) textures.array = &*texEntry;
    if (matEntry && matEntry->IsArray()) materials.array = &*matEntry;
  } else if (entry.IsArray()) {
    // A bare array lists textures only; materials need the class form with its "mat" array.
    textures.array = &entry;
  }

  textures_.Clear();
  if (textures.Size() % 3 != 0) LstF("Array tex in %s not multiply of 3", entry.GetContext().CStr());
  ReadTriples<Texture>(textures, textures_, WoundTexture);

  materials_.Clear();
  if (materials.array != nullptr) {
    if (materials.Size() % 3 != 0) LstF("Array mat in %s not multiply of 3", entry.GetContext().CStr());
    ReadTriples<TexMaterial>(materials, materials_, WoundMaterial);
  }
  textures_.Realloc(textures_.Size());
  materials_.Realloc(materials_.Size());
}

// --- building the selections of a level ---------------------------------------------------

namespace {

template <class T, class Of>
void BuildSelections(const AutoArray<WoundInfo::Entry<T>>& entries, const Shape& shape,
                     const AutoArray<int32_t>& candidates, AutoArray<WoundTextureSelection<T>>& out, Of of) {
  const auto& sections = shape.Sections();
  for (const WoundInfo::Entry<T>& entry : entries) {
    WoundTextureSelection<T> selection;
    for (const int32_t index : candidates) {
      // Compares object identity, not names: a section matches only if it uses the very texture or
      // material that the entry loaded.
      if (index >= 0 && index < sections.Size() && of(sections[index]) == entry.intact.Get()) {
        selection.sections.Add(index);
      }
    }
    if (selection.sections.Size() == 0) continue;
    // Indexed by state - 1: states 1 and 2 show the damaged look, 3 the destroyed one and 4 the
    // intact one.
    selection.states = {entry.damaged, entry.damaged, entry.destroyed, entry.intact};
    out.Add(std::move(selection));
  }
  out.Realloc(out.Size());
}

}  // namespace

// Appends to the level's lists without clearing them, so they must be empty beforehand;
// WoundTextureSet::InitLevel sees to that.
void WoundTextureSelectionsBasicDef::Build(WoundTextureSet& set, const Shape& shape, int32_t level,
                                           const AutoArray<int32_t>& candidates) const {
  if (!info_ || level < 0 || level >= set.LevelCount()) return;
  BuildSelections<Texture>(info_->Textures(), shape, candidates, set.TextureSelections(level),
                           [](const ShapeSection& s) { return s.texture.Get(); });
  BuildSelections<TexMaterial>(info_->Materials(), shape, candidates, set.MaterialSelections(level),
                               [](const ShapeSection& s) { return s.material.Get(); });
}

void WoundTextureSelectionsBasicDef::InitLevel(WoundTextureSet& set, LODShape& model, int32_t level) const {
  const Shape* const shape = model.LevelShape(level);
  if (shape == nullptr) return;
  AutoArray<int32_t> all;
  for (int32_t i = 0; i < shape->Sections().Size(); ++i) all.Add(i);
  Build(set, *shape, level, all);
}

void WoundTextureSelectionsNameDef::InitLevel(WoundTextureSet& set, LODShape& model, int32_t level) const {
  const Shape* const shape = model.LevelShape(level);
  if (shape == nullptr) return;
  const int32_t index = shape->FindNamedSelAlt(name_.CStr(), alternative_.IsEmpty() ? nullptr : alternative_.CStr());
  // A level without the named selection simply gets no wound selections.
  if (index < 0) return;
  const NamedSelection& selection = shape->namedSelections[index];
  if (selection.Sections().Size() > 0 || selection.Faces().Size() == 0) {
    Build(set, *shape, level, selection.Sections());
    return;
  }
  // A level that keeps no section lists: the sections all of whose faces
  // the selection holds.
  NamedSelection withSections(selection);
  withSections.ComputeSections(*shape);
  Build(set, *shape, level, withSections.Sections());
}

// --- the set -----------------------------------------------------------------------------------

void WoundTextureSet::Init(const LODShape& model, Ref<WoundInfo> info, const char* name, const char* alternative) {
  // Only sizes the per-level lists and picks the definition; they stay empty until InitLevel runs
  // for a level.
  textures_.Clear();
  materials_.Clear();
  textures_.Resize(model.levelCount);
  materials_.Resize(model.levelCount);
  // With a name, wounds are limited to that named selection or its alternative; without one, every
  // section of the level is a candidate.
  if (name != nullptr) {
    definition_ = std::make_shared<WoundTextureSelectionsNameDef>(std::move(info), RString(name),
                                                                  RString(alternative != nullptr ? alternative : ""));
  } else {
    definition_ = std::make_shared<WoundTextureSelectionsBasicDef>(std::move(info));
  }
}

void WoundTextureSet::InitLevel(LODShape& model, int32_t level) {
  if (definition_ == nullptr || level < 0 || level >= LevelCount()) return;
  // Makes a repeated call rebuild the level; otherwise Build would add the same selections a
  // second time.
  ResetLevel(level);
  definition_->InitLevel(*this, model, level);
}

void WoundTextureSet::ResetLevel(int32_t level) {
  if (level < 0 || level >= LevelCount()) return;
  textures_[level].Clear();
  materials_[level].Clear();
}

void WoundTextureSet::ResetAll() {
  for (int32_t level = 0; level < LevelCount(); ++level) ResetLevel(level);
}

namespace {

// The detail a texture is prepared at: never below the float next above 0.01.
constexpr float kMinimumDetail = 0.010000001f;

template <class T, class Set>
void ApplySelections(const AutoArray<WoundTextureSelection<T>>& selections, AnimationContext& context,
                     const Shape& shape, int32_t state, float detail, const Texture* match, T* replacement,
                     Set set) {
  const auto& sections = shape.Sections();
  for (const WoundTextureSelection<T>& selection : selections) {
    // Relies on ApplyLevelReplacing having limited state to 1 to 4.
    T* shown = selection.states[state - 1].Get();
    // The replacement wins in every state for selections whose intact texture is the match. The
    // cast to void lets the same comparison compile for materials, which are passed a null match.
    if (match != nullptr && replacement != nullptr && static_cast<const void*>(selection.Intact()) == match) {
      shown = replacement;
    }
    if constexpr (std::is_same_v<T, Texture>) {
      // A negative detail skips preparation, and a null look has nothing to prepare.
      if (detail >= 0.0f && shown != nullptr) {
        float area0 = -1000.0f;
        float area1 = -1000.0f;
        for (const int32_t index : selection.sections) {
          if (index < 0 || index >= sections.Size()) continue;
          // One texture serves all sections of the selection, so it is prepared for the largest
          // area value among them.
          area0 = std::max(area0, sections[index].areaOverTex[0]);
          area1 = std::max(area1, sections[index].areaOverTex[1]);
        }
        // If the texture is not ready, the selection's sections keep what the context already
        // holds instead of the new look.
        if (!shown->PrepareForDrawing(std::max(detail, kMinimumDetail), area0, area1)) continue;
      }
    }
    for (const int32_t index : selection.sections) {
      if (index >= 0 && index < context.sections.Size()) set(context.sections[index], shown);
    }
  }
}

}  // namespace

void WoundTextureSet::ApplyLevelReplacing(AnimationContext& context, const LODShape& model, int32_t level,
                                          int32_t state, const Texture* match, Texture* replacement,
                                          float detail) const {
  if (state < 1 || state > 4 || level < 0 || level >= LevelCount()) return;
  const Shape* const shape = model.LevelShape(level);
  if (shape == nullptr) return;
  if (textures_[level].Size() == 0 && materials_[level].Size() == 0) return;
  // Must precede both passes, which write into the context's sections. The early returns above
  // spare this copy when the level has nothing to swap.
  context.CopySections(*shape);
  ApplySelections<Texture>(textures_[level], context, *shape, state, detail, match, replacement,
                           [](ShapeSection& s, Texture* t) { s.texture = t; });
  ApplySelections<TexMaterial>(materials_[level], context, *shape, state, detail, nullptr, nullptr,
                               [](ShapeSection& s, TexMaterial* m) { s.material = m; });
}

void WoundTextureSet::ApplyLevel(AnimationContext& context, const LODShape& model, int32_t level, int32_t state,
                                 float detail) const {
  // A null match turns replacing off, so each selection shows the look of its state.
  ApplyLevelReplacing(context, model, level, state, nullptr, nullptr, detail);
}
