#include "banks/preprocessor/string_preprocessor.h"

#include <gtest/gtest.h>

#include <string>

#include "banks/streams/output_stream.h"
#include "tests/support/recording_frame_functions.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

struct Result {
  bool ok;
  PreprocError error;
  std::string output;
};

Result Preprocess(const std::string& text, const PreprocessorDefines* defines = nullptr,
                  const PreprocLimits& limits = PreprocLimits()) {
  StringPreprocessor preprocessor(text, defines);
  preprocessor.SetLimits(limits);
  QOStrStream output;
  const bool ok = preprocessor.Process(output, "text.cfg");
  return {ok, preprocessor.Error(), std::string(output.GetData(), output.GetTotal())};
}

struct Expansion {
  const char* name;
  const char* input;
  const char* output;
};

TEST(StringPreprocessorTest, ExpandsMacros) {
  const Expansion cases[] = {
      {"object-like", "#define A 1\nx = A;", "\nx = 1;"},
      {"self reference stays", "#define A x A y\nA", "\nx A y"},
      {"mutual reference stops", "#define A B a\n#define B A b\nA|B", "\n\nA b a|B a b"},
      {"stringizing", "#define S(x) #x\nS(b c)", "\n\"b c\""},
      {"stringizing a non-parameter", "#define S(x) #y x\nS(1)", "\n\"y\" 1"},
      {"pasting", "#define J(a,b) a##b\nJ(x,y)", "\nxy"},
      {"pasting with spaces does not join", "#define J(a,b) a ## b\nJ(x,y)", "\nx  y"},
      {"argument edges trimmed", "#define J(a,b) a##b\nJ( x , y )", "\nxy"},
      {"arguments expand first", "#define V 5\n#define S(x) #x\nS(V)", "\n\n\"5\""},
      {"nested calls", "#define F(a) [a]\nF(F(1))", "\n[[1]]"},
      {"parentheses and strings in arguments", "#define F(a,b) b a\nF((1,2),\"x,)\")",
       "\n\"x,)\" (1,2)"},
      {"empty parameter list", "#define F() ok\nF( )", "\nok"},
      {"argument that expands to nothing", "#define E\n#define F(a) [a]\nF(E)", "\n\n[]"},
      {"macro without parameters before (", "#define A x\nA(1)", "\nx(1)"},
      {"redefinition replaces", "#define A 1\n#define A(p) p\nA(2)", "\n\n2"},
      {"undef", "#define X 1\n#undef X\nX", "\n\nX"},
      {"outer argument seen in an inner body", "#define IN(y) x y\n#define OUT(x) IN(2)\nOUT(1)",
       "\n\n1 2"},
      {"strings keep comments and names", "#define X 1\n\"X // Y\" X \"/* no */\"",
       "\n\"X // Y\" 1 \"/* no */\""},
      {"quotes in a body keep their text", "#define Q \"a // b\" q\nQ", "\n\"a // b\" q"},
      {"comments removed from a body", "#define C 1 /* x */ 2 // y\nC", "\n1  2 "},
      {"__LINE__ counts from 0", "a\n__LINE__", "a\n1"},
      {"__FILE__", "__FILE__", "\"text.cfg\""},
      {"digits before a name", "#define e 9\n1e", "\n19"},
  };
  for (const Expansion& c : cases) {
    const Result result = Preprocess(c.input);
    EXPECT_TRUE(result.ok) << c.name << ": error " << result.error;
    EXPECT_EQ(result.output, c.output) << c.name;
  }
}

TEST(StringPreprocessorTest, KeepsLinesAndRemovesIndentation) {
  const Expansion cases[] = {
      {"indentation removed", "  a\n\t b  \n   \nc", "a\nb  \n\nc"},
      {"line comment keeps the line end", "a // c\nb", "a \nb"},
      {"block comment keeps its line ends", "a /* x\ny */ b\nc", "a \n b\nc"},
      {"joined line ends written at the next line end", "a \\\nb\nc", "a b\n\nc"},
      {"carriage returns dropped", "a\r\nb\r\n", "a\nb\n"},
      {"a call over lines keeps later lines", "#define F(a,b) a b\nF(1,\n2)\nz", "\n1 2\n\nz"},
      {"directives at line starts only", "a #define X 1\nX", "a #define X 1\nX"},
      {"indented directive", "   #define X 1\nX", "\n1"},
      {"skipped lines still end", "#ifdef NO\na\nb\n#endif\nc", "\n\n\n\nc"},
  };
  for (const Expansion& c : cases) {
    const Result result = Preprocess(c.input);
    EXPECT_TRUE(result.ok) << c.name << ": error " << result.error;
    EXPECT_EQ(result.output, c.output) << c.name;
  }
}

