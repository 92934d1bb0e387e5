// A sound on an object: its titles as the sound class gives them, how long
// it lives where sound is not simulated, the waves it opens where it is,
// the speaker who waits for his last sentence, and the conversation
// written into both persons' diaries.

#include "sound/world/sound_object.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "app/difficulty.h"
#include "entities/entity.h"
#include "missions/mission_resources.h"
#include "missions/tasks/identity.h"
#include "missions/tasks/mission_persons.h"
#include "objects/sound_scene.h"
#include "sound/scene/sound_scene.h"
#include "sound/system/sound_file.h"
#include "sound/waves/output_wave.h"
#include "tests/sound/waves/wave_fixture.h"
#include "tests/world/global_config_text.h"

namespace sound_object_test {
namespace {

// A titles array alternates times and texts, and a time may be a pair of start and duration. Many
// gets 70 titles in the form 0, "t0", 1, "t1" to reach the cap on their number, and Long gets one
// text of 2000 characters to reach the cap on length. Greeting, Talk, Many and Long force their
// titles, while Quiet leaves them to the difficulty setting.
std::string Config() {
  std::string titles;
  for (int i = 0; i < 70; ++i)
    titles += (i ? ", " : "") + std::to_string(i) + ", \"t" + std::to_string(i) + "\"";
  const std::string longText(2000, 'x');
  return R"(
class CfgSounds {
  class Greeting {
    sound[] = {"greet", 1, 1, 100};
    forceTitles = 1;
    titlesFont = "Mono";
    titlesSize = 0.05;
    titles[] = {{3, 4}, "Hello", 5, "World"};
  };
  class Quiet { sound[] = {"quiet", 1, 1, 100}; titles[] = {1, "Unseen"}; };
  class Bare { sound[] = {"bare", 1, 1, 100}; };
  class Talk { sound[] = {"talk", 1, 1, 100}; forceTitles = 1; titles[] = {0, "Come here"}; };
  class Many { sound[] = {"many", 1, 1, 100}; forceTitles = 1; titles[] = {)" +
         titles + R"(}; };
  class Long { sound[] = {"long", 1, 1, 100}; forceTitles = 1; titles[] = {0, ")" +
         longText + R"("}; };
};
)";
}

// Every sound file lasts two seconds.
class TwoSecondFiles final : public MissionSoundFiles {
 public:
  // Any name opens, so a sound that ends at once in these tests does so because its class is
  // unknown and not because a file is absent.
  std::shared_ptr<const SoundFile> Open(const RString& name) override {
    return std::make_shared<const SoundFile>(name, 2.0f);
  }
};

// A person as the sound sees one: it answers to the person kind.
class Speaker final : public Entity {
 public:
  Speaker() : Entity(nullptr, nullptr, CreationRecord{}) {}
  // Adds the person kind to what Entity answers. The plain entity of the fixture lacks it, which
  // lets the tests compare a speaker with an ordinary object.
  bool IsKindOf(NetworkObjectKind kind) const override {
    return kind == NetworkObjectKind::Person || Entity::IsKindOf(kind);
  }
};

// Every object is a person with a unit, with an identity of its own.
class Persons final : public MissionPersons {
 public:
  Identity* IdentityOf(const Object* object) const override {
    // The reference names the map's own slot, so filling it keeps the identity for the next
    // request with the same object. An object seen for the first time gets a fresh identity, never
    // null, and the map is mutable because the interface asks through a const method.
    std::unique_ptr<Identity>& held = identities_[object];
    if (!held) held = std::make_unique<Identity>();
    return held.get();
  }
  bool HasAIUnit(const Object*) const override { return true; }

