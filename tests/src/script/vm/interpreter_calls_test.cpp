#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/src/script/vm/vm_fixture.h"

namespace zrn {
namespace {

TEST_F(VmFixture, ReturnToBaseDepthEndsExecutionEvenWithCodeAfterIt) {
  Variable& r = as.Int("r", 0);
  Variable& after = as.Int("after", 0);
  as.Function("inner", {}, {}, "inc r\n rts\n imove 9 r\n rts");
  FunctionRecord& outer = as.Function("outer", {}, {}, R"(
      call inner
      inc after
      rts
      imove 9 after
      rts)");
  EXPECT_EQ(Run(outer), "");
  EXPECT_EQ(r.value.i, 1);
  EXPECT_EQ(after.value.i, 1);
}

TEST_F(VmFixture, FunctionWithoutCodeRunsNothingAndRaisesNothing) {
  as.Declare("undefined", {});
  Variable& r = as.Int("r", 0);
  FunctionRecord& f = as.Function("f", {}, {}, "call undefined\n imove 1 r\n rts");
  EXPECT_EQ(Run(f), "");
  EXPECT_EQ(r.value.i, 1);
}

TEST_F(VmFixture, HundredAndTwentySevenFramesRunAndTheNextOverflows) {
  struct Case {
    int32_t limit;
    const char* error;
    int32_t reached;
  };
  const Case cases[] = {{127, "", 127}, {128, "Stack overflow", 127}};
  Variable& depth = as.Int("depth", 0);
  Variable& limit = as.Int("limit", 0);
  FunctionRecord& f = as.Declare("recurse", {});
  as.Define(f, R"(
      inc depth
      cmpi limit depth
      beq done
      call recurse
  done:
      rts)");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    depth.value.i = 0;
    limit.value.i = c.limit;
    EXPECT_EQ(Run(f), c.error);
    EXPECT_EQ(depth.value.i, c.reached);
  }
}

TEST_F(VmFixture, SavedRegistersSurviveCallsWholeAndTheirCopiesAreFreedOnce) {
  Variable& text = context.Register('s', 0);
  context.AssignString("saved text", &text.value.text, true);
  Variable& wide = context.Register('m', 0);
  wide.value.raw = 0x1122334455667788ull;
  Variable& vec = context.Register('v', 0);
  static_cast<float*>(vec.value.p)[1] = 4.5f;
  as.String("x", "x");
  as.Function("clobber", {}, {}, R"(
      adds x x @s00
      imove 5 @m00
      imove 0.0 @f00
      itv @f00 @v00 #1
      rts)");
  FunctionRecord& f = as.Function("f", {}, {}, "call clobber regs=m1f1s1v1\n rts");
  const uint32_t before = FreeListTotal();
  EXPECT_EQ(Run(f), "");
  EXPECT_STREQ(text.value.text, "saved text");
  EXPECT_EQ(wide.value.raw, 0x1122334455667788ull);
  EXPECT_EQ(static_cast<float*>(vec.value.p)[1], 4.5f);
  EXPECT_EQ(FreeListTotal(), before + 1) << "the one saved copy went back once";
}

TEST_F(VmFixture, ThreadStoppedByAnErrorFreesEverySavedCopyOnce) {
  context.AssignString("first", &context.Register('s', 0).value.text, true);
  context.AssignString("second", &context.Register('s', 1).value.text, true);
  context.Register('m', 1).value.p = context.IntType();  // a typename value
  as.Int("zero", 0);
  as.Int("r", 0);
  as.String("pooled", "pooled");
  FunctionRecord& failing = as.Function("failing", {{"p", context.StringType()}}, {}, R"(
      divi r zero r
      rts)",
                                        nullptr, kFuncScript | kFuncReleaseLocals);
  (void)failing;
  Variable& heapArgument = as.Global("arg", context.StringType());
  context.AssignString("argument copy", &heapArgument.value.text, true);
  FunctionRecord& f = as.Function("f", {}, {}, R"(
      pushs arg #1
      call failing arg regs=m2c1s2
      rts)");
  const uint32_t before = FreeListTotal();
  EXPECT_EQ(Run(f), "Division by zero");
  // Two saved registers, the pushed copy and the parameter's copy; the
  // saved ints, a typename among them, take 8 bytes each in the walk.
  EXPECT_EQ(FreeListTotal(), before + 4);
}

