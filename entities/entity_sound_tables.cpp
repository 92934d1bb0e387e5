/*
 * Loads a type's sounds from its config class into fixed sets, weighted crash lists and tables
 * keyed by name, then picks sounds from them. Load fills everything; the lookups only read, and
 * hand out references or pointers into the tables that hold until the next Load. An environment
 * lookup ends at the "soundEnviron" set when it finds nothing, while a gear lookup returns null.
 */
#include "entities/entity_sound_tables.h"

#include <algorithm>
#include <cmath>

#include "config/param_array.h"
#include "config/param_entry.h"
#include "core/diagnostics.h"
#include "core/name_hash_crc.h"
#include "core/random/random_generator.h"
#include "core/strings/c_string.h"

// A name's position is its index in the sets, so the order must agree with kSoundEnvironSet (1)
// and kSoundServoSet (8). The strings are the config keys themselves, looked up exactly as spelt
// here.
const char* const kTypeSoundSetNames[kTypeSoundSetCount] = {
    "soundEngine",       "soundEnviron",      "soundDammage",     "soundCrash",        "soundLandCrash",
    "soundWaterCrash",   "soundGetIn",        "soundGetOut",      "soundServo",        "soundEngineOnInt",
    "soundEngineOffInt", "soundEngineOnExt",  "soundEngineOffExt", "soundLocked",      "soundIncommingMissile"};

namespace entity_sound_tables {
namespace {

// A null name counts as empty text, so it matches an entry whose name is empty.
bool SameText(const RString& a, const char* b) { return StrICmp(a.CStr(), b != nullptr ? b : "") == 0; }

template <class Named>
Named* FindNamed(std::vector<Named>& list, const char* name) {
  for (Named& named : list) {
    if (SameText(named.name, name)) return &named;
  }
  return nullptr;
}

template <class Named>
const Named* FindNamed(const std::vector<Named>& list, const char* name) {
  // The cast only lets both overloads share one search; the result is const again and nothing is
  // written.
  return FindNamed(const_cast<std::vector<Named>&>(list), name);
}

// Names that differ only in case share one list, which keeps the first spelling: "Grass" and then
// "grass" give one list "Grass", the spelling a hash lookup compares. The reference holds only
// until the same vector grows, so callers use it at once.
template <class Named>
Named& FindOrAppend(std::vector<Named>& list, const char* name) {
  if (Named* const found = FindNamed(list, name)) return *found;
  list.emplace_back();
  list.back().name = RString(name);
  return list.back();
}

// Zero for a plain value, so callers can test an item's shape by its count alone.
int32_t ItemCount(const IParamArrayValue& item) { return item.IsArrayValue() ? item.GetItemCount() : 0; }

// Runs once an entry is complete, since shrinking may move the elements and end references to
// them.
void FitLists(SoundEnvironEntry& entry) {
  entry.defaults.shrink_to_fit();
  entry.named.shrink_to_fit();
  for (NamedSoundList& list : entry.named) list.sounds.shrink_to_fit();
  entry.groups.shrink_to_fit();
  for (SoundEnvironEntry::Group& group : entry.groups) {
    group.names.shrink_to_fit();
    for (NamedSoundList& list : group.names) list.sounds.shrink_to_fit();
  }
}

void LoadGearTable(SoundGearTable& table, const ParamEntryPtr& key) {
  table.clear();
  if (key->IsError()) return;
  // One row for each config entry, filled or not, so row i always belongs to entry i. An entry
  // skipped below keeps its name and has no sounds.
  table.resize(static_cast<size_t>(std::max(0, key.GetEntryCount())));
  if (!key->IsClass()) return;
  for (int32_t i = 0; i < key.GetEntryCount(); ++i) {
    const ParamEntryPtr member = key.GetEntryByIndex(i);
    SoundGearEntry& entry = table[static_cast<size_t>(i)];
    entry.name = member->GetName();
    if (!member->IsArray() || member->GetSize() == 0 || entry.name.IsEmpty()) continue;
    for (int32_t j = 0; j < member->GetSize(); ++j) {
      const IParamArrayValue& item = member->GetItem(j);
      // An item must be a pair of name and sound; repeated names within an entry collect in one
      // list, from which a random one is chosen later.
      if (ItemCount(item) != 2) continue;
      const RString name = item.GetItem(0)->GetValue();
      if (name.IsEmpty()) continue;
      SoundPars sound;
      sound.Load(*item.GetItem(1));
      FindOrAppend(entry.names, name.CStr()).sounds.push_back(sound);
    }
    entry.names.shrink_to_fit();
    for (NamedSoundList& list : entry.names) list.sounds.shrink_to_fit();
  }
}

}  // namespace
}  // namespace entity_sound_tables

