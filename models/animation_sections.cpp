/*
 * Resolves a model's named selections to section lists level by level and changes how those
 * sections are drawn, reading the shared level and writing to the animation context. The selection
 * index is found first; while it is -1, the operations on that level return without effect. The
 * plain section reads the selection's list on each call, whereas the animated texture stores its
 * own lists and the model's textures, so InitLevel must run before a frame can be picked. Arrays
 * in the context are made on first need, and each section number is checked against them before a
 * write.
 */
#include "models/animation_sections.h"

#include <cmath>

#include "core/diagnostics.h"
#include "core/strings/c_string.h"
#include "models/animation_context.h"
#include "models/lod_shape.h"
#include "models/named_selection.h"
#include "models/shape.h"
#include "modelanim/parts/animation_part.h"
#include "textures/tex_material.h"
#include "textures/texture.h"

namespace {

// Null covers a missing level, an unresolved index of -1 and an index past the list. Callers rely
// on this: a selection that is not null proves that the level's shape exists, so they dereference
// LevelShape without another check.
const NamedSelection* SectionSelection(const LODShape& shape, int32_t level, int32_t index) {
  const Shape* const data = shape.LevelShape(level);
  if (data == nullptr || index < 0 || index >= data->namedSelections.Size()) return nullptr;
  return &data->namedSelections[index];
}

// The nearest integer, a tie going to the even one, whatever the rounding
// mode in effect.
double NearestEvenFrame(double value) {
  const double lower = std::floor(value);
  const double fraction = value - lower;
  if (fraction > 0.5) return lower + 1.0;
  if (fraction < 0.5) return lower;
  // Only an exact half gets here: 2.5 has the even lower 2 and stays at 2, while 3.5 has the odd
  // lower 3 and goes to 4. For -0.5 the floor is -1, which is odd, so the result is 0.
  return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
}

// The level's index-th distinct section material in section order, as
// the model file lists them: by name in any case, unnamed ones left out.
TexMaterial* LevelMaterialAt(const Shape& level, int32_t index) {
  const auto& sections = level.Sections();
  const auto named = [&](int32_t i) -> TexMaterial* {
    TexMaterial* const material = sections[i].material.Get();
    return material != nullptr && !material->GetName().IsEmpty() ? material : nullptr;
  };
  int32_t distinct = 0;
  for (int32_t i = 0; i < sections.Size(); ++i) {
    TexMaterial* const material = named(i);
    if (material == nullptr) continue;
    bool seen = false;
    // Looks back for the same name, so that a material counts once, at its first section. With
    // sections named A, unnamed, a and B, index 0 gives A and index 1 gives B, because a repeats A
    // and the unnamed one is skipped.
    for (int32_t j = 0; j < i && !seen; ++j) {
      const TexMaterial* const earlier = named(j);
      seen = earlier != nullptr && StrICmp(earlier->GetName().CStr(), material->GetName().CStr()) == 0;
    }
    if (seen) continue;
    if (distinct == index) return material;
    ++distinct;
  }
  return nullptr;
}

// Lets the lookup receive null rather than an empty string when there is no second name.
const char* AlternativeOrNull(const InternedString& alternative) {
  return alternative.IsEmpty() ? nullptr : alternative.CStr();
}

}  // namespace

const void* AnimationSectionBase::GetDef() const {
  ErrF("%s", "No def");
  return nullptr;
}

// Shared path of the hide, unhide, texture and material setters. It walks the selection's section
// list, makes sure the context has its own records, and passes each one to the change with its
// place in the list.
template <class Change>
void AnimationSectionBase::ChangeSections(AnimationContext& context, const LODShape& shape, int32_t level,
                                          Change change) const {
  const NamedSelection* const selection = SectionSelection(shape, level, GetSelectionIndex(level));
  if (selection == nullptr) return;
  const Shape& data = *shape.LevelShape(level);
  const AutoArray<int32_t>& list = selection->Sections();
  for (int32_t i = 0; i < list.Size(); ++i) {
    const int32_t section = list[i];
    // Called inside the loop so that a selection without sections causes no copy; after the first
    // pass the call has nothing left to do. It has to precede the size check, which reads the
    // copied array.
    context.CopySections(data);
    if (section < 0 || section >= context.sections.Size()) continue;
    ShapeSection& shown = context.sections[section];
    shown.extraRef = nullptr;
    change(shown, i);
  }
}

void AnimationSectionBase::HideLevel(AnimationContext& context, const LODShape& shape, int32_t level) const {
  ChangeSections(context, shape, level, [](ShapeSection& shown, int32_t) { shown.special |= kHiddenSectionFlag; });
}