TEST_F(VmFixture, NotnullParameterGivenNullStopsTheCall) {
  Class& cls = NewClass("Thing");
  Ref("nothing", cls);
  Variable& ran = as.Int("ran", 0);
  as.Function("needs", {{"p", &cls, kVarNotnull}}, {}, "inc ran\n rts");
  FunctionRecord& f = as.Function("f", {}, {}, "call needs nothing\n inc ran\n rts");
  EXPECT_EQ(Run(f), "NULL pointer to instance");
  EXPECT_EQ(ran.value.i, 0);
}

// The thread depth seen by the destructor of a deleted instance.
int32_t gDepthInDestructor = -1;
void RecordDepth(void**, Variable*) {
  gDepthInDestructor = ScriptContext::Current()->CurrentThread()->depth;
}

TEST_F(VmFixture, DeletingThisUnwindsTheInstancesFramesBeforeReleasingIt) {
  Class& cls = NewClass("Doomed");
  Variable& obj = Ref("obj", cls);
  Variable& after = as.Int("after", 0);
  Variable& r = as.Int("r", 0);
  FunctionRecord& probe = as.Declare("probe", {}, {}, nullptr, kFuncInternal);
  probe.code = reinterpret_cast<void*>(&RecordDepth);
  FunctionRecord& destructor = as.Function("~Doomed", {}, {}, "icall.f probe\n rts", &cls);
  cls.SetDestructor(cls.LocalFunctionIndex("~Doomed"));
  (void)destructor;
  as.Function("Inner", {}, {}, "delete obj\n imove 7 after\n rts", &cls);
  as.Function("Outer", {}, {}, "call this:Inner\n imove 8 after\n rts", &cls);
  FunctionRecord& main = as.Function("main", {}, {}, "call obj:Outer\n imove 1 r\n rts");
  Instance* instance = context.CreateClassInstance(cls, false);
  obj.value.p = instance;
  gDepthInDestructor = -1;
  EXPECT_EQ(Run(main), "");
  EXPECT_EQ(after.value.i, 0) << "neither method went on after the delete";
  EXPECT_EQ(r.value.i, 1);
  EXPECT_EQ(gDepthInDestructor, 2) << "main and the destructor only";
  EXPECT_EQ(obj.value.p, nullptr);
  EXPECT_FALSE(context.IsLiveInstance(instance));
}

TEST_F(VmFixture, DeleteOfPointerThatIsNoLiveInstanceTouchesNothing) {
  Class& cls = NewClass("Thing");
  Variable& first = Ref("first", cls);
  Variable& second = Ref("second", cls);
  Instance* instance = context.CreateClassInstance(cls, false);
  first.value.p = instance;
  second.value.p = instance;
  FunctionRecord& twice = as.Function("twice", {}, {}, "delete first\n delete second\n rts");
  EXPECT_EQ(Run(twice), "Suspicious instance size upon delete.\nProbably not valid pointer!");
  EXPECT_EQ(first.value.p, nullptr);
  EXPECT_EQ(second.value.p, instance) << "the stale reference is left as it was";
  second.value.p = nullptr;
}

std::vector<int32_t> gHandled;
void GlobalHandler(void** arguments, Variable*) {
  gHandled.push_back(*static_cast<int32_t*>(arguments[0]));
}
void MethodHandler(Instance* instance, void** arguments, Variable*) {
  gHandled.push_back(instance != nullptr ? 1000 + *static_cast<int32_t*>(arguments[0]) : -1);
}

TEST_F(VmFixture, InternalNativesReceiveArgumentAddressesInEveryForm) {
  Class& cls = NewClass("Native");
  Instance* instance = context.CreateClassInstance(cls, false);
  Ref("obj", cls).value.p = instance;
  as.Int("a", 5);
  FunctionRecord& global =
      as.Declare("global", {{"n", context.IntType()}}, {}, nullptr, kFuncInternal);
  global.code = reinterpret_cast<void*>(&GlobalHandler);
  FunctionRecord& method =
      as.Declare("method", {{"n", context.IntType()}}, {}, &cls, kFuncInternal);
  method.code = reinterpret_cast<void*>(&MethodHandler);
  FunctionRecord& f = as.Function("f", {}, {}, R"(
      icall.f global a
      icall global 6
      icall obj:method a
      rts)");
  gHandled.clear();
  EXPECT_EQ(Run(f), "");
  EXPECT_EQ(gHandled, (std::vector<int32_t>{5, 6, 1005}));
  instance->Release();
}

struct NativeCall {
  bool method;
  bool managed;
  void* instanceValue;
  int32_t firstArgument;
};
std::vector<NativeCall> gNativeCalls;
void RecordNativeCall(ScriptContext&, ScriptModule& module, ScriptThread&, CallFrame&,
                      const CallSiteRecord&, void* instanceValue, const uint16_t* operands,
                      bool method, bool managed) {
  const OperandRecord& first = module.Operands()[operands[0]];
  gNativeCalls.push_back(
      {method, managed, instanceValue, static_cast<Variable*>(first.base)->value.i});
}

