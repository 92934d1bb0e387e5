#include "exprscript/game_state.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/memory/global_allocator.h"
#include "exprscript/game_data_core.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_var_space.h"
#include "tests/support/recording_frame_functions.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

GameValue CountArray(GameState*, const GameValue&) {
  return GameValue(1.0f);
}
GameValue CountString(GameState*, const GameValue&) {
  return GameValue(2.0f);
}
GameValue Plus(GameState*, const GameValue&, const GameValue&) {
  return GameValue(3.0f);
}
GameValue True(GameState*) {
  return GameValue(true);
}
GameValue False(GameState*) {
  return GameValue(false);
}

// Registration.

TEST(GameStateRegistrationTest, RowsUnderOneKeyBecomeOverloadsInOrder) {
  static const UnaryOperatorInfo rows[] = {
      UnaryOperatorInfo(GameScalar, "tally", CountArray, GameArray, "array"),
      UnaryOperatorInfo(GameScalar, "TALLY", CountString, GameString, "string"),
  };
  GameState state;
  state.NewFunctions(rows, 2);
  const GameFunctions* entry = state.FindFunction("tally");
  ASSERT_NE(entry, nullptr);
  EXPECT_STREQ(entry->name.CStr(), "tally");
  ASSERT_EQ(entry->overloads.Size(), 2);
  EXPECT_EQ(entry->overloads[0], &rows[0]);
  EXPECT_EQ(entry->overloads[1], &rows[1]);
  // Command keys are looked up in lower case only.
  EXPECT_EQ(state.FindFunction("TALLY"), nullptr);
}

TEST(GameStateRegistrationTest, FirstNularUnderAKeyWins) {
  static const NularOperatorInfo first(GameBool, "yes", True);
  static const NularOperatorInfo second(GameBool, "YES", False);
  static const NularOperatorInfo anotherTrue(GameBool, "true", False);
  GameState state;
  const int before = state.Nulars().Size();
  state.NewNularOp(first);
  state.NewNularOp(second);
  EXPECT_EQ(state.FindNular("yes"), &first);
  EXPECT_EQ(state.Nulars().Size(), before + 1);
  // The core language's rows come first.
  const NularOperatorInfo* const core = state.FindNular("true");
  ASSERT_NE(core, nullptr);
  state.NewNularOp(anotherTrue);
  EXPECT_EQ(state.FindNular("true"), core);
}

TEST(GameStateRegistrationTest, OperatorKeepsThePriorityOfItsFirstRow) {
  static const BinaryOperatorInfo rows[] = {
      BinaryOperatorInfo(GameScalar, "Biggest", 6, Plus, GameScalar, GameScalar, "a", "b"),
      BinaryOperatorInfo(GameString, "biggest", 7, Plus, GameString, GameString, "a", "b"),
  };
  GameState state;
  state.NewOperators(rows, 2);
  const GameOperators* entry = state.FindOperator("biggest");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->priority, 6);
  EXPECT_STREQ(entry->name.CStr(), "Biggest");
  EXPECT_EQ(entry->overloads.Size(), 2);

  // Compacting keeps every entry and row.
  state.CompactTables();
  entry = state.FindOperator("biggest");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->overloads.MaxSize(), 2);
  EXPECT_EQ(entry->overloads[1], &rows[1]);
}

TEST(GameStateRegistrationTest, InitStartsAgainFromTheCoreLanguage) {
  static const NularOperatorInfo extra(GameBool, "extraNular", True);
  static const UnaryOperatorInfo function(GameScalar, "extraFunction", CountArray, GameArray,
                                          "array");
  static const GameTypeInfo extraType("EXTRA_TYPE", nullptr, "Extra", "Extra", "", "");
  GameState state;
  state.NewNularOp(extra);
  state.NewFunction(function);
  state.NewType(extraType);
  ASSERT_NE(state.FindType("extra_type"), nullptr);
  state.Init();
  EXPECT_EQ(state.FindNular("extranular"), nullptr);
  EXPECT_EQ(state.FindFunction("extrafunction"), nullptr);
  EXPECT_EQ(state.FindType("EXTRA_TYPE"), nullptr);
  EXPECT_EQ(state.TypeTable().Size(), kCoreTypeCount);
  EXPECT_EQ(state.CoreTypeCount(), kCoreTypeCount);
}

