#pragma once
// The preprocessor over one data bank: the top file and every include are
// entries of that bank, never files found through the bank list or on disk
// (a loose file replaces an entry only where the bank itself lets it, while
// file patching is allowed).

#include <memory>
#include <optional>
#include <string>

#include "banks/preprocessor/file_preprocessor.h"

class QFBank;

class BankPreprocessor : public FilePreprocessor {
 public:
  // The bank must outlive the object.
  BankPreprocessor(QFBank& bank, const PreprocessorDefines* defines);

 protected:
  bool SourceExists(const char* path) override;
  std::unique_ptr<QIStream> OpenSourceStream(const char* path) override;

 private:
  // The entry a source path names: the path itself when the bank holds it;
  // else the path with "/" read as "\" and "." and ".." parts folded away
  // (an include relative to its includer may step up a folder); else that
  // with the bank's prefix cut off, so that a file may include another by
  // its full path ("\prefix\file.hpp"). Nothing when the bank has none.
  std::optional<std::string> EntryName(const char* path);

  QFBank& bank_;
};
