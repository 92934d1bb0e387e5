// spawn, execVM, terminate and scriptDone over a list of scheduled scripts
// that the test runs turn by turn.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bindings/commands/handlers/client_script_sender.h"
#include "bindings/commands/values/game_value_links.h"
#include "bindings/commands/values/handler_conventions.h"
#include "exprscript/eval_error.h"
#include "exprscript/game_namespace.h"
#include "exprscript/script_vm.h"
#include "network/messages/script_value.h"
#include "world/world_network.h"
#include "tests/bindings/commands/registry/game_commands_fixture.h"

namespace vorn::test {
namespace {

// Scripts started by the commands land in this list and run when a test calls Turn, so a test can
// look at a script before, between and after its turns. ScriptCommandsTest installs the list for
// each test and clears the script variables afterwards. ClientSpawnTest adds a RecordingSender in
// the place of the network server; its tests then tell code sent to a client, found in the
// sender's records, from code run here, found in this list.
class TurnByTurnScripts final : public ScheduledScriptList {
 public:
  int Count() const override { return static_cast<int>(scripts_.size()); }
  // An index outside the list gives null. The pointer is borrowed from the list's Ref, so don't
  // hold it across a Turn, which may release the script.
  ScriptVM* At(int index) const override {
    return index >= 0 && index < Count() ? scripts_[index].Get() : nullptr;
  }
  void Add(ScriptVM* script) override { scripts_.emplace_back(script); }
  // One turn of every script; finished ones are released. Scripts started
  // during the turn run from the next one.
  void Turn() {
    std::vector<Ref<ScriptVM>> turn;
    // Emptying the member first lets Add be called while the loop runs: new scripts go into
    // scripts_, not into the vector being walked. If script A starts B and is not finished, the
    // list ends as B, A, since B was added during A's Simulate.
    turn.swap(scripts_);
    for (Ref<ScriptVM>& script : turn)
      if (!script->Simulate(1.0f)) scripts_.push_back(script);
  }

 private:
  std::vector<Ref<ScriptVM>> scripts_;
};

class ScriptCommandsTest : public GameCommandsTest {
 protected:
  void SetUp() override { previous_ = InstallScheduledScriptList(&scripts_); }
  // These variables live in the default namespace, which outlasts the fixture. Left set, they
  // would keep scripts referenced and spoil later checks such as isNil "spawnRan".
  void TearDown() override {
    for (const char* name : {"spawned", "spawnRan", "sleeper", "woke", "answer"})
      State().VarSet(name, GameValue(), false, false, &DefaultNamespace());
    InstallScheduledScriptList(previous_);
    GameCommandsTest::TearDown();
  }

