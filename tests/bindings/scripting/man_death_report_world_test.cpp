// The death report's answers from the mission and the chat: the killed
// line on channel 0 without a sender, the chat and custom radio records
// emptied, "playerKilledScript" taken from the mission before the game
// configuration and refused outside the data, and the script started with
// the victim and the killer, holding the mission's end.

#include "bindings/scripting/man_death_report_world.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bindings/commands/handlers/chat_radio_commands.h"
#include "config/global_config.h"
#include "config/param_file.h"
#include "exprscript/game_value.h"
#include "missions/mission_location.h"
#include "missions/start_scripts.h"
#include "tests/game/characters/actions/man_actions_fixture.h"
#include "unitai/ai_agent.h"
#include "unitai/ai_brain.h"
#include "unitai/kb/unit_conversation.h"
#include "world/world.h"

namespace man_death_report_world_test {
namespace {

// Puts recorders in the places where the death report would reach the chat and the script starter,
// then calls the report and reads what they caught. Both recorders install themselves on
// construction and put the previous receiver back on destruction, so they must be destroyed in the
// reverse order of their making. The script name is tested through the global mission description
// and configuration, and the last two tests use characters with real AI units to check
// friendliness and the effects of a death.
class ChatRecorder final : public ScriptChat {
 public:
  ChatRecorder() : previous_(InstallScriptChat(this)) {}
  ~ChatRecorder() override { InstallScriptChat(previous_); }
  // Channel, sender and text are folded into one string: a line on channel 0 without a sender
  // starts with "0 - ", one with a sender would start with "0 sender ".
  void AddMessage(int32_t channel, EntityAI* sender, const RString& text) override {
    lines.push_back(std::to_string(channel) + (sender == nullptr ? " - " : " sender ") + text.CStr());
  }
  // Kept in the same list as the messages, so the order of lines and clearing can be seen.
  void Clear() override { lines.push_back("clear"); }
  std::vector<std::string> lines;

 private:
  ScriptChat* previous_;
};

class ScriptRecorder final : public MissionLineScripts {
 public:
  ScriptRecorder() : previous_(InstallMissionLineScripts(this)) {}
  ~ScriptRecorder() override { InstallMissionLineScripts(previous_); }
  // Nothing is run: the name is noted and the argument is read as an array, of which only the size
  // is kept.
  void Start(const char* name, const GameValue& argument, int32_t maxLines) override {
    started.emplace_back(name);
    argumentCount = argument.GetArray().Size();
  }
  std::vector<std::string> started;
  // -1 means that no script was started, which an empty argument array, with size 0, could not be
  // confused with.
  int32_t argumentCount = -1;

