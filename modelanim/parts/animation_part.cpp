/*
 * Turns the named selections of a model into the bone, centre and axis that an animated part uses
 * on each level. A part passes itself to its definition, which binds the bone first and then
 * writes centre and axis back into the part. The points are looked up on the level itself or on
 * the model's memory level, and defaults stand in for what is missing. Changing a part's names or
 * definition unbinds its levels, so they have to be initialised again before use. A part's data
 * can also be transferred through a binary stream, level by level.
 */
#include "modelanim/parts/animation_part.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <strings.h>

#include "banks/serialize_bin_stream.h"
#include "core/diagnostics.h"
#include "modelanim/skeletal/animated_model_view.h"

namespace {

constexpr Vector3 kPartUp{0.0f, 1.0f, 0.0f};
constexpr Vector3 kPartForward{0.0f, 0.0f, 1.0f};
constexpr Vector3 kPartAside{1.0f, 0.0f, 0.0f};

void TransferPartVector(SerializeBinStream& stream, Vector3& v) {
  stream.Transfer(v.x);
  stream.Transfer(v.y);
  stream.Transfer(v.z);
}

// The first match wins and case does not matter. An empty name or a negative level finds nothing,
// so callers may pass a memory level that does not exist.
int32_t FindNamedSelectionIn(const AnimatedModelView& shape, int32_t level, const InternedString& name) {
  if (name.IsEmpty() || level < 0) return -1;
  const int32_t count = shape.SelectionCount(level);
  for (int32_t i = 0; i < count; ++i) {
    if (strcasecmp(shape.SelectionName(level, i).CStr(), name.CStr()) == 0) return i;
  }
  return -1;
}

// Model name and the level's resolution name, as every report line starts.
struct LevelNames {
  RString model;
  RString level;
};
LevelNames NamesOf(const AnimatedModelView& shape, int32_t level) {
  return {shape.ModelName(), shape.LevelResolutionName(level)};
}

void ReportBadAxis(const AnimatedModelView& shape, int32_t level, const InternedString& selection) {
  LstF("Error: level %f of model %s doesn't have axis %s properly defined",
       static_cast<double>(shape.LevelResolution(level)), shape.ModelName().CStr(), selection.CStr());
}

// A unit axis from begin to end, or aside and a report when they coincide.
Vector3 RotationAxisBetween(const AnimatedModelView& shape, int32_t level, const InternedString& selection,
                            const Vector3& begin, const Vector3& end) {
  const Vector3 v = end - begin;
  // Only points that coincide fail: a difference of (0.001, 0, 0), as FindAxisPoints makes from a
  // single point, still gives (1, 0, 0).
  if (v.SquaredSize() > 0.0f) return v.Normalized();
  ReportBadAxis(shape, level, selection);
  return kPartAside;
}

// The level the named points come from, -1 when it does not exist.
int32_t PointLevel(const AnimatedModelView& shape, int32_t level, bool memory) {
  // There is no second choice here, unlike in FindAxisSelection: when memory is asked for and
  // missing, the caller gets the negative level.
  return memory ? shape.MemoryLevel() : level;
}

}  // namespace

// Null gives an empty name.
InternedString AnimationLowerCaseName(const char* text) {
  std::string lowered(text != nullptr ? text : "");
  // The cast to unsigned char is needed because tolower is undefined for negative values, which a
  // plain char can hold.
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return InternedString(lowered.c_str());
}

// The alternative is tried only after the name is not found; if it is empty too, the result is -1.
int32_t FindNamedSelectionAlt(const AnimatedModelView& shape, int32_t level, const InternedString& name,
                              const InternedString& alternative) {
  const int32_t found = FindNamedSelectionIn(shape, level, name);
  return found >= 0 ? found : FindNamedSelectionIn(shape, level, alternative);
}

// The selection index is valid only together with the level returned beside it, which may differ
// from the one asked for.
AxisSelection FindAxisSelection(const AnimatedModelView& shape, int32_t level, bool memory, const InternedString& name,
                                const InternedString& alternative) {
  const int32_t memoryLevel = shape.MemoryLevel();
  // With memory set and a memory level present, that level alone is searched, even if the wanted
  // level has the selection.
  if (memory && memoryLevel >= 0) return {memoryLevel, FindNamedSelectionAlt(shape, memoryLevel, name, alternative)};
  const int32_t here = FindNamedSelectionAlt(shape, level, name, alternative);
  // Otherwise the level itself comes first and the memory level is the second choice, so points
  // can come from there without the memory flag.
  if (here >= 0 || memoryLevel < 0) return {level, here};
  return {memoryLevel, FindNamedSelectionAlt(shape, memoryLevel, name, alternative)};
}

