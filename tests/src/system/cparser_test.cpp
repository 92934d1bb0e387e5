/*
 * Feeds script text to CParser and checks what it stores and reports. Load hands the text over as
 * a named module; the parser cuts it into tokens grouped in line records, following defines,
 * conditionals and includes on the way. Lines turns those records into strings that a test can
 * compare in one step. Errors go to a RecordingHandler if one is set and otherwise to the engine
 * log. Script defines are shared by the whole process and each new parser starts with them, so
 * they must be added before the parser is created.
 */
#include "src/system/cparser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/zrn/input_stream.h"
#include "src/system/parser_keywords.h"
#include "tests/src/system/support/engine_log_capture.h"
#include "tests/src/system/support/fake_file.h"

namespace zrn {
namespace {

using test::EngineLogCapture;
using test::FakeFile;
using test::FakeFileSystem;

// Holds its own copies of the texts, so a report stays readable after the parser or its message
// buffer has gone.
struct Report {
  int kind;
  std::string file;
  int line;
  std::string message;
};

// Must be set on the parser before Load if a test wants the reports made while loading.
class RecordingHandler final : public CParseErrorHandler {
 public:
  void OnError(int kind, const char* file, int line, const char* message) override {
    reports.push_back(Report{kind, file, line, message});
  }
  // Picks the messages of one kind in the order they arrived, so a test can compare warnings
  // without errors mixed in.
  std::vector<std::string> Messages(int kind) const {
    std::vector<std::string> messages;
    for (const Report& report : reports) {
      if (report.kind == kind) messages.push_back(report.message);
    }
    return messages;
  }
  std::vector<Report> reports;
};

// Returns what AddSource returns: 0 when loading went well, otherwise a failure code such as 1 for
// an include that can't be loaded or 5 for an unclosed string. The length is passed explicitly.
int Load(CParser& parser, const std::string& source, const char* name = "main") {
  return parser.AddSource(name, source.data(), static_cast<uint32_t>(source.size()));
}

// The tokens of one line as "text:type" words.
std::string LineTokens(const CParser& parser, uint32_t line) {
  std::string out;
  // The tokens of a line lie next to each other, from firstToken on, so a start and a count are
  // enough to reach them.
  const CParserLine& record = parser.LineAt(line);
  for (uint32_t i = 0; i < record.tokenCount; ++i) {
    const CParserToken& token = parser.TokenAt(record.firstToken + i);
    if (!out.empty()) out += ' ';
    out += std::string(token.text) + ":" + std::to_string(token.type);
  }
  return out;
}

// Every line as "source line| tokens".
std::vector<std::string> Lines(const CParser& parser) {
  // The loop index counts stored records, while sourceLine is the line in the text. They drift
  // apart as soon as an empty line is skipped or a file is included.
  std::vector<std::string> lines;
  for (uint32_t i = 0; i < parser.LineCount(); ++i) {
    lines.push_back(std::to_string(parser.LineAt(i).sourceLine) + "| " + LineTokens(parser, i));
  }
  return lines;
}

TEST(CParserTokens, SplitsTextIntoTypedTokens) {
  struct Case {
    const char* source;
    const char* tokens;
  };
  // The digit is the token type: 1 hexadecimal, 2 decimal, 3 symbol or keyword, 4 quoted string, 5
  // other text. Operators take the longest match, so "<<=" is one token. A keyword splits from a
  // digit after it ("for1") but not from letters ("classic"). A minus joins a number that follows
  // directly, so "x-1" has two tokens and "x - 1" three.
  const Case cases[] = {
      {"a<<=b", "a:5 <<=:3 b:5"},   {"a<b", "a:5 <:3 b:5"},
      {"foreach", "foreach:3"},     {"for1", "for:3 1:2"},
      {"classic", "classic:5"},     {"x-1", "x:5 -1:2"},
      {"x - 1", "x:5 -:3 1:2"},     {"0x1F+1.5e-3", "0x1F:1 +:3 1.5e-3:2"},
      {"12abc", "12:2 abc:5"},      {"1_2", "1:5 _2:5"},
      {"a @ b", "a:5 @:5 b:5"},     {"\"a\\\"b\"", "a\"b:4"},
      {"\"a\\tb\\n\"", "a\tb\n:4"}, {"a // comment\n", "a:5"},
      {"a /* x */ b", "a:5 b:5"},
  };
  for (const Case& c : cases) {
    CParser parser;
    EXPECT_EQ(Load(parser, c.source), 0) << c.source;
    ASSERT_EQ(parser.LineCount(), 1u) << c.source;
    EXPECT_EQ(LineTokens(parser, 0), c.tokens) << c.source;
  }
}

TEST(CParserTokens, SymbolsAreTheSharedInternedTextsAndOthersAreCopies) {
  CParser first;
  CParser second;
  Load(first, "class x { }");
  Load(second, "y class");
  // EXPECT_EQ on two const char pointers compares addresses, which is the point here: Expect
  // relies on keywords having one shared address.
  const char* const classKeyword = KeywordText(Keyword::kClass);
  EXPECT_EQ(first.TokenAt(0).text, classKeyword);
  EXPECT_EQ(second.TokenAt(1).text, classKeyword) << "two parsers share the keyword pointers";
  EXPECT_EQ(first.TokenAt(2).text, KeywordText(Keyword::kOpenBrace));
  EXPECT_FALSE(IsKeywordBufferText(first.TokenAt(1).text)) << "identifiers are copied";
}

TEST(CParserTokens, WidthsCountSpacesOneAndTabsThreeFromTheLineStart) {
  CParser parser;
  // A width covers the white space directly before its token: two spaces give 2 for b, a tab and a
  // space give 3 + 1 = 4 for c, and two tabs give 6 for d.
  Load(parser, "a  b\t c\n\t\td");
  ASSERT_EQ(parser.LineCount(), 2u);
  EXPECT_EQ(parser.TokenAt(0).width, 0);
  EXPECT_EQ(parser.TokenAt(1).width, 2);
  EXPECT_EQ(parser.TokenAt(2).width, 4);
  EXPECT_EQ(parser.TokenAt(3).width, 6) << "a new line starts again from 0";
}

TEST(CParserTokens, LinesHoldTheirSourceLineNumbersAndSkipEmptyOnes) {
  CParser parser;
  Load(parser, "int a;\r\n\n/* one\n two */ b\n// only a comment\nc");
  EXPECT_EQ(Lines(parser), (std::vector<std::string>{"1| int:5 a:5 ;:3", "4| b:5", "6| c:5"}));
  EXPECT_EQ(parser.CurrentLine(), 0) << "the cursor goes to line 0";

  CParser empty;
  EXPECT_EQ(Load(empty, "  // nothing\n\n"), 0);
  EXPECT_EQ(empty.LineCount(), 0u);
  // With no line to stand on the cursor is -1, not 0.
  EXPECT_EQ(empty.CurrentLine(), -1);
}

TEST(CParserTokens, AnUnclosedStringIsReportedAndScanningGoesOn) {
  CParser parser;
  RecordingHandler handler;
  parser.SetErrorHandler(&handler);
  // The string is cut at the end of its line and kept as a token of type 0, so d on the next line
  // is still read. The result 5 is the failure code, which ErrorCode keeps afterwards.
  EXPECT_EQ(Load(parser, "a\n\"abc\nd"), 5);
  EXPECT_EQ(Lines(parser), (std::vector<std::string>{"1| a:5", "2| abc:0", "3| d:5"}));
  ASSERT_EQ(handler.reports.size(), 1u);
  EXPECT_EQ(handler.reports[0].message, "CParser: quoted string not closed on line 2, module main");
  EXPECT_EQ(handler.reports[0].file, "main");
  EXPECT_EQ(handler.reports[0].line, 2);
  EXPECT_EQ(parser.ErrorCode(), 5);
}

TEST(CParserTokens, ModuleTextStoreGrowsPastItsFirstSize) {
  // Single-character tokens with no space take two bytes each, more than
  // the store's first size of max(4000, length * 3 / 2).
  const std::string source(20000, '@');
  // 20000 tokens need 40000 bytes, but the first size is max(4000, 30000) = 30000. Growth must
  // leave the texts stored earlier readable.
  CParser parser;
  EXPECT_EQ(Load(parser, source), 0);
  ASSERT_EQ(parser.TokenCount(), 20000u);
  for (uint32_t i = 0; i < parser.TokenCount(); i += 997) {
    EXPECT_STREQ(parser.TokenAt(i).text, "@");
  }
  // The steps of 997 end at 19940, so the last token needs a check of its own.
  EXPECT_STREQ(parser.TokenAt(19999).text, "@");
}

TEST(CParserTokens, AddTokenTakesStoredTextsAndKeywordsAsTheyAre) {
  CParser parser;
  // Tokens added by hand need a module to belong to.
  ASSERT_TRUE(parser.AddModule("generated", 0));
  const char* const stored = "kept as is";
  // Length -1 tells the parser to keep the pointer itself, so the text has to live as long as the
  // token.
  parser.AddToken(kTokenString, 0, stored, -1, false);
  const char* const keyword = KeywordText(Keyword::kReturn);
  parser.AddToken(kTokenSymbol, 1, keyword, 6, false);
  // The array holds six characters: a quote, q, two backslashes, x and a quote. With the last
  // argument true, the quotes are dropped and the escape is resolved, leaving q, one backslash and
  // x.
  char scratch[] = "\"q\\\\x\"";
  parser.AddToken(kTokenQuotedString, 1, scratch, 6, true);
  ASSERT_EQ(parser.TokenCount(), 3u);
  EXPECT_EQ(parser.TokenAt(0).text, stored);
  EXPECT_EQ(parser.TokenAt(1).text, keyword);
  EXPECT_STREQ(parser.TokenAt(2).text, "q\\x");
  // The parser may not point into scratch, as the caller is free to change or drop that buffer.
  EXPECT_NE(parser.TokenAt(2).text, scratch + 1);
}

// Preprocessor -------------------------------------------------------------

TEST(CParserPreprocessor, ConditionalsFollowDefinesAndNestInactive) {
  // Has to come before the parser is created, because a parser picks up the script defines when it
  // starts.
  AddScriptDefine("PARSER_TEST_SERVER");
  CParser parser;
  const std::string source =
      "#ifdef PARSER_TEST_SERVER\n"
      "kept1\n"
      "#ifdef NOT_DEFINED\n"
      "dropped1\n"
      "#else\n"
      "kept2\n"
      "#endif\n"
      "#else\n"
      "dropped2\n"
      "#ifndef NOT_DEFINED\n"
      "dropped3 // inner blocks of an inactive block stay inactive\n"
      "#endif\n"
      "#endif\n"
      "#ifndef PARSER_TEST_SERVER\n"
      "dropped4\n"
      "#endif\n"
      "#define FLAG\n"
      "#ifdef FLAG\n"
      "kept3\n"
      "#endif\n"
      "#endif\n";
  EXPECT_EQ(Load(parser, source), 0);
  EXPECT_EQ(Lines(parser),
            (std::vector<std::string>{"2| kept1:5", "6| kept2:5", "19| kept3:5", "21| #endif:3"}))
      << "an #endif outside any block is a symbol";
}

TEST(CParserPreprocessor, DefinesWithABodyReplaceTheirNameLater) {
  CParser parser;
  // PAIR takes no arguments: its "(x)" is simply the start of the body and appears in the output.
  // N is already replaced by 5 inside that body.
  const std::string source =
      "#define N 5\n"
      "int a = N;\n"
      "#define PAIR(x) N , \"two\"\n"
      "f(PAIR);\n"
      "#define LONG 1 \\\n"
      "2\n"
      "g LONG h\n";
  EXPECT_EQ(Load(parser, source), 0);
  EXPECT_EQ(Lines(parser), (std::vector<std::string>{
                               "2| int:5 a:5 =:3 5:2 ;:3",
                               "4| f:5 (:3 (:3 x:5 ):3 5:2 ,:3 two:4 ):3 ;:3",
                               "7| g:5 1:2",
                               "7| 2:2 h:5",
                           }))
      << "a body's backslash continues the expansion on a new line record";
  // Stops the test on null, since the next check reads through the pointer.
  ASSERT_NE(parser.FindDefine("N", 1), nullptr);
  EXPECT_TRUE(IsKeywordBufferText(parser.FindDefine("N", 1)->name)) << "define names are interned";
  EXPECT_TRUE(parser.IsDefined("LONG", 4));
  // A prefix of a define's name must not match, so the length takes part in the comparison.
  EXPECT_FALSE(parser.IsDefined("LON", 3));
}

TEST(CParserPreprocessor, SelfReferenceRedefinitionAndResetKeepBodiesSound) {
  CParser parser;
  RecordingHandler handler;
  parser.SetErrorHandler(&handler);
  // Inside its own body A stays a plain token; replacing it again would never end.
  Load(parser,
       "#define A A x\n"
       "#define V 1\n"
       "#define V 2\n"
       "A V\n");
  EXPECT_EQ(Lines(parser), (std::vector<std::string>{"4| A:5 x:5 2:2"}))
      << "no endless expansion; the second body replaces the first";
  EXPECT_EQ(handler.Messages(CParseErrorHandler::kWarning),
            (std::vector<std::string>{"'V' is defined again; the new body replaces the old one"}));

  // Reset drops the loaded lines but not the defines, so the second text expands V and A without
  // defining them.
  parser.Reset();
  Load(parser, "V A", "second");
  EXPECT_EQ(Lines(parser), (std::vector<std::string>{"1| 2:2 A:5 x:5"}))
      << "defines and their bodies outlive Reset";
}

TEST(CParserPreprocessor, BodiesBuiltFromBodiesStopAtTheirLimit) {
  // Each define doubles the one before: 2^14 tokens without a limit.
  std::string source = "#define D0 x x\n";
  // D0 has 2 tokens and each step doubles that, so D11 has exactly 4096 and still fits. D12 would
  // have 8192 and is cut to 4096, and D13, made of two cut bodies, is cut again.
  for (int i = 1; i < 14; ++i) {
    source += "#define D" + std::to_string(i) + " D" + std::to_string(i - 1) + " D" +
              std::to_string(i - 1) + "\n";
  }
  source += "D13\n";
  CParser parser;
  RecordingHandler handler;
  parser.SetErrorHandler(&handler);
  Load(parser, source);
  EXPECT_EQ(parser.TokenCount(), CParser::kMaxDefineBody);
  EXPECT_EQ(handler.Messages(CParseErrorHandler::kError),
            (std::vector<std::string>{"Define 'D12' has more than 4096 tokens",
                                      "Define 'D13' has more than 4096 tokens"}));
}

TEST(CParserPreprocessor, LineAndFileBecomeQuotedStrings) {
  CParser parser;
  // Both give tokens of type 4, so the line number arrives as the text "3" and not as a number
  // token.
  Load(parser, "a\n\nb __LINE__ __FILE__\n", "scripts/game.c");
  EXPECT_EQ(Lines(parser), (std::vector<std::string>{"1| a:5", "3| b:5 3:4 scripts/game.c:4"}));
}

TEST(CParserPreprocessor, IncludesLoadThroughTheFileSystemOnceEach) {
  FakeFileSystem files;
  files.files["lib/second.h"] = FakeFile("inner1\n#include \"lib/third.h\"\ninner2\n");
  files.files["lib/third.h"] = FakeFile("deepest");
  CParser parser;
  // The backslash and the capitals must lead to the same module as "lib/second.h"; otherwise the
  // second include would load the file again.
  const int result = Load(parser,
                          "before\n"
                          "#include \"lib\\second.h\"\n"
                          "after\n"
                          "#include \"LIB/SECOND.H\"\n");
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Lines(parser),
            (std::vector<std::string>{"1| before:5", "1| inner1:5", "1| deepest:5", "3| inner2:5",
                                      "3| after:5", "1| inner1:5", "1| deepest:5", "3| inner2:5"}))
      << "the second include reuses the lines of the first";
  // One each for main, second.h and third.h, although both headers appear twice in the lines.
  EXPECT_EQ(parser.ModuleCount(), 3u);
  EXPECT_STREQ(parser.ModuleName(parser.LineAt(1).module), "lib/second.h");
  EXPECT_STREQ(parser.ModuleName(parser.LineAt(2).module), "lib/third.h");
  EXPECT_STREQ(parser.ModuleName(parser.LineAt(4).module), "main");
}

TEST(CParserPreprocessor, BrokenIncludesAreErrorsNotCrashes) {
  FakeFileSystem files;
  files.files["self.c"] = FakeFile("a\n#include \"self.c\"\nb\n");
  // A chain longer than the include depth allows.
  for (int i = 0; i < 40; ++i) {
    // Each file includes the next. The refusal comes at chain31, well before the last file would
    // ask for chain40, which does not exist.
    files.files["chain" + std::to_string(i)] =
        FakeFile("#include \"chain" + std::to_string(i + 1) + "\"\n");
  }
  struct Case {
    std::string source;
    std::string message;
  };
  // The path of 272 characters is one over the limit, and its message quotes only the first 64.
  const Case cases[] = {
      {"#include \"missing.c\"", "Can't find file 'missing.c'"},
      {"#include \"self.c\"", "File 'self.c' includes itself"},
      {"#include \"chain0\"", "Includes nested deeper than 32 levels at 'chain31'"},
      {"#include \"" + std::string(272, 'p') + "\"",
       "Include path of 272 characters is longer than 271: '" + std::string(64, 'p') + "...'"},
  };
  for (const Case& c : cases) {
    CParser parser;
    RecordingHandler handler;
    parser.SetErrorHandler(&handler);
    EXPECT_EQ(Load(parser, c.source), 1) << c.message;
    // Exactly one message: the files further up the include chain do not report the same failure
    // again.
    EXPECT_EQ(handler.Messages(CParseErrorHandler::kError), std::vector<std::string>{c.message});
  }
}

TEST(CParserPreprocessor, FileTextsOverTheirLimitAreRefused) {
  CParser parser;
  RecordingHandler handler;
  parser.SetErrorHandler(&handler);
  // One character over the limit of 253. The __FILE__ token is left out, and x after it is still
  // read.
  const std::string longName(254, 'n');
  Load(parser, "__FILE__ x", longName.c_str());
  EXPECT_EQ(Lines(parser), std::vector<std::string>{"1| x:5"});
  EXPECT_EQ(handler.Messages(CParseErrorHandler::kError),
            std::vector<std::string>{"__FILE__: the module name is longer than 253 characters"});
}

TEST(CParserPreprocessor, UnterminatedCommentsAndBlocksRunToTheEndWithAWarning) {
  struct Case {
    const char* source;
    const char* warning;
  };
  const Case cases[] = {
      {"a\n/* open\nb", "CParser: Missing end of comment on line 2, module main"},
      {"a\n#ifdef NOPE\nb", "CParser: Missing #endif of the block opened on line 2, module main"},
  };
  for (const Case& c : cases) {
    CParser parser;
    RecordingHandler handler;
    parser.SetErrorHandler(&handler);
    // The result stays 0, so a caller that looks only at the return value does not learn of the
    // open block.
    EXPECT_EQ(Load(parser, c.source), 0) << c.source;
    EXPECT_EQ(Lines(parser), std::vector<std::string>{"1| a:5"}) << c.source;
    EXPECT_EQ(handler.Messages(CParseErrorHandler::kWarning), std::vector<std::string>{c.warning});
    EXPECT_EQ(parser.ErrorCount(), 0) << "a warning is not an error";
  }
}

TEST(CParserPreprocessor, ScriptDefinesStopAtThirtyTwo) {
  // The table belongs to the process, and an earlier test may have left a name in it. Without
  // this, the 32 additions would not all fit.
  ClearScriptDefines();
  EngineLogCapture log;
  for (int i = 0; i < 32; ++i) {
    ASSERT_NE(AddScriptDefine(("SLOT" + std::to_string(i)).c_str()), nullptr);
  }
  // The table is full by now, so a result other than null shows that the name is looked up before
  // the room is checked.
  const CParserDefine* const again = AddScriptDefine("SLOT3");
  ASSERT_NE(again, nullptr) << "a present name is found, not added";
  EXPECT_STREQ(again->name, "SLOT3");
  EXPECT_EQ(AddScriptDefine("SLOT32"), nullptr);
  // The only line comes from SLOT32; finding SLOT3 again is silent.
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].level, kLogWarning);
  EXPECT_EQ(log.Lines()[0].text,
            "AddScriptDefine: no room for 'SLOT32', at most 32 script defines");
  CParser parser;
  EXPECT_EQ(parser.DefineCount(), 32u) << "a new parser starts with the script defines";
  EXPECT_TRUE(parser.IsDefined("SLOT31", 6));
  // Leaves the table empty, as parsers in later tests would otherwise start with these names.
  ClearScriptDefines();
}

