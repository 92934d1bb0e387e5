/*
 * Checks how a sound record is read from config arrays, saved and loaded through archives, and
 * chosen from a weighted list. Record tests mostly start from a value with every field set, so a
 * load that should reset or keep a field can be told apart from one that does not. The list tests
 * build a class whose pairs array names sibling sound arrays, load the list from it and then
 * select with a given number.
 */
#include "config/readers/sound_pars.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "config/class_db.h"
#include "config/param_archive.h"
#include "config/param_array.h"
#include "config/param_file.h"
#include "tests/config/config_fixture.h"
#include "tests/support/recording_frame_functions.h"

namespace {

using vorn::test::RecordingFrameFunctions;

using vorn::test::LoadFrom;
using vorn::test::SavedRoot;

// The numbers are all different and none is a default, so a check can tell a reset field from an
// untouched one and notices two fields that were swapped.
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
  // Lives across both loads; its empty call list at the end means that reading well-formed arrays
  // reports nothing.
  RecordingFrameFunctions recorder;

  SoundPars sound = Filled();
  EXPECT_TRUE(sound.Load(*three));
  // The name is lowercased and gains .wss. With three items the distance comes from the volume,
  // 1.0 giving 1000, and the random parts 6 and 7 left by Filled are replaced by 0.05 and 0.
  ExpectSound(sound, "sounds\\shot.wss", 1, 1, 1000, 0.05f, 0);
  // The same record is loaded again: the explicit fourth item, 40, must replace the derived 1000,
  // and a name that has an extension keeps it.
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
  // A refused load does not keep the old values. It returns false and puts the record back to its
  // defaults, whether the array is one item short of three, empty, or no array.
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
  // The failed load above has already cleared the record. Without refilling it, the next check
  // would pass even if a scalar item left the record untouched.
  sound = Filled();
  EXPECT_FALSE(sound.Load(sounds->GetItem(2)));
  ExpectSound(sound, "", 0, 0, 0, 0, 0);
}

TEST(SoundParsTest, ASaveRoundTripsEveryParameter) {
  SoundPars saved = Filled();
  // Volume 3 would derive a distance of 3000, so reading back 123 proves that the saved distance
  // was used.
  saved.distance = 123;
  ParamArchiveSave save(1);
  ASSERT_EQ(saved.Serialize(save), LSOK);
  ParamClass& root = SavedRoot(save);
  EXPECT_STREQ(root.FindEntry("name")->GetValueText().CStr(), "old.wss");
  EXPECT_FLOAT_EQ(root.FindEntry("vol")->GetFloat(), 3);
  EXPECT_FLOAT_EQ(root.FindEntry("freq")->GetFloat(), 4);
  EXPECT_FLOAT_EQ(root.FindEntry("volRnd")->GetFloat(), 6);
  EXPECT_FLOAT_EQ(root.FindEntry("freqRnd")->GetFloat(), 7);

  SoundPars loaded;
  ASSERT_EQ(loaded.Serialize(*LoadFrom(root)), LSOK);
  ExpectSound(loaded, "old.wss", 3, 4, 123, 6, 7);
}

TEST(SoundParsTest, OlderSavesAndMissingMembers) {
  // A save without the distance derives it from the volume, as the
  // configuration does, and leaves no error behind.
  ParamFile older("older.sqf");
  // The version is what makes the sound's members count: the last case below leaves it out, and
  // nothing is loaded.
  older.AddInt("version", 1);
  older.Add("name", "a.wss");
  older.AddFloat("vol", 0.5f);
  older.AddFloat("freq", 1.0f);
  older.AddFloat("volRnd", 0.05f);
  older.AddFloat("freqRnd", 0.0f);
  SoundPars sound;
  EXPECT_EQ(sound.Serialize(*LoadFrom(older)), LSOK);
  ExpectSound(sound, "a.wss", 0.5f, 1, 500, 0.05f, 0);
  EXPECT_TRUE(ParamArchive::GetErrorContext().IsEmpty());

  // Any other missing member stops the load with its error.
  ParamFile broken("broken.sqf");
  broken.AddInt("version", 1);
  broken.Add("name", "b.wss");
  broken.AddFloat("freq", 2.0f);
  broken.AddFloat("dist", 9.0f);
  sound = Filled();
  EXPECT_EQ(sound.Serialize(*LoadFrom(broken)), LSNoEntry);
  EXPECT_NE(std::string(ParamArchive::GetErrorContext().CStr()).find("vol"), std::string::npos);
  // Members are read in order and the load stops at the first one missing. The name was already
  // taken when vol failed, while freq 2 and dist 9 are in the save but were not applied.
  ExpectSound(sound, "b.wss", 3, 4, 5, 6, 7);
  // The error context is static, so it outlives this archive and has to be cleared before the next
  // load.
  ParamArchive::ClearErrorContext();

  // An archive older than the members touches nothing.
  ParamFile unversioned("unversioned.sqf");
  unversioned.AddFloat("vol", 2.0f);
  sound = Filled();
  EXPECT_EQ(sound.Serialize(*LoadFrom(unversioned)), LSOK);
  ExpectSound(sound, "old.wss", 3, 4, 5, 6, 7);
}

}  // namespace

