/*
 * Builds animation types from a config class or a binarized stream and turns a source value into
 * the matrix that moves a model part. A config class goes through CreateAnimationType, Load and
 * then the kind's LoadKind; a stream gives only the type id there, and the caller goes on with
 * SerializeBin for the rest. The kinds that move about an axis or centre also need InitLevel for a
 * level before GetMatrix gives more than the identity there. Every GetMatrix first passes its
 * value through MapValue, which applies the address mode and the phase limits shared by all kinds.
 */
#include "modelanim/parts/animation_type.h"

#include <cfenv>
#include <cmath>
#include <memory>
#include <strings.h>

#include "banks/serialize_bin_stream.h"
#include "config/param_entry.h"
#include "config/param_array.h"
#include "config/param_entry_ptr.h"
#include "core/diagnostics.h"
#include "modelanim/skeletal/animated_model_view.h"

namespace {

constexpr float kDegreesToRadians = 0.017453292f;

// A transform parameter that is not finite (from a damaged model's values)
// would fill the matrix with NaN; the part stays where it is instead.
float FiniteOrZero(float value) { return std::isfinite(value) ? value : 0.0f; }

// The nearest integer, a tie going to the even one, whatever the rounding
// mode in effect.
float NearestEvenInteger(float value) {
  // Built on floor, whose result does not depend on the rounding mode, where nearbyint would
  // follow it. For 2.5 the lower integer 2 is even and stays; for 1.5 the lower integer 1 is odd,
  // so the result is 2.
  const float lower = std::floor(value);
  const float fraction = value - lower;
  if (fraction > 0.5f) return lower + 1.0f;
  if (fraction < 0.5f) return lower;
  return std::fmod(lower, 2.0f) == 0.0f ? lower : lower + 1.0f;
}

float OptionalAnimationFloat(const ParamEntry& cls, const char* name, float fallback) {
  const ParamEntryPtr entry = cls.FindEntry(name);
  return entry ? entry->GetFloat() : fallback;
}

RString MandatoryAnimationString(const ParamEntry& cls, const char* name) { return cls.GetEntry(name)->GetValueString(); }

float MandatoryAnimationFloat(const ParamEntry& cls, const char* name) { return cls.GetEntry(name)->GetFloat(); }

// Three numbers, or the zero vector for an array of another length.
Vector3 MandatoryAnimationVector(const ParamEntry& cls, const char* name) {
  const ParamEntryPtr entry = cls.GetEntry(name);
  if (!entry->IsArray() || entry->GetSize() != 3) return kZeroVector3;
  return {entry->GetItem(0).GetFloat(), entry->GetItem(1).GetFloat(), entry->GetItem(2).GetFloat()};
}

// The words match without regard to case; an absent entry and an unknown word both mean Clamp.
AnimationAddress ReadAddress(const ParamEntry& cls) {
  const ParamEntryPtr entry = cls.FindEntry("sourceAddress");
  if (!entry) return AnimationAddress::Clamp;
  const RString text = entry->GetValueString();
  if (strcasecmp(text.CStr(), "loop") == 0) return AnimationAddress::Loop;
  if (strcasecmp(text.CStr(), "mirror") == 0) return AnimationAddress::Mirror;
  return AnimationAddress::Clamp;
}

// An absent entry counts as true; a present one is read as a number, where only zero means false.
bool ReadMemory(const ParamEntry& cls) {
  const ParamEntryPtr entry = cls.FindEntry("memory");
  return entry ? entry->GetFloat() != 0.0f : true;
}

void TransferTypeVector(SerializeBinStream& stream, Vector3& v) {
  stream.Transfer(v.x);
  stream.Transfer(v.y);
  stream.Transfer(v.z);
}

void LowerCaseInPlace(InternedString& text) { text = AnimationLowerCaseName(text.CStr()); }

// The translation by t.
Matrix4 AnimationTranslationMatrix(const Vector3& t) {
  Matrix4 m = kIdentityMatrix4;
  m.position = t;
  return m;
}

// The orientation o about the centre c: T(c) · o · T(-c).
void AboutCenter(Matrix4& out, const Matrix3& o, const Vector3& c) {
  out.orientation = o;
  out.position = c - o * c;
}

// The right-handed rotation by angle about the unit axis u.
Matrix3 RotationAbout(const Vector3& u, float angle) {
  const float s = std::sin(angle), c = std::cos(angle), k = 1.0f - c;
  Matrix3 r;
  r(0, 0) = c + u.x * u.x * k;
  r(0, 1) = u.x * u.y * k - u.z * s;
  r(0, 2) = u.x * u.z * k + u.y * s;
  r(1, 0) = u.y * u.x * k + u.z * s;
  r(1, 1) = c + u.y * u.y * k;
  r(1, 2) = u.y * u.z * k - u.x * s;
  r(2, 0) = u.z * u.x * k - u.y * s;
  r(2, 1) = u.z * u.y * k + u.x * s;
  r(2, 2) = c + u.z * u.z * k;
  return r;
}

template <class T>
Ref<AnimationType> MakeAnimationType() {
  return Ref<AnimationType>(new T());
}

// The ids are stored in binarized models and also index the word table in CreateAnimationType, so
// the order here, that table and each type's GetTypeId must agree. Another id gives an empty
// reference.
Ref<AnimationType> MakeAnimationTypeById(int32_t id) {
  switch (id) {
    case 0: return MakeAnimationType<AnimationRotationType>();
    case 1: return MakeAnimationType<AnimationRotationXType>();
    case 2: return MakeAnimationType<AnimationRotationYType>();
    case 3: return MakeAnimationType<AnimationRotationZType>();
    case 4: return MakeAnimationType<AnimationTranslationType>();
    case 5: return MakeAnimationType<AnimationTranslationXType>();
    case 6: return MakeAnimationType<AnimationTranslationYType>();
    case 7: return MakeAnimationType<AnimationTranslationZType>();
    case 8: return MakeAnimationType<AnimationGenericType>();
    case 9: return MakeAnimationType<AnimationHideType>();
    default: return {};
  }
}

}  // namespace

