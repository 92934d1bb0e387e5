// Files, directory searches and tokenized text for scripts. Every path
// passes the script path rule first: reading anywhere the engine file system
// sees, writing only below "$profile:" and "$saves:".

#include "src/script/engine/file_natives.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "src/script/engine/engine_natives.h"
#include "src/script/classes/native_args.h"
#include "src/script/vm/script_context.h"
#include "src/script/vm/script_path_rule.h"
#include "src/system/cparser.h"
#include "src/system/file_system.h"
#include "src/system/handle_table.h"

namespace zrn {
namespace {

using namespace native_args;

// Lets unique_ptr own a stream that is given back through Close instead of delete. unique_ptr
// skips the deleter for null, so no check is needed here.
struct CloseStream {
  void operator()(VFile* file) const { file->Close(); }
};
struct CloseSearch {
  void operator()(VFindFile* search) const { search->Close(); }
};
using OpenStream = std::unique_ptr<VFile, CloseStream>;
using OpenSearch = std::unique_ptr<VFindFile, CloseSearch>;
using OpenParser = std::unique_ptr<CParser>;

// One lock guards all three tables. Each table owns its objects, so erasing an entry or replacing
// a table closes or frees what it held.
struct ScriptHandles {
  std::mutex lock;
  GenerationHandleTable<OpenStream> files;
  GenerationHandleTable<OpenSearch> searches;
  GenerationHandleTable<OpenParser> parsers;
};

ScriptHandles& Handles() {
  // Allocated once and never deleted, so the lock and the tables stay usable even while other
  // static objects are being destroyed at exit.
  static ScriptHandles* const handles = new ScriptHandles();
  return *handles;
}

// Handles are ints in scripts; the table's "no handle" is 0 there.
int32_t ScriptHandle(int32_t id) {
  return id == GenerationHandleTable<OpenStream>::kNoHandle ? 0 : id;
}

// Turns a script's handle into its stream, or null when the table does not know the handle. The
// pointer is borrowed: the table keeps ownership, and closing the handle ends the pointer's life.
// It takes the lock itself, and std::mutex is not recursive, so never call it with the lock held.
VFile* FileOf(void** arguments, int n) {
  ScriptHandles& handles = Handles();
  const std::lock_guard<std::mutex> guard(handles.lock);
  OpenStream* const stream = handles.files.Find(Int(arguments, n));
  return stream != nullptr ? stream->get() : nullptr;
}

CParser* ParserOf(void** arguments, int n) {
  ScriptHandles& handles = Handles();
  const std::lock_guard<std::mutex> guard(handles.lock);
  OpenParser* const parser = handles.parsers.Find(Int(arguments, n));
  return parser != nullptr ? parser->get() : nullptr;
}

// Gives the parser the same read rule as the scripts' own paths, so an include cannot reach a file
// that BeginParse would refuse to open directly.
bool IsReadableInclude(const char* path) {
  return IsScriptPathAllowed(path, kScriptFileRead);
}

// The declared record of argument n of the running native.
const Variable* Declared(int n) {
  ScriptContext* const context = ScriptContext::Current();
  return context != nullptr ? context->GetNativeArgType(static_cast<uint32_t>(n)) : nullptr;
}

// --- text parsing -------------------------------------------------------------

void BeginParse(void** arguments, Variable* result) {
  const char* const path = Text(arguments, 0);
  auto parser = std::make_unique<CParser>();
  // A refused include fails the load like a missing one.
  parser->SetIncludeFilter(&IsReadableInclude);
  // The path rule is tested first, so a refused path never reaches AddFile, where 0 means success.
  // On failure the unique_ptr frees the parser and the script gets 0.
  if (!IsScriptPathAllowed(path, kScriptFileRead) || parser->AddFile(path, true) != 0) {
    ResultInt(result, 0);
    return;
  }
  ScriptHandles& handles = Handles();
  const std::lock_guard<std::mutex> guard(handles.lock);
  ResultInt(result, ScriptHandle(handles.parsers.Insert(std::move(parser))));
}

void ParseLine(void** arguments, Variable* result) {
  CParser* const parser = ParserOf(arguments, 0);
  const int32_t line = Int(arguments, 1);
  // The sign is tested before the cast; -1 would otherwise become 4294967295. A line outside the
  // file answers 0, the same as a line without tokens.
  if (parser == nullptr || line < 0 || static_cast<uint32_t>(line) >= parser->LineCount()) {
    ResultInt(result, 0);
    return;
  }
  parser->SetCursor(static_cast<uint32_t>(line), 0);
  const CParserLine& record = parser->LineAt(static_cast<uint32_t>(line));
  const Variable* const declared = Declared(2);
  const char** slots = nullptr;
  uint32_t capacity = 0;
  if (declared != nullptr && declared->IsStaticArray() && declared->Kind() == kKindString &&
      arguments[2] != nullptr) {
    // For a static array the argument slot holds a pointer to the element storage, so one more
    // step is needed to reach the string slots.
    std::memcpy(&slots, arguments[2], sizeof slots);
    capacity = slots != nullptr ? declared->ElementCount() : 0;
  }
  // Stores no more tokens than the array holds and leaves the slots after the last token as they
  // were.
  for (uint32_t n = 0; n < record.tokenCount && n < capacity; ++n)
    ScriptStringSet(&slots[n], parser->TokenAt(record.firstToken + n).text);
  // The full token count, not the number stored: a line of 5 tokens read into a 3-element array
  // stores 3 and returns 5.
  ResultInt(result, record.tokenCount);
}

void EndParse(void** arguments, Variable*) {
  ScriptHandles& handles = Handles();
  const std::lock_guard<std::mutex> guard(handles.lock);
  handles.parsers.Erase(Int(arguments, 0));
}

// --- files --------------------------------------------------------------------

void FileExist(void** arguments, Variable* result) {
  const char* const path = Text(arguments, 0);
  FileSystem* const fileSystem = GetEngineFileSystem();
  // Flags 3: every kind of source, archives and banks too.
  const bool found = IsScriptPathAllowed(path, kScriptFileRead) && fileSystem != nullptr &&
                     fileSystem->FileExist(path, 3, -1);
  ResultInt(result, found ? 1 : 0);
}

void OpenFile(void** arguments, Variable* result) {
  const char* const path = Text(arguments, 0);
  const int32_t mode = Int(arguments, 1);
  FileSystem* const fileSystem = GetEngineFileSystem();
  // The script's mode serves twice, as the access the path rule checks and as the mode the file
  // system opens with, so both must read its values alike. The rule is asked before anything is
  // opened.
  VFile* const file =
      fileSystem != nullptr && IsScriptPathAllowed(path, static_cast<uint32_t>(mode))
          ? fileSystem->OpenFile(path, mode)
          : nullptr;
  if (file == nullptr) {
    ResultInt(result, 0);
    return;
  }
  ScriptHandles& handles = Handles();
  const std::lock_guard<std::mutex> guard(handles.lock);
  // The handle table becomes the stream's owner here; from then on CloseFile or
  // CloseScriptFileHandles closes it.
  ResultInt(result, ScriptHandle(handles.files.Insert(OpenStream(file))));
}

// Where "ReadFile" may write and how much: the storage of the variable the
// script passed, as its declaration gives it. Texts and references are no
// byte buffers.
std::pair<void*, uint32_t> BufferOf(void** arguments, int n) {
  const Variable* const declared = Declared(n);
  // A null buffer of size 0 tells ReadFile that there is nowhere to write.
  if (declared == nullptr || arguments == nullptr || arguments[n] == nullptr) return {nullptr, 0};
  uint32_t elementSize = 0;
  switch (declared->Kind()) {
    case kKindInt:
    case kKindFloat:
      elementSize = 4;
      break;
    // A vector is three floats of 4 bytes each.
    case kKindVector:
      elementSize = 12;
      break;
    default:
      return {nullptr, 0};
  }
  // A plain variable lives in the argument slot itself, while a static array's slot holds a
  // pointer to its storage. An int array of 4 elements thus gives that storage and 16 bytes.
  if (!declared->IsStaticArray()) return {arguments[n], elementSize};
  void* storage = nullptr;
  std::memcpy(&storage, arguments[n], sizeof storage);
  return {storage, storage != nullptr ? elementSize * declared->ElementCount() : 0};
}

void ReadFile(void** arguments, Variable* result) {
  VFile* const file = FileOf(arguments, 0);
  const auto [buffer, size] = BufferOf(arguments, 1);
  const int32_t count = Int(arguments, 2);
  // Rejecting counts of 0 and below first matters for the cast that follows: a negative count
  // would turn into a huge unsigned one and read a full buffer.
  if (file == nullptr || buffer == nullptr || count <= 0) {
    ResultInt(result, 0);
    return;
  }
  // The declared size caps the request: 100 bytes asked for an int array of 4 elements reads at
  // most 16.
  const uint32_t wanted = std::min(static_cast<uint32_t>(count), size);
  ResultInt(result, static_cast<int32_t>(file->Read(buffer, wanted)));
}

void CloseFile(void** arguments, Variable*) {
  ScriptHandles& handles = Handles();
  const std::lock_guard<std::mutex> guard(handles.lock);
  // Erasing destroys the owning pointer, whose deleter closes the stream.
  handles.files.Erase(Int(arguments, 0));
}

// The value of argument n as "FPrint" writes it.
std::string PrintedValue(void** arguments, int n) {
  const Variable* const declared = Declared(n);
  if (declared == nullptr || arguments == nullptr || arguments[n] == nullptr) return {};
  char text[128];
  // Vectors count as single values even when declared as static arrays, so they print as three
  // numbers. Other arrays fall through to the hexadecimal branch.
  const bool single = !declared->IsStaticArray() || declared->Kind() == kKindVector;
  if (single && declared->Kind() == kKindInt) {
    std::snprintf(text, sizeof text, "%d", Int(arguments, n));
  } else if (single && declared->Kind() == kKindFloat) {
    std::snprintf(text, sizeof text, "%g", Float(arguments, n));
  } else if (single && declared->Kind() == kKindVector) {
    const float* const xyz = Floats(arguments, n);
    if (xyz == nullptr) return {};
    std::snprintf(text, sizeof text, "%g %g %g", xyz[0], xyz[1], xyz[2]);
  } else if (single && declared->Kind() == kKindString) {
    return Text(arguments, n);
  } else {
    // Whatever has no text form of its own prints the first four bytes of its argument slot in
    // hexadecimal.
    uint32_t word = 0;
    std::memcpy(&word, arguments[n], sizeof word);
    std::snprintf(text, sizeof text, "%x", word);
  }
  return text;
}

// Shared by FPrint and FPrintln. The line end is added to the text before the single Write, so
// value and line end go out together. An unknown file handle writes nothing.
void Print(void** arguments, bool lineEnd) {
  VFile* const file = FileOf(arguments, 0);
  if (file == nullptr) return;
  std::string text = PrintedValue(arguments, 1);
  if (lineEnd) text += "\r\n";
  file->Write(text.data(), static_cast<uint32_t>(text.size()));
}

void FPrint(void** arguments, Variable*) {
  Print(arguments, false);
}

void FPrintln(void** arguments, Variable*) {
  Print(arguments, true);
}

bool IsLineBreak(char c) {
  return c == '\n' || c == '\r';
}

// Returns the length of the line without its line break, or -1 at the end of the file. A blank
// line returns 0, so a script's loop must test for -1, not for 0.
void FGets(void** arguments, Variable* result) {
  VFile* const file = FileOf(arguments, 0);
  if (file == nullptr || file->IsEOF()) {
    ResultInt(result, -1);
    return;
  }
  // The extra byte is for the terminating null, so a line of the longest permitted length still
  // fits.
  const std::unique_ptr<char[]> line(new char[engine_natives::kLongestScriptLine + 1]);
  if (file->GetLine(line.get(), engine_natives::kLongestScriptLine + 1) == nullptr) {
    ResultInt(result, -1);
    return;
  }
  size_t length = std::strlen(line.get());
  // Looks at the second-last character first to catch two-character breaks: "abc\r\n" has length
  // 5, finds '\r' at index 3 and becomes 3. "abc\n" has 'c' at index 2, so the next branch drops
  // one character, also giving 3.
  if (length >= 2 && IsLineBreak(line[length - 2])) {
    length -= 2;
  } else if (length >= 1 && IsLineBreak(line[length - 1])) {
    length -= 1;
  }
  AssignText(arguments, 1, std::string_view(line.get(), length));
  ResultInt(result, static_cast<int32_t>(length));
}

// The name goes to one argument and the attributes to the one after it, so natives using this must
// keep the two adjacent. The attributes are skipped when the script gives no place for them.
void AssignFound(void** arguments, int nameArgument, const FindData& data) {
  AssignText(arguments, nameArgument, data.name);
  if (int32_t* attributes = OutInt(arguments, nameArgument + 1)) *attributes = data.attributes;
}

void FindFile(void** arguments, Variable* result) {
  const char* const pattern = Text(arguments, 0);
  FileSystem* const fileSystem = GetEngineFileSystem();
  if (fileSystem == nullptr || !IsScriptPathAllowed(pattern, kScriptFileRead)) {
    ResultInt(result, 0);
    return;
  }
  FindData data;
  VFindFile* const search =
      fileSystem->FindFile(pattern, data, static_cast<uint32_t>(Int(arguments, 3)), -1);
  if (search == nullptr) {
    ResultInt(result, 0);
    return;
  }
  // Opening a search already yields its first match, so a script must use this result before
  // calling FindNextFile, which continues with the second.
  AssignFound(arguments, 1, data);
  ScriptHandles& handles = Handles();
  const std::lock_guard<std::mutex> guard(handles.lock);
  ResultInt(result, ScriptHandle(handles.searches.Insert(OpenSearch(search))));
}

void FindNextFile(void** arguments, Variable* result) {
  VFindFile* search = nullptr;
  {
    ScriptHandles& handles = Handles();
    const std::lock_guard<std::mutex> guard(handles.lock);
    OpenSearch* const open = handles.searches.Find(Int(arguments, 0));
    search = open != nullptr ? open->get() : nullptr;
  }
  // When nothing more is found, the script's name and attributes keep their old values. The search
  // stays open until CloseFindFile.
  FindData data;
  const bool found = search != nullptr && search->FindNext(data);
  if (found) AssignFound(arguments, 1, data);
  ResultInt(result, found ? 1 : 0);
}

void CloseFindFile(void** arguments, Variable*) {
  ScriptHandles& handles = Handles();
  const std::lock_guard<std::mutex> guard(handles.lock);
  handles.searches.Erase(Int(arguments, 0));
}

void MakeDirectory(void** arguments, Variable* result) {
  const char* const path = Text(arguments, 0);
  FileSystem* const fileSystem = GetEngineFileSystem();
  // The checks run left to right, so the directory is attempted only with a file system present
  // and write access granted to the path.
  const bool made = fileSystem != nullptr && IsScriptPathAllowed(path, kScriptFileWrite) &&
                    fileSystem->MakeDirectory(path);
  ResultInt(result, made ? 1 : 0);
}

void DeleteFile(void** arguments, Variable* result) {
  const char* const path = Text(arguments, 0);
  FileSystem* const fileSystem = GetEngineFileSystem();
  const bool deleted = fileSystem != nullptr && IsScriptPathAllowed(path, kScriptFileWrite) &&
                       fileSystem->DeleteFile(path);
  ResultInt(result, deleted ? 1 : 0);
}

// Needs read access to the source and write access to the destination; both are checked before
// either file is opened.
void CopyFile(void** arguments, Variable* result) {
  const char* const source = Text(arguments, 0);
  const char* const destination = Text(arguments, 1);
  FileSystem* const fileSystem = GetEngineFileSystem();
  if (fileSystem == nullptr || !IsScriptPathAllowed(source, kScriptFileRead) ||
      !IsScriptPathAllowed(destination, kScriptFileWrite)) {
    ResultInt(result, 0);
    return;
  }
  // The source is opened first, so a missing one returns before the destination is touched. Both
  // streams belong to this call, not to the handle tables, and close on every return.
  const OpenStream from(fileSystem->OpenFile(source, kFileOpenRead));
  if (from == nullptr) {
    ResultInt(result, 0);
    return;
  }
  const OpenStream to(fileSystem->OpenFile(destination, kFileOpenWrite));
  const bool copied = to != nullptr && fileSystem->CopyFileData(to.get(), from.get());
  ResultInt(result, copied ? 1 : 0);
}

}  // namespace

namespace engine_natives {

size_t OpenScriptFileHandles() {
  ScriptHandles& handles = Handles();
  // One lock across the three counts makes the sum a consistent snapshot.
  const std::lock_guard<std::mutex> guard(handles.lock);
  return handles.files.LiveCount() + handles.searches.LiveCount() + handles.parsers.LiveCount();
}

void CloseScriptFileHandles() {
  ScriptHandles& handles = Handles();
  const std::lock_guard<std::mutex> guard(handles.lock);
  // Assigning an empty table destroys the old owners, which closes the streams and searches and
  // frees the parsers that scripts left open.
  handles.files = {};
  handles.searches = {};
  handles.parsers = {};
}

void RegisterParserGlobals(ScriptContext& context) {
  BindGlobal(context, "BeginParse", &BeginParse);
  BindGlobal(context, "ParseLine", &ParseLine);
  BindGlobal(context, "EndParse", &EndParse);
}

// Each string is the name the global is bound under. The natives read their arguments by position,
// so a script declaration must keep the order used above, such as pattern, name, attributes and
// flags for FindFile.
void RegisterFileGlobals(ScriptContext& context) {
  BindGlobal(context, "FileExist", &FileExist);
  BindGlobal(context, "OpenFile", &OpenFile);
  BindGlobal(context, "ReadFile", &ReadFile);
  BindGlobal(context, "CloseFile", &CloseFile);
  BindGlobal(context, "FPrint", &FPrint);
  BindGlobal(context, "FGets", &FGets);
  BindGlobal(context, "FindFile", &FindFile);
  BindGlobal(context, "MakeDirectory", &MakeDirectory);
  BindGlobal(context, "DeleteFile", &DeleteFile);
  BindGlobal(context, "CopyFile", &CopyFile);
  BindGlobal(context, "FindNextFile", &FindNextFile);
  BindGlobal(context, "CloseFindFile", &CloseFindFile);
  BindGlobal(context, "FPrintln", &FPrintln);
}

}  // namespace engine_natives
}  // namespace zrn
