#include "banks/stringtable/stringtable_loader.h"

#include <cstring>
#include <memory>

#include "banks/bank.h"
#include "banks/bank_registry.h"
#include "banks/preprocessor/file_preprocessor.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "banks/stringtable/stringtable_set.h"
#include "banks/stringtable/stringtable_xml_form.h"
#include "core/diagnostics.h"

namespace {

// Where the files of one load are looked up: the bank registry (bank
// entries and loose files), or one bank.
class StringtableFiles {
 public:
  explicit StringtableFiles(QFBank* bank) : bank_(bank) {}

  bool Exists(const char* name) const {
    return bank_ != nullptr ? bank_->FileExists(name) : FileExists(name);
  }
  std::unique_ptr<QIFStreamB> Open(const char* name) const {
    auto stream = std::make_unique<QIFStreamB>();
    if (bank_ != nullptr) {
      OpenInBank(*stream, *bank_, name);
    } else {
      stream->AutoOpen(name);
    }
    return stream;
  }
  // The file opened, or null when it does not exist. A file on disk is
  // probed by the open itself; a bank's entry is looked up in the bank's
  // table first, as opening a missing one would note it in the bank's
  // access log.
  std::unique_ptr<QIFStreamB> OpenIfExists(const char* name) const {
    if ((bank_ != nullptr || FindBankByPrefix(name) != nullptr) && !Exists(name)) return nullptr;
    std::unique_ptr<QIFStreamB> stream = Open(name);
    if (stream->IsFail()) return nullptr;
    return stream;
  }
  bool OpenAlternativeForm(const char* name, QIFStreamB& stream) const {
    StringtableExtParserFunctions& form = StringtableExtParser();
    return bank_ != nullptr ? form.OpenInBank(*bank_, name, stream) : form.Open(name, stream);
  }

 private:
  QFBank* bank_;
};

// The preprocessor over the files of a load, the top one already open.
// Line markers are left out: the comma-separated reader would take them for
// keys.
class StringtablePreprocessor : public FilePreprocessor {
 public:
  StringtablePreprocessor(const PreprocessorDefines* defines, const StringtableFiles& files,
                          std::unique_ptr<QIStream> top)
      : FilePreprocessor(defines), files_(files), top_(std::move(top)) {}

 protected:
  // The top file is the first source asked for; includes come after it.
  bool SourceExists(const char* path) override { return top_ != nullptr || files_.Exists(path); }
  std::unique_ptr<QIStream> OpenSourceStream(const char* path) override {
    if (top_ != nullptr) return std::move(top_);
    return files_.Open(path);
  }

 private:
  const StringtableFiles& files_;
  std::unique_ptr<QIStream> top_;
};

// The name with its extension replaced by ".bin"; null for a name without
// an extension.
RString BinarizedName(const char* fileName) {
  const char* const dot = std::strrchr(fileName, '.');
  if (dot == nullptr || std::strpbrk(dot, "\\/") != nullptr) return RString();
  RString stem;
  stem.AssignChars(fileName, static_cast<size_t>(dot - fileName));
  return RString::Concat(stem.CStr(), ".bin");
}

bool Load(const char* tableName, const StringtableFiles& files, const char* fileName,
          float priority, bool clear, const PreprocessorDefine* defines) {
  StringtableSet& tables = TheStringtables();

  const RString binarized = BinarizedName(fileName);
  if (!binarized.IsNull() && files.Exists(binarized.CStr())) {
    const std::unique_ptr<QIFStreamB> stream = files.Open(binarized.CStr());
    if (!stream->IsFail() &&
        tables.Load(tableName, *stream, priority, clear, StringtableForm::Binarized)) {
      return true;
    }
    // A binarized file that cannot be read gives way to the other forms.
    ErrF("Stringtable %s: cannot read %s", fileName, binarized.CStr());
  }

  QIFStreamB xml;
  if (files.OpenAlternativeForm(fileName, xml)) {
    return tables.Load(tableName, xml, priority, clear, StringtableForm::Xml);
  }

  std::unique_ptr<QIFStreamB> top = files.OpenIfExists(fileName);
  if (top == nullptr) return false;
  PreprocessorDefines options;
  options.defines = defines;
  options.lineDirectives = false;
  StringtablePreprocessor preprocessor(&options, files, std::move(top));
  QOStrStream text;
  if (!preprocessor.Process(text, fileName)) {
    ErrF("Stringtable %s: preprocessor error", fileName);
    return false;
  }
  QIStrStream in;
  in.Init(text);
  return tables.Load(tableName, in, priority, clear, StringtableForm::Text);
}

}  // namespace

bool LoadStringtable(const char* tableName, const char* fileName, float priority, bool clear,
                     const PreprocessorDefine* defines) {
  return Load(tableName, StringtableFiles(nullptr), fileName, priority, clear, defines);
}

bool LoadStringtableForBank(const char* tableName, QFBank& bank, const char* fileName,
                            float priority, bool clear, const PreprocessorDefine* defines) {
  return Load(tableName, StringtableFiles(&bank), fileName, priority, clear, defines);
}