std::string WithoutLineFeeds(std::string text) {
  std::string out;
  for (const char c : text) {
    if (c != '\n') out += c;
  }
  return out;
}

TEST(StringPreprocessorTest, Conditionals) {
  const Expansion cases[] = {
      {"ifdef taken", "#define A\n#ifdef A\nyes\n#else\nno\n#endif", "yes"},
      {"ifdef skipped", "#ifdef A\nyes\n#else\nno\n#endif", "no"},
      {"ifndef", "#ifndef A\nyes\n#endif\n#define A\n#ifndef A\nno\n#endif", "yes"},
      {"nested taken", "#define A\n#define B\n#ifdef A\n#ifdef B\nab\n#else\na\n#endif\n#endif",
       "ab"},
      // Conditionals inside a skipped branch pair with their own else and endif.
      {"nested in a skipped branch",
       "#ifdef NO\n#ifdef NO2\nx\n#else\ny\n#endif\nz\n#else\ngood\n#endif\nend", "goodend"},
      {"nested ifndef in a skipped else",
       "#define A\n#ifdef A\none\n#else\n#ifndef B\nx\n#endif\ny\n#endif\nend", "oneend"},
      {"skipped directives are not carried out",
       "#ifdef NO\n#define X 1\n#include \"missing\"\n#undef Y\n#endif\nX", "X"},
      {"skipped branches expand nothing", "#define F(a) a\n#ifdef NO\nF(\n#endif\nok", "ok"},
      {"undefined name", "#ifdef __VORN__\nv\n#endif", ""},
  };
  for (const Expansion& c : cases) {
    const Result result = Preprocess(c.input);
    EXPECT_TRUE(result.ok) << c.name << ": error " << result.error;
    EXPECT_EQ(WithoutLineFeeds(result.output), c.output) << c.name;
  }
}

TEST(StringPreprocessorTest, PredefinedSymbols) {
  const PreprocessorDefine defines[] = {{"VERSION", "2"}, {"EMPTY", nullptr}, {nullptr, nullptr}};
  const PreprocessorDefines record{defines, false};
  const Result result = Preprocess("v=VERSION;\n#ifdef EMPTY\ne=[EMPTY];\n#endif", &record);
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.output, "v=2;\n\ne=[];\n");
}