// An instruction remembers the nular its name found, for its interpreter
// and until that interpreter's tables start again.
TEST(GameStateRegistrationTest, ARememberedNularBelongsToItsInterpreter) {
  static const NularOperatorInfo yes(GameBool, "answerNular", True);
  static const NularOperatorInfo no(GameBool, "answerNular", False);
  GameState first;
  first.NewNularOp(yes);
  GameState second;
  second.NewNularOp(no);
  const Ref<GameDataNamespace> firstSpace(new GameDataNamespace(&first, "first"));
  const Ref<GameDataNamespace> secondSpace(new GameDataNamespace(&second, "second"));
  const char* const text = "answerNular";
  const SourceDoc doc(text);
  SourceDocPos position(doc);
  GameInstructionList code;
  first.CompileStatements(doc, position, code, false, firstSpace.Get());
  ASSERT_EQ(first.GetLastErrorCode(), EvalOK);
  const auto run = [&](GameState& state, GameDataNamespace* space) {
    GameVarSpace locals;
    const uint32_t handle = state.BeginContext(&locals);
    const GameValue value = state.Evaluate(text, code, false, true, space, "", "");
    state.EndContext(handle);
    return value;
  };
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(run(first, firstSpace.Get()).GetText(), "true");
    EXPECT_EQ(run(second, secondSpace.Get()).GetText(), "false");
  }
  first.Init();
  EXPECT_NE(run(first, firstSpace.Get()).GetType(), GameBool);
}

// Code that once found no variable under a global name and ran the nular
// reads a variable added later under that name, in that namespace or in
// another, and the nular again once the variable is gone.
TEST(GameStateRegistrationTest, AVariableAddedAfterARunHidesTheNularFromTheSameCode) {
  static const NularOperatorInfo yes(GameBool, "answerNular", True);
  GameState state;
  state.NewNularOp(yes);
  const Ref<GameDataNamespace> space(new GameDataNamespace(&state, "space"));
  const Ref<GameDataNamespace> other(new GameDataNamespace(&state, "other"));
  const char* const text = "answerNular";
  const SourceDoc doc(text);
  SourceDocPos position(doc);
  GameInstructionList code;
  state.CompileStatements(doc, position, code, false, space.Get());
  ASSERT_EQ(state.GetLastErrorCode(), EvalOK);
  const auto run = [&](GameDataNamespace* in) {
    GameVarSpace locals;
    const uint32_t handle = state.BeginContext(&locals);
    const RString result = state.Evaluate(text, code, false, true, in, "", "").GetText();
    state.EndContext(handle);
    return std::string(result.CStr());
  };
  EXPECT_EQ(run(space.Get()), "true");
  EXPECT_EQ(run(space.Get()), "true");
  space->VarSet("unrelated", GameValue(1.0f), false);
  EXPECT_EQ(run(space.Get()), "true");
  space->VarSet("answernular", GameValue(5.0f), false);
  EXPECT_EQ(run(space.Get()), "5");
  EXPECT_EQ(run(other.Get()), "true");
  other->VarSet("answernular", GameValue(7.0f), false);
  EXPECT_EQ(run(other.Get()), "7");
  ASSERT_TRUE(space->VarRemove("answernular"));
  EXPECT_EQ(run(space.Get()), "true");
  EXPECT_EQ(run(other.Get()), "7");
}

