#pragma once
// The program-wide entry point through which loaders preprocess a file.

#include "banks/preprocessor/preprocessor_defines.h"

class QFBank;
class QOStream;

class PreprocessorFunctions {
 public:
  virtual ~PreprocessorFunctions() = default;

  // Writes the preprocessed text of the file to the output; false on
  // failure. This base copies the file unchanged (false when it does not
  // exist).
  virtual bool Preprocess(QOStream& output, const char* path, const PreprocessorDefines* defines);
  // The same for an entry of the bank, whose includes are read from that
  // bank as well. This base copies the entry (false when the bank lacks it).
  virtual bool PreprocessBank(QOStream& output, QFBank& bank, const char* name,
                              const PreprocessorDefines* defines);
};

// Runs the file preprocessor and reports a failure as a warning naming the
// file, the error code and, when known, where processing stopped.
class CPreprocessorFunctions : public PreprocessorFunctions {
 public:
  bool Preprocess(QOStream& output, const char* path, const PreprocessorDefines* defines) override;
  bool PreprocessBank(QOStream& output, QFBank& bank, const char* name,
                      const PreprocessorDefines* defines) override;
};

// The object loaders call; a CPreprocessorFunctions from the start.
extern PreprocessorFunctions* GPreprocessorFunctions;
