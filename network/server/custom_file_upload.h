#pragma once
// The server's side of a player's custom-file upload: every chunk is
// checked before anything is written (size limit, the sender's own folder,
// the kinds of file a player may bring, the chunk's place in its file),
// the file is written once it is complete and then checked for what its
// name claims. A refusal is announced and the sender is kicked; chunks
// from a kicked player are ignored.

#include <cstdint>
#include <map>
#include <string>

#include "network/manager/incoming_file_transfers.h"

class ICustomFileValidator;
class IConnectionHost;
class PlayerKicks;

// Open transfers one player may have at a time.
inline constexpr size_t kMaxUploadsPerPlayer = 2;

enum class UploadResult {
  // A kicked sender, or one without a player record: nothing was done.
  Ignored,
  Stored,
  // The file is complete, written and accepted.
  Written,
  // Refused: announced and kicked with reason 0.
  RefusedTooBig,
  RefusedInvalid,
};

class CustomFileUploads {
 public:
  CustomFileUploads(IConnectionHost& host, PlayerKicks& kicks, ICustomFileValidator& validator,
                    std::string playersRoot, int32_t maxFileSize)
      : host_(host),
        kicks_(kicks),
        validator_(validator),
        playersRoot_(std::move(playersRoot)),
        maxFileSize_(maxFileSize) {}

  UploadResult OnChunk(int32_t player, const FileChunk& chunk);
  // A player left: its unfinished uploads are dropped.
  void DropPlayer(int32_t player) { transfers_.erase(player); }
  size_t OpenUploads(int32_t player) const;

 private:
  UploadResult RefuseInvalid(int32_t player, const std::string& playerName,
                             const std::string& shownName);

  IConnectionHost& host_;
  PlayerKicks& kicks_;
  ICustomFileValidator& validator_;
  std::string playersRoot_;
  int32_t maxFileSize_;
  std::map<int32_t, IncomingFileTransfers> transfers_;
};