TEST_F(VmFixture, NativeCallsGoThroughTheHookOrReportFunctionNotLinked) {
  Class& cls = NewClass("Native");
  Instance* instance = context.CreateClassInstance(cls, false);
  Ref("obj", cls).value.p = instance;
  as.Int("a", 4);
  Variable& r = as.Int("r", 0);
  as.Declare("global", {{"n", context.IntType()}}, {}, nullptr, kFuncNative);
  as.Declare("method", {{"n", context.IntType()}}, {}, &cls, kFuncNative);
  FunctionRecord& f = as.Function("f", {}, {}, R"(
      ncall global a
      ncalli obj:method a
      imove 1 r
      rts)");
  EXPECT_EQ(Run(f), "Function not linked");
  EXPECT_EQ(r.value.i, 0);

  context.SetNativeCallHook(&RecordNativeCall);
  gNativeCalls.clear();
  EXPECT_EQ(Run(f), "");
  EXPECT_EQ(r.value.i, 1);
  ASSERT_EQ(gNativeCalls.size(), 2u);
  EXPECT_FALSE(gNativeCalls[0].method);
  EXPECT_EQ(gNativeCalls[0].firstArgument, 4);
  EXPECT_TRUE(gNativeCalls[1].method);
  EXPECT_EQ(gNativeCalls[1].instanceValue, instance);
  context.SetNativeCallHook(nullptr);
  instance->Release();
}

TEST_F(VmFixture, NewPassesAnyNumberOfArgumentsAndAbandonsOnMissingOnes) {
  Class& cls = NewClass("Wide");
  Class& holder = NewClass("Holder");
  Member(holder, context.IntType(), 0, 1, "x");
  Ref("missing", holder);
  std::vector<test::Decl> params;
  std::vector<std::string> names;
  for (int n = 0; n < 18; ++n) names.push_back("p" + std::to_string(n));
  for (const std::string& name : names) params.push_back({name.c_str(), context.IntType()});
  Variable& total = as.Int("total", 0);
  as.Function("Wide", params, {}, "addi p0 p17 total\n rts", &cls);
  cls.SetConstructor(cls.LocalFunctionIndex("Wide"));
  Variable& made = Ref("made", cls);
  std::string create = "new Wide made";
  for (int n = 0; n < 18; ++n) create += " " + std::to_string(n + 1);
  FunctionRecord& f = as.Function("f", {}, {}, (create + "\n rts").c_str());
  EXPECT_EQ(Run(f), "");
  EXPECT_EQ(total.value.i, 19);
  ASSERT_NE(made.value.p, nullptr);
  static_cast<Instance*>(made.value.p)->Release();
  made.value.p = nullptr;

  const size_t live = context.LiveInstanceCount();
  std::string abandoned = "new Wide made missing.x";
  for (int n = 1; n < 18; ++n) abandoned += " 1";
  FunctionRecord& g = as.Function("g", {}, {}, (abandoned + "\n rts").c_str());
  EXPECT_EQ(Run(g), "");
  EXPECT_EQ(made.value.p, nullptr);
  EXPECT_EQ(context.LiveInstanceCount(), live);
}

TEST_F(VmFixture, CallSiteTableHoldsAtMost8192Sites) {
  CallSiteRecord site;
  site.module = module;
  int32_t last = 0;
  for (uint32_t n = 0; n < kMaxCallSites; ++n) last = module->AddCallSite(site);
  EXPECT_EQ(last, 8191);
  EXPECT_EQ(module->AddCallSite(site), -1);
}

TEST_F(VmFixture, GrowingTheOperandTableKeepsDirectAndMemberOperandsResolving) {
  Class& cls = NewClass("Holder");
  Member(cls, context.IntType(), 0, 1, "x");
  Instance* instance = context.CreateClassInstance(cls, false);
  Ref("obj", cls).value.p = instance;
  Variable& r = as.Int("r", 0);
  as.Operand("r");
  // The member operand made by the next listing is the one that grows the table.
  while (module->Operands().Size() < OperandTable::kInitialRoom) module->Operands().AddDirect(r);
  FunctionRecord& f = as.Function("f", {}, {}, "imove 3 obj.x\n move obj.x r\n rts");
  EXPECT_GT(module->Operands().Size(), OperandTable::kInitialRoom);
  EXPECT_EQ(Run(f), "");
  EXPECT_EQ(r.value.i, 3);
  instance->Release();
}

}  // namespace
}  // namespace zrn
