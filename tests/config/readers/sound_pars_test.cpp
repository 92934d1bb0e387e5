#include "config/readers/sound_pars.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "config/member_archive.h"
#include "config/param_array.h"
#include "config/param_file.h"
#include "tests/support/recording_frame_functions.h"

namespace {

using vorn::test::RecordingFrameFunctions;

// An archive over a plain map with the archive's member rules: members below
// their version are skipped, a missing member on load fails with the
// no-entry error and leaves the value alone.
class MapArchive final : public IMemberArchive {
 public:
  MapArchive(bool saving, int version) : saving_(saving), version_(version) {}

  bool IsSaving() const override { return saving_; }
  int SerializeString(const char* name, RString& value, int minVersion) override {
    if (version_ < minVersion) return 0;
    if (saving_) {
      texts[name] = value.CStr();
      return 0;
    }
    const auto found = texts.find(name);
    if (found == texts.end()) return Missing(name);
    value = found->second.c_str();
    return 0;
  }
  int SerializeFloat(const char* name, float& value, int minVersion) override {
    if (version_ < minVersion) return 0;
    if (saving_) {
      numbers[name] = value;
      return 0;
    }
    const auto found = numbers.find(name);
    if (found == numbers.end()) return Missing(name);
    value = found->second;
    return 0;
  }
  void ClearErrorContext() override { errorContext.clear(); }

  void Reopen(bool saving) { saving_ = saving; }

  std::map<std::string, std::string> texts;
  std::map<std::string, float> numbers;
  std::string errorContext;

 private:
  int Missing(const char* name) {
    errorContext = name;
    return kNoEntryError;
  }

  bool saving_;
  int version_;
};

SoundPars Filled() {
  SoundPars sound;
  sound.name = "old.wss";
  sound.volume = 3;
  sound.frequency = 4;
  sound.distance = 5;
  sound.volumeRandom = 6;
  sound.frequencyRandom = 7;
  return sound;
}

void ExpectSound(const SoundPars& sound, const char* name, float volume, float frequency,
                 float distance, float volumeRandom, float frequencyRandom) {
  EXPECT_STREQ(sound.name.CStr(), name);
  EXPECT_FLOAT_EQ(sound.volume, volume);
  EXPECT_FLOAT_EQ(sound.frequency, frequency);
  EXPECT_FLOAT_EQ(sound.distance, distance);
  EXPECT_FLOAT_EQ(sound.volumeRandom, volumeRandom);
  EXPECT_FLOAT_EQ(sound.frequencyRandom, frequencyRandom);
}

TEST(SoundParsTest, LoadsThreeOrFourItemArrays) {
  ParamFile file("test.cpp");
  ParamEntryPtr three = file.AddArray("three");
  three->AddValue("Sounds\\Shot");
  three->AddValue(1.0f);
  three->AddValue(1.0f);
  ParamEntryPtr four = file.AddArray("four");
  four->AddValue("sounds\\engine.ogg");
  four->AddValue(0.5f);
  four->AddValue(0.9f);
  four->AddValue(40.0f);
  RecordingFrameFunctions recorder;

  SoundPars sound = Filled();
  EXPECT_TRUE(sound.Load(*three));
  ExpectSound(sound, "sounds\\shot.wss", 1, 1, 1000, 0.05f, 0);
  EXPECT_TRUE(sound.Load(*four));
  ExpectSound(sound, "sounds\\engine.ogg", 0.5f, 0.9f, 40, 0.05f, 0);
  EXPECT_TRUE(recorder.Calls().empty());
}

TEST(SoundParsTest, ShortArraysAndOtherValuesGiveTheDefaults) {
  const SoundPars defaults;
  ExpectSound(defaults, "", 0, 0, 0, 0, 0);

  ParamFile file("test.cpp");
  ParamEntryPtr two = file.AddArray("two");
  two->AddValue("shot");
  two->AddValue(1.0f);
  file.Add("text", "shot");
  file.AddArray("empty");
  for (const char* name : {"two", "text", "empty"}) {
    SoundPars sound = Filled();
    EXPECT_FALSE(sound.Load(*file.FindEntry(name))) << name;
    ExpectSound(sound, "", 0, 0, 0, 0, 0);
  }
}

TEST(SoundParsTest, LoadsNestedArrayItems) {
  ParamFile file("test.cpp");
  ParamEntryPtr sounds = file.AddArray("sounds");
  IParamArrayValue* const first = sounds->AddArrayValue();
  first->AddValue("steps\\Gravel1");
  first->AddValue(0.8f);
  first->AddValue(1.0f);
  first->AddValue(25.0f);
  IParamArrayValue* const second = sounds->AddArrayValue();
  second->AddValue("steps\\gravel2");
  second->AddValue(0.8f);
  sounds->AddValue("scalar");

  SoundPars sound = Filled();
  EXPECT_TRUE(sound.Load(sounds->GetItem(0)));
  ExpectSound(sound, "steps\\gravel1.wss", 0.8f, 1, 25, 0.05f, 0);
  EXPECT_FALSE(sound.Load(sounds->GetItem(1)));
  ExpectSound(sound, "", 0, 0, 0, 0, 0);
  sound = Filled();
  EXPECT_FALSE(sound.Load(sounds->GetItem(2)));
  ExpectSound(sound, "", 0, 0, 0, 0, 0);
}

TEST(SoundParsTest, ASaveRoundTripsEveryParameter) {
  SoundPars saved = Filled();
  saved.distance = 123;
  MapArchive archive(true, 1);
  ASSERT_EQ(saved.Serialize(archive), 0);
  EXPECT_EQ(archive.texts.at("name"), "old.wss");
  EXPECT_FLOAT_EQ(archive.numbers.at("vol"), 3);
  EXPECT_FLOAT_EQ(archive.numbers.at("freq"), 4);
  EXPECT_FLOAT_EQ(archive.numbers.at("volRnd"), 6);
  EXPECT_FLOAT_EQ(archive.numbers.at("freqRnd"), 7);

  archive.Reopen(false);
  SoundPars loaded;
  ASSERT_EQ(loaded.Serialize(archive), 0);
  ExpectSound(loaded, "old.wss", 3, 4, 123, 6, 7);
}

TEST(SoundParsTest, OlderSavesAndMissingMembers) {
  // A save without the distance derives it from the volume, as the
  // configuration does.
  MapArchive older(false, 1);
  older.texts["name"] = "a.wss";
  older.numbers = {{"vol", 0.5f}, {"freq", 1}, {"volRnd", 0.05f}, {"freqRnd", 0}};
  SoundPars sound;
  EXPECT_EQ(sound.Serialize(older), 0);
  ExpectSound(sound, "a.wss", 0.5f, 1, 500, 0.05f, 0);
  EXPECT_TRUE(older.errorContext.empty());

  // Any other missing member stops the load with its error.
  MapArchive broken(false, 1);
  broken.texts["name"] = "b.wss";
  broken.numbers = {{"freq", 2}, {"volRnd", 1}, {"freqRnd", 1}, {"dist", 9}};
  sound = Filled();
  EXPECT_EQ(sound.Serialize(broken), IMemberArchive::kNoEntryError);
  EXPECT_EQ(broken.errorContext, "vol");
  ExpectSound(sound, "b.wss", 3, 4, 5, 6, 7);

  // An archive older than the members touches nothing.
  MapArchive unversioned(false, 0);
  sound = Filled();
  EXPECT_EQ(sound.Serialize(unversioned), 0);
  ExpectSound(sound, "old.wss", 3, 4, 5, 6, 7);
}

}  // namespace
