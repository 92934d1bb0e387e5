/*
 * Turns plain arrays of text into tables of value and interned name, and hands out each table as a
 * bare pointer to its first row. A row's value is its index in the array, so the order of the
 * texts is what ties them to the enumerators. Each accessor holds its table or name in a
 * function-local static, so the first call builds it and later calls return the same address. No
 * length goes with a table's pointer, so a reader has to stop at the closing row.
 */
#include "sound/definitions/sound_enums.h"

#include <vector>

namespace Sound {
namespace {

// "VoiceCount" is a named row like the others: the table has rows 0 to 12 and then the closing
// one, 14 in all.
constexpr const char* kVoiceKinds[] = {
    "Voice3D",           "Voice2D",           "VoiceMusic",   "Voice2DEx",        "Voice2DRadio",
    "VoicePreview",      "VoiceCustomFilter", "VoiceWeapons", "VoiceEnvironment", "Voice3DWithAtt",
    "VoiceWeaponsNoAtt", "VoiceNotSet",       "VoiceCount"};
// The explicit bound makes a surplus name a compile error, while a shortfall would still compile
// and leave null pointers at the end.
constexpr const char* kReverbPresets[kReverbPresetCount] = {
    "Default",         "Generic",    "Paddedcell",    "Room",       "Bathroom",  "Livingroom",
    "Stoneroom",       "Autitorium", "Concerthall",   "Cave",       "Arena",     "Hangar",
    "Carpetedhallway", "Hallway",    "Stonecorridor", "Alley",      "Forest",    "City",
    "Mountains",       "Quarry",     "Plain",         "Parkinglot", "Sewerpipe", "Underwater",
    "Smallroom",       "Mediumroom", "Largeroom",     "Mediumhall", "Largehall", "Plate",
    "Disabled"};
constexpr const char* kOutputKinds[] = {"DefaultOutput", "CustomFilterOutput", "WeaponsOutput",
                                        "WeaponsOutputEx"};
constexpr const char* kWaveKinds[] = {"WaveEffect",   "WaveEffectEx",    "WaveSpeech", "WaveMusic",
                                      "WaveSpeechEx", "WaveEnvironment", "WaveUI"};

// Rows 0 .. n-1 named in order, then the closing row (-1, empty name).
class NameTable {
 public:
  // The array's length is deduced from the argument: the four output names give five rows, the
  // last kept for the closing one.
  template <int kCount>
  explicit NameTable(const char* const (&names)[kCount]) : rows_(kCount + 1) {
    for (int i = 0; i < kCount; ++i) {
      rows_[static_cast<size_t>(i)].value = i;
      rows_[static_cast<size_t>(i)].name = InternedString(names[i]);
    }
    rows_.back().value = -1;
    rows_.back().name = InternedString("");
  }
  // Stays valid as long as the table, since the rows are not resized after construction.
  const EnumNameEntry* Rows() const { return rows_.data(); }

 private:
  std::vector<EnumNameEntry> rows_;
};

}  // namespace

const EnumNameEntry* VoiceKindNames() {
  static const NameTable table(kVoiceKinds);
  return table.Rows();
}

const EnumNameEntry* ReverbPresetNames() {
  static const NameTable table(kReverbPresets);
  return table.Rows();
}

const EnumNameEntry* OutputKindNames() {
  static const NameTable table(kOutputKinds);
  return table.Rows();
}

const EnumNameEntry* WaveKindNames() {
  static const NameTable table(kWaveKinds);
  return table.Rows();
}

const InternedString& DistanceVariableName() {
  static const InternedString name("distance");
  return name;
}

const InternedString& ChannelsVariableName() {
  static const InternedString name("channels");
  return name;
}

const InternedString& SampleRateVariableName() {
  static const InternedString name("sampleRate");
  return name;
}

const InternedString& EmptyWaveName() {
  static const InternedString name("Empty wave");
  return name;
}

}  // namespace Sound
