/*
 * Collects the chunks of files sent by the server and stores each file once it is complete, in
 * memory or on disk. Receive settles the name and the memory limit before transfers_ sees the
 * chunk, and calls Write only when the last missing chunk has arrived. Failures go through Refuse,
 * which keeps the reason for the caller to log.
 */
#include "network/manager/client_file_transfers.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace {

bool IsInMemoryName(std::string_view name) {
  return name == ".";
}

}  // namespace

// Resolves the name purely as text, without looking at the disk. "$a/../b" gives "<folder>/b",
// while "$../b" gives nothing.
std::optional<std::string> ResolveUserDataName(const std::string& userDataFolder,
                                               std::string_view name) {
  if (name.empty() || name.front() != '$') return std::nullopt;
  std::vector<std::string_view> parts;
  size_t start = 1;
  // A trailing slash or a bare "$" leaves start equal to the size; that round yields an empty
  // part, which is skipped, and then start passes the end.
  while (start <= name.size()) {
    size_t end = name.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view part = name.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // Refused at once, even if later parts would lead back into the folder.
      if (parts.empty()) return std::nullopt;
      parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  if (parts.empty()) return std::nullopt;
  std::string path = userDataFolder.empty() ? "." : userDataFolder;
  for (const std::string_view part : parts) {
    if (path.back() != '/') path.push_back('/');
    path.append(part);
  }
  return path;
}

ReceivedChunk ClientFileTransfers::Receive(const std::string& userDataFolder,
                                           const FileChunk& chunk) {
  const bool inMemory = IsInMemoryName(chunk.path);
  std::optional<std::string> path;
  if (!inMemory) {
    path = ResolveUserDataName(userDataFolder, chunk.path);
    if (!path) return Refuse("the name leaves the user data folder");
  }
  // The announced size is counted only when a transfer opens, so later chunks of an open file are
  // not stopped here. With 40 MiB open, a new file of 30 MiB is refused, since 70 exceeds 64. A
  // negative size counts as 0, because the cast to size_t would turn it into a huge number.
  if (!transfers_.IsOpen(chunk.path) &&
      transfers_.OpenBytes() + static_cast<size_t>(std::max(chunk.totSize, 0)) >
          kMaxReceivedFileBytes) {
    return Refuse("too many bytes in open transfers");
  }
  std::vector<uint8_t> completed;
  switch (transfers_.Receive(chunk, kMaxReceivedFileSize, completed)) {
    case ChunkStep::Incomplete:
      return ReceivedChunk::Incomplete;
    case ChunkStep::DoesNotFit:
      return Refuse("the chunk does not fit its file");
    case ChunkStep::TooManyTransfers:
      return Refuse("too many open transfers");
    case ChunkStep::Complete:
      break;
  }
  // Replaces the previous buffer. Neither Write nor check_ runs for such a transfer.
  if (inMemory) {
    buffer_ = std::move(completed);
    return ReceivedChunk::Complete;
  }
  return Write(*path, completed);
}

ReceivedChunk ClientFileTransfers::Write(const std::string& path,
                                         const std::vector<uint8_t>& bytes) {
  const std::filesystem::path file(path);
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  if (error) return Refuse("its folder cannot be made: " + error.message());
  // A link in the file's place would write wherever it points.
  if (std::filesystem::is_symlink(std::filesystem::symlink_status(file, error))) {
    return Refuse("a link stands in its place");
  }
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // A failed open also sets the stream's error state, so this one test covers opening and
    // writing. The stream is closed before the removal because Windows may refuse to delete an
    // open file.
    if (!out) {
      out.close();
      std::filesystem::remove(file, error);
      return Refuse("it cannot be written");
    }
  }
  // The stream's scope has ended, so the file is closed and its bytes are flushed before the check
  // opens it by path.
  if (check_ && !check_(path)) {
    std::filesystem::remove(file, error);
    return Refuse("it is not what its name says");
  }
  return ReceivedChunk::Complete;
}

ReceivedChunk ClientFileTransfers::Refuse(std::string why) {
  refusal_ = std::move(why);
  return ReceivedChunk::Refused;
}