void AnimationSectionBase::UnhideLevel(AnimationContext& context, const LODShape& shape, int32_t level) const {
  ChangeSections(context, shape, level, [](ShapeSection& shown, int32_t) { shown.special &= ~kHiddenSectionFlag; });
}

// A null texture is stored as given, unlike in ShowSurfaceLevel, where null means keep the current
// one.
void AnimationSectionBase::SetTextureLevel(AnimationContext& context, const LODShape& shape, int32_t level,
                                           Texture* texture) const {
  ChangeSections(context, shape, level, [texture](ShapeSection& shown, int32_t) { shown.texture = texture; });
}

void AnimationSectionBase::SetMaterialLevel(AnimationContext& context, const LODShape& shape, int32_t level,
                                            TexMaterial* material) const {
  ChangeSections(context, shape, level, [material](ShapeSection& shown, int32_t) { shown.material = material; });
}

void AnimationSectionBase::SelectMaterialLevel(AnimationContext& context, const LODShape& shape, int32_t level,
                                               int32_t index) const {
  const Shape* const data = shape.LevelShape(level);
  if (data == nullptr || index < 0) return;
  // The index is looked up in the shared level and not in the context, so materials already
  // replaced there do not shift the numbering.
  TexMaterial* const material = LevelMaterialAt(*data, index);
  if (material != nullptr) SetMaterialLevel(context, shape, level, material);
}

void AnimationSectionBase::FindSelection(const LODShape& shape, int32_t level, const InternedString& name,
                                         const InternedString& alternative) {
  if (level < 0 || level >= kSectionLevels) return;
  int32_t& index = indices_[static_cast<size_t>(level)];
  // Cleared before the lookup, so empty names or a missing shape leave the level unresolved
  // instead of keeping an older result.
  index = -1;
  if (name.IsEmpty() && alternative.IsEmpty()) return;
  // Taken before the shape is fetched and held to the end of the function, so it spans the whole
  // name search.
  const ShapeRefLock lock(shape.LevelRef(level));
  if (const Shape* const data = shape.LevelShape(level)) {
    index = data->FindNamedSelAlt(name.CStr(), AlternativeOrNull(alternative));
  }
}

void AnimationSectionBase::ResetLevel(int32_t level) {
  if (level >= 0 && level < kSectionLevels) indices_[static_cast<size_t>(level)] = -1;
}

Texture* AnimationSectionBase::GetFirstTexture(const LODShape& shape) const {
  for (int32_t level = 0; level < kSectionLevels; ++level) {
    const NamedSelection* const selection = SectionSelection(shape, level, GetSelectionIndex(level));
    if (selection == nullptr || selection->Sections().Empty()) continue;
    const int32_t section = selection->Sections()[0];
    const auto& sections = shape.LevelShape(level)->Sections();
    // The first level with a non-empty list decides. If its first section is out of range the
    // answer is null, and later levels are not tried.
    return section >= 0 && section < sections.Size() ? sections[section].texture.Get() : nullptr;
  }
  return nullptr;
}

void AnimationSection::SetSelectionNames(const char* name, const char* alternative) {
  name_ = AnimationLowerCaseName(name);
  alternative_ = AnimationLowerCaseName(alternative);
  configured_ = true;
}

void AnimationAnimatedTexture::InitNames(const char* name, const char* alternative) {
  // The stored tables belong to the old names, so every level is emptied first; each needs
  // InitLevel again before it can show frames.
  for (int32_t level = 0; level < kSectionLevels; ++level) DeinitLevel(level);
  name_ = AnimationLowerCaseName(name);
  alternative_ = AnimationLowerCaseName(alternative);
  configured_ = true;
}

void AnimationAnimatedTexture::InitLevel(const LODShape& shape, int32_t level) {
  if (level < 0 || level >= kSectionLevels) return;
  // Empties both lists first. The loop at the end appends to the texture table, so a second call
  // would otherwise leave old entries in front of the new ones.
  DeinitLevel(level);
  FindSelection(shape, level, name_, alternative_);
  const NamedSelection* const selection = SectionSelection(shape, level, GetSelectionIndex(level));
  if (selection == nullptr) return;
  const Shape& data = *shape.LevelShape(level);
  AutoArray<int32_t>& listed = sections_[static_cast<size_t>(level)];
  // The stored list is also taken when there are no faces, as there is then nothing to compute
  // sections from.
  if (selection->Sections().Size() > 0 || selection->Faces().Size() == 0) {
    listed = selection->Sections();
  } else {
    // A level that keeps no section lists: the sections all of whose faces
    // the selection holds.
    NamedSelection withSections(*selection);
    // Runs on a local copy, so the selection in the shared level keeps its empty section list.
    withSections.ComputeSections(data);
    listed = withSections.Sections();
  }
  AutoArray<Ref<Texture>>& table = textures_[static_cast<size_t>(level)];
  for (const int32_t section : listed) {
    // A section out of range still adds a null entry, which keeps table[i] paired with listed[i].
    // With 10 sections and the list 3, 99, 5, the table holds a texture, null and a texture.
    table.Add(section >= 0 && section < data.Sections().Size() ? data.Sections()[section].texture : Ref<Texture>());
  }
}

