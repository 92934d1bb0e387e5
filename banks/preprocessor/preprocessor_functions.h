#pragma once
// The program-wide entry point through which loaders preprocess a file.

#include <cstdint>
#include <string>

#include "banks/preprocessor/preprocessor_defines.h"

class QFBank;
class QOStream;

// Why and where a run failed, for a caller that reports it in its own words.
struct PreprocessFailure {
  std::string text;
  // The source being read and its line; empty and 0 when not known.
  std::string file;
  int32_t line = 0;
};

class PreprocessorFunctions {
 public:
  virtual ~PreprocessorFunctions() = default;

  // Writes the preprocessed text of the file to the output; false on
  // failure. This base copies the file unchanged (false when it does not
  // exist).
  virtual bool Preprocess(QOStream& output, const char* path, const PreprocessorDefines* defines);
  // The same; a failure is described in `failure` instead of reported.
  virtual bool Preprocess(QOStream& output, const char* path, const PreprocessorDefines* defines,
                          PreprocessFailure& failure);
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
  bool Preprocess(QOStream& output, const char* path, const PreprocessorDefines* defines,
                  PreprocessFailure& failure) override;
  bool PreprocessBank(QOStream& output, QFBank& bank, const char* name,
                      const PreprocessorDefines* defines) override;
};

// The object loaders call; a CPreprocessorFunctions from the start.
extern PreprocessorFunctions* GPreprocessorFunctions;
