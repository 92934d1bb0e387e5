// Behaviour slots and behaviour sounds: the "Behaviour" prefix rule, the
// slot errors, the sound classes' defaults and the sound name search.

#include "ai/agent/ai_behaviour_hl.h"
#include "ai/agent/ai_sound_set.h"
#include "tests/ai/agent/ai_agent_fixture.h"

namespace ai_agent_test {
namespace {

class AiBehaviourSlotTest : public AiAgentFixture {
 protected:
  // Loads one slot "Slot<slot>" whose body is given, into fresh HL data.
  bool LoadSlot(const std::string& slot, const std::string& body, std::string* error = nullptr) {
    Parse("class Creature { class AIAgentTemplate { name = \"T" + std::to_string(parsed_) +
          "\"; teamName = \"Infected\"; class HL { " + body + " }; }; };");
    zrn::AIAgentTemplate agentTemplate(world_->Templates());
    // New data for each call, so its list holds at most the one slot. The old data is destroyed,
    // and references a test took from an earlier load end here.
    data_ = std::make_unique<TestHLData>();
    const bool loaded = data_->LoadSlot(slot, ClassAt("Creature/AIAgentTemplate/HL"), *world_,
                                                                agentTemplate);
    // Only the first error is handed out, or an empty text when the template has none.
    if (error != nullptr) *error = agentTemplate.errors.empty() ? "" : agentTemplate.errors.front();
    return loaded;
  }
  std::unique_ptr<TestHLData> data_;
};

TEST_F(AiBehaviourSlotTest, TheFirstMemberNamesTheBehaviourAfterItsFirstNineCharacters) {
  struct Case {
    const char* body;
    bool loaded;
    const char* error;
  };
  // "BehaviourIdle" loses its first nine characters and leaves "Idle", a known type.
  // "BehaviourSleep" leaves the unknown "Sleep", plain "Behaviour" leaves nothing, and
  // "IdleBehaviour" would leave "iour". The messages are compared to the letter, including the
  // doubled space for an empty slot and the leading space of the missing one.
  const Case cases[] = {
      {"class SlotRest { class BehaviourIdle {}; };", true, ""},
      {"class SlotRest { class BehaviourCalm {}; class BehaviourIdle {}; };", true, ""},
      {"class SlotRest { class Behaviour {}; };", false,
       "Error loading AI Template - Behaviour: Behaviour for Slot: Rest is not correct"},
      {"class SlotRest { class BehaviourSleep {}; };", false,
       "Error loading AI Template - Behaviour: BehaviourSleep for Slot: Rest is not correct"},
      {"class SlotRest { class IdleBehaviour {}; };", false,
       "Error loading AI Template - Behaviour: IdleBehaviour for Slot: Rest is not correct"},
      {"class SlotRest {};", false, "Error loading AI Template - Behaviour:  for Slot: Rest is not correct"},
      {"class SlotOther { class BehaviourIdle {}; };", false,
       " Error loading AI Template - Missing Rest Behaviour Slot."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    std::string error;
    EXPECT_EQ(LoadSlot("Rest", c.body, &error), c.loaded);
    EXPECT_EQ(error, c.error);
    // A missing slot and a wrong behaviour fail differently: the first adds no slot at all, the
    // second adds one without behaviour data. Code that walks the slots has to expect that null.
    if (!c.loaded && std::string(c.error).find("Missing") != std::string::npos) {
      EXPECT_TRUE(data_->slots.empty());
      continue;
    }
    // The slot stays in the list whatever its behaviour.
    ASSERT_EQ(data_->slots.size(), 1u);
    EXPECT_EQ(data_->slots[0]->slotId, zrn::AINameId("Rest"));
    EXPECT_EQ(data_->slots[0]->slotName, "Rest");
    EXPECT_EQ(data_->slots[0]->behaviourData != nullptr, c.loaded);
  }
  ASSERT_TRUE(LoadSlot("Rest", "class SlotRest { class BehaviourCalm {}; };"));
  // The type id comes from the shortened name, "Calm", not from the full class name.
  EXPECT_EQ(data_->slots[0]->behaviourData->typeId, zrn::AINameId("Calm"));
}

TEST_F(AiBehaviourSlotTest, SoundClassesTakeTheirDefaultsAndRepeatTimesHaveAFloor) {
  ASSERT_TRUE(LoadSlot("Rest", R"(class SlotRest { class BehaviourIdle {
      refuseExit = 1;
      class SoundsEntering { sounds[] = {"a", "b"}; };
      class SoundsDuring { repeatEnabled = 1; };
    }; };)"));
  const zrn::AIBehaviourData& data = *data_->slots[0]->behaviourData;
  ASSERT_NE(data.soundsEntering, nullptr);
  // Only the sounds are given; distance, volume and probability below are the defaults of a sound
  // class.
  EXPECT_EQ(data.soundsEntering->sounds, (std::vector<std::string>{"a", "b"}));
  EXPECT_FLOAT_EQ(data.soundsEntering->distance, 20.0f);
  EXPECT_FLOAT_EQ(data.soundsEntering->volume, 1.0f);
  EXPECT_FLOAT_EQ(data.soundsEntering->probability, 1.0f);
  // An absent sound class gives null, not an empty set.
  EXPECT_EQ(data.soundsExiting, nullptr);
  // This class exists without a sounds list and still makes a set.
  ASSERT_NE(data.soundsDuring, nullptr);
  // Once the during class exists, its missing repeat times become 1 s. Without the class they stay
  // at 5 and 10 s, as the last load of this test shows.
  EXPECT_FLOAT_EQ(data.repeatTimeMin, 1.0f);
  EXPECT_FLOAT_EQ(data.repeatTimeMax, 1.0f);
  EXPECT_TRUE(data.repeatEnabled);
  // The data's own Load ran after the sounds.
  EXPECT_TRUE(static_cast<const TestBehaviourData&>(data).refuseExit);

  // This load replaces data_, so the reference "data" must not be used below.
  ASSERT_TRUE(LoadSlot("Rest", R"(class SlotRest { class BehaviourIdle {
      class SoundsDuring { repeatTimeMin = 0; repeatTimeMax = 0.05; };
    }; };)"));
  const zrn::AIBehaviourData& fast = *data_->slots[0]->behaviourData;
  // Both 0 and 0.05 lie under the floor and are raised to it; without a floor a repeat time of 0
  // would ask for a sound at every step.
  EXPECT_FLOAT_EQ(fast.repeatTimeMin, zrn::kMinSoundRepeatSeconds);
  EXPECT_FLOAT_EQ(fast.repeatTimeMax, zrn::kMinSoundRepeatSeconds);
  EXPECT_FALSE(fast.repeatEnabled);

