/*
 * Tests command-line parsing on its own, and then a whole Engine with the modules, event handlers,
 * timer and jobs that a test hands to it. The engine tests use a fixture that builds a new engine
 * for each of them. Modules and handlers append a line to a journal owned by the test whenever the
 * engine calls them, so comparing the journal checks both which calls came and their order.
 * AddModule takes over the caller's reference to a module, whereas handlers and the timer remain
 * the test's own and are detached before they go out of scope.
 */
#include "src/system/engine.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "src/system/engine_parameters.h"
#include "src/system/static_buffer.h"
#include "src/system/thread_manager.h"
#include "src/system/var_enum_item.h"

namespace zrn {
namespace {

// ---- Parameters -------------------------------------------------------------

struct ParameterCase {
  const char* commandLine;
  const char* name;
  std::optional<std::string> value;  // nothing: not given
};

class EngineParameterParsing : public ::testing::TestWithParam<ParameterCase> {};

TEST_P(EngineParameterParsing, LookupAnswersTheValueOrNull) {
  const ParameterCase& c = GetParam();
  EngineParameters parameters;
  parameters.Parse(c.commandLine);
  const char* const found = parameters.Get(c.name);
  // No value in the table means the name must be unknown, which differs from an empty value: a
  // name given without a value is found and reads as "".
  if (!c.value) {
    EXPECT_EQ(found, nullptr) << c.commandLine;
  } else {
    ASSERT_NE(found, nullptr) << c.commandLine;
    EXPECT_EQ(found, *c.value) << c.commandLine;
  }
}

// A name without "=" waits for the next token: "-port 2302" pairs up, while in "-nosound -dologs"
// the next token is a name itself and leaves the first one empty. The split is at the first "=",
// so "-a=one=two" keeps "one=two". Words with no name waiting, such as "server.exe", are dropped.
INSTANTIATE_TEST_SUITE_P(
    Table, EngineParameterParsing,
    ::testing::Values(
        ParameterCase{"-cfg=x", "cfg", "x"},
        ParameterCase{"server.exe -profile=dir -port 2302", "profile", "dir"},
        ParameterCase{"-port 2302", "port", "2302"},
        ParameterCase{"+connect=host", "connect", "host"},
        ParameterCase{"-nosound -dologs", "nosound", ""},
        ParameterCase{"-nosound -dologs", "dologs", ""},
        ParameterCase{"-a", "a", ""},  // a last-token name is present, empty
        ParameterCase{"-cfg=x", "missing", std::nullopt},
        ParameterCase{"-a=1 -a=2", "a", "2"},  // the later value wins
        ParameterCase{"-a=one=two", "a", "one=two"}, ParameterCase{"\t  -a=1  ", "a", "1"},
        ParameterCase{"-name \"quoted value\"", "name", "quoted value"},
        ParameterCase{"\"-quoted=yes\"", "quoted", "yes"},
        // The value token is taken; the quoted token has no name waiting.
        ParameterCase{"-a b \"c\"", "a", "b"}, ParameterCase{"-a \"unclosed", "a", "unclosed"},
        ParameterCase{"loose words only", "loose", std::nullopt},
        // Names compare without regard to case but hash exactly: found only
        // in the command line's own spelling.
        ParameterCase{"-Cfg=x", "Cfg", "x"}, ParameterCase{"-Cfg=x", "cfg", std::nullopt}));

TEST(EngineParameters, DuplicatesStayInTheListInCommandLineOrder) {
  EngineParameters parameters;
  parameters.Parse("-a=1 -b -a=2");
  // The list keeps both entries for "a", while a lookup by name answers with the later one, as the
  // table above shows.
  ASSERT_EQ(parameters.List().size(), 3u);
  EXPECT_EQ(parameters.List()[0].name, "a");
  EXPECT_EQ(parameters.List()[0].value, "1");
  EXPECT_EQ(parameters.List()[1].name, "b");
  EXPECT_EQ(parameters.List()[1].value, "");
  EXPECT_EQ(parameters.List()[2].value, "2");
}

TEST(EngineParameters, IntegerValues) {
  EngineParameters parameters;
  parameters.Parse("-n=42 -neg=-7 -word=abc -empty= -big=99999999999 -small=-99999999999");
  // A parameter that is present but not a number, or empty, reads as 0. The fallback of 5 is used
  // when the name is missing and also when the number does not fit in 32 bits, as with
  // 99999999999.
  const struct {
    const char* name;
    int32_t expected;
  } cases[] = {{"n", 42},  {"neg", -7},  {"word", 0},   {"empty", 0},
               {"big", 5}, {"small", 5}, {"missing", 5}};
  for (const auto& c : cases) EXPECT_EQ(parameters.GetInt(c.name, 5), c.expected) << c.name;
}

TEST(EngineParameters, OverlongTextsAreRefusedWhole) {
  EngineParameters parameters;
  // One character over the limit. The parameter vanishes altogether instead of being cut, and
  // parsing goes on with the one after it.
  const std::string huge(EngineParameters::kMaxTextLength + 1, 'v');
  parameters.Parse("-big=" + huge + " -small=1");
  EXPECT_EQ(parameters.Get("big"), nullptr);
  EXPECT_STREQ(parameters.Get("small"), "1");
}

// ---- The engine object: modules and events ------------------------------------

class TestEngine : public ::testing::Test {
 protected:
  // Held by pointer so that a test can destroy the engine early and look at what is left. The two
  // parameters on its command line are read back in the first test below.
  std::unique_ptr<Engine> engine_ =
      std::make_unique<Engine>(nullptr, "-alwaysupdate -x=1", 1 << 16);
};

// Records what the engine tells it into a shared journal.
class JournalModule : public Module {
 public:
  JournalModule(std::string name, std::vector<std::string>& journal)
      : Module(name), journal_(journal) {}
  void OnAttach() override { journal_.push_back(Name() + " attached"); }
  void OnModuleAdded(Module* added) override {
    journal_.push_back(Name() + " saw " + added->Name() + " added");
  }
  void OnModuleRemoved(Module* removed) override {
    journal_.push_back(Name() + " saw " + removed->Name() + " removed");
  }
  int32_t OnEvent(const Event& event) override {
    journal_.push_back(Name() + " got " + event.GetClassName());
    return 0;
  }
  void PrepareFrame() override { journal_.push_back(Name() + " prepared"); }

