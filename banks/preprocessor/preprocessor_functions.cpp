/*
 * Turns a source on disk or in a bank into text in one of two ways: the base class copies it
 * unchanged, and CPreprocessorFunctions runs a preprocessor over it. GPreprocessorFunctions
 * initially points to an object of the second kind. Each expanding call builds its own
 * preprocessor, because one object serves one top-level run. When expansion fails, the overload
 * called decides whether a warning is issued or a PreprocessFailure is filled in.
 */
#include "banks/preprocessor/preprocessor_functions.h"

#include "banks/bank.h"
#include "banks/preprocessor/bank_preprocessor.h"
#include "banks/preprocessor/file_preprocessor.h"
#include "banks/streams/data_source_stream.h"
#include "banks/streams/file_helpers.h"
#include "banks/streams/output_stream.h"
#include "core/diagnostics.h"

namespace {

constexpr uint64_t kPreprocessCopyChunk = 4096;

CPreprocessorFunctions gPreprocessorFunctions;

void CopyStream(QIStream& input, QOStream& output) {
  char chunk[kPreprocessCopyChunk];
  for (;;) {
    const uint64_t count = input.Read(chunk, kPreprocessCopyChunk);
    output.Write(chunk, count);
    // A short read marks the end. For 8192 bytes both reads are full, and unless the stream
    // already reports its end, a third one returns 0 and stops the loop.
    if (count < kPreprocessCopyChunk || input.IsEof() || input.IsFail()) break;
  }
}

// Runs the preprocessor over the top file and reports a failure as a warning
// naming the file, the error code and, when known, where processing stopped.
bool RunReportingFailure(Preproc& preprocessor, QOStream& output, const char* path) {
  if (preprocessor.Process(output, path)) return true;
  const PreprocError error = preprocessor.Error();
  // The name is empty when the top file itself could not be opened, so there is no place to add.
  if (preprocessor.ErrorFile().IsEmpty()) {
    WarningMessageF("Preprocessor failed on file %s - error %d: %s.", path, error,
                    PreprocErrorText(error));
  } else {
    WarningMessageF("Preprocessor failed on file %s - error %d (source %s, line %d): %s.", path,
                    error, preprocessor.ErrorFile().CStr(), preprocessor.ErrorLine(),
                    PreprocErrorText(error));
  }
  return false;
}

}  // namespace

PreprocessorFunctions* GPreprocessorFunctions = &gPreprocessorFunctions;

bool PreprocessorFunctions::Preprocess(QOStream& output, const char* path,
                                       const PreprocessorDefines*) {
  // Tested before anything is written, so a missing file leaves the output untouched. The defines
  // have no effect on a plain copy.
  if (!FileExistsOnDisk(path)) return false;
  QIFStream input;
  input.Open(path);
  CopyStream(input, output);
  return true;
}

bool PreprocessorFunctions::Preprocess(QOStream& output, const char* path,
                                       const PreprocessorDefines* defines,
                                       PreprocessFailure& failure) {
  if (Preprocess(output, path, defines)) return true;
  // The copy above returns false only for a file that does not exist, hence the fixed reason
  // without a source or line.
  failure = PreprocessFailure{PreprocErrorText(kPreprocCannotOpen), std::string(), 0};
  return false;
}

bool PreprocessorFunctions::PreprocessBank(QOStream& output, QFBank& bank, const char* name,
                                           const PreprocessorDefines*) {
  if (!bank.FileExists(name)) return false;
  QIStreamDataSource input;
  OpenInBank(input, bank, name);
  CopyStream(input, output);
  return true;
}

bool CPreprocessorFunctions::Preprocess(QOStream& output, const char* path,
                                        const PreprocessorDefines* defines) {
  FilePreprocessor preprocessor(defines);
  return RunReportingFailure(preprocessor, output, path);
}

bool CPreprocessorFunctions::Preprocess(QOStream& output, const char* path,
                                        const PreprocessorDefines* defines,
                                        PreprocessFailure& failure) {
  FilePreprocessor preprocessor(defines);
  // The details go to the caller instead of into a warning, and failure is left as it was on
  // success. Text written before an error stays in the output.
  if (preprocessor.Process(output, path)) return true;
  failure.text = PreprocErrorText(preprocessor.Error());
  failure.file = preprocessor.ErrorFile().CStr();
  failure.line = preprocessor.ErrorLine();
  return false;
}

bool CPreprocessorFunctions::PreprocessBank(QOStream& output, QFBank& bank, const char* name,
                                            const PreprocessorDefines* defines) {
  // Follows the same route as the disk case, warnings included; only the object that opens the
  // sources differs.
  BankPreprocessor preprocessor(bank, defines);
  return RunReportingFailure(preprocessor, output, name);
}
