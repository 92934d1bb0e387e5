#pragma once
// The load/save error code shared by streams, the serialization stream, the
// configuration loaders and the archive. Codes outside the named ones can
// arrive from files and callers, so the type holds any 32-bit value.

#include <cstdint>

enum LSError : int32_t {
  LSOK = 0,
  LSNoFile = 1,
  LSBadFile = 2,
  LSStructure = 3,
  LSUnsupportedFormat = 4,
  LSVersionTooNew = 5,
  LSVersionTooOld = 6,
  LSDiskFull = 7,
  LSAccessDenied = 8,
  LSDiskError = 9,
  LSNoEntry = 10,
  LSUnknownError = 12,
};

// The code's text; an unknown code is reported through ErrF and reads as
// "Unknown error".
const char* LoadSaveErrorText(LSError error);
