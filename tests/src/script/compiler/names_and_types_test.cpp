#include <gtest/gtest.h>

#include <string>

#include "src/script/compiler/script_utilities.h"
#include "tests/src/script/support/compiler_fixture.h"

namespace zrn {
namespace {

struct MoveFixture : test::CompilerFixture {
  MoveFixture() {
    plainClass = context.DeclareClass("Door", nullptr, 0, 16);
    otherClass = context.DeclareClass("Window", nullptr, 0, 16);
    managedClass = context.DeclareClass("Crate", nullptr, kTypeManaged, 16);
    i = Global("i", *context.IntType());
    f = Global("f", *context.FloatType());
    s = Global("s", *context.StringType());
    v = Global("v", *context.VectorType());
    door = Global("door", *plainClass);
    window = Global("window", *otherClass);
    crate = Global("crate", *managedClass);
    anyClass = Global("anything", *context.RootClass());
    ints = Global("ints", *context.IntType(), 0, 4);
    moreInts = Global("moreInts", *context.IntType(), 0, 4);
    five = Global("five", *context.IntType(), kVarConst);
    five->value.i = 5;
    null =
        context.NewVariable(context.RootClass(), kVarConst, 1, true, context.Pool().Intern("NULL"));
    compiler.PushScope(state, kScopeFunction);
  }

  // The opcode of the instruction the move emitted, or 0 when it emitted none.
  int Move(Variable* destination, Variable* source, bool assign, bool cast,
           Variable* destinationIndex = nullptr, Variable* sourceIndex = nullptr) {
    const uint32_t before = state.writePosition;
    result =
        compiler.EmitMove(state, destination, destinationIndex, source, sourceIndex, assign, cast);
    if (state.writePosition == before) return 0;
    return InstructionOpcode(*reinterpret_cast<uint32_t*>(state.Code() + before));
  }