  // A NaN keeps the default, where it used to pass the floor and make the
  // next sound's time unspecified; a huge pause is cut to the longest.
  ASSERT_TRUE(LoadSlot("Rest", R"(class SlotRest { class BehaviourIdle {
      class SoundsDuring { repeatTimeMin = nan; repeatTimeMax = 1e30; };
    }; };)"));
  const zrn::AIBehaviourData& odd = *data_->slots[0]->behaviourData;
  EXPECT_FLOAT_EQ(odd.repeatTimeMin, 1.0f);
  // 1e30 seconds could not be turned into a millisecond time that fits 64 bits, so the cut has to
  // come before any such conversion.
  EXPECT_FLOAT_EQ(odd.repeatTimeMax, zrn::kMaxSoundRepeatSeconds);

  ASSERT_TRUE(LoadSlot("Rest", "class SlotRest { class BehaviourIdle {}; };"));
  const zrn::AIBehaviourData& silent = *data_->slots[0]->behaviourData;
  // Having no during class is not an error: the slot loads and the data keeps its own repeat
  // times.
  EXPECT_EQ(silent.soundsDuring, nullptr);
  EXPECT_FLOAT_EQ(silent.repeatTimeMin, 5.0f);
  EXPECT_FLOAT_EQ(silent.repeatTimeMax, 10.0f);
}

