/*
 * Compiles one effects class of the configuration into lists of lights, particles and sounds plus
 * an optional noise, and caches the result by name. A request to the bank lower-cases the name and
 * returns the kept type, or constructs one, whose constructor finds the class and hands it to
 * Read. Read sorts the member classes by their simulation text and skips members that are not
 * classes.
 */
#include "effects/effects_source_type.h"

#include <cctype>
#include <cstring>

#include "config/global_config.h"
#include "config/param_array.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "core/diagnostics.h"

namespace effects_source_type {
namespace {

std::string LowerCasedName(const char* name) {
  std::string lowered(name != nullptr ? name : "");
  // The cast to unsigned char is needed because tolower is undefined for negative char values
  // other than EOF.
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lowered;
}

// A missing key reads as 0, so an entry without a lifetime is over at the first step of an effect
// built from it.
float FloatOf(const ParamEntry& entry, const char* key) {
  const ParamEntryPtr value = entry.FindEntry(key);
  return value ? value->GetFloat() : 0.0f;
}

RString TextOf(const ParamEntry& entry, const char* key) {
  const ParamEntryPtr value = entry.FindEntry(key);
  return value ? value->GetValueString() : RString();
}

// An array of exactly three numbers is an offset, any other array none; a
// text names a memory point.
void ReadEntryPosition(const ParamEntry& entry, EffectsSourceEntry& into) {
  const ParamEntryPtr position = entry.FindEntry("position");
  if (!position) return;
  if (position->IsArray()) {
    if (position->GetSize() == 3) {
      into.position = Vector3(position->GetItem(0).GetFloat(), position->GetItem(1).GetFloat(),
                              position->GetItem(2).GetFloat());
    }
    return;
  }
  // Both fields are needed: the marker tells the user of the entry to look up a point, and the
  // name says which.
  into.positionName = position->GetValueString();
  into.position = kEffectMemoryPointMarker;
}

EffectsSourceEntry ReadPlacedEntry(const ParamEntry& entry) {
  EffectsSourceEntry read;
  read.type = TextOf(entry, "type");
  read.intensity = FloatOf(entry, "intensity");
  read.interval = FloatOf(entry, "interval");
  read.lifeTime = FloatOf(entry, "lifeTime");
  ReadEntryPosition(entry, read);
  return read;
}

}  // namespace
}  // namespace effects_source_type

EffectsSourceType::EffectsSourceType(const RString& name) : name_(name) {
  const ParamEntryPtr found = GlobalConfig().GetEntry(name.CStr());
  if (found && found->IsClass() && !found->IsError()) Read(*found);
}

EffectsSourceType::EffectsSourceType(const RString& name, const ParamEntry* effectsClass) : name_(name) {
  if (effectsClass != nullptr && effectsClass->IsClass()) Read(*effectsClass);
}

void EffectsSourceType::Read(const ParamEntry& effectsClass) {
  size_t entries = 0;
  bool capReported = false;
  const int count = effectsClass.GetEntryCount();
  for (int i = 0; i < count; ++i) {
    const ParamEntryPtr member = effectsClass.GetEntryByIndex(i);
    if (!member || !member->IsClass()) continue;
    // The count covers each member class, the noise and unknown kinds included. The 257th class
    // triggers the message, and the flag keeps later ones from repeating it.
    if (entries == kMaxEntries) {
      if (!capReported) {
        LstF("Effects class %s has more than %zu entries; the rest is ignored", name_.CStr(), kMaxEntries);
        capReported = true;
      }
      continue;
    }
    ++entries;
    // The noise is known by its exact class name, letter case included, and needs no simulation
    // text.
    if (std::strcmp(member->GetName().CStr(), "NoiseEffect") == 0) {
      noise_.Load(*member);
      hasNoise_ = true;
      continue;
    }
    const RString simulation = effects_source_type::TextOf(*member, "simulation");
    if (std::strcmp(simulation.CStr(), "light") == 0) {
      lights_.push_back(effects_source_type::ReadPlacedEntry(*member));
    } else if (std::strcmp(simulation.CStr(), "particles") == 0) {
      particles_.push_back(effects_source_type::ReadPlacedEntry(*member));
    } else if (std::strcmp(simulation.CStr(), "sound") == 0) {
      EffectsSourceSoundEntry sound;
      sound.type = effects_source_type::TextOf(*member, "type");
      sound.intensity = effects_source_type::FloatOf(*member, "intensity");
      sound.interval = effects_source_type::FloatOf(*member, "interval");
      sound.lifeTime = effects_source_type::FloatOf(*member, "lifeTime");
      sounds_.push_back(sound);
    }
  }
  lights_.shrink_to_fit();
  particles_.shrink_to_fit();
  sounds_.shrink_to_fit();
}

EffectsSourceTypeBank& EffectsSourceTypeBank::Instance() {
  static EffectsSourceTypeBank bank;
  return bank;
}

// A missing class is cached too, as a type without entries. The map takes its index before the
// push, while size() is still the new type's slot, and indexes stay right because types are only
// appended.
Ref<EffectsSourceType> EffectsSourceTypeBank::FindOrNew(const RString& name) {
  EffectsSourceTypeBank& bank = Instance();
  std::string key = effects_source_type::LowerCasedName(name.CStr());
  if (const auto found = bank.byName_.find(key); found != bank.byName_.end()) return bank.types_[found->second];
  Ref<EffectsSourceType> made(new EffectsSourceType(name));
  bank.byName_.emplace(std::move(key), bank.types_.size());
  bank.types_.push_back(made);
  return made;
}

size_t EffectsSourceTypeBank::Size() { return Instance().types_.size(); }