// Loading --------------------------------------------------------------------

TEST(CParserLoading, AddFileAndIncludeFile) {
  FakeFileSystem files;
  files.files["script.c"] = FakeFile("x y\nz");
  CParser parser;
  EngineLogCapture log;
  // A missing file shows only in the return value, so the caller has to check it.
  EXPECT_EQ(parser.AddFile("nowhere.c", true), 1);
  EXPECT_TRUE(log.Lines().empty()) << "a missing file is no message";
  EXPECT_EQ(parser.AddFile("script.c", true), 0);
  EXPECT_EQ(Lines(parser), (std::vector<std::string>{"1| x:5 y:5", "2| z:5"}));
  EXPECT_STREQ(parser.ModuleName(0), "script.c");
  EXPECT_EQ(parser.CurrentLine(), 0);
  // The parser closes the file it opened, and does so once.
  EXPECT_EQ(files.files["script.c"].closes, 1);

  const std::string text = "from stream";
  CBufferInputStream stream(text.data(), text.size());
  // The lines of script.c are gone afterwards: with true, the new content replaces the old. A
  // stream brings no name, so the module's name is empty.
  EXPECT_EQ(parser.IncludeFile(stream, true), 0);
  EXPECT_EQ(Lines(parser), std::vector<std::string>{"1| from:5 stream:5"});
  EXPECT_STREQ(parser.ModuleName(0), "");
  // A stream made without a buffer has nothing to read and gives 1, the same code as a missing
  // file.
  CBufferInputStream closed;
  EXPECT_EQ(parser.IncludeFile(closed, false), 1);
}

