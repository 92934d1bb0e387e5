/*
 * Gives each named load/save code a fixed English text; the results are string literals, so a
 * caller may keep the pointer and must not free it.
 */
#include "banks/streams/load_save_error.h"

#include "core/diagnostics.h"

const char* LoadSaveErrorText(LSError error) {
  switch (error) {
    case LSOK:
      return "No error";
    case LSNoFile:
      return "No such file";
    case LSBadFile:
      return "Bad file (CRC, ...)";
    case LSStructure:
      return "Bad file structure";
    case LSUnsupportedFormat:
      return "Unsupported format";
    case LSVersionTooNew:
      return "Version is too new";
    case LSVersionTooOld:
      return "Version is too old";
    case LSDiskFull:
      return "Disk is full";
    case LSAccessDenied:
      return "Access denied";
    case LSDiskError:
      return "Disk error";
    case LSNoEntry:
      return "No entry";
    case LSUnknownError:
      return "Unknown error";
  }
  // Reached by values that have no case above, such as 11, which the enum skips.
  ErrF("LSError");
  return "Unknown error";
}
