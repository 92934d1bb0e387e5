// Engine events reaching the game object's "OnEvent" with their parameter
// objects, input events after the start-up event, and the per-frame update
// with the deferred calls it queues.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bindings/scripting/event_params.h"
#include "game/events/game_events.h"
#include "bindings/scripting/game_object.h"
#include "bindings/scripting/quillon_api.h"
#include "src/script/vm/native_binding.h"
#include "src/system/input_events.h"
#include "tests/bindings/scripting/game_scripts_fixture.h"
#include "tests/src/script/support/compile_source.h"

namespace game::test {
namespace {

using ::testing::PrintToString;

class GameEvents : public GameScriptsTest {
 protected:
  void Start(const std::string& gameLib = kGameLibSource,
             const std::string& extraGame = std::string()) {
    WriteSources(kCoreSource, gameLib, kGameSource + extraGame, kWorldSource, kMissionSource);
    SetupProjects();
    ASSERT_TRUE(LoadGame()) << PrintToString(Errors());
  }
  int32_t Events() const { return GameGlobal("g_Events")->value.i; }
  // Reads a script member by its index in ChainInstanceMembers. The members lie behind the
  // instance's native part at offsets counted in 4-byte slots, so offset 3 means 12 bytes past
  // NativeSize(). T has to match the member's own type, since its size decides how many bytes are
  // read.
  template <typename T>
  static T Member(zrn::Instance& instance, size_t n) {
    const zrn::Class& cls = *instance.GetClass();
    const zrn::MemberVariable& member = *cls.ChainInstanceMembers()[n];
    T value;
    // Copying the bytes avoids a misaligned read: a pointer member may start on a 4-byte slot that
    // an 8-byte load could not use.
    std::memcpy(&value,
                reinterpret_cast<char*>(&instance) + cls.NativeSize() + member.offset * 4u,
                sizeof value);
    return value;
  }
};

TEST_F(GameEvents, AProgressEventCarriesItsStageFractionAndTextInItsGenericClass) {
  Start();
  EventParamsBuilder builder;
  zrn::Instance* const params =
      builder.Build(ProgressEvent(2, 0.5f, "x"), *GetGameScriptModule());
  ASSERT_NE(params, nullptr);
  EXPECT_STREQ(params->GetClass()->Name(), "Param3<int,float,string>");
  EXPECT_EQ(Member<int32_t>(*params, 0), 2);
  EXPECT_FLOAT_EQ(Member<float>(*params, 1), 0.5f);
  EXPECT_STREQ(Member<const char*>(*params, 2), "x");
  // The object from Build is the test's to release; the broadcast below does not use it.
  params->Release();

  engine_->BroadcastEvent(ProgressEvent(2, 0.5f, "x"));
  EXPECT_EQ(Events(), 1);
  EXPECT_EQ(GameGlobal("g_LastEvent")->value.i, EventTypeNumber(&ProgressEvent::kTypeInfo));
  EXPECT_EQ(GameGlobal("g_Progress")->value.i, 1) << "the scripts compare with the constant";
  EXPECT_EQ(GameGlobal("g_LastHadParams")->value.i, 1);
}

TEST_F(GameEvents, EventsWithoutTheirClassOrWithoutARowArriveWithNull) {
  Start();
  EventParamsBuilder builder;
  const ChatMessageEvent chat(1, "Ann", "hello", "");
  EXPECT_EQ(builder.Build(chat, *GetGameScriptModule()), nullptr) << "no Param4 in the scripts";
  const struct {
    const char* what;
    // The chat event lives on the stack because Build needs it above; the other three are
    // allocated here and deleted at the end of their turn.
    const zrn::Event* event;
  } cases[] = {
      {"a chat line without its class", &chat},
      {"the server's state", new NetworkManagerServerEvent(3)},
      {"the client's state", new NetworkManagerClientEvent(8)},
      {"a session start", new MPSessionStartEvent()},
  };
  // Raised before each comparison, so every broadcast must add exactly one: 1, 2, 3, 4.
  int32_t events = 0;
  for (const auto& c : cases) {
    engine_->BroadcastEvent(*c.event);
    EXPECT_EQ(Events(), ++events) << c.what;
    EXPECT_EQ(GameGlobal("g_LastEvent")->value.i, EventTypeNumber(c.event->GetTypeInfo()))
        << c.what;
    // Without this check, a type number of 0 on both sides would pass the comparison above.
    EXPECT_NE(GameGlobal("g_LastEvent")->value.i, 0) << c.what;
    EXPECT_EQ(GameGlobal("g_LastHadParams")->value.i, 0) << c.what;
    if (c.event != &chat) delete c.event;
  }
}

// A vector member keeps the address of its floats: the event's position
// is written where it points, and the script reads it there.
TEST_F(GameEvents, AVectorValueLandsInTheMembersOwnFloats) {
  // The script class fixes the member indexes used below: identity is 0, position 1 and a to d are
  // 2 to 5, so values[3] is expected in d, at index 5.
  Start(kGameLibSource,
        "class ClientNewEventParams { Class identity; vector position; int a; int b; int c; int d; }\n"
        "vector g_Position;\n"
        "void ReadPosition(ClientNewEventParams params) { g_Position = params.position; }\n");
  ClientNewEvent event;
  event.position[0] = 1.5f;
  event.position[1] = -2.0f;
  event.position[2] = 8.0f;
  event.values[3] = 4;
  EventParamsBuilder builder;
  zrn::Instance* const params = builder.Build(event, *GetGameScriptModule());
  ASSERT_NE(params, nullptr) << PrintToString(Errors());
  EXPECT_EQ(Member<int32_t>(*params, 5), 4);
  // ReadPosition assigns the vector to a global, so the floats are checked as the script sees them
  // and not just as the builder wrote them.
  GetGameScriptModule()->CallFunction("ReadPosition", {params});
  const auto* const read = static_cast<const float*>(GameGlobal("g_Position")->value.p);
  ASSERT_NE(read, nullptr);
  // Exact comparison is fine here: 1.5, -2 and 8 have exact binary forms.
  EXPECT_EQ(read[0], 1.5f);
  EXPECT_EQ(read[1], -2.0f);
  EXPECT_EQ(read[2], 8.0f);
  params->Release();
}

TEST_F(GameEvents, ScriptBreaksAndTheStartupEventNeverReachOnEvent) {
  Start();
  engine_->BroadcastEvent(zrn::ScriptBreakWaitEvent());
  engine_->BroadcastEvent(zrn::BeforeScriptBreakEvent());
  engine_->BroadcastEvent(zrn::AfterScriptBreakEvent());
  engine_->BroadcastEvent(StartupEvent());
  EXPECT_EQ(Events(), 0);
}

TEST_F(GameEvents, InputEventsArriveOnceFromTheFirstStartupEventOn) {
  Start();
  engine_->BroadcastEvent(zrn::RawKeyEvent(30, 1));
  EXPECT_EQ(GameGlobal("g_Keys")->value.i, 0) << "no input before the start-up event";
  engine_->BroadcastEvent(StartupEvent());
  engine_->BroadcastEvent(StartupEvent());
  engine_->BroadcastEvent(zrn::RawKeyEvent(30, 1));
  EXPECT_EQ(GameGlobal("g_Keys")->value.i, 1) << "a second start-up event adds no second handler";
  engine_->BroadcastEvent(zrn::RawKeyEvent(30, 0));
  EXPECT_EQ(GameGlobal("g_Keys")->value.i, 1) << "a release is no press";
}

// Each deferred call records the updates it saw.
std::vector<int32_t> gRuns;
// The module whose g_Updates the probe reads. It must be set again after each reload of the game
// scripts, or Run would read from the unloaded module.
zrn::ScriptModule* gGameModule = nullptr;

struct UpdateProbe {
  void Run(std::string) { gRuns.push_back(zrn::test::GlobalOf(*gGameModule, "g_Updates")->value.i); }
};
// Queued calls hold this object's address, so it has static lifetime and outlives the queue's use
// of it.
UpdateProbe gProbe;

// The native behind the script's QueueProbe. It copies the text into a std::string, so the queued
// call does not depend on the script's own string when it runs later.
void QueueProbe(const char* text) {
  GetGame()->Calls().Add(std::make_unique<zrn::FuncAction1<UpdateProbe, std::string>>(
                             &gProbe, &UpdateProbe::Run, std::string(text)),
                         1, false);
}

TEST_F(GameEvents, ACallQueuedDuringTheUpdateRunsInTheSameUpdateAfterIt) {
  // The override queues the probe before it calls super.OnUpdate, which does the counting. A probe
  // run on the spot would record 0 in the first update; one run after the update records 1.
  Start(kGameLibSource,
        "proto native void QueueProbe(string text);\n"
        "class QueuingGame extends TestGame\n"
        "{\n"
        "\toverride void OnUpdate(bool doSim, float timeslice)\n"
        "\t{\n"
        "\t\tQueueProbe(\"probe\");\n"
        "\t\tsuper.OnUpdate(doSim, timeslice);\n"
        "\t}\n"
        "}\n"
        "CGame CreateQueuingGame() { return new QueuingGame(); }\n");
  // The vector is global and would otherwise keep entries from an earlier run of the test in the
  // same process.
  gRuns.clear();
  gGameModule = GetGameScriptModule();
  ASSERT_NE(zrn::BindNative<&QueueProbe>(*gGameModule, "QueueProbe"), nullptr);
  CGame* const game = GetGame();
  ASSERT_NE(game, nullptr);
  // The fixture's game only counts; swap in the queuing one.
  GetQuillonAPI()->UnloadGame();
  manager_ = std::make_unique<ScriptProjectManagerGame>();
  SetupProjects({{true, "game", "scripts/Game", "CreateQueuingGame"}});
  ASSERT_TRUE(GetQuillonAPI()->LoadGameScripts()) << PrintToString(Errors());
  // Loading the scripts again compiles a new Game module, so both the pointer and the native's
  // binding have to be made anew.
  gGameModule = GetGameScriptModule();
  ASSERT_NE(zrn::BindNative<&QueueProbe>(*gGameModule, "QueueProbe"), nullptr);

  GetQuillonAPI()->UpdateGame(true, 0.25f);
  EXPECT_EQ(gRuns, std::vector<int32_t>{1}) << "ran once, after the update counted";
  // The queue also runs when doSim is false, and the second probe sees the count at 2. The two
  // time slices of 0.25 add up to the 0.5 expected in g_Time.
  GetQuillonAPI()->UpdateGame(false, 0.25f);
  EXPECT_EQ(gRuns, (std::vector<int32_t>{1, 2}));
  EXPECT_FLOAT_EQ(GameGlobal("g_Time")->value.f, 0.5f);
  EXPECT_EQ(GetGame()->Calls().PendingCount(), 0u);
}

TEST_F(GameEvents, WithoutOnUpdateOrWithoutAGameTheUpdateCallsNothing) {
  const std::string bare =
      "class CGame { }\n"
      "class Mission { }\n"
      "int g_Made;\n"
      "class BareGame extends CGame { }\n"
      "CGame CreateGame() { g_Made = 1; return new BareGame(); }\n";
  WriteSources(kCoreSource, kGameLibSource, bare, kWorldSource, kMissionSource);
  SetupProjects();
  CQuillonAPI& api = CQuillonAPI::Create();
  // The API exists but no scripts are loaded, so this call has to return without a game object to
  // update.
  api.UpdateGame(true, 0.1f);  // no game yet
  ASSERT_TRUE(LoadGame()) << PrintToString(Errors());
  // Taken after loading, because making the game already calls script functions. From here on
  // neither the update nor the event may add a call, as BareGame has no OnUpdate and no OnEvent.
  const uint32_t calls = GetGameScriptModule()->Context()->CallCount();
  api.UpdateGame(true, 0.1f);
  engine_->BroadcastEvent(ProgressEvent(1, 0.0f, ""));
  EXPECT_EQ(GetGameScriptModule()->Context()->CallCount(), calls) << "no method, no call";
}

}  // namespace
}  // namespace game::test