// Looks at exactly one level, with no second choice: memory asked for in a model without a memory
// level means false.
bool HasNamedSelection(const AnimatedModelView& shape, int32_t level, const InternedString& name, bool memory) {
  if (name.IsEmpty()) return false;
  if (memory) {
    const int32_t memoryLevel = shape.MemoryLevel();
    return memoryLevel >= 0 && FindNamedSelectionIn(shape, memoryLevel, name) >= 0;
  }
  return FindNamedSelectionIn(shape, level, name) >= 0;
}

// The plain mean of the selection's points: x values 1, 2 and 6 give 3. The early return also
// avoids dividing by zero.
Vector3 SelectionCenter(const AnimatedModelView& shape, int32_t level, int32_t selection) {
  const int32_t count = shape.SelectionVertexCount(level, selection);
  if (count <= 0) return kZeroVector3;
  Vector3 sum;
  for (int32_t i = 0; i < count; ++i) sum += shape.PointPosition(level, shape.SelectionVertex(level, selection, i));
  return sum * (1.0f / static_cast<float>(count));
}

// Takes the selection's first point and ignores the others. A missing name yields the zero vector,
// which cannot be told from a point at the origin.
Vector3 NamedPoint(const AnimatedModelView& shape, int32_t level, const InternedString& name) {
  const int32_t selection = FindNamedSelectionIn(shape, level, name);
  if (selection < 0 || shape.SelectionVertexCount(level, selection) <= 0) return kZeroVector3;
  return shape.PointPosition(level, shape.SelectionVertex(level, selection, 0));
}

// The first point is the selection's first vertex and the second is the one farthest from it. When
// nothing is found this is logged under the level asked for, not the one searched.
AxisPoints FindAxisPoints(const AnimationBase& part, const AnimatedModelView& shape, int32_t level, bool memory,
                          const InternedString& axis, const InternedString& alternative) {
  const AxisSelection found = FindAxisSelection(shape, level, memory, axis, alternative);
  // A selection without any point has no axis either.
  const int32_t count = found.selection >= 0 ? shape.SelectionVertexCount(found.level, found.selection) : 0;
  if (count <= 0) {
    const LevelNames names = NamesOf(shape, level);
    LstF("Missing axis in model %s:%s, axis %s", names.model.CStr(), names.level.CStr(), axis.CStr());
    return {};
  }
  const auto point = [&](int32_t i) {
    return shape.PointPosition(found.level, shape.SelectionVertex(found.level, found.selection, i));
  };
  AxisPoints result;
  result.found = true;
  result.first = point(0);
  if (count < 2) {
    const LevelNames names = NamesOf(shape, level);
    LstF("Axis has less than two points, in model %s:%s, sel %s", names.model.CStr(), names.level.CStr(),
         axis.CStr());
    // A single point gets a neighbour slightly aside, so that a rotation built from the pair still
    // has a direction, along x.
    result.second = result.first + Vector3(0.001f, 0.0f, 0.0f);
    return result;
  }
  result.second = point(1);
  // Squared distances are enough for comparing. With points 1, 3 and 2 away from the first, the
  // one at 3 replaces the one at 1 and is kept; on a tie the earlier point stays.
  float farthest = (result.second - result.first).SquaredSize();
  for (int32_t i = 2; i < count; ++i) {
    const Vector3 candidate = point(i);
    const float distance = (candidate - result.first).SquaredSize();
    if (distance > farthest) {
      farthest = distance;
      result.second = candidate;
    }
  }
  static_cast<void>(part);
  return result;
}

// Asks the skeleton by name alone, without looking at the level's selections; the alternative is
// used only when the first name has no bone.
int32_t AnimationBase::FindBone(const AnimatedModelView& shape, int32_t) const {
  const AnimationSelectionNames names = GetSelectionNames();
  if (names.name == nullptr) return -1;
  const int32_t bone = shape.FindSkeletonBone(*names.name);
  if (bone >= 0 || names.alternative == nullptr || names.alternative->IsEmpty()) return bone;
  return shape.FindSkeletonBone(*names.alternative);
}