void AnimationAnimatedTexture::DeinitLevel(int32_t level) {
  if (level < 0 || level >= kSectionLevels) return;
  textures_[static_cast<size_t>(level)].Clear();
  sections_[static_cast<size_t>(level)].Clear();
  ResetLevel(level);
}

const AutoArray<Ref<Texture>>& AnimationAnimatedTexture::Textures(int32_t level) const {
  // Gives an out-of-range level an empty table that outlives the call, since the function returns
  // a reference.
  static const AutoArray<Ref<Texture>> none;
  return level >= 0 && level < kSectionLevels ? textures_[static_cast<size_t>(level)] : none;
}

namespace {

// Each listed section of the level with its table texture, the override
// reference cleared first.
template <class Change>
void ChangeTableSections(AnimationContext& context, const LODShape& shape, int32_t level,
                         const AutoArray<int32_t>& listed, const AutoArray<Ref<Texture>>& table, Change change) {
  const Shape* const data = shape.LevelShape(level);
  if (data == nullptr) return;
  for (int32_t i = 0; i < listed.Size(); ++i) {
    context.CopySections(*data);
    const int32_t section = listed[i];
    if (section < 0 || section >= context.sections.Size()) continue;
    ShapeSection& shown = context.sections[section];
    shown.extraRef = nullptr;
    // The texture comes from the stored table and not from what the section shows now, so a frame
    // picked earlier does not affect the next choice. A null entry skips the change.
    Texture* const texture = i < table.Size() ? table[i].Get() : nullptr;
    if (texture != nullptr) change(shown, *texture);
  }
}

}  // namespace

void AnimationAnimatedTexture::AnimateLevel(AnimationContext& context, const LODShape& shape, int32_t level,
                                            float phase) const {
  // An index of 0 or more also proves that the level lies within the arrays, so the slot can be
  // used unchecked.
  if (GetSelectionIndex(level) < 0) return;
  const size_t slot = static_cast<size_t>(level);
  ChangeTableSections(context, shape, level, sections_[slot], textures_[slot], [phase](ShapeSection& shown,
                                                                                       Texture& texture) {
    const int32_t frames = texture.FrameCount();
    if (frames <= 1) return;
    // A phase of 1 or more (or below 0) would name a frame the texture
    // does not have.
    double nearest = std::isnan(phase) ? 0.0 : NearestEvenFrame(static_cast<double>(frames) * phase - 0.5);
    // With 4 frames, phase 0.3 gives 0.7 and frame 1, phase 0.5 gives 1.5 and frame 2, and phase 1
    // gives 3.5, which rounds to 4 and is held at 3. The limits must come before the cast, because
    // converting a double outside the int32_t range is undefined.
    nearest = std::fmin(std::fmax(nearest, 0.0), static_cast<double>(frames - 1));
    shown.texture = texture.Frame(static_cast<int32_t>(nearest));
  });
}

void AnimationAnimatedTexture::SelectTextureLevel(AnimationContext& context, const LODShape& shape, int32_t level,
                                                  int32_t frame) const {
  if (frame < 0 || GetSelectionIndex(level) < 0) return;
  const size_t slot = static_cast<size_t>(level);
  ChangeTableSections(context, shape, level, sections_[slot], textures_[slot],
                      [frame](ShapeSection& shown, Texture& texture) {
                        // Checked section by section, as the textures may differ in length: frame
                        // 5 changes a section with 8 frames and leaves the texture of one with 4
                        // as it is.
                        if (frame < texture.FrameCount()) shown.texture = texture.Frame(frame);
                      });
}

void AnimationAnimatedTexture::SelectLoadedTextureLevel(AnimationContext& context, const LODShape& shape,
                                                        int32_t level, int32_t frame) const {
  SelectTextureLevel(context, shape, level, frame);
}

bool AnimationAnimatedTexture::RequestFrameLevel(const LODShape&, int32_t, int32_t) const { return true; }

bool AnimationAnimatedTexture::PreloadFrames(const LODShape&, float) const { return true; }

