#include "config/param_preprocess.h"

#include "banks/preprocessor/preprocessor_functions.h"
#include "banks/streams/file_helpers.h"

bool ConfigFileExists(const char* path) {
  return FileExistsOnDisk(path);
}

bool PreprocessConfigFile(QOStream& out, const char* path) {
  // Without a record of definitions the line directives are written.
  return GPreprocessorFunctions->Preprocess(out, path, nullptr);
}