 private:
  MissionLineScripts* previous_;
};

class KilledScriptNames : public ::testing::Test {
 protected:
  // Both descriptions are global, so entries left behind would name a script for the tests that
  // follow.
  ~KilledScriptNames() override {
    CurrentMissionDescription().Clear();
    GlobalConfig().Clear();
  }
  game::WorldManDeathReport report_;
};

TEST_F(KilledScriptNames, TheMissionNamesItBeforeTheGameAndANameOutsideTheDataStartsNothing) {
  EXPECT_TRUE(report_.PlayerKilledScript().IsEmpty()) << "named nowhere";
  GlobalConfig().Add("playerKilledScript", "game\\killed.sqs");
  EXPECT_STREQ(report_.PlayerKilledScript().CStr(), "game\\killed.sqs");
  CurrentMissionDescription().Add("playerKilledScript", "mission.sqs");
  EXPECT_STREQ(report_.PlayerKilledScript().CStr(), "mission.sqs");
  // A step to the parent folder, a path from the root and a drive letter. The game configuration
  // still names its own script during this loop, so the empty answer also shows that a refused
  // mission name does not fall back to the game's.
  for (const char* refused : {"..\\escape.sqs", "/etc/killed.sqs", "c:\\killed.sqs"}) {
    // Emptied first, so that the refused name is the one entry looked up, not a second one beside
    // "mission.sqs" or the name before it.
    CurrentMissionDescription().Clear();
    CurrentMissionDescription().Add("playerKilledScript", refused);
    EXPECT_TRUE(report_.PlayerKilledScript().IsEmpty()) << refused;
  }
}

TEST(WorldManDeathReport, TheKilledLineGoesToChannelZeroWithoutSenderAndAModeChangeEmptiesTheRecords) {
  ChatRecorder chat;
  game::WorldManDeathReport report;
  report.AddChatLine(KilledMessage{"STR_KILLED", {"Alice"}});
  ASSERT_EQ(chat.lines.size(), 1u);
  // Searching backwards from position 0 can match only at the start, so this tests the prefix and
  // leaves the wording of the message open.
  EXPECT_EQ(chat.lines[0].rfind("0 - ", 0), 0u) << chat.lines[0];

  // The record is made active and relabelled first, so that the checks below show a real reset:
  // inactive again, with "CUSTOM1" as its label.
  CustomChannel& first = CustomChannels()[0];
  first.active = true;
  first.label = RString("Team");
  report.ClearChatAndCustomRecords();
  EXPECT_EQ(chat.lines.back(), "clear");
  EXPECT_FALSE(first.active);
  EXPECT_STREQ(first.label.CStr(), "CUSTOM1");
}

using man_actions_test::ManActionsTest;

TEST_F(ManActionsTest, ThePlayerKilledScriptStartsWithTheVictimAndTheKillerAndHoldsTheMissionsEnd) {
  const auto world = std::make_unique<World>(nullptr, false);
  // The report is given no world, so the one made here has to be the current one for the check of
  // endDialog to mean anything.
  ASSERT_EQ(GetWorld(), world.get());
  // Set beforehand, so that false afterwards can only come from starting the script.
  world->ScriptView().endDialog = true;
  ScriptRecorder scripts;
  game::WorldManDeathReport report;
  // No killer is known here, yet the argument still has two elements: the killer's place is kept.
  report.StartPlayerKilledScript(RString("killed.sqs"), *man_, nullptr);
  EXPECT_EQ(scripts.started, std::vector<std::string>{"killed.sqs"});
  EXPECT_EQ(scripts.argumentCount, 2);
  EXPECT_FALSE(world->ScriptView().endDialog) << "the mission may not end until the script lets it";
}

// A killer is friendly when his unit takes the victim's side for a
// friendly one: his own side or the civilians'.
TEST_F(ManActionsTest, AKillerIsFriendlyByTheSidesOfTheTwoUnits) {
  // The factory is swapped only while the two characters are made, which gives them units; man_
  // was made by the fixture before this and has none. It is put back before the first assertion,
  // so a failing one cannot leave it installed for other tests.
  const PersonBrainFactory previous = InstallPersonBrainFactory(&MakeAgentForPerson);
  ManType& type = const_cast<ManType&>(man_->Type());
  const Ref<man_test::TestMan> killer(new man_test::TestMan(type));
  const Ref<man_test::TestMan> victim(new man_test::TestMan(type));
  InstallPersonBrainFactory(previous);
  ASSERT_NE(killer->AIUnit()->Unit(), nullptr);
  struct Case {
    int32_t killerSide;
    int32_t victimSide;
    bool friendly;
  };
  // Side 3 is the civilians': a killer on side 1 is friendly to a victim on side 3, but sides 0
  // and 1 are not friendly in either direction.
  const Case cases[] = {{0, 0, true}, {0, 1, false}, {1, 0, false}, {1, 3, true}};
  game::WorldManDeathReport report;
  for (const Case& c : cases) {
    killer->SetTargetSide(c.killerSide);
    victim->SetTargetSide(c.victimSide);
    EXPECT_EQ(report.IsFriendly(*killer, *victim), c.friendly)
        << c.killerSide << " killed " << c.victimSide;
  }
  // The last row left the killer on side 1 and the victim on side 3; the sides are set to a known
  // state before man_ is tried as the victim.
  killer->SetTargetSide(0);
  victim->SetTargetSide(0);
  EXPECT_FALSE(report.IsFriendly(*killer, *man_))
      << "a victim without a unit of the AI has no side to share";
}

// The unit of a character that dies is dead through the unit AI's own
// change, so it forgets what it was told.
TEST_F(ManActionsTest, ADeathMarksTheUnitDeadAndItForgetsWhatItWasTold) {
  const PersonBrainFactory previous = InstallPersonBrainFactory(&MakeAgentForPerson);
  const Ref<man_test::TestMan> victim(new man_test::TestMan(const_cast<ManType&>(man_->Type())));
  InstallPersonBrainFactory(previous);
  AIBrain* const unit = victim->Brain()->Unit();
  ASSERT_NE(unit, nullptr);
  // One remembered event, about man_ and with no message, gives the unit something to forget; the
  // assertion after it makes sure that the list was not empty all along.
  unit->Conversation().AddTalkEvent(TalkEvent{ObjectLink(man_.Get()), Ref<KBMessageInfo>()});
  ASSERT_EQ(unit->Conversation().TalkEvents().size(), 1u);
  // Reported without a killer, so the unit's change does not depend on there being one.
  victim->ReportKilled(nullptr);
  EXPECT_EQ(unit->GetLifeState(), static_cast<int32_t>(LifeState::Dead));
  EXPECT_TRUE(unit->Conversation().TalkEvents().empty());
}

}  // namespace
}  // namespace man_death_report_world_test
