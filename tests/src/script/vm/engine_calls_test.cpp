// Calls from engine code into scripts, and the script-visible module calls.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "src/script/vm/script_calls.h"
#include "src/system/static_buffer.h"
#include "tests/src/script/vm/vm_fixture.h"

namespace zrn {
namespace {

struct EngineCallsTest : VmFixture {
  Class& NewDerivedClass(const char* name, Class& base) {
    auto* cls = new Class(module->Pool().Intern(name), module, module->NextTypeIndex(), &base, 16);
    module->AddType(cls);
    return *cls;
  }
};

TEST_F(EngineCallsTest, CallByNameRunsABaseOnlyMethodAndAnswersWithItsResultRecord) {
  Class& base = NewClass("Base");
  Class& derived = NewDerivedClass("Derived", base);
  Variable& ran = as.Int("ran", 0);
  FunctionRecord& greet =
      as.Function("Greet", {{"by", context.IntType()}}, {}, "addi by ran ran\n rts", &base);
  greet.result->type = context.VoidType()->TypeWord();
  // The derived table starts with the base's entries, as the compiler lays
  // it out, and shares the base's record.
  derived.AddFunction(&greet);
  Instance* instance = context.CreateClassInstance(derived, false);

  EXPECT_EQ(instance->CallByName("Greet", {5}), context.VoidRecord());
  EXPECT_EQ(ran.value.i, 5) << "the base's method ran on the derived instance";
  EXPECT_EQ(instance->CallByName("Missing", {1}), nullptr);
  EXPECT_EQ(instance->Call(7), nullptr) << "no method 7";
  EXPECT_EQ(ran.value.i, 5);
  EXPECT_EQ(context.CurrentThread()->state, kThreadMain) << "the entry's thread has ended";
  context.DeleteInstance(instance, false);
}

TEST_F(EngineCallsTest, ArgumentPacksConvertByTheParameterKind) {
  Variable& gi = as.Int("gi", 0);
  Variable& gf = as.Float("gf", 0);
  Variable& gv = as.Vector("gv", 0, 0, 0);
  Variable& gs = as.String("gs", "");
  FunctionRecord& take = as.Function("take",
                                     {{"i", context.IntType()},
                                      {"f", context.FloatType()},
                                      {"v", context.VectorType()},
                                      {"s", context.StringType()}},
                                     {}, "move i gi\n move f gf\n movev v gv\n moves s gs\n rts");
  take.result->type = context.FloatType()->TypeWord();
  take.flags |= kFuncReleaseLocals;
  const float xyz[3] = {1, 2, 3};

  struct Case {
    const char* what;
    ScriptArg i, f;
    int32_t wantInt;
    float wantFloat;
  };
  const Case cases[] = {
      {"int and float as given", 3, 2.5f, 3, 2.5f},
      {"a double narrowed", 3, 2.5, 3, 2.5f},
      {"an int for a float parameter is converted", 3, 4, 3, 4.0f},
      {"a float for an int parameter is truncated", 7.9f, 1.0f, 7, 1.0f},
      {"bool as int", true, 0.25f, 1, 0.25f},
  };
  for (const Case& c : cases) {
    ASSERT_NE(module->CallFunction("take", {c.i, c.f, ScriptArg::Vector(xyz), "text"}), nullptr);
    EXPECT_EQ(gi.value.i, c.wantInt) << c.what;
    EXPECT_EQ(gf.value.f, c.wantFloat) << c.what;
  }
  const auto* v = static_cast<const float*>(gv.value.p);
  EXPECT_EQ((std::vector<float>{v[0], v[1], v[2]}), (std::vector<float>{1, 2, 3}));
  EXPECT_STREQ(gs.value.text, "text");
  EXPECT_EQ(module->CallFunction("nothing", {1}), nullptr);
}

TEST_F(EngineCallsTest, ALiteralOfAnotherModuleIsCopiedOneOfTheCalleesOwnIsShared) {
  FunctionRecord& take = as.Function("take", {{"s", context.StringType()}}, {}, "rts");
  take.flags |= kFuncReleaseLocals;
  Variable& parameter = *take.locals[0];
  ScriptModule* other = context.CreateModule("Other", nullptr, 4096);
  const char* foreign = other->Pool().Intern("foreign");
  const char* own = module->Pool().Intern("own");

  module->CallFunction("take", {foreign});
  EXPECT_STREQ(parameter.value.text, "foreign");
  EXPECT_NE(parameter.value.text, foreign) << "another module's literal may go with its module";
  EXPECT_TRUE(context.IsHeapText(parameter.value.text));

  module->CallFunction("take", {own});
  EXPECT_EQ(parameter.value.text, own);
  other->ReleaseRef();
}

TEST_F(EngineCallsTest, StrongReferenceParametersHoldTheTrackerAndArraysStayTheirOwn) {
  ManagedTestClass& cls = NewManagedClass("Thing");
  FunctionRecord& take =
      as.Function("take", {{"p", &cls}, {"list", context.IntType(), 0, 3}}, {}, "rts");
  take.flags |= kFuncReleaseLocals;
  Variable& parameter = *take.locals[0];
  ASSERT_TRUE(VarType::IsStrongClassRef(parameter));
  void* const ownStorage = take.locals[1]->value.p;
  int32_t callerArray[3] = {4, 5, 6};

  auto* thing = static_cast<ManagedInstance*>(context.CreateClassInstance(cls, false));
  module->CallFunction("take", {static_cast<Instance*>(thing),
                                ScriptArg::Raw(reinterpret_cast<uintptr_t>(callerArray))});
  WeakPtrTracker* tracker = thing->Tracker();
  ASSERT_NE(tracker, nullptr);
  EXPECT_EQ(parameter.value.p, tracker);
  const int32_t held = tracker->Count();
  EXPECT_EQ(take.locals[1]->value.p, ownStorage)
      << "the array parameter gets its own storage back after the call";

  module->CallFunction("take", {nullptr});
  EXPECT_EQ(parameter.value.p, nullptr);
  EXPECT_EQ(tracker->Count(), held - 1) << "the parameter let go of the tracker";
  context.DeleteInstance(thing, false);
}

TEST_F(EngineCallsTest, WaitingFunctionsGoOnLaterOrAreRefusedBySynchronousCalls) {
  as.Float("t", 100);
  Variable& step = as.Int("step", 0);
  FunctionRecord& sleeper =
      as.Function("sleeper", {}, {}, "imove 1 step\n wait t\n imove 2 step\n rts");
  sleeper.result->type = context.VoidType()->TypeWord();

  EXPECT_EQ(module->CallTFunction("sleeper"), context.VoidRecord());
  EXPECT_EQ(step.value.i, 1) << "returned at the wait";
  ASSERT_NE(context.SuspendedThreads(), nullptr);
  context.ProcessThreads(100, nullptr);
  EXPECT_EQ(step.value.i, 2) << "the rest ran in a later frame";

  step.value.i = 0;
  module->CallFunction("sleeper");
  EXPECT_STREQ(context.LastError(), "Cannot stop main thread");
  EXPECT_EQ(step.value.i, 1);
  EXPECT_EQ(context.SuspendedThreads(), nullptr);

  step.value.i = 0;
  const int32_t index = module->FindFunctionIndex("sleeper");
  module->CallGlobalByIndex(index, true);
  EXPECT_NE(context.SuspendedThreads(), nullptr) << "may wait with the flag";
  context.ProcessThreads(100, nullptr);
  module->CallGlobalByIndex(index, false);
  EXPECT_STREQ(context.LastError(), "Cannot stop main thread");
}

struct ScopeRecorder {
  std::vector<std::string> opened;
  int depth = 0;
  static void Hook(const char* tag, const char* description, bool begin, void* user) {
    auto* recorder = static_cast<ScopeRecorder*>(user);
    if (begin) recorder->opened.push_back(std::string(tag) + " " + description);
    recorder->depth += begin ? 1 : -1;
  }
};

TEST_F(EngineCallsTest, EntriesOpenTheirProfilerScopeAndCallGlobalWithArgsNeedsAnInstance) {
  ScopeRecorder recorder;
  context.SetProfilerScopeHook(&ScopeRecorder::Hook, &recorder);
  Class& cls = NewClass("Actor");
  Variable& hits = as.Int("hits", 0);
  as.Function("Hit", {}, {}, "inc hits\n rts", &cls);
  as.Function("global", {}, {}, "inc hits\n rts");
  Instance* actor = context.CreateClassInstance(cls, false);

  actor->CallByName("Hit");
  module->CallFunction("global");
  module->CallTFunction("global");
  EXPECT_EQ(recorder.opened,
            (std::vector<std::string>{"SCRIPTEXECUTE zrn::Instance::Call",
                                      "SCRIPTEXECUTE zrn::ScriptModule::CallFunction",
                                      "SCRIPTEXECUTE zrn::ScriptModule::CallTFunction"}));
  EXPECT_EQ(recorder.depth, 0);
  EXPECT_EQ(hits.value.i, 3);

  Instance* holder = actor;
  EXPECT_FALSE(module->CallGlobalWithArgs(1, &holder));
  EXPECT_EQ(hits.value.i, 4);
  holder = nullptr;
  module->CallGlobalWithArgs(1, &holder);
  EXPECT_STREQ(context.LastError(), "NULL pointer to instance");
  EXPECT_EQ(hits.value.i, 4);
  context.DeleteInstance(actor, false);
}

TEST_F(EngineCallsTest, NewInstanceVarArgsGivesTheArgumentsToTheNearestConstructor) {
  Class& base = NewClass("Shape");
  Class& derived = NewDerivedClass("Circle", base);
  Variable& order = as.Int("order", 0);
  Variable& radius = as.Float("radius", 0);
  Variable& baseSaw = as.Int("baseSaw", 0);
  FunctionRecord& baseCtor =
      as.Function("Shape", {}, {}, "move order baseSaw\n inc order\n rts", &base);
  base.SetConstructor(base.LocalFunctionIndex("Shape"));
  (void)baseCtor;
  as.Function("Circle", {{"r", context.FloatType()}}, {}, "move r radius\n inc order\n rts",
              &derived);
  derived.SetConstructor(derived.LocalFunctionIndex("Circle"));

  Instance* circle = context.NewInstanceVarArgs(derived, {2.5});
  ASSERT_NE(circle, nullptr);
  EXPECT_EQ(radius.value.f, 2.5f);
  EXPECT_EQ(baseSaw.value.i, 0) << "the base's constructor ran first";
  EXPECT_EQ(order.value.i, 2);
  context.DeleteInstance(circle, false);
}

TEST_F(EngineCallsTest, CallsFromTwoEngineThreadsAreSerialisedByTheContextLock) {
  context.SetProfilerScopeHook([](const char*, const char*, bool, void*) {}, nullptr);
  Variable& total = as.Int("total", 0);
  as.Function("bump", {{"by", context.IntType()}}, {}, "addi by total total\n rts");
  constexpr int kCalls = 2000;
  auto caller = [&] {
    for (int n = 0; n < kCalls; ++n) module->CallFunction("bump", {1});
  };
  std::thread first(caller);
  std::thread second(caller);
  first.join();
  second.join();
  EXPECT_EQ(total.value.i, 2 * kCalls);
}

// The module object as scripts see it: a "ScriptModule" class whose methods
// are the three internal natives.
struct ModuleCallsTest : EngineCallsTest {
  Class& moduleClass = NewClass("ScriptModule");
  Variable& mod = Ref("mod", moduleClass);
  Variable& none = Ref("none", moduleClass);
  Variable& name = as.String("name", "target");

