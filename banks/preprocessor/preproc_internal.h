#pragma once
// The preprocessor's private records, shared by its source files.

#include <string>
#include <vector>

#include "banks/preprocessor/preproc.h"

class QIStream;

// A macro: its body is kept as written and expanded at each use. The in-use
// count stops a macro from expanding inside its own expansion.
struct Preproc::DefineSymb : RefCount {
  const char* GetKey() const { return name.CStr(); }

  RString name;
  std::string body;
  std::vector<RString> parameters;
  // Set when "(" followed the name, also for an empty parameter list.
  bool hasParameters = false;
  int32_t inUse = 0;
};

// Where characters come from: a source file or a macro body in memory, with
// the characters read ahead and put back.
struct Preproc::Source {
  static constexpr int kPushBackSize = 8;

  QIStream* stream = nullptr;
  const char* next = nullptr;
  const char* end = nullptr;
  // Whole character values: a pushed-back byte 0xFF is input, not the end.
  int pushed[kPushBackSize] = {};
  int pushedCount = 0;
  Source* outer = nullptr;
};

// The arguments of a macro whose body is being expanded, linked to those of
// the expansion around it.
struct Preproc::ArgumentFrame {
  const DefineSymb* macro = nullptr;
  std::vector<std::string> values;
  ArgumentFrame* outer = nullptr;
};
