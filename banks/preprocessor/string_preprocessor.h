#pragma once
// The preprocessor over a text in memory. It has no files to include: an
// include directive fails.

#include <string_view>

#include "banks/preprocessor/preproc.h"

class StringPreprocessor : public Preproc {
 public:
  // The text must outlive the object.
  explicit StringPreprocessor(std::string_view text, const PreprocessorDefines* defines = nullptr)
      : Preproc(defines), text_(text) {}

 protected:
  std::unique_ptr<QIStream> OpenSource(const char* path, RString& openedPath) override;

 private:
  std::string_view text_;
  bool opened_ = false;
};