// The cursor and error reports -------------------------------------------------

TEST(CParserCursor, WalksLinesAndTokens) {
  CParser parser;
  Load(parser, "class A {\n}\n");
  const char* const classKeyword = KeywordText(Keyword::kClass);
  // On a match Expect also steps to the next token, unlike ExpectType, which only looks.
  EXPECT_TRUE(parser.Expect(classKeyword));
  EXPECT_TRUE(parser.ExpectType(kTokenString));
  EXPECT_STREQ(parser.Token()->text, "A") << "ExpectType leaves the cursor";
  EXPECT_TRUE(parser.NextToken(false));
  EXPECT_TRUE(parser.Expect(KeywordText(Keyword::kOpenBrace)));
  EXPECT_TRUE(parser.AtLineEnd());
  // The cursor does not run on into the next line; NextLine has to be called for that. The false
  // argument keeps the failure silent.
  EXPECT_FALSE(parser.NextToken(false));
  EXPECT_TRUE(parser.NextLine(false));
  EXPECT_STREQ(parser.Token()->text, "}");
  EXPECT_FALSE(parser.NextLine(false));
  EXPECT_EQ(parser.ErrorCount(), 0);
  // Going to a line also returns to its first token.
  parser.SetLine(0);
  EXPECT_EQ(parser.Token()->text, classKeyword);
  parser.SetLine(7);
  EXPECT_EQ(parser.Token(), nullptr);
  EXPECT_FALSE(parser.NextLine(true)) << "without a line: false, silently";
  EXPECT_EQ(parser.ErrorCount(), 0);
}