  ModuleCallsTest() {
    Declare("Call", ScriptModuleCall,
            {{"obj", context.RootClass()},
             {"name", context.StringType()},
             {"value", context.IntType()}});
    Declare("CallFunction", ScriptModuleCallFunction,
            {{"obj", context.RootClass()},
             {"name", context.StringType()},
             {"result", context.IntType()},
             {"value", context.IntType()}});
    Declare("CallFunctionParams", ScriptModuleCallFunctionParams,
            {{"obj", context.RootClass()},
             {"name", context.StringType()},
             {"result", context.IntType()},
             {"params", context.RootClass()}});
    module->SetClass(&moduleClass);
    mod.value.p = module;
  }
  ~ModuleCallsTest() override { module->SetClass(nullptr); }

  FunctionRecord& Declare(const char* method, ScriptContext::InternalMethod handler,
                          const std::vector<test::Decl>& params) {
    FunctionRecord& f = as.Declare(method, params, {}, &moduleClass, kFuncInternal);
    f.code = reinterpret_cast<void*>(handler);
    return f;
  }
  int32_t Found(const char* method) {
    return moduleClass.Functions()[static_cast<size_t>(moduleClass.FindFunctionIndex(method))]
        ->result->value.i;
  }
};

TEST_F(ModuleCallsTest, CallCopiesAValueOnlyOfTheFirstParametersKind) {
  Variable& got = as.Int("got", 0);
  FunctionRecord& target =
      as.Function("target", {{"n", context.IntType()}}, {}, "move n got\n rts");
  target.locals[0]->value.i = 41;
  as.Int("seven", 7);
  as.Float("half", 0.5f);
  as.String("other", "nobody");

  struct Case {
    const char* listing;
    int32_t want;
    int32_t found;
  };
  const Case cases[] = {
      {"icall mod:Call none name seven\n rts", 7, 1},
      {"icall mod:Call none name half\n rts", 7, 1},  // a float leaves the parameter
      {"icall mod:Call none other seven\n rts", 7, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    got.value.i = 0;
    FunctionRecord& f = as.Function(("f" + std::to_string(n++)).c_str(), {}, {}, c.listing);
    EXPECT_EQ(Run(f), "") << c.listing;
    EXPECT_EQ(got.value.i, c.found != 0 ? c.want : 0) << c.listing;
    EXPECT_EQ(Found("Call"), c.found) << c.listing;
  }
}

TEST_F(ModuleCallsTest, CallFunctionRunsOnTheCallersThreadAndCopiesTheResult) {
  Class& cls = NewClass("Doubler");
  FunctionRecord& twice = as.Declare("target", {{"n", context.IntType()}}, {}, &cls);
  as.Bind("twiceResult", *twice.result);
  as.Define(twice, "addi n n twiceResult\n rts");
  Instance* doubler = context.CreateClassInstance(cls, false);
  Ref("obj", cls).value.p = doubler;
  Variable& out = as.Int("out", 0);
  as.Int("nine", 9);
  FunctionRecord& f = as.Function("f", {}, {}, "icall mod:CallFunction obj name out nine\n rts");
  EXPECT_EQ(Run(f), "");
  EXPECT_EQ(out.value.i, 18);
  EXPECT_EQ(Found("CallFunction"), 1);

  as.Float("t", 1);
  as.Function("target", {}, {}, "wait t\n rts");
  FunctionRecord& g = as.Function("g", {}, {}, "icall mod:CallFunction none name out nine\n rts");
  EXPECT_EQ(Run(g), "Cannot stop main thread") << "a nested run may not wait";
  context.DeleteInstance(doubler, false);
}

TEST_F(ModuleCallsTest, CallFunctionParamsTakesTheMembersInOrder) {
  Class& pack = NewClass("Pack");
  MemberVariable* a = Member(pack, context.IntType(), 0, 1, "a");
  MemberVariable* b = Member(pack, context.IntType(), 0, 1, "b");
  Instance* params = context.CreateClassInstance(pack, false);
  *static_cast<int32_t*>(ScriptContext::GetVarPtrAtOffset(*params, a->offset * 4u)) = 30;
  *static_cast<int32_t*>(ScriptContext::GetVarPtrAtOffset(*params, b->offset * 4u)) = 12;
  Ref("pack", pack).value.p = params;
  FunctionRecord& target =
      as.Declare("target", {{"x", context.IntType()}, {"y", context.IntType()}}, {});
  as.Bind("targetResult", *target.result);
  as.Define(target, "subi x y targetResult\n rts");
  Variable& out = as.Int("out", 0);
  FunctionRecord& f =
      as.Function("f", {}, {}, "icall mod:CallFunctionParams none name out pack\n rts");
  EXPECT_EQ(Run(f), "");
  EXPECT_EQ(out.value.i, 18);
  context.DeleteInstance(params, false);
}

}  // namespace
}  // namespace zrn
