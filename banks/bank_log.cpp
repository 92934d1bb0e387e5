/*
 * Builds the path of a bank's log and keeps repeated names out of it, across runs as well. Open
 * has to come first: it loads the names already in the file into the list that AddFile consults,
 * and while no file is open AddFile does nothing.
 */
#include "banks/bank_log.h"

#include <optional>
#include <string>

#include "banks/bank_file_info.h"
#include "banks/fileserver/file_functions.h"
#include "banks/streams/data_source_stream.h"
#include "banks/streams/file_helpers.h"
#include "platform/file_system.h"
#include "platform/path_resolver.h"

RString QFBankLog::LogPath(const RString& prefix) {
  std::string path = "FilesUsed\\";
  path += prefix.CStr();
  // The prefix "addons\air\" gives "FilesUsed\addons\air.log". With an empty prefix the folder's
  // own backslash is dropped, which gives "FilesUsed.log".
  if (path.back() == '\\') path.pop_back();
  path += ".log";
  if (path.size() > kBankNameMax) path.resize(kBankNameMax);
  return RString(path.c_str());
}

void QFBankLog::Open(const RString& prefix) {
  file_.Abandon();
  written_.Clear();
  const RString path = LogPath(prefix);

  // The log stays below the data root: a path that would leave it is not
  // opened at all.
  const std::optional<std::string> diskPath = platform::DiskPaths().ResolveRelative(path.CStr());
  if (!diskPath) return;
  const size_t folderEnd = diskPath->find_last_of('/');
  if (folderEnd != std::string::npos && folderEnd > 0) {
    platform::CreateFolderPath(diskPath->substr(0, folderEnd));
  }

  if (FileExistsOnDisk(path.CStr())) {
    QIFStream in;
    in.Open(path.CStr());
    char line[kBankNameMax + 1];
    // The line is looked at even after ReadLine returns false, so a last name without a line break
    // is kept too.
    for (bool more = true; more;) {
      more = in.ReadLine(line, sizeof(line));
      if (line[0] != 0) written_.Add(RString(line));
    }
  }
  file_ = GFileWriteFunctions->OpenFileForAppend(path.CStr());
}

void QFBankLog::AddFile(const RString& name) {
  if (!file_.IsOpen()) return;
  for (const RString& known : written_) {
    if (known == name) return;
  }
  written_.Add(name);
  const std::string line = std::string(name.CStr()) + "\n";
  file_.Write(line.data(), line.size());
}
