/*
 * Reads emitters and panners from configuration and turns the "distance" variable into channel
 * azimuths, channel radii and pan factors. CreateSound3DProcessor looks at the class's "type" text
 * and passes the same owner and key to the matching bank, whose Get builds, loads and inserts the
 * object. Both Load methods go through ReadRanges, which puts the two ranges in order. The
 * evaluating methods depend on that order when PlaceOnStretch sorts a distance into one of three
 * zones, and they blend only in the middle one.
 */
#include "sound/definitions/sound_processors.h"

#include <algorithm>
#include <cstring>

#include "config/param_entry_ptr.h"
#include "config/readers/float_readers.h"
#include "sound/definitions/sound_enums.h"
#include "sound/definitions/sound_variables.h"

namespace Sound {
namespace sound_processors {
namespace {

constexpr float kPi = 3.14159265f;

// Channel kind: azimuth inside the inner range, and how far it turns
// towards π over the stretch to the range.
struct ChannelSpread {
  float inner;
  float turn;
};

// In each row inner plus turn comes to π, so the four channels start apart and meet at one azimuth
// at the outer range. Row 1 gives 0.7853982 + 2.3561945 = 3.1415927. A changed inner value needs
// its turn changed too, or the azimuth jumps where the kBeyond case takes over.
constexpr ChannelSpread kChannelSpreads[] = {{3.926991f, -0.78539824f},
                                             {0.7853982f, 2.3561945f},
                                             {2.3561945f, 0.78539824f},
                                             {-0.7853982f, 3.926991f}};

// Where the distance lies between the ranges: below the inner one, beyond
// the outer one, or between them at t (0 at the inner range). A stretch of
// no width counts its one distance as the inner range.
enum class Stretch { kInside, kBeyond, kBetween };

// Both range ends belong to kBetween, since the comparisons are strict. With ranges 1 and 4, a
// distance of 2.5 gives t = 1.5 / 3 = 0.5, and a distance of 4 gives t = 1.
Stretch PlaceOnStretch(float distance, float innerRange, float range, float& t) {
  t = 0.0f;
  if (distance < innerRange) return Stretch::kInside;
  if (distance > range) return Stretch::kBeyond;
  // With equal ranges, only a distance equal to both gets this far. The test then leaves t at 0
  // instead of dividing 0 by 0.
  if (range > innerRange) t = (distance - innerRange) / (range - innerRange);
  return Stretch::kBetween;
}

const SoundCurve& CurveOr(const Ref<SoundCurve>& curve) {
  return curve ? *curve : *DefaultSoundCurve(4);
}

// "innerRange" not below 0, "range" not below it, and "rangeCurve" replacing
// the held curve when it loads.
void ReadRanges(const ParamEntry& processor, float innerDefault, float rangeDefault,
                float& innerRange, float& range, Ref<SoundCurve>& rangeCurve) {
  innerRange = std::max(FloatOr(processor, "innerRange", innerDefault), 0.0f);
  // Must follow the clamp of innerRange, which is its lower bound here. Configured values of
  // innerRange 5 and range 2 end up as 5 and 5, a stretch of no width.
  range = std::max(FloatOr(processor, "range", rangeDefault), innerRange);
  if (const Ref<SoundCurve> curve = GetSoundCurve(processor, "rangeCurve")) rangeCurve = curve;
}

template <class T, class Bank>
Ref<T> LoadIntoBank(Bank& bank, const ParamEntry& owner, const char* key) {
  const ParamEntryPtr entry = owner.FindEntry(key);
  if (!entry) return Ref<T>();
  const Ref<T> made = new T();
  if (!made->Load(*entry)) return Ref<T>();
  // Inserted only after a successful Load, so a failed object never reaches the bank. Each call
  // that finds the key makes a new object; the bank is not searched first.
  bank.Insert(made.Get());
  return made;
}

}  // namespace
}  // namespace sound_processors

// When no class is found, this returns before any range or radius is written, so the earlier
// values stay.
bool MultiChannelEmitter::Load(const ParamEntry& entry) {
  ParamEntryPtr holder;
  const ParamEntry* const processor = ProcessorClass(entry, holder);
  if (processor == nullptr) return false;
  sound_processors::ReadRanges(*processor, 1.0f, 4.0f, innerRange_, range_, rangeCurve_);
  radius_ = FloatOr(*processor, "radius", 3.0f);
  return true;
}

float MultiChannelEmitter::GetChannelAzimuth(int32_t channelKind,
                                             const SoundVariables& variables) const {
  using namespace sound_processors;
  // Keeps the index within the four rows of kChannelSpreads.
  if (channelKind < 0 || channelKind > 3) return 0.0f;
  const ChannelSpread& spread = kChannelSpreads[channelKind];
  float t = 0.0f;
  switch (PlaceOnStretch(variables.Get(DistanceVariableName()), innerRange_, range_, t)) {
    case Stretch::kInside:
      return spread.inner;
    case Stretch::kBeyond:
      return kPi;
    case Stretch::kBetween:
      break;
  }
  // The turn is linear in t; the range curve shapes the radius but not the azimuth. With ranges 1
  // and 4, kind 1 at distance 2.5 gives 0.7853982 + 0.5 × 2.3561945 ≈ 1.9635.
  return spread.inner + t * spread.turn;
}

float MultiChannelEmitter::GetChannelRadius(const SoundVariables& variables) const {
  using namespace sound_processors;
  const float distance = variables.Get(DistanceVariableName());
  float t = 0.0f;
  switch (PlaceOnStretch(distance, innerRange_, range_, t)) {
    case Stretch::kInside:
      return radius_;
    case Stretch::kBeyond:
      return 0.0f;
    case Stretch::kBetween:
      break;
  }
  // Reached with equal ranges when the distance is exactly that value. Answering here keeps an
  // interval of no width away from the curve.
  if (!(range_ > innerRange_)) return radius_;
  return radius_ * CurveOr(rangeCurve_).GetValueInRange(distance, innerRange_, range_);
}

bool MultiChannelPanner::Load(const ParamEntry& entry) {
  ParamEntryPtr holder;
  const ParamEntry* const processor = ProcessorClass(entry, holder);
  if (processor == nullptr) return false;
  // Both defaults are 0, so a panner class without range keys gives a factor of 1 at distance 0
  // and 0 at any greater distance.
  sound_processors::ReadRanges(*processor, 0.0f, 0.0f, innerRange_, range_, rangeCurve_);
  return true;
}

float MultiChannelPanner::GetPanFactor(const SoundVariables& variables) const {
  using namespace sound_processors;
  const float distance = variables.Get(DistanceVariableName());
  float t = 0.0f;
  switch (PlaceOnStretch(distance, innerRange_, range_, t)) {
    case Stretch::kInside:
      return 1.0f;
    case Stretch::kBeyond:
      return 0.0f;
    case Stretch::kBetween:
      break;
  }
  if (!(range_ > innerRange_)) return 1.0f;
  return CurveOr(rangeCurve_).GetValueInRange(distance, innerRange_, range_);
}

int32_t ProcessingKindByName(const char* text) {
  if (text == nullptr) return kNoProcessing;
  // The comparison is exact and case-sensitive: "Panner" counts as no processing.
  if (std::strcmp(text, "panner") == 0) return kPannerProcessing;
  if (std::strcmp(text, "emitter") == 0) return kEmitterProcessing;
  if (std::strcmp(text, "surround_panner") == 0) return kSurroundPannerProcessing;
  return kNoProcessing;
}

SoundEmitterBank& SoundEmitterBank::GetInstance() {
  static SoundEmitterBank bank;
  return bank;
}

Ref<MultiChannelEmitter> SoundEmitterBank::Get(const ParamEntry& owner, const char* key) {
  return sound_processors::LoadIntoBank<MultiChannelEmitter>(*this, owner, key);
}

MultiChannelEmitter* SoundEmitterBank::DefaultEmitter() {
  // Made on first use and never loaded, so it keeps the member defaults: radius 3, ranges 1 and 4,
  // and no curve of its own, which makes CurveOr supply the default curve. The bank's reference
  // owns it; callers get a plain pointer.
  if (!default_) default_ = new MultiChannelEmitter();
  return default_.Get();
}

SoundPannerBank& SoundPannerBank::GetInstance() {
  static SoundPannerBank bank;
  return bank;
}

Ref<MultiChannelPanner> SoundPannerBank::Get(const ParamEntry& owner, const char* key) {
  return sound_processors::LoadIntoBank<MultiChannelPanner>(*this, owner, key);
}

Ref<ProcessingType> CreateSound3DProcessor(const ParamEntry& owner, const char* key) {
  const ParamEntryPtr entry = owner.FindEntry(key);
  if (!entry || !entry->IsTextValue()) return Ref<ProcessingType>();
  InternedString name;
  ParamEntryPtr holder;
  // This look-up only serves to read "type". The name goes into a local, and the processor finds
  // its class again and fills its own name when the bank loads it.
  const ParamEntry* const processor =
      SoundConfigClass(*entry, "CfgSound3DProcessors", name, holder);
  int32_t kind = kNoProcessing;
  if (processor != nullptr) {
    if (const ParamEntryPtr type = processor->FindEntry("type"); type && type->IsTextValue()) {
      kind = ProcessingKindByName(type->GetValueText().CStr());
    }
  }
  if (kind == kEmitterProcessing)
    return Ref<ProcessingType>(SoundEmitterBank::GetInstance().Get(owner, key));
  if (kind == kPannerProcessing)
    return Ref<ProcessingType>(SoundPannerBank::GetInstance().Get(owner, key));
  return Ref<ProcessingType>();
}

}  // namespace Sound
