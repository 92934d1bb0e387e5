#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/src/script/support/compiler_fixture.h"

namespace zrn {
namespace {

using test::CompilerFixture;

using EmitterTest = CompilerFixture;

TEST_F(EmitterTest, InstructionSizesRoundUpToEightBytes) {
  struct Case {
    uint8_t opcode;
    uint32_t extra;
    uint32_t size;
  };
  const Case cases[] = {
      {kOpRts, 0, 8},  {kOpJump, 0, 8},  {kOpMove, 0, 16}, {kOpCall, 12, 24},
      {kOpNew, 0, 32}, {kOpAddi, 0, 16}, {kOpPush, 0, 8},  {kOpImove, 0, 16},
      {kOpWait, 0, 8}, {kOpCall, 0, 8},  {kOpCall, 1, 16},
  };
  for (const Case& c : cases) {
    state.ResetFunction();
    uint32_t* const instruction = compiler.Emit(state, c.opcode, c.extra);
    ASSERT_NE(instruction, nullptr) << int(c.opcode);
    EXPECT_EQ(InstructionOpcode(*instruction), c.opcode);
    EXPECT_EQ(InstructionLength(*instruction), c.size) << int(c.opcode) << "+" << c.extra;
    EXPECT_EQ(InstructionImm(*instruction), 0);
    EXPECT_EQ(state.writePosition, c.size);
  }
  EXPECT_EQ(compiler.Emit(state, kOpNop, 0), nullptr);
  EXPECT_EQ(ScriptCompiler::OpcodeBaseSize(kOpSkip8), 0u);
  EXPECT_EQ(ScriptCompiler::OpcodeBaseSize(kOpPairNone), 0u);
}

TEST_F(EmitterTest, CodeBufferEndsExactlyAt64KiB) {
  // 4,095 instructions of 16 bytes leave 16 bytes: one more fits, the next
  // byte does not.
  for (int i = 0; i < 4095; ++i) ASSERT_NE(compiler.Emit(state, kOpMove, 0), nullptr);
  ASSERT_NE(compiler.Emit(state, kOpAddi, 0), nullptr);
  EXPECT_EQ(state.writePosition, 65536u);
  EXPECT_TRUE(messages.errors.empty());
  EXPECT_EQ(compiler.Emit(state, kOpRts, 0), nullptr);
  EXPECT_TRUE(Reported("Too much instructions per function"));
  EXPECT_EQ(state.writePosition, 65536u);

  state.ResetFunction();
  for (int i = 0; i < 4095; ++i) ASSERT_NE(compiler.Emit(state, kOpMove, 0), nullptr);
  messages.errors.clear();
  EXPECT_EQ(compiler.Emit(state, kOpAddi, 1), nullptr);
  EXPECT_TRUE(Reported("Too much instructions per function"));
}

TEST_F(EmitterTest, PendingLineGivesOneEntryAndDebugLeavesIt) {
  const CParserLine line{0, 0, 12, 0};
  state.pendingLine = &line;
  ASSERT_NE(compiler.Emit(state, kOpDebug, 0), nullptr);
  EXPECT_TRUE(state.lineEntries.empty());
  EXPECT_EQ(state.pendingLine, &line);
  ASSERT_NE(compiler.Emit(state, kOpMove, 0), nullptr);
  ASSERT_NE(compiler.Emit(state, kOpAddi, 0), nullptr);
  ASSERT_EQ(state.lineEntries.size(), 1u);
  EXPECT_EQ(state.lineEntries[0].line, 12);
  EXPECT_EQ(state.lineEntries[0].codeOffset, 8u);  // after the debug instruction

  compiler.SetKeepDebugInfo(false);
  state.pendingLine = &line;
  ASSERT_NE(compiler.Emit(state, kOpMove, 0), nullptr);
  EXPECT_EQ(state.lineEntries.size(), 1u);
  EXPECT_EQ(state.pendingLine, nullptr);
}

TEST_F(EmitterTest, LineEntriesShareFileIndexesByName) {
  const std::string a = "a.c";
  const std::string aCopy = "a.c";
  compiler.AddLineEntry(state, a.c_str(), 1, 0);
  compiler.AddLineEntry(state, "b.c", 2, 8);
  compiler.AddLineEntry(state, aCopy.c_str(), 3, 16);
  ASSERT_EQ(state.lineEntries.size(), 3u);
  EXPECT_EQ(state.lineEntries[0].fileIndex, 0);
  EXPECT_EQ(state.lineEntries[1].fileIndex, 1);
  EXPECT_EQ(state.lineEntries[2].fileIndex, 0);
  EXPECT_EQ(compiler.SourceFiles(), (std::vector<std::string>{"a.c", "b.c"}));
}

TEST_F(EmitterTest, RtsIsRememberedByFunctionAndSwitchScopes) {
  ScopeRecord* const function = compiler.PushScope(state, kScopeFunction);
  uint32_t* const first = compiler.Emit(state, kOpRts, 0);
  EXPECT_EQ(function->lastRts, first);
  ScopeRecord* const loop = compiler.PushScope(state, kScopeLoop);
  compiler.Emit(state, kOpRts, 0);
  EXPECT_EQ(loop->lastRts, nullptr);
  EXPECT_EQ(function->lastRts, first);
}

using BookkeepingTest = CompilerFixture;

TEST_F(BookkeepingTest, SeventeenthConditionJumpIsTooComplex) {
  ScopeRecord* const scope = compiler.PushScope(state, kScopeCondition);
  uint32_t jump = 0;
  for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(compiler.AddConditionJump(*scope, 1, &jump), i);
  EXPECT_TRUE(ScriptCompiler::CompileSucceeded());
  EXPECT_EQ(compiler.AddConditionJump(*scope, 1, &jump), 0u);
  EXPECT_TRUE(Reported("Formula too complex"));
  EXPECT_FALSE(ScriptCompiler::CompileSucceeded());
  // The other exit keeps its own room.
  EXPECT_EQ(compiler.AddConditionJump(*scope, 0, &jump), 0u);
  EXPECT_EQ(scope->conditionCount[0], 1u);
}

TEST_F(BookkeepingTest, TwoHundredFiftySeventhBreakIsRefused) {
  ScopeRecord* const loop = compiler.PushScope(state, kScopeLoop);
  uint32_t jump = 0;
  for (int i = 0; i < 256; ++i) ASSERT_TRUE(compiler.AddBreak(state, *loop, &jump));
  EXPECT_TRUE(ScriptCompiler::CompileSucceeded());
  EXPECT_FALSE(compiler.AddBreak(state, *loop, &jump));
  EXPECT_TRUE(Reported("Too much breaks per scope"));
  EXPECT_FALSE(ScriptCompiler::CompileSucceeded());
  EXPECT_EQ(loop->breakCount, 256u);
}

TEST_F(BookkeepingTest, ScopesNestAndAreFoundByKind) {
  EXPECT_EQ(compiler.FindScope(state, kScopeBase), nullptr);
  ScopeRecord* const function = compiler.PushScope(state, kScopeFunction);
  ScopeRecord* const loop = compiler.PushScope(state, kScopeLoop);
  ScopeRecord* const block = compiler.PushScope(state, kScopeBlock);
  ScopeRecord* const swtch = compiler.PushScope(state, kScopeSwitch);
  compiler.PushScope(state, kScopeCondition);
  EXPECT_EQ(compiler.FindScope(state, kScopeBase), swtch);
  EXPECT_EQ(compiler.FindScope(state, kScopeLoop), loop);
  EXPECT_EQ(compiler.FindScope(state, kScopeBlock), block);
  EXPECT_EQ(compiler.FindScope(state, kScopeFunction), function);
  EXPECT_EQ(compiler.FindScope(state, kScopeClass), nullptr);
}

TEST_F(BookkeepingTest, NestingBeyondTheScopeStackIsRefused) {
  for (uint32_t i = 1; i < FunctionCompileState::kMaxScopes; ++i) {
    ASSERT_NE(compiler.PushScope(state, kScopeBlock), nullptr) << i;
  }
  EXPECT_TRUE(messages.errors.empty());
  EXPECT_EQ(compiler.PushScope(state, kScopeBlock), nullptr);
  EXPECT_TRUE(Reported("Too much nested scopes"));
  EXPECT_EQ(state.scopeDepth, FunctionCompileState::kMaxScopes - 1);
}

TEST_F(BookkeepingTest, KeywordCodes) {
  EXPECT_EQ(compiler.KeywordCode("if"), 1);
  EXPECT_EQ(compiler.KeywordCode("else"), 2);
  EXPECT_EQ(compiler.KeywordCode("typedef"), 18);
  EXPECT_EQ(compiler.KeywordCode("Sleep"), 22);
  EXPECT_EQ(compiler.KeywordCode("sleep"), 0);
  EXPECT_EQ(compiler.KeywordCode("foreach"), 0);
  EXPECT_EQ(compiler.OptimisationLevel(), 9);
}

TEST_F(BookkeepingTest, MemberReferenceTableIsBounded) {
  Class* const cls = context.DeclareClass("Holder", nullptr, 0, 16);
  MemberVariable* const member = static_cast<MemberVariable*>(
      compiler.CreateVariable(state, "field", *context.IntType(), 0, nullptr, cls, 1));
  ASSERT_NE(member, nullptr);
  for (uint32_t i = 0; i < FunctionCompileState::kMaxMemberReferences; ++i) {
    ASSERT_NE(compiler.MakeMemberReference(state, *cls, *member, context.This()), nullptr);
  }
  EXPECT_EQ(compiler.MakeMemberReference(state, *cls, *member, context.This()), nullptr);
  EXPECT_TRUE(Reported("Too much variable references per function"));
  state.ResetFunction();
  EXPECT_NE(compiler.MakeMemberReference(state, *cls, *member, context.This()), nullptr);
}

using OperandTest = CompilerFixture;

TEST_F(OperandTest, SameVariableGivesSameOperand) {
  Variable* const global =
      compiler.CreateVariable(state, "g", *context.IntType(), 0, nullptr, nullptr, 1);
  Variable* const other =
      compiler.CreateVariable(state, "h", *context.IntType(), 0, nullptr, nullptr, 1);
  ASSERT_NE(global, nullptr);
  const uint16_t first = compiler.OperandIndex(state, global);
  EXPECT_NE(first, 0);
  EXPECT_EQ(compiler.OperandIndex(state, global), first);
  EXPECT_NE(compiler.OperandIndex(state, other), first);
  EXPECT_EQ(compiler.OperandIndex(state, nullptr), 0);
  const OperandRecord& record = context.Operands()[first];
  EXPECT_EQ(record.base, global);
  EXPECT_EQ(record.location, &record.base);
}

TEST_F(OperandTest, LocalsAreAddressedBySlotAndMembersThroughTheirInstance) {
  FunctionRecord* const function = compiler.CreateFunction(state, "Work", kFuncScript, nullptr);
  ASSERT_NE(function, nullptr);
  state.function = function;
  compiler.PushScope(state, kScopeFunction);
  Variable* const first =
      compiler.CreateVariable(state, "a", *context.IntType(), 0, function, nullptr, 1);
  Variable* const second =
      compiler.CreateVariable(state, "b", *context.FloatType(), 0, function, nullptr, 1);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first->flags & kVarLocal, 0);
  const OperandRecord& local = context.Operands()[compiler.OperandIndex(state, second)];
  EXPECT_EQ(local.location, context.CurrentLocalsLocation());
  EXPECT_EQ(local.slot, 1);
  EXPECT_EQ(local.base, nullptr);

