#include "banks/preprocessor/preprocessor_functions.h"

#include "banks/preprocessor/file_preprocessor.h"
#include "banks/streams/data_source_stream.h"
#include "banks/streams/file_helpers.h"
#include "banks/streams/output_stream.h"
#include "core/diagnostics.h"

namespace {

constexpr uint64_t kCopyChunk = 4096;

CPreprocessorFunctions gPreprocessorFunctions;

}  // namespace

PreprocessorFunctions* GPreprocessorFunctions = &gPreprocessorFunctions;

bool PreprocessorFunctions::Preprocess(QOStream& output, const char* path, const PreprocessorDefines*) {
  if (!FileExistsOnDisk(path)) return false;
  QIFStream input;
  input.Open(path);
  char chunk[kCopyChunk];
  for (;;) {
    const uint64_t count = input.Read(chunk, kCopyChunk);
    output.Write(chunk, count);
    if (count < kCopyChunk || input.IsEof() || input.IsFail()) break;
  }
  return true;
}

bool CPreprocessorFunctions::Preprocess(QOStream& output, const char* path, const PreprocessorDefines* defines) {
  FilePreprocessor preprocessor(defines);
  if (preprocessor.Process(output, path)) return true;
  if (preprocessor.ErrorFile().IsEmpty()) {
    WarningMessageF("Preprocessor failed on file %s - error %d.", path, preprocessor.Error());
  } else {
    WarningMessageF("Preprocessor failed on file %s - error %d (source %s, line %d).", path, preprocessor.Error(),
                    preprocessor.ErrorFile().CStr(), preprocessor.ErrorLine());
  }
  return false;
}
