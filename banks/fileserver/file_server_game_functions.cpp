#include "banks/fileserver/file_server_game_functions.h"

#include "banks/stringtable/stringtable_set.h"
#include "core/diagnostics.h"
#include "platform/system_error.h"

namespace {

// The string table key of the read-error text.
constexpr const char* kReadErrorKey = "STR_FILE_READ_ERROR";

constinit FileServerGameFunctions defaultGameFunctions;

}  // namespace

FileServerGameFunctions* GFileServerGameFunctions = &defaultGameFunctions;

std::string FileServerGameFunctions::GetReadErrorText() const {
  const RString text = FindLocalizedText(kReadErrorKey);
  // Without the string tables the admin still reads what went wrong.
  return text.IsEmpty() ? std::string("The file could not be read.") : std::string(text.CStr());
}

void FileServerGameFunctions::OnReadError(uint32_t error, const char* path, bool fatal) {
  LstF("Error %x reading file '%s'", error, path);
  if (!fatal) return;
  const std::string message = platform::SystemErrorMessage(error);
  const std::string text = message.empty() ? GetReadErrorText() : message;
  ErrorMessageF("%s", text.c_str());
}