TEST(CParserCursor, ExpectComparesByIdentityNotByText) {
  CParser parser;
  Load(parser, "\"class\"");
  // The literal is not in the keyword store, so the parser copies it although the token is marked
  // as a symbol.
  parser.AddToken(kTokenSymbol, 0, "class", 5, false);
  const char* const classKeyword = KeywordText(Keyword::kClass);
  EXPECT_FALSE(parser.Expect(classKeyword)) << "a quoted string reading class";
  parser.NextToken(false);
  EXPECT_STREQ(parser.Token()->text, "class");
  EXPECT_FALSE(parser.Expect(classKeyword)) << "a copied text reading class";
}

TEST(CParserErrors, TextsAndLocationsWithAHandler) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because none of the lambdas captures anything.
    bool (*act)(CParser&);
    const char* message;
  };
  const Case cases[] = {
      {"NextToken at the line end",
       [](CParser& p) { return p.NextToken(true) && p.NextToken(true); }, "Unexpected end of line"},
      {"RequireToken",
       [](CParser& p) {
         // Two silent steps go from x over y to the end of the line, where RequireToken finds
         // nothing.
         p.NextToken(false);
         p.NextToken(false);
         return p.RequireToken();
       },
       "Unexpected end of line"},
      {"Expect", [](CParser& p) { return p.Expect(KeywordText(Keyword::kClass)); },
       "Expected 'class' ,got 'x'"},
      {"ExpectType", [](CParser& p) { return p.ExpectType(kTokenNumber); },
       "Expected number type, got 'x'"},
      {"NextLine at the last line",
       [](CParser& p) {
         p.SetLine(1);
         return p.NextLine(true);
       },
       "Unexpected end of file"},
  };
  for (const Case& c : cases) {
    CParser parser;
    RecordingHandler handler;
    parser.SetErrorHandler(&handler);
    Load(parser, "\n\nx y\nlast", "scripts/main.c");
    EXPECT_FALSE(c.act(parser)) << c.what;
    ASSERT_EQ(handler.reports.size(), 1u) << c.what;
    const Report& report = handler.reports[0];
    EXPECT_EQ(report.kind, CParseErrorHandler::kError);
    EXPECT_EQ(report.message, c.message) << c.what;
    EXPECT_EQ(report.file, "scripts/main.c");
    EXPECT_EQ(report.line, parser.CurrentLine() == 1 ? 4 : 3) << c.what;
    EXPECT_EQ(parser.ErrorCount(), 1);
    EXPECT_TRUE(parser.Failed());
  }
}

