/*
 * Writes the script parser's errors and warnings to the engine log, with the file's resolved path
 * where there is one.
 */
#include "src/script/host/parse_error_handler.h"

#include <cstdio>
#include <string>

#include "src/system/file_system.h"
#include "src/system/engine_log.h"

namespace zrn {

void EParseErrorHandler::OnError(int kind, const char* file, int line, const char* message) {
  const char* const name = file != nullptr ? file : "";
  std::string path;
  FileSystem* const fileSystem = GetEngineFileSystem();
  // Without a file system, a name or a resolved path, the name is logged as given.
  if (fileSystem == nullptr || name[0] == '\0' || !fileSystem->ResolvePath(name, path, true))
    path = name;
  if (kind == kWarning) {
    // Warnings neither count nor read as errors.
    EngineLog(kLogWarning, kLogChannelScript, "%s(%d): warning: %s", path.c_str(), line,
             message != nullptr ? message : "");
    return;
  }
  // Errors beyond the limit are dropped; warnings returned earlier and are not limited.
  if (reported_ >= kMaxReported) return;
  char text[4096];
  std::snprintf(text, sizeof text, "%s(%d): error: %s", path.c_str(), line,
                message != nullptr ? message : "");
  EngineLog(kLogError, kLogChannelScript, "%s", text);
  ++reported_;
}

}  // namespace zrn
