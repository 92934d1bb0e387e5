#pragma once
// The newer engine's tokenizer: source texts become a table of tokens grouped
// by source line, through a small preprocessor (#include, #define, #ifdef,
// #ifndef, #else, #endif, __LINE__, __FILE__, comments). Keywords and
// operators are the shared table's interned texts (parser_keywords.h), so a
// reader recognises them by pointer. A reading cursor walks the lines and
// tokens; errors name the file and line through an error handler or the
// engine log. Parsers are used from the main thread.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/diagnostics.h"
#include "src/system/parser_scanners.h"

namespace zrn {

class CInputStream;
class CParser;

// Receives the parser's errors and warnings; belongs to the script host.
class CParseErrorHandler {
 public:
  enum Kind : int { kError = 0, kWarning = 1 };

  virtual ~CParseErrorHandler() = default;
  virtual void OnError(int kind, const char* file, int line, const char* message) = 0;
};

struct CParserToken {
  const char* text;
  int16_t type;
  // White space in front of the token on its line: a space counts 1, a tab 3.
  int16_t width;
};

struct CParserLine {
  uint32_t module;
  uint32_t firstToken;
  uint16_t sourceLine;
  uint16_t tokenCount;
};

// A define's body lies in the parser's define body table.
struct CParserDefine {
  const char* name;
  uint32_t firstBodyToken;
  int32_t bodyCount;
};

struct CParserModule;
class ParserTextStore;

// Registers a define that every parser created afterwards starts with; at
// most 32. Returns the entry, or null (and a warning) when the table is full.
const CParserDefine* AddScriptDefine(const char* name);
// Forgets every script define (engine shutdown).
void ClearScriptDefines();

// Severe failures handed to CParser::OnParseFailure.
enum ParseFailure : int {
  kParseMissingFile = 1,
  kParseMisplacedCommentEnd = 2,
  kParseMissingCommentEnd = 3,
  kParseBadNumber = 4,
  kParseUnclosedString = 5,
  kParseOutOfMemory = 6,
};

// The message of a severe failure, cut to size - 1 characters; empty for an
// unknown type.
void FormatParseFailure(int type, int line, const char* module, char* out, uint32_t size);

class CParser {
 public:
  static constexpr uint32_t kMaxIncludeDepth = 32;
  static constexpr uint32_t kMaxIncludePath = 271;
  static constexpr uint32_t kMaxFileText = 253;
  static constexpr uint32_t kMaxDefineBody = 4096;
  // OnParseFailure's answer that stops the load.
  static constexpr int kStopLoading = 3;

  CParser();
  virtual ~CParser();
  CParser(const CParser&) = delete;
  CParser& operator=(const CParser&) = delete;

  // A severe failure; the answer tells the loader what to do.
  virtual int OnParseFailure(int type, const char* message, const char* module, int line);

  // Forgets every module, line and token; the defines stay.
  void Reset();

  // Loading text; each returns 0 on success. A file that cannot be opened
  // gives 1 without a message; otherwise the result is the error code
  // (5 unclosed string, 6 out of memory, 1 for a failed include).
  int AddFile(const char* path, bool reset);
  int IncludeFile(CInputStream& stream, bool reset);
  int AddSource(const char* name, const char* text, uint32_t length);
  // A module record for text of about length bytes, made current.
  bool AddModule(const char* name, uint32_t length);
  // Appends a token (or, for the name of a define with a body, that body).
  // length -1: the text is stored already and is used as is. A quoted string
  // with stripQuotes loses its first and last character.
  void AddToken(int16_t type, int width, const char* text, int32_t length, bool stripQuotes);
  // The define of that name, appended without a body when missing. Defining
  // a name again replaces its body.
  CParserDefine* AddDefine(const char* name);
  bool IsDefined(const char* text, uint32_t length) const;
  // The define with a body and exactly that name, or null.
  const CParserDefine* FindDefine(const char* text, uint32_t length) const;
  // The module named name, ignoring ASCII case; -1 when none.
  int32_t FindModule(const char* name) const;

  // Tokens made after loading (generated names): the token belongs to no
  // line and its text is stored with the current module's texts. Null when
  // the text cannot be stored.
  const CParserToken* AddDetachedToken(int16_t type, const char* text, uint32_t length);
  // Room for count more tokens, so that the next count tokens added do not
  // move the records already made (readers keep their addresses).
  void ReserveTokens(uint32_t count);
  // Gives the token at index a new text, stored with the current module's
  // texts; false when the index is out of range or the text cannot be stored.
  bool ReplaceTokenText(uint32_t index, const char* text, uint32_t length);

