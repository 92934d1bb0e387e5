#pragma once
// The sounds an inventory entity's type describes: the fixed parameter
// sets (engine, environment, damage, crashes, doors, servo, locking), the
// weighted crash lists, and the tables keyed by name from which the
// character and vehicle steps choose a sound for a surface, a movement or
// a piece of equipment. Only described here; playing them is the sound
// engine's.

#include <array>
#include <cstdint>
#include <vector>

#include "config/param_entry_ptr.h"
#include "config/readers/sound_pars.h"
#include "core/strings/rstring.h"

// A list of (sound, probability) pairs and the index last chosen (-1:
// none yet).
struct SoundProbabList {
  std::vector<SoundProbab> sounds;
  int32_t index = -1;
};

// Reads the array `key` of (entry name, probability) pairs, each name
// another key of the class holding a sound, into the list. A name that is
// no array of the class is skipped.
void LoadSoundProbabList(SoundProbabList& list, const ParamEntry& typeClass, const char* key);

using SoundList = std::vector<SoundPars>;

struct NamedSoundList {
  RString name;
  SoundList sounds;
};

// One entry of the environment table: per surface or environment name,
// groups of named lists, named lists, and its default list.
struct SoundEnvironEntry {
  struct Group {
    RString name;
    std::vector<NamedSoundList> names;
  };
  RString name;
  std::vector<Group> groups;
  std::vector<NamedSoundList> named;
  SoundList defaults;
};

// One entry of the gear or equipment table.
struct SoundGearEntry {
  RString name;
  std::vector<NamedSoundList> names;
};
using SoundGearTable = std::vector<SoundGearEntry>;

// The fifteen sets, in the order they are read.
inline constexpr int32_t kTypeSoundSetCount = 15;
extern const char* const kTypeSoundSetNames[kTypeSoundSetCount];
inline constexpr int32_t kSoundEnvironSet = 1;
// "soundServo": moving gear, flaps or a turret.
inline constexpr int32_t kSoundServoSet = 8;
// The crash lists: "soundWoodCrash", "soundArmorCrash", "soundBuildingCrash".
enum class CrashSoundKind : int32_t { Wood = 0, Armor = 1, Building = 2 };

// A random sound of the list: none for an empty list, the one of a list of
// one, otherwise the one at the integer nearest to n x u - 0.5 within the
// list (u the global generator's number in [0, 1)).
const SoundPars* ChooseRandomSound(const SoundList& sounds);

class EntitySoundTables {
 public:
  // The type's load steps in their order: the sets (required keys), the
  // crash lists (when present), the loudest environment volume, and the
  // required classes "SoundEnvironExt", "SoundGear", "SoundEquipment".
  void Load(const ParamEntryPtr& typeClass);

  const SoundPars& Set(int32_t index) const { return sets_[static_cast<size_t>(index)]; }
  const SoundProbabList& Crashes(CrashSoundKind kind) const { return crashes_[static_cast<size_t>(kind)]; }
  const std::vector<SoundEnvironEntry>& Environ() const { return environ_; }
  // The volume of the loudest environment sound with a file name, the
  // "soundEnviron" set's among them; 0 for none.
  float LoudestEnvironVolume() const { return loudestEnvironVolume_; }
  const SoundGearTable& Gear() const { return gear_; }
  const SoundGearTable& Equipment() const { return equipment_; }

  // The sound of the environment's group and sub name, else its named
  // list (which ends the search even when empty), else the default list
  // of the entry named like the sound, else the environment's default
  // list; the "soundEnviron" set when nothing is found or the list is
  // empty. Environment and sub names ignore case.
  const SoundPars& GetEnvironSound(const char* environ, const char* sound, const char* sub) const;
  // The same with the sound named by its name hash: group, list and entry
  // names compare by their hashes (their case counts).
  const SoundPars& GetEnvironSoundByHash(const char* environ, uint32_t soundHash, const char* sub) const;
  // The sound of the entry's name (both ignore case); null when either is
  // missing or the list is empty.
  static const SoundPars* GetGearSound(const SoundGearTable& table, const char* entry, const char* sound);

 private:
  void LoadEnviron(const ParamEntryPtr& table);
  void AddEnvironSound(SoundList& list, const IParamArrayValue& item);
  template <class SameSound>
  const SoundPars& FindEnvironSound(const char* environ, const char* sub, const SameSound& sameSound) const;

  std::array<SoundPars, kTypeSoundSetCount> sets_{};
  std::array<SoundProbabList, 3> crashes_{};
  std::vector<SoundEnvironEntry> environ_;
  float loudestEnvironVolume_ = 0.0f;
  SoundGearTable equipment_;
  SoundGearTable gear_;
};
