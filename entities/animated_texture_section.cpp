/*
 * Changes the look of a named selection's sections in an AnimationContext, leaving the shared
 * model untouched. InitNames sets the names, then InitLevel resolves them for one level into
 * section indices and their original textures. The drawing methods work from that record: the
 * frame methods go through ChangeSections, the surface, show and restore methods through
 * EachSection. A level that was not resolved is left alone.
 */
#include "entities/animated_texture_section.h"

#include <algorithm>
#include <cmath>

#include "models/animation_context.h"
#include "models/lod_shape.h"
#include "models/named_selection.h"
#include "models/shape.h"
#include "textures/tex_material.h"
#include "textures/texture.h"

namespace animated_texture_section {
namespace {

RString Lowered(const char* text) {
  RString lowered(text != nullptr ? text : "");
  lowered.Lower();
  return lowered;
}

}  // namespace
}  // namespace animated_texture_section

void AnimatedTextureSection::InitNames(const char* name, const char* alternative) {
  // Resolved levels belong to the old names, so all are dropped; InitLevel must run again for each
  // level in use.
  for (int32_t level = 0; level < kMaxLevels; ++level) DeinitLevel(level);
  name_ = animated_texture_section::Lowered(name);
  alternative_ = animated_texture_section::Lowered(alternative);
  configured_ = true;
}

void AnimatedTextureSection::InitLevel(const LODShape& model, int32_t level) {
  if (level < 0 || level >= kMaxLevels) return;
  // Clearing first means that each early return below leaves the level unresolved, with selection
  // -1, and not with stale indices.
  DeinitLevel(level);
  if (name_.IsEmpty() && alternative_.IsEmpty()) return;
  const Shape* const shape = model.LevelShape(level);
  if (shape == nullptr) return;
  const int32_t index = shape->FindNamedSelAlt(name_.CStr(), alternative_.IsEmpty() ? nullptr : alternative_.CStr());
  if (index < 0 || index >= shape->namedSelections.Size()) return;
  const NamedSelection& selection = shape->namedSelections[index];
  Level& resolved = levels_[static_cast<size_t>(level)];
  resolved.selection = index;
  // A selection without faces keeps its empty section list, as there is nothing to compute from.
  if (selection.Sections().Size() > 0 || selection.Faces().Size() == 0) {
    resolved.sections = selection.Sections();
  } else {
    // A level that keeps no section lists: the sections all of whose faces
    // the selection holds.
    NamedSelection withSections(selection);
    // Computed on a copy because the shape is const and shared.
    withSections.ComputeSections(*shape);
    resolved.sections = withSections.Sections();
  }
  const auto& sections = shape->Sections();
  for (const int32_t section : resolved.sections) {
    // A bad section index still adds an empty texture, so that textures[i] keeps belonging to
    // sections[i].
    resolved.textures.Add(section >= 0 && section < sections.Size() ? sections[section].texture : Ref<Texture>());
  }
}

void AnimatedTextureSection::DeinitLevel(int32_t level) {
  if (level < 0 || level >= kMaxLevels) return;
  Level& resolved = levels_[static_cast<size_t>(level)];
  resolved.selection = -1;
  resolved.sections.Clear();
  resolved.textures.Clear();
}

int32_t AnimatedTextureSection::SelectionIndex(int32_t level) const {
  return level >= 0 && level < kMaxLevels ? levels_[static_cast<size_t>(level)].selection : -1;
}

// Passes each resolved section of the context to change, together with the texture recorded by
// InitLevel. Starting from that texture and not from the one shown means repeated calls do not
// build on an earlier frame.
template <class Change>
void AnimatedTextureSection::ChangeSections(AnimationContext& context, const LODShape& model, int32_t level,
                                            Change change) const {
  if (level < 0 || level >= kMaxLevels) return;
  const Level& resolved = levels_[static_cast<size_t>(level)];
  if (resolved.selection < 0) return;
  const Shape* const shape = model.LevelShape(level);
  if (shape == nullptr) return;
  for (int32_t i = 0; i < resolved.sections.Size(); ++i) {
    const int32_t section = resolved.sections[i];
    if (section < 0 || section >= shape->Sections().Size()) continue;
    // The context needs its own sections before one is written; the size test after it covers a
    // context holding fewer sections than the shape.
    context.CopySections(*shape);
    if (section >= context.sections.Size()) continue;
    ShapeSection& shown = context.sections[section];
    // Cleared even when no texture was recorded and change is not called.
    shown.extraRef = nullptr;
    Texture* const texture = i < resolved.textures.Size() ? resolved.textures[i].Get() : nullptr;
    if (texture != nullptr) change(shown, *texture);
  }
}

