#pragma once
// The game's side of the file server: how read errors reach the user. The
// pointer may be null; it starts out at an object that writes the error to
// the report log and makes a fatal one end the process.

#include <cstdint>

class FileServerGameFunctions {
 public:
  virtual ~FileServerGameFunctions() = default;

  // Writes "Error %x reading file '%s'" to the report log; a fatal error is
  // also passed to the fatal funnel with the system's text for it.
  virtual void ReadError(uint32_t error, const char* name, bool fatal);
};

extern FileServerGameFunctions* GFileServerGameFunctions;