namespace {

// A class with the sounds s1 and s2 and the pairs naming them.
std::unique_ptr<ParamFile> Alternatives(float first, float second) {
  auto file = std::make_unique<ParamFile>("test.cpp");
  for (const char* name : {"s1", "s2"}) {
    ParamEntryPtr sound = file->AddArray(name);
    sound->AddValue((std::string("sounds\\") + name).c_str());
    sound->AddValue(1.0f);
    sound->AddValue(1.0f);
  }
  ParamEntryPtr pairs = file->AddArray("pairs");
  // A flat list of name, weight, name, weight. A name refers to a sound array in the same class,
  // not to a sound file.
  pairs->AddValue("s1");
  pairs->AddValue(first);
  pairs->AddValue("s2");
  pairs->AddValue(second);
  return file;
}

TEST(SoundParsArrayTest, PairsNameTheClassesSoundsWithTheirWeights) {
  const std::unique_ptr<ParamFile> file = Alternatives(0.3f, 0.7f);
  ParamEntryPtr broken = file->AddArray("broken");
  broken->AddValue("gone");
  broken->AddValue(0.5f);
  broken->AddValue("s2");
  broken->AddValue(0.5f);
  SoundParsArray sounds;
  // This overload finds the array by name. The one used further down takes the entry itself, but
  // still needs the class to resolve the names inside it.
  ASSERT_TRUE(sounds.Load(*file, "pairs"));
  ASSERT_EQ(sounds.Size(), 2);
  EXPECT_STREQ(sounds[0].name.CStr(), "sounds\\s1.wss");
  EXPECT_FLOAT_EQ(sounds[0].probability, 0.3f);
  EXPECT_FLOAT_EQ(sounds[1].probability, 0.7f);
  // A missing array fails the load and also drops the two sounds left by the load before.
  EXPECT_FALSE(sounds.Load(*file, "absent"));
  EXPECT_EQ(sounds.Size(), 0);
  ASSERT_TRUE(sounds.Load(*file, *file->FindEntry("broken")));
  ASSERT_EQ(sounds.Size(), 2) << "a sound that does not read is kept as no sound";
  EXPECT_TRUE(sounds[0].name.IsEmpty());
  EXPECT_FLOAT_EQ(sounds[0].probability, 0.5f);
}

TEST(SoundParsArrayTest, TheChoiceFollowsTheRunningWeightAndTheRestGoesToTheLast) {
  // The weights are summed until the sum reaches x. With 0.3 and 0.7, x 0.3 still picks index 0,
  // because an equal sum counts, and x 0.5 passes 0.3 and picks index 1. With 0.3 and 0.2 the sum
  // ends at 0.5, so 0.99 is covered by no entry and goes to the last.
  const struct {
    float first;
    float second;
    float x;
    int32_t index;
  } cases[] = {
      {0.3f, 0.7f, 0.2f, 0},  {0.3f, 0.7f, 0.5f, 1},  {0.3f, 0.7f, 0.3f, 0},
      {0.3f, 0.2f, 0.35f, 1}, {0.3f, 0.2f, 0.99f, 1},
  };
  for (const auto& c : cases) {
    const std::unique_ptr<ParamFile> file = Alternatives(c.first, c.second);
    SoundParsArray sounds;
    ASSERT_TRUE(sounds.Load(*file, "pairs"));
    // Neither a valid index nor the -1 of an empty list, so an index that is not written shows up.
    int32_t index = -2;
    const SoundPars& chosen = sounds.SelectRandom(c.x, &index);
    EXPECT_EQ(index, c.index) << c.x;
    // Compared by address: the result refers to the list's own element, so it must not be used
    // after the list is gone.
    EXPECT_EQ(&chosen, &sounds[c.index]) << c.x;
  }
}

TEST(SoundParsArrayTest, AnEmptyArrayAnswersTheOneEmptyRecord) {
  const SoundParsArray none;
  int32_t index = 0;
  const SoundPars& first = none.SelectRandom(0.5f, &index);
  EXPECT_EQ(index, -1);
  // Callers get a valid reference even from an empty list. It is one shared object, so the index,
  // not the record, tells that nothing was chosen.
  EXPECT_EQ(&first, &SoundPars::Empty());
  EXPECT_EQ(&none.SelectRandom(0.1f), &first);
  EXPECT_TRUE(first.name.IsEmpty());
  EXPECT_EQ(first.volume, 0.0f);
}

}  // namespace