void AnimatedTextureSection::AnimateLevel(AnimationContext& context, const LODShape& model, int32_t level,
                                          float phase) const {
  ChangeSections(context, model, level, [phase](ShapeSection& shown, Texture& texture) {
    const int32_t frames = texture.FrameCount();
    // A non-finite phase must stop here, since a NaN would pass through the clamp and its
    // conversion to int is undefined.
    if (frames <= 1 || !std::isfinite(phase)) return;
    // The nearest frame, ties to the even one; a phase of 1 or more (or
    // below 0) would name a frame the texture does not have.
    const double nearest = std::nearbyint(static_cast<double>(frames) * phase - 0.5);
    // With 4 frames, phase 0.6 gives 1.9 and so frame 2. Phase 1 gives 3.5, rounds to 4 and is
    // held to frame 3; phase -1 is held to frame 0.
    const int32_t frame = static_cast<int32_t>(std::clamp(nearest, 0.0, static_cast<double>(frames - 1)));
    shown.texture = texture.Frame(frame);
  });
}

void AnimatedTextureSection::SelectTextureLevel(AnimationContext& context, const LODShape& model, int32_t level,
                                                int32_t frame) const {
  // A negative frame returns before the context copies anything. One past the texture's last frame
  // keeps the texture shown, though the sections have been copied by then.
  if (frame < 0) return;
  ChangeSections(context, model, level, [frame](ShapeSection& shown, Texture& texture) {
    if (frame < texture.FrameCount()) shown.texture = texture.Frame(frame);
  });
}

// Unlike ChangeSections it needs no recorded texture, and it gives change the model's own section
// to compare with or restore from. With copy false, a context without its own sections is left as
// it is.
template <class Change>
void AnimatedTextureSection::EachSection(AnimationContext& context, const LODShape& model, int32_t level, bool copy,
                                         Change change) const {
  if (level < 0 || level >= kMaxLevels) return;
  const Level& resolved = levels_[static_cast<size_t>(level)];
  if (resolved.selection < 0) return;
  const Shape* const shape = model.LevelShape(level);
  if (shape == nullptr) return;
  if (copy) context.CopySections(*shape);
  if (!context.sectionsCopied) return;
  const auto& own = shape->Sections();
  for (const int32_t section : resolved.sections) {
    if (section < 0 || section >= own.Size() || section >= context.sections.Size()) continue;
    change(context.sections[section], own[section]);
  }
}

void AnimatedTextureSection::ShowSurfaceLevel(AnimationContext& context, const LODShape& model, int32_t level,
                                              Texture* texture, TexMaterial* material) const {
  // Null means keep that part, so with both null there is no reason to make the context copy its
  // sections.
  if (texture == nullptr && material == nullptr) return;
  EachSection(context, model, level, true, [texture, material](ShapeSection& shown, const ShapeSection&) {
    if (texture != nullptr) shown.texture = texture;
    if (material != nullptr) shown.material = material;
  });
}

void AnimatedTextureSection::ShowLevel(AnimationContext& context, const LODShape& model, int32_t level) const {
  // Sections the model shows need no copy while the context has none.
  bool anyHidden = context.sectionsCopied;
  // A context with its own sections may have hidden some itself, so it is always processed.
  // Otherwise the model's flags decide, and a copy is made only if one of the selection's sections
  // is hidden there.
  if (!anyHidden && level >= 0 && level < kMaxLevels) {
    const Shape* const shape = model.LevelShape(level);
    for (const int32_t section : levels_[static_cast<size_t>(level)].sections) {
      if (shape != nullptr && section >= 0 && section < shape->Sections().Size() &&
          (shape->Sections()[section].special & face_flags::kHidden) != 0) {
        anyHidden = true;
      }
    }
  }
  if (!anyHidden) return;
  // Only the hidden bit is cleared; the other special flags of the section stay.
  EachSection(context, model, level, true,
              [](ShapeSection& shown, const ShapeSection&) { shown.special &= ~face_flags::kHidden; });
}

void AnimatedTextureSection::RestoreLevel(AnimationContext& context, const LODShape& model, int32_t level) const {
  // Passes copy as false: a context that never copied its sections has nothing to undo. Only this
  // selection's sections return to the model's values; changes to others remain.
  EachSection(context, model, level, false, [](ShapeSection& shown, const ShapeSection& own) {
    shown.texture = own.texture;
    shown.material = own.material;
    shown.special = own.special;
  });
}
