#pragma once
// The files a server sends its client in "TransferFile" chunks: the
// mission's file and the custom files of other players. A name from the
// server begins with "$" and lands below the user data folder; any other
// name, one that climbs out with "..", a file larger than the client takes
// or more open files than it keeps are refused and nothing is written.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "network/manager/incoming_file_transfers.h"

// The largest file a server may send, and the bytes all open transfers may
// hold together: a hostile server gets no more memory than that.
inline constexpr int32_t kMaxReceivedFileSize = 32 << 20;
inline constexpr size_t kMaxReceivedFileBytes = size_t{64} << 20;
inline constexpr size_t kMaxOpenReceivedFiles = 16;

// The file below `userDataFolder` (the current folder when empty) that a
// "$" name stands for: "$\MPMissionsCache\__cur_mp.Isle" becomes
// "<folder>/MPMissionsCache/__cur_mp.Isle". Either slash separates; "." is
// dropped and ".." goes up. Nothing when the name does not begin with "$",
// names no file, or leaves the folder.
std::optional<std::string> ResolveUserDataName(const std::string& userDataFolder,
                                               std::string_view name);

enum class ReceivedChunk : uint8_t {
  // Kept; chunks of the file are still missing.
  Incomplete,
  // The file is complete and written (or, for ".", kept in memory).
  Complete,
  // Nothing written: the name, the size or the chunk is refused, or the
  // file could not be written or is not what its name claims.
  Refused,
};

class ClientFileTransfers {
 public:
  // Whether a written file is what its name claims (a face opens as a
  // texture, a sound as a sound stream); false deletes it again.
  using Check = std::function<bool(const std::string& path)>;

  ReceivedChunk Receive(const std::string& userDataFolder, const FileChunk& chunk);
  // The check of written files; every file passes without one.
  void SetCheck(Check check) { check_ = std::move(check); }
  // The bytes of the last complete transfer named ".".
  const std::vector<uint8_t>& ReceivedBuffer() const { return buffer_; }
  size_t OpenCount() const { return transfers_.OpenCount(); }
  // The bytes received of the open file of that name; 0 when none is open.
  int32_t ReceivedBytes(const std::string& name) const { return transfers_.ReceivedBytes(name); }
  // Why the last refused chunk was refused.
  const std::string& LastRefusal() const { return refusal_; }

 private:
  ReceivedChunk Refuse(std::string why);
  ReceivedChunk Write(const std::string& path, const std::vector<uint8_t>& bytes);

  IncomingFileTransfers transfers_{kMaxOpenReceivedFiles};
  std::vector<uint8_t> buffer_;
  Check check_;
  std::string refusal_;
};
