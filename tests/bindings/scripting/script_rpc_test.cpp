// The game object's script calls, script execution, network role, player
// and session natives as scripts call them, in a process without a network
// session.

#include "bindings/scripting/script_rpc.h"

#include <gtest/gtest.h>

#include <string>

#include "banks/streams/output_stream.h"
#include "bindings/scripting/game_mission_session.h"
#include "bindings/scripting/serialization_contexts.h"
#include "bindings/scripting/session_natives.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_state.h"
#include "exprscript/game_value.h"
#include "network/formats/system/script_and_action_messages.h"
#include "persistence/hive.h"
#include "persistence/hive_events.h"
#include "tests/bindings/scripting/game_scripts_fixture.h"
#include "tests/bindings/scripting/recording_chat_list.h"

namespace game::test {
namespace {

using ::testing::PrintToString;

// RpcGame's OnRPC takes its context as a ParamsReadContext. The typedef makes that name the
// Serializer class, and it stands in the core module so that the later game module can use it.
const std::string kRpcCore =
    std::string(kCoreWithSerializer) + "typedef Serializer ParamsReadContext;\n";

// These lines have no class around them because the fixture splices them into the body of CGame,
// right after its opening brace. The spelling of each name, "GetPlayerIndentities" included, has
// to match the calls in kRpcCallers.
constexpr const char* kRpcDeclarations =
    "\tproto native void RPC(Object target, int rpcType, array<Param> params, Object recipient);\n"
    "\tproto native void ExecuteSQF(string code);\n"
    "\tproto native bool ExecuteQuillonScript(string code);\n"
    "\tproto native bool IsServer();\n"
    "\tproto native bool IsClient();\n"
    "\tproto native bool IsMultiplayer();\n"
    "\tproto native Man GetPlayer();\n"
    "\tproto native void GetPlayers(array<Man> players);\n"
    "\tproto native void GetPlayerIndentities(array<PlayerIdentity> identities);\n"
    "\tproto native bool AddEvent(int type, string text, int seconds);\n"
    "\tproto native bool CheckHiveEvents();\n"
    "\tproto native bool CanRespawnPlayer();\n"
    "\tproto native void RespawnPlayer();\n"
    "\tproto native void Chat(string text, string second);\n"
    "\tproto native void ChatPlayer(int channel, string text);\n"
    "\tproto native void CopyToClipboard(string text);\n"
    "\tproto native void CopyFromClipboard(out string text);\n"
    "\tproto native bool ConnectLastSession(Class parent, int index);\n"
    "\tproto native Object CreateObject(string type, vector pos, bool localOnly, bool ai);\n";

// These go into the game library module, since the natives added to CGame in the game module name
// Object, Man and PlayerIdentity in their signatures.
constexpr const char* kRpcLibClasses =
    "class Object : Managed {}\n"
    "class Man extends Object {}\n"
    "class PlayerIdentity { proto native string GetName(); }\n";

// RpcGame's OnRPC copies what it receives into globals that the tests read back from C++. It
// counts the call before it reads, so a call whose parameters cannot be read still raises
// g_RpcCalls and shows up as g_RpcRead 0. The scripts are loaded anew for each test, so the count
// starts at 0.
constexpr const char* kRpcClasses =
    "int g_RpcCalls;\n"
    "int g_RpcType;\n"
    "int g_RpcRead;\n"
    "int g_RpcValue;\n"
    "string g_RpcText;\n"
    "int g_RpcHadSender;\n"
    "class RpcGame extends TestGame\n"
    "{\n"
    "\tvoid OnRPC(Object target, int rpc_type, ParamsReadContext ctx, PlayerIdentity sender)\n"
    "\t{\n"
    "\t\tg_RpcCalls = g_RpcCalls + 1;\n"
    "\t\tg_RpcType = rpc_type;\n"
    "\t\tg_RpcHadSender = 0;\n"
    "\t\tif (sender) g_RpcHadSender = 1;\n"
    "\t\tParam2<string, int> pair = new Param2<string, int>();\n"
    "\t\tg_RpcRead = ctx.Read(pair);\n"
    "\t\tg_RpcText = pair.param1;\n"
    "\t\tg_RpcValue = pair.param2;\n"
    "\t\tdelete pair;\n"
    "\t}\n"
    "}\n";

// Small script functions that give C++ something to call by name. Objects are kept in globals, so
// what MakePair returns stays valid until the next MakePair or Forget. Several functions plant a
// value first to make a native's effect visible: IdentitiesTwice inserts a NULL that has to be
// gone afterwards, and Paste starts from "kept". SendPair copies g_RpcCalls right after RPC
// returns, which shows whether the delivery had already happened.
constexpr const char* kRpcCallers =
    "array<Param> g_Params;\n"
    "Param2<string, int> g_Pair;\n"
    "int g_AfterRpc;\n"
    "array<Man> g_Players;\n"
    "array<PlayerIdentity> g_Identities;\n"
    "array<PlayerIdentity> g_IdentitiesAgain;\n"
    "string g_Pasted;\n"
    "void Forget()\n"
    "{\n"
    "\tif (g_Params) delete g_Params;\n"
    "\tif (g_Pair) delete g_Pair;\n"
    "\tif (g_Players) delete g_Players;\n"
    "\tif (g_Identities) delete g_Identities;\n"
    "\tif (g_IdentitiesAgain) delete g_IdentitiesAgain;\n"
    "}\n"
    "Param2<string, int> MakePair(string text, int value)\n"
    "{\n"
    "\tif (g_Pair) delete g_Pair;\n"
    "\tg_Pair = new Param2<string, int>();\n"
    "\tg_Pair.param1 = text; g_Pair.param2 = value;\n"
    "\treturn g_Pair;\n"
    "}\n"
    "void SendPair(string text, int value)\n"
    "{\n"
    "\tif (g_Params) delete g_Params;\n"
    "\tg_Params = new array<Param>();\n"
    "\tg_Params.Insert(MakePair(text, value));\n"
    "\tGetGame().RPC(NULL, 12, g_Params, NULL);\n"
    "\tg_AfterRpc = g_RpcCalls;\n"
    "}\n"
    "void SendEmpty()\n"
    "{\n"
    "\tif (g_Params) delete g_Params;\n"
    "\tg_Params = new array<Param>();\n"
    "\tGetGame().RPC(NULL, 13, g_Params, NULL);\n"
    "}\n"
    "void SendNull() { GetGame().RPC(NULL, 14, NULL, NULL); }\n"
    "void Run(string code) { GetGame().ExecuteSQF(code); }\n"
    "bool RunQuillon() { return GetGame().ExecuteQuillonScript(\"x\"); }\n"
    "bool IsServer() { return GetGame().IsServer(); }\n"
    "bool IsClient() { return GetGame().IsClient(); }\n"
    "bool IsMultiplayer() { return GetGame().IsMultiplayer(); }\n"
    "int PlayersCount()\n"
    "{\n"
    "\tif (g_Players) delete g_Players;\n"
    "\tg_Players = new array<Man>();\n"
    "\tGetGame().GetPlayers(g_Players);\n"
    "\treturn g_Players.Count();\n"
    "}\n"
    "bool FirstPlayerIsNull() { return g_Players.Get(0) == NULL; }\n"
    "int IdentitiesTwice()\n"
    "{\n"
    "\tif (g_Identities) delete g_Identities;\n"
    "\tg_Identities = new array<PlayerIdentity>();\n"
    "\tg_Identities.Insert(NULL);\n"
    "\tGetGame().GetPlayerIndentities(g_Identities);\n"
    "\tGetGame().GetPlayerIndentities(g_Identities);\n"
    "\treturn g_Identities.Count();\n"
    "}\n"
    "bool AddEvent(int type, string text, int seconds) { return GetGame().AddEvent(type, text, seconds); }\n"
    "bool CheckHiveEvents() { return GetGame().CheckHiveEvents(); }\n"
    "bool CanRespawn() { return GetGame().CanRespawnPlayer(); }\n"
    "void Respawn() { GetGame().RespawnPlayer(); }\n"
    "void Chat(string text, string second) { GetGame().Chat(text, second); }\n"
    "void ChatPlayer(int channel, string text) { GetGame().ChatPlayer(channel, text); }\n"
    "void Paste() { string text = \"kept\"; GetGame().CopyFromClipboard(text); g_Pasted = text; }\n"
    "void Copy(string text) { GetGame().CopyToClipboard(text); }\n"
    "bool ConnectLast() { return GetGame().ConnectLastSession(NULL, -1); }\n"
    "bool CreateUnknown()\n"
    "{\n"
    "\treturn GetGame().CreateObject(\"NoSuchType\", \"1 2 3\", false, false) == NULL;\n"
    "}\n";

// Counts every queued event down until none is left.
void DrainTimedEvents() {
  HiveEvents& events = GetHive().Events();
  // One tick of 1e9 seconds runs out the delays used here, and the inner loop then takes out
  // whatever became ready. The bound, four times the queue's capacity, ends the loop even if an
  // event refuses to leave, so a fault shows as a failed test and not as a hang.
  for (size_t round = 0; round < 4 * HiveEvents::kMaxEvents && !events.Events().empty(); ++round) {
    events.TickEvents(1.0e9f, true);
    while (events.PopReadyEvent() != nullptr) {
    }
  }
}

class ScriptRpcNatives : public GameScriptsTest {
 protected:
  ScriptRpcNatives() {
    // The events live in GetHive(), outside the fixture, so they can outlast a test. Draining here
    // and again in the destructor keeps one test's events out of the next one's counts.
    DrainTimedEvents();
    std::string game = kGameSource;
    const std::string head = "class CGame\n{\n";
    // Adding the length of head puts the natives behind the opening brace. kGameSource has to
    // contain this exact text, line breaks included, for them to land inside the class.
    game.insert(game.find(head) + head.size(), kRpcDeclarations);
    const std::string made = "return new TestGame();";
    // The script factory has to make an RpcGame, since a plain TestGame lacks the OnRPC that fills
    // the globals.
    game.replace(game.find(made), made.size(), "return new RpcGame();");
    WriteSources(kRpcCore, std::string(kGameLibSource) + kRpcLibClasses,
                 game + kRpcClasses + kRpcCallers, kWorldSource, kMissionSource);
    SetupProjects();
    // The result is kept for SetUp, because gtest's ASSERT macros return from the function and so
    // cannot be used in a constructor.
    loaded_ = LoadGame();
  }
  ~ScriptRpcNatives() override {
    // Runs while the game module still exists, before the base fixture is torn down. After a
    // failed load there may be no module, hence the check.
    if (GetGameScriptModule() != nullptr) Call("Forget");
    DrainTimedEvents();
  }
  void SetUp() override { ASSERT_TRUE(loaded_) << PrintToString(Errors()); }