void LoadSoundProbabList(SoundProbabList& list, const ParamEntry& typeClass, const char* key) {
  list.sounds.clear();
  list.index = -1;
  const ParamEntryPtr pairs = typeClass.FindEntry(key);
  if (!pairs || !pairs->IsArray()) return;
  // Steps through whole pairs only: with five items, i takes 0 and 2 and the fifth is ignored.
  for (int32_t i = 0; i + 1 < pairs->GetSize(); i += 2) {
    const ParamEntryPtr named = typeClass.FindEntry(pairs->GetItem(i).GetValue().CStr());
    if (!named || !named->IsArray()) continue;
    SoundProbab sound;
    sound.Load(*named);
    // Set after Load, so the number from the pair is the one that stands.
    sound.probability = pairs->GetItem(i + 1).GetFloat();
    list.sounds.push_back(sound);
  }
}

const SoundPars* ChooseRandomSound(const SoundList& sounds) {
  const int32_t n = static_cast<int32_t>(sounds.size());
  if (n == 0) return nullptr;
  // Returns before drawing, so a list of one does not advance the global generator.
  if (n == 1) return &sounds[0];
  const float u = RandomFloat();
  // With n = 4 and u = 0.6 this is 2.4 - 0.5 = 1.9, so index 2. At u = 0 it is -0.5, which rounds
  // to even and gives 0; the clamp keeps any rounding at the ends inside the list.
  const int32_t index = static_cast<int32_t>(std::nearbyint(static_cast<float>(n) * u - 0.5f));
  return &sounds[static_cast<size_t>(std::clamp(index, 0, n - 1))];
}

void EntitySoundTables::Load(const ParamEntryPtr& typeClass) {
  using namespace entity_sound_tables;
  for (int32_t i = 0; i < kTypeSoundSetCount; ++i) {
    SoundPars& set = sets_[static_cast<size_t>(i)];
    // Reset first, so a key in error leaves a default set and not the values of an earlier load.
    set = SoundPars();
    const ParamEntryPtr key = typeClass.GetEntry(kTypeSoundSetNames[i]);
    if (!key->IsError()) set.Load(*key);
  }
  // Same order as CrashSoundKind, whose values index the lists.
  const char* const crashKeys[] = {"soundWoodCrash", "soundArmorCrash", "soundBuildingCrash"};
  for (size_t i = 0; i < crashes_.size(); ++i) LoadSoundProbabList(crashes_[i], *typeClass, crashKeys[i]);

  const SoundPars& environ = sets_[kSoundEnvironSet];
  // Must come after the sets and before LoadEnviron, which only ever raises the value: a set
  // volume of 0.5 and table sounds of 0.3 and 0.8 end at 0.8. A set without a file name starts it
  // at 0.
  loudestEnvironVolume_ = environ.name.IsEmpty() ? 0.0f : environ.volume;
  LoadEnviron(typeClass.GetEntry("SoundEnvironExt"));
  LoadGearTable(gear_, typeClass.GetEntry("SoundGear"));
  LoadGearTable(equipment_, typeClass.GetEntry("SoundEquipment"));
}

void EntitySoundTables::AddEnvironSound(SoundList& list, const IParamArrayValue& item) {
  SoundPars sound;
  sound.Load(item);
  // A sound without a file name does not count towards the loudest volume, yet it still joins the
  // list and can be chosen.
  if (!sound.name.IsEmpty() && sound.volume > loudestEnvironVolume_) loudestEnvironVolume_ = sound.volume;
  list.push_back(sound);
}

