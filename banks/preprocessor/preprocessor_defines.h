#pragma once
// What a caller hands the preprocessor before the first file is read.

// A macro without parameters defined before the first file is read; a null
// value gives an empty body.
struct PreprocessorDefine {
  const char* name;
  const char* value;
};

struct PreprocessorDefines {
  // Ended by an entry with a null name; may be null.
  const PreprocessorDefine* defines = nullptr;
  // Marks the start of every file and the return from an include with
  // "#line" directives, which the configuration parser needs to name the
  // source of an error. Without a record they are written.
  bool lineDirectives = true;
};