// Code reads a global from where it found it before: it still sees the
// variable's new value, the variable again after the table grew and moved
// its entries, nothing once it is removed or the namespace is reset, and
// the variable of another namespace made where a destroyed one was.
TEST(GameStateRegistrationTest, CodeReadingAGlobalFollowsTheNamespaceChanges) {
  GameState state;
  const char* const text = "someGlobal";
  const SourceDoc doc(text);
  SourceDocPos position(doc);
  GameInstructionList code;
  Ref<GameDataNamespace> space(new GameDataNamespace(&state, "space"));
  state.CompileStatements(doc, position, code, false, space.Get());
  ASSERT_EQ(state.GetLastErrorCode(), EvalOK);
  const auto run = [&](GameDataNamespace* in) {
    GameVarSpace locals;
    const uint32_t handle = state.BeginContext(&locals);
    const GameValue value = state.Evaluate(text, code, false, true, in, "", "");
    const std::string result = value.GetText().CStr();
    state.EndContext(handle);
    return result;
  };
  space->VarSet("someGlobal", GameValue(1.0f), false);
  EXPECT_EQ(run(space.Get()), "1");
  space->VarSet("SOMEGLOBAL", GameValue(2.0f), false);
  EXPECT_EQ(run(space.Get()), "2");
  for (int i = 0; i < 2000; ++i) space->VarSet(("filler" + std::to_string(i)).c_str(), GameValue(0.0f), false);
  space->VarSet("someGlobal", GameValue(3.0f), false);
  EXPECT_EQ(run(space.Get()), "3");
  ASSERT_TRUE(space->VarRemove("someGlobal"));
  EXPECT_EQ(run(space.Get()), "any");
  space->VarSet("someGlobal", GameValue(4.0f), false);
  EXPECT_EQ(run(space.Get()), "4");
  space->Reset();
  EXPECT_EQ(run(space.Get()), "any");
  space->VarSet("someGlobal", GameValue(5.0f), false);
  EXPECT_EQ(run(space.Get()), "5");
  space = nullptr;
  const Ref<GameDataNamespace> next(new GameDataNamespace(&state, "next"));
  next->VarSet("someGlobal", GameValue(6.0f), false);
  EXPECT_EQ(run(next.Get()), "6");
}

TEST(GameStateRegistrationTest, CallStackItemKindsAreFoundByName) {
  GameState state;
  const CallStackItemFactory factory = [](CallStackItem*, GameVarSpace*) -> CallStackItem* {
    return nullptr;
  };
  state.NewCallStackItemKind("sleep", factory);
  EXPECT_EQ(state.FindCallStackItemKind("sleep"), factory);
  EXPECT_EQ(state.FindCallStackItemKind("uisleep"), nullptr);
}

TEST(GameStateTypesTest, FindsTypesIgnoringCase) {
  GameState state;
  const GameTypeInfo* scalar = state.FindType("scalar");
  ASSERT_NE(scalar, nullptr);
  EXPECT_EQ(GameType(scalar), GameScalar);
  EXPECT_EQ(state.FindTypeIndex(scalar), 2);
  EXPECT_EQ(state.FindType("no such type"), nullptr);
  static const GameTypeInfo unregistered("UNREGISTERED", nullptr, "", "", "", "");
  EXPECT_EQ(state.FindTypeIndex(&unregistered), -1);
}

TEST(GameStateTypesTest, CreatesDefaultValuesAndReportsTypesWithout) {
  RecordingFrameFunctions recorded;
  GameState state;

  const GameValue any = state.CreateValue(GameAny);
  ASSERT_FALSE(any.IsNull());
  EXPECT_TRUE(any.GetData()->IsNil());
  EXPECT_TRUE(any.GetType().IsAny());

  const GameValue scalar = state.CreateValue(GameScalar);
  ASSERT_FALSE(scalar.IsNull());
  EXPECT_EQ(scalar.GetType(), GameScalar);
  EXPECT_EQ(scalar.GetScalar(), 0.0f);

  const GameValue code = state.CreateValue(GameCode);
  ASSERT_FALSE(code.IsNull()) << "an empty code value";
  EXPECT_EQ(code.GetType(), GameCode);
  EXPECT_TRUE(code.GetString().IsEmpty());

  EXPECT_TRUE(state.CreateValue(GameScalar | GameString).IsNull());
  EXPECT_TRUE(recorded.Contains(Slot::ErrF, "Unknown data type"));

  static const GameTypeInfo withoutCreate("NO_CREATE", nullptr, "", "", "", "");
  state.NewType(withoutCreate);
  recorded.Clear();
  EXPECT_TRUE(state.CreateValue(GameType(&withoutCreate)).IsNull());
  EXPECT_TRUE(recorded.Contains(Slot::ErrF, "Missing create function"));
}