TEST(CParserErrors, WithoutAHandlerTheEngineLogGetsFileAndLine) {
  EngineLogCapture log;
  CParser parser;
  Load(parser, "x", "main.c");
  EXPECT_FALSE(parser.Expect(KeywordText(Keyword::kClass)));
  // Without a current line there is no file or number to put before the message.
  parser.ClearCursor();
  EXPECT_FALSE(parser.RequireToken());
  ParserWarning(parser, "a warning goes nowhere without a handler");
  ASSERT_EQ(log.Texts(), (std::vector<std::string>{"main.c(1): error: Expected 'class' ,got 'x'",
                                                   "Unexpected end of line"}))
      << "the bare message when the cursor is on no line";
  // The text says error, but the log level is information, on the script channel. Anything that
  // filters by level has to know this.
  EXPECT_EQ(log.Lines()[0].level, kLogInformation);
  EXPECT_EQ(log.Lines()[0].channel, kLogChannelScript);
}

TEST(CParserErrors, CountedWhenSilencedAndCutToTheBuffer) {
  EngineLogCapture log;
  RecordingHandler handler;
  CParser parser;
  parser.SetErrorHandler(&handler);
  // Silencing stops the delivery, not the counting, so Failed can still be trusted to tell whether
  // parsing went wrong.
  parser.SetErrorReporting(false);
  Load(parser, "x");
  EXPECT_FALSE(parser.ExpectType(kTokenNumber));
  EXPECT_EQ(parser.ErrorCount(), 1);
  EXPECT_TRUE(parser.Failed());
  EXPECT_TRUE(handler.reports.empty());

  parser.SetErrorReporting(true);
  const std::string huge(5000, 'h');
  // The message buffer has 4096 bytes including the terminator, so 4095 of the 5000 characters
  // remain.
  ParserError(parser, "%s", huge.c_str());
  ASSERT_EQ(handler.reports.size(), 1u);
  EXPECT_EQ(handler.reports[0].message, huge.substr(0, 4095));
  parser.Reset();
  EXPECT_EQ(parser.ErrorCount(), 0);
}