void EntitySoundTables::LoadEnviron(const ParamEntryPtr& table) {
  using namespace entity_sound_tables;
  environ_.clear();
  if (table->IsError() || !table->IsClass()) return;
  environ_.reserve(static_cast<size_t>(table.GetEntryCount()));
  for (int32_t i = 0; i < table.GetEntryCount(); ++i) {
    const ParamEntryPtr member = table.GetEntryByIndex(i);
    SoundEnvironEntry& entry = environ_.emplace_back();
    entry.name = member->GetName();
    const int32_t items = member->IsArray() ? member->GetSize() : 0;
    for (int32_t j = 0; j < items; ++j) {
      const IParamArrayValue& item = member->GetItem(j);
      const int32_t count = ItemCount(item);
      // The shape decides where an item goes: {a, {b, sound}} is list b of group a, {a, sound} is
      // the named list a, and a bare sound of four items joins the defaults. A pair whose second
      // item has neither two nor four items is dropped without a message.
      if (count == 2) {
        const IParamArrayValue& second = *item.GetItem(1);
        const int32_t secondCount = ItemCount(second);
        const RString first = item.GetItem(0)->GetValue();
        if (secondCount == 2) {
          SoundEnvironEntry::Group& group = FindOrAppend(entry.groups, first.CStr());
          const RString name = second.GetItem(0)->GetValue();
          AddEnvironSound(FindOrAppend(group.names, name.CStr()).sounds, *second.GetItem(1));
        } else if (secondCount == 4) {
          AddEnvironSound(FindOrAppend(entry.named, first.CStr()).sounds, second);
        }
        continue;
      }
      // A wrong count is only logged; the item is still loaded into the defaults.
      if (count != 4) LstF("4 items expected in %s, got %d", table->GetContext(entry.name.CStr()).CStr(), count);
      AddEnvironSound(entry.defaults, item);
    }
    FitLists(entry);
  }
}

template <class SameSound>
const SoundPars& EntitySoundTables::FindEnvironSound(const char* environ, const char* sub,
                                                     const SameSound& sameSound) const {
  using namespace entity_sound_tables;
  const SoundPars& fallback = sets_[kSoundEnvironSet];
  const SoundEnvironEntry* const entry = FindNamed(environ_, environ);
  if (entry != nullptr) {
    for (const SoundEnvironEntry::Group& group : entry->groups) {
      if (!sameSound(group.name)) continue;
      if (const NamedSoundList* const list = FindNamed(group.names, sub)) {
        const SoundPars* const chosen = ChooseRandomSound(list->sounds);
        return chosen != nullptr ? *chosen : fallback;
      }
      // Only the first matching group is tried; without the sub name in it, the search goes on to
      // the named lists.
      break;
    }
    for (const NamedSoundList& list : entry->named) {
      if (!sameSound(list.name)) continue;
      const SoundPars* const chosen = ChooseRandomSound(list.sounds);
      return chosen != nullptr ? *chosen : fallback;
    }
  }
  // Searches the whole table for an entry named like the sound, even when the environment itself
  // is unknown. A match ends the search: if that entry has only groups or named lists, its
  // defaults are empty and the fallback is returned, not the environment's own defaults.
  for (const SoundEnvironEntry& other : environ_) {
    if (!sameSound(other.name)) continue;
    const SoundPars* const chosen = ChooseRandomSound(other.defaults);
    return chosen != nullptr ? *chosen : fallback;
  }
  if (entry != nullptr) {
    const SoundPars* const chosen = ChooseRandomSound(entry->defaults);
    if (chosen != nullptr) return *chosen;
  }
  return fallback;
}

const SoundPars& EntitySoundTables::GetEnvironSound(const char* environ, const char* sound, const char* sub) const {
  return FindEnvironSound(environ, sub, [sound](const RString& name) {
    return entity_sound_tables::SameText(name, sound);
  });
}

const SoundPars& EntitySoundTables::GetEnvironSoundByHash(const char* environ, uint32_t soundHash,
                                                          const char* sub) const {
  // Only the sound is compared by hash, computed from each candidate's name during the search;
  // environment and sub name are still compared as text.
  return FindEnvironSound(environ, sub, [soundHash](const RString& name) { return CalcNameHash(name.CStr()) == soundHash; });
}

// Takes the table as a parameter, so gear and equipment share one lookup.
const SoundPars* EntitySoundTables::GetGearSound(const SoundGearTable& table, const char* entry, const char* sound) {
  using namespace entity_sound_tables;
  const SoundGearEntry* const found = FindNamed(table, entry);
  if (found == nullptr) return nullptr;
  const NamedSoundList* const list = FindNamed(found->names, sound);
  return list != nullptr ? ChooseRandomSound(list->sounds) : nullptr;
}
