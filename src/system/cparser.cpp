/*
 * Turns script text into tokens grouped by line, handling comments, includes, defines and
 * conditions on the way, and then lets a caller walk the result with a cursor. A load runs from
 * LoadFile or IncludeFile through LoadStream and AddSource to ScanModule, which hands the text to
 * Tokenize; an include met there starts the same path again, one level deeper. AddTokenFrom puts a
 * token either in the current line or in the body of the define being recorded. Token texts are
 * copied into stores or point into the shared keyword buffer, so the source text can be freed
 * after the scan.
 */
#include "src/system/cparser.h"

#include <strings.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "core/memory/global_allocator.h"
#include "core/zrn/input_stream.h"
#include "core/zrn/short_string.h"
#include "src/system/engine_log.h"
#include "src/system/parser_keywords.h"
#include "src/system/streams.h"

namespace zrn {

// Token texts of one module (or of the define bodies), copied one after the
// other into blocks that never move: a block that is full is followed by a
// new one, so stored texts stay where they are.
class ParserTextStore {
 public:
  ParserTextStore() = default;
  ~ParserTextStore() {
    for (char* block : blocks_) MemFree(block);
  }
  ParserTextStore(const ParserTextStore&) = delete;
  ParserTextStore& operator=(const ParserTextStore&) = delete;

  bool Init(uint64_t capacity) { return AddBlock(capacity); }

  // Room for size bytes; null when no block can be had.
  char* Allocate(uint64_t size) {
    // What is left of the old block is given up. The new block is as large as the last one, or as
    // the text if that is larger: after a block of 4000 bytes, a request for 5000 gets a block of
    // 5000, and later blocks are at least that large too.
    if (size > left_ && !AddBlock(std::max(size, capacity_))) return nullptr;
    char* const place = next_;
    next_ += size;
    left_ -= size;
    return place;
  }

 private:
  bool AddBlock(uint64_t capacity) {
    auto* const block = static_cast<char*>(MemAlloc(capacity));
    if (block == nullptr) return false;
    blocks_.push_back(block);
    next_ = block;
    left_ = capacity;
    capacity_ = capacity;
    return true;
  }

  std::vector<char*> blocks_;
  char* next_ = nullptr;
  uint64_t left_ = 0;
  uint64_t capacity_ = 0;
};

// One source that was read. Its lines are the records from firstLine up to, but not including,
// endLine. pendingLine asks the next token to open a new line record, and sourceLine counts from
// 1.
struct CParserModule {
  ShortString name;
  ParserTextStore text;
  uint32_t firstLine = 0;
  // One past the last line record added while the module was read, the lines
  // of its includes among them.
  uint32_t endLine = 0;
  bool pendingLine = false;
  uint32_t sourceLine = 1;
};

// The state of one ScanModule call. An included file gets its own, so a comment or condition left
// open there ends with that file and does not affect the one that includes it.
struct CParser::ScanState {
  explicit ScanState(CParserModule& module) : module(module) {}

