/*
 * Loads sounds from configuration arrays, stores them in archives and picks one at random by
 * weight. Both SoundPars::Load overloads feed ReadSound through a small accessor, so the item
 * rules exist once. SoundParsArray reads a flat list of name and probability pairs and looks each
 * name up in the owner class. SoundPars::Empty stands in wherever there is no sound.
 */
#include "config/readers/sound_pars.h"

#include "config/param_archive.h"
#include "config/param_array.h"
#include "config/param_entry.h"
#include "config/readers/resource_names.h"
#include "core/containers/scoped_object_list.h"

namespace {

constexpr float kDefaultVolumeRandom = 0.05f;
constexpr float kDistancePerVolume = 1000.0f;

template <class ItemAt>
bool ReadSound(SoundPars& sound, int count, const ItemAt& itemAt) {
  if (count < 3) {
    sound = SoundPars::Empty();
    return false;
  }
  sound.name = NormalizeConfiguredSoundName(itemAt(0).GetValue().CStr());
  sound.volume = itemAt(1).GetFloat();
  sound.frequency = itemAt(2).GetFloat();
  // Without a fourth item the distance follows from the volume: 0.5 gives 500.
  sound.distance = count >= 4 ? itemAt(3).GetFloat() : sound.volume * kDistancePerVolume;
  sound.volumeRandom = kDefaultVolumeRandom;
  sound.frequencyRandom = 0.0f;
  return true;
}

}  // namespace

const SoundPars& SoundPars::Empty() {
  static const SoundPars kNoSound;
  return kNoSound;
}

bool SoundPars::Load(const ParamEntry& entry) {
  // Problems raised while the values are read (an expression that fails, say)
  // go to whoever is collecting them around this load.
  const ScopedObjectList scope(true);
  const int count = entry.IsArray() ? entry.GetSize() : 0;
  // The explicit return type matters: without it the lambda would return the item by value instead
  // of by reference.
  return ReadSound(*this, count,
                   [&entry](int i) -> const IParamArrayValue& { return entry.GetItem(i); });
}

bool SoundPars::Load(const IParamArrayValue& item) {
  const int count = item.IsArrayValue() ? item.GetItemCount() : 0;
  return ReadSound(*this, count,
                   [&item](int i) -> const IParamArrayValue& { return *item.GetItem(i); });
}

LSError SoundPars::Serialize(ParamArchive& archive) {
  constexpr int kVersion = 1;
  if (const LSError error = archive.SerializeString("name", name, kVersion)) return error;
  if (const LSError error = archive.SerializeFloat("vol", volume, kVersion)) return error;
  if (const LSError error = archive.SerializeFloat("freq", frequency, kVersion)) return error;
  if (const LSError error = archive.SerializeFloat("volRnd", volumeRandom, kVersion)) return error;
  if (const LSError error = archive.SerializeFloat("freqRnd", frequencyRandom, kVersion))
    return error;
  // Saves written before the distance was stored load it the way the
  // configuration derives it.
  const LSError error = archive.SerializeFloat("dist", distance, kVersion);
  // Only a missing entry during loading is forgiven. The volume has been read by now, which the
  // derived distance needs.
  if (error == LSNoEntry && archive.IsLoading()) {
    distance = volume * kDistancePerVolume;
    ParamArchive::ClearErrorContext();
    return LSOK;
  }
  return error;
}

bool SoundParsArray::Load(const ParamEntry& owner, const char* key) {
  const ParamEntryPtr pairs = owner.FindEntry(key);
  if (!pairs || !pairs->IsArray()) {
    Clear();
    return false;
  }
  return Load(owner, *pairs);
}

bool SoundParsArray::Load(const ParamEntry& owner, const ParamEntry& pairs) {
  const int count = pairs.IsArray() ? pairs.GetSize() : 0;
  Clear();
  Realloc(count / 2);
  // An odd item at the end has no partner and is ignored.
  for (int i = 0; i + 1 < count; i += 2) {
    SoundProbab& sound = (*this)[Emplace()];
    const RString soundName = pairs.GetItem(i).GetValue();
    const ParamEntryPtr entry = owner.FindEntry(soundName.CStr());
    // An unresolved sound keeps its slot and probability, so the other sounds' shares do not
    // change. The cast limits the assignment to the SoundPars part.
    if (!entry || !sound.Load(*entry)) static_cast<SoundPars&>(sound) = SoundPars::Empty();
    sound.probability = pairs.GetItem(i + 1).GetFloat();
  }
  Realloc(Size());
  return true;
}

const SoundPars& SoundParsArray::SelectRandom(float x, int32_t* index) const {
  const int32_t count = Size();
  int32_t chosen = count - 1;
  if (count == 0) {
    if (index != nullptr) *index = -1;
    return SoundPars::Empty();
  }
  // With probabilities 0.3 and 0.7, x = 0.2 drops to -0.1 and picks index 0, while x = 0.5 leaves
  // 0.2 and falls through to index 1. The last sound takes whatever remains, so its own
  // probability is not read and the sum need not be exactly 1.
  for (int32_t i = 0; i + 1 < count; ++i) {
    x -= (*this)[i].probability;
    if (!(x > 0.0f)) {
      chosen = i;
      break;
    }
  }
  if (index != nullptr) *index = chosen;
  return (*this)[chosen];
}