void AnimationBase::BindBone(const AnimatedModelView& shape, int32_t level) {
  // Leaving here keeps whatever binding the level had before.
  if (level < 0 || level >= kAnimationLevels || !shape.IsSkeletonAnimated()) return;
  const AnimationSelectionNames names = GetSelectionNames();
  int32_t selection = -1;
  if (names.name != nullptr && (!names.name->IsEmpty() || !names.alternative->IsEmpty())) {
    selection = FindNamedSelectionAlt(shape, level, *names.name, *names.alternative);
  }
  // A selection on the level decides the bone, looked up under the model's own spelling because
  // the search ignored case. If the skeleton has no such bone, FindBone is not tried. It is the
  // way for levels without the selection, and being virtual it also makes an axis part check for
  // its axis.
  bones_[static_cast<size_t>(level)] =
      selection >= 0 ? shape.FindSkeletonBone(shape.SelectionName(level, selection)) : FindBone(shape, level);
}

// Returns false after any stream error; a caller must then transfer nothing more for the level.
bool AnimationBase::TransferBone(SerializeBinStream& stream, int32_t level, int32_t version) {
  if (level < 0 || level >= kAnimationLevels) {
    stream.SetError(LSUnsupportedFormat);
    return false;
  }
  // Streams before version 32 carry one more integer ahead of the bone. It is passed over, since
  // otherwise it would be taken for the bone.
  if (version < 32) {
    int32_t legacy = 0;
    stream.Transfer(legacy);
  }
  stream.Transfer(bones_[static_cast<size_t>(level)]);
  return stream.GetError() == LSOK;
}

void AnimationBase::SerializeBinLevel(SerializeBinStream& stream, int32_t level, int32_t version) { TransferBone(stream, level, version); }

void Animation::SetNames(const char* name, const char* alternative) {
  name_ = AnimationLowerCaseName(name);
  alternative_ = AnimationLowerCaseName(alternative);
  // The bones were found under the old names, so they no longer hold.
  MarkAllUnbound();
}

AnimationSelectionNames AnimationAxisPart::GetSelectionNames() const {
  return definition_ ? definition_->Names() : AnimationSelectionNames{};
}

int32_t AnimationAxisPart::FindBone(const AnimatedModelView& shape, int32_t level) const {
  const int32_t bone = AnimationBase::FindBone(shape, level);
  // A bone found by name counts only if the axis exists as well; otherwise the part would be bound
  // with nothing but a default axis to move about.
  if (bone < 0 || !definition_ || !definition_->HasAxis(shape, level)) return -1;
  return bone;
}

void AnimationAxisPart::SerializeBinLevel(SerializeBinStream& stream, int32_t level, int32_t version) {
  // The bone comes first because it decides whether centre and axis follow: an unbound level has
  // neither in the stream.
  if (!TransferBone(stream, level, version) || !IsBound(level)) return;
  TransferPartVector(stream, centers_[static_cast<size_t>(level)]);
  TransferPartVector(stream, axes_[static_cast<size_t>(level)]);
}

// A half turn about the vertical axis: (1, 2, 3) becomes (-1, 2, -3). Calling it a second time
// restores the old values.
void AnimationAxisPart::Reverse(const AnimatedModelView& shape) {
  const int32_t levels = std::min(shape.LevelCount(), kAnimationLevels);
  for (int32_t level = 0; level < levels; ++level) {
    // Unbound levels keep their default centre and axis unturned.
    if (!IsBound(level)) continue;
    for (Vector3* v : {&centers_[static_cast<size_t>(level)], &axes_[static_cast<size_t>(level)]}) {
      v->x = -v->x;
      v->z = -v->z;
    }
  }
}

// Takes ownership of the definition. What the old one computed is void, so InitLevel has to run
// for each level in use.
void AnimationAxisPart::SetDefinition(std::unique_ptr<AnimationDef> definition) {
  definition_ = std::move(definition);
  MarkAllUnbound();
}