  CParserModule& module;
  int width = 0;
  bool lineComment = false;
  bool blockComment = false;
  uint32_t blockCommentLine = 0;
  bool includePending = false;
  // A #define was read on this line; recordingDefine_ names it once its
  // name has been read.
  bool defining = false;
  // The condition stack: whether each level is active, and where it opened.
  std::vector<bool> active{true};
  // Both stacks start with a bottom entry for the file itself. #endif pops only while there is
  // more than one level, so back() is valid on either stack.
  std::vector<uint32_t> openedOn{0};
};

namespace {

constexpr uint32_t kMinModuleStore = 4000;
constexpr uint32_t kMaxScriptDefines = 32;

// Engine tables grow to twice their capacity plus one.
template <typename T>
void Push(std::vector<T>& table, T&& value) {
  if (table.size() == table.capacity()) table.reserve(table.capacity() * 2 + 1);
  table.push_back(std::forward<T>(value));
}

template <typename T>
void Push(std::vector<T>& table, const T& value) {
  // Copied first, since value may be an element of table itself, as in AddSource, and growing the
  // table would leave the reference dangling.
  T copy = value;
  Push(table, std::move(copy));
}

// The entries point at the strings in names, which is a fixed array so that a string stays in
// place while others are added.
struct ScriptDefines {
  std::string names[kMaxScriptDefines];
  CParserDefine entries[kMaxScriptDefines] = {};
  uint32_t count = 0;
};

ScriptDefines& TheScriptDefines() {
  static ScriptDefines defines;
  return defines;
}

// The text may hold zero bytes, so the name's length is checked first.
bool SameName(const char* name, const char* text, uint32_t length) {
  return strnlen(name, length + 1) == length && std::memcmp(name, text, length) == 0;
}

int16_t Width16(int width) {
  return static_cast<int16_t>(std::min(width, 0x7FFF));
}

}  // namespace

// Adding a name twice gives the same entry; null means that the table is full. A parser reads the
// list once, in its constructor, so a name added later is unknown to parsers that already exist.
const CParserDefine* AddScriptDefine(const char* name) {
  ScriptDefines& defines = TheScriptDefines();
  for (uint32_t i = 0; i < defines.count; ++i) {
    if (defines.names[i] == name) return &defines.entries[i];
  }
  if (defines.count == kMaxScriptDefines) {
    EngineLog(kLogWarning, kLogChannelScript,
              "AddScriptDefine: no room for '%s', at most %u script defines", name,
              kMaxScriptDefines);
    return nullptr;
  }
  const uint32_t index = defines.count++;
  defines.names[index] = name;
  defines.entries[index] = CParserDefine{defines.names[index].c_str(), 0, 0};
  return &defines.entries[index];
}

void ClearScriptDefines() {
  ScriptDefines& defines = TheScriptDefines();
  for (uint32_t i = 0; i < defines.count; ++i) defines.names[i].clear();
  defines.count = 0;
}

void FormatParseFailure(int type, int line, const char* module, char* out, uint32_t size) {
  // Looked up with type - 1, so the order has to follow the kParse codes from kParseMissingFile to
  // kParseOutOfMemory.
  static constexpr const char* kFailures[] = {
      "Missing file",       "Missplaced end of comment", "Missing end of comment",
      "Can't parse number", "quoted string not closed",  "Out of memory",
  };
  if (size == 0) return;
  if (type < kParseMissingFile || type > kParseOutOfMemory) {
    out[0] = 0;
    return;
  }
  std::snprintf(out, size, "CParser: %s on line %d, module %s", kFailures[type - 1], line,
                module != nullptr ? module : "");
}

CParser::CParser() : defineText_(std::make_unique<ParserTextStore>()) {
  EnsureKeywordTable();
  const ScriptDefines& scriptDefines = TheScriptDefines();
  for (uint32_t i = 0; i < scriptDefines.count; ++i) AddDefine(scriptDefines.entries[i].name);
}

CParser::~CParser() {
  Reset();
}

int CParser::OnParseFailure(int /*type*/, const char* /*message*/, const char* /*module*/,
                            int /*line*/) {
  return kStopLoading;
}

// The message is built on the stack, so the pointer OnParseFailure receives is valid only during
// that call.
int CParser::RaiseParseFailure(int type, int line, const char* module) {
  char message[256];
  FormatParseFailure(type, line, module, message, sizeof message);
  return OnParseFailure(type, message, module, line);
}

// Defines and their bodies stay: a name defined by an earlier source still counts for #ifdef and
// still expands after a reset. Their texts can outlive the modules because StoreText puts them in
// defineText_ and not in the store of a module.
void CParser::Reset() {
  while (!modules_.empty()) modules_.pop_back();
  lines_.clear();
  tokens_.clear();
  errorCount_ = 0;
  errorCode_ = 0;
  failed_ = false;
  currentModule_ = 0;
  recordingDefine_ = -1;
  ClearCursor();
}

const char* CParser::ModuleName(uint32_t index) const {
  return index < modules_.size() ? modules_[index]->name.Chars() : "";
}

// Loading ---------------------------------------------------------------------

int CParser::AddFile(const char* path, bool reset) {
  bool opened = false;
  return LoadFile(path, reset, opened);
}

int CParser::LoadFile(const char* path, bool reset, bool& opened) {
  ClearCursor();
  if (reset) Reset();
  // A file read before is not read again: its lines are used again.
  if (path != nullptr && *path != 0 && FindModule(path) >= 0) {
    opened = true;
    // The empty text is not scanned, because AddSource finds the name first and repeats the old
    // line records. Conditions in that file are therefore not judged again against defines made
    // since.
    const int result = AddSource(path, "", 0);
    if (!lines_.empty()) SetLine(0);
    return result;
  }
  CFileInputStream stream(path);
  opened = stream.IsOpen();
  if (!opened) return kParseMissingFile;
  return LoadStream(path, stream);
}

int CParser::IncludeFile(CInputStream& stream, bool reset) {
  if (!stream.IsOpen()) return kParseMissingFile;
  if (reset) Reset();
  return LoadStream(nullptr, stream);
}

int CParser::LoadStream(const char* name, CInputStream& stream) {
  const uint64_t size = stream.Remaining();
  // AddSource takes a 32-bit length, so a larger stream is refused before memory is asked for.
  if (size >= UINT32_MAX) return kParseOutOfMemory;
  auto* const text = static_cast<char*>(MemAlloc(size + 1));
  if (text == nullptr) return kParseOutOfMemory;
  const uint32_t read = stream.Read(text, size);
  text[read] = 0;
  const int result = AddSource(name, text, read);
  MemFree(text);
  if (result == 0 && !lines_.empty()) {
    SetLine(0);
  } else if (result == 0) {
    ClearCursor();
  }
  return result;
}

bool CParser::AddModule(const char* name, uint32_t length) {
  std::unique_ptr<CParserModule> module(new (std::nothrow) CParserModule);
  if (module == nullptr) return false;
  if (name != nullptr && !module->name.Assign(name, -1)) return false;
  // A source of 2000 bytes gets the minimum of 4000, one of 10000 bytes gets 15000.
  const uint64_t capacity = std::max<uint64_t>(kMinModuleStore, uint64_t{length} * 3 / 2);
  if (!module->text.Init(capacity)) return false;
  module->firstLine = module->endLine = static_cast<uint32_t>(lines_.size());
  Push(modules_, std::move(module));
  currentModule_ = static_cast<uint32_t>(modules_.size() - 1);
  return true;
}

int CParser::AddSource(const char* name, const char* text, uint32_t length) {
  if (name != nullptr && *name != 0) {
    const int32_t found = FindModule(name);
    if (found >= 0) {
      // Read before: its line records are used again.
      const CParserModule& module = *modules_[found];
      for (uint32_t i = module.firstLine; i < module.endLine; ++i) Push(lines_, lines_[i]);
      return 0;
    }
  }
  // Reading an include changes currentModule_ through AddModule. Putting the old value back gives
  // the tokens that follow to the including file again, and AddTokenFrom opens a new line for them
  // if the last one belongs to another module.
  const uint32_t saved = currentModule_;
  if (!AddModule(name, length)) {
    errorCode_ = kParseOutOfMemory;
    RaiseParseFailure(kParseOutOfMemory, 1, name != nullptr ? name : "");
    return errorCode_;
  }
  const auto index = static_cast<uint32_t>(modules_.size() - 1);
  // The reference stays good while includes add modules, since modules_ holds pointers to them.
  CParserModule& module = *modules_[index];
  module.sourceLine = 1;
  module.pendingLine = true;
  // scanning_ is the chain of sources being read, the innermost last. Include uses it for the
  // depth limit and to detect a file that includes itself, Location to name the place of a report.
  Push(scanning_, index);
  ScanModule(module, text, text + length);
  scanning_.pop_back();
  module.endLine = static_cast<uint32_t>(lines_.size());
  currentModule_ = saved;
  if (!lines_.empty()) SetLine(0);
  return errorCode_;
}

// Walks the text once, from left to right. Newlines are handled ahead of the comment checks, so
// lines are counted inside block comments as well. Symbols are told apart by address: the result
// of MatchSymbol is compared with the pointers KeywordText gives.
void CParser::ScanModule(CParserModule& module, const char* text, const char* end) {
  ScanState state(module);
  const char* const lineComment = KeywordText(Keyword::kLineComment);
  const char* const blockComment = KeywordText(Keyword::kBlockCommentStart);
  const char* const hashElse = KeywordText(Keyword::kHashElse);
  const char* const endif = KeywordText(Keyword::kEndif);
  const char* const ifdef = KeywordText(Keyword::kIfdef);
  const char* const ifndef = KeywordText(Keyword::kIfndef);
  const char* const backslash = KeywordText(Keyword::kBackslash);
  const char* p = text;
  while (p < end) {
    const char c = *p;
    if (c == ' ' || c == '\t') {
      // The gap before a token, with a tab counting 3: one tab and two spaces give 5. Tokenize
      // takes the sum and sets it back to zero.
      state.width += c == ' ' ? 1 : 3;
      ++p;
      continue;
    }
    if (c == '\r') {
      ++p;
      continue;
    }
    if (c == '\n') {
      ++p;
      state.width = 0;
      state.lineComment = false;
      state.includePending = false;
      ++module.sourceLine;
      if (state.defining) {
        // A body ending in a backslash goes on over the next line.
        const bool continued = recordingDefine_ >= 0 && defines_[recordingDefine_].bodyCount > 0 &&
                               defineBody_.back().text == backslash;
        if (!continued) {
          // A #define at the start of a line opens no line record, so the pendingLine mark from
          // the newline before it is still waiting for the next ordinary token and is not set
          // again here.
          state.defining = false;
          recordingDefine_ = -1;
        }
      } else {
        module.pendingLine = true;
      }
      continue;
    }
    if (state.lineComment) {
      ++p;
      continue;
    }
    if (state.blockComment) {
      if (c == '*' && p + 1 < end && p[1] == '/') {
        state.blockComment = false;
        p += 2;
      } else {
        ++p;
      }
      continue;
    }
    // Inside a condition these symbols are recognised in skipped text as well, so that nested
    // blocks pair up with their own #endif and a comment can hide one.
    if (state.active.size() > 1) {
      uint32_t length = 0;
      const char* const symbol = MatchSymbol(p, end, length);
      if (symbol == lineComment) {
        state.lineComment = true;
        p += length;
        continue;
      }
      if (symbol == blockComment) {
        state.blockComment = true;
        state.blockCommentLine = module.sourceLine;
        p += length;
        continue;
      }
      if (symbol == hashElse) {
        const size_t top = state.active.size() - 1;
        // The level becomes active only if the enclosing one is. After a failed #ifdef in active
        // text it turns on; inside a skipped block it started off and stays off.
        state.active[top] = state.active[top - 1] && !state.active[top];
        p += length;
        continue;
      }
      if (symbol == endif) {
        state.active.pop_back();
        state.openedOn.pop_back();
        p += length;
        continue;
      }
      if (symbol == ifdef || symbol == ifndef) {
        p = Conditional(p + length, end, symbol == ifndef, state);
        continue;
      }
      if (!state.active.back()) {
        ++p;
        continue;
      }
    }
    p = Tokenize(p, end, state);
  }
  if (state.blockComment) {
    ParserWarning(*this, "CParser: Missing end of comment on line %u, module %s",
                  state.blockCommentLine, module.name.Chars());
  }
  if (state.active.size() > 1) {
    ParserWarning(*this, "CParser: Missing #endif of the block opened on line %u, module %s",
                  state.openedOn.back(), module.name.Chars());
  }
  recordingDefine_ = -1;
}

const char* CParser::Conditional(const char* p, const char* end, bool negated, ScanState& state) {
  int ignored = 0;
  p = SkipSpaces(p, end, ignored);
  int16_t type = 0;
  const char* const wordEnd = ScanWord(p, end, type);
  if (wordEnd == nullptr || type == kTokenUnclosedString) return p;
  const char* name = p;
  auto length = static_cast<uint32_t>(wordEnd - p);
  if (type == kTokenQuotedString) {
    ++name;
    length -= 2;
  }
  const bool enclosingActive = state.active.back();
  // Comparing with negated flips the test for #ifndef: an unknown name gives false != true, so the
  // block is active. In a skipped block the level is pushed as inactive whatever the name is,
  // which keeps the nesting right.
  state.active.push_back(enclosingActive && IsDefined(name, length) != negated);
  state.openedOn.push_back(state.module.sourceLine);
  return wordEnd;
}

// Reads one token or directive at p and returns the position after it. Numbers are tried first,
// then words. An unquoted word is also looked up as a symbol, while a quoted one is not, so a
// directive in quotes stays plain text.
const char* CParser::Tokenize(const char* p, const char* end, ScanState& state) {
  const int width = state.width;
  state.width = 0;
  // Anything but a word right after #define leaves the define without a name.
  if (state.defining && recordingDefine_ < 0) {
    int16_t wordType = 0;
    const char* const wordEnd = ScanWord(p, end, wordType);
    uint32_t length = 0;
    const bool named = wordEnd != nullptr && wordType != kTokenUnclosedString &&
                       (wordType != kTokenString || MatchSymbol(p, wordEnd, length) == nullptr);
    if (!named) {
      ParserError(*this, "#define without a name");
      state.defining = false;
    }
  }
  int16_t type = 0;
  if (const char* const numberEnd = ScanNumber(p, end, type)) {
    AddToken(type, width, p, static_cast<int32_t>(numberEnd - p), false);
    return numberEnd;
  }
  const char* const wordEnd = ScanWord(p, end, type);
  if (wordEnd == nullptr || type == kTokenString) {
    uint32_t length = 0;
    const char* const symbol = MatchSymbol(p, wordEnd != nullptr ? wordEnd : end, length);
    if (symbol != nullptr) {
      CParserModule& module = state.module;
      if (symbol == KeywordText(Keyword::kLineComment)) {
        state.lineComment = true;
      } else if (symbol == KeywordText(Keyword::kBlockCommentStart)) {
        state.blockComment = true;
        state.blockCommentLine = module.sourceLine;
      } else if (symbol == KeywordText(Keyword::kInclude)) {
        state.includePending = true;
      } else if (symbol == KeywordText(Keyword::kDefine)) {
        state.defining = true;
        // While defining is set, -1 means that the name is still awaited; NameDefine puts in the
        // index.
        recordingDefine_ = -1;
      } else if (symbol == KeywordText(Keyword::kLine)) {
        char number[16];
        // The digits carry no quotes, hence the false for stripQuotes: stripping would cut 123
        // down to 2. In a define body the number is recorded at once, so a use of the define shows
        // the line where the body stands.
        const int digits = std::snprintf(number, sizeof number, "%u", module.sourceLine);
        AddToken(kTokenQuotedString, width, number, digits, false);
      } else if (symbol == KeywordText(Keyword::kFile)) {
        const auto nameLength = static_cast<uint32_t>(module.name.Length());
        if (nameLength > kMaxFileText) {
          ParserError(*this, "__FILE__: the module name is longer than %u characters",
                      kMaxFileText);
        } else {
          AddToken(kTokenQuotedString, width, module.name.Chars(), static_cast<int32_t>(nameLength),
                   false);
        }
      } else if (symbol == KeywordText(Keyword::kIfdef) ||
                 symbol == KeywordText(Keyword::kIfndef)) {
        return Conditional(p + length, end, symbol == KeywordText(Keyword::kIfndef), state);
      } else {
        AddToken(kTokenSymbol, width, symbol, static_cast<int32_t>(length), false);
      }
      return p + length;
    }
  }
  if (wordEnd == nullptr) {
    // A character that neither the word nor the symbol scan accepts becomes a token of its own, so
    // the scan moves on.
    AddToken(kTokenString, width, p, 1, false);
    return p + 1;
  }
  const auto length = static_cast<uint32_t>(wordEnd - p);
  if (type == kTokenUnclosedString) {
    ParserError(*this, "CParser: quoted string not closed on line %u, module %s",
                state.module.sourceLine, state.module.name.Chars());
    errorCode_ = kParseUnclosedString;
    // Only the opening quote is skipped, as there is no closing one to drop.
    AddToken(kTokenUnclosedString, width, p + 1, static_cast<int32_t>(length - 1), false);
    return wordEnd;
  }
  if (state.includePending) {
    state.includePending = false;
    Include(p, length, type == kTokenQuotedString);
    return wordEnd;
  }
  if (state.defining && recordingDefine_ < 0) {
    NameDefine(p, length);
    return wordEnd;
  }
  AddToken(type, width, p, static_cast<int32_t>(length), true);
  return wordEnd;
}

void CParser::Include(const char* text, uint32_t length, bool quoted) {
  if (quoted) {
    ++text;
    length -= 2;
  }
  if (length > kMaxIncludePath) {
    ParserError(*this, "Include path of %u characters is longer than %u: '%.64s...'", length,
                kMaxIncludePath, text);
    errorCode_ = kParseMissingFile;
    return;
  }
  char path[kMaxIncludePath + 1];
  std::memcpy(path, text, length);
  path[length] = 0;
  // With one kind of separator, FindModule recognises a file whichever way its path was written.
  std::replace(path, path + length, '\\', '/');
  if (scanning_.size() >= kMaxIncludeDepth) {
    ParserError(*this, "Includes nested deeper than %u levels at '%s'", kMaxIncludeDepth, path);
    errorCode_ = kParseMissingFile;
    return;
  }
  const int32_t module = FindModule(path);
  // A file on the chain has no complete line records yet, so it can't be used again the way a
  // finished module is.
  if (module >= 0 && std::find(scanning_.begin(), scanning_.end(), static_cast<uint32_t>(module)) !=
                         scanning_.end()) {
    ParserError(*this, "File '%s' includes itself", path);
    errorCode_ = kParseMissingFile;
    return;
  }
  // Errors inside the included file are reported there and are already the
  // parser's error code; only a file that cannot be opened is reported here.
  bool opened = false;
  // A path that the filter turns down is not opened and is reported like a missing file.
  if (includeFilter_ == nullptr || includeFilter_(path)) LoadFile(path, false, opened);
  if (!opened) {
    ParserError(*this, "Can't find file '%s'", path);
    errorCode_ = kParseMissingFile;
  }
}

void CParser::NameDefine(const char* text, uint32_t length) {
  if (length >= 2 && *text == '"') {
    ++text;
    length -= 2;
  }
  const char* name = InternInKeywordBuffer(text, length);
  if (name == nullptr) {
    // The shared buffer is full: the name lives with the parser instead.
    char* const copy = defineText_->Allocate(length + 1);
    if (copy == nullptr) {
      errorCode_ = kParseOutOfMemory;
      return;
    }
    std::memcpy(copy, text, length);
    copy[length] = 0;
    name = copy;
  }
  CParserDefine* const define = AddDefine(name);
  if (define->bodyCount > 0) {
    ParserWarning(*this, "'%s' is defined again; the new body replaces the old one", name);
  }
  // The body is recorded at the end of defineBody_. The tokens of a replaced body stay in the
  // table, but the define no longer refers to them.
  define->firstBodyToken = static_cast<uint32_t>(defineBody_.size());
  define->bodyCount = 0;
  // Kept as an index, because a pointer would not survive growth of defines_.
  recordingDefine_ = static_cast<int32_t>(define - defines_.data());
  defineTooLong_ = false;
}

CParserDefine* CParser::AddDefine(const char* name) {
  for (CParserDefine& define : defines_) {
    if (std::strcmp(define.name, name) == 0) return &define;
  }
  Push(defines_, CParserDefine{name, static_cast<uint32_t>(defineBody_.size()), 0});
  return &defines_.back();
}

// Counts names without a body too, unlike FindDefine: a bare #define satisfies #ifdef, but its
// name is left as it is in the text.
bool CParser::IsDefined(const char* text, uint32_t length) const {
  return std::any_of(defines_.begin(), defines_.end(), [&](const CParserDefine& define) {
    return SameName(define.name, text, length);
  });
}

const CParserDefine* CParser::FindDefine(const char* text, uint32_t length) const {
  // firstDefineWithBody_ is the lowest index that has received a body token, so the search skips
  // the bare names before it. A define emptied since then is passed over by the bodyCount test.
  if (firstDefineWithBody_ < 0) return nullptr;
  for (size_t i = static_cast<size_t>(firstDefineWithBody_); i < defines_.size(); ++i) {
    const CParserDefine& define = defines_[i];
    if (define.bodyCount > 0 && SameName(define.name, text, length)) return &define;
  }
  return nullptr;
}

int32_t CParser::FindModule(const char* name) const {
  for (size_t i = 0; i < modules_.size(); ++i) {
    if (strcasecmp(modules_[i]->name.Chars(), name) == 0) return static_cast<int32_t>(i);
  }
  return -1;
}

// Tokens ----------------------------------------------------------------------

void CParser::AppendLine(CParserModule& module) {
  // The record starts empty at the end of tokens_, and AddTokenFrom raises its tokenCount for the
  // tokens it pushes. A line is thus a run of neighbouring tokens.
  const auto first = static_cast<uint32_t>(tokens_.size());
  Push(lines_, CParserLine{currentModule_, first, static_cast<uint16_t>(module.sourceLine), 0});
  module.endLine = static_cast<uint32_t>(lines_.size());
  module.pendingLine = false;
}

// Copies the text with its escapes resolved: a\tb, four characters, becomes three with a tab in
// the middle, a doubled backslash becomes one, and before other characters the backslash is
// dropped. A single one at the very end is kept. Define texts, and texts added while there is no
// module, go to defineText_.
const char* CParser::StoreText(const char* text, uint32_t length, bool stripQuotes, bool inDefine) {
  if (stripQuotes) {
    text += length >= 1 ? 1 : 0;
    length = length >= 2 ? length - 2 : 0;
  }
  ParserTextStore& store =
      inDefine || currentModule_ >= modules_.size() ? *defineText_ : modules_[currentModule_]->text;
  // Resolving escapes can only shorten the text, so its length plus the closing zero is enough.
  char* const copy = store.Allocate(uint64_t{length} + 1);
  if (copy == nullptr) return nullptr;
  char* out = copy;
  for (uint32_t i = 0; i < length; ++i) {
    char c = text[i];
    if (c == '\\' && i + 1 < length) {
      c = text[++i];
      if (c == 'n') {
        c = '\n';
      } else if (c == 'r') {
        c = '\r';
      } else if (c == 't') {
        c = '\t';
      }
    }
    *out++ = c;
  }
  *out = 0;
  return copy;
}

void CParser::AddToken(int16_t type, int width, const char* text, int32_t length,
                       bool stripQuotes) {
  AddTokenFrom(type, width, text, length, stripQuotes, false);
}

// Adds a token to the current line, or to the body while a define is being recorded. A negative
// length means that text is zero-terminated and already stored, so the pointer itself is kept.
// expanding marks tokens that come out of a body; they are not looked up as defines again.
void CParser::AddTokenFrom(int16_t type, int width, const char* text, int32_t length,
                           bool stripQuotes, bool expanding) {
  CParserModule* const module =
      currentModule_ < modules_.size() ? modules_[currentModule_].get() : nullptr;
  const bool intoDefine = recordingDefine_ >= 0;
  if (intoDefine && defines_[recordingDefine_].bodyCount >= static_cast<int32_t>(kMaxDefineBody)) {
    // Bodies that hold other bodies could otherwise double with every define.
    if (!defineTooLong_) {
      defineTooLong_ = true;
      ParserError(*this, "Define '%s' has more than %u tokens", defines_[recordingDefine_].name,
                  kMaxDefineBody);
    }
    return;
  }
  if (!intoDefine) {
    // A token never joins the line of another module, nor a full line.
    const bool needLine = lines_.empty() || (module != nullptr && module->pendingLine) ||
                          lines_.back().module != currentModule_ ||
                          lines_.back().tokenCount == UINT16_MAX;
    if (needLine) {
      if (module != nullptr) {
        AppendLine(*module);
      } else {
        Push(lines_, CParserLine{currentModule_, static_cast<uint32_t>(tokens_.size()), 0, 0});
      }
    }
  }

  // Names are replaced when a body is recorded, not when it is used. With #define SIZE WIDTH ahead
  // of #define WIDTH 2, SIZE yields WIDTH; the other way round, the body of SIZE already holds 2.
  if (type == kTokenString && !expanding && firstDefineWithBody_ >= 0) {
    const auto nameLength =
        length < 0 ? static_cast<uint32_t>(std::strlen(text)) : static_cast<uint32_t>(length);
    const CParserDefine* const define = FindDefine(text, nameLength);
    // A define's own name inside its body is kept as it is.
    if (define != nullptr && define - defines_.data() != recordingDefine_) {
      const uint32_t first = define->firstBodyToken;
      const auto count = static_cast<uint32_t>(define->bodyCount);
      const char* const backslash = KeywordText(Keyword::kBackslash);
      for (uint32_t i = 0; i < count; ++i) {
        // Copied, because while another define is being recorded the call below pushes into
        // defineBody_ and may move it.
        const CParserToken body = defineBody_[first + i];
        if (body.text == backslash) {
          if (module != nullptr) module->pendingLine = true;
        } else {
          AddTokenFrom(body.type, body.width, body.text, -1, false, true);
        }
      }
      return;
    }
  }

  const char* stored = text;
  // Text in the keyword buffer keeps its address, which comparisons such as the one in Expect
  // depend on. The zero at text[length] is required so that a mere prefix of a longer entry is
  // copied instead.
  if (length >= 0 && !(IsKeywordBufferText(text) && text[length] == 0)) {
    stored = StoreText(text, static_cast<uint32_t>(length),
                       stripQuotes && type == kTokenQuotedString, intoDefine);
    if (stored == nullptr) {
      errorCode_ = kParseOutOfMemory;
      RaiseParseFailure(kParseOutOfMemory,
                        module != nullptr ? static_cast<int>(module->sourceLine) : 0,
                        module != nullptr ? module->name.Chars() : "");
      return;
    }
  }
  const CParserToken token{stored, type, Width16(width)};
  if (intoDefine) {
    Push(defineBody_, token);
    ++defines_[recordingDefine_].bodyCount;
    if (firstDefineWithBody_ < 0 || recordingDefine_ < firstDefineWithBody_) {
      firstDefineWithBody_ = recordingDefine_;
    }
  } else {
    Push(tokens_, token);
    ++lines_.back().tokenCount;
  }
}

// Adds a token that no line record counts. The result points into tokens_ and holds only until
// that table grows, which ReserveTokens can prevent by making room beforehand. Null means that the
// text could not be stored.
const CParserToken* CParser::AddDetachedToken(int16_t type, const char* text, uint32_t length) {
  const char* const stored = StoreText(text, length, false, false);
  if (stored == nullptr) return nullptr;
  Push(tokens_, CParserToken{stored, type, 0});
  return &tokens_.back();
}

void CParser::ReserveTokens(uint32_t count) {
  const size_t wanted = tokens_.size() + count;
  if (wanted > tokens_.capacity()) tokens_.reserve(wanted);
}

// The index counts over the whole token table, not within a line. Only the text changes; if it
// can't be stored, the old one remains.
bool CParser::ReplaceTokenText(uint32_t index, const char* text, uint32_t length) {
  if (index >= tokens_.size()) return false;
  const char* const stored = StoreText(text, length, false, false);
  if (stored == nullptr) return false;
  tokens_[index].text = stored;
  return true;
}

// The cursor -------------------------------------------------------------------

void CParser::SetLine(uint32_t line) {
  if (line >= lines_.size()) {
    ClearCursor();
    return;
  }
  line_ = static_cast<int32_t>(line);
  tokenInLine_ = 0;
}

void CParser::SetCursor(uint32_t line, uint32_t tokenInLine) {
  SetLine(line);
  // A position past the end becomes the line end: 7 in a line of 3 tokens gives 3. line_ is tested
  // because SetLine clears the cursor when the line is out of range.
  if (line_ >= 0) tokenInLine_ = std::min<uint32_t>(tokenInLine, lines_[line_].tokenCount);
}

void CParser::ClearCursor() {
  line_ = -1;
  tokenInLine_ = 0;
}

bool CParser::AtLineEnd() const {
  return line_ < 0 || tokenInLine_ >= lines_[line_].tokenCount;
}

const CParserToken* CParser::Token() const {
  if (AtLineEnd()) return nullptr;
  return &tokens_[lines_[line_].firstToken + tokenInLine_];
}

// Without a next line the cursor stays where it is. A cleared cursor gives false with no report,
// even if one was asked for.
bool CParser::NextLine(bool report) {
  if (line_ < 0) return false;
  if (static_cast<size_t>(line_) + 1 >= lines_.size()) {
    if (report) ParserError(*this, "Unexpected end of file");
    return false;
  }
  ++line_;
  tokenInLine_ = 0;
  return true;
}

// Stays within the line: stepping past the last token leaves the cursor at the line end and gives
// false, and NextLine is needed to go on.
bool CParser::NextToken(bool report) {
  if (!AtLineEnd()) ++tokenInLine_;
  if (AtLineEnd()) {
    if (report) ParserError(*this, "Unexpected end of line");
    return false;
  }
  return true;
}

bool CParser::RequireToken() {
  if (!AtLineEnd()) return true;
  ParserError(*this, "Unexpected end of line");
  return false;
}

bool CParser::Expect(const char* keyword) {
  if (!RequireToken()) return false;
  const CParserToken* const token = Token();
  // Compared by address, so keyword has to be the very pointer the token holds; an equal text
  // stored elsewhere does not match.
  if (token->text == keyword) {
    // Not reported, as the keyword may be the last token of its line.
    NextToken(false);
    return true;
  }
  ParserError(*this, "Expected '%s' ,got '%s'", keyword, token->text);
  return false;
}

// Leaves the cursor on the token, unlike a successful Expect, and gives false without a report at
// the line end.
bool CParser::ExpectType(int16_t type) {
  const CParserToken* const token = Token();
  if (token == nullptr) return false;
  if (token->type == type) return true;
  ParserError(*this, "Expected %s type, got '%s'", TokenTypeName(type), token->text);
  return false;
}

// Reports ----------------------------------------------------------------------

void CParser::Location(const char*& file, int& line) const {
  // The innermost source being read comes first, so a report made during a load names that file
  // and the line reached there. Otherwise the cursor's line is used, and without one the first
  // module.
  if (!scanning_.empty()) {
    const CParserModule& module = *modules_[scanning_.back()];
    file = module.name.Chars();
    line = static_cast<int>(module.sourceLine);
  } else if (line_ >= 0) {
    const CParserLine& record = lines_[line_];
    file = ModuleName(record.module);
    line = record.sourceLine;
  } else if (!modules_.empty()) {
    file = modules_.front()->name.Chars();
    line = static_cast<int>(modules_.front()->sourceLine);
  } else {
    file = "";
    line = 0;
  }
}

void ParserError(CParser& parser, const char* format, ...) {
  // Counted even when reports are switched off, so the failure still shows in failed_ and
  // errorCount_.
  ++parser.errorCount_;
  parser.failed_ = true;
  if (!parser.reportErrors_) return;
  char message[4096];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  const char* file = "";
  int line = 0;
  parser.Location(file, line);
  if (parser.errorHandler_ != nullptr) {
    parser.errorHandler_->OnError(CParseErrorHandler::kError, file, line, message);
  } else if (!parser.scanning_.empty() || parser.HasCursorLine()) {
    EngineLog(kLogInformation, kLogChannelScript, "%s(%d): error: %s", file, line, message);
  } else {
    // No source is being read and no line is current, so the message goes out without a place.
    EngineLog(kLogInformation, kLogChannelScript, "%s", message);
  }
}

// Warnings touch neither errorCount_ nor failed_, and without a handler they are dropped rather
// than logged.
void ParserWarning(CParser& parser, const char* format, ...) {
  if (!parser.reportErrors_ || parser.errorHandler_ == nullptr) return;
  char message[4096];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  const char* file = "";
  int line = 0;
  parser.Location(file, line);
  parser.errorHandler_->OnError(CParseErrorHandler::kWarning, file, line, message);
}

}  // namespace zrn
