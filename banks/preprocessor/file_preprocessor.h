#pragma once
// The preprocessor over files: the top file and its includes, with "#line"
// markers around included text.

#include <cstdint>
#include <memory>
#include <vector>

#include "banks/preprocessor/preproc.h"

class FilePreprocessor : public Preproc {
 public:
  explicit FilePreprocessor(const PreprocessorDefines* defines);

 protected:
  std::unique_ptr<QIStream> OpenSource(const char* path, RString& openedPath) override;
  void CountLine() override;
  void CloseSource() override;

  // Where sources are read from: bank entries under a listed bank's prefix,
  // other paths from the disk.
  // A preprocessor over one data bank reads them from that bank instead.
  virtual bool SourceExists(const char* path);
  virtual std::unique_ptr<QIStream> OpenSourceStream(const char* path);

 private:
  struct IncludeEntry {
    RString path;
    int32_t line = 0;  // the line being read
  };

  bool lineDirectives_;
  std::vector<IncludeEntry> includes_;
};