// Without a definition, or for a level out of range, nothing changes and nothing is reported.
void AnimationAxisPart::InitLevel(AnimatedModelView& shape, int32_t level) {
  if (!definition_ || level < 0 || level >= kAnimationLevels) return;
  definition_->InitLevel(*this, shape, level);
}

void AnimationRotationAxisDef::InitLevel(AnimationAxisPart& part, AnimatedModelView& shape, int32_t level) const {
  // Binding comes first, because the test below and the choice of defaults depend on it.
  part.BindBone(shape, level);
  if (!part.IsBound(level)) {
    part.SetCenter(level, kZeroVector3);
    part.SetAxis(level, kPartForward);
    return;
  }
  const AxisPoints points = FindAxisPoints(part, shape, level, memory_, axis_, axisAlternative_);
  if (!points.found) {
    // The part stays bound here and turns about the side axis through the origin; FindAxisPoints
    // has already logged the missing axis.
    part.SetCenter(level, kZeroVector3);
    part.SetAxis(level, kPartAside);
    return;
  }
  part.SetCenter(level, points.first);
  // The axis runs from the first vertex to the farthest one, so the order of points in the model
  // settles which way a positive angle turns.
  part.SetAxis(level, RotationAxisBetween(shape, level, Selection(), points.first, points.second));
}

bool AnimationRotationAxisDef::HasAxis(const AnimatedModelView& shape, int32_t level) const {
  // Asks only whether the selection exists; one without points passes here and is reported when
  // the level is initialised.
  return FindAxisSelection(shape, level, memory_, axis_, axisAlternative_).selection >= 0;
}

void AnimationRotationOrientedAxisDef::InitLevel(AnimationAxisPart& part, AnimatedModelView& shape,
                                                 int32_t level) const {
  part.BindBone(shape, level);
  const AnimationSelectionNames names = Names();
  const int32_t pointLevel = PointLevel(shape, level, memory_);
  // Decided by the part's own selection on this level and not by the binding: a part bound through
  // FindBone alone gets the default axis.
  if (FindNamedSelectionAlt(shape, level, *names.name, *names.alternative) < 0 || pointLevel < 0) {
    part.SetCenter(level, kZeroVector3);
    part.SetAxis(level, kPartForward);
    return;
  }
  // The axis points from begin to end, so exchanging the two names reverses the turn. If both are
  // missing, both are zero, and the coincidence is reported.
  const Vector3 begin = NamedPoint(shape, pointLevel, begin_);
  const Vector3 end = NamedPoint(shape, pointLevel, end_);
  part.SetCenter(level, begin);
  part.SetAxis(level, RotationAxisBetween(shape, level, Selection(), begin, end));
}

bool AnimationRotationOrientedAxisDef::HasAxis(const AnimatedModelView& shape, int32_t level) const {
  // Both ends have to be on the same level: the memory level if memory_ is set, else the given
  // one.
  return HasNamedSelection(shape, level, begin_, memory_) && HasNamedSelection(shape, level, end_, memory_);
}

// The axis direction is fixed here and the model supplies just the centre, taken as the mean of a
// selection's points.
void AnimationRotationAxisAlignedAxisDef::InitLevel(AnimationAxisPart& part, AnimatedModelView& shape,
                                                    int32_t level) const {
  part.BindBone(shape, level);
  if (!part.IsBound(level)) {
    part.SetCenter(level, kZeroVector3);
    part.SetAxis(level, kPartForward);
    return;
  }
  const LevelNames names = NamesOf(shape, level);
  // Without an axis name the part turns about the middle of its own selection, looked up on this
  // level and never on the memory level.
  if (axis_.IsEmpty()) {
    const AnimationSelectionNames own = Names();
    const int32_t selection = FindNamedSelectionAlt(shape, level, *own.name, *own.alternative);
    if (selection < 0) {
      LstF("Implicit axis selection missing %s:%s, sel %s", names.model.CStr(), names.level.CStr(),
           Selection().CStr());
      part.SetCenter(level, kZeroVector3);
    } else {
      part.SetCenter(level, SelectionCenter(shape, level, selection));
    }
    part.SetAxis(level, kPartAside);
    return;
  }
  const AxisSelection found = FindAxisSelection(shape, level, memory_, axis_, axisAlternative_);
  if (found.selection < 0) {
    LstF("Missing axis in model %s:%s, sel %s, axis %s", names.model.CStr(), names.level.CStr(), Selection().CStr(),
         axis_.CStr());
    part.SetCenter(level, kZeroVector3);
    // A missing axis selection leaves the part turning about the vertical, unlike the other
    // outcomes for a bound part, which use the side axis.
    part.SetAxis(level, kPartUp);
    return;
  }
  if (shape.SelectionVertexCount(found.level, found.selection) <= 0) {
    LstF("Axis has no point in model %s:%s, sel %s", names.model.CStr(), names.level.CStr(), axis_.CStr());
    part.SetCenter(level, kZeroVector3);
  } else {
    part.SetCenter(level, SelectionCenter(shape, found.level, found.selection));
  }
  part.SetAxis(level, kPartAside);
}