TEST_F(AiBehaviourSlotTest, ANameWithoutExtensionIsCompletedWithTheFirstExistingOne) {
  // The howl exists with two extensions, which lets the test see which one is tried first.
  sounds_.files = {"sound\\wolf\\howl.wss", "sound\\wolf\\howl.ogg", "sound\\v1.5\\bark.ogg", "C:bite.wav"};
  struct Case {
    const char* name;
    const char* played;
  };
  // Of two existing files ".wss" wins over ".ogg". A name that has an extension is left alone even
  // though no such file exists. The dot in "v1.5" belongs to a folder and does not count as an
  // extension. A name with no matching file comes back unchanged, and "C:bite" shows a name
  // without any backslash.
  const Case cases[] = {
      {"sound\\wolf\\howl", "sound\\wolf\\howl.wss"},
      {"sound\\wolf\\howl.wav", "sound\\wolf\\howl.wav"},
      {"sound\\v1.5\\bark", "sound\\v1.5\\bark.ogg"},
      {"sound\\wolf\\growl", "sound\\wolf\\growl"},
      {"C:bite", "C:bite.wav"},
  };
  for (const Case& c : cases) EXPECT_EQ(zrn::CompleteSoundName(c.name, sounds_), c.played) << c.name;
}

TEST_F(AiBehaviourSlotTest, ProbabilityDecidesWhetherASetSounds) {
  zrn::AISoundSet set;
  set.sounds = {"a.wav", "b.wav", "c.wav"};
  set.probability = 0.0f;
  // Fifty tries, because a single silent one could also be luck if 0 were treated as a small
  // chance.
  for (int i = 0; i < 50; ++i) set.Play(sounds_, {}, nullptr);
  EXPECT_TRUE(sounds_.sent.empty());
  set.probability = 1.0f;
  for (int i = 0; i < 300; ++i) set.Play(sounds_, {}, nullptr);
  // At probability 1 no play is skipped, so the count is exact although the choice of sound is
  // random.
  ASSERT_EQ(sounds_.sent.size(), 300u);
  for (const char* name : {"a.wav", "b.wav", "c.wav"}) {
    // If the three are picked equally often, the chance that one is missing after 300 plays is
    // about 3 x (2/3)^300, which is practically none.
    EXPECT_NE(std::find(sounds_.sent.begin(), sounds_.sent.end(), name), sounds_.sent.end()) << name;
  }
  zrn::AISoundSet empty;
  // Its list is empty, so there is nothing to choose from; the count must stay at 300.
  empty.Play(sounds_, {}, nullptr);
  EXPECT_EQ(sounds_.sent.size(), 300u);
}

TEST_F(AiBehaviourSlotTest, OffTheServerASoundGoesToTheClientsOnlyWhenTheSceneMadeOne) {
  zrn::AISoundSet set;
  set.sounds = {"a.wav"};
  // On the server the sound is sent even if the scene made none; with this off, sending depends on
  // the scene.
  sounds_.server = false;
  set.Play(sounds_, {}, nullptr);
  // The scene was asked once but made no sound, so nothing went out.
  EXPECT_EQ(sounds_.local.size(), 1u);
  EXPECT_TRUE(sounds_.sent.empty());
  sounds_.localScene = true;
  set.Play(sounds_, {}, nullptr);
  // Just one entry: the first play is not sent afterwards, only the second, which the scene really
  // made.
  EXPECT_EQ(sounds_.sent, std::vector<std::string>{"a.wav"});
}

}  // namespace
}  // namespace ai_agent_test
