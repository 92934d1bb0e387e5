// The conversation commands' operand checks and radio choice, which come
// before any unit is looked for, and what they do without a unit: a told
// sentence's last item as a radio choice or an argument, the sizes of
// sentences and arguments, the topic description's checks and the
// database commands that are not there.

#include "bindings/commands/handlers/conversation_commands.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/bindings/commands/registry/game_commands_fixture.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"

namespace vorn::test {
namespace conversation_commands_test {
namespace {

class ConversationCommandsTest : public GameCommandsTest {
 protected:
  ReportLogOpen open_;
  RecordingFrameFunctions report_;
};

TEST_F(ConversationCommandsTest, ATellsLastItemChoosesTheRadioUnlessItIsAnArgument) {
  struct Case {
    const char* operand;
    bool forceRadio;
    int32_t channel;
    int32_t argumentsEnd;
  };
  const Case cases[] = {
      {"[objNull, \"t\", \"s\"]", false, -1, 3},
      {"[objNull, \"t\", \"s\", true]", true, -1, 3},
      {"[objNull, \"t\", \"s\", false]", false, -1, 3},
      {"[objNull, \"t\", \"s\", 3]", true, 8, 3},
      {"[objNull, \"t\", \"s\", 2.6]", true, 8, 3},
      {"[objNull, \"t\", \"s\", \"DIRECT\"]", true, 5, 3},
      {"[objNull, \"t\", \"s\", \"custom10\"]", true, 15, 3},
      {"[objNull, \"t\", \"s\", \"no such channel\"]", true, -1, 3},
      {"[objNull, \"t\", \"s\", [\"a\", 1]]", false, -1, 4},
      {"[objNull, \"t\", \"s\", [\"a\", 1], [\"b\", 2, \"two\", [\"two\"]], 1]", true, 6, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operand);
    const GameValue operand = Run(c.operand);
    ConversationSentence sentence;
    ASSERT_TRUE(CheckConversationMessage(State(), operand.GetArray(), true, sentence)) << ErrorText();
    EXPECT_EQ(sentence.forceRadio, c.forceRadio);
    EXPECT_EQ(sentence.channel, c.channel);
    EXPECT_EQ(sentence.argumentsEnd, c.argumentsEnd);
  }
  // A shown sentence has no radio: its last item is an argument like the
  // rest, and a number there is no argument.
  const GameValue shown = Run("[objNull, \"t\", \"s\", 3]");
  ConversationSentence sentence;
  EXPECT_FALSE(CheckConversationMessage(State(), shown.GetArray(), false, sentence));
  EXPECT_EQ(Error(), EvalType);
}

TEST_F(ConversationCommandsTest, SentencesAndArgumentsAreCheckedInBothCommandsBeforeAnyUnit) {
  struct Case {
    const char* script;
    EvalError error;
  };
  const Case cases[] = {
      {"objNull kbTell [objNull, \"t\"]", EvalDim},
      {"objNull kbReact [objNull]", EvalDim},
      {"objNull kbTell [objNull, 1, \"s\"]", EvalType},
      {"objNull kbTell [objNull, \"t\", 5]", EvalType},
      {"objNull kbTell [objNull, \"t\", [\"id\", \"text\"]]", EvalDim},
      {"objNull kbTell [objNull, \"t\", [\"id\", 2, []]]", EvalType},
      {"objNull kbTell [objNull, \"t\", [\"id\", \"text\", [1]]]", EvalType},
      {"objNull kbTell [objNull, \"t\", \"s\", [\"a\", 1, \"x\"], true]", EvalDim},
      {"objNull kbReact [objNull, \"t\", \"s\", [\"a\", 1, \"x\"]]", EvalDim},
      {"objNull kbTell [objNull, \"t\", \"s\", [1, 2], 3]", EvalType},
      {"objNull kbTell [objNull, \"t\", \"s\", [\"a\", 1, \"x\", [2]], 3]", EvalType},
      {"objNull kbReact [objNull, \"t\", \"s\", \"notAnArgument\"]", EvalType},
      // Whole and well formed: without a unit nothing more happens.
      {"objNull kbTell [objNull, \"t\", [\"id\", \"text\", [\"word\"]], [\"a\", 1, \"x\", [\"y\"]], \"DIRECT\"]", EvalOK},
      {"objNull kbReact [objNull, \"t\", \"s\", [\"a\", 1]]", EvalOK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_TRUE(Run(c.script).IsNull());
    EXPECT_EQ(Error(), c.error) << ErrorText();
  }
  for (const std::string& line : report_.Texts(Slot::LstF)) EXPECT_EQ(line.rfind("Conversation", 0), std::string::npos) << line;
}

TEST_F(ConversationCommandsTest, TopicsWasSaidAndTheDatabaseCommandsCheckTheirOperands) {
  struct Case {
    const char* script;
    EvalError error;
    const char* answer;  // null: not asked
  };
  const Case cases[] = {
      {"objNull kbAddTopic [\"t\", \"t.bikb\", \"task\", {}, 5]", EvalDim, "<null>"},
      {"objNull kbAddTopic [\"t\"]", EvalDim, "<null>"},
      {"objNull kbAddTopic [\"t\", \"t.bikb\", \"task\", 7]", EvalType, "<null>"},
      {"objNull kbAddTopic [\"t\", \"t.bikb\", 7]", EvalType, "<null>"},
      {"objNull kbAddTopic [\"t\", 7]", EvalType, "<null>"},
      {"objNull kbAddTopic [\"t\", \"t.bikb\", \"task\", \"hint 'x'\"]", EvalOK, "<null>"},
      {"objNull kbAddTopic [\"t\", \"t.bikb\", \"task\", {true}]", EvalOK, "<null>"},
      {"objNull kbWasSaid [objNull, \"t\", \"s\"]", EvalDim, nullptr},
      {"objNull kbWasSaid [objNull, \"t\", 1, 5]", EvalType, nullptr},
      {"objNull kbWasSaid [objNull, \"\", \"\", 5]", EvalOK, "false"},
      {"objNull kbHasTopic \"t\"", EvalOK, "false"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const GameValue result = Run(c.script);
    EXPECT_EQ(Error(), c.error);
    // An error's statement answers nothing of its own.
    if (c.answer != nullptr) {
      EXPECT_EQ(std::string(result.GetText().CStr()), c.answer);
    }
  }
  Run("objNull kbRemoveTopic \"t\"; objNull disableConversation true");
  EXPECT_EQ(Error(), EvalOK);

  EXPECT_EQ(Text("objNull kbAddDatabase \"topics.txt\""), "false");
  EXPECT_EQ(Text("objNull kbAddDatabaseTargets \"targets.txt\""), "false");
  int lines = 0;
  for (const std::string& line : report_.Texts(Slot::LstF)) lines += line == "Not implemented - use kbAddTopic instead";
  EXPECT_EQ(lines, 2);
}

}  // namespace
}  // namespace conversation_commands_test
}  // namespace vorn::test
