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
  bool OpenAlternativeForm(const char* name, QIFStreamB& stream) const {
    StringtableExtParserFunctions& form = StringtableExtParser();
    return bank_ != nullptr ? form.OpenInBank(*bank_, name, stream) : form.Open(name, stream);
  }

 private:
  QFBank* bank_;
};

// The preprocessor over the files of a load. Line markers are left out:
// the comma-separated reader would take them for keys.
class StringtablePreprocessor : public FilePreprocessor {
 public:
  StringtablePreprocessor(const PreprocessorDefines* defines, const StringtableFiles& files)
      : FilePreprocessor(defines), files_(files) {}

 protected:
  bool SourceExists(const char* path) override { return files_.Exists(path); }
  std::unique_ptr<QIStream> OpenSourceStream(const char* path) override {
    return files_.Open(path);
  }

 private:
  const StringtableFiles& files_;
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

  if (!files.Exists(fileName)) return false;
  PreprocessorDefines options;
  options.defines = defines;
  options.lineDirectives = false;
  StringtablePreprocessor preprocessor(&options, files);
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