  Class* plainClass;
  Class* otherClass;
  Class* managedClass;
  Variable *i, *f, *s, *v, *door, *window, *crate, *anyClass, *ints, *moreInts, *five, *null;
  Variable* result = nullptr;
};

using MoveSelectionTest = MoveFixture;

TEST_F(MoveSelectionTest, AssignmentDecisions) {
  struct Case {
    const char* what;
    Variable* MoveFixture::*destination;
    Variable* MoveFixture::*source;
    bool cast;
    int opcode;  // 0: no instruction
    bool accepted;
  };
  const Case cases[] = {
      {"int to float", &MoveFixture::f, &MoveFixture::i, false, kOpCitf, true},
      {"float to int", &MoveFixture::i, &MoveFixture::f, false, kOpCfti, true},
      {"int to int", &MoveFixture::i, &MoveFixture::i, false, kOpMove, true},
      {"int constant inline", &MoveFixture::i, &MoveFixture::five, false, kOpImove, true},
      {"string", &MoveFixture::s, &MoveFixture::s, false, kOpMoves, true},
      {"vector", &MoveFixture::v, &MoveFixture::v, false, kOpMovev, true},
      {"NULL to reference", &MoveFixture::door, &MoveFixture::null, false, kOpMovec, true},
      {"NULL to counted reference", &MoveFixture::crate, &MoveFixture::null, false, kOpMovetm,
       true},
      {"counted to plain", &MoveFixture::anyClass, &MoveFixture::crate, false, kOpMovefm, true},
      {"counted to counted", &MoveFixture::crate, &MoveFixture::crate, false, kOpMovem, true},
      {"class into Class", &MoveFixture::anyClass, &MoveFixture::door, false, kOpMovec, true},
      {"Class into class", &MoveFixture::door, &MoveFixture::anyClass, false, kOpMovec, true},
      {"reference to int with cast", &MoveFixture::i, &MoveFixture::door, true, kOpMove, true},
      {"reference to int without cast", &MoveFixture::i, &MoveFixture::door, false, 0, false},
      {"string to int", &MoveFixture::i, &MoveFixture::s, false, 0, false},
      {"static arrays", &MoveFixture::moreInts, &MoveFixture::ints, false, kOpMovea, true},
  };
  for (const Case& c : cases) {
    messages.errors.clear();
    EXPECT_EQ(Move(this->*c.destination, this->*c.source, true, c.cast), c.opcode) << c.what;
    EXPECT_EQ(result != nullptr, c.accepted) << c.what;
    EXPECT_TRUE(messages.errors.empty()) << c.what << ": " << messages.errors.front();
  }
}

TEST_F(MoveSelectionTest, RefusedReferenceMovesNameTheirTypes) {
  EXPECT_EQ(Move(door, i, true, false), 0);
  EXPECT_EQ(result, nullptr);
  EXPECT_TRUE(Reported("Only NULL assignment is allowed"));
  EXPECT_EQ(Move(door, window, true, false), 0);
  EXPECT_TRUE(Reported("Types 'Window' and 'Door' are unrelated"));
  five->flags |= kVarConst;
  EXPECT_EQ(Move(five, i, true, false), 0);
  EXPECT_TRUE(Reported("Trying to modify write protected variable 'five'"));
  state.liftWriteProtection = true;
  EXPECT_EQ(Move(five, i, true, false), kOpMove);
}

TEST_F(MoveSelectionTest, DerivedReferencesMoveUpAndDown) {
  Class* const derived = context.DeclareClass("Barn", plainClass, 0, 16);
  Variable* const barn = Global("barn", *derived);
  EXPECT_EQ(Move(door, barn, true, false), kOpMovec);
  EXPECT_EQ(Move(barn, door, true, false), kOpMovec);
  EXPECT_EQ(Move(window, barn, true, false), 0);
  EXPECT_TRUE(Reported("Types 'Barn' and 'Window' are unrelated"));
}

TEST_F(MoveSelectionTest, PlainUseConvertsIntoATemporary) {
  EXPECT_EQ(Move(f, i, false, false), kOpCitf);
  ASSERT_NE(result, nullptr);
  EXPECT_STREQ(result->name, "@f00");
  EXPECT_EQ(result->Kind(), kKindFloat);
  // A plain use that needs no conversion hands back the source itself.
  EXPECT_EQ(Move(i, i, false, false), 0);
  EXPECT_EQ(result, i);
}

TEST_F(MoveSelectionTest, ConversionIsRetargetedIntoTheNamedDestination) {
  compiler.SetOptimisationLevel(10);
  ASSERT_EQ(Move(f, i, false, false), kOpCitf);
  Variable* const temporary = result;
  const uint32_t end = state.writePosition;
  Variable* const g = Global("g", *context.FloatType());
  EXPECT_EQ(Move(g, temporary, true, false), 0);
  EXPECT_EQ(result, g);
  EXPECT_EQ(state.writePosition, end);
  EXPECT_EQ(reinterpret_cast<uint16_t*>(state.lastMove)[4], compiler.OperandIndex(state, g));

  compiler.SetOptimisationLevel(2);
  ASSERT_EQ(Move(f, i, false, false), kOpCitf);
  EXPECT_EQ(Move(g, result, true, false), kOpMove);
}

TEST_F(MoveSelectionTest, IndexedMovesUseTheConstantIndexForms) {
  Variable* const one = context.Constant(1);
  EXPECT_EQ(Move(f, v, true, false, nullptr, one), kOpIfv);
  EXPECT_EQ(InstructionImm(*state.lastMove), 1);
  EXPECT_EQ(Move(v, f, true, false, one, nullptr), kOpItv);
  EXPECT_EQ(Move(f, v, true, false, nullptr, i), kOpFfv);
  compiler.SetOptimisationLevel(0);
  EXPECT_EQ(Move(f, v, true, false, nullptr, one), kOpFfv);
  EXPECT_EQ(Move(s, s, true, false, nullptr, i), kOpCfv);
}

using TemporaryTest = test::CompilerFixture;

TEST_F(TemporaryTest, SeventeenthFloatTemporaryIsTooComplex) {
  for (int n = 0; n < 16; ++n) ASSERT_NE(compiler.AllocTemp(*context.FloatType()), nullptr);
  EXPECT_TRUE(messages.errors.empty());
  EXPECT_EQ(compiler.AllocTemp(*context.FloatType()), nullptr);
  EXPECT_TRUE(Reported("Formula too complex"));
  EXPECT_FALSE(ScriptCompiler::CompileSucceeded());
  // Other pools keep their own room.
  EXPECT_NE(compiler.AllocTemp(*context.IntType()), nullptr);
}

TEST_F(TemporaryTest, ReleasedSlotsAreReusedAndCounted) {
  Variable* const a = compiler.AllocTemp(*context.FloatType());
  Variable* const b = compiler.AllocTemp(*context.FloatType());
  Variable* const c = compiler.AllocTemp(*context.VectorType());
  Class* const cls = context.DeclareClass("Thing", nullptr, 0, 16);
  Variable* const ref = compiler.AllocTemp(*cls);
  EXPECT_STREQ(b->name, "@f01");
  EXPECT_STREQ(c->name, "@v00");
  EXPECT_EQ(compiler.TemporaryCountWord(), 0x10120u);
  compiler.ReleaseTemp(a);
  EXPECT_EQ(compiler.TemporaryCountWord(), 0x10120u);  // highest slot still used
  EXPECT_EQ(compiler.AllocTemp(*context.FloatType()), a);
  compiler.ReleaseTemp(ref);
  EXPECT_EQ(ref->type, context.RootClass()->TypeWord());
  Variable* const named = context.Constant(3);
  compiler.ReleaseTemp(named);  // not a temporary: left alone
  compiler.ResetTemps();
  EXPECT_EQ(compiler.TemporaryCountWord(), 0u);
}

TEST(ConversionCostTest, Table) {
  ScriptContext context{CreateStaticBuffer(1 << 16, false)};
  Class* const base = context.DeclareClass("Base", nullptr, 0, 16);
  Class* const middle = context.DeclareClass("Middle", base, 0, 16);
  Class* const leaf = context.DeclareClass("Leaf", middle, 0, 16);
  Class* const other = context.DeclareClass("Other", nullptr, 0, 16);
  Class* const colour = context.DeclareEnum("Colour");
  VarType* const enumType = context.DeclareBuiltinType("Mode", kKindInt, 4);
  enumType->AddFlags(kTypeEnum);
  struct Case {
    VarType* parameter;
    VarType* argument;
    int cost;
  };
  const Case cases[] = {
      {context.IntType(), context.IntType(), 0},
      {context.VoidType(), context.StringType(), 10},
      {base, leaf, 2},
      {middle, leaf, 1},
      {leaf, base, 100},
      {other, leaf, 100},
      {context.FloatType(), context.IntType(), 1},
      {context.BoolType(), context.FloatType(), 1},
      {enumType, context.IntType(), 2},
      {context.StringType(), context.IntType(), 1000},
      {colour, context.IntType(), 1000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScriptCompiler::ConversionCost(*c.parameter, *c.argument), c.cost)
        << c.parameter->Name() << " <- " << c.argument->Name();
  }
}

using LookupTest = test::CompilerFixture;

TEST_F(LookupTest, ThisOutsideClassAndInStaticMethods) {
  context.Pool().Intern("this");
  EXPECT_EQ(compiler.LookupVariable(state, "this", nullptr, nullptr, false), nullptr);
  EXPECT_TRUE(Reported("'this' or 'super' outside class is not valid"));

  Class* const cls = context.DeclareClass("Tool", nullptr, 0, 16);
  state.currentClass = cls;
  state.function = compiler.CreateFunction(state, "Make", kFuncScript | kFuncStatic, cls);
  EXPECT_EQ(compiler.LookupVariable(state, "this", nullptr, nullptr, false), nullptr);
  EXPECT_TRUE(Reported("'this' or 'super' intside static method is not valid"));
  state.function = compiler.CreateFunction(state, "Use", kFuncScript, cls);
  EXPECT_EQ(compiler.LookupVariable(state, "this", nullptr, nullptr, false), context.This());
}

TEST_F(LookupTest, LocalsShadowMembersWhichShadowGlobals) {
  Class* const cls = context.DeclareClass("Tool", nullptr, 0, 16);
  Variable* const global = Global("value", *context.IntType());
  Variable* const onlyGlobal = Global("count", *context.IntType());
  compiler.CreateVariable(state, "value", *context.IntType(), 0, nullptr, cls, 1);
  state.currentClass = cls;
  FunctionRecord* const function = compiler.CreateFunction(state, "Use", kFuncScript, cls);
  state.function = function;
  Variable* const member = compiler.LookupVariable(state, "value", nullptr, function, false);
  ASSERT_NE(member, nullptr);
  EXPECT_NE(member, global);
  EXPECT_TRUE(member->IsInstanceMember());
  EXPECT_EQ(compiler.LookupVariable(state, "count", nullptr, function, false), onlyGlobal);
  EXPECT_EQ(compiler.LookupVariable(state, "count", nullptr, function, true), nullptr);
  compiler.PushScope(state, kScopeFunction);
  Variable* const local =
      compiler.CreateVariable(state, "value", *context.IntType(), 0, function, nullptr, 1);
  EXPECT_EQ(compiler.LookupVariable(state, "value", nullptr, function, false), local);
  EXPECT_EQ(compiler.LookupVariable(state, "never_named", nullptr, function, false), nullptr);
  EXPECT_TRUE(messages.errors.empty());
}

TEST_F(LookupTest, TemplateBindingsComeBeforeTypes) {
  context.DeclareClass("T", nullptr, 0, 16);
  state.typeBindings.emplace_back("T", context.FloatType());
  EXPECT_EQ(compiler.LookupType(state, "T"), context.FloatType());
  state.typeBindings.clear();
  EXPECT_STREQ(compiler.LookupType(state, "T")->Name(), "T");
  EXPECT_EQ(compiler.LookupType(state, "Nothing"), nullptr);
}

TEST_F(LookupTest, DeclaredTypesThroughTheParsersBackEnd) {
  test::ParsedSource parsed("types.c",
                            "autoptr int a;\nnotnull string b;\nprivate protected int c;\n"
                            "Missing d;\nint e[4];\n");
  ASSERT_TRUE(parsed.Errors().empty());
  CompilerDeclarationBackEnd backEnd(compiler);
  struct Case {
    int statement;
    const char* message;  // null: resolves
  };
  const Case cases[] = {
      {0, "Auto-pointer 'int' must be class-type"},
      {1, "'notnull' must not be used with 'string' type"},
      {2, "Private conflicts with protected"},
      {3, "Unknown type 'Missing'"},
      {4, nullptr},
  };
  for (const Case& c : cases) {
    messages.errors.clear();
    const auto* const var = static_cast<const SyntaxtTree::VarNode*>(parsed.Statement(c.statement));
    ASSERT_EQ(var->kind, SyntaxtTree::kVar);
    DeclaredType result;
    const int resolved = backEnd.ResolveDeclaredType(&state, *var->type, result, var->firstModifier,
                                                     var->modifierCount);
    if (c.message == nullptr) {
      EXPECT_EQ(resolved, 1);
      EXPECT_EQ(result.type, context.IntType());
      EXPECT_TRUE(messages.errors.empty());
    } else {
      EXPECT_EQ(resolved, -1) << c.message;
      EXPECT_TRUE(Reported(c.message)) << c.message;
    }
  }
  // Outside a compile nothing resolves.
  DeclaredType outside;
  const auto* const sized = static_cast<const SyntaxtTree::VarNode*>(parsed.Statement(4));
  EXPECT_EQ(backEnd.ResolveDeclaredType(nullptr, *sized->type, outside, nullptr, 0), -1);
  EXPECT_EQ(outside.type, nullptr);
}

using AccessTest = test::CompilerFixture;

TEST_F(AccessTest, PrivateAndProtectedFromDerivedClasses) {
  Class* const base = context.DeclareClass("Base", nullptr, 0, 16);
  Class* const derived = context.DeclareClass("Derived", base, 0, 16);
  FunctionRecord* const secret =
      compiler.CreateFunction(state, "Secret", kFuncScript | kFuncPrivate, base);
  FunctionRecord* const shared =
      compiler.CreateFunction(state, "Shared", kFuncScript | kFuncProtected, base);
  auto* const hidden = static_cast<MemberVariable*>(
      compiler.CreateVariable(state, "hidden", *context.IntType(), kVarPrivate, nullptr, base, 1));
  auto* const guarded = static_cast<MemberVariable*>(compiler.CreateVariable(
      state, "guarded", *context.IntType(), kVarProtected, nullptr, base, 1));

  state.currentClass = derived;
  EXPECT_FALSE(compiler.CheckMethodAccess(state, *secret, *derived, nullptr));
  EXPECT_TRUE(Reported("Method 'Secret' is private"));
  EXPECT_TRUE(compiler.CheckMethodAccess(state, *shared, *derived, nullptr));
  EXPECT_FALSE(compiler.CheckVariableAccess(state, *hidden, *derived, nullptr, true));
  EXPECT_TRUE(Reported("Variable 'hidden' is private"));
  EXPECT_TRUE(compiler.CheckVariableAccess(state, *guarded, *derived, nullptr, true));

  state.currentClass = base;
  messages.errors.clear();
  EXPECT_TRUE(compiler.CheckMethodAccess(state, *secret, *base, nullptr));
  EXPECT_TRUE(compiler.CheckVariableAccess(state, *hidden, *base, nullptr, true));
  EXPECT_TRUE(messages.errors.empty());

  state.currentClass = nullptr;
  EXPECT_FALSE(compiler.CheckMethodAccess(state, *shared, *derived, nullptr));
  EXPECT_TRUE(Reported("Method 'Shared' is protected"));
  EXPECT_FALSE(compiler.CheckVariableAccess(state, *guarded, *base, nullptr, false));
  EXPECT_TRUE(Reported("Variable 'guarded' is protected"));
}

TEST_F(AccessTest, InstanceMembersFromStaticMethods) {
  Class* const cls = context.DeclareClass("Tool", nullptr, 0, 16);
  FunctionRecord* const method = compiler.CreateFunction(state, "Use", kFuncScript, cls);
  FunctionRecord* const helper =
      compiler.CreateFunction(state, "Help", kFuncScript | kFuncStatic, cls);
  Variable* const other = Global("other", *cls);
  state.currentClass = cls;
  state.function = compiler.CreateFunction(state, "Make", kFuncScript | kFuncStatic, cls);
  EXPECT_TRUE(compiler.CheckMethodAccess(state, *helper, *cls, nullptr));
  EXPECT_TRUE(compiler.CheckMethodAccess(state, *method, *cls, other));
  EXPECT_FALSE(compiler.CheckMethodAccess(state, *method, *cls, context.This()));
  EXPECT_TRUE(Reported("Trying to access non-static member 'Use' from static method 'Make'"));
}

TEST_F(AccessTest, PrivateConstructorOrDestructorAnywhereInTheChain) {
  Class* const base = context.DeclareClass("Base", nullptr, 0, 16);
  Class* const derived = context.DeclareClass("Derived", base, 0, 16);
  compiler.CreateFunction(state, "~Base", kFuncScript | kFuncPrivate, base);
  compiler.CreateFunction(state, "Derived", kFuncScript, derived);
  EXPECT_TRUE(compiler.CheckConstructorAccess(*derived, true));
  EXPECT_FALSE(compiler.CheckDestructorAccess(*derived, false));
  EXPECT_TRUE(messages.errors.empty());
  EXPECT_FALSE(compiler.CheckDestructorAccess(*derived, true));
  EXPECT_TRUE(Reported("Method '~Base' is private"));
}

TEST(ScriptUtilitiesTest, PowersOfTwo) {
  const std::pair<uint32_t, int> cases[] = {{1, 0},  {2, 1},  {4096, 12}, {0x80000000u, 31},
                                            {0, -1}, {3, -1}, {12, -1},   {0xFFFFFFFFu, -1}};
  for (const auto& [value, bit] : cases) EXPECT_EQ(BitIndexOfPowerOfTwo(value), bit) << value;
}

TEST(ScriptUtilitiesTest, SortedSearchGivesPositionOrInsertionPoint) {
  const uint32_t keys[] = {2, 4, 4, 9};
  struct Case {
    uint32_t key;
    bool found;
    uint32_t position;
  };
  const Case cases[] = {{1, false, 0}, {2, true, 0}, {4, true, 1},
                        {5, false, 3}, {9, true, 3}, {10, false, 4}};
  for (const Case& c : cases) {
    uint32_t position = 99;
    EXPECT_EQ(SortedArrayFindIndex(keys, 4, c.key, position), c.found) << c.key;
    EXPECT_EQ(position, c.position) << c.key;
  }
  uint32_t position = 99;
  EXPECT_FALSE(SortedArrayFindIndex(keys, 0, 3, position));
  EXPECT_EQ(position, 0u);
}

TEST(ScriptUtilitiesTest, RangeSearch) {
  const uintptr_t starts[] = {100, 200, 300};
  EXPECT_EQ(FindRangeIndex(starts, 3, 99), -1);
  EXPECT_EQ(FindRangeIndex(starts, 3, 100), 0);
  EXPECT_EQ(FindRangeIndex(starts, 3, 299), 1);
  EXPECT_EQ(FindRangeIndex(starts, 3, 5000), 2);
  EXPECT_EQ(FindRangeIndex(starts, 0, 5000), -1);
}

}  // namespace
}  // namespace zrn