TEST(StringPreprocessorTest, ErrorsStopProcessing) {
  struct Failure {
    const char* name;
    const char* input;
    PreprocError error;
    const char* outputSoFar;
  };
  const Failure cases[] = {
      {"too many arguments", "ok\n#define F(a,b) a b\nF(1,2,3)", kPreprocTooManyArguments,
       "ok\n\n"},
      {"too few arguments", "#define F(a,b) a b\nF(1)", kPreprocTooFewArguments, "\n"},
      {"empty call", "#define F(a,b) a b\nF()", kPreprocTooFewArguments, "\n"},
      {"call without (", "#define F(a) a\nF + 1", kPreprocTooFewArguments, "\n"},
      {"call with a space before (", "#define F(a) a\nF (1)", kPreprocTooFewArguments, "\n"},
      {"end inside a call", "#define F(a) a\nF(1, (2)", kPreprocEndInsideMacroCall, "\n"},
      {"end inside a call in a body", "#define G(a) a\n#define F G(1\nF",
       kPreprocEndInsideMacroCall, "\n\n"},
      {"parameter list not closed", "#define F(a b) a", kPreprocBadParameterList, ""},
      {"parameter not a name", "#define F(a,1) a", kPreprocBadParameterList, ""},
      {"else outside a conditional", "a\n#else\nb", kPreprocMisplacedBranchEnd, "a\n"},
      {"endif outside a conditional", "#endif", kPreprocMisplacedBranchEnd, ""},
      {"unknown directive", "#if 1\n#endif", kPreprocUnknownDirective, ""},
      {"unknown directive in a skipped branch", "#ifdef NO\n#pragma x\n#endif",
       kPreprocUnknownDirective, "\n"},
      {"ifdef without a name", "#ifdef\nx\n#endif", kPreprocMissingIdentifier, ""},
      {"ifndef with a number", "#ifndef 1\n#endif", kPreprocMissingIdentifier, ""},
      {"undef without a name", "#undef \"x\"", kPreprocMissingIdentifier, ""},
      {"define without a name", "#define\n", kPreprocMissingIdentifier, ""},
      {"conditional not closed", "#ifdef A\nx", kPreprocMissingEndif, "\n"},
      {"second else", "#ifdef A\n#else\n#else\n#endif", kPreprocMissingEndif, "\n\n"},
      {"include without a name", "#include sub.hpp", kPreprocBadInclude, ""},
      {"include name not closed", "#include \"sub.hpp\nx", kPreprocBadInclude, ""},
      // A comment never closed would swallow the rest of the text.
      {"comment not closed", "a\n/* b\nc = 1;", kPreprocUnclosedComment, "a\n\n"},
      {"comment not closed in a define", "#define A 1 /* b\nA", kPreprocUnclosedComment, "\n"},
      {"comment not closed in a call", "#define F(a) a\nF(1 /* )", kPreprocUnclosedComment, "\n"},
      {"comment not closed in a skipped branch", "#ifdef NO\n/* x\n#endif\n",
       kPreprocUnclosedComment, "\n\n\n"},
  };
  for (const Failure& c : cases) {
    const Result result = Preprocess(c.input);
    EXPECT_FALSE(result.ok) << c.name;
    EXPECT_EQ(result.error, c.error) << c.name;
    EXPECT_EQ(result.output, c.outputSoFar) << c.name;
  }
}

// A byte 0xFF read back after a look-ahead once ended the text silently.
TEST(StringPreprocessorTest, EveryByteValueIsInput) {
  const Expansion cases[] = {
      {"after a name", "ab\xff" "cd\nz", "ab\xff" "cd\nz"},
      {"after a slash", "a/\xff/\nz", "a/\xff/\nz"},
      {"after a hash in a body", "#define H #\xff\nH z", "\n\xff z"},
      {"after a backslash", "a\\\xff\nz", "a\\\xff\nz"},
      {"in an argument", "#define F(a) [a]\nF(x\xff)\nz", "\n[x\xff]\nz"},
  };
  for (const Expansion& c : cases) {
    const Result result = Preprocess(c.input);
    EXPECT_TRUE(result.ok) << c.name << ": error " << result.error;
    EXPECT_EQ(result.output, c.output) << c.name;
  }
  // Every byte value after a name, where the look-ahead puts it back.
  std::string all;
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    all += "n";
    all.push_back(static_cast<char>(byte));
  }
  all += "\nend";
  const Result result = Preprocess(all);
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.output, all);
}

TEST(StringPreprocessorTest, ErrorPositionIsKept) {
  StringPreprocessor preprocessor("a\nb\n#define F(x) x\nF\n");
  QOStrStream output;
  EXPECT_FALSE(preprocessor.Process(output, "mission.sqm"));
  EXPECT_EQ(preprocessor.Error(), kPreprocTooFewArguments);
  EXPECT_STREQ(preprocessor.ErrorFile().CStr(), "mission.sqm");
  EXPECT_EQ(preprocessor.ErrorLine(), 4);
}

// An unclosed comment is placed at the line it opens on, not at the end.
TEST(StringPreprocessorTest, AnUnclosedCommentIsPlacedWhereItOpens) {
  StringPreprocessor preprocessor("a = 1;\nb = 2; /* the rest\nc = 3;\nd = 4;\n");
  QOStrStream output;
  EXPECT_FALSE(preprocessor.Process(output, "server.cfg"));
  EXPECT_EQ(preprocessor.Error(), kPreprocUnclosedComment);
  EXPECT_EQ(preprocessor.ErrorLine(), 2);
  // Closed comments, across lines too, and "/*" inside a text pass.
  StringPreprocessor closed("a = 1; /* x\n y */ b = \"/* not a comment\";\n");
  QOStrStream closedOutput;
  EXPECT_TRUE(closed.Process(closedOutput, "server.cfg")) << closed.Error();
}