TEST(CParserErrors, ParseFailureMessages) {
  struct Case {
    int type;
    const char* message;
  };
  // Types 1 to 6 have a text. Types outside that range, here 7 and 0, must give an empty string
  // and not leave the buffer unset.
  const Case cases[] = {
      {1, "CParser: Missing file on line 7, module m.c"},
      {2, "CParser: Missplaced end of comment on line 7, module m.c"},
      {3, "CParser: Missing end of comment on line 7, module m.c"},
      {4, "CParser: Can't parse number on line 7, module m.c"},
      {5, "CParser: quoted string not closed on line 7, module m.c"},
      {6, "CParser: Out of memory on line 7, module m.c"},
      {7, ""},
      {0, ""},
  };
  for (const Case& c : cases) {
    char message[256];
    FormatParseFailure(c.type, 7, "m.c", message, sizeof message);
    EXPECT_STREQ(message, c.message) << c.type;
  }
  // The name alone is longer than the buffer, so the message is cut to 255 characters plus the
  // terminator.
  const std::string longName(400, 'm');
  char message[256];
  FormatParseFailure(6, 1, longName.c_str(), message, sizeof message);
  EXPECT_EQ(std::strlen(message), 255u);
  CParser parser;
  // Running out of memory ends loading, whereas an unclosed string lets scanning go on.
  EXPECT_EQ(parser.OnParseFailure(6, message, "m.c", 1), CParser::kStopLoading);
}

}  // namespace
}  // namespace zrn
