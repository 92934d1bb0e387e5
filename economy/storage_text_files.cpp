/*
 * Writes plain text files below the root of a report category, either line by line through an open
 * log or as one whole text. Both ways first check the names and create the folder with
 * PreparedPath, then take the file's path from StorageTextFilePath. Failures come back as return
 * values, and the whole-file function also logs them.
 */
#include "economy/storage_text_files.h"

#include <optional>

#include "economy/log_with_flags.h"
#include "economy/mission_paths.h"
#include "economy/storage_category.h"
#include "platform/file_system.h"
#include "platform/path_resolver.h"
#include "platform/system_error.h"

namespace {

// The engine path of the file, its folder made; none when a name is not
// plain or the folder cannot be made.
std::optional<std::string> PreparedPath(const WRStorageCategory& reports,
                                        std::string_view subFolder, std::string_view name,
                                        std::string_view extension) {
  // All names are checked before any folder is made, so a refused name leaves nothing on disk. An
  // empty subFolder is allowed and means the root, which is used as it stands and must end in a
  // separator.
  if (reports.root.empty() || !IsPlainFileName(name) || !IsPlainFileName(extension) ||
      (!subFolder.empty() && !IsPlainFileName(subFolder))) {
    return std::nullopt;
  }
  std::string folder = reports.root;
  if (!subFolder.empty()) {
    folder += subFolder;
    folder += '\\';
  }
  // Folders are created through the disk path; the string returned remains the engine path.
  const std::optional<std::string> disk = platform::DiskPaths().Resolve(folder);
  if (!disk || !platform::CreateFolderPath(*disk)) return std::nullopt;
  return folder;
}

}  // namespace

bool StorageTextLog::Open(const WRStorageCategory& reports, std::string_view subFolder,
                          std::string_view name, std::string_view extension, int32_t sequence) {
  // An earlier file is closed first and stays closed even if this Open fails.
  Close();
  if (!PreparedPath(reports, subFolder, name, extension)) return false;
  path_ = StorageTextFilePath(reports.root, subFolder, name, extension, sequence);
  file_ = platform::WritableFile::Open(path_, platform::WritableFile::Mode::Append);
  return file_.IsOpen();
}

int32_t StorageTextLog::WriteLine(std::string_view text) {
  if (!file_.IsOpen()) return kClosed;
  // The text is copied so that it and its newline go out in one Write; a short write counts as
  // failed.
  std::string line(text);
  line += '\n';
  return file_.Write(line.data(), line.size()) == line.size() ? 0 : -1;
}

bool StorageTextLog::Close() {
  if (!file_.IsOpen()) return true;
  return file_.Close();
}

bool WriteStorageTextFile(const WRStorageCategory& reports, std::string_view subFolder,
                          std::string_view name, std::string_view extension, int32_t sequence,
                          std::string_view text) {
  // Built before the checks so that the failure line can name it.
  const std::string path = StorageTextFilePath(reports.root, subFolder, name, extension, sequence);
  if (!PreparedPath(reports, subFolder, name, extension)) {
    LogWithFlags(1, "!!! Failed to write the economy's text file \"%s\".", platform::DisplayPath(path).c_str());
    return false;
  }
  platform::WritableFile file =
      platform::WritableFile::Open(path, platform::WritableFile::Mode::Replace);
  // Close is part of success, because written data may still fail to reach the file there.
  if (file.IsOpen() && file.Write(text.data(), text.size()) == text.size() && file.Close()) {
    return true;
  }
  // Taken before Abandon, so the log line reports the step that failed.
  const uint32_t error = file.Error();
  file.Abandon();
  LogWithFlags(1, "!!! Failed to write the economy's text file \"%s\" - %s", platform::DisplayPath(path).c_str(),
               platform::SystemErrorDescription(error));
  return false;
}