void AnimationType::Load(const ParamEntry& cls, const AnimatedModelView&) {
  name_ = InternedString(cls.GetName().CStr());
  const ParamEntryPtr source = cls.FindEntry("source");
  // The temporary string lives until the end of the full expression, so its text is still there
  // when the name is interned.
  source_ = AnimationLowerCaseName(source ? source->GetValueString().CStr() : "");
  minValue_ = OptionalAnimationFloat(cls, "minValue", 0.0f);
  maxValue_ = OptionalAnimationFloat(cls, "maxValue", 1.0f);
  // The phase limits default to the value range, so minValue_ and maxValue_ must be read before
  // them.
  phaseBeg_ = OptionalAnimationFloat(cls, "phaseBeg", minValue_);
  phaseEnd_ = OptionalAnimationFloat(cls, "phaseEnd", maxValue_);
  sourceAddress_ = ReadAddress(cls);
  selection_ = InternedString(MandatoryAnimationString(cls, "selection").CStr());
  // Last, because the kinds build on the common fields: they pass the selection on to their part,
  // and the hide kind takes the phase end as its default.
  LoadKind(cls);
}

// Maps the value linearly from the range minValue_..maxValue_ to out0..out1. The phase limits cut
// the input and do not rescale it: with a range of 0..10, phaseBeg 2 and outputs 0..90, an input
// of 0 becomes 2 and gives 18, not 0.
float AnimationType::MapValue(float value, float out0, float out1) const {
  float v = value;
  if (sourceAddress_ == AnimationAddress::Loop) {
    const float range = maxValue_ - minValue_;
    const float g = (v - minValue_) / range;
    // Subtracting the whole periods leaves the position within one. With a range of 0..1, an input
    // of 1.25 rounds 0.75 to 1 and leaves 0.25. At exact multiples the tie goes to the even
    // integer, so 1 stays at the maximum while 2 falls back to the minimum.
    v = (g - NearestEvenInteger(g - 0.5f)) * range + minValue_;
  } else if (sourceAddress_ == AnimationAddress::Mirror) {
    const float period = 2.0f * (maxValue_ - minValue_);
    const float g = (v - minValue_) / period;
    v = (g - NearestEvenInteger(g - 0.5f)) * period + minValue_;
    // The second half of the period runs backwards. With a range of 0..1 the period is 2; an input
    // of 1.25 stays 1.25 after the wrap and is folded to 0.75.
    if (v > maxValue_) v = maxValue_ - (v - maxValue_);
  }
  // The negated comparisons also catch NaN, which a damaged value or an empty range in the wrap
  // above can produce: it becomes phaseBeg_. The end limit is applied second and wins if the two
  // limits cross.
  if (!(v > phaseBeg_)) v = phaseBeg_;
  if (!(v < phaseEnd_)) v = phaseEnd_;
  // These two exits also keep the division below from zero: it is reached only when v lies
  // strictly between the minimum and the maximum.
  if (!(v > minValue_)) return out0;
  if (v >= maxValue_) return out1;
  return out0 + (v - minValue_) / (maxValue_ - minValue_) * (out1 - out0);
}