  TurnByTurnScripts scripts_;
  ScheduledScriptList* previous_ = nullptr;
};

TEST_F(ScriptCommandsTest, ASpawnedScriptRunsOnALaterTurnAndIsThenDone) {
  EXPECT_EQ(Text("spawned = [1, 2] spawn {spawnRan = _this}; typeName spawned"),
            "\"SCRIPT\"");
  EXPECT_EQ(Text("scriptDone spawned"), "false");
  EXPECT_EQ(Text("isNil \"spawnRan\""), "true");
  scripts_.Turn();
  EXPECT_EQ(Text("spawnRan"), "[1,2]");
  // The list has released the script by now, but the variable still holds it and can answer that
  // it is done.
  EXPECT_EQ(Text("scriptDone spawned"), "true");
  EXPECT_EQ(scripts_.Count(), 0);
}

TEST_F(ScriptCommandsTest, TerminateEndsASleepingScriptWithoutWakingIt) {
  // The first turn runs the script as far as its sleep.
  Run("sleeper = 0 spawn {sleep 1000; woke = true}");
  scripts_.Turn();
  EXPECT_EQ(Text("scriptDone sleeper"), "false");
  Run("terminate sleeper");
  // Terminate does not end the script on the spot: it counts as done after the next turn. The
  // sleep of 1000 is far longer than the two turns of 1.0, so it cannot have ended by itself.
  EXPECT_EQ(Text("scriptDone sleeper"), "false");
  scripts_.Turn();
  EXPECT_EQ(Text("scriptDone sleeper"), "true");
  EXPECT_EQ(Text("isNil \"woke\""), "true");
  // An ended script is ignored.
  EXPECT_EQ(Text("terminate sleeper; scriptDone sleeper"), "true");
}

TEST_F(ScriptCommandsTest, ExecVMRefusesAbsoluteAndParentPathsWithoutAScript) {
  for (const char* text : {"0 execVM \"/etc/passwd\"", "0 execVM \"../outside.sqf\"",
                           "0 execVM \"\""}) {
    // A refused path gives a null value without an error, so a caller has to look at the result
    // rather than the error code.
    EXPECT_TRUE(Run(text).IsNull()) << text;
    EXPECT_EQ(Error(), EvalOK) << text;
  }
  EXPECT_EQ(scripts_.Count(), 0);
  EXPECT_EQ(Text("typeName (0 execVM \"init.sqf\")"), "\"SCRIPT\"");
  EXPECT_EQ(scripts_.Count(), 1);
}

// The privileged flag goes from the caller of execVM, the running script or
// the evaluation itself, to the script it starts, and no further than that.
TEST_F(ScriptCommandsTest, AScriptStartedByExecVMIsPrivilegedExactlyWhenItsCallerIs) {
  for (const bool privileged : {false, true}) {
    SCOPED_TRACE(privileged);
    Run("0 spawn {0 execVM \"init.sqf\"}");
    ASSERT_EQ(scripts_.Count(), 1);
    // The flag is set on the queued script before its first turn, because execVM reads it from the
    // caller while that script runs.
    scripts_.At(0)->Context().privilegedContext = privileged;
    scripts_.Turn();
    // The count is 1 again but the script is another one: the spawned caller has finished and the
    // script it started has taken its place.
    ASSERT_EQ(scripts_.Count(), 1);
    EXPECT_EQ(scripts_.At(0)->Context().privilegedContext, privileged);
    scripts_.Turn();
    ASSERT_EQ(scripts_.Count(), 0);

    State().CurrentContext().privilegedContext = privileged;
    Run("0 execVM \"init.sqf\"");
    // Reset before the ASSERT below, which leaves the test at once on failure and would otherwise
    // leave the evaluation privileged.
    State().CurrentContext().privilegedContext = false;
    ASSERT_EQ(scripts_.Count(), 1);
    EXPECT_EQ(scripts_.At(0)->Context().privilegedContext, privileged);
    scripts_.Turn();
  }
  // A spawned script is not started by execVM and is never privileged.
  State().CurrentContext().privilegedContext = true;
  Run("0 spawn {}");
  State().CurrentContext().privilegedContext = false;
  ASSERT_EQ(scripts_.Count(), 1);
  EXPECT_FALSE(scripts_.At(0)->Context().privilegedContext);
}

// The dedicated server runs no command a script sends, privileged or not.
TEST_F(ScriptCommandsTest, ServerCommandIsRefusedWithOrWithoutThePrivilegedFlag) {
  // Both ways of calling are tried with each flag value: from a scheduled script, whose answer
  // comes back through a global variable, and directly from the evaluation.
  for (const bool privileged : {false, true}) {
    SCOPED_TRACE(privileged);
    Run("0 spawn {answer = serverCommand \"#lock\"}");
    ASSERT_EQ(scripts_.Count(), 1);
    scripts_.At(0)->Context().privilegedContext = privileged;
    scripts_.Turn();
    EXPECT_EQ(Text("answer"), "false");
    State().CurrentContext().privilegedContext = privileged;
    EXPECT_EQ(Text("serverCommand \"#lock\""), "false");
    State().CurrentContext().privilegedContext = false;
  }
}

// A network server that records what it is asked to send.
class RecordingSender final : public ClientScriptSender {
 public:
  struct Sent {
    int32_t player;
    std::string code;
    std::vector<uint8_t> argument;
  };

  // Installing in the constructor and restoring in the destructor ties the hook to this object's
  // lifetime. As a fixture member it is in place before SetUp and until after TearDown. Copying is
  // deleted because a copy's destructor would restore the previous sender while this one is still
  // in use.
  RecordingSender() : previous_(InstallClientScriptSender(this)) {}
  ~RecordingSender() override { InstallClientScriptSender(previous_); }
  RecordingSender(const RecordingSender&) = delete;
  RecordingSender& operator=(const RecordingSender&) = delete;

