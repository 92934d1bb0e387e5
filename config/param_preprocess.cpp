#include "config/param_preprocess.h"

#include "banks/bank.h"
#include "banks/bank_registry.h"
#include "banks/preprocessor/preprocessor_functions.h"

bool ConfigFileExists(const char* path) {
  // As the preprocessor finds it: a path below a mounted bank's prefix is
  // that bank's entry, anything else a file on disk.
  return FileExists(path);
}

bool PreprocessConfigFile(QOStream& out, const char* path) {
  // Without a record of definitions the line directives are written.
  return GPreprocessorFunctions->Preprocess(out, path, nullptr);
}

bool PreprocessConfigFile(QOStream& out, const char* path, std::string& located) {
  PreprocessFailure failure;
  if (GPreprocessorFunctions->Preprocess(out, path, nullptr, failure)) return true;
  const std::string& file = failure.file.empty() ? std::string(path) : failure.file;
  located = "File " + file;
  if (failure.line > 0) located += ", line " + std::to_string(failure.line);
  located += ": " + failure.text;
  return false;
}

bool ConfigBankFileExists(QFBank& bank, const char* name) {
  return bank.FileExists(name);
}

bool PreprocessConfigBankFile(QOStream& out, QFBank& bank, const char* name) {
  return GPreprocessorFunctions->PreprocessBank(out, bank, name, nullptr);
}
