// What a radio sentence says of a position it is given: its map grid,
// spelled, when either side is far from it; near, the speaker protocol's
// clause with the clock direction seen from the listener and either the
// distance in tens of metres or the nearest named place; nothing for a
// value that is no position or a side without a unit.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/global_config.h"
#include "config/param_file.h"
#include "core/math/matrix4.h"
#include "missions/locations/world_locations.h"
#include "missions/records/location.h"
#include "tests/vehicles/vehicle_fixtures.h"
#include "unitai/ai_agent.h"
#include "unitai/fsm/ai_task.h"
#include "unitai/radio/radio_message_task.h"
#include "unitai/radio/radio_words.h"

namespace radio_position_words_test {
namespace {

using vehicles_test::VehicleTest;

bool FlatTerrain(Vector3& point, const GameValue& value) {
  if (value.GetType() != GameArray || value.GetArray().Size() < 2) return false;
  point = Vector3(value.GetArray()[0].GetScalar(), 0.0f, value.GetArray()[1].GetScalar());
  return true;
}

RString FixedGrid(const Vector3&) { return RString("AB12"); }

std::vector<std::string> WordsOf(const RadioWordList& list) {
  std::vector<std::string> words;
  for (const RadioWord& word : list.Words()) words.emplace_back(word.word.CStr());
  return words;
}

GameValue Position(float x, float z) {
  GameArrayType items;
  items.Add(GameValue(x));
  items.Add(GameValue(z));
  return GameValue(std::move(items));
}

class RadioPositionWordsTest : public VehicleTest {
 protected:
  RadioPositionWordsTest()
      : previousFactory_(InstallPersonBrainFactory(&MakeAgentForPerson)),
        previousReader_(InstallTaskPositionReader(&FlatTerrain)),
        previousGrid_(InstallRadioGridText(&FixedGrid)) {
    UseVehicles("");
    entities_test::ParseConfig(
        GlobalConfig(),
        "class CfgVoice { class Talker { protocol = \"TestProtocol\"; directories[] = {}; }; };"
        "class TestProtocol {"
        " class ClausePosition { speech[] = {\"%1\", \"%2\", \"meters\"}; text = \"%1 %2 m\"; };"
        " class ClausePositionNear { speech[] = {\"near\", \"%1\", \"%2\"}; text = \"near %1\"; }; };");
    speaker_ = MakePersonAt(0.0f, 0.0f);
    UnitOfPerson(*speaker_)->SetSpeaker("Talker", 1.0f);
    listener_ = MakePersonAt(10.0f, 0.0f);
  }
  ~RadioPositionWordsTest() override {
    speaker_ = nullptr;
    listener_ = nullptr;
    TheWorldLocations().Clear();
    world_.camera = nullptr;
    GlobalConfig().Clear();
    InstallRadioGridText(previousGrid_);
    InstallTaskPositionReader(previousReader_);
    InstallPersonBrainFactory(previousFactory_);
  }

  Ref<Person> MakePersonAt(float x, float z) {
    Ref<Person> person = MakePerson();
    Matrix4 frame = kIdentityMatrix4;
    frame.position = Vector3(x, 0.0f, z);
    person->SetTransform(frame);
    return person;
  }
  // The words and the text the value says, from the speaker to the listener.
  std::vector<std::string> Say(const GameValue& value, RString* text = nullptr, int32_t subtype = 1) {
    const SentenceParamGameValue param(value, speaker_.Get(), listener_.Get());
    RadioWordList words;
    RadioPauses pauses;
    pauses.afterWord = 0.3f;
    pauses.inNumber = 0.1f;
    param.AddSpeech(words, pauses, subtype);
    if (text != nullptr) {
      *text = RString();
      said_ = param.GetText(subtype, *text);
    }
    last_ = words;
    return WordsOf(words);
  }

  Ref<Person> speaker_;
  Ref<Person> listener_;
  RadioWordList last_;
  bool said_ = false;

