/*
 * Builds sound sets from the global configuration and shares them by name. The bank interns the
 * name asked for and, on a miss, loads a new set: shaders first, then parameters, after which the
 * shader count and the delay decide the stream kind. A set that fails to load is not stored, so
 * the next request for it reads the configuration again. The set lists resolve their names through
 * the same bank and hold references to the shared sets, leaving out those without shaders.
 */
#include "sound/definitions/sound_params.h"

#include <algorithm>

#include "config/global_config.h"
#include "config/param_array.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "config/param_readers.h"
#include "config/readers/float_readers.h"
#include "sound/definitions/sound_conversions.h"
#include "sound/definitions/sound_error_report.h"
#include "sound/definitions/surround_panner.h"

namespace sound_params {
namespace {

constexpr float kMaxVolumeFactor = 3.1622777f;      // +10 dB
constexpr float kMaxVolumeRandomizer = 1.9952623f;  // +6 dB

// Clamped as the reader always has: the lower bound first, then the upper.
float Bounded(float value, float lowest, float highest) {
  // When the bounds cross, the upper one wins. ReadDelay relies on this, and std::clamp would be
  // undefined there.
  return std::min(std::max(value, lowest), highest);
}

bool IsNoneText(const RString& text) {
  return text.IsEmpty() || text == "none";
}

}  // namespace
}  // namespace sound_params

void SoundSetParams::Load(const ParamEntry& setClass) {
  InternString(name, setClass.GetName().CStr() != nullptr ? setClass.GetName().CStr() : "");
  ReadVolumeAndFrequency(setClass);
  soundShadersLimit = 0;
  if (const ParamEntryPtr limit = setClass.FindEntry("soundShadersLimit")) {
    // Only the low byte is stored, so a configured 300 becomes 44.
    soundShadersLimit = static_cast<uint8_t>(limit->GetInt() & 0xFF);
  }
  volumeCurve = Sound::GetSoundCurve(setClass, "volumeCurve");
  ReadFlags(setClass);
  ReadProcessorAndFilter(setClass);
  spatialityRange = FloatOr(setClass, "spatialityRange", 0.5f);
  spatialityRangeAngle = FloatOr(setClass, "spatialityRangeAngle", 0.7853f);
  // Must come after ReadFlags, which assigns the flags afresh and would bring back the loop flag
  // that a delay clears.
  ReadDelay(setClass);
}

void SoundSetParams::ReadVolumeAndFrequency(const ParamEntry& setClass) {
  using sound_params::Bounded;
  using sound_params::kMaxVolumeRandomizer;
  volumeFactor =
      Bounded(FloatOr(setClass, "volumeFactor", 1.0f), 0.0f, sound_params::kMaxVolumeFactor);
  volumeRandomizer =
      Bounded(FloatOr(setClass, "volumeRandomizer", 1.0f), 1.0f, kMaxVolumeRandomizer);
  // The minimum is not held below the maximum; the draw interpolates between the two and works
  // whichever is larger.
  volumeRandomizerMin =
      Bounded(FloatOr(setClass, "volumeRandomizerMin", 1.0f), 1.0f, kMaxVolumeRandomizer);
  // Kept in decibels because each sound object draws its gain in decibels and then gives it a
  // random sign. A factor of 1.0 gives 0 dB, and the cap of 1.9952623 gives about 6 dB, so an
  // instance moves by at most 6 dB either way.
  volumeRandomizerDb = LinearToDb(volumeRandomizer);
  volumeRandomizerMinDb = LinearToDb(volumeRandomizerMin);
  frequencyFactor = Bounded(FloatOr(setClass, "frequencyFactor", 1.0f), 0.5f, 2.0f);
  // In semitones, unlike the factor above, which is a ratio. A full draw of 12 doubles or halves
  // the frequency on top of that factor.
  frequencyRandomizer = Bounded(FloatOr(setClass, "frequencyRandomizer", 0.0f), 0.0f, 12.0f);
  frequencyRandomizerMin = Bounded(FloatOr(setClass, "frequencyRandomizerMin", 0.0f), 0.0f, 12.0f);
}

void SoundSetParams::ReadFlags(const ParamEntry& setClass) {
  // Obstruction has no key here and is set for each set loaded; the other flags follow their keys.
  flags = kObstruction;
  if (ReadBool(setClass, "loop", false)) flags |= kLoop;
  if (ReadBool(setClass, "spatial", true)) flags |= kSpatial;
  if (ReadBool(setClass, "doppler", true)) flags |= kDoppler;
  if (ReadBool(setClass, "speedOfSound", true)) flags |= kSpeedOfSound;
}