// Contexts.

TEST(GameStateContextTest, MismatchedHandleIsLoggedAndTheTopPopped) {
  RecordingFrameFunctions recorded;
  const ReportLinesWhileSilenced reported;
  GameState state;
  const uint32_t outer = state.BeginContext(nullptr);
  const uint32_t inner = state.BeginContext(nullptr);
  EXPECT_EQ(inner, outer + 1);
  state.EndContext(outer);
  EXPECT_TRUE(recorded.Contains(Slot::LstF, "Error: Mismatched Begin/EndContexts"));
  EXPECT_EQ(state.ContextDepth(), 2);
  EXPECT_EQ(state.CurrentContext().handle, outer);
}

TEST(GameStateContextTest, BottomContextCannotBeEnded) {
  RecordingFrameFunctions recorded;
  const ReportLinesWhileSilenced reported;
  GameState state;
  const uint32_t bottom = state.CurrentContext().handle;
  state.EndContext(bottom);
  EXPECT_EQ(state.ContextDepth(), 1);
  EXPECT_EQ(state.CurrentContext().handle, bottom);
#ifdef NDEBUG
  EXPECT_TRUE(recorded.Contains(Slot::LstF, "GameState context stack underflow"));
  EXPECT_TRUE(recorded.Texts(Slot::ErrorMessage).empty());
#else
  EXPECT_TRUE(recorded.Contains(Slot::ErrorMessage, "GameState context stack underflow"));
#endif
}

TEST(GameStateContextTest, StackOverflowClosesTheContextAndGoesDown) {
  GameState state;
  const uint32_t outer = state.BeginContext(nullptr);
  const uint32_t inner = state.BeginContext(nullptr);
  state.SetError(EvalStackOverflow);
  state.EndContext(inner);
  EXPECT_EQ(state.ContextDepth(), 2);
  EXPECT_EQ(state.GetLastErrorCode(), EvalStackOverflow);
  state.EndContext(outer);
  EXPECT_EQ(state.ContextDepth(), 1);
  EXPECT_EQ(state.GetLastErrorCode(), EvalStackOverflow);
  // At the bottom it is the usual underflow.
  RecordingFrameFunctions recorded;
  const ReportLinesWhileSilenced reported;
  state.EndContext(outer);
  EXPECT_EQ(state.ContextDepth(), 1);
  EXPECT_FALSE(recorded.Calls().empty());
}

TEST(GameStateContextTest, DeepNestingPastTheInlineEntriesUnwindsToTheBottom) {
  RecordingFrameFunctions recorded;
  GameState state;
  const uint32_t bottom = state.CurrentContext().handle;
  GameVarSpace spaces[100];
  uint32_t handles[100];
  for (int i = 0; i < 100; ++i) {
    handles[i] = state.BeginContext(&spaces[i]);
    ASSERT_EQ(state.GetLocalVariables(), &spaces[i]);
  }
  EXPECT_EQ(state.ContextDepth(), 101);
  for (int i = 99; i >= 0; --i) {
    ASSERT_EQ(state.GetLocalVariables(), &spaces[i]);
    state.EndContext(handles[i]);
  }
  EXPECT_EQ(state.ContextDepth(), 1);
  EXPECT_EQ(state.CurrentContext().handle, bottom);
  EXPECT_EQ(state.GetLocalVariables(), nullptr);
  EXPECT_TRUE(recorded.Calls().empty());
}

TEST(GameStateContextTest, NewContextStartsWithoutError) {
  GameState state;
  state.SetError(EvalDivZero);
  const uint32_t handle = state.BeginContext(nullptr);
  EXPECT_EQ(state.GetLastErrorCode(), EvalOK);
  EXPECT_FALSE(state.CurrentContext().checkOnly);
  state.EndContext(handle);
  EXPECT_EQ(state.GetLastErrorCode(), EvalDivZero);
}

