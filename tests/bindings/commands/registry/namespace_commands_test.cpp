// The namespace, variable and public-variable commands as scripts call
// them, over fixture objects and team members.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "bindings/commands/handlers/namespace_commands.h"
#include "bindings/commands/handlers/value_transfer.h"
#include "bindings/commands/values/game_value_types.h"
#include "bindings/commands/values/handler_conventions.h"
#include "bindings/commands/values/script_team_members.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_var_space.h"
#include "tests/bindings/commands/registry/game_commands_fixture.h"
#include "tests/bindings/commands/values/script_fixture_objects.h"
#include "world/world_network.h"

namespace vorn::test {
namespace {

// A script object that is also an AI entity, reduced to a recorder of the variables set on it. The
// other overrides give fixed neutral answers.
class VariableEntity final : public ScriptObject, public ScriptEntityAI {
 public:
  RString GetDebugName() const override { return "variable entity"; }
  ScriptNetworkId GetNetworkId() const override { return {}; }
  Vector3 VisualPosition() const override { return {}; }
  bool IsDestroyed() const override { return false; }
  int32_t GetSideNumber() const override { return 0; }
  // Stores the name exactly as it arrives and the value as text, so a test sees whether the
  // command changed the letter case on the way: "Loot" with 7 is kept as Loot and "7".
  void SetVariable(const char* name, const GameValue& value) override {
    variables[name] = value.GetText().CStr();
  }

  std::map<std::string, std::string> variables;
};

class FixtureMember final : public ScriptTeamMember {
 public:
  RString GetDebugText() const override { return "fixture member"; }
  LSError Serialize(ParamArchive&) override { return LSOK; }
  // Hands out the member's own space, so what a script sets can be read back from it directly.
  GameVarSpace* Variables() override { return &space; }

  GameVarSpace space;
};

class FixtureMembers final : public ScriptTeamMembers {
 public:
  // Installed for as long as the object lives; the destructor brings back the earlier answer.
  FixtureMembers() : previous_(InstallScriptTeamMembers(this)) {}
  ~FixtureMembers() override { InstallScriptTeamMembers(previous_); }
  FixtureMembers(const FixtureMembers&) = delete;
  FixtureMembers& operator=(const FixtureMembers&) = delete;
  ScriptTeamMember* AsAITeamMember(ScriptTeamMember& member) override { return &member; }

 private:
  ScriptTeamMembers* previous_;
};

class NamespaceCommandsTest : public GameCommandsTest {
 protected:
  void SetUp() override {
    // Scripts reach the two fixture objects through these global names. The values refer to
    // members of the test object, so they must not outlive it.
    Hold("nsEntity", GameValueFromObject(&entity_));
    Hold("nsMember", GameValue(new GameDataTeamMember(&member_)));
  }
  void TearDown() override {
    // Overwrites the held names with null values before the entity and the member are destroyed,
    // as the interpreter's default namespace would otherwise keep values that point at them.
    for (const char* name : held_)
      State().VarSet(name, GameValue(), false, false, &DefaultNamespace());
    GameCommandsTest::TearDown();
  }
  // Only the pointer to the name is remembered for the teardown, so pass a string literal or
  // another string that lives as long as the test.
  void Hold(const char* name, const GameValue& value) {
    State().VarSet(name, value, false, false, &DefaultNamespace());
    held_.push_back(name);
  }