  static zrn::ScriptModule& Game() { return *GetGameScriptModule(); }
  static const zrn::Variable* Call(const char* function, zrn::ScriptArgs args = {}) {
    return Game().CallFunction(function, args);
  }
  // A call without a result counts as false, so an EXPECT_FALSE on its own does not prove that the
  // script function ran.
  static bool CallTrue(const char* function, zrn::ScriptArgs args = {}) {
    const zrn::Variable* const result = Call(function, args);
    return result != nullptr && result->value.i != 0;
  }
  int32_t IntGlobal(const char* name) const {
    const zrn::Variable* const value = GameGlobal(name);
    // A value that no test here expects, so a misspelt or missing global fails the comparison and
    // cannot pass for 0.
    return value != nullptr ? value->value.i : -12345;
  }
  std::string TextGlobal(const char* name) const {
    const zrn::Variable* const value = GameGlobal(name);
    return value != nullptr && value->value.text != nullptr ? value->value.text : "<none>";
  }

  bool loaded_ = false;
};

TEST_F(ScriptRpcNatives, WithoutANetworkACallReachesOnRPCBeforeRPCReturns) {
  // SendPair wraps ("hello", 42) in a one-element array and calls RPC with type 12 and no
  // recipient. OnRPC runs inside that call, so g_AfterRpc, taken on the next script line, is
  // already 1.
  Call("SendPair", {"hello", int32_t{42}});
  EXPECT_EQ(IntGlobal("g_AfterRpc"), 1) << "delivered while RPC ran";
  EXPECT_EQ(IntGlobal("g_RpcType"), 12);
  EXPECT_EQ(IntGlobal("g_RpcRead"), 1);
  EXPECT_EQ(TextGlobal("g_RpcText"), "hello");
  EXPECT_EQ(IntGlobal("g_RpcValue"), 42);
  EXPECT_EQ(IntGlobal("g_RpcHadSender"), 0) << "this process's own call has no sender";

  // An empty list still calls (there is nothing to read); null calls nothing.
  Call("SendEmpty");
  EXPECT_EQ(IntGlobal("g_RpcCalls"), 2);
  EXPECT_EQ(IntGlobal("g_RpcType"), 13);
  // The handler ran and tried to read a pair, but the empty list gave it no data, so the read
  // failed.
  EXPECT_EQ(IntGlobal("g_RpcRead"), 0);
  Call("SendNull");
  EXPECT_EQ(IntGlobal("g_RpcCalls"), 2);
}

TEST_F(ScriptRpcNatives, AReceivedCallIsReadBackFromItsBytes) {
  // The pair stays owned by the script global g_Pair, and Forget deletes it when the fixture goes.
  auto* const pair = static_cast<zrn::Instance*>(Call("MakePair", {"from afar", int32_t{-9}})->value.p);
  ASSERT_NE(pair, nullptr);
  QOStrStream bytes;
  ParamsWriteContextQStream writer(nullptr, bytes);
  // Written through the context directly and not through RPC, so the test holds the raw bytes and
  // can cut them short further down.
  ASSERT_TRUE(writer.WriteInstance(pair, *pair->GetClass()));
  NetworkMessageScriptRPC call;
  call.rpcType = 77;
  for (uint64_t n = 0; n < bytes.GetTotal(); ++n)
    call.rpcParams.Add(static_cast<uint8_t>(bytes.GetData()[n]));

  ASSERT_TRUE(DeliverScriptRpc({5, false}, call));
  EXPECT_EQ(IntGlobal("g_RpcCalls"), 1);
  EXPECT_EQ(IntGlobal("g_RpcType"), 77);
  EXPECT_EQ(IntGlobal("g_RpcRead"), 1);
  EXPECT_EQ(TextGlobal("g_RpcText"), "from afar");
  EXPECT_EQ(IntGlobal("g_RpcValue"), -9);

  // Bytes that end before the last int fail the read without reaching
  // past them.
  call.rpcParams.Resize(call.rpcParams.Size() - 4);
  ASSERT_TRUE(DeliverScriptRpc({5, false}, call));
  EXPECT_EQ(IntGlobal("g_RpcCalls"), 2);
  // An int takes four bytes on the stream, so the cut removed the whole of -9 and left the text in
  // front of it intact. One missing member is enough to fail the read of the pair.
  EXPECT_EQ(IntGlobal("g_RpcRead"), 0);
}

TEST_F(ScriptRpcNatives, ExecutedTextRunsOnlyWhenItsCheckPasses) {
  GameState& state = GlobalGameState();
  // The texts get a namespace of their own, so VarGet sees just what they assigned. The Ref holds
  // it until the test ends.
  const Ref<GameDataNamespace> space(new GameDataNamespace(&state, "rpcTest"));
  const int depth = state.ContextDepth();
  GameValue value;

  EXPECT_TRUE(ExecuteExpressionText("ranOnce = 1", space.Get()));
  EXPECT_TRUE(space->VarGet("ranOnce", value));
  EXPECT_EQ(state.ContextDepth(), depth);

  // Empties the log so that the count of one below belongs to the refused text alone.
  ClearLogs();
  // The first statement is valid by itself and would set ranTwice if statements ran as they were
  // parsed. That it stays unset shows the text is checked to its end before anything runs.
  EXPECT_FALSE(ExecuteExpressionText("ranTwice = 1; 100 %d ) (", space.Get()));
  EXPECT_FALSE(space->VarGet("ranTwice", value)) << "nothing of a refused text runs";
  EXPECT_EQ(state.ContextDepth(), depth) << "the evaluation context is closed";
  EXPECT_EQ(Errors().size(), 1u) << "the interpreter's error is reported once";

  EXPECT_FALSE(CallTrue("RunQuillon"));
}

TEST_F(ScriptRpcNatives, WithoutANetworkSessionThisProcessIsTheServerAndPlaysAlone) {
  EXPECT_TRUE(CallTrue("IsServer"));
  EXPECT_FALSE(CallTrue("IsClient"));
  EXPECT_FALSE(CallTrue("IsMultiplayer"));
  // Without a server part the list is the controlled entity alone: none.
  EXPECT_EQ(Call("PlayersCount")->value.i, 1);
  // Looks into the list that PlayersCount has just left in g_Players, so it has to follow that
  // call. Its single entry is null: a script has to check the elements and not just the count.
  EXPECT_TRUE(CallTrue("FirstPlayerIsNull"));
  // The list is emptied first and the identities are not added twice.
  EXPECT_EQ(Call("IdentitiesTwice")->value.i, 0);
  EXPECT_FALSE(CallTrue("ConnectLast")) << "no remembered server";
  EXPECT_TRUE(CallTrue("CreateUnknown")) << "no entity of a type nothing names";
}

TEST_F(ScriptRpcNatives, TimedEventsAreQueuedUpTo64AndLongOnesAreReadyAtOnce) {
  EXPECT_TRUE(CallTrue("AddEvent", {int32_t{1}, "soon", int32_t{30}}));
  EXPECT_FALSE(CallTrue("CheckHiveEvents")) << "30 s have not run out";
  // 31 s is more than the event's 30 s, so this one tick makes it ready.
  GetHive().Events().TickEvents(31.0f, true);
  EXPECT_TRUE(CallTrue("CheckHiveEvents"));
  DrainTimedEvents();

  EXPECT_TRUE(CallTrue("AddEvent", {int32_t{2}, "later", int32_t{61}}));
  EXPECT_TRUE(CallTrue("CheckHiveEvents")) << "above 60 s an event is ready at once";
  DrainTimedEvents();

  // The queue was drained just above, so kMaxEvents additions fit exactly and the next one is
  // refused without pushing an older event out.
  for (size_t n = 0; n < HiveEvents::kMaxEvents; ++n)
    ASSERT_TRUE(CallTrue("AddEvent", {int32_t{3}, "filler", int32_t{10}}));
  EXPECT_FALSE(CallTrue("AddEvent", {int32_t{4}, "one too many", int32_t{10}}));
  EXPECT_EQ(GetHive().Events().Events().size(), HiveEvents::kMaxEvents);
}

TEST_F(ScriptRpcNatives, RespawnChatAndClipboard) {
  EXPECT_TRUE(CallTrue("CanRespawn")) << "the mission never set player_queued_isrunning";
  ClearLogs();
  Call("Respawn");
  EXPECT_EQ(CountLines("Unable to respawn player."), 0u);

  // No call below is given the recorder, so it has to exist before the first line is sent.
  test::RecordingChatList chat;
  Call("ChatPlayer", {int32_t{0}, "#login secret"});
  Call("ChatPlayer", {int32_t{0}, "hello all"});
  Call("Chat", {"system", "note"});
  const std::vector<std::string>& lines = chat.lines;
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "0 : #login secret") << "a command is listed without a sender";
  // The line with a sender is matched by its text alone, so the test does not depend on how the
  // sender is shown.
  EXPECT_NE(lines[1].find("hello all"), std::string::npos);
  // Chat puts its second text in brackets behind the first and lists the line under 16, where the
  // ChatPlayer command above kept the channel 0 it was given.
  EXPECT_EQ(lines[2], "16 : system [note]");

  Call("Copy", {"copied text"});
  Call("Paste");
  // Paste's local held "kept" before the call, so this shows that the native wrote to its out
  // parameter.
  EXPECT_EQ(TextGlobal("g_Pasted"), "copied text");
}

}  // namespace
}  // namespace game::test