  // A value-type out parameter is read through its own record.
  Variable* const out =
      compiler.CreateVariable(state, "o", *context.IntType(), kVarOut, function, nullptr, 1);
  EXPECT_EQ(context.Operands()[compiler.OperandIndex(state, out)].base, out);

  Class* const cls = context.DeclareClass("Holder", nullptr, 0, 16);
  compiler.CreateVariable(state, "x", *context.IntType(), 0, nullptr, cls, 1);
  auto* const y = static_cast<MemberVariable*>(
      compiler.CreateVariable(state, "y", *context.IntType(), 0, nullptr, cls, 1));
  Variable* const reference = compiler.MakeMemberReference(state, *cls, *y, context.This());
  ASSERT_NE(reference, nullptr);
  EXPECT_TRUE(reference->IsInstanceMember());
  const uint16_t index = compiler.OperandIndex(state, reference);
  const OperandRecord& member = context.Operands()[index];
  EXPECT_EQ(member.member, 1);
  EXPECT_EQ(member.memberOffset, y->offset);
  EXPECT_EQ(member.declared, y);
  EXPECT_EQ(compiler.OperandIndex(state, reference), index);
}

TEST_F(OperandTest, EqualCallsShareACallSite) {
  FunctionRecord* const function = compiler.CreateFunction(state, "Target", kFuncScript, nullptr);
  const int32_t site = compiler.FindOrAddCallSite(state, *function, 1, nullptr, nullptr);
  EXPECT_GE(site, 0);
  EXPECT_EQ(compiler.FindOrAddCallSite(state, *function, 1, nullptr, nullptr), site);
  EXPECT_NE(compiler.FindOrAddCallSite(state, *function, 2, nullptr, nullptr), site);
}

using RecordTest = CompilerFixture;

TEST_F(RecordTest, VariableSizeLimit) {
  struct Case {
    VarType* type;
    uint32_t count;
    bool accepted;
  };
  const Case cases[] = {
      {context.IntType(), 32768, true},
      {context.IntType(), 32769, false},
      {context.VectorType(), 10922, true},
      {context.VectorType(), 10923, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    messages.errors.clear();
    const std::string name = "big" + std::to_string(n++);
    Variable* const variable =
        compiler.CreateVariable(state, name.c_str(), *c.type, 0, nullptr, nullptr, c.count);
    EXPECT_EQ(variable != nullptr, c.accepted) << name;
    EXPECT_EQ(Reported("Variable '" + name + "' too large"), !c.accepted) << name;
    if (variable != nullptr) {
      EXPECT_NE(variable->value.p, nullptr);
      EXPECT_NE(variable->flags & kVarModule, 0);
    }
  }
}

TEST_F(RecordTest, FullTextPoolFailsInsteadOfWritingThroughNull) {
  ScriptModule* const tiny = context.CreateModule("tiny", &context, 4096);
  compiler.Bind(context, *tiny, &tokenizer);
  EXPECT_EQ(compiler.CreateVariable(state, "big", *context.IntType(), 0, nullptr, nullptr, 2000),
            nullptr);
  EXPECT_TRUE(Reported("Out of memory!"));
  EXPECT_FALSE(ScriptCompiler::CompileSucceeded());
  EXPECT_TRUE(tiny->Globals().empty());
  tiny->ReleaseRef();
}

TEST_F(RecordTest, MemberNamedLikeABaseMemberIsRefused) {
  Class* const base = context.DeclareClass("Base", nullptr, 0, 16);
  Class* const derived = context.DeclareClass("Derived", base, 0, 16);
  ASSERT_NE(compiler.CreateVariable(state, "hp", *context.IntType(), 0, nullptr, base, 1), nullptr);
  EXPECT_EQ(compiler.CreateVariable(state, "hp", *context.IntType(), 0, nullptr, derived, 1),
            nullptr);
  EXPECT_TRUE(Reported("Multiple declaration of variable 'hp'"));
}

TEST_F(RecordTest, LocalsBeyondTheSharedListAreRefused) {
  FunctionRecord* const function = compiler.CreateFunction(state, "Many", kFuncScript, nullptr);
  state.function = function;
  compiler.PushScope(state, kScopeFunction);
  for (int i = 0; i < 200; ++i) {
    const std::string name = "a" + std::to_string(i);
    ASSERT_NE(
        compiler.CreateVariable(state, name.c_str(), *context.IntType(), 0, function, nullptr, 1),
        nullptr);
  }
  ScopeRecord* const inner = compiler.PushScope(state, kScopeBlock);
  EXPECT_EQ(inner->localStart, 200u);
  for (int i = 0; i < 56; ++i) {
    const std::string name = "b" + std::to_string(i);
    ASSERT_NE(
        compiler.CreateVariable(state, name.c_str(), *context.IntType(), 0, function, nullptr, 1),
        nullptr);
  }
  EXPECT_TRUE(messages.errors.empty());
  EXPECT_EQ(compiler.CreateVariable(state, "c", *context.IntType(), 0, function, nullptr, 1),
            nullptr);
  EXPECT_TRUE(Reported("Too much local variables per scope"));
}

TEST_F(RecordTest, NativeFunctionsOwnTheirClassArguments) {
  Class* const cls = context.DeclareClass("Thing", nullptr, 0, 16);
  FunctionRecord* const native = compiler.CreateFunction(state, "N", kFuncNative, nullptr);
  FunctionRecord* const internal = compiler.CreateFunction(state, "I", kFuncInternal, nullptr);
  EXPECT_NE(compiler.CreateVariable(state, "p", *cls, 0, native, nullptr, 1)->flags & kVarOwned, 0);
  EXPECT_NE(compiler.CreateVariable(state, "q", *cls, 0, internal, nullptr, 1)->flags & kVarOwned,
            0);
  EXPECT_EQ(
      compiler.CreateVariable(state, "r", *cls, kVarOut, internal, nullptr, 1)->flags & kVarOwned,
      0);
  EXPECT_EQ(compiler.CreateVariable(state, "s", *context.IntType(), 0, native, nullptr, 1)->flags &
                kVarOwned,
            0);
}

TEST_F(RecordTest, ConstructorDestructorAndOverrideSlots) {
  Class* const cls = context.DeclareClass("Door", nullptr, 0, 16);
  FunctionRecord* const open = compiler.CreateFunction(state, "Open", kFuncScript, cls);
  FunctionRecord* const constructor = compiler.CreateFunction(state, "Door", kFuncScript, cls);
  FunctionRecord* const destructor = compiler.CreateFunction(state, "~Door", kFuncScript, cls);
  EXPECT_EQ(cls->Constructor(), constructor);
  EXPECT_EQ(cls->Destructor(), destructor);
  FunctionRecord* const reopened = compiler.CreateFunction(state, "Open", kFuncScript, cls);
  EXPECT_NE(reopened, open);
  ASSERT_EQ(cls->Functions().size(), 3u);
  EXPECT_EQ(cls->Functions()[0], reopened);

  TemplatedClass* const instance = context.DeclareTemplate("Box<int>", 0, 16);
  instance->AddFlags(kTypeTemplated);
  FunctionRecord* const made = compiler.CreateFunction(state, "Box", kFuncScript, instance);
  FunctionRecord* const unmade = compiler.CreateFunction(state, "~Box", kFuncScript, instance);
  EXPECT_EQ(instance->Constructor(), made);
  EXPECT_EQ(instance->Destructor(), unmade);
}

TEST_F(RecordTest, ClassContextIsSavedAndRestored) {
  Class* const base = context.DeclareClass("Animal", nullptr, 0, 16);
  Class* const cls = context.DeclareClass("Dog", base, 0, 16);
  const uint16_t thisBefore = context.This()->type;
  ScriptCompiler::SavedClassContext saved;
  compiler.EnterClassContext(saved, state, cls);
  EXPECT_EQ(state.currentClass, cls);
  EXPECT_EQ(context.This()->type, cls->TypeWord());
  ScriptCompiler::SavedClassContext thisSuper;
  compiler.SetThisSuper(thisSuper, state);
  EXPECT_EQ(context.Super()->type, base->TypeWord());
  compiler.RestoreClassContext(saved, state);
  EXPECT_EQ(state.currentClass, nullptr);
  EXPECT_EQ(context.This()->type, thisBefore);
}

TEST(CompileGuardTest, SecondCompileIsRefusedUntilTheFirstEnds) {
  CompileGuard first;
  ASSERT_TRUE(first.Acquired());
  {
    CompileGuard second;
    EXPECT_FALSE(second.Acquired());
  }
  EXPECT_TRUE(CompileGuard::CompileRunning());
  first.Release();
  EXPECT_FALSE(CompileGuard::CompileRunning());
  CompileGuard third;
  EXPECT_TRUE(third.Acquired());
}

}  // namespace
}  // namespace zrn