  FixtureObjectClasses classes_;
  FixtureMembers members_;
  VariableEntity entity_;
  FixtureMember member_;
  std::vector<const char*> held_;
};

TEST_F(NamespaceCommandsTest, ObjectVariablesKeepTheirNameAndCheckThePair) {
  struct Case {
    const char* script;
    EvalError error;
  };
  // An object takes exactly a name and a value: one or three elements are a wrong count, and a
  // number as the name is a wrong type.
  const Case cases[] = {
      {"nsEntity setVariable [\"Loot\"]", EvalDim},
      {"nsEntity setVariable [\"Loot\", 1, 2]", EvalDim},
      {"nsEntity setVariable [5, 1]", EvalType},
  };
  for (const Case& c : cases) {
    Run(c.script);
    EXPECT_EQ(Error(), c.error) << c.script;
  }
  // A refused call must leave nothing behind, not even under the valid name.
  EXPECT_TRUE(entity_.variables.empty());
  Run("nsEntity setVariable [\"Loot\", 7]");
  EXPECT_EQ(Error(), EvalOK);
  EXPECT_EQ(entity_.variables, (std::map<std::string, std::string>{{"Loot", "7"}}));
  // The same one-element array is an EvalDim error on an entity. On the null object it passes, so
  // the array is not checked there.
  Run("objNull setVariable [\"Loot\"]");
  EXPECT_EQ(Error(), EvalOK);
}

TEST_F(NamespaceCommandsTest, TeamMemberVariablesAreLowerCasedAndMayCarryAPublicFlag) {
  struct Case {
    const char* script;
    EvalError error;
  };
  // A team member takes two or three elements, the third being a flag. Four elements or one are a
  // wrong count; a number as flag or as name is a wrong type.
  const Case cases[] = {
      {"nsMember setVariable [\"A\", 1, true, 4]", EvalDim},
      {"nsMember setVariable [\"A\"]", EvalDim},
      {"nsMember setVariable [\"A\", 1, 5]", EvalType},
      {"nsMember setVariable [1, 1]", EvalType},
  };
  for (const Case& c : cases) {
    Run(c.script);
    EXPECT_EQ(Error(), c.error) << c.script;
    // For a wrong count, the message has to mention the 2.
    EXPECT_NE(ErrorText().find(c.error == EvalDim ? "2" : ""), std::string::npos);
  }
  GameValue value;
  EXPECT_FALSE(member_.space.VarGet("a", value));
  // The name is set as MyVar and found below as myvar, unlike an object's variable, which keeps
  // its capitals. The third element is accepted and the value is still stored in the member's
  // space.
  Run("nsMember setVariable [\"MyVar\", 3, false]");
  EXPECT_EQ(Error(), EvalOK);
  ASSERT_TRUE(member_.space.VarGet("myvar", value));
  EXPECT_EQ(value.GetScalar(), 3.0f);
}

TEST_F(NamespaceCommandsTest, TheParsingNamespaceIsTheInterpretersOwn) {
  const GameValue space = Run("parsingNamespace");
  ASSERT_EQ(space.GetType(), GameNamespace);
  // Compares addresses: the script gets the interpreter's namespace itself and not a copy of it.
  EXPECT_EQ(space.GetData(), &ParsingNamespace());
  // Without a World there is no mission or profile namespace.
  EXPECT_TRUE(Run("missionNamespace").IsNull());
  EXPECT_TRUE(Run("profileNamespace").IsNull());
}

// Installs itself as the network for its own lifetime, so the role of client ends with the
// enclosing block.
class ClientOnly final : public WorldNetwork {
 public:
  ClientOnly() : previous_(InstallWorldNetwork(this)) {}
  ~ClientOnly() override { InstallWorldNetwork(previous_); }
  ClientOnly(const ClientOnly&) = delete;
  ClientOnly& operator=(const ClientOnly&) = delete;
  bool IsServer() override { return false; }

 private:
  WorldNetwork* previous_;
};

TEST_F(NamespaceCommandsTest, PublicVariableClientIsForTheServerAndKnownPlayersOnly) {
  {
    // The inner block ends before the later checks, which need the previous network back;
    // otherwise they would meet the same access error.
    ClientOnly client;
    EXPECT_EQ(Text("3 publicVariableClient \"loot\""), "error " + std::to_string(EvalAccess));
    EXPECT_NE(ErrorText().find("publicVariableClient"), std::string::npos);
  }
  // No network server knows player 3: nothing is sent and nothing fails.
  EXPECT_EQ(Text("3 publicVariableClient \"loot\""), "<null>");
  EXPECT_EQ(Text("publicVariableServer \"loot\""), "<null>");
}

TEST_F(NamespaceCommandsTest, TheNetworkReadsDefinedMissionVariablesOnly) {
  Ref<GameDataNamespace> space = new GameDataNamespace(&State(), "test mission");
  // The variables ask the callback for their namespace. The callback refers to the local reference
  // by address, so that reference is declared first and outlives them.
  MissionNamespaceVariables variables([&space] { return space.Get(); });
  space->VarSet("count", GameValue(5.0f), false);
  // Defined, but with a null value. The network is to see it the same way as a name that was never
  // set.
  space->VarSet("nothing", GameValue(), false);
  const std::optional<ScriptValue> count = variables.Variable("count");
  ASSERT_TRUE(count.has_value());
  GameValue back;
  // The number makes the round trip from game value to script value and back, and must still be 5.
  ASSERT_TRUE(ScriptValueToGameValue(*count, back, nullptr));
  EXPECT_EQ(back.GetScalar(), 5.0f);
  EXPECT_FALSE(variables.Variable("nothing").has_value());
  EXPECT_FALSE(variables.Variable("missing").has_value());
  // With no namespace to ask, a lookup answers with no value, even for a name that exists
  // elsewhere.
  MissionNamespaceVariables withoutWorld([] { return static_cast<GameDataNamespace*>(nullptr); });
  EXPECT_FALSE(withoutWorld.Variable("count").has_value());
}

}  // namespace
}  // namespace vorn::test
