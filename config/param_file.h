#pragma once
// The root class of one configuration file. Its name is the file's path, so
// it begins every context text. It owns the evaluator that converts the
// file's text and expression values, and keeps the list of its classes that
// nobody holds and that could be read again from their source.

#include <cstdint>
#include <memory>
#include <string>

#include "banks/streams/load_save_error.h"
#include "config/param_class.h"

class Evaluator;
class GameVarSpace;
class GameDataNamespace;
class ParamArena;
class QFBank;
class QIStream;
class QOPieceStream;

class ParamFile : public ParamClass {
 public:
  explicit ParamFile(const char* name = nullptr);
  ~ParamFile() override;

  size_t GetObjectSize() const override { return sizeof(*this); }
  // The members' count, and the part of the arena's blocks no node holds.
  size_t GetMemoryUsed() const override;
  ParamFile* GetParamFile() override { return this; }
  // Where the parser builds the file's nodes; made on first use.
  ParamArena& GetArena();
  // Every class gives up its links to base and enclosing classes, the members
  // are destroyed, the name emptied, the evaluator destroyed and the source
  // released.
  void Clear() override;
  void SetName(const char* name) { ParamEntry::SetName(RString(name)); }

  // Reading configuration text (param_parser.cpp). Syntax errors are fatal
  // through ErrorMessageF, "File %s, line %d: " first; the result is still
  // returned for when that funnel comes back: 0, 2 for a read error, 3 for
  // a syntax or structure error, or the stream's own error code.
  //
  // The file is preprocessed and parsed. The file takes the path as its name.
  // A file that does not exist leaves the tree as it was and gives
  // LSNoFile, so that callers can tell it from an empty file.
  LSError Parse(const char* path, IParamClassSource* source = nullptr,
                GameVarSpace* parent = nullptr, GameDataNamespace* space = nullptr);
  // The same for an entry of the bank, whose includes are read from that
  // bank too. The file takes the entry's name; its classes get a source
  // that never unloads them.
  LSError ParseBank(QFBank& bank, const char* name, GameVarSpace* parent = nullptr,
                    GameDataNamespace* space = nullptr);
  // Clears the file and parses preprocessed text: "#line" directives set the
  // file and line that messages name. Every class receives the source (one
  // that could unload classes is wrapped in one that does not: text cannot
  // be re-read class by class).
  LSError ParseStream(QIStream& in, IParamClassSource* source = nullptr,
                      GameVarSpace* parent = nullptr, GameDataNamespace* space = nullptr);
  // Adds each line of a plain line list as a text member "Line1", "Line2",
  // ... to what the file holds; empty lines and lines starting with "#" are
  // skipped, the others trimmed. A missing file gives LSNoFile.
  LSError ParseLines(const char* path, GameVarSpace* parent = nullptr,
                     GameDataNamespace* space = nullptr);

  // Writing configuration text (param_writer.cpp): the members one after
  // another, nothing around them.
  void SaveText(QOStream& out, int indent, const char* lineEnd) const override;
  // Writes the whole file with "\r\n" line ends, replacing the file only
  // when everything was written; the file stream's error code.
  // The system's error number of a failed write goes to systemError when
  // given.
  LSError Save(const char* path, uint32_t* systemError = nullptr) const;

  // While set, a syntax error of the parses of this file is not passed to
  // the fatal funnel: the first message ("File %s, line %d: ...") is stored
  // here and the parse answers its error code. The start-up uses it, as a
  // broken file named by the admin is an error to fix, not a crash.
  void ReturnSyntaxErrorsTo(std::string* firstError) { syntaxErrors_ = firstError; }
  // Reports a syntax error the way the setting above asks.
  void ReportSyntaxError(const char* message) const;

  // The binarized form (param_binarized.cpp). The loaders clear the file
  // first; the source given is attached to every class (a file source lets
  // classes be unloaded and read back later). Codes: 1 not a binarized file,
  // 3 unsupported version, 4 damaged data, 5 no such file, 6 unreadable bank
  // entry.
  LSError LoadBin(const char* path, IParamClassSource* source = nullptr,
                  GameVarSpace* parent = nullptr, GameDataNamespace* space = nullptr);
  bool ParseBin(const char* path, IParamClassSource* source = nullptr,
                GameVarSpace* parent = nullptr, GameDataNamespace* space = nullptr);
  // A file that is not binarized is parsed as text instead.
  bool ParseBinOrText(const char* path, IParamClassSource* source = nullptr,
                      GameVarSpace* parent = nullptr, GameDataNamespace* space = nullptr);
  LSError LoadBinStream(QIStream& in, IParamClassSource* source = nullptr,
                        GameVarSpace* parent = nullptr, GameDataNamespace* space = nullptr);
  bool ParseBinStream(QIStream& in, IParamClassSource* source = nullptr,
                      GameVarSpace* parent = nullptr, GameDataNamespace* space = nullptr);
  bool ParseBinBank(QFBank& bank, const char* name, GameVarSpace* parent = nullptr,
                    GameDataNamespace* space = nullptr);
  // Always the newest version. True when neither the serialization nor the
  // output reports an error.
  bool SaveBin(const char* path);
  bool SaveBinStream(QOStream& out);

  // Unloads the oldest class of the unload list (class_streaming.cpp);
  // an estimate of the bytes released, 0 when the list is empty.
  size_t ReleaseOneClass();

  // The evaluator, created through the installed factory on first use; null
  // only when the factory gives none.
  Evaluator* GetEvaluator();
  // Replaces the evaluator with a new one over the given variable space and
  // namespace, as each load does.
  Evaluator* CreateEvaluator(GameVarSpace* parent, GameDataNamespace* space);
  void SetEvaluator(std::unique_ptr<Evaluator> evaluator);

  // The unload list, oldest first.
  int32_t GetUnloadListCount() const { return unloadCount_; }
  const ParamClass* GetOldestUnloadable() const { return unloadHead_; }
  float GetReleasePriority() const { return 0.2f; }
  size_t GetUnloadableMemory() const { return static_cast<size_t>(unloadCount_) * 200; }

 private:
  friend class ParamClass;

  // Parses the preprocessor's output, letting each piece of it go once
  // parsed, and names the file again after it.
  LSError ParsePreprocessed(QOPieceStream& text, const char* name, IParamClassSource* source,
                            GameVarSpace* parent, GameDataNamespace* space);

  void AppendToUnloadList(const ParamClass& entry);
  void RemoveFromUnloadList(const ParamClass& entry);
  void EmptyUnloadList();

  std::unique_ptr<Evaluator> evaluator_;
  // Lets go of the file's hold on its arena.
  struct ArenaRelease {
    void operator()(ParamArena* arena) const;
  };

  // The parser's nodes, held until the members are gone (param_arena.h).
  std::unique_ptr<ParamArena, ArenaRelease> arena_;
  const ParamClass* unloadHead_ = nullptr;
  const ParamClass* unloadTail_ = nullptr;
  int32_t unloadCount_ = 0;
  std::string* syntaxErrors_ = nullptr;
};
