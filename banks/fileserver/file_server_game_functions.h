#pragma once
// The game's side of the file server: how read errors reach the user. The
// pointer may be null; it starts out at an object that writes the error to
// the report log and makes a fatal one end the process with the system's
// words for it.

#include <cstdint>
#include <string>

class FileServerGameFunctions {
 public:
  virtual ~FileServerGameFunctions() = default;

  // The localized text of a failed read, for an error the system has no
  // words for.
  virtual std::string GetReadErrorText() const;
  // Writes "Error %x reading file '%s'" to the report log; a fatal error
  // also goes to the fatal funnel, with the system's message for the code
  // or else GetReadErrorText.
  virtual void OnReadError(uint32_t error, const char* path, bool fatal);
};

extern FileServerGameFunctions* GFileServerGameFunctions;
