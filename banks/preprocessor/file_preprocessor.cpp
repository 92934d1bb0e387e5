#include "banks/preprocessor/file_preprocessor.h"

#include <cstdio>
#include <optional>

#include "banks/bank_registry.h"
#include "banks/preprocessor/include_path.h"
#include "banks/streams/data_source_stream.h"
#include "banks/streams/file_helpers.h"
#include "banks/streams/utf8_stream.h"
#include "core/diagnostics.h"

FilePreprocessor::FilePreprocessor(const PreprocessorDefines* defines)
    : Preproc(defines), lineDirectives_(defines == nullptr || defines->lineDirectives) {}

std::unique_ptr<QIStream> FilePreprocessor::OpenSource(const char* path, RString& openedPath) {
  // The top file is named by the program itself and taken as it stands;
  // include names come from the files and are resolved and confined.
  const std::optional<RString> resolved =
      includes_.empty() ? std::optional<RString>(RString(path))
                        : ResolveIncludePath(includes_.back().path.CStr(), path);
  if (!resolved || resolved->IsEmpty() || !SourceExists(resolved->CStr())) {
    ErrorMessageF("Include file %s not found.",
                  resolved && !resolved->IsEmpty() ? resolved->CStr() : path);
    return nullptr;
  }
  std::unique_ptr<QIStream> stream = OpenSourceStream(resolved->CStr());
  if (!stream) return nullptr;

  includes_.push_back({*resolved, 0});
  openedPath = *resolved;
  if (lineDirectives_) {
    if (!OutputAtLineStart()) WriteOutput("\n");
    WriteOutput("#line 1 \"");
    WriteOutput(resolved->CStr());
    WriteOutput("\"\n");
  }
  return ConvertToUtf8Stream(std::move(stream));
}

void FilePreprocessor::CountLine() {
  if (!includes_.empty()) ++includes_.back().line;
}

void FilePreprocessor::CloseSource() {
  if (includes_.empty()) return;
  if (lineDirectives_ && includes_.size() >= 2) {
    // The includer resumes at the line of its include directive. An included
    // file without a final line end still gets the marker on a line of its own.
    const IncludeEntry& includer = includes_[includes_.size() - 2];
    char marker[32];
    std::snprintf(marker, sizeof(marker), "#line %d \"", includer.line);
    if (!OutputAtLineStart()) WriteOutput("\n");
    WriteOutput(marker);
    WriteOutput(includer.path.CStr());
    WriteOutput("\"\n");
  }
  includes_.pop_back();
}

// A path under a bank's prefix is that bank's entry, never a disk file of
// the same name; other paths are disk files.
bool FilePreprocessor::SourceExists(const char* path) {
  return FileExists(path);
}

std::unique_ptr<QIStream> FilePreprocessor::OpenSourceStream(const char* path) {
  // A source is read once, start to end: caching it would keep the whole
  // text in the file cache beside the preprocessed copy and what is parsed
  // from that.
  auto stream = std::make_unique<QIFStreamB>();
  stream->AutoOpenToReadOnce(path);
  return stream;
}