// A key that is no text counts as absent and takes the bank's default; an
// empty text or "none" sets nothing.
void SoundSetParams::ReadProcessorAndFilter(const ParamEntry& setClass) {
  // Cleared first, so that "none" leaves no processor even if these parameters were loaded before.
  processor = nullptr;
  const ParamEntryPtr processorKey = setClass.FindEntry("sound3DProcessingType");
  if (!processorKey || !processorKey->IsTextValue()) {
    processor = Sound::SoundEmitterBank::GetInstance().DefaultEmitter();
  } else if (!sound_params::IsNoneText(processorKey->GetValueText())) {
    processor = Sound::CreateSound3DProcessor(setClass, "sound3DProcessingType");
  }
  distanceFilter = nullptr;
  const ParamEntryPtr filterKey = setClass.FindEntry("distanceFilter");
  if (!filterKey || !filterKey->IsTextValue()) {
    distanceFilter = Sound::SoundDistanceLPFBank::GetInstance().DefaultFilter();
  } else if (!sound_params::IsNoneText(filterKey->GetValueText())) {
    distanceFilter = Sound::SoundDistanceLPFBank::GetInstance().Get(setClass, "distanceFilter");
  }
}

// A delay of at least 0.01 s plays the set once after it and never loops;
// anything shorter is none. The randomizers stay within the delay, so
// without one both are −1.
void SoundSetParams::ReadDelay(const ParamEntry& setClass) {
  using sound_params::Bounded;
  delay = FloatOr(setClass, "delay", -1.0f);
  // With a delay of 0.5, a randomizer of 0.8 is cut to 0.5 and a minimum of 0.6 then also to 0.5.
  // With a delay of 0.005, the delay becomes -1 and the upper bound pulls both randomizers down to
  // -1.
  if (delay >= 0.01f) {
    flags &= ~kLoop;
  } else {
    delay = -1.0f;
  }
  delayRandomizer = Bounded(FloatOr(setClass, "delayRandomizer", 0.0f), 0.0f, delay);
  delayRandomizerMin =
      Bounded(FloatOr(setClass, "delayRandomizerMin", 0.0f), 0.0f, delayRandomizer);
}

// Kind() decides whether the static cast is valid, so a class and its kind must stay in step. The
// pointer is borrowed from the processor reference; null means no processor or one of another
// kind.
Sound::MultiChannelEmitter* SoundSetParams::EmitterProcessor() const {
  return processor && processor->Kind() == Sound::kEmitterProcessing
             ? static_cast<Sound::MultiChannelEmitter*>(processor.Get())
             : nullptr;
}

Sound::MultiChannelPanner* SoundSetParams::PannerProcessor() const {
  return processor && processor->Kind() == Sound::kPannerProcessing
             ? static_cast<Sound::MultiChannelPanner*>(processor.Get())
             : nullptr;
}

// SoundObject::Select asks for this before each selection, to compile the panner over the variable
// names.
Sound::SurroundPanner* SoundSetParams::SurroundPannerProcessor() const {
  return processor && processor->Kind() == Sound::kSurroundPannerProcessing
             ? static_cast<Sound::SurroundPanner*>(processor.Get())
             : nullptr;
}

