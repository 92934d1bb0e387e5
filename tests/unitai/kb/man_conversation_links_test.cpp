// A character's conversation through the units' knowledge bases: the
// local player near a unit is offered "Talk" while his topics' handlers
// open with several sentences and "Tell" for one; choosing "Tell" says its
// message to the unit, which the speaker then remembers as said; a unit
// locked out of conversations is offered nothing, and nothing it is asked
// leaves a conversation open.

#include "unitai/kb/man_conversation_links.h"

#include <gtest/gtest.h>

#include <vector>

#include "entities/action_params.h"
#include "entities/entity_action_requests.h"
#include "entities/entity_user_actions.h"
#include "entities/ui_action_types.h"
#include "game/characters/man/man.h"
#include "game/characters/man/man_type.h"
#include "tests/game/characters/man/man_type_fixture.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"
#include "unitai/ai_agent.h"
#include "unitai/ai_brain.h"
#include "unitai/kb/kb_topic_definition.h"

namespace man_conversation_links_test {
namespace {

// Lets one character ask another for its actions and checks the talk entries among them. The
// fixture installs a brain factory and one links object in global places, then makes the player
// and the unit he asks. A topic given to the player carries the sentences he can open with; the
// unit's GetActions turns them into a Talk or a Tell, and PerformAction carries out a chosen Tell.
// The tests step the speaker's radio before asking whether the sentence was said. The last test
// sends the Tell as a client's request to the server.
constexpr const char* kTopics = R"(
class CfgTalkTopics {
  class Talk {
    class Arguments {};
    class Sentences {
      class Ask { text = "Where is %target?"; speech[] = {"where", "%target"}; class Arguments { class Target { type = "simple"; }; }; };
    };
    startWithVocal[] = {};
    startWithConsonant[] = {};
    class Special {};
  };
};
)";

// A character that is this machine's player when the test says so.
class PlayedMan final : public ::Man {
 public:
  explicit PlayedMan(ManType& type) : Man(type, true, CreationRecord{}) {}
  // Answers from the field, so a test can turn the same character from the local player into a
  // client's.
  bool IsLocalPlayerPerson() const override { return localPlayer; }
  bool localPlayer = false;
};

class ManConversationLinksTest : public man_type_test::ManTypeTest {
 protected:
  // The initialisers install the factory and the links before the body makes the men. links_ is
  // declared ahead of the members that keep the former links, so it is already built when its
  // address is handed out.
  ManConversationLinksTest()
      : previousFactory_(InstallPersonBrainFactory(&MakeAgentForPerson)),
        previousLinks_(InstallManUserActionLinks(&links_)),
        previousRecords_(InstallTellRecordsLink(&links_)) {
    UseMen("class Plain: ManBase {};", kTopics);
    // The lookup gives a const type, while the character's constructor takes a mutable one.
    ManType& type = const_cast<ManType&>(*Man("Plain"));
    player_ = Ref<PlayedMan>(new PlayedMan(type));
    player_->localPlayer = true;
    unit_ = Ref<PlayedMan>(new PlayedMan(type));
    // The unit gets the topic as well, but with no opening sentences for a player.
    GiveTopic(Unit(*unit_), GameValue());
  }
  ~ManConversationLinksTest() override {
    // The men go first, while the links they were made with are still installed. The former links
    // then go back in reverse order, before links_ is destroyed with the fixture and the globals
    // would point at nothing.
    player_ = nullptr;
    unit_ = nullptr;
    InstallTellRecordsLink(previousRecords_);
    InstallManUserActionLinks(previousLinks_);
    InstallPersonBrainFactory(previousFactory_);
  }

  // The man must have a brain and a unit, since both are dereferenced here.
  static AIBrain& Unit(PlayedMan& man) { return *man.Brain()->Unit(); }
  // The name is the same each time, so giving the topic again replaces the former one with its
  // handler. The handler is a list of openings, written as [text offered, topic, sentence,
  // arguments].
  static void GiveTopic(AIBrain& unit, const GameValue& handlerPlayer) {
    Ref<KBTopic> topic = new KBTopicExt;
    topic->Load("Talk", "#Talk", "", handlerPlayer);
    unit.AddKBTopic(topic);
  }
  // What the unit offers the player.
  std::vector<UIAction> Offers() {
    std::vector<UIAction> offers;
    // The unit reports its actions through the callback. The list keeps copies, so the entries can
    // be used after the call.
    unit_->GetActions([&](const UIAction& entry) { offers.push_back(entry); }, player_.Get());
    return offers;
  }
  // Picks Talk and Tell out of the offers, so other actions of the unit do not disturb the
  // comparisons.
  std::vector<int32_t> Talks() {
    std::vector<int32_t> talks;
    for (const UIAction& offer : Offers()) {
      const int32_t type = offer.action->Type();
      if (type == ToNumber(UIActionType::Talk) || type == ToNumber(UIActionType::Tell))
        talks.push_back(type);
    }
    return talks;
  }
  // Looks at both ends, the player as speaker and the unit as listener.
  void ExpectNoConversationOpen() {
    EXPECT_EQ(Unit(*player_).Conversation().SpeakerCount(), 0);
    EXPECT_EQ(Unit(*unit_).Conversation().ListenerCount(), 0);
  }