 private:
  mutable std::map<const Object*, std::unique_ptr<Identity>> identities_;
};

// files_ and persons_ are declared before the pointers that keep what was installed earlier, so
// each exists by the time it is installed. The destructor puts the earlier ones back before these
// members are destroyed.
class SoundObjectTest : public sound_test::WaveTest {
 protected:
  SoundObjectTest()
      : config_(Config()),
        previousFiles_(InstallMissionSoundFiles(&files_)),
        previousPersons_(InstallMissionPersons(&persons_)),
        scene_(system_.Get()),
        object_(new Entity(nullptr, nullptr, CreationRecord{})) {
    InstallSoundScene(&scene_);
    // Sounds start at 10000 ms, so a title set for second 3 is expected at 13000.
    GlobalGameTime = Time(10000);
    TheDifficultySettings().SetShowTitles(true);
  }
  ~SoundObjectTest() override {
    InstallSoundScene(nullptr);
    InstallMissionPersons(previousPersons_);
    InstallMissionSoundFiles(previousFiles_);
    TheDifficultySettings().SetShowTitles(true);
  }

  // The sound gets a function that reads simulated_ whenever it is called, not a copy of the flag,
  // so the fixture's current setting counts at each call.
  Ref<SoundObject> Make(const char* name, Object* object, bool looped = false,
                        Object* target = nullptr) {
    SoundOnVehicleStart start;
    start.soundName = name;
    start.object = object;
    start.looped = looped;
    start.target = target;
    return Ref<SoundObject>(new SoundObject(start, [this] { return simulated_; }));
  }
  // Steps of deltaT until the sound ends; the seconds it lived.
  float Lifetime(SoundObject& sound, Object* object, float deltaT, float limit) {
    float lived = 0.0f;
    // Only steps after which the sound still lives are added. The game clock moves along with them
    // because titles follow it and not deltaT, and the limit ends the loop for a sound that never
    // stops by itself.
    while (lived < limit && sound.Simulate(object, deltaT)) {
      lived += deltaT;
      GlobalGameTime = GlobalGameTime.AddSeconds(deltaT);
    }
    return lived;
  }

