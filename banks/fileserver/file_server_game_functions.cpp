#include "banks/fileserver/file_server_game_functions.h"

#include "core/diagnostics.h"
#include "platform/system_error.h"

namespace {

// The system's text for the Windows error numbers the file layer produces.
const char* SystemErrorText(uint32_t error) {
  switch (error) {
    case platform::kErrorFileNotFound:
      return "The system cannot find the file specified.";
    case platform::kErrorPathNotFound:
      return "The system cannot find the path specified.";
    case platform::kErrorTooManyOpenFiles:
      return "The system cannot open the file.";
    case platform::kErrorAccessDenied:
      return "Access is denied.";
    case platform::kErrorInvalidHandle:
      return "The handle is invalid.";
    case platform::kErrorNotEnoughMemory:
      return "Not enough memory resources are available to process this command.";
    case platform::kErrorReadFault:
      return "The system cannot read from the specified device.";
    case platform::kErrorGenFailure:
      return "A device attached to the system is not functioning.";
    case platform::kErrorInvalidParameter:
      return "The parameter is incorrect.";
    case platform::kErrorFilenameTooLong:
      return "The filename or extension is too long.";
    default:
      return nullptr;
  }
}

constinit FileServerGameFunctions defaultGameFunctions;

}  // namespace

FileServerGameFunctions* GFileServerGameFunctions = &defaultGameFunctions;

void FileServerGameFunctions::ReadError(uint32_t error, const char* name, bool fatal) {
  // The admin needs the file and the system's own words, not only a number.
  LstF("Error %x reading file '%s': %s", error, name, platform::SystemErrorDescription(error));
  if (!fatal) return;
  const char* const text = SystemErrorText(error);
  if (text != nullptr) {
    ErrorMessageF("%s File '%s'.", text, name);
  } else {
    ErrorMessageF("Error %x reading file '%s': %s", error, name,
                  platform::SystemErrorDescription(error));
  }
}
