/*
 * Takes a player's upload chunk by chunk and ends in a written file or in a kick. OnChunk checks
 * the sender, the declared size, the target path and the sound count in that order, then hands the
 * chunk to the player's entry in transfers_; only a completed file is written and validated. A
 * refusal drops that player's open transfers before the kick.
 */
#include "network/server/custom_file_upload.h"

#include <filesystem>
#include <system_error>

#include "core/diagnostics.h"
#include "network/server/connection_host.h"
#include "network/server/custom_file_paths.h"
#include "network/server/kick_off.h"
#include "network/server/player_names.h"
#include "network/server/server_records.h"
#include "platform/disk_file.h"
#include "platform/file_system.h"

namespace {

// The name as the server shows it: relative to the players root.
std::string ShownName(const std::string& path) {
  return ClientText(!path.empty() && path[0] == '#' ? std::string_view(path).substr(1) : path);
}

bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& data) {
  const std::string folder = std::filesystem::path(path).parent_path().string();
  if (!folder.empty() && !platform::CreateFolderPath(folder)) return false;
  platform::File file = platform::File::CreateReplacing(path);
  return file.IsOpen() && file.Write(data.data(), data.size());
}

}  // namespace

size_t CustomFileUploads::OpenUploads(int32_t player) const {
  const auto found = transfers_.find(player);
  return found == transfers_.end() ? 0 : found->second.OpenCount();
}

UploadResult CustomFileUploads::RefuseInvalid(int32_t player, const std::string& playerName,
                                              const std::string& shownName) {
  const std::string text =
      FormatServerText(LocalizedTextOr(host_, "STR_DS_PLAYER_KICKED_INVALID_CUSTOM_FILE",
                                       "Player %s kicked: invalid custom file %s"),
                       {playerName, shownName});
  // This destroys the player's entry in transfers_, which OnChunk may hold a reference to, so
  // OnChunk must return straight after calling here.
  DropPlayer(player);
  kicks_.AnnounceMessage(text);
  kicks_.KickOff(player, kick_reason::kKicked, text);
  return UploadResult::RefusedInvalid;
}

UploadResult CustomFileUploads::OnChunk(int32_t player, const FileChunk& chunk) {
  const NetworkPlayerInfo* record = FindPlayerRecord(host_, player);
  if (record == nullptr || kicks_.IsKicked(player)) return UploadResult::Ignored;
  const std::string playerName = record->name;
  const std::string shown = ShownName(chunk.path);

  // The size is the one the chunk declares, so an oversized file is refused before its folder is
  // created; a file of exactly the limit passes.
  if (chunk.totSize > maxFileSize_) {
    const std::string text = FormatServerText(
        LocalizedTextOr(host_, "STR_DS_PLAYER_KICKED_BIG_CUSTOM_FILE",
                        "Player %s kicked: custom file %s is too big (%d bytes, the limit is %d)"),
        {playerName, shown, std::to_string(chunk.totSize), std::to_string(maxFileSize_)});
    DropPlayer(player);
    kicks_.AnnounceMessage(text);
    kicks_.KickOff(player, kick_reason::kKicked, text);
    return UploadResult::RefusedTooBig;
  }

  IncomingPathRefusal refusal = IncomingPathRefusal::None;
  const std::optional<IncomingCustomPath> path =
      ResolveIncomingPath(playersRoot_, playerName, chunk.path, refusal);
  if (!path) return RefuseInvalid(player, playerName, shown);

  IncomingFileTransfers& transfers =
      transfers_.try_emplace(player, kMaxUploadsPerPlayer).first->second;
  // Only a file that would add to the folder is held against the limit: with 16 sounds stored a
  // new one is refused, but replacing a stored one or continuing an open transfer goes on.
  if (path->kind == CustomFileKind::Sound && !transfers.IsOpen(path->diskPath) &&
      !platform::FileExists(path->diskPath) &&
      CountSoundFiles(PlayerFolderOnDisk(playersRoot_, playerName)) >= kMaxSoundFiles) {
    return RefuseInvalid(player, playerName, shown);
  }

  // The chunk goes in under its disk path, the same string IsOpen was asked about above, so
  // different spellings of one file name the same transfer.
  FileChunk onDisk = chunk;
  onDisk.path = path->diskPath;
  std::vector<uint8_t> completed;
  switch (transfers.Receive(onDisk, maxFileSize_, completed)) {
    case ChunkStep::Incomplete:
      return UploadResult::Stored;
    case ChunkStep::DoesNotFit:
    case ChunkStep::TooManyTransfers:
      return RefuseInvalid(player, playerName, shown);
    case ChunkStep::Complete:
      break;
  }
  if (!WriteWholeFile(path->diskPath, completed)) {
    LstF("Cannot write the custom file %s of player %s", shown.c_str(), playerName.c_str());
    platform::RemoveFile(path->diskPath);
    return RefuseInvalid(player, playerName, shown);
  }
  // The validator opens files by path, so the check has to follow the write. By then a file stored
  // earlier under this name has been replaced, and a refusal leaves neither.
  if (!ValidateCustomFile(path->diskPath, validator_)) {
    platform::RemoveFile(path->diskPath);
    return RefuseInvalid(player, playerName, shown);
  }
  return UploadResult::Written;
}