void AnimationType::SerializeBin(SerializeBinStream& stream) {
  // Only saving writes the id. On loading, CreateAnimationType has already taken it from the
  // stream to choose the type, and reading it again would shift every field after it.
  if (stream.IsSaving()) {
    int32_t id = GetTypeId();
    stream.Transfer(id);
  }
  // The order of the transfers is the record's layout, the same both ways; the phases come before
  // the range here, unlike in Load.
  stream.TransferInternedString(name_);
  stream.TransferInternedString(source_);
  // Repeats what Load does, so source names are lower case whichever way the type was made.
  if (stream.IsLoading()) LowerCaseInPlace(source_);
  stream.Transfer(phaseBeg_);
  stream.Transfer(phaseEnd_);
  stream.Transfer(minValue_);
  stream.Transfer(maxValue_);
  // The address goes through a 32-bit integer so that the record does not depend on the enum's own
  // size.
  int32_t address = static_cast<int32_t>(sourceAddress_);
  stream.Transfer(address);
  sourceAddress_ = static_cast<AnimationAddress>(address);
  SerializeKind(stream);
}

void AnimationAxisType::InitLevel(AnimatedModelView& shape, int32_t level) {
  // Checked before the lock, so an early return leaves no level locked.
  if (level < 0 || level >= kAnimationLevels) return;
  shape.LockLevel(level);
  part_.InitLevel(shape, level);
  shape.UnlockLevel(level);
}

// The centre of the first bound level, or zero when no level is bound. The overload with a level
// falls back to this: with levels 2 and 5 bound, level 5 gives its own centre and level 3 gives
// that of level 2.
Vector3 AnimationAxisType::GetCenter() const {
  for (int32_t level = 0; level < kAnimationLevels; ++level) {
    if (part_.IsBound(level)) return part_.Center(level);
  }
  return kZeroVector3;
}

Vector3 AnimationAxisType::GetCenter(int32_t level) const {
  return part_.IsBound(level) ? part_.Center(level) : GetCenter();
}

void AnimationAxisType::SerializeKind(SerializeBinStream& stream) {
  stream.Transfer(out0_);
  stream.Transfer(out1_);
}

void AnimationRotationType::LoadKind(const ParamEntry& cls) {
  const bool memory = ReadMemory(cls);
  const char* const selection = SelectionKey().CStr();
  const ParamEntryPtr axis = cls.FindEntry("axis");
  // A single axis selection takes precedence; begin and end are read, and needed, only without it.
  if (axis) {
    part_.SetDefinition(
        std::make_unique<AnimationRotationAxisDef>(selection, axis->GetValueString().CStr(), memory));
  } else {
    const RString begin = MandatoryAnimationString(cls, "begin");
    const RString end = MandatoryAnimationString(cls, "end");
    part_.SetDefinition(
        std::make_unique<AnimationRotationOrientedAxisDef>(selection, begin.CStr(), end.CStr(), memory));
  }
  // Used as read and passed to sine and cosine, so these angles are in radians, unlike the generic
  // kind's angle.
  out0_ = MandatoryAnimationFloat(cls, "angle0");
  out1_ = MandatoryAnimationFloat(cls, "angle1");
}

void AnimationRotationType::GetMatrix(Matrix4& out, int32_t level, float value) const {
  if (!part_.IsBound(level)) {
    out = kIdentityMatrix4;
    return;
  }
  const float angle = FiniteOrZero(MapValue(value, out0_, out1_));
  AboutCenter(out, RotationAbout(part_.Axis(level).Normalized(), angle), part_.Center(level));
}

void AnimationRotationAxisAlignedBaseType::LoadKind(const ParamEntry& cls) {
  const bool memory = ReadMemory(cls);
  const RString axis = MandatoryAnimationString(cls, "axis");
  part_.SetDefinition(
      std::make_unique<AnimationRotationAxisAlignedAxisDef>(SelectionKey().CStr(), axis.CStr(), memory));
  out0_ = MandatoryAnimationFloat(cls, "angle0");
  out1_ = MandatoryAnimationFloat(cls, "angle1");
}