  vorn::test::ReportLogOpen logOpen_;
  vorn::test::RecordingFrameFunctions recorded_;
  // One object serves both as the links of the men's actions and as the link for the records of
  // what was told.
  UnitConversationLinks links_;
  Ref<PlayedMan> player_;
  Ref<PlayedMan> unit_;

 private:
  PersonBrainFactory previousFactory_;
  ManUserActionLinks* previousLinks_;
  TellRecordsLink* previousRecords_;
};

TEST_F(ManConversationLinksTest, ThePlayerIsOfferedTalkForSeveralSentencesAndTellForOne) {
  const int32_t talk = ToNumber(UIActionType::Talk);
  const int32_t tell = ToNumber(UIActionType::Tell);
  EXPECT_TRUE(Talks().empty()) << "a player without a knowledge base talks to nobody";

  // Two openings give a Talk although both use the sentence Ask: the entries are counted, not the
  // different sentences.
  GiveTopic(Unit(*player_),
            GameValue("[['Hello', 'Talk', 'Ask', []], ['Bye', 'Talk', 'Ask', []]]"));
  EXPECT_EQ(Talks(), std::vector<int32_t>{talk});
  ExpectNoConversationOpen();

  // Replaces the former topic, so one opening is left and becomes a Tell. Its inner list is an
  // argument in the long form: name, value, text and spoken words.
  GiveTopic(
      Unit(*player_),
      GameValue("[['Where is the well?', 'Talk', 'Ask', [['Target', 5, 'the well', ['well']]]]]"));
  EXPECT_EQ(Talks(), std::vector<int32_t>{tell});
  ExpectNoConversationOpen();
  const std::vector<UIAction> offers = Offers();
  // told, and message after it, point into the action held by offers, so that list has to live as
  // long as they are used. The Tell is expected as the last offer.
  const auto* const told = dynamic_cast<const ActionTell*>(offers.back().action.Get());
  ASSERT_NE(told, nullptr);
  EXPECT_STREQ(told->Text().CStr(), "Where is the well?");
  const auto* const message = dynamic_cast<const KBTellMessage*>(told->Message());
  ASSERT_NE(message, nullptr);
  ASSERT_TRUE(message->Info()->Message());
  EXPECT_STREQ(message->Info()->Message()->Template()->name.CStr(), "Ask");
  ASSERT_EQ(message->Info()->Message()->Arguments().size(), 1u)
      << "the sentence's choices are its arguments";
  EXPECT_STREQ(message->Info()->Message()->Arguments()[0].text.CStr(), "the well");

  GiveTopic(Unit(*player_), GameValue("[['', 'Talk', 'Ask', []]]"));
  EXPECT_TRUE(Talks().empty()) << "a sentence without a text is not offered";
  GiveTopic(Unit(*player_), GameValue("[['Hello', 'Talk', 'NoSuchSentence', []]]"));
  EXPECT_TRUE(Talks().empty()) << "nor one the knowledge base cannot make";
  ExpectNoConversationOpen();
}

TEST_F(ManConversationLinksTest, ChoosingTellSaysItsMessageToTheUnit) {
  GiveTopic(Unit(*player_), GameValue("[['Where is the well?', 'Talk', 'Ask', []]]"));
  const std::vector<UIAction> offers = Offers();
  ASSERT_FALSE(offers.empty());
  ASSERT_EQ(offers.back().action->Type(), ToNumber(UIActionType::Tell));
  AIBrain& speaker = Unit(*player_);
  // Asked beforehand, so that the true answer further down is known to come from the Tell.
  EXPECT_FALSE(speaker.Conversation().WasSaid(unit_.Get(), "Talk", "Ask", 10.0f));

  unit_->PerformAction(*offers.back().action, player_.Get());
  // The Tell is said over the speaker's radio, which moves on when it is simulated. The 100 steps
  // of 0.1 add up to 10.
  for (int step = 0; step < 100; ++step) speaker.SimulateRadio(0.1f);
  EXPECT_TRUE(speaker.Conversation().WasSaid(unit_.Get(), "Talk", "Ask", 10.0f));
  EXPECT_EQ(Unit(*unit_).Conversation().ConversingWith(), player_.Get())
      << "the unit heard whom it listens to";
  ExpectNoConversationOpen();
}

TEST_F(ManConversationLinksTest, AUnitLockedOutOfConversationsIsOfferedNothingAndActsOnNoOne) {
  GiveTopic(Unit(*player_), GameValue("[['Where is the well?', 'Talk', 'Ask', []]]"));
  const std::vector<UIAction> offers = Offers();
  ASSERT_FALSE(offers.empty());
  // Taken while nobody is locked. The Ref keeps the Tell usable later, when the lock stops it from
  // being offered.
  const Ref<Action> tell = offers.back().action;
  struct Case {
    const char* what;
    PlayedMan* locked;
  };
  for (const Case& c :
       {Case{"the unit asked", unit_.Get()}, Case{"the asking player", player_.Get()}}) {
    // The lock is a count, so the matching -1 has to follow. Without it the first case would still
    // block the second and hide its result.
    Unit(*c.locked).Conversation().ChangeLockCount(1);
    EXPECT_EQ(links_.ActionBlocking(*c.locked), 1) << c.what;
    EXPECT_TRUE(Talks().empty()) << c.what;
    Unit(*c.locked).Conversation().ChangeLockCount(-1);
  }
  // A blocked player's "Tell" is not performed.
  Unit(*player_).Conversation().ChangeLockCount(1);
  // The Tell was offered before the lock was set, so the refusal has to come from performing it
  // and not from the offer.
  unit_->PerformAction(*tell, player_.Get());
  for (int step = 0; step < 100; ++step) Unit(*player_).SimulateRadio(0.1f);
  EXPECT_FALSE(Unit(*player_).Conversation().WasSaid(unit_.Get(), "", "", 10.0f));
  ExpectNoConversationOpen();
}

// On the server every player is a client: his request names "Tell" and
// its target, and the server performs the Tell it offers his character,
// with the message its own knowledge base made.
TEST_F(ManConversationLinksTest, AClientsTellIsTheOneTheServerOffersHisCharacter) {
  ::Man::RegisterUserActions();
  // The same number marks the character as the client's and starts the requests below.
  constexpr int32_t kPlayer = 7;
  // The local flag is cleared first, so the offer checked below is due to his being a client's
  // character.
  player_->localPlayer = false;
  player_->SetRemotePlayer(kPlayer);
  GiveTopic(Unit(*player_), GameValue("[['Where is the well?', 'Talk', 'Ask', []]]"));
  EXPECT_EQ(Talks(), std::vector<int32_t>{ToNumber(UIActionType::Tell)})
      << "offered to the client's character";
  AIBrain& speaker = Unit(*player_);

  struct Case {
    const char* what;
    std::vector<uint8_t> params;
    bool blocked;
    bool performed;
  };
  // A Tell names its sentence by its text; the message is the server's.
  const auto sentence = [](const char* text) {
    std::vector<uint8_t> bytes;
    WriteStringParam(bytes, RString(text));
    return bytes;
  };
  // The locked case and the last one send the same sentence, so the lock alone makes the
  // difference. The Tell that succeeds has to come last: once said it stays recorded, and a
  // refused case after it would find it there.
  const Case cases[] = {
      {"a Tell with a message of the client's", {1, 0, 0, 0}, false, false},
      {"a sentence not on offer", sentence("Where is the gate?"), false, false},
      {"a Tell to a unit locked out of conversations", sentence("Where is the well?"), true, false},
      {"the Tell on offer", sentence("Where is the well?"), false, true},
  };
  for (const Case& c : cases) {
    // A change of 0 leaves the count alone. The lock covers the Start call and is taken back
    // before the radio runs.
    Unit(*unit_).Conversation().ChangeLockCount(c.blocked ? 1 : 0);
    // The request carries the action's type, its target's network id and the parameters, not a
    // message the server would pass on.
    const InputAction request{ToNumber(UIActionType::Tell), unit_->GetNetworkId(), c.params};
    EXPECT_EQ(TheEntityActionRequests().Start(kPlayer, player_.Get(), request, unit_.Get()),
              c.performed)
        << c.what;
    Unit(*unit_).Conversation().ChangeLockCount(c.blocked ? -1 : 0);
    // Runs for the refused cases too, so a message sent in spite of the refusal would show in the
    // next check.
    for (int step = 0; step < 100; ++step) speaker.SimulateRadio(0.1f);
    EXPECT_EQ(speaker.Conversation().WasSaid(unit_.Get(), "Talk", "Ask", 10.0f), c.performed)
        << c.what;
  }
  ExpectNoConversationOpen();
  // Takes the client off the character before the fixture releases him.
  player_->SetRemotePlayer(Person::kNoPlayer);
}

}  // namespace
}  // namespace man_conversation_links_test