// Walks the list stored by InitLevel and hands over the context's record together with the
// model's. Without copy it acts only on a context that already has its own sections.
template <class Change>
void AnimationAnimatedTexture::EachSection(AnimationContext& context, const LODShape& shape, int32_t level, bool copy,
                                           Change change) const {
  if (GetSelectionIndex(level) < 0) return;
  const Shape* const data = shape.LevelShape(level);
  if (data == nullptr) return;
  if (copy) context.CopySections(*data);
  if (!context.sectionsCopied) return;
  const auto& own = data->Sections();
  for (const int32_t section : sections_[static_cast<size_t>(level)]) {
    // Checked against both arrays, since the change may read one and write the other.
    if (section < 0 || section >= own.Size() || section >= context.sections.Size()) continue;
    change(context.sections[section], own[section]);
  }
}

void AnimationAnimatedTexture::ShowSurfaceLevel(AnimationContext& context, const LODShape& shape, int32_t level,
                                                Texture* texture, TexMaterial* material) const {
  // With nothing to set, this returns before EachSection can make the context copy its sections.
  if (texture == nullptr && material == nullptr) return;
  EachSection(context, shape, level, true, [texture, material](ShapeSection& shown, const ShapeSection&) {
    if (texture != nullptr) shown.texture = texture;
    if (material != nullptr) shown.material = material;
  });
}

void AnimationAnimatedTexture::ShowLevel(AnimationContext& context, const LODShape& shape, int32_t level) const {
  // Sections the model shows need no copy while the context has none.
  bool anyHidden = context.sectionsCopied;
  // Without a copy, what is drawn comes from the model, so its own flags are searched for a hidden
  // section. With a copy the search is skipped, because the flag may have been set there.
  if (!anyHidden && level >= 0 && level < kSectionLevels) {
    const Shape* const data = shape.LevelShape(level);
    for (const int32_t section : sections_[static_cast<size_t>(level)]) {
      if (data != nullptr && section >= 0 && section < data->Sections().Size() &&
          (data->Sections()[section].special & kHiddenSectionFlag) != 0) {
        anyHidden = true;
      }
    }
  }
  if (!anyHidden) return;
  EachSection(context, shape, level, true,
              [](ShapeSection& shown, const ShapeSection&) { shown.special &= ~kHiddenSectionFlag; });
}

void AnimationAnimatedTexture::RestoreLevel(AnimationContext& context, const LODShape& shape, int32_t level) const {
  // Passing false keeps a restore from creating a copy that would merely repeat the model.
  EachSection(context, shape, level, false, [](ShapeSection& shown, const ShapeSection& own) {
    shown.texture = own.texture;
    shown.material = own.material;
    shown.special = own.special;
  });
}

void LevelSelection::Init(const char* text) {
  name = AnimationLowerCaseName(text);
  // The second name is emptied here, so a caller who wants one must set it after Init and before
  // InitLevel.
  alternative = InternedString();
  indices.fill(-1);
}

void LevelSelection::InitLevel(const LODShape& shape, int32_t level) {
  // These early returns leave the stored index as it was, unlike FindSelection, which clears it
  // first.
  if (level < 0 || level >= kSectionLevels || level >= shape.LevelCount()) return;
  const ShapeRefLock lock(shape.LevelRef(level));
  const Shape* const data = shape.LevelShape(level);
  if (data == nullptr) return;
  indices[static_cast<size_t>(level)] = data->FindNamedSelAlt(name.CStr(), AlternativeOrNull(alternative));
}

void SetUVOffsetLevel(const SectionLevelIndices& indices, AnimationContext& context, const LODShape& shape, float u,
                      float v, int32_t level) {
  if (level < 0 || level >= kSectionLevels) return;
  const int32_t index = indices[static_cast<size_t>(level)];
  // The exclusion is tested before the lock and the lookup, so an excluded level gets no offset
  // array from this call.
  if (index < 0 || shape.IsExcludedLevel(level)) return;
  const ShapeRefLock lock(shape.LevelRef(level));
  const NamedSelection* const selection = SectionSelection(shape, level, index);
  if (selection == nullptr) return;
  const Shape& data = *shape.LevelShape(level);
  for (const int32_t section : selection->Sections()) {
    // Made inside the loop, so a selection without sections allocates nothing. It must come before
    // the size check, which would otherwise see an empty array and skip the section.
    context.InitUVOffsets(data);
    if (section < 0 || section >= context.uvOffsets.Size()) continue;
    // Replaces the earlier offset instead of adding to it: 0.25 given twice stays 0.25. The true
    // marks the entry as set, which tells a deliberate zero offset from an untouched one.
    context.uvOffsets[section] = {u, v, true};
  }
}