  bool HasServer() override { return server; }
  int32_t ObjectOwner(const ScriptNetworkId& object) override {
    askedOwnerOf = object;
    return owner;
  }
  int32_t Send(int32_t player, const std::string& code,
               std::span<const uint8_t> argument) override {
    // The span does not own its bytes, so they are copied to be readable after the call.
    sent.push_back({player, code, {argument.begin(), argument.end()}});
    return 0;
  }

  // Tests set these two to choose the answers of HasServer and ObjectOwner.
  bool server = true;
  int32_t owner = 0;
  ScriptNetworkId askedOwnerOf;
  std::vector<Sent> sent;

 private:
  ClientScriptSender* previous_;
};

class NetworkedObject final : public ScriptObject {
 public:
  explicit NetworkedObject(ScriptNetworkId id) : id_(id) {}
  RString GetDebugName() const override { return "networked object"; }
  ScriptNetworkId GetNetworkId() const override { return id_; }

 private:
  ScriptNetworkId id_;
};

class PlayerNetwork final : public WorldNetwork {
 public:
  bool IsServer() override { return false; }
};

class ClientSpawnTest : public ScriptCommandsTest {
 protected:
  void TearDown() override {
    for (const char* name : {"ranWith", "target", "nest"})
      State().VarSet(name, GameValue(), false, false, &DefaultNamespace());
    ScriptCommandsTest::TearDown();
  }
  // Null gives a null object that is still of type OBJECT, not a nil. A test that passes a local
  // object must set null before that object goes out of scope, since the variable would still
  // refer to it.
  void SetTarget(ScriptObject* object) {
    State().VarSet("target", GameValueFromObject(object), false, false, &DefaultNamespace());
  }
  // The argument of the one script sent, as its text.
  std::string SentArgument() {
    // Failures come back as text, so the comparison in the test prints the reason. A good result
    // lists each element with six decimals, as std::to_string writes them: 3 becomes "3.000000;".
    if (sender_.sent.size() != 1) return "sent " + std::to_string(sender_.sent.size());
    ScriptValue value;
    const std::vector<uint8_t>& bytes = sender_.sent[0].argument;
    if (!ReadScriptValueFromBuffer(value, bytes.data(), bytes.size())) return "unreadable";
    std::string text;
    for (const ScriptValue& element : value.elements) text += std::to_string(element.scalar) + ";";
    return text;
  }