bool AnimationRotationAxisAlignedAxisDef::HasAxis(const AnimatedModelView& shape, int32_t level) const {
  // Empty names find nothing, so a part with neither axis name has no axis here and can be bound
  // only through a selection on the level itself.
  return FindAxisSelection(shape, level, memory_, axis_, axisAlternative_).selection >= 0;
}

void AnimationTranslationAxisDef::InitLevel(AnimationAxisPart& part, AnimatedModelView& shape, int32_t level) const {
  part.BindBone(shape, level);
  // A translation has no centre to turn about, so it is zero on each path.
  part.SetCenter(level, kZeroVector3);
  if (!part.IsBound(level)) {
    part.SetAxis(level, kZeroVector3);
    return;
  }
  const AxisPoints points = FindAxisPoints(part, shape, level, memory_, axis_, axisAlternative_);
  // The difference is not normalised, because its length matters too: points (0, 0, 0) and (0, 2,
  // 0) give (0, 2, 0). Without points the axis is zero.
  part.SetAxis(level, points.found ? points.second - points.first : kZeroVector3);
}

bool AnimationTranslationAxisDef::HasAxis(const AnimatedModelView& shape, int32_t level) const {
  return FindAxisSelection(shape, level, memory_, axis_, axisAlternative_).selection >= 0;
}

void AnimationTranslationOrientedAxisDef::InitLevel(AnimationAxisPart& part, AnimatedModelView& shape,
                                                    int32_t level) const {
  part.BindBone(shape, level);
  part.SetCenter(level, kZeroVector3);
  const int32_t pointLevel = PointLevel(shape, level, memory_);
  // Both conditions are needed: the part can be bound while the memory level its points should
  // come from does not exist.
  if (!part.IsBound(level) || pointLevel < 0) {
    part.SetAxis(level, kZeroVector3);
    return;
  }
  // Keeps length and sign: from (1, 0, 0) to (1, 3, 0) is (0, 3, 0). Two missing points cancel out
  // to a zero axis.
  part.SetAxis(level, NamedPoint(shape, pointLevel, end_) - NamedPoint(shape, pointLevel, begin_));
}

bool AnimationTranslationOrientedAxisDef::HasAxis(const AnimatedModelView& shape, int32_t level) const {
  return HasNamedSelection(shape, level, begin_, memory_) && HasNamedSelection(shape, level, end_, memory_);
}

void AnimationTranslationAxisAlignedAxisDef::InitLevel(AnimationAxisPart& part, AnimatedModelView& shape,
                                                       int32_t level) const {
  part.BindBone(shape, level);
  // The axis is zero whatever the model holds; the lookups below serve the centre alone.
  part.SetAxis(level, kZeroVector3);
  AxisSelection found;
  if (axis_.IsEmpty()) {
    const AnimationSelectionNames own = Names();
    // Without an axis name the part's own selection on this level serves, as in the axis-aligned
    // rotation.
    found = {level, FindNamedSelectionAlt(shape, level, *own.name, *own.alternative)};
  } else {
    // The empty alternative finds nothing, so axis_ is the one name searched; the memory level may
    // still be used as the second choice.
    found = FindAxisSelection(shape, level, memory_ != 0, axis_, InternedString());
  }
  if (found.selection < 0) {
    part.SetCenter(level, kZeroVector3);
  } else if (shape.SelectionVertexCount(found.level, found.selection) > 0) {
    part.SetCenter(level, SelectionCenter(shape, found.level, found.selection));
  }
}