// Contexts closed with an error, in check mode or over other variables are
// opened again as new ones.
TEST(GameStateContextTest, EveryOpenedContextStartsAsANewOne) {
  GameState state;
  GameVarSpace first;
  GameVarSpace second;
  uint32_t previous = state.BeginContext(&first);
  state.CurrentContext().checkOnly = true;
  state.SetError(EvalType);
  state.EndContext(previous);
  for (int i = 0; i < 40; ++i) {
    const uint32_t handle = state.BeginContext(i % 2 == 0 ? &second : &first);
    EXPECT_NE(handle, previous);
    EXPECT_EQ(state.GetLastErrorCode(), EvalOK);
    EXPECT_EQ(state.GetLastErrorText(), "");
    EXPECT_FALSE(state.CurrentContext().checkOnly);
    EXPECT_EQ(state.GetLocalVariables(), i % 2 == 0 ? &second : &first);
    state.SetError(EvalDivZero);
    state.CurrentContext().checkOnly = true;
    previous = handle;
    // The error goes down to the bottom context, which is cleared again.
    state.EndContextPassingError(handle);
    EXPECT_EQ(state.GetLastErrorCode(), EvalDivZero);
    state.SetError(EvalOK);
  }
  EXPECT_EQ(state.ContextDepth(), 1);
}

// A context kept for the next one lets go of the error it closed with: its
// text would otherwise stay allocated for as long as the interpreter lives,
// in a block nothing reads.
TEST(GameStateContextTest, AClosedContextHoldsNoErrorText) {
  GameState state;
  state.EndContext(state.BeginContext(nullptr));
  for (const bool passing : {false, true}) {
    SCOPED_TRACE(passing ? "passing the error down" : "dropping the error");
    const int64_t blocksBefore = MemAllocatedBlocks();
    const uint32_t handle = state.BeginContext(nullptr);
    state.SetError(EvalVar, {"undefinedName"});
    ASSERT_NE(state.GetLastErrorText(), "");
    if (passing) {
      state.EndContextPassingError(handle);
      ASSERT_NE(state.GetLastErrorText(), "");
      state.SetError(EvalOK);
    } else {
      state.EndContext(handle);
    }
    EXPECT_EQ(MemAllocatedBlocks(), blocksBefore);
  }
}

// Errors.

TEST(GameStateErrorTest, FirstErrorWinsExceptOkAndHandled) {
  struct Step {
    EvalError code;
    const char* text;
    EvalError expectedCode;
    const char* expectedText;
  };
  const Step steps[] = {
      {EvalDivZero, "first", EvalDivZero, "first"},
      {EvalType, "second", EvalDivZero, "first"},
      {EvalHandled, "handled", EvalHandled, ""},
      {EvalVar, "after handled", EvalHandled, ""},
      {EvalOK, "cleared", EvalOK, ""},
      {EvalNum, "new", EvalNum, "new"},
  };
  GameState state;
  for (const Step& step : steps) {
    state.SetErrorText(step.code, nullptr, step.text);
    EXPECT_EQ(state.GetLastErrorCode(), step.expectedCode) << step.text;
    EXPECT_STREQ(state.GetLastErrorText().CStr(), step.expectedText) << step.text;
  }
}

// A compile error points into the text it came from; clearing the error
// lets go of the text, which may be a configuration's member holding that
// configuration's memory.
TEST(GameStateErrorTest, AClearedCompileErrorLetsGoOfItsText) {
  GameState state;
  const RString text("x = ;");
  ASSERT_EQ(text.BlockRefCount(), 1);
  {
    const SourceDoc doc(text);
    SourceDocPos position(doc);
    GameInstructionList code;
    state.CompileStatements(doc, position, code, false, nullptr);
  }
  ASSERT_NE(state.GetLastErrorCode(), EvalOK);
  EXPECT_GT(text.BlockRefCount(), 1);
  state.SetError(EvalOK);
  EXPECT_EQ(text.BlockRefCount(), 1);
}