namespace Sound {

// Every check that can fail comes before the first change, so a false return leaves the set as it
// was. A set whose shaders were all left out still loads.
bool SoundParams::Load(const char* name) {
  if (name == nullptr || *name == 0) return false;
  const ParamEntryPtr sets = GlobalConfig().FindEntry("CfgSoundSets");
  if (!sets || !sets->IsClass()) return false;
  const ParamEntryPtr setClass = sets->FindEntry(name);
  if (!setClass || !setClass->IsClass()) return false;
  LoadShaders(*setClass);
  parameters_.Load(*setClass);
  // Kept under the name asked for, which the bank finds it by.
  InternString(parameters_.name, name);
  // The shader count goes before the delay: two shaders with a delay of 0.5 make a multi stream,
  // one shader with that delay a delayed stream. Testing for above zero is enough, since ReadDelay
  // leaves either -1 or at least 0.01.
  streamKind_ = shaders_.Size() >= 2       ? kMultiStream
                : parameters_.delay > 0.0f ? kDelayedStream
                                           : kSingleStream;
  return true;
}

// A shader that is no class of "CfgSoundShaders" or has no sample is left
// out.
void SoundParams::LoadShaders(const ParamEntry& setClass) {
  shaders_.Clear();
  const ParamEntryPtr names = setClass.FindEntry("soundShaders");
  const ParamEntryPtr shaderClasses = GlobalConfig().FindEntry("CfgSoundShaders");
  if (!names || !names->IsArray()) return;
  const int count = names->GetSize();
  for (int i = 0; i < count; ++i) {
    // Counts the shaders kept, not the names read, so skipped names use up no room. The report
    // comes as soon as a name is left over, whether or not it could be loaded.
    if (shaders_.Size() == kMaxSetShaders) {
      SoundErrorReportF("%s: more than %d sound shaders, the rest dropped",
                        setClass.GetContext().CStr(), kMaxSetShaders);
      break;
    }
    if (!shaderClasses || !shaderClasses->IsClass()) continue;
    const RString shaderName = names->GetItem(i).GetValue();
    const ParamEntryPtr shaderClass =
        shaderClasses->FindEntry(shaderName.CStr() != nullptr ? shaderName.CStr() : "");
    if (!shaderClass || !shaderClass->IsClass()) continue;
    // The shader is loaded in its place in the array and taken off the end again if that fails.
    // The reference must not be used past this pass, as a later Emplace may move the elements.
    SoundShader& shader = shaders_[shaders_.Emplace()];
    if (!shader.Load(*shaderClass)) shaders_.Delete(shaders_.Size() - 1);
  }
  shaders_.Realloc(shaders_.Size());
}

SoundParamsBank& SoundParamsBank::GetInstance() {
  static SoundParamsBank bank;
  return bank;
}

Ref<SoundParams> SoundParamsBank::Get(const char* name) {
  InternedString key;
  InternString(key, name != nullptr ? name : "");
  // The bank compares names by identity, so the lookup works only with the interned key.
  if (SoundParams* const present = Find(key)) return Ref<SoundParams>(present);
  const Ref<SoundParams> set = new SoundParams();
  // Load refuses a null or empty name, so such a request ends here with an empty reference; the
  // new set is released on return.
  if (!set->Load(name)) return Ref<SoundParams>();
  // Only after Load, because the bank files the set under the name that Load gives it.
  Insert(set.Get());
  return set;
}

}  // namespace Sound

// Unknown sets and sets without shaders are passed over silently. A name given twice is added
// twice; only MergeUnique looks for duplicates.
void SoundSetList::AddNamed(const char* name) {
  const Ref<Sound::SoundParams> set = Sound::SoundParamsBank::GetInstance().Get(name);
  if (set && set->HasShaders()) sets_.Add(set);
}

// Accepts one text as well as an array. It appends to what the list already holds, and returns
// true even if nothing was added.
bool SoundSetList::LoadFromArray(const ParamEntry& names) {
  if (names.IsTextValue()) {
    AddNamed(names.GetValueText().CStr());
  } else if (names.IsArray()) {
    for (int i = 0; i < names.GetSize(); ++i) AddNamed(names.GetItem(i).GetValue().CStr());
  }
  sets_.Realloc(sets_.Size());
  return true;
}

bool SoundSetList::LoadFromValue(const IParamArrayValue& names) {
  if (names.IsArrayValue()) {
    for (int i = 0; i < names.GetItemCount(); ++i) {
      if (const IParamArrayValue* const item = names.GetItem(i)) AddNamed(item->GetValue().CStr());
    }
  } else if (names.IsTextValue()) {
    AddNamed(names.GetValue().CStr());
  }
  sets_.Realloc(sets_.Size());
  return true;
}

bool SoundSetList::LoadByKey(const ParamEntry& owner, const char* key) {
  const ParamEntryPtr names = owner.FindEntry(key);
  // False means only that the key is absent; a key whose names lead to no set still gives true.
  if (!names) return false;
  return LoadFromArray(*names);
}

void SoundSetList::MergeUnique(const SoundSetList& other) {
  for (const Ref<Sound::SoundParams>& set : other.sets_) {
    if (!set->HasShaders()) continue;
    // Searches the list as it grows, so a set that occurs twice in the other list is added once.
    // Merging a list with itself adds nothing.
    const bool present = std::any_of(
        sets_.begin(), sets_.end(),
        [&set](const Ref<Sound::SoundParams>& mine) { return mine->GetName() == set->GetName(); });
    if (!present) sets_.Add(set);
  }
}
