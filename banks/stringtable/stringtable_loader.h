#pragma once
// Loading string table files into the program's tables. A file comes in one
// of three forms, tried in this order: the binarized form (the name with the
// extension ".bin"), the XML form (through the installed alternative-form
// hook; a ".csv" name stands for the same name ending with ".xml"), and the
// comma-separated form, which is run through the source preprocessor first.

#include "banks/preprocessor/preprocessor_defines.h"

class QFBank;

// Loads the file, from the banks or the disk, into the named table. defines
// (ended by an entry with a null name; may be null) are handed to the
// preprocessor. False when no form of the file exists or none could be read.
bool LoadStringtable(const char* tableName, const char* fileName, float priority, bool clear,
                     const PreprocessorDefine* defines = nullptr);
// The same with every file, includes too, looked up in the one bank.
bool LoadStringtableForBank(const char* tableName, QFBank& bank, const char* fileName,
                            float priority, bool clear,
                            const PreprocessorDefine* defines = nullptr);
