// A character's variable subscription arriving on a client: the code is
// compiled and the variable subscribed on the client's copy of the
// character; messages naming no character, and every other message, change
// nothing here.

#include "bindings/scripting/subscription_client_game.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "entities/entity_ai.h"
#include "entities/person.h"
#include "network/formats/system/script_and_action_messages.h"
#include "tests/support/recording_frame_functions.h"

namespace game::subscription_client_game_test {
namespace {

// Stands at the end of the chain and accepts everything. A type in its list means that the game
// under test passed the message on; an empty list means that it kept the message.
class RecordingNext final : public IClientGame {
 public:
  bool Apply(ClientGamePart, int32_t type, NetworkMessage&) override {
    types.push_back(type);
    return true;
  }
  std::vector<int32_t> types;
};

// The one id the fixture's lookup knows. The test for an unknown character changes only the second
// number, to 41.
constexpr NetworkId kCharacter{2, 40};

class SubscriptionClientGameTest : public ::testing::Test {
 protected:
  // The lookup reads person_ at each call and gives null for any other id. game_ is declared last,
  // so the person and the next part exist before it is built.
  SubscriptionClientGameTest()
      : game_(next_, [this](const NetworkId& id) { return id == kCharacter ? person_.Get() : nullptr; }) {}

  // Applies a subscription message as the client's dispatcher hands it on.
  bool Receive(const char* name, float importance, const char* code, NetworkId character = kCharacter,
               ClientGamePart part = ClientGamePart::Scripts, int32_t type = NetworkMessageSynchronizeVariable::kType) {
    NetworkMessageSynchronizeVariable message;
    message.veh = character.ToRef();
    message.name = name;
    message.coef = importance;
    message.handler = code;
    // The type goes in beside the message, so a test can send the same body under another type or
    // to another part and see how it is routed.
    return game_.Apply(part, type, message);
  }
  // Compares case-sensitively, so finding "health" after subscribing "Health" shows that the name
  // is stored in lower case. The pointer leads into the person's own list and is good only until
  // that list changes.
  const Person::VariableSubscription* Find(const char* name) const {
    for (const Person::VariableSubscription& entry : person_->Subscriptions())
      if (std::strcmp(entry.name.CStr(), name) == 0) return &entry;
    return nullptr;
  }

  vorn::test::RecordingFrameFunctions log_;
  const ReportLinesWhileSilenced lines_;
  Ref<EntityAIType> type_{new EntityAIType(ParamEntryPtr())};
  Ref<Person> person_{new Person(nullptr, type_.Get(), CreationRecord{})};
  RecordingNext next_;
  SubscriptionClientGame game_;
};

TEST_F(SubscriptionClientGameTest, TheCharacterSubscribesWithTheCompiledCode) {
  EXPECT_TRUE(Receive("Health", 1.5f, "_this + 1"));
  const Person::VariableSubscription* const entry = Find("health");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->importance, 1.5f);
  EXPECT_STREQ(entry->codeText.CStr(), "_this + 1");
  EXPECT_FALSE(entry->code.Empty());
  // The message was consumed here and did not also go to the next part.
  EXPECT_TRUE(next_.types.empty());
}

TEST_F(SubscriptionClientGameTest, CodeThatDoesNotCompileSubscribesWithoutIt) {
  // The unclosed parentheses cannot compile. The entry must still be made, with its compiled code
  // left empty.
  Receive("blood", 1.0f, "((");
  const Person::VariableSubscription* const entry = Find("blood");
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(entry->code.Empty());
}

TEST_F(SubscriptionClientGameTest, ANoImportanceRemovesTheEntry) {
  Receive("wet", 1.0f, "");
  ASSERT_NE(Find("wet"), nullptr);
  // An importance of 0 removes the entry instead of storing it. The upper-case name shows that the
  // match ignores case.
  Receive("WET", 0.0f, "");
  EXPECT_EQ(Find("wet"), nullptr);
}

TEST_F(SubscriptionClientGameTest, AMessageNamingNoCharacterIsDroppedWithOneLine) {
  for (int i = 0; i < 3; ++i) {
    // True means that the message counts as handled even though it is dropped, so it is not
    // offered to the next part.
    EXPECT_TRUE(Receive("health", 1.0f, "", NetworkId{2, 41}));
  }
  EXPECT_TRUE(person_->Subscriptions().empty());
  EXPECT_EQ(game_.Unmatched(), 3);
  size_t lines = 0;
  for (const std::string& line : log_.Texts(vorn::test::Slot::LstF))
    if (line.find("no such character") != std::string::npos) ++lines;
  // Every dropped message is counted, but only the first is logged: three messages give a count of
  // 3 and one line.
  EXPECT_EQ(lines, 1u);
}

TEST_F(SubscriptionClientGameTest, OtherMessagesGoToTheNextPart) {
  // Part and type must both match for a message to be taken. The first call has the right part
  // with another type, the second the right type with another part, and both are passed on in
  // order.
  Receive("health", 1.0f, "", kCharacter, ClientGamePart::Scripts, 158);
  Receive("health", 1.0f, "", kCharacter, ClientGamePart::World);
  EXPECT_EQ(next_.types, (std::vector<int32_t>{158, NetworkMessageSynchronizeVariable::kType}));
  EXPECT_TRUE(person_->Subscriptions().empty());
}

}  // namespace
}  // namespace game::subscription_client_game_test