  vorn::test::GlobalConfigText config_;
  TwoSecondFiles files_;
  MissionSoundFiles* previousFiles_;
  Persons persons_;
  MissionPersons* previousPersons_;
  Sound::SoundScene scene_;
  Ref<Entity> object_;
  bool simulated_ = false;
};

TEST_F(SoundObjectTest, TitlesShowAtTheirTimesForTheirDurationsAndOnlyWhenForcedOrAskedFor) {
  const Ref<SoundObject> greeting = Make("Greeting", nullptr);
  ASSERT_EQ(greeting->Titles().size(), 2u);
  EXPECT_EQ(greeting->Titles()[0].show.Milliseconds(), 13000);
  EXPECT_FLOAT_EQ(greeting->Titles()[0].duration, 4.0f);
  EXPECT_STREQ(greeting->Titles()[0].text.CStr(), "Hello");
  // The plain time 5 gives 10000 + 5000 = 15000, and the duration stays at -1 because the class
  // states none.
  EXPECT_EQ(greeting->Titles()[1].show.Milliseconds(), 15000);
  EXPECT_FLOAT_EQ(greeting->Titles()[1].duration, -1.0f)
      << "a plain time keeps the default duration";

  // The clock still stands at 10000, so passing a deltaT does not bring a title nearer. Only when
  // the clock reaches 13000 does the index move on.
  greeting->Simulate(nullptr, 0.1f);
  EXPECT_EQ(greeting->NextTitle(), 0u) << "not yet";
  GlobalGameTime = Time(13000);
  greeting->Simulate(nullptr, 0.1f);
  EXPECT_EQ(greeting->NextTitle(), 1u);

  // The titles are looked at right after construction, without a step, so the setting counts at
  // the moment a sound is made.
  TheDifficultySettings().SetShowTitles(false);
  EXPECT_TRUE(Make("Quiet", nullptr)->Titles().empty())
      << "titles are neither forced nor asked for";
  EXPECT_EQ(Make("Greeting", nullptr)->Titles().size(), 2u) << "forced titles show anyway";
  TheDifficultySettings().SetShowTitles(true);
  EXPECT_EQ(Make("Quiet", nullptr)->Titles().size(), 1u);
}

TEST_F(SoundObjectTest, AClassKeepsAtMostItsTitleCapAndEachTitleItsLengthCap) {
  EXPECT_EQ(Make("Many", nullptr)->Titles().size(), SoundObject::kMaxTitles);
  const Ref<SoundObject> long_ = Make("Long", nullptr);
  ASSERT_EQ(long_->Titles().size(), 1u);
  EXPECT_EQ(static_cast<size_t>(long_->Titles()[0].text.GetLength()), SoundObject::kMaxTitleLength);
}

TEST_F(SoundObjectTest, WhereSoundIsNotSimulatedASoundLivesItsFilesLengthAndItsTitles) {
  const Ref<SoundObject> quiet = Make("Quiet", nullptr);
  // Quiet's one title comes at second 1, before the file ends, so the 2 s of the file decide. The
  // tolerance of 0.3 leaves room for one extra step of 0.25.
  EXPECT_NEAR(Lifetime(*quiet, nullptr, 0.25f, 100.0f), 2.0f, 0.3f);
  EXPECT_EQ(quiet->Wave(), nullptr) << "no wave opens";
  EXPECT_EQ(scene_.AliveCount(), 0);

  // Its last title comes 5 s after it started.
  const Ref<SoundObject> greeting = Make("Greeting", nullptr);
  // Here the titles decide: the file ends after 2 s but the last title is due at 5 s, and the
  // sound lives for the later of the two.
  EXPECT_NEAR(Lifetime(*greeting, nullptr, 0.25f, 100.0f), 5.0f, 0.3f);

  EXPECT_FLOAT_EQ(Lifetime(*Make("Nothing", nullptr), nullptr, 0.25f, 100.0f), 0.0f)
      << "an unknown sound";

  // Without the sound system's files nobody measures it: a second.
  MissionSoundFiles* const files = InstallMissionSoundFiles(nullptr);
  EXPECT_NEAR(Lifetime(*Make("Bare", nullptr), nullptr, 0.25f, 100.0f), 1.0f, 0.3f);
  InstallMissionSoundFiles(files);
}

TEST_F(SoundObjectTest, ALoopedSoundOfAnObjectLivesWhileItsObjectDoes) {
  const Ref<SoundObject> quiet = Make("Quiet", object_.Get(), true);
  // The full limit of 100 s is reached although the file lasts 2 s, so a looped sound takes no end
  // from its file.
  EXPECT_FLOAT_EQ(Lifetime(*quiet, object_.Get(), 1.0f, 100.0f), 100.0f);
  object_->SetDamageRaw(1.0f);
  EXPECT_FALSE(quiet->Simulate(object_.Get(), 1.0f)) << "a destroyed object";

  const Ref<SoundObject> gone = Make("Quiet", object_.Get(), true);
  // The caller passes the object with each step, and null tells the sound that it is gone, even
  // though the sound was made with one.
  EXPECT_FALSE(gone->Simulate(nullptr, 1.0f)) << "a missing object";
}

TEST_F(SoundObjectTest, WhereSoundIsSimulatedItOpensOneWaveOfTheObjectLoopedOrOnce) {
  simulated_ = true;
  struct Case {
    bool looped;
    bool accommodated;
  };
  for (const Case c : {Case{false, false}, Case{true, true}}) {
    const Ref<SoundObject> sound = Make("Quiet", object_.Get(), c.looped);
    sound->SetAccommodation(c.accommodated);
    EXPECT_TRUE(sound->Simulate(object_.Get(), 0.1f));
    // The cast relies on the installed scene opening output waves; the check for null follows
    // before the wave is used.
    auto* const wave = static_cast<Sound::OutputWave*>(sound->Wave());
    ASSERT_NE(wave, nullptr) << c.looped;
    EXPECT_EQ(wave->Has(Sound::OutputWave::kLooping), c.looped);
    // Compares two truths, so the plain case also checks that the speech kind is not given without
    // accommodation.
    EXPECT_EQ(wave->GetKind() == Sound::WaveKind::WaveSpeechEx, c.accommodated);
    // The wave's file header loads on an audio job; a file the job finds
    // missing ends the wave, and a busy machine may get there before the
    // next step. Either way no second wave is opened.
    sound->Simulate(object_.Get(), 0.1f);
    EXPECT_TRUE(sound->Wave() == wave || sound->Wave() == nullptr) << "the one wave stays";
  }

  // A scene that opens nothing leaves only the titles.
  NullSoundScene none;
  InstallSoundScene(&none);
  EXPECT_FALSE(Make("Bare", object_.Get())->Simulate(object_.Get(), 0.1f));
  EXPECT_TRUE(Make("Greeting", object_.Get())->Simulate(object_.Get(), 0.1f));
}

TEST_F(SoundObjectTest, ASpeakerWaitsUntilHisLastSentenceIsOver) {
  const Ref<Speaker> speaker(new Speaker());
  // Both are made before either is stepped, so the order of creation sets the order of speaking. A
  // sound waits from its construction and begins to speak in a step, not when it is made.
  Ref<SoundObject> first = Make("Quiet", speaker.Get());
  Ref<SoundObject> second = Make("Quiet", speaker.Get());
  EXPECT_TRUE(first->WaitsForSpeaker());
  EXPECT_FALSE(SoundObject::IsSpeaking(speaker.Get())) << "nothing is said yet";
  first->Simulate(speaker.Get(), 0.1f);
  EXPECT_FALSE(first->WaitsForSpeaker());
  EXPECT_TRUE(SoundObject::IsSpeaking(speaker.Get()));
  EXPECT_FALSE(SoundObject::IsSpeaking(object_.Get()));

  second->Simulate(speaker.Get(), 0.1f);
  EXPECT_TRUE(second->WaitsForSpeaker()) << "the first is still said";
  EXPECT_LT(Lifetime(*first, speaker.Get(), 0.5f, 100.0f), 100.0f);
  // The first sound's end is its last reference going.
  first = nullptr;
  second->Simulate(speaker.Get(), 0.1f);
  EXPECT_FALSE(second->WaitsForSpeaker());

  // This was the last sound of the speaker, and its destructor takes it off the speaking list.
  second = nullptr;
  EXPECT_FALSE(SoundObject::IsSpeaking(speaker.Get())) << "a dead sound leaves the list";
}

TEST_F(SoundObjectTest, TheSpeakingListHoldsAtMostItsCap) {
  const Ref<Speaker> speaker(new Speaker());
  std::vector<Ref<SoundObject>> held;
  // Ten sounds more than the cap are still made, but they are not listed. Destroying them all,
  // listed or not, must bring the count to exactly 0.
  for (size_t i = 0; i < SoundObject::kMaxSpeaking + 10; ++i)
    held.push_back(Make("Quiet", speaker.Get()));
  EXPECT_EQ(SoundObject::SpeakingCount(), SoundObject::kMaxSpeaking);
  held.clear();
  EXPECT_EQ(SoundObject::SpeakingCount(), 0u);
}

TEST_F(SoundObjectTest, ASaidTitleIsAConversationInTheSpeakersAndTheListenersDiaries) {
  const Ref<Speaker> speaker(new Speaker());
  const Ref<Speaker> listener(new Speaker());
  const Ref<SoundObject> talk = Make("Talk", speaker.Get(), false, listener.Get());
  // Talk's title is due at time 0, so a single step says it and writes the diaries.
  talk->Simulate(speaker.Get(), 0.1f);
  for (const Object* person : {speaker.Get(), listener.Get()}) {
    const DiaryPage* const page = persons_.IdentityOf(person)->GetDiary().GetPage("Conversation");
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->GetRecords().size(), 1u);
    EXPECT_STREQ(page->GetRecords()[0]->text.CStr(), "Come here");
    // Both diaries hold the same roles: the speaker is the unit and the listener the target, and
    // the listener's own copy does not swap them.
    EXPECT_EQ(page->GetRecords()[0]->unit.Get(), speaker.Get());
    EXPECT_EQ(page->GetRecords()[0]->target.Get(), listener.Get());
    EXPECT_STREQ(page->GetClassName(), "DiaryPageConversation");
  }
  // Without a listener nothing is written.
  const Ref<Speaker> alone(new Speaker());
  // The temporary sound lives to the end of this statement, long enough for its title to be said.
  // The page is still null afterwards, so a page comes into being with its first record and not
  // with the title.
  Make("Talk", alone.Get())->Simulate(alone.Get(), 0.1f);
  EXPECT_EQ(persons_.IdentityOf(alone.Get())->GetDiary().GetPage("Conversation"), nullptr);
}

}  // namespace
}  // namespace sound_object_test