template <int Axis>
void AnimationRotationAxisAlignedType<Axis>::GetMatrix(Matrix4& out, int32_t level, float value) const {
  // An unbound level has no centre of its own, so the part stays in place.
  if (!part_.IsBound(level)) {
    out = kIdentityMatrix4;
    return;
  }
  const float angle = FiniteOrZero(MapValue(value, out0_, out1_));
  const float s = std::sin(angle), c = std::cos(angle);
  // Each the right-handed rotation by the negated angle about its axis.
  Matrix3 r = kIdentityMatrix3;
  // The two coordinates that turn, in cyclic order: Axis 0 gives a = 1, b = 2 and Axis 2 gives a =
  // 0, b = 1.
  const int a = (Axis + 1) % 3, b = (Axis + 2) % 3;
  if (Axis == 1) {
    // About y the pair (z, x) turns: x' = x cos - z sin, z' = x sin + z cos.
    r(0, 0) = c;
    r(0, 2) = -s;
    r(2, 0) = s;
    r(2, 2) = c;
  } else {
    r(a, a) = c;
    r(a, b) = s;
    r(b, a) = -s;
    r(b, b) = c;
  }
  AboutCenter(out, r, part_.Center(level));
}

void AnimationTranslationType::LoadKind(const ParamEntry& cls) {
  const bool memory = ReadMemory(cls);
  const char* const selection = SelectionKey().CStr();
  const ParamEntryPtr axis = cls.FindEntry("axis");
  if (axis) {
    part_.SetDefinition(
        std::make_unique<AnimationTranslationAxisDef>(selection, axis->GetValueString().CStr(), memory));
  } else {
    const RString begin = MandatoryAnimationString(cls, "begin");
    const RString end = MandatoryAnimationString(cls, "end");
    part_.SetDefinition(
        std::make_unique<AnimationTranslationOrientedAxisDef>(selection, begin.CStr(), end.CStr(), memory));
  }
  out0_ = MandatoryAnimationFloat(cls, "offset0");
  out1_ = MandatoryAnimationFloat(cls, "offset1");
}

void AnimationTranslationType::GetMatrix(Matrix4& out, int32_t level, float value) const {
  if (!part_.IsBound(level)) {
    out = kIdentityMatrix4;
    return;
  }
  const float x = FiniteOrZero(MapValue(value, out0_, out1_));
  // The stored axis is not normalized here, so its length scales the movement: an axis of (0, 2,
  // 0) and an offset of 0.5 move the part by (0, 1, 0).
  out = AnimationTranslationMatrix(part_.Axis(level) * x);
}

void AnimationTranslationAxisAlignedBaseType::LoadKind(const ParamEntry& cls) {
  const bool memory = ReadMemory(cls);
  const ParamEntryPtr axis = cls.FindEntry("axis");
  const RString axisName = axis ? axis->GetValueString() : RString();
  part_.SetDefinition(
      std::make_unique<AnimationTranslationAxisAlignedAxisDef>(SelectionKey().CStr(), axisName.CStr(), memory));
  out0_ = 0.0f;
  out1_ = 0.0f;
}

template <int Axis>
void AnimationTranslationAxisAlignedType<Axis>::GetMatrix(Matrix4& out, int32_t, float value) const {
  Vector3 offset;
  // With the range itself as output the mapping returns the wrapped and limited input, so the
  // source value is the distance moved. out0_ and out1_ take no part, and neither does the level's
  // binding.
  const float x = FiniteOrZero(MapValue(value, MinValue(), MaxValue()));
  (Axis == 0 ? offset.x : Axis == 1 ? offset.y : offset.z) = x;
  out = AnimationTranslationMatrix(offset);
}

// The member templates are defined in this source file, so other files can link only to the axes
// instantiated here.
template class AnimationRotationAxisAlignedType<0>;
template class AnimationRotationAxisAlignedType<1>;
template class AnimationRotationAxisAlignedType<2>;
template class AnimationTranslationAxisAlignedType<0>;
template class AnimationTranslationAxisAlignedType<1>;
template class AnimationTranslationAxisAlignedType<2>;

void AnimationSelectionType::InitLevel(AnimatedModelView& shape, int32_t level) {
  if (level < 0 || level >= kAnimationLevels) return;
  shape.LockLevel(level);
  part_.BindBone(shape, level);
  shape.UnlockLevel(level);
}