 private:
  std::vector<std::string>& journal_;
};

class JournalHandler : public EventHandler {
 public:
  JournalHandler(std::string name, std::vector<std::string>& journal)
      : name_(std::move(name)), journal_(journal) {}
  int32_t OnEvent(const Event& event) override {
    journal_.push_back(name_ + " got " + event.GetClassName());
    // Only a pause change triggers the inner broadcast. The AfterRenderEvent sent from here comes
    // back to this same handler, and without the check on the kind it would recurse without end.
    if (nested_ != nullptr && event.IsKindOf(&SetPausedEvent::kTypeInfo)) {
      // Noted before the inner broadcast starts, so the depth counts just the event being handled.
      journal_.push_back(name_ + " sees depth " + std::to_string(nested_->EventTypeStack().size()));
      nested_->BroadcastEvent(AfterRenderEvent());
    }
    return 0;
  }
  // Without this call the handler only keeps its journal and sends nothing itself.
  void NestOn(Engine* engine) { nested_ = engine; }

 private:
  std::string name_;
  std::vector<std::string>& journal_;
  Engine* nested_ = nullptr;
};

TEST_F(TestEngine, IsTheOnlyGlobalEngineAndKeepsItsDefaults) {
  EXPECT_EQ(GetEngine(), engine_.get());
  EXPECT_TRUE(HasEngine());
  EXPECT_EQ(engine_->Name(), "Marrowin v0.1");
  EXPECT_TRUE(engine_->AlwaysUpdate());
  EXPECT_STREQ(engine_->GetParam("x"), "1");
  ASSERT_NE(engine_->SettingsRoot(), nullptr);
  EXPECT_STREQ(engine_->SettingsRoot()->Value(), "config");
  EXPECT_STREQ(engine_->SettingsRoot()->Attribute("version"), "1.0");
  EXPECT_EQ(engine_->Video().adapter, -1);
  EXPECT_FLOAT_EQ(engine_->Video().ratio3D, 1.0f);
  EXPECT_NE(GetEngineStaticBuffer(), nullptr);
  // Destroying the engine must also withdraw the global access to it and to its static buffer.
  engine_.reset();
  EXPECT_FALSE(HasEngine());
  EXPECT_EQ(GetEngineStaticBuffer(), nullptr);
}

TEST_F(TestEngine, ModulesRegisterOnceAndHearOfEachOther) {
  std::vector<std::string> journal;
  auto* first = new JournalModule("first", journal);
  auto* second = new JournalModule("second", journal);
  ASSERT_TRUE(engine_->AddModule(first));
  ASSERT_TRUE(engine_->AddModule(second));
  EXPECT_FALSE(engine_->AddModule(first)) << "a second registration is refused";
  EXPECT_EQ(engine_->Modules().size(), 2u);
  // The newcomer is attached before the others hear of it, and it is not told about itself or
  // about the modules already there. The refused second registration leaves no trace in the
  // journal.
  EXPECT_EQ(first->GetEngine(), engine_.get());
  EXPECT_EQ(journal, (std::vector<std::string>{"first attached", "second attached",
                                               "first saw second added"}));
  // Both modules are of the base kind asked for, so the one registered first is the answer.
  EXPECT_EQ(engine_->FindModule(Module::kTypeInfo), first) << "registration order";
  const TypeInfo nothing{"Nothing"};
  EXPECT_EQ(engine_->FindModule(nothing), nullptr);
  // A new module starts with one reference, and the engine takes that one over without adding
  // another. The test therefore must not release a module that is still registered.
  EXPECT_EQ(first->RefCount(), 1) << "registration takes over the first reference";
}

TEST_F(TestEngine, RemovingFromTheMiddleMovesTheLastModuleIntoItsPlace) {
  std::vector<std::string> journal;
  auto* a = new JournalModule("a", journal);
  auto* b = new JournalModule("b", journal);
  auto* c = new JournalModule("c", journal);
  for (Module* module : {static_cast<Module*>(a), static_cast<Module*>(b), static_cast<Module*>(c)})
    ASSERT_TRUE(engine_->AddModule(module));
  // Drops the lines written during registration, so that only the removal is compared.
  journal.clear();
  ASSERT_TRUE(engine_->RemoveModule(b));
  EXPECT_EQ(engine_->Modules(), (std::vector<Module*>{a, c}));
  // The remaining modules are told in list order; the removed one hears nothing about itself.
  EXPECT_EQ(journal, (std::vector<std::string>{"a saw b removed", "c saw b removed"}));
  // Reading the module after its removal is valid because the engine handed its reference back
  // instead of releasing it.
  EXPECT_EQ(b->GetEngine(), nullptr);
  EXPECT_FALSE(engine_->RemoveModule(b)) << "no longer registered";
  b->Release();  // the removed module went back to us
}

TEST_F(TestEngine, BroadcastReachesHandlersInIdentityOrderThenModulesInListOrder) {
  std::vector<std::string> journal;
  // Two handlers in one array: the one at the lower address comes first,
  // whatever the registration order.
  JournalHandler handlers[2] = {JournalHandler("low", journal), JournalHandler("high", journal)};
  // Registered in reverse on purpose: if registration order counted, "high" would come first in
  // the journal.
  ASSERT_TRUE(engine_->AddEventHandler(&handlers[1]));
  ASSERT_TRUE(engine_->AddEventHandler(&handlers[0]));
  EXPECT_FALSE(engine_->AddEventHandler(&handlers[0])) << "at most once";
  ASSERT_TRUE(engine_->AddModule(new JournalModule("m2", journal)));
  ASSERT_TRUE(engine_->AddModule(new JournalModule("m1", journal)));
  journal.clear();

  engine_->BroadcastEvent(ConsoleEvent("hello"));
  EXPECT_EQ(journal, (std::vector<std::string>{"low got ConsoleEvent", "high got ConsoleEvent",
                                               "m2 got ConsoleEvent", "m1 got ConsoleEvent"}));
  // The event's type is on the stack only while its broadcast runs.
  EXPECT_TRUE(engine_->EventTypeStack().empty());

  // The engine belongs to the fixture and outlives this local array, so both handlers must be
  // taken off before the test returns.
  ASSERT_TRUE(engine_->RemoveEventHandler(&handlers[0]));
  EXPECT_FALSE(engine_->RemoveEventHandler(&handlers[0])) << "removing what is absent";
  ASSERT_TRUE(engine_->RemoveEventHandler(&handlers[1]));
}

TEST_F(TestEngine, BroadcastsNestAndPauseChangesAreAnnouncedOnce) {
  std::vector<std::string> journal;
  JournalHandler handler("h", journal);
  handler.NestOn(engine_.get());
  ASSERT_TRUE(engine_->AddEventHandler(&handler));

  engine_->SetPaused(true);
  // The handler gets the outer event, notes a depth of 1, and then receives the inner event before
  // the outer broadcast has returned.
  EXPECT_EQ(journal, (std::vector<std::string>{"h got SetPausedEvent", "h sees depth 1",
                                               "h got AfterRenderEvent"}));
  EXPECT_TRUE(engine_->IsPaused());
  journal.clear();
  engine_->SetPaused(true);
  EXPECT_TRUE(journal.empty()) << "an unchanged state broadcasts nothing";
  ASSERT_TRUE(engine_->RemoveEventHandler(&handler));
}

TEST_F(TestEngine, KeepsTheLastSignStatusText) {
  // No module or handler is registered here, so it is the engine itself that picks the text out of
  // the event.
  engine_->BroadcastEvent(SignStatusEvent("signed by test"));
  EXPECT_EQ(engine_->SignStatus(), "signed by test");
}

class SteppedTimer final : public EngineTimer {
 public:
  uint64_t Ticks() const override { return ticks; }
  // A million ticks per second, so 1000 ticks are one millisecond.
  uint64_t Frequency() const override { return 1000000; }
  // Moved by hand from the test, which makes the frame times exact and independent of the real
  // clock.
  uint64_t ticks = 5000000;
};

TEST_F(TestEngine, FrameTimeIsClampedAndAddsUp) {
  SteppedTimer timer;
  engine_->SetTimer(&timer);
  timer.ticks += 5000000;  // a stall of five seconds
  EXPECT_EQ(engine_->Frame(false, nullptr), 1);
  // Five seconds would be 5000 ms, but a frame counts for at most 200.
  EXPECT_DOUBLE_EQ(engine_->FrameTime(), 200.0);
  engine_->Frame(false, nullptr);  // the same tick
  // No tick has passed, yet the frame still counts for half a millisecond, so time moves on with
  // every frame.
  EXPECT_DOUBLE_EQ(engine_->FrameTime(), 0.5);
  timer.ticks += 16000;
  engine_->Frame(false, nullptr);
  EXPECT_DOUBLE_EQ(engine_->FrameTime(), 16.0);
  // The total adds up the clamped times, 200 + 0.5 + 16, and not the time that really passed.
  EXPECT_DOUBLE_EQ(engine_->TotalTime(), 216.5);
  EXPECT_EQ(engine_->Render(false, nullptr), 0) << "no target, nothing drawn";
  // The timer is a local object and the engine outlives it, so it is detached first.
  engine_->SetTimer(nullptr);
}

TEST_F(TestEngine, ARenderedFramePreparesEveryModuleBeforeTheAfterRenderEvent) {
  std::vector<std::string> journal;
  ASSERT_TRUE(engine_->AddModule(new JournalModule("m1", journal)));
  ASSERT_TRUE(engine_->AddModule(new JournalModule("m2", journal)));
  journal.clear();

  engine_->Frame(false, nullptr);
  EXPECT_TRUE(journal.empty()) << "without a target nothing is drawn or prepared";

  // The engine only asks whether a target was given.
  alignas(16) unsigned char storage[16] = {};
  RenderTarget* const target = reinterpret_cast<RenderTarget*>(storage);
  EXPECT_EQ(engine_->Render(false, target), 0);
  // Both modules finish preparing before the first of them receives the event; the two steps are
  // not interleaved module by module.
  EXPECT_EQ(journal,
            (std::vector<std::string>{"m1 prepared", "m2 prepared", "m1 got AfterRenderEvent",
                                      "m2 got AfterRenderEvent"}));
}

TEST_F(TestEngine, JobManagersRunJobsAndEndWithTheEngine) {
  struct Job final : CThreadJob {
    int32_t Run(int32_t argument) override { return argument + 7; }
  };
  CThreadManager* const managers[] = {engine_->JobManager(0), engine_->JobManager(1)};
  for (CThreadManager* manager : managers) {
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->Capacity(), Engine::kJobRingSize);
    JobTicket ticket = manager->Enqueue(std::make_unique<Job>());
    // Run adds 7 to its argument, so a result of 7 also shows that the job was called with 0.
    EXPECT_EQ(ticket.Wait(), 7);
  }
  EXPECT_EQ(engine_->JobManager(2), nullptr);
  // The managers are still asked for their state afterwards, so Done must end their threads
  // without destroying the manager objects.
  engine_->Done();
  for (CThreadManager* manager : managers) EXPECT_TRUE(manager->HasThreadEnded());
}

TEST_F(TestEngine, ChoiceEntriesTakeInternedTexts) {
  IStaticBuffer& buffer = *engine_->StaticBuffer();
  PropertyChoice plain{};
  // Given no buffer, Init uses that of the global engine, which is why the same call fails at the
  // end of this test.
  ASSERT_TRUE(VarEnumItem::Init(plain, "PC"));
  EXPECT_STREQ(plain.name, "PC");
  EXPECT_EQ(plain.name, buffer.Intern("PC")) << "interned: one address per text";
  EXPECT_EQ(plain.second, nullptr);

  PropertyChoice valued{};
  // The number is kept twice: as the integer in value and as its interned text in second.
  ASSERT_TRUE(VarEnumItem::InitWithValue(valued, "PS4", -45));
  EXPECT_EQ(valued.name, buffer.Intern("PS4"));
  EXPECT_STREQ(valued.second, "-45");
  EXPECT_TRUE(buffer.Contains(valued.second));
  EXPECT_EQ(valued.value, -45);

  PropertyChoice empty{};
  VarEnumItem::Init(empty, "", buffer);
  // An empty name is not null; it points to the buffer's own empty text.
  EXPECT_EQ(empty.name, buffer.EmptyText());

  // The buffer reference above belongs to this engine, so nothing after this line may use it.
  engine_.reset();
  PropertyChoice untouched{"kept", nullptr, 3};
  EXPECT_FALSE(VarEnumItem::Init(untouched, "PC")) << "no engine, no buffer";
  // A failing Init leaves the entry as it was.
  EXPECT_STREQ(untouched.name, "kept");
}

}  // namespace
}  // namespace zrn
