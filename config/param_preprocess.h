#pragma once
// How the configuration loaders reach the file layer: whether a file exists
// and the file run through the program-wide source preprocessor.

#include <string>

class QFBank;
class QOStream;

// Whether the loaders find the file.
bool ConfigFileExists(const char* path);
// Writes the preprocessed text of the file, with "#line" directives that
// name the source files, to out; false when preprocessing failed.
bool PreprocessConfigFile(QOStream& out, const char* path);
// The same; a failure is not reported but described in `located`, as a
// syntax error is: "File <source>, line <n>: <what>".
bool PreprocessConfigFile(QOStream& out, const char* path, std::string& located);
// The same for an entry of a bank, whose includes come from that bank.
bool ConfigBankFileExists(QFBank& bank, const char* name);
bool PreprocessConfigBankFile(QOStream& out, QFBank& bank, const char* name);
