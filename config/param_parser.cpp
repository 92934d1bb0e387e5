// Reading configuration text into a ParamFile, after the preprocessor has
// resolved includes, macros and comments. Syntax errors are fatal; the
// parser still returns a result after each one and stops there, so that a
// caller whose fatal funnel comes back gets the tree as it stood before the
// faulty statement.

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/evaluator.h"
#include "config/param_array.h"
#include "config/param_class.h"
#include "config/param_class_owner.h"
#include "config/param_file.h"
#include "config/param_preprocess.h"
#include "config/param_value.h"
#include "config/value_scan.h"
#include "core/containers/array_allocators.h"
#include "core/containers/auto_array.h"
#include "core/diagnostics.h"
#include "core/strings/interned_string.h"

namespace {

// Class bodies and item lists nest by recursion; deeper text is refused
// rather than allowed to exhaust the stack.
constexpr int kMaxNesting = 128;
// "#line" numbers beyond this are refused, so that counting the lines after
// one never overflows.
constexpr int32_t kMaxLineNumber = 1 << 30;
// Every member added is checked against the names already there, and base
// classes are looked up through the enclosing classes: a class that grows
// past this many members gets a member index while its body is read.
constexpr int kIndexedBodySize = 32;

bool IsSpace(int c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsWordChar(int c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsTerminator(int c, const char* terminators) {
  return c > 0 && std::strchr(terminators, c) != nullptr;
}

// How a character is shown in a message; the end of input shows as code 255.
int Shown(int c) {
  return c < 0 ? 255 : c;
}

// Words and value texts: the first 1,024 bytes stay in place, longer texts
// grow on the heap.
class TokenBuffer {
 public:
  void Clear() { chars_.Resize(0); }
  void Add(int c) { chars_.Add(static_cast<char>(c)); }
  bool IsEmpty() const { return chars_.Size() == 0; }
  void TrimTrailingSpace() {
    int size = chars_.Size();
    while (size > 0 && IsSpace(static_cast<unsigned char>(chars_[size - 1]))) --size;
    chars_.Resize(size);
  }
  const char* CStr() {
    chars_.Add(0);
    chars_.Resize(chars_.Size() - 1);
    return chars_.Data();
  }

 private:
  AutoArray<char, MemAllocLocal<char, 1024>> chars_;
};

class TextParser {
 public:
  TextParser(QIStream& in, ParamFile& file, Evaluator* evaluator)
      : in_(in), file_(file), evaluator_(evaluator) {}

  // Statements up to the "}" that closes the class or, for the root, the
  // end of input.
  LSError ParseBody(ParamClass& current, bool root);

 private:
  // Gives a large class body a member index for the time it is read, so
  // that reading stays linear in the number of members.
  class BodyIndex {
   public:
    explicit BodyIndex(ParamClass& body)
        : body_(body), hadIndex_(body.GetMemberIndex() != nullptr) {}
    ~BodyIndex() {
      if (built_) body_.DropMemberIndex();
    }
    BodyIndex(const BodyIndex&) = delete;
    BodyIndex& operator=(const BodyIndex&) = delete;
    void MemberAdded() {
      if (hadIndex_ || built_ || body_.GetEntryCount() < kIndexedBodySize) return;
      body_.OptimizeFind();
      built_ = body_.GetMemberIndex() != nullptr;
    }

   private:
    ParamClass& body_;
    const bool hadIndex_;
    bool built_ = false;
  };

  int Get() { return in_.Get(); }
  // Nothing is put back at the end of input.
  void PutBack(int c) {
    if (c >= 0) in_.Unget();
  }
  int SkipSpace() {
    int c = Get();
    while (IsSpace(c)) c = Get();
    return c;
  }
  // After a "}" or a statement that may be followed by stray ";".
  void SkipSpaceAndSemicolons() {
    int c = Get();
    while (IsSpace(c) || c == ';') c = Get();
    PutBack(c);
  }

  void ReadWord(TokenBuffer& word);
  bool ReadValueText(TokenBuffer& text, const char* terminators, bool* quoted);
  bool ReadQuoted(TokenBuffer& text);
  bool ParseDirective();
  void ReadLineFileName(TokenBuffer& name);

  LSError ParseClass(ParamClass& current);
  LSError ParseDelete(ParamClass& current);
  LSError ParseEnum(ParamClass& current);
  LSError ParseExec(ParamClass& current);
  LSError ParseMember(ParamClass& current, const InternedString& name);
  LSError ParseArrayMember(ParamClass& current, const InternedString& name);
  LSError ParseItems(ParamRawArray& items);
  // Checks the name and appends the entry; false after "Member already
  // defined.", the entry then discarded with its links.
  bool AddMember(ParamClass& current, std::unique_ptr<ParamEntry> entry);
  // The text of an unquoted value after "__EVAL" has been applied.
  const char* UnquotedText(TokenBuffer& text, RString& evaluated);

  LSError Error(const char* format, ...) VORN_PRINTF(2, 3);
  void Warning(const char* format, ...) VORN_PRINTF(2, 3);
  void Report(bool fatal, const char* format, va_list args);
  bool EnterNesting(const ParamClass& current);

  QIStream& in_;
  ParamFile& file_;
  Evaluator* const evaluator_;
  TokenBuffer word_;
  TokenBuffer value_;
  TokenBuffer directive_;
  int nesting_ = 0;
  bool failed_ = false;
};

// Messages.

void TextParser::Report(bool fatal, const char* format, va_list args) {
  char message[512];
  std::vsnprintf(message, sizeof message, format, args);
  RString fileName;
  int32_t line = 1;
  in_.GetLineInfo(fileName, line);
  if (fatal) {
    ErrorMessageF("File %s, line %d: %s", fileName.CStr(), line, message);
  } else {
    LstF("File %s, line %d: %s", fileName.CStr(), line, message);
  }
}

LSError TextParser::Error(const char* format, ...) {
  failed_ = true;
  va_list args;
  va_start(args, format);
  Report(true, format, args);
  va_end(args);
  return LSStructure;
}

void TextParser::Warning(const char* format, ...) {
  va_list args;
  va_start(args, format);
  Report(false, format, args);
  va_end(args);
}

bool TextParser::EnterNesting(const ParamClass& current) {
  if (nesting_ >= kMaxNesting) {
    Error("Classes nested deeper than %d levels in %s", kMaxNesting, current.GetContext().CStr());
    return false;
  }
  ++nesting_;
  return true;
}

// Tokens.

void TextParser::ReadWord(TokenBuffer& word) {
  word.Clear();
  int c = SkipSpace();
  while (IsWordChar(c)) {
    word.Add(c);
    c = Get();
  }
  PutBack(c);
}

bool TextParser::ReadQuoted(TokenBuffer& text) {
  for (;;) {
    int c = Get();
    if (c < 0) {
      Error("Config: End of input inside quotes after %s", text.CStr());
      return true;
    }
    if (c == '\n' || c == '\r') {
      Error("Config: End of line encountered after %s", text.CStr());
      text.Add(c);
      return true;
    }
    if (c != '"') {
      text.Add(c);
      continue;
    }
    c = Get();
    if (c == '"') {
      text.Add('"');
      continue;
    }
    PutBack(c);
    // A closing quote; a "\n" between two quoted parts joins them with a
    // line feed.
    c = SkipSpace();
    if (c != '\\') {
      PutBack(c);
      return true;
    }
    c = Get();
    if (c != 'n') {
      Error("Config: Unsupported escape sequence \\%c after %s", Shown(c), text.CStr());
      return true;
    }
    c = SkipSpace();
    if (c != '"') {
      Error("Config: '\"' expected after %s", text.CStr());
      return true;
    }
    text.Add('\n');
  }
}

bool TextParser::ReadValueText(TokenBuffer& text, const char* terminators, bool* quoted) {
  text.Clear();
  int c = SkipSpace();
  if (c == '"') {
    if (quoted != nullptr) *quoted = true;
    return ReadQuoted(text);
  }
  if (quoted != nullptr) *quoted = false;
  for (;;) {
    if (c < 0) break;
    if (IsTerminator(c, terminators)) {
      PutBack(c);
      break;
    }
    if (c == '\n' || c == '\r') {
      // The value may go on after the line end only up to a terminator.
      c = SkipSpace();
      while (c == '#') {
        if (!ParseDirective()) {
          Error("Config: Wrong # directive");
          return false;
        }
        c = SkipSpace();
      }
      if (IsTerminator(c, terminators)) {
        PutBack(c);
      } else {
        Error("Config: '%c' after %s", Shown(c), text.CStr());
      }
      break;
    }
    text.Add(c);
    c = Get();
  }
  text.TrimTrailingSpace();
  return !text.IsEmpty();
}

// "#line N file": the next line is line N of that file.
bool TextParser::ParseDirective() {
  ReadWord(directive_);
  if (std::strcmp(directive_.CStr(), "line") != 0) return false;
  ReadValueText(directive_, " \t\r\n", nullptr);
  int32_t line = 0;
  if (!ScanConfigInt(directive_.CStr(), line) || line < 0 || line > kMaxLineNumber) return false;
  ReadLineFileName(directive_);
  in_.SetLineInfo(RString(directive_.CStr()), line - 1);
  return true;
}

// The rest of the directive's line, quoted or not; the line feed stays, so
// that it is counted as the end of the directive's line.
void TextParser::ReadLineFileName(TokenBuffer& name) {
  name.Clear();
  int c = Get();
  while (c == ' ' || c == '\t') c = Get();
  if (c == '"') {
    for (c = Get(); c >= 0 && c != '"' && c != '\n'; c = Get()) name.Add(c);
    if (c == '"') c = Get();
    while (c >= 0 && c != '\n') c = Get();
  } else {
    for (; c >= 0 && c != '\n'; c = Get()) name.Add(c);
    name.TrimTrailingSpace();
  }
  PutBack(c);
}

const char* TextParser::UnquotedText(TokenBuffer& text, RString& evaluated) {
  const char* const raw = text.CStr();
  if (std::strncmp(raw, "__EVAL", 6) != 0) return raw;
  evaluated = evaluator_ != nullptr ? evaluator_->EvaluateString(raw + 6) : RString();
  return evaluated.CStr();
}

// Statements.

bool TextParser::AddMember(ParamClass& current, std::unique_ptr<ParamEntry> entry) {
  const char* const name = entry->GetName().CStr();
  if (current.HasOwnMember(name)) {
    Error("%s: Member already defined.", current.GetContext(name).CStr());
    return false;
  }
  if (std::strcmp(name, "access") == 0) {
    entry->SetFile(&file_);
    current.SetAccess(entry->GetInt());
  }
  current.AddEntry(std::move(entry));
  return true;
}

LSError TextParser::ParseBody(ParamClass& current, bool root) {
  BodyIndex index(current);
  for (;;) {
    const int c = SkipSpace();
    if (in_.IsFail()) {
      Error("%s: File read error", current.GetContext().CStr());
      return LSBadFile;
    }
    if (c < 0) {
      if (root) return LSOK;
      return Error("%s: Missing '}'", current.GetContext().CStr());
    }
    if (c == '#') {
      if (!ParseDirective()) return Error("%s: Wrong # directive", current.GetContext().CStr());
      continue;
    }
    if (c == '}') {
      SkipSpaceAndSemicolons();
      current.Compact();
      current.ResolveAccess();
      return LSOK;
    }
    PutBack(c);
    ReadWord(word_);
    const char* const word = word_.CStr();
    LSError result;
    if (std::strcmp(word, "class") == 0) {
      result = ParseClass(current);
    } else if (std::strcmp(word, "delete") == 0) {
      result = ParseDelete(current);
    } else if (std::strcmp(word, "enum") == 0) {
      result = ParseEnum(current);
    } else if (std::strcmp(word, "__EXEC") == 0) {
      result = ParseExec(current);
    } else {
      InternedString name;
      InternString(name, word);
      result = ParseMember(current, name);
    }
    if (result != LSOK) return result;
    index.MemberAdded();
  }
}

LSError TextParser::ParseClass(ParamClass& current) {
  ReadWord(word_);
  InternedString name;
  InternString(name, word_.CStr());
  int c = SkipSpace();
  if (c == ';') {
    auto declaration = std::make_unique<ParamClassDecl>(nullptr);
    declaration->SetSharedName(name);
    return AddMember(current, std::move(declaration)) ? LSOK : LSStructure;
  }
  ParamClass* base = nullptr;
  if (c == ':') {
    ReadWord(word_);
    const ParamEntryPtr found = current.FindEntryWithParents(word_.CStr());
    if (!found) {
      return Error("%s: Undefined base class '%s'", current.GetContext(name.CStr()).CStr(),
                   word_.CStr());
    }
    base = found->GetClassInterface();
    if (base == nullptr) {
      return Error("%s: '%s' is not class", current.GetContext(name.CStr()).CStr(), word_.CStr());
    }
    c = SkipSpace();
  }
  if (c != '{') {
    return Error("%s: '%c' encountered instead of '{'", current.GetContext(name.CStr()).CStr(),
                 Shown(c));
  }
  auto added = std::make_unique<ParamClass>(nullptr);
  added->SetSharedName(name);
  added->SetParent(&current);
  if (base != nullptr) added->SetBase(base);
  if (!EnterNesting(*added)) return LSStructure;
  const LSError result = ParseBody(*added, false);
  --nesting_;
  if (result != LSOK) return result;
  return AddMember(current, std::move(added)) ? LSOK : LSStructure;
}

LSError TextParser::ParseDelete(ParamClass& current) {
  ReadWord(word_);
  InternedString name;
  InternString(name, word_.CStr());
  const int c = SkipSpace();
  if (c != ';') {
    return Error("%s: '%c' encountered instead of ';'", current.GetContext(name.CStr()).CStr(),
                 Shown(c));
  }
  auto deletion = std::make_unique<ParamClassDelete>(nullptr);
  deletion->SetSharedName(name);
  return AddMember(current, std::move(deletion)) ? LSOK : LSStructure;
}

// Named numbers for the evaluator: each item is the previous one plus 1, or
// the value given; nothing enters the tree.
LSError TextParser::ParseEnum(ParamClass& current) {
  ReadWord(word_);
  int c = SkipSpace();
  if (c != '{') {
    return Error("%s: '%c' encountered instead of '{'", current.GetContext().CStr(), Shown(c));
  }
  int32_t counter = 0;
  do {
    ReadWord(word_);
    c = SkipSpace();
    if (c == '=') {
      ReadValueText(value_, ",}", nullptr);
      if (failed_) return LSStructure;
      const float value =
          evaluator_ != nullptr ? evaluator_->EvaluateMultipleFloat(value_.CStr()) : 0.0f;
      counter = RoundToInt32(value);
      c = SkipSpace();
    }
    if (evaluator_ != nullptr)
      evaluator_->VarSetFloat(word_.CStr(), static_cast<float>(counter), true, true);
    counter = static_cast<int32_t>(static_cast<uint32_t>(counter) + 1u);
  } while (c == ',');
  if (c != '}') {
    return Error("%s: '%c' encountered instead of '}'", current.GetContext().CStr(), Shown(c));
  }
  SkipSpaceAndSemicolons();
  return LSOK;
}

LSError TextParser::ParseExec(ParamClass& current) {
  int c = SkipSpace();
  if (c != '(') {
    return Error("%s: '%c' encountered instead of '('", current.GetContext().CStr(), Shown(c));
  }
  ReadValueText(value_, ")", nullptr);
  if (failed_) return LSStructure;
  c = SkipSpace();
  if (c != ')') {
    return Error("%s: '%c' encountered instead of ')'", current.GetContext().CStr(), Shown(c));
  }
  SkipSpaceAndSemicolons();
  if (evaluator_ != nullptr) evaluator_->Execute(value_.CStr());
  return LSOK;
}

LSError TextParser::ParseMember(ParamClass& current, const InternedString& name) {
  int c = Get();
  if (c == '[') return ParseArrayMember(current, name);
  PutBack(c);
  c = SkipSpace();
  if (c != '=') {
    PutBack(c);
    ReadValueText(value_, "\n", nullptr);
    LstF("Error context %s", value_.CStr());
    return Error("'%s': '%c' encountered instead of '='", current.GetContext(name.CStr()).CStr(),
                 Shown(c));
  }
  c = SkipSpace();
  const bool expression = c == '@';
  if (!expression) PutBack(c);
  bool quoted = false;
  ReadValueText(value_, ";}\n\r", &quoted);
  if (failed_) return LSStructure;

  c = Get();
  if (c == '\n' || c == '\r') {
    Warning("'%s': Missing ';' at the end of line", current.GetContext(name.CStr()).CStr());
  } else if (c == '}') {
    PutBack(c);
    Warning("'%s': Missing ';' prior '}'", current.GetContext(name.CStr()).CStr());
  } else if (c != ';') {
    if (!quoted) {
      return Error("'%s': '%c' encountered instead of ';'", current.GetContext(name.CStr()).CStr(),
                   Shown(c));
    }
    PutBack(c);
    Warning("'%s': Missing ';' at the end of line", current.GetContext(name.CStr()).CStr());
  }

  std::unique_ptr<ParamEntry> entry;
  if (expression) {
    entry = std::make_unique<ParamValueExpression>(nullptr, value_.CStr());
  } else if (quoted) {
    entry = std::make_unique<ParamValueText>(nullptr, value_.CStr());
  } else {
    RString evaluated;
    const char* const text = UnquotedText(value_, evaluated);
    int32_t i = 0;
    int64_t i64 = 0;
    float f = 0.0f;
    if (ScanConfigInt(text, i)) {
      entry = std::make_unique<ParamValueInt>(nullptr, i);
    } else if (ScanConfigInt64(text, i64)) {
      entry = std::make_unique<ParamValueInt64>(nullptr, i64);
    } else if (ScanConfigFloat(text, f)) {
      entry = std::make_unique<ParamValueFloat>(nullptr, f);
    } else {
      entry = std::make_unique<ParamValueText>(nullptr, text);
    }
  }
  entry->SetSharedName(name);
  return AddMember(current, std::move(entry)) ? LSOK : LSStructure;
}

LSError TextParser::ParseArrayMember(ParamClass& current, const InternedString& name) {
  int c = SkipSpace();
  if (c != ']') {
    return Error("Config: %s: '%c' encountered instead of ']'",
                 current.GetContext(name.CStr()).CStr(), Shown(c));
  }
  c = SkipSpace();
  if (c != '=') {
    return Error("Config: %s: '%c' encountered instead of '='",
                 current.GetContext(name.CStr()).CStr(), Shown(c));
  }
  auto array = std::make_unique<ParamArray>(nullptr);
  array->SetSharedName(name);
  if (!EnterNesting(current)) return LSStructure;
  const LSError result = ParseItems(*array);
  --nesting_;
  if (result != LSOK) return result;
  c = SkipSpace();
  if (c != ';') {
    return Error("%s: '%c' encountered instead of ';'", current.GetContext(name.CStr()).CStr(),
                 Shown(c));
  }
  return AddMember(current, std::move(array)) ? LSOK : LSStructure;
}

LSError TextParser::ParseItems(ParamRawArray& items) {
  int c = SkipSpace();
  if (c != '{') return Error("Config: '%c' encountered instead of '{'", Shown(c));
  for (;;) {
    c = SkipSpace();
    if (c == '{') {
      if (nesting_ >= kMaxNesting) {
        return Error("Config: Arrays nested deeper than %d levels", kMaxNesting);
      }
      ++nesting_;
      auto* const nested = static_cast<ParamArrayValueArray*>(items.AppendArray());
      PutBack(c);
      const LSError result = ParseItems(*nested);
      --nesting_;
      if (result != LSOK) return result;
      c = SkipSpace();
    } else if (c == '#') {
      if (!ParseDirective()) return Error("Config: Wrong # directive");
      continue;
    } else {
      const bool expression = c == '@';
      if (!expression) PutBack(c);
      bool quoted = false;
      ReadValueText(value_, ",;}", &quoted);
      if (failed_) return LSStructure;
      c = SkipSpace();
      const bool separated = c == ',' || c == ';';
      if (expression) {
        items.AppendExpression(value_.CStr());
      } else if (quoted) {
        items.AppendText(value_.CStr());
      } else if (!value_.IsEmpty() || separated) {
        RString evaluated;
        const char* const text = UnquotedText(value_, evaluated);
        int32_t i = 0;
        float f = 0.0f;
        if (ScanConfigInt(text, i)) {
          items.AppendInt(i);
        } else if (ScanConfigFloat(text, f)) {
          items.AppendFloat(f);
        } else {
          items.AppendText(text);
        }
      }
      if (c == ';') Warning("Config: ';' used as a separator in the array");
    }
    if (c < 0) return Error("EOF encountered.");
    if (c == ',' || c == ';') continue;
    if (c == '}') {
      PutBack(SkipSpace());
      items.CompactItems();
      return LSOK;
    }
    return Error("Config: '%c' encountered instead of ','", Shown(c));
  }
}

}  // namespace

// Loading.

LSError ParamFile::ParseStream(QIStream& in, IParamClassSource* source, GameVarSpace* parent,
                               GameDataNamespace* space) {
  // The name survives the clearing, so that messages name the file.
  const RString name = GetName();
  Clear();
  ParamEntry::SetName(name);

  Evaluator* const evaluator = CreateEvaluator(parent, space);
  const int32_t context = evaluator != nullptr ? evaluator->BeginContext() : 0;
  TextParser parser(in, *this, evaluator);
  LSError result = parser.ParseBody(*this, true);
  if (evaluator != nullptr) evaluator->EndContext(context);

  SetFile(this);
  if (source != nullptr) {
    Ref<IParamClassSource> attached(source);
    if (source->CanUnload())
      attached = Ref<IParamClassSource>(new ParamClassOwnerIndirectNoUnload(source));
    SetSource(attached.Get(), true);
  }

  if (in.IsFail()) return LSBadFile;
  if (result == LSOK && in.Get() >= 0) {
    ErrorMessageF("Config %s: some input after EndOfFile.", GetName().CStr());
    result = LSStructure;
  }
  return result;
}

LSError ParamFile::ParsePreprocessed(const QOStrStream& text, const char* name,
                                     IParamClassSource* source, GameVarSpace* parent,
                                     GameDataNamespace* space) {
  auto memory = std::make_unique<QIStrStream>();
  memory->Init(text);
  QIPreprocessedStream in(std::move(memory));
  const LSError result = ParseStream(in, source, parent, space);
  SetName(name);
  if (in.IsFail()) return in.GetError();
  return result;
}

LSError ParamFile::Parse(const char* path, IParamClassSource* source, GameVarSpace* parent,
                         GameDataNamespace* space) {
  SetName(path);
  if (!ConfigFileExists(path)) return LSNoFile;
  QOStrStream text;
  if (!PreprocessConfigFile(text, path)) return LSStructure;
  return ParsePreprocessed(text, path, source, parent, space);
}

LSError ParamFile::ParseBank(QFBank& bank, const char* name, GameVarSpace* parent,
                             GameDataNamespace* space) {
  SetName(name);
  if (!ConfigBankFileExists(bank, name)) return LSNoFile;
  QOStrStream text;
  if (!PreprocessConfigBankFile(text, bank, name)) return LSStructure;
  const Ref<IParamClassSource> source(new ParamClassOwnerNoUnload(""));
  return ParsePreprocessed(text, name, source.Get(), parent, space);
}

LSError ParamFile::ParseLines(const char* path, GameVarSpace* parent, GameDataNamespace* space) {
  SetName(path);
  if (!ConfigFileExists(path)) return LSNoFile;
  QOStrStream text;
  if (!PreprocessConfigFile(text, path)) return LSStructure;
  CreateEvaluator(parent, space);

  QIStrStream in;
  in.Init(text);
  char line[4096];
  int stored = 0;
  for (;;) {
    const bool more = in.ReadLine(line, sizeof line);
    if (line[0] != 0 && line[0] != '#') {
      const char* begin = line;
      while (IsSpace(static_cast<unsigned char>(*begin))) ++begin;
      char* end = line + std::strlen(line);
      while (end > begin && IsSpace(static_cast<unsigned char>(end[-1]))) --end;
      *end = 0;
      char name[32];
      std::snprintf(name, sizeof name, "Line%d", ++stored);
      if (HasOwnMember(name)) {
        ErrorMessageF("%s: Member already defined.", GetContext(name).CStr());
        return LSStructure;
      }
      InternedString interned;
      InternString(interned, name);
      auto entry = std::make_unique<ParamValueText>(nullptr, begin);
      entry->SetSharedName(interned);
      entry->SetFile(this);
      AddEntry(std::move(entry));
    }
    if (!more) break;
  }
  Compact();
  SetSource(new ParamClassOwnerNoUnload(""), false);
  if (in.IsFail()) return in.GetError();
  return LSOK;
}