  RecordingSender sender_;
};

TEST_F(ClientSpawnTest, TheCodeGoesToTheFirstElementsClientWithTheWholeArray) {
  Run("[3, 4] spawnForClient {hint str _this}");
  EXPECT_EQ(Error(), EvalOK) << ErrorText();
  ASSERT_EQ(sender_.sent.size(), 1u);
  EXPECT_EQ(sender_.sent[0].player, 3);
  EXPECT_EQ(sender_.sent[0].code, "hint str _this");
  // The element that chose the client stays in the argument: the code receives both 3 and 4, not
  // just the rest.
  EXPECT_EQ(SentArgument(), "3.000000;4.000000;");
  EXPECT_EQ(scripts_.Count(), 0);
  // A number is the client itself, rounded to the nearest id.
  sender_.sent.clear();
  Run("4.6 spawnForClient {}");
  ASSERT_EQ(sender_.sent.size(), 1u);
  EXPECT_EQ(sender_.sent[0].player, 5);
}

TEST_F(ClientSpawnTest, TheServersOwnClientAndALocalGameRunTheCodeHere) {
  Run("[2, 4] spawnForClient {ranWith = _this}");
  EXPECT_TRUE(sender_.sent.empty());
  sender_.server = false;
  SetTarget(nullptr);
  // This script adds to what the first one stored, so the expected value also shows that the two
  // ran in the order they were started, within one turn.
  Run("[target] spawnForPlayer {ranWith = ranWith + [typeName (_this select 0)]}");
  EXPECT_EQ(scripts_.Count(), 2);
  scripts_.Turn();
  EXPECT_EQ(Text("ranWith"), "[2,4,\"OBJECT\"]");
  EXPECT_TRUE(sender_.sent.empty());
}

TEST_F(ClientSpawnTest, APlayersObjectSendsToItsOwnerAndOneWithoutANetworkIdSendsNothing) {
  NetworkedObject owned({3, 17});
  sender_.owner = 9;
  SetTarget(&owned);
  Run("target spawnForPlayer {}");
  EXPECT_EQ(sender_.askedOwnerOf, (ScriptNetworkId{3, 17}));
  ASSERT_EQ(sender_.sent.size(), 1u);
  EXPECT_EQ(sender_.sent[0].player, 9);
  NetworkedObject local({});
  // An object whose network id is empty, and then a null object, are both passed over without an
  // error. The count of 1 at the end is still the send to player 9.
  SetTarget(&local);
  Run("[target, 1] spawnForPlayer {}");
  SetTarget(nullptr);
  Run("target spawnForPlayer {}");
  EXPECT_EQ(sender_.sent.size(), 1u);
  EXPECT_EQ(Error(), EvalOK) << ErrorText();
}

TEST_F(ClientSpawnTest, BadTargetsReportTheirErrorAndSendNothing) {
  struct Case {
    const char* text;
    EvalError error;
  };
  // The two commands differ in what the first element may be: 3 is good for spawnForClient but a
  // wrong type for spawnForPlayer, and the text "3" is not read as a number.
  const Case cases[] = {{"[] spawnForClient {}", EvalDim},
                        {"[] spawnForPlayer {}", EvalDim},
                        {"[\"3\"] spawnForClient {}", EvalType},
                        {"[3] spawnForPlayer {}", EvalType}};
  for (const Case& c : cases) {
    Run(c.text);
    EXPECT_EQ(Error(), c.error) << c.text;
  }
  Run("[] spawnForClient {}");
  EXPECT_EQ(ErrorText(), EvalErrorMessage(EvalDim, {0, 1}).CStr());
  EXPECT_TRUE(sender_.sent.empty());
  EXPECT_EQ(scripts_.Count(), 0);
}

TEST_F(ClientSpawnTest, OnlyTheServerSends) {
  // The sender still reports a server, so the refusal comes from IsServer answering false. The
  // checks up to the reinstall are EXPECTs, which carry on after a failure, so this local object
  // does not stay installed.
  PlayerNetwork client;
  WorldNetwork* const previous = InstallWorldNetwork(&client);
  for (const char* command : {"spawnForClient", "spawnForPlayer"}) {
    const std::string text = std::string("[3] ") + command + " {}";
    Run(text.c_str());
    EXPECT_EQ(Error(), EvalAccess) << command;
    EXPECT_NE(ErrorText().find(command), std::string::npos) << ErrorText();
  }
  InstallWorldNetwork(previous);
  EXPECT_TRUE(sender_.sent.empty());
  EXPECT_EQ(scripts_.Count(), 0);
}

TEST_F(ClientSpawnTest, WhatAClientWouldRefuseToReadIsNotSent) {
  const std::string longCode = "3 spawnForClient {" + std::string(5000, ' ') + "}";
  Run(longCode.c_str());
  EXPECT_EQ(Error(), EvalOK) << ErrorText();
  // Nested deeper than a client reads; one level less is sent.
  const char* const nested =
      "nest = [3]; for \"_i\" from 1 to %d do {nest = [nest]}; [3, nest] spawnForClient {}";
  // The array starts one level deep and the outer array adds another, so a depth of 13 sends 15
  // nested arrays and a depth of 20 would make 22.
  for (const int depth : {20, 13}) {
    char text[128];
    std::snprintf(text, sizeof text, nested, depth);
    Run(text);
    EXPECT_EQ(Error(), EvalOK) << ErrorText();
  }
  // Three commands ran and one was sent: the long code and the deeper nesting were dropped, both
  // with EvalOK.
  ASSERT_EQ(sender_.sent.size(), 1u);
  sender_.sent.clear();
  // Values the encoding does not carry travel as nil; nil elements stay nil.
  Run("[3, configFile, nil] spawnForClient {}");
  ASSERT_EQ(sender_.sent.size(), 1u);
  ScriptValue value;
  const std::vector<uint8_t>& bytes = sender_.sent[0].argument;
  ASSERT_TRUE(ReadScriptValueFromBuffer(value, bytes.data(), bytes.size()));
  // The config value is replaced rather than left out, so the elements after it keep their
  // positions.
  ASSERT_EQ(value.elements.size(), 3u);
  EXPECT_TRUE(value.elements[1].IsNil());
  EXPECT_TRUE(value.elements[2].IsNil());
}

}  // namespace
}  // namespace vorn::test
