#pragma once
// The source preprocessor: "//" and "/* */" comments, "#include",
// "#define" with and without parameters (with "#" and "##" in bodies),
// "#undef", "#ifdef", "#ifndef", "#else", "#endif" at the start of a line,
// and "__FILE__" and "__LINE__". Preproc reads one source and its includes
// and writes the expanded text; its subclasses say where sources come from.
// One object serves one top-level run.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "banks/preprocessor/preprocessor_defines.h"
#include "core/containers/map_string_to_class.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"

class QIStream;
class QOStream;

// Why a run failed; 0 while all is well.
enum PreprocError : int32_t {
  kPreprocOk = 0,
  kPreprocCannotOpen = 1,          // a source cannot be opened
  kPreprocBadInclude = 2,          // "include" without a quoted or <> name
  kPreprocBadParameterList = 4,    // a "define" parameter list not closed by ")"
  kPreprocMisplacedBranchEnd = 6,  // "else" or "endif" outside a conditional
  kPreprocUnknownDirective = 7,    // a word after "#" that is no directive
  kPreprocEndInsideMacroCall = 8,  // the input ends inside a macro's arguments
  kPreprocTooManyArguments = 9,    // more arguments than parameters
  kPreprocTooFewArguments = 10,    // fewer arguments, or a call without "("
  kPreprocMissingIdentifier = 11,  // "ifdef", "ifndef" or "undef" without a name
  kPreprocMissingEndif = 12,       // a conditional not closed by "endif"
  kPreprocIncludeTooDeep = 13,     // includes nested beyond the limit (a cycle)
  kPreprocExpansionTooDeep = 14,   // macro uses nested beyond the limit
  kPreprocExpansionTooLong = 15,   // macros expanded to more text than the limit
  kPreprocReadFailed = 16,         // a source could not be read to its end
  kPreprocUnclosedComment = 17,    // a "/*" comment not closed by "*/"
};

// What went wrong, in words, for messages.
const char* PreprocErrorText(PreprocError error);

// Bounds that keep a hostile or broken source from exhausting the stack or
// memory.
struct PreprocLimits {
  int32_t includeDepth = 32;
  int32_t expansionDepth = 128;
  // Text produced by macro expansion over the whole run.
  uint64_t expansionBytes = uint64_t{256} << 20;
  // Below that, expansion may produce this much text per byte read from the
  // sources, beyond a fixed allowance; a small text that expands without
  // bound is stopped early.
  uint64_t expansionPerInputByte = 64;
  uint64_t expansionAllowance = uint64_t{1} << 20;
};

enum class PreprocToken : int32_t {
  Include = 0,
  Define = 1,
  Ifdef = 2,
  Ifndef = 3,
  Else = 4,
  Endif = 5,
  LeftParen = 6,
  RightParen = 7,
  Comma = 8,
  Hash = 9,
  FileStart = 10,
  LineFeed = 11,
  BackslashLineFeed = 12,
  LineComment = 13,
  BlockComment = 14,
  Identifier = 15,
  Other = 16,
  End = 17,
  Quote = 18,
  Less = 20,
  Greater = 21,
  HashHash = 22,
  Undef = 23,
};

class Preproc {
 public:
  virtual ~Preproc();
  Preproc(const Preproc&) = delete;
  Preproc& operator=(const Preproc&) = delete;

  // Preprocesses the source into the output; false on failure, when the
  // output keeps what was written before it.
  bool Process(QOStream& output, const char* path);

  PreprocError Error() const { return error_; }
  // The file and line at which processing stopped; an empty name when no
  // source was being read.
  const RString& ErrorFile() const { return errorFile_; }
  int32_t ErrorLine() const { return errorLine_; }

  // Defines a macro without parameters, replacing one of that name.
  void Define(const char* name, const char* body);
  bool IsDefined(const char* name) const;
  void SetLimits(const PreprocLimits& limits) { limits_ = limits; }

  struct DefineSymb;

 protected:
  explicit Preproc(const PreprocessorDefines* defines);

  // Opens a source named by the top-level call or an include and gives the
  // path it was found under; null when it cannot be opened.
  virtual std::unique_ptr<QIStream> OpenSource(const char* path, RString& openedPath) = 0;
  // A line end was read from the source being processed.
  virtual void CountLine() {}
  // The source opened last is finished.
  virtual void CloseSource() {}

  // Writes text straight to the output, for line markers.
  void WriteOutput(const char* text);
  // Whether the output written so far ends a line (also when empty).
  bool OutputAtLineStart() const { return lastOutput_ == '\n'; }

 private:
  enum class BranchEnd { EndOfInput, Else, Endif, Failed };
  struct Source;
  struct ArgumentFrame;
  struct Token {
    PreprocToken type = PreprocToken::FileStart;
    int32_t length = 0;
    char text[128] = {};
  };

  // Characters and tokens.
  int RawChar();
  int NextChar();
  void PushBack(int c);
  void SkipBlanks();
  void NextToken();
  void LineEnd();
  static bool IsIdentifier(PreprocToken type);

  // The main loop and directives.
  BranchEnd ProcessTokens(bool output);
  void StartLine(bool lineFeed);
  bool Directive(bool output, BranchEnd& branchEnd);
  bool DoInclude();
  bool DoDefine();
  bool DoUndef();
  bool DoConditional(bool output);
  void SkipRestOfLine();
  void SkipLineComment();
  void SkipBlockComment(bool output, bool lineFeedsPending);

  // Macro expansion.
  bool ExpandIdentifier();
  bool CollectArguments(const DefineSymb& macro, std::vector<std::string>& values);
  void ExpandBody(DefineSymb& macro, ArgumentFrame& frame);
  const std::string* FindArgument(const char* name) const;

  void Emit(const char* text, size_t length);
  void EmitChar(char c) { Emit(&c, 1); }
  void EmitToken() { Emit(token_.text, static_cast<size_t>(token_.length)); }
  void FlushPendingLineEnds();
  // The expansion allowed for what was read so far.
  uint64_t ExpansionLimit() const;
  void SetError(PreprocError error);

  MapStringToClass<Ref<DefineSymb>> macros_;
  PreprocLimits limits_;
  QOStream* output_ = nullptr;
  std::string* capture_ = nullptr;  // while the arguments of a call are collected
  Source* source_ = nullptr;
  ArgumentFrame* arguments_ = nullptr;
  Token token_;
  RString fileName_;
  int32_t line_ = 0;
  int32_t pendingLineEnds_ = 0;
  int32_t includeDepth_ = 0;
  int32_t expansionDepth_ = 0;
  uint64_t expansionBytes_ = 0;
  uint64_t inputBytes_ = 0;
  bool stringMode_ = false;
  char lastOutput_ = '\n';
  PreprocError error_ = kPreprocOk;
  RString errorFile_;
  int32_t errorLine_ = 0;
};