TEST(StringPreprocessorTest, IncludeIsNotSupported) {
  RecordingFrameFunctions frames;
  const bool silenced = LogsSilenced();
  SetLogsSilenced(false);
  const Result result = Preprocess("a\n#include \"sub.hpp\"\nb");
  SetLogsSilenced(silenced);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, kPreprocCannotOpen);
  EXPECT_TRUE(frames.Contains(Slot::LstF, "#include directive not supported here"));
  EXPECT_TRUE(frames.Contains(Slot::LstF, "Cannot include file sub.hpp"));
}

TEST(StringPreprocessorTest, ExpansionDepthIsLimited) {
  RecordingFrameFunctions frames;
  std::string text = "#define F(a) a\n";
  for (int i = 0; i < 300; ++i) text += "F(";
  text += "1";
  for (int i = 0; i < 300; ++i) text += ")";
  const Result result = Preprocess(text);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, kPreprocExpansionTooDeep);
  EXPECT_TRUE(frames.Contains(Slot::ErrF, "macro F used nested deeper than 128 levels"));

  // Below the limit the same nesting expands.
  PreprocLimits deep;
  deep.expansionDepth = 400;
  const Result allowed = Preprocess(text, nullptr, deep);
  EXPECT_TRUE(allowed.ok);
  EXPECT_EQ(allowed.output, "\n1");
}

TEST(StringPreprocessorTest, ExpansionOutputIsLimited) {
  RecordingFrameFunctions frames;
  // Every level multiplies the text by ten: the last one would be 10^12 bytes.
  std::string text;
  text += "#define A0 xxxxxxxxxx\n";
  for (int i = 1; i <= 11; ++i) {
    text += "#define A" + std::to_string(i);
    for (int k = 0; k < 10; ++k) text += " A" + std::to_string(i - 1);
    text += "\n";
  }
  text += "A11\n";
  PreprocLimits limits;
  limits.expansionBytes = 100000;
  const Result result = Preprocess(text, nullptr, limits);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, kPreprocExpansionTooLong);
  EXPECT_LE(result.output.size(), 200000u);
  EXPECT_TRUE(frames.Contains(Slot::ErrF, "macros expanded to more than 100000 bytes"));
}

// A short text that expands without bound stops near its allowance, long
// before the run's overall limit; a large text may expand in proportion.
TEST(StringPreprocessorTest, ExpansionIsBoundedByTheInputSize) {
  RecordingFrameFunctions frames;
  std::string bomb = "#define A0 xxxxxxxxxx\n";
  for (int i = 1; i <= 9; ++i) {
    bomb += "#define A" + std::to_string(i);
    for (int k = 0; k < 10; ++k) bomb += " A" + std::to_string(i - 1);
    bomb += "\n";
  }
  bomb += "A9\n";
  PreprocLimits limits;
  limits.expansionAllowance = 4096;
  limits.expansionPerInputByte = 8;
  const Result stopped = Preprocess(bomb, nullptr, limits);
  EXPECT_FALSE(stopped.ok);
  EXPECT_EQ(stopped.error, kPreprocExpansionTooLong);
  EXPECT_LT(stopped.output.size(), 4096u + 8 * bomb.size() + 100);
  EXPECT_TRUE(frames.Contains(Slot::ErrF, "in text.cfg line 11"));

  // Twenty uses of a 100-byte macro: 2,000 bytes from about 200 read.
  std::string proportional = "#define B " + std::string(100, 'b') + "\n";
  for (int i = 0; i < 20; ++i) proportional += "B\n";
  limits.expansionAllowance = 0;
  limits.expansionPerInputByte = 16;
  EXPECT_TRUE(Preprocess(proportional, nullptr, limits).ok);
  limits.expansionPerInputByte = 4;
  EXPECT_EQ(Preprocess(proportional, nullptr, limits).error, kPreprocExpansionTooLong);
}

}  // namespace