  // The reading cursor.
  void SetLine(uint32_t line);
  // Puts the cursor on the token at tokenInLine of line (the line end when
  // past its tokens); clears it for a line out of range.
  void SetCursor(uint32_t line, uint32_t tokenInLine);
  void ClearCursor();
  bool AtLineEnd() const;
  bool NextLine(bool report);
  bool NextToken(bool report);
  bool RequireToken();
  // The current token's text must be keyword (an interned pointer): then the
  // cursor moves on and the answer is true.
  bool Expect(const char* keyword);
  // Whether the current token has that type; the cursor stays.
  bool ExpectType(int16_t type);

  // The current token, null at the line end or without a current line.
  const CParserToken* Token() const;
  // The current line's index, -1 without one.
  int32_t CurrentLine() const { return line_; }
  uint32_t TokenIndexInLine() const { return tokenInLine_; }

  uint32_t TokenCount() const { return static_cast<uint32_t>(tokens_.size()); }
  const CParserToken& TokenAt(uint32_t index) const { return tokens_[index]; }
  uint32_t LineCount() const { return static_cast<uint32_t>(lines_.size()); }
  const CParserLine& LineAt(uint32_t index) const { return lines_[index]; }
  uint32_t ModuleCount() const { return static_cast<uint32_t>(modules_.size()); }
  const char* ModuleName(uint32_t index) const;
  uint32_t DefineCount() const { return static_cast<uint32_t>(defines_.size()); }
  const CParserDefine& DefineAt(uint32_t index) const { return defines_[index]; }
  const CParserToken& DefineBodyToken(uint32_t index) const { return defineBody_[index]; }

  int32_t ErrorCode() const { return errorCode_; }
  int32_t ErrorCount() const { return errorCount_; }
  bool Failed() const { return failed_; }
  bool ErrorReporting() const { return reportErrors_; }
  void SetErrorReporting(bool on) { reportErrors_ = on; }
  CParseErrorHandler* ErrorHandler() const { return errorHandler_; }
  void SetErrorHandler(CParseErrorHandler* handler) { errorHandler_ = handler; }
  // Asked for every #include path (slashes normalised) before it is opened;
  // a path it refuses is reported as a file that cannot be found.
  using IncludeFilter = bool (*)(const char* path);
  void SetIncludeFilter(IncludeFilter filter) { includeFilter_ = filter; }

 private:
  struct ScanState;
  friend void ParserError(CParser& parser, const char* format, ...);
  friend void ParserWarning(CParser& parser, const char* format, ...);

  // Where a message points: the cursor's line, else the module being
  // scanned, else the first module.
  void Location(const char*& file, int& line) const;
  bool HasCursorLine() const { return line_ >= 0; }
  int RaiseParseFailure(int type, int line, const char* module);
  int LoadFile(const char* path, bool reset, bool& opened);
  // Reads the stream whole and tokenizes it as the module name.
  int LoadStream(const char* name, CInputStream& stream);
  void AddTokenFrom(int16_t type, int width, const char* text, int32_t length, bool stripQuotes,
                    bool expanding);
  const char* StoreText(const char* text, uint32_t length, bool stripQuotes, bool inDefine);
  void AppendLine(CParserModule& module);
  const char* Tokenize(const char* p, const char* end, ScanState& state);
  const char* Conditional(const char* p, const char* end, bool negated, ScanState& state);
  void Include(const char* text, uint32_t length, bool quoted);
  void NameDefine(const char* text, uint32_t length);
  void ScanModule(CParserModule& module, const char* text, const char* end);

  int32_t errorCode_ = 0;
  int32_t firstDefineWithBody_ = -1;
  CParseErrorHandler* errorHandler_ = nullptr;
  std::vector<CParserToken> tokens_;
  std::vector<std::unique_ptr<CParserModule>> modules_;
  std::vector<CParserLine> lines_;
  uint32_t currentModule_ = 0;
  bool reportErrors_ = true;
  std::vector<CParserDefine> defines_;
  // Define bodies live apart from the token table so that they and their
  // texts outlive Reset.
  std::vector<CParserToken> defineBody_;
  std::unique_ptr<ParserTextStore> defineText_;
  bool failed_ = false;
  int32_t line_ = -1;
  uint32_t tokenInLine_ = 0;
  int32_t errorCount_ = 0;
  // The define whose body is being recorded, -1 when none.
  int32_t recordingDefine_ = -1;
  bool defineTooLong_ = false;
  IncludeFilter includeFilter_ = nullptr;
  // Modules being scanned, innermost last.
  std::vector<uint32_t> scanning_;
};

// Counts an error; when reporting is on, formats it (cut to 4,096 bytes) and
// hands it to the error handler, or writes "file(line): error: message" to the
// engine log on the script channel.
void ParserError(CParser& parser, const char* format, ...) VORN_PRINTF(2, 3);
// Formats a warning for the error handler; without one nothing is written.
void ParserWarning(CParser& parser, const char* format, ...) VORN_PRINTF(2, 3);

}  // namespace zrn