 private:
  PersonBrainFactory previousFactory_;
  TaskPositionReader previousReader_;
  RadioGridText previousGrid_;
};

TEST_F(RadioPositionWordsTest, AFarPositionIsSpelledAsItsMapGrid) {
  RString text;
  EXPECT_EQ(Say(Position(0.0f, 500.0f), &text), (std::vector<std::string>{"alpha", "bravo", "one2", "two2"}));
  EXPECT_STREQ(text.CStr(), "AB12");
  EXPECT_FLOAT_EQ(last_.Words().back().pause, 0.3f) << "the last character ends as a word does";
  EXPECT_FLOAT_EQ(last_.Words().front().pause, 0.1f);
  // Far from the addressed side alone is far too.
  EXPECT_EQ(Say(Position(-395.0f, 0.0f)).size(), 4u);
}

TEST_F(RadioPositionWordsTest, ANearPositionIsItsClockDirectionAndDistanceInTensOfMetres) {
  RString text;
  // No listener: the direction is ahead and the distance is the speaker's.
  EXPECT_EQ(Say(Position(0.0f, 100.0f), &text),
            (std::vector<std::string>{"at12", "one2", "zero2", "meters", "xmit"}));
  EXPECT_NE(std::string(text.CStr()).find("10 M"), std::string::npos) << text.CStr();

  // The listener's unit looks north from (10, 0): a point south of it is
  // behind, 90 m away.
  world_.camera = listener_.Get();
  EXPECT_EQ(Say(Position(10.0f, -90.0f)), (std::vector<std::string>{"at6", "nine2", "meters", "xmit"})) << "nine tens";
}

TEST_F(RadioPositionWordsTest, ANamedPlaceNearThePositionIsSpokenThroughTheNearClause) {
  world_.camera = listener_.Get();
  Ref<Location> pond(new Location(Ref<LocationType>(), Vector3(12.0f, 0.0f, -88.0f), 5.0f, 5.0f));
  pond->text = "Pond";
  pond->speech = {RString("pond")};
  ASSERT_TRUE(TheWorldLocations().Add(pond));
  RString text;
  EXPECT_EQ(Say(Position(10.0f, -90.0f), &text), (std::vector<std::string>{"near", "pond", "at6", "xmit"}));
  EXPECT_STREQ(text.CStr(), "NEAR POND");
  // Past a quarter of the listener's distance the place is not near.
  EXPECT_EQ(Say(Position(10.0f, -60.0f)).front(), "at6");
}

TEST_F(RadioPositionWordsTest, WhatIsNoUsablePositionSaysNothing) {
  RString text;
  struct Case {
    const char* what;
    GameValue value;
    int32_t subtype;
  } const cases[] = {
      {"a text", GameValue("north"), 1},
      {"a lone number", GameValue(5.0f), 1},
      {"another subtype", Position(0.0f, 100.0f), 2},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(Say(c.value, &text, c.subtype).empty()) << c.what;
    EXPECT_FALSE(said_) << c.what;
  }
  // A speaker without a protocol has no clause for a near position.
  UnitOfPerson(*speaker_)->SetSpeaker("", 1.0f);
  EXPECT_TRUE(Say(Position(0.0f, 100.0f), &text).empty());
  // A side that is no unit.
  const Ref<EntityAI> crate = MakeItem();
  const SentenceParamGameValue param(Position(0.0f, 500.0f), crate.Get(), listener_.Get());
  EXPECT_FALSE(param.GetText(1, text));
}

TEST_F(RadioPositionWordsTest, ATaskOrderSpeaksOfEachOfItsValues) {
  entities_test::ParseConfig(GlobalConfig(), "class CfgTasks { class Move { name = \"Move\"; fsm = \"\";"
                                             " condition = \"\"; description = \"\"; destination = \"\";"
                                             " resources[] = {}; SendTask = \"Order\"; }; };");
  AIAgent& from = *UnitOfPerson(*speaker_)->GetAgent();
  AIAgent& to = *UnitOfPerson(*listener_)->GetAgent();
  const Ref<AITask> task(new AITask(&to, &from, nullptr, AITaskTypeBank::Find("Move"), nullptr, 1.0f));
  GameArrayType values;
  values.Add(Position(0.0f, 500.0f));
  values.Add(GameValue("fast"));
  const Ref<RadioMessageTask> order(new RadioMessageTask(task, GameValue(std::move(values))));
  SentenceParams params;
  EXPECT_STREQ(order->PrepareSentence(params).CStr(), "Order");
  ASSERT_EQ(params.size(), 3u) << "the receiver, then one per value";
  EXPECT_STREQ(FormatSentenceText("to %1: %2 %3.", params).CStr(), "TO : AB12 .");
}

}  // namespace
}  // namespace radio_position_words_test