TEST(GameStateErrorTest, AccessErrorRecordsCode33) {
  GameState state;
  state.AccessError("secret");
  EXPECT_EQ(state.GetLastErrorCode(), EvalAccess);
  EXPECT_NE(std::strstr(state.GetLastErrorText().CStr(), "secret"), nullptr);
}

TEST(GameStateErrorTest, CodeNames) {
  struct Case {
    int32_t code;
    const char* name;
  };
  const Case cases[] = {{0, "OK"},      {5, "BAD_VAR"}, {21, "NAMESPACE"}, {31, "STACK OVERFLOW"},
                        {33, "ACCESS"}, {34, ""},       {-1, ""}};
  for (const Case& c : cases) EXPECT_STREQ(EvalErrorName(c.code), c.name) << c.code;
}

TEST(GameStateTest, FixedAnswers) {
  GameState state;
  EXPECT_EQ(state.MaxWhileIterations(), 10000);
  EXPECT_TRUE(state.UsesDefaultNamespace());
  EXPECT_EQ(state.CurrentVM(), nullptr);
  EXPECT_EQ(state.CurrentNamespace(), nullptr);
}

// Namespaces.

TEST(GameStateNamespaceTest, NamedNamespacesAreListedAndFoundIgnoringCase) {
  GameState state;
  Ref<GameDataNamespace> mission = new GameDataNamespace(&state, "mission", true);
  Ref<GameDataNamespace> unnamed = new GameDataNamespace(&state, "");
  EXPECT_EQ(state.FindNamespace("MISSION"), mission.Get());
  EXPECT_EQ(state.NamespaceCount(), 1);
  EXPECT_EQ(state.FindNamespace("parsing"), nullptr);
}

TEST(GameStateNamespaceTest, DestroyedNamespaceLeavesTheList) {
  GameState state;
  Ref<GameDataNamespace> kept = new GameDataNamespace(&state, "profile");
  Ref<GameDataNamespace> mission = new GameDataNamespace(&state, "mission");
  mission = nullptr;
  EXPECT_EQ(state.FindNamespace("mission"), nullptr);
  EXPECT_EQ(state.FindNamespace("profile"), kept.Get());
  EXPECT_EQ(state.NamespaceCount(), 1);
}

TEST(GameStateNamespaceTest, NamespaceMayOutliveItsInterpreter) {
  Ref<GameDataNamespace> space;
  {
    GameState state;
    space = new GameDataNamespace(&state, "mission");
    state.SetCurrentNamespace(space.Get());
  }
  // Destroying it now must not reach the interpreter that is gone.
  space = nullptr;
}

TEST(GameStateNamespaceTest, KeepAliveNamespaceHoldsAReferenceOfItsOwn) {
  GameDataNamespace* space = new GameDataNamespace(nullptr, "kept", false, true);
  EXPECT_EQ(space->RefCounter(), 1);
  { Ref<GameDataNamespace> held = space; }
  EXPECT_EQ(space->RefCounter(), 1);
  space->Release();  // the test's own clean-up
}

TEST(GameStateNamespaceTest, DefaultNamespaceBelongsToTheGlobalInterpreter) {
  GameDataNamespace& space = DefaultNamespace();
  EXPECT_STREQ(space.GetName().CStr(), "default");
  EXPECT_TRUE(space.Serializes());
  EXPECT_EQ(GlobalGameState().FindNamespace("Default"), &space);
}

TEST(GameStateNamespaceTest, ResetRemovesEveryVariable) {
  GameState state;
  Ref<GameDataNamespace> space = new GameDataNamespace(&state, "mission");
  for (int i = 0; i < 300; ++i)
    space->VarSet(("v" + std::to_string(i)).c_str(), GameValue(1.0f), false);
  space->Reset();
  EXPECT_EQ(space->Variables().Size(), 0);
  EXPECT_EQ(space->Variables().BucketCount(), 15);
  GameValue value;
  EXPECT_FALSE(space->VarGet("v1", value));
}

}  // namespace
