/*
 * Checks how script text becomes a list of postfix instructions, and with which code and at which
 * place a compile stops. Most tests wrap a text in a SourceDoc, let the GameState compile it along
 * a SourceDocPos, and compare the instructions' debug texts with the error kept in the state's
 * current context. Global names are looked up in a namespace the fixture owns. The later tests
 * cover code values, nesting limits on normal and small stacks, sample scripts read from the
 * source tree, saved positions and the cursor's own scanning.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "config/param_archive.h"
#include "exprscript/game_data_code.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_state.h"
#include "tests/exprscript/script_grammar.h"
#include "tests/exprscript/small_stack.h"
#include "tests/support/source_tree.h"

namespace {

struct Compiled {
  std::string code;  // debug texts joined by "; "
  EvalError error = EvalOK;
  RString errorText;
  SourceDocPos errorPosition;
};

class CompilerTest : public ::testing::Test {
 protected:
  // state_ is declared before space_ because the namespace is built from its address. The grammar
  // has to be registered before the first compile, since the operators and commands used in the
  // texts come from it.
  CompilerTest() : space_(new GameDataNamespace(&state_, "compiler test")) {
    RegisterScriptGrammar(state_);
  }

  enum class Mode { Statements, Expression };

  Compiled Compile(const char* text, Mode mode = Mode::Statements, const char* file = "test.sqf") {
    const SourceDoc doc(text, file);
    SourceDocPos position(doc);
    GameInstructionList output;
    if (mode == Mode::Statements) {
      state_.CompileStatements(doc, position, output, false, space_.Get());
    } else {
      // An expression yields bare operands and operators, whereas a statement list also puts "new
      // command" in front of its statements.
      state_.CompileExpression(doc, position, output, space_.Get());
    }
    Compiled result;
    for (const Ref<GameInstruction>& instruction : output) {
      if (!result.code.empty()) result.code += "; ";
      result.code += instruction->GetDebugText().CStr();
    }
    result.error = state_.GetLastErrorCode();
    result.errorText = state_.GetLastErrorText();
    // The error is copied out because the state keeps one current context, which the next compile
    // uses again.
    result.errorPosition = state_.CurrentContext().errorPosition;
    return result;
  }

  GameState state_;
  Ref<GameDataNamespace> space_;
};

TEST_F(CompilerTest, WorkedExampleCompilesToPostfixOrder) {
  // Operands come before their operator, and "*" binds tighter than "+", so 2 * 3 is finished
  // before the 1 is added. Unary commands apply from the right: str takes _a, then hint takes the
  // text.
  const Compiled compiled = Compile("_a = 1 + 2 * 3; hint str _a");
  EXPECT_EQ(compiled.error, EvalOK);
  EXPECT_EQ(compiled.code,
            "new command; const 1; const 2; const 3; operator *; operator +; _a = ...; "
            "new command; var _a; function str; function hint");
}

// "local" declares only in front of a name with a leading underscore. In "local = 5" it is an
// ordinary variable that gets the value. Names, keywords and commands come out in lower case
// whatever the script uses.
TEST_F(CompilerTest, CompilesTheLanguageEdgeCases) {
  struct Case {
    const char* text;
    const char* code;
  };
  // Binary operators of one priority group from the left, so 10 - 2 - 3 subtracts 2 first. A unary
  // minus binds tighter than "^", which makes "-5 ^ 2" the square of -5. "select" binds looser
  // than "+", so its index is 1+1, and "else" pairs b with c before "then" sees them. 0xFFFFFFFF
  // comes out as -1. An empty statement still gives a "new command", so ";; a" has three, while a
  // separator at the end adds none.
  const Case cases[] = {
      {"a = 1", "new command; const 1; a = ..."},
      {"a == 1", "new command; var a; const 1; operator =="},
      {"local _x = 5", "new command; const 5; _x = ... (local)"},
      {"LOCAL _X = 5", "new command; const 5; _x = ... (local)"},
      {"local = 5", "new command; const 5; local = ..."},
      {"1 + 2 * 3 ^ 2",
       "new command; const 1; const 2; const 3; const 2; operator ^; operator *; operator +"},
      {"10 - 2 - 3", "new command; const 10; const 2; operator -; const 3; operator -"},
      {"-5 ^ 2", "new command; const 5; function -; const 2; operator ^"},
      {"- - -1", "new command; const 1; function -; function -; function -"},
      {"0x10", "new command; const 16"},
      {"$ff", "new command; const 255"},
      {"0xFFFFFFFF", "new command; const -1"},
      // A literal of constants is one constant array; any other element
      // has the elements made one by one.
      {"[]", "new command; constant array (0 items)"},
      {"[1,'a',{2}]", "new command; constant array (3 items)"},
      {"[[1],[]]", "new command; constant array (1 items); constant array (0 items); array (2 items)"},
      {"[1,_x]", "new command; const 1; var _x; array (2 items)"},
      {"[1+2]", "new command; const 1; const 2; operator +; array (1 items)"},
      {"[(1)]", "new command; constant array (1 items)"},
      {"(1 + 2) * 3", "new command; const 1; const 2; operator +; const 3; operator *"},
      {"a; b;", "new command; var a; new command; var b"},
      {"a; ", "new command; var a"},
      {"a, b", "new command; var a; new command; var b"},
      {";; a", "new command; new command; new command; var a"},
      {"", ""},
      // Priorities stay with the first row under a key.
      {"1 == 2 or 3 / 4 >> 5",
       "new command; const 1; const 2; operator ==; const 3; const 4; "
       "operator /; const 5; operator >>; operator or"},
      {"a then b else c", "new command; var a; var b; var c; operator else; operator then"},
      {"case 1: {2}", "new command; const 1; function case; const {2}; operator :"},
      {"1 MOD 2", "new command; const 1; const 2; operator mod"},
      {"HINT Str _A", "new command; var _a; function str; function hint"},
      {"_x select 1+1", "new command; var _x; const 1; const 1; operator +; operator select"},
  };
  for (const Case& c : cases) {
    const Compiled compiled = Compile(c.text);
    EXPECT_EQ(compiled.error, EvalOK) << c.text;
    EXPECT_EQ(compiled.code, c.code) << c.text;
  }
}

TEST_F(CompilerTest, StringsKeepDoubledQuotesAndCountLines) {
  // The text reads 'it''s' + "say ""hi""". In both kinds of quotes a doubled quote stands for one,
  // so the list is two constants and the operator.
  const SourceDoc doc("'it''s' + \"say \"\"hi\"\"\"");
  SourceDocPos position(doc);
  GameInstructionList output;
  state_.CompileExpression(doc, position, output, space_.Get());
  ASSERT_EQ(state_.GetLastErrorCode(), EvalOK);
  ASSERT_EQ(output.Size(), 3);
  // The cast is unchecked: it relies on the first two instructions being constants, as the postfix
  // order puts both operands before the "+".
  const auto& first = static_cast<const GameInstructionConst&>(*output[0]);
  const auto& second = static_cast<const GameInstructionConst&>(*output[1]);
  EXPECT_STREQ(first.Value().GetString().CStr(), "it's");
  EXPECT_STREQ(second.Value().GetString().CStr(), "say \"hi\"");

  const Compiled lines = Compile("\"a\nb\" + )");
  EXPECT_EQ(lines.error, EvalUnexpectedCloseB);
  EXPECT_EQ(lines.errorPosition.sourceLine, 2);
}

TEST_F(CompilerTest, UpperCaseHexMarkerGoesThroughTheFloatConversion) {
  const SourceDoc doc("0X10");
  SourceDocPos position(doc);
  GameInstructionList output;
  state_.CompileExpression(doc, position, output, space_.Get());
  ASSERT_EQ(output.Size(), 1);
  // The C library reads "0X10" as a hexadecimal float.
  EXPECT_FLOAT_EQ(static_cast<const GameInstructionConst&>(*output[0]).Value().GetScalar(), 16.0f);
}

TEST_F(CompilerTest, GlobalVariableHidesUnaryCommandOfTheSameName) {
  EXPECT_EQ(Compile("hint 1").code, "new command; const 1; function hint");
  // What a name means is settled at compile time from the namespace's contents, so setting this
  // variable changes how later texts compile.
  space_->VarSet("hint", GameValue(1.0f), false);
  // "hint" is now an operand and "1" cannot follow it.
  const Compiled compiled = Compile("hint");
  EXPECT_EQ(compiled.code, "new command; var hint");
}

TEST_F(CompilerTest, CommaIsRefusedInTypeCheckMode) {
  // The flag sits in the shared context and would affect later compiles, so it is reset right
  // after. Outside this mode a comma separates statements just as a semicolon does.
  state_.CurrentContext().checkOnly = true;
  const Compiled compiled = Compile("a, b");
  state_.CurrentContext().checkOnly = false;
  EXPECT_EQ(compiled.error, EvalSemicolon);
  EXPECT_EQ(compiled.errorPosition.pos, 1);
}

TEST_F(CompilerTest, LineDirectiveMovesReportedPosition) {
  const Compiled compiled = Compile("a;\n#line 10 \"file\"\nb c", Mode::Statements, "orig.sqf");
  EXPECT_EQ(compiled.error, EvalSemicolon);
  EXPECT_STREQ(compiled.errorPosition.sourceFile.CStr(), "file");
  EXPECT_EQ(compiled.errorPosition.sourceLine, 10);
  EXPECT_EQ(compiled.errorPosition.pos, 21);
}

TEST_F(CompilerTest, ExpressionIgnoresTextLeftOver) {
  // The expression ends where no operator follows, after the 2. As a statement the same kind of
  // leftover is an error, as "a b" shows in the table of errors.
  const Compiled compiled = Compile("1 + 2 3 4", Mode::Expression);
  EXPECT_EQ(compiled.error, EvalOK);
  EXPECT_EQ(compiled.code, "const 1; const 2; operator +");
}

// Each error code from the smallest text that provokes it, with where it is
// reported.
TEST_F(CompilerTest, ReportsEveryCompileErrorAtItsPosition) {
  struct Case {
    const char* text;
    EvalError error;
    int line;
    int offset;
  };
  // Offsets count from 0 over the raw text. Missing operands are reported where the operand should
  // stand, so "1 +" gives 3, the end of the text. An unclosed string is reported at its opening
  // quote. In "local x = 5" the name has no underscore, so "local" is read as a variable and x, at
  // 6, as a second operand without a separator. 1e99 is beyond the range of a float. A failure
  // inside a block surfaces as EvalHandled just behind the closing brace, at 5 for "{1 +}".
  const Case cases[] = {
      {"1 +", EvalNum, 1, 3},
      {"1 +;", EvalNum, 1, 3},
      {"@", EvalNum, 1, 0},
      {"1e99", EvalNum, 1, 0},
      {"=1", EvalBadVar, 1, 0},
      {"a =", EvalNum, 1, 3},
      {"_a = ;", EvalNum, 1, 5},
      {"(1", EvalCloseB, 1, 2},
      {"]", EvalOpenBrackets, 1, 0},
      {"[1,2", EvalCloseBrackets, 1, 4},
      {"[1 2]", EvalCloseBrackets, 1, 3},
      {"}", EvalOpenBraces, 1, 0},
      {"\n{a", EvalCloseBraces, 2, 2},
      {"a b", EvalSemicolon, 1, 2},
      {"local x = 5", EvalSemicolon, 1, 6},
      {"\"a", EvalQuote, 1, 0},
      {"\n 'a\n", EvalSingleQuote, 2, 2},
      {")", EvalUnexpectedCloseB, 1, 0},
      {"{1 +}", EvalHandled, 1, 5},
  };
  for (const Case& c : cases) {
    const Compiled compiled = Compile(c.text);
    EXPECT_EQ(compiled.error, c.error) << c.text;
    EXPECT_STREQ(compiled.errorPosition.sourceFile.CStr(), "test.sqf") << c.text;
    EXPECT_EQ(compiled.errorPosition.sourceLine, c.line) << c.text;
    EXPECT_EQ(compiled.errorPosition.pos, c.offset) << c.text;
  }
}

TEST_F(CompilerTest, AssignmentWithoutEqualsSignIsEqu) {
  const SourceDoc doc("_x 5");
  SourceDocPos position(doc);
  GameInstructionList output;
  // Calls the step directly. It fails at offset 3, where the sign should stand, and adds no
  // instructions to the list.
  EXPECT_FALSE(state_.CompileAssignment(doc, position, output));
  EXPECT_EQ(state_.GetLastErrorCode(), EvalEqu);
  EXPECT_EQ(state_.CurrentContext().errorPosition.pos, 3);
  EXPECT_EQ(output.Size(), 0);
}

TEST_F(CompilerTest, IdentifierWithoutNamespaceIsNamespaceError) {
  // With the default namespace switched off and a null one passed in, nothing is left to look up
  // the global "a" at offset 4.
  state_.SetUsesDefaultNamespace(false);
  const SourceDoc doc("1 + a");
  SourceDocPos position(doc);
  GameInstructionList output;
  state_.CompileStatements(doc, position, output, false, nullptr);
  EXPECT_EQ(state_.GetLastErrorCode(), EvalNamespace);
  EXPECT_EQ(state_.CurrentContext().errorPosition.pos, 4);
  // Local names and constants need no namespace.
  const SourceDoc local("_a = 1");
  SourceDocPos at(local);
  state_.CompileStatements(local, at, output, false, nullptr);
  // A good compile leaves EvalOK in place of the EvalNamespace from before.
  EXPECT_EQ(state_.GetLastErrorCode(), EvalOK);
  EXPECT_EQ(state_.CurrentNamespace(), nullptr);
}

TEST_F(CompilerTest, EntryPointsRestoreTheCurrentNamespace) {
  Ref<GameDataNamespace> other = new GameDataNamespace(&state_, "other");
  // Compile works in space_, and the text holds a nested block as well; after both, the namespace
  // that was current before the call must be back.
  state_.SetCurrentNamespace(other.Get());
  Compile("a = {b}");
  EXPECT_EQ(state_.CurrentNamespace(), other.Get());
}

// Code values.

TEST_F(CompilerTest, CodeBlockCompilesInBlockModeAndResumesAfterIt) {
  // The quoted braces neither close nor open a block, so the code ends at the real brace and the
  // second statement is compiled after it.
  const Compiled compiled = Compile("_c = {hint \"}\"; '{'}; _d = 1");
  ASSERT_EQ(compiled.error, EvalOK);
  EXPECT_EQ(compiled.code,
            "new command; const {hint \"}\"; '{'}; _c = ...; new command; const 1; _d = ...");

  const SourceDoc doc("{ _a = 1; \n hint _a } + 1");
  SourceDocPos position(doc);
  GameInstructionList output;
  state_.CompileExpression(doc, position, output, space_.Get());
  // The whole block is a single constant, followed by the 1 and the operator.
  ASSERT_EQ(output.Size(), 3);
  const auto* code = static_cast<const GameDataCode*>(
      static_cast<const GameInstructionConst&>(*output[0]).Value().GetData());
  EXPECT_TRUE(code->IsCompiled());
  EXPECT_STREQ(code->Text().CStr(), " _a = 1; \n hint _a ");
  // The block compiles to new command, const 1, the assignment to _a, new command, var _a and
  // function hint, so index 4 is the reading of _a.
  ASSERT_EQ(code->Instructions().Size(), 6);
  // Positions inside the block keep their place in the enclosing text.
  EXPECT_EQ(code->Instructions()[4]->Position().sourceLine, 2);
  // Counted from the opening brace of the enclosing text, _a stands at 17; within the block's own
  // text it would be 16.
  EXPECT_EQ(code->Instructions()[4]->Position().pos, 17);
}

TEST_F(CompilerTest, CodeValueFromTextKeepsFlagsAndShares) {
  const Ref<GameDataCode> good = new GameDataCode(state_, "_a = 1; _a", space_.Get());
  EXPECT_TRUE(good->IsCompiled());
  // The five are new command, const 1, the assignment, new command and var _a.
  EXPECT_EQ(good->Instructions().Size(), 5);
  // GetText puts the braces back around the source, while GetString returns it bare.
  EXPECT_STREQ(good->GetText().CStr(), "{_a = 1; _a}");
  EXPECT_STREQ(good->GetString().CStr(), "_a = 1; _a");

  const Ref<GameData> copy = good->Clone();
  const auto& copied = static_cast<const GameDataCode&>(*copy);
  EXPECT_TRUE(copied.IsCompiled());
  // The pointers are compared, not the contents: the copy shares the compiled instructions and
  // does not compile again.
  EXPECT_EQ(copied.Instructions()[0].Get(), good->Instructions()[0].Get());
  EXPECT_TRUE(copied.IsEqualTo(*good));

  // The failed compile leaves no error behind in the caller's context.
  const Ref<GameDataCode> bad = new GameDataCode(state_, "a =", space_.Get());
  EXPECT_FALSE(bad->IsCompiled());
  EXPECT_EQ(bad->Instructions().Size(), 0);
  // The first statement is sound, yet its instructions are dropped as well, so a code value never
  // holds half a script.
  const Ref<GameDataCode> partial = new GameDataCode(state_, "_a = 1; _b = [", space_.Get());
  EXPECT_EQ(partial->Instructions().Size(), 0);
  EXPECT_EQ(state_.GetLastErrorCode(), EvalOK);
  EXPECT_FALSE(bad->IsEqualTo(*good));
  // The constructor's compiles must not leave a context of their own on the state's stack, even
  // when they fail.
  EXPECT_EQ(state_.ContextDepth(), 1);
}

// Nesting limits: every form of nesting stops with GEN at its count, or with
// STACK OVERFLOW where a small stack runs short first, never a crash.

std::string Repeat(const std::string& piece, int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += piece;
  return text;
}

// Accepts any of three outcomes, since the available stack decides whether the count or the space
// runs out first. EvalHandled covers a limit hit inside nested braces, where the outer block
// passes on an inner failure.
void ExpectNestingLimit(GameState& state, GameDataNamespace* space) {
  // The rows nest in different ways: round, square and curly brackets, unary chains, operators of
  // rising priority, and a mixture. The fifth row opens nine brackets per repetition, 9000 in all,
  // far beyond the limit.
  const std::string texts[] = {
      Repeat("(", 100000) + "1",
      Repeat("[", 100000),
      Repeat("{", 100000) + Repeat("}", 100000),
      Repeat("-", 100000) + "1",
      Repeat("1 or (2 and (3 | (4 & (5 == (6 << (7 + (8 * (9 ^ (", 1000),
      Repeat("str [-(", 10000),
  };
  for (const std::string& text : texts) {
    const SourceDoc doc(text.c_str());
    SourceDocPos position(doc);
    GameInstructionList output;
    state.CompileStatements(doc, position, output, false, space);
    const EvalError error = state.GetLastErrorCode();
    EXPECT_TRUE(error == EvalGen || error == EvalHandled || error == EvalStackOverflow)
        << text.substr(0, 20);
    if (error == EvalGen) {
      // When the count stops the compile, its message has to name the limit of 256.
      EXPECT_NE(std::string(state.GetLastErrorText().CStr()).find("256"), std::string::npos);
    }
  }
}

TEST_F(CompilerTest, DeepNestingStopsAtTheLimit) {
  ExpectNestingLimit(state_, space_.Get());
  // Just inside the limit still compiles.
  const std::string text = Repeat("(", 200) + "1" + Repeat(")", 200);
  EXPECT_EQ(Compile(text.c_str()).error, EvalOK);
}

TEST_F(CompilerTest, DeepNestingStopsOnSmallStacks) {
  // The larger stack last: a new thread may get a larger stack kept from
  // one that ended, never a smaller one.
  for (const size_t stackBytes : {size_t{128} * 1024, vorn::test::kSmallStackBytes}) {
    // The threads use the fixture's own state and namespace, so they depend on RunOnStackOf
    // finishing one run before the next begins.
    vorn::test::RunOnStackOf(stackBytes, [this] { ExpectNestingLimit(state_, space_.Get()); });
  }
}

TEST_F(CompilerTest, LongQuotedTextInMessagesIsCut) {
  // A huge unterminated string must not overrun the message buffer.
  const std::string text = "\"" + Repeat("x", 5000);
  const Compiled compiled = Compile(text.c_str());
  EXPECT_EQ(compiled.error, EvalQuote);
  EXPECT_LT(compiled.errorText.GetLength(), 1024u);
}

}  // namespace

namespace {

// The sample scripts: every well-formed file compiles, every broken one
// stops with its code on the expected line.
class ScriptCorpusTest : public ::testing::Test {
 protected:
  ScriptCorpusTest() : space_(new GameDataNamespace(&state_, "corpus")) {
    RegisterScriptGrammar(state_);
  }

  static std::string Read(const std::string& name) {
    const std::string text = vorn::test::ReadSourceFile("tests/exprscript/scripts/" + name);
    // A missing or empty file has to fail here, because an empty text compiles without an error
    // and would pass as well-formed.
    EXPECT_FALSE(text.empty()) << name;
    return text;
  }

  // The result refers to the state's live context and not to a copy, so it has to be read before
  // the next compile. The text and its position are gone on return; only the instructions in
  // output remain.
  GameEvaluator& CompileFile(const std::string& name, GameDataNamespace* space,
                             GameInstructionList& output) {
    const std::string text = Read(name);
    EXPECT_FALSE(text.empty()) << name;
    const SourceDoc doc(text.c_str(), name.c_str());
    SourceDocPos position(doc);
    state_.CompileStatements(doc, position, output, false, space);
    return state_.CurrentContext();
  }

  GameState state_;
  Ref<GameDataNamespace> space_;
};

TEST_F(ScriptCorpusTest, WellFormedScriptsCompile) {
  const char* const files[] = {
      "assignments.sqf",     "operators.sqf",   "unary_arrays.sqf",
      "strings_numbers.sqf", "code_blocks.sqf", "separators.sqf",
      "control_flow.sqf",    "switch_try.sqf",  "line_directives.sqf",
  };
  for (const char* file : files) {
    GameInstructionList output;
    const GameEvaluator& context = CompileFile(file, space_.Get(), output);
    EXPECT_EQ(context.errorCode, EvalOK) << file << " line " << context.errorPosition.sourceLine
                                         << " offset " << context.errorPosition.pos;
    // A compile that quietly stopped early would show no error, so a minimum number of
    // instructions is asked for as well.
    EXPECT_GT(output.Size(), 3) << file;
  }
}

TEST_F(ScriptCorpusTest, LineDirectivesGiveFileAndLineOfEachStatement) {
  GameInstructionList output;
  CompileFile("line_directives.sqf", space_.Get(), output);
  ASSERT_EQ(state_.GetLastErrorCode(), EvalOK);
  struct Expected {
    const char* file;
    int line;
  };
  const Expected statements[] = {
      {"mission.sqf", 100}, {"functions/helper.sqf", 7}, {"inside.sqf", 51}};
  int statement = 0;
  for (const Ref<GameInstruction>& instruction : output) {
    // Only assignments are counted, since a statement gives several instructions and just one of
    // them is the assignment.
    if (dynamic_cast<const GameInstructionAssignment*>(instruction.Get()) == nullptr) continue;
    // Leaves the loop before the table is read past its three rows; the file may hold more
    // assignments, but not fewer.
    if (statement == 3) break;
    EXPECT_STREQ(instruction->Position().sourceFile.CStr(), statements[statement].file);
    EXPECT_EQ(instruction->Position().sourceLine, statements[statement].line);
    ++statement;
  }
  EXPECT_EQ(statement, 3);
}

TEST_F(ScriptCorpusTest, BrokenScriptsStopWithTheirCodeAndLine) {
  struct Case {
    const char* file;
    EvalError error;
    int line;
  };
  const Case cases[] = {
      {"error_num.sqf", EvalNum, 2},
      {"error_bad_var.sqf", EvalBadVar, 3},
      {"error_closeb.sqf", EvalCloseB, 1},
      {"error_open_brackets.sqf", EvalOpenBrackets, 2},
      {"error_close_brackets.sqf", EvalCloseBrackets, 3},
      {"error_open_braces.sqf", EvalOpenBraces, 2},
      {"error_close_braces.sqf", EvalCloseBraces, 2},
      {"error_semicolon.sqf", EvalSemicolon, 2},
      {"error_quote.sqf", EvalQuote, 2},
      {"error_single_quote.sqf", EvalSingleQuote, 2},
      {"error_unexpected_closeb.sqf", EvalUnexpectedCloseB, 2},
      {"error_handled.sqf", EvalHandled, 3},
  };
  for (const Case& c : cases) {
    GameInstructionList output;
    const GameEvaluator& context = CompileFile(c.file, space_.Get(), output);
    EXPECT_EQ(context.errorCode, c.error) << c.file;
    EXPECT_EQ(context.errorPosition.sourceLine, c.line) << c.file;
    // The script's own name is expected, because CompileFile hands it to the SourceDoc.
    EXPECT_STREQ(context.errorPosition.sourceFile.CStr(), c.file);
  }
  // Global names need a namespace.
  state_.SetUsesDefaultNamespace(false);
  GameInstructionList output;
  const GameEvaluator& context = CompileFile("error_namespace.sqf", nullptr, output);
  EXPECT_EQ(context.errorCode, EvalNamespace);
  EXPECT_EQ(context.errorPosition.sourceLine, 2);
}

// Saved forms.

TEST(SourceDocTest, SavedFormsRoundTrip) {
  SourceDoc doc("_a = 1;\n_b = 2", "mission.sqf", "ext.sqf");
  SourceDocPos position(doc);
  // Offset 8 is the underscore of "_b", just behind the line break at 7, so the line is set to 2
  // to agree with it.
  position.Advance(8);
  position.sourceLine = 2;
  ParamArchiveSave save(1);
  ASSERT_EQ(save.SerializeObject("doc", doc, 0), LSOK);
  ASSERT_EQ(save.SerializeObject("pos", position, 0), LSOK);
  QOStrStream out;
  ASSERT_TRUE(save.SaveStream(out));
  const std::string text(out.GetData(), out.GetTotal());
  // "filename" is also the beginning of "filenameExt". Were the longer name written first, both
  // searches would stop at the same place and the strict comparison would fail.
  EXPECT_LT(text.find("filename"), text.find("filenameExt"));
  EXPECT_LT(text.find("sourceFile"), text.find("sourceLine"));

  QIStrStream in(text.data(), static_cast<int32_t>(text.size()));
  ParamArchiveLoad load;
  ASSERT_TRUE(load.LoadStream(in));
  SourceDoc loadedDoc;
  SourceDocPos loadedPos;
  ASSERT_EQ(load.SerializeObject("doc", loadedDoc, 0), LSOK);
  ASSERT_EQ(load.SerializeObject("pos", loadedPos, 0), LSOK);
  EXPECT_STREQ(loadedDoc.filename.CStr(), "mission.sqf");
  EXPECT_STREQ(loadedDoc.filenameExt.CStr(), "ext.sqf");
  EXPECT_STREQ(loadedDoc.content.CStr(), doc.content.CStr());
  EXPECT_STREQ(loadedPos.sourceFile.CStr(), "mission.sqf");
  EXPECT_EQ(loadedPos.sourceLine, 2);
  EXPECT_EQ(loadedPos.pos, 8);
  // Reading the character shows that the saved position brings its text along and does not depend
  // on the document loaded beside it.
  EXPECT_EQ(loadedPos.Current(), '_');
}

TEST(SourceDocTest, LoadedOffsetOutsideItsTextIsRefused) {
  SourceDocPos position(SourceDoc("ab"));
  // Two is the end of the two-character text, and saving it succeeds. The test then edits the
  // saved form to an offset far outside.
  position.pos = 2;
  ParamArchiveSave save(1);
  ASSERT_EQ(save.SerializeObject("pos", position, 0), LSOK);
  QOStrStream out;
  ASSERT_TRUE(save.SaveStream(out));
  std::string text(out.GetData(), out.GetTotal());
  const size_t at = text.find("pos=2");
  // The edit depends on how the archive writes the value; without this stop a changed format would
  // leave nothing replaced.
  ASSERT_NE(at, std::string::npos);
  text.replace(at, 5, "pos=900000");
  QIStrStream in(text.data(), static_cast<int32_t>(text.size()));
  ParamArchiveLoad load;
  ASSERT_TRUE(load.LoadStream(in));
  SourceDocPos loaded;
  EXPECT_NE(load.SerializeObject("pos", loaded, 0), LSOK);
  // The refused offset is not kept: the cursor stands at the start of the text that was loaded.
  EXPECT_EQ(loaded.Current(), 'a');
  // The refused load leaves its error context in the archive class, not in this object, so it is
  // cleared for the tests that follow.
  ParamArchive::ClearErrorContext();
}

// The cursor's scanning rules.

TEST(SourceDocPosTest, LineDirectiveAttempts) {
  struct Case {
    const char* text;
    bool applied;
    int line;
    int pos;
  };
  // An applied directive moves the cursor past its whole line. In the first row the line break is
  // at 12, so the cursor lands on 13, and extra words before the break are skipped too. A refused
  // one changes neither line nor offset. The number 99999999999 does not fit a 32-bit integer and
  // is refused.
  const Case cases[] = {
      {"#line 10 \"f\"\nx", true, 10, 13},
      {"#line 10 \"f\" rest\nx", true, 10, 18},
      {"#line 10 \"f\"", true, 10, 12},
      {"#line10 \"f\"\nx", false, 1, 0},
      {"#line \"f\"\nx", false, 1, 0},
      {"#line 10 f\nx", false, 1, 0},
      {"#line 10 \"f\nx\"", false, 1, 0},
      {"#lin 10 \"f\"\nx", false, 1, 0},
      {"#line 99999999999 \"f\"\nx", false, 1, 0},
  };
  for (const Case& c : cases) {
    SourceDocPos position{SourceDoc(c.text)};
    EXPECT_EQ(position.TryLineDirective(), c.applied) << c.text;
    EXPECT_EQ(position.sourceLine, c.line) << c.text;
    EXPECT_EQ(position.pos, c.pos) << c.text;
  }
  // A failed attempt stops the white-space skip with the "#" current.
  SourceDocPos skip{SourceDoc(" \n #x")};
  skip.SkipWhiteSpace();
  EXPECT_EQ(skip.Current(), '#');
  // The skip had already crossed the line break, so that progress stays although the attempt
  // failed.
  EXPECT_EQ(skip.sourceLine, 2);
}

TEST(SourceDocPosTest, CodeBlockScanSkipsQuotedBracesAndCutsDirectives) {
  SourceDocPos position{SourceDoc("a {\"}\"} '{' \n#line 5 \"g\"\nb} after")};
  RString text;
  // The scan begins behind the opening brace. The inner pair is matched, the quoted braces are
  // ignored, and the brace after b ends the block.
  ASSERT_TRUE(position.ReadCodeBlock(text));
  EXPECT_STREQ(text.CStr(), "a {\"}\"} '{' \nb");
  EXPECT_STREQ(position.Text(), " after");
  // The directive's line is cut from the returned text, but its file and line still take effect on
  // the cursor.
  EXPECT_EQ(position.sourceLine, 5);
  EXPECT_STREQ(position.sourceFile.CStr(), "g");

  SourceDocPos open{SourceDoc("a { \"}\" ")};
  // The only closing brace is inside quotes, so the block never ends, and the cursor goes back to
  // where it started.
  EXPECT_FALSE(open.ReadCodeBlock(text));
  EXPECT_EQ(open.pos, 0);
}

TEST(FindAssignmentSignTest, TellsAssignmentsFromExpressions) {
  struct Case {
    const char* text;
    int sign;
  };
  // The answer is the offset of the sign, or -1 for no assignment: "local _x = 5" has it at 9.
  // Comparisons such as "==" and "!=" do not count. "= 5" still gives 0 although no name precedes
  // it, which lets the compiler report a bad variable instead of a missing operand.
  const Case cases[] = {
      {"a = 1", 2},        {"a == 1", -1},   {"local _x = 5", 9}, {"LOCAL\t_x=5", 8},
      {"local x = 5", -1}, {"local = 5", 6}, {"_a", -1},          {"", -1},
      {"= 5", 0},          {"a != 1", -1},   {"a=", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(FindAssignmentSign(c.text), c.sign) << c.text;
}

}  // namespace