void AnimationGenericType::LoadKind(const ParamEntry& cls) {
  part_.SetNames(SelectionKey().CStr(), "");
  axisDir_ = MandatoryAnimationVector(cls, "axisDir");
  axisPos_ = MandatoryAnimationVector(cls, "axisPos");
  axisOffset_ = MandatoryAnimationFloat(cls, "axisOffset");
  // Converted once on loading; SerializeKind transfers angle_ in radians, with no conversion.
  angle_ = MandatoryAnimationFloat(cls, "angle") * kDegreesToRadians;
}

// A turn about the line through axisPos_ along axisDir_ together with a slide along that line,
// both growing with p. With an angle of 90 degrees and p = 0.5 it turns by -45 degrees and slides
// half of axisOffset_. The level is ignored.
void AnimationGenericType::GetMatrix(Matrix4& out, int32_t, float value) const {
  const float p = FiniteOrZero(MapValue(value, 0.0f, 1.0f));
  const Vector3 u = axisDir_.Normalized();
  const Matrix3 r = RotationAbout(u, FiniteOrZero(-p * angle_));
  out.orientation = r;
  out.position = axisPos_ - r * axisPos_ + u * FiniteOrZero(p * axisOffset_);
  // FiniteOrZero guards only the angle and the slide; a bad axis or position can still spoil the
  // matrix, and then the whole of it is replaced.
  if (!out.IsFinite()) out = kIdentityMatrix4;
}

Vector3 AnimationGenericType::GetCenter() const {
  ErrF("%s", "No center for generic matrix animation");
  return kZeroVector3;
}

Vector3 AnimationGenericType::GetCenter(int32_t) const { return GetCenter(); }

// Negating x and z is a half turn about y. That keeps handedness, so the angle and the offset need
// no change of sign.
void AnimationGenericType::Reverse(const AnimatedModelView&) {
  for (Vector3* v : {&axisPos_, &axisDir_}) {
    v->x = -v->x;
    v->z = -v->z;
  }
}

void AnimationGenericType::SerializeKind(SerializeBinStream& stream) {
  TransferTypeVector(stream, axisPos_);
  TransferTypeVector(stream, axisDir_);
  stream.Transfer(angle_);
  stream.Transfer(axisOffset_);
}

void AnimationHideType::LoadKind(const ParamEntry& cls) {
  part_.SetNames(SelectionKey().CStr(), "");
  hideValue_ = OptionalAnimationFloat(cls, "hideValue", PhaseEnd());
}

void AnimationHideType::GetMatrix(Matrix4& out, int32_t, float value) const {
  // The threshold is compared with the mapped fraction, not the source value: with a range of
  // 0..10, a hideValue of 0.5 hides from 5 upwards, 5 included. The zero matrix collapses all
  // points into one, so nothing is left to draw.
  if (MapValue(value, 0.0f, 1.0f) >= hideValue_) {
    out = kZeroMatrix4;
  } else {
    out = kIdentityMatrix4;
  }
}

Vector3 AnimationHideType::GetCenter() const {
  ErrF("%s", "No center supported");
  return kZeroVector3;
}

Vector3 AnimationHideType::GetCenter(int32_t) const { return GetCenter(); }

void AnimationHideType::SerializeKind(SerializeBinStream& stream) { stream.Transfer(hideValue_); }

// An empty result means no animation. The word "disabled" gives it silently, an unknown word with
// an error message.
Ref<AnimationType> CreateAnimationType(const ParamEntry& cls, const AnimatedModelView& shape) {
  static constexpr const char* kWords[] = {"rotation",     "rotationX",    "rotationY",    "rotationZ",
                                           "translation",  "translationX", "translationY", "translationZ",
                                           "direct",       "hide"};
  const RString word = MandatoryAnimationString(cls, "type");
  if (strcasecmp(word.CStr(), "disabled") == 0) return {};
  for (int32_t id = 0; id < 10; ++id) {
    if (strcasecmp(word.CStr(), kWords[id]) != 0) continue;
    Ref<AnimationType> type = MakeAnimationTypeById(id);
    type->Load(cls, shape);
    return type;
  }
  ErrF("Unknown animation type %s", word.CStr());
  return {};
}

Ref<AnimationType> CreateAnimationType(SerializeBinStream& stream) {
  int32_t id = -1;
  stream.Transfer(id);
  // Checked before the id is used, so a failed read does not also report an unknown type.
  if (stream.GetError() != LSOK) return {};
  Ref<AnimationType> type = MakeAnimationTypeById(id);
  if (!type) ErrF("Unknown animation type %d", id);
  return type;
}
