/*
 * Spreads a player's face and sound files to the other players in paced chunks. AddPending offers
 * the file list to each remote player and queues a record; the answer passed to
 * OnCustomFilesWanted starts that receiver's transfer, and repeated Step calls send the chunks and
 * return the owners that are done. The server's own client gets disk copies instead of messages. A
 * record stays queued until its receivers have finished or left, or its owner is dropped. SendFile
 * and the two calls built on it bypass the queue.
 */
#include "network/server/custom_file_distribution.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>

#include "network/manager/incoming_file_transfers.h"
#include "network/manager/network_component.h"
#include "network/messages/network_bodies.h"
#include "network/server/connection_host.h"
#include "network/server/custom_file_paths.h"
#include "platform/disk_file.h"
#include "platform/file_system.h"
#include "platform/path_resolver.h"

namespace {

namespace fs = std::filesystem;
using network_send_flag::kGuaranteed;

constexpr size_t kCrcBlock = 65536;

// Loads the whole file or fails; a short read counts as a failure. Sizes above INT32_MAX are
// refused because the chunk messages are filled from int32_t sizes and offsets.
bool ReadFile(const std::string& path, std::vector<uint8_t>& data) {
  data.clear();
  platform::File file = platform::File::OpenForReading(path);
  if (!file.IsOpen()) return false;
  const int64_t size = file.Size();
  if (size < 0 || size > INT32_MAX) return false;
  data.resize(static_cast<size_t>(size));
  return file.Read(data.data(), data.size()) == size;
}

// Computes the CRC-32 and the size block by block, so memory use does not grow with the file. The
// results are written only on success.
bool FileCrc(const std::string& path, uint32_t& crc, int32_t& size) {
  platform::File file = platform::File::OpenForReading(path);
  if (!file.IsOpen()) return false;
  std::vector<uint8_t> block(kCrcBlock);
  uLong value = crc32(0L, Z_NULL, 0);
  int64_t total = 0;
  for (;;) {
    const int64_t got = file.Read(block.data(), block.size());
    if (got < 0) return false;
    value = crc32(value, block.data(), static_cast<uInt>(got));
    total += got;
    // A read shorter than a block marks the end: 70000 bytes take reads of 65536 and 4464. A file
    // of exactly 65536 bytes takes a second read of 0 bytes, which leaves the checksum unchanged.
    if (got < static_cast<int64_t>(block.size())) break;
  }
  if (total > INT32_MAX) return false;
  crc = static_cast<uint32_t>(value);
  size = static_cast<int32_t>(total);
  return true;
}

void AddEntry(std::vector<CustomFileEntry>& entries, const std::string& source,
              const std::string& destination) {
  CustomFileEntry entry{source, destination, 0, 0};
  // A file that cannot be read or is too large is left out and so not offered.
  if (FileCrc(source, entry.crc, entry.size)) entries.push_back(std::move(entry));
}

// The face file of an owner's folder on disk; empty when it has none.
std::string FaceFileName(const std::string& folder) {
  // "face.paa" wins when both exist. The folder must end with a separator, since the name is
  // appended directly.
  for (const char* name : {"face.paa", "face.jpg"}) {
    if (platform::FileExists(folder + name)) return name;
  }
  return {};
}

std::vector<std::string> SoundFileNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const std::string& name : platform::ListDirectorySorted(folder + "sound")) {
    const auto status = platform::StatusOfPath(folder + "sound/" + name);
    // Subfolders and entries whose status cannot be read are skipped.
    if (status && !status->isFolder) names.push_back(name);
  }
  return names;
}

// Splits a file into the chunks receivers put together again.
std::vector<std::unique_ptr<TransferFileMessage>> PrepareFileChunks(const std::string& destination,
                                                                    const std::string& source) {
  std::vector<std::unique_ptr<TransferFileMessage>> chunks;
  std::vector<uint8_t> data;
  // StepRecord passes over a file that gives no chunks.
  if (!ReadFile(source, data)) return chunks;
  const int32_t size = static_cast<int32_t>(data.size());
  const int32_t count = ChunkCountFor(size);
  for (int32_t i = 0; i < count; ++i) {
    auto chunk = std::make_unique<TransferFileMessage>();
    chunk->path = RString(destination.c_str());
    chunk->totSize = size;
    chunk->offset = kCustomFileChunkSize * i;
    chunk->totSegments = count;
    chunk->curSegment = i;
    // The last chunk takes the rest: with chunk size C and a file of 2C + 10 bytes, chunk 2 starts
    // at 2C and holds 10 bytes.
    const int32_t length = std::min(kCustomFileChunkSize, size - chunk->offset);
    chunk->data.Resize(length);
    std::memcpy(chunk->data.Data(), data.data() + chunk->offset, static_cast<size_t>(length));
    chunks.push_back(std::move(chunk));
  }
  return chunks;
}

bool HasIdentity(IConnectionHost& host, int32_t player) {
  for (const PlayerIdentity& identity : host.Identities()) {
    if (identity.dpnid == player) return true;
  }
  return false;
}

}  // namespace

// One owner's files on their way to the other players. entries and chunks run in parallel and the
// receivers' indices point into both, so entries must keep its order once the list has been sent.
struct CustomFileDistribution::Pending {
  // One receiver's progress: Waiting until its answer arrives, then Sending, then Finished. It
  // finishes early when it wants nothing or leaves.
  struct Transfer {
    enum State { Waiting, Sending, Finished };
    int32_t receiver = 0;
    State state = Waiting;
    std::vector<int32_t> wanted;
    // The place within `wanted`; chunkPosition is the next chunk of that file.
    size_t position = 0;
    int32_t chunkPosition = 0;
    // Stands in until the answer gives the real number, so progress is not complete while a
    // receiver has yet to answer. One waiting receiver and one with 4 of 10 chunks sent are
    // reported as 4 of 210.
    int32_t chunkTotal = 200;
    int32_t chunksSent = 0;
    uint64_t nextSend = 0;
  };

  PlayerIdentity identity;
  std::vector<CustomFileEntry> entries;
  // Filled when a file is first needed and kept with the record, so its receivers share one read
  // of the file.
  std::vector<std::vector<std::unique_ptr<TransferFileMessage>>> chunks;
  std::vector<Transfer> transfers;
  bool finished = false;
};

// The order fixes the indices receivers answer with: the face first, if there is one, then the
// sounds. Sources use forward slashes below the folder, destinations backslashes.
std::vector<CustomFileEntry> ScanCustomFiles(const std::string& playersRoot,
                                             const std::string& playerName, bool customFace) {
  std::vector<CustomFileEntry> entries;
  const std::string folder = PlayerFolderOnDisk(playersRoot, playerName);
  const std::string prefix = "$" + PlayerFolderName(playerName);
  if (customFace) {
    const std::string face = FaceFileName(folder);
    if (!face.empty()) AddEntry(entries, folder + face, prefix + face);
  }
  for (const std::string& name : SoundFileNames(folder)) {
    AddEntry(entries, folder + "sound/" + name, prefix + "sound\\" + name);
  }
  return entries;
}

// Turns a rate into a burst and the pause that pays for it. At 20000 bytes per second and 50 ms
// frames, 1000 bytes are due per frame; divided by kPacingUnitBytes and rounded, that is the
// number of chunks.
SendPace PaceForRate(double rate, double frameMs) {
  // Keeps a zero or negative estimate out of the division below.
  rate = std::max(rate, 1.0);
  SendPace pace;
  // At least one chunk goes out however slow the link; the pause grows to match, up to
  // kMaxSendPauseMs.
  pace.chunks =
      std::max(1, static_cast<int32_t>(std::rint(frameMs * 0.001 * rate / kPacingUnitBytes)));
  const double pause = std::rint(pace.chunks * kPacingUnitBytes * 1000.0 / rate);
  pace.pauseMs = static_cast<int32_t>(std::min<double>(pause, kMaxSendPauseMs));
  return pace;
}

CustomFileDistribution::CustomFileDistribution(IConnectionHost& host, std::string playersRoot,
                                               std::string localUserFolder)
    : host_(host),
      playersRoot_(std::move(playersRoot)),
      localUserFolder_(std::move(localUserFolder)) {}

// Defined here because destroying the queued records needs the full type of Pending.
CustomFileDistribution::~CustomFileDistribution() = default;

namespace {

// A destination name ("$\players\...") in the server's own client's folder.
std::string LocalCopyPath(const std::string& userFolder, const std::string& destination) {
  // Drops the leading "$\" so that the rest is relative to the user folder.
  std::string relative = destination.size() >= 2 ? destination.substr(2) : std::string();
  std::replace(relative.begin(), relative.end(), '\\', '/');
  platform::PathResolver resolver;
  resolver.SetRoots({userFolder});
  return resolver.ResolveRelative(relative).value_or(std::string());
}

void CopyForLocalClient(const std::string& userFolder, const CustomFileEntry& entry) {
  const std::string target = LocalCopyPath(userFolder, entry.destination);
  if (target.empty()) return;
  // The error_code forms keep a disk failure from throwing; a copy that fails is passed over.
  std::error_code error;
  fs::create_directories(fs::path(target).parent_path(), error);
  fs::copy_file(entry.source, target, fs::copy_options::overwrite_existing, error);
}

// Removes what the local copy of an owner's folder holds beyond the list.
void PruneLocalCopy(const std::string& userFolder, const std::string& ownerName,
                    const std::vector<CustomFileEntry>& entries) {
  const std::string folder = LocalCopyPath(userFolder, "$" + PlayerFolderName(ownerName));
  if (folder.empty()) return;
  std::set<std::string> kept;
  for (const CustomFileEntry& entry : entries) {
    // Both sides of the comparison are normalised, since the set compares plain strings.
    kept.insert(fs::path(LocalCopyPath(userFolder, entry.destination)).lexically_normal().string());
  }
  std::error_code error;
  // Collected first and removed after the walk, because it is unspecified whether a running
  // directory iterator notices deletions.
  std::vector<fs::path> extra;
  for (const auto& item : fs::recursive_directory_iterator(folder, error)) {
    if (!item.is_directory(error) && !kept.contains(item.path().lexically_normal().string())) {
      extra.push_back(item.path());
    }
  }
  for (const fs::path& path : extra) fs::remove(path, error);
}

}  // namespace

// Scans the owner's files, offers them to everyone else and queues the record. Chunks wait for the
// receivers' answers.
void CustomFileDistribution::AddPending(const PlayerIdentity& identity) {
  auto record = std::make_unique<Pending>();
  record->identity = identity;
  const std::string ownerName = identity.name.CStr();
  const bool customFace = IsCustomFace(identity.face.CStr());
  record->entries = ScanCustomFiles(playersRoot_, ownerName, customFace);
  record->chunks.resize(record->entries.size());
  if (record->entries.empty()) {
    // An owner without files is queued as finished, so the next Step returns it like any other.
    record->finished = true;
    pending_.push_back(std::move(record));
    return;
  }
  CustomFileListMessage list;
  list.player = identity.dpnid;
  list.name = identity.name;
  list.fileList.Resize(static_cast<int>(record->entries.size()));
  for (size_t i = 0; i < record->entries.size(); ++i) {
    CustomFileMessage& file = list.fileList[static_cast<int>(i)];
    file.dst = RString(record->entries[i].destination.c_str());
    file.crc = static_cast<int32_t>(record->entries[i].crc);
    file.len = record->entries[i].size;
  }
  const uint64_t now = host_.NowMs();
  for (const PlayerIdentity& other : host_.Identities()) {
    if (other.dpnid == identity.dpnid) continue;
    if (other.dpnid == kLocalPlayerId) {
      for (const CustomFileEntry& entry : record->entries)
        CopyForLocalClient(localUserFolder_, entry);
      // Runs after the copies and removes files the owner no longer has.
      PruneLocalCopy(localUserFolder_, ownerName, record->entries);
      continue;
    }
    Pending::Transfer transfer;
    transfer.receiver = other.dpnid;
    // Due at once, so the first burst can go out in the first Step that reaches the transfer after
    // the answer.
    transfer.nextSend = now;
    record->transfers.push_back(transfer);
    host_.SendBody(other.dpnid, list, kGuaranteed);
  }
  pending_.push_back(std::move(record));
}

void CustomFileDistribution::OnCustomFilesWanted(int32_t receiver, int32_t owner,
                                                 std::span<const int32_t> wanted) {
  for (const auto& record : pending_) {
    if (record->identity.dpnid != owner) continue;
    for (Pending::Transfer& transfer : record->transfers) {
      // Only a waiting transfer takes an answer, so a repeated request cannot restart it or change
      // its files midway.
      if (transfer.receiver != receiver || transfer.state != Pending::Transfer::Waiting) continue;
      transfer.wanted.clear();
      transfer.chunkTotal = 0;
      for (const int32_t index : wanted) {
        // The indices are a request from outside, so those beyond entries are dropped before they
        // are used.
        if (index < 0 || static_cast<size_t>(index) >= record->entries.size()) continue;
        transfer.wanted.push_back(index);
        transfer.chunkTotal += ChunkCountFor(record->entries[static_cast<size_t>(index)].size);
      }
      transfer.chunksSent = 0;
      transfer.position = 0;
      transfer.chunkPosition = 0;
      // With no valid index left there is nothing to send and the transfer ends here.
      transfer.state =
          transfer.wanted.empty() ? Pending::Transfer::Finished : Pending::Transfer::Sending;
      return;
    }
    return;
  }
}

// Advances one record and returns true once it is done. The budget is shared by the whole Step:
// the first record with an active transfer uses it up, even if that transfer is not due yet, and
// unfinished records behind it wait.
bool CustomFileDistribution::StepRecord(Pending& record, bool& budget) {
  if (record.finished) return true;
  if (!budget) return false;
  const uint64_t now = host_.NowMs();
  bool sentAny = false;
  for (Pending::Transfer& transfer : record.transfers) {
    if (transfer.state == Pending::Transfer::Finished) continue;
    // Tested before the Waiting state, so a receiver that leaves without answering does not hold
    // the record open. Its chunks count as sent, which lets the owner's progress still reach the
    // total.
    if (!HasIdentity(host_, transfer.receiver)) {
      transfer.state = Pending::Transfer::Finished;
      transfer.chunksSent = transfer.chunkTotal;
      continue;
    }
    // Leaves the budget alone, so a record that only waits for answers does not block those behind
    // it.
    if (transfer.state == Pending::Transfer::Waiting) continue;
    budget = false;
    if (now < transfer.nextSend) continue;
    const int32_t identities = static_cast<int32_t>(host_.Identities().size());
    // An estimate of 30000 bytes per second leaves 9900 when the local client's state is 5 or
    // higher, and 22500 below that.
    const double share = host_.LocalClientGameState() >= 5 ? 0.33 : 0.75;
    const double rate = host_.EstimatePlayerBandwidth(transfer.receiver, identities) * share;
    const SendPace pace = PaceForRate(rate, host_.MeanFrameMs());
    // The pause counts from now, so missed time is not made up in a burst: nextSend 1000, now 1500
    // and a pause of 40 give 1540.
    transfer.nextSend =
        (transfer.nextSend < now ? now : transfer.nextSend) + static_cast<uint64_t>(pace.pauseMs);
    // `sent` rises only when a chunk goes out, so a file without chunks uses none of the burst and
    // the loop moves on to the next.
    for (int32_t sent = 0; sent < pace.chunks && transfer.state == Pending::Transfer::Sending;) {
      const size_t file = static_cast<size_t>(transfer.wanted[transfer.position]);
      auto& chunks = record.chunks[file];
      if (chunks.empty()) {
        chunks = PrepareFileChunks(record.entries[file].destination, record.entries[file].source);
      }
      if (transfer.chunkPosition < static_cast<int32_t>(chunks.size())) {
        host_.SendBody(transfer.receiver, *chunks[static_cast<size_t>(transfer.chunkPosition)],
                       kGuaranteed);
        ++transfer.chunksSent;
        ++transfer.chunkPosition;
        ++sent;
        sentAny = true;
      }
      if (transfer.chunkPosition >= static_cast<int32_t>(chunks.size())) {
        transfer.chunkPosition = 0;
        if (++transfer.position == transfer.wanted.size()) {
          // Also ends the loop, before position could index past the end of wanted.
          transfer.state = Pending::Transfer::Finished;
        }
      }
    }
  }
  // Tells the owner how far its receivers are together, as two 4-byte integers: the total, then
  // the number sent. This comes before the completion test so that the last chunks are reported
  // too.
  if (sentAny) {
    int32_t total = 0;
    int32_t sent = 0;
    for (const Pending::Transfer& transfer : record.transfers) {
      total += transfer.chunkTotal;
      sent += transfer.chunksSent;
    }
    NetworkCommandMessage progress;
    progress.type = kCustomFilesProgressCommand;
    progress.content.Resize(8);
    std::memcpy(progress.content.Data(), &total, 4);
    std::memcpy(progress.content.Data() + 4, &sent, 4);
    host_.SendBody(record.identity.dpnid, progress, kGuaranteed);
  }
  for (const Pending::Transfer& transfer : record.transfers) {
    if (transfer.state != Pending::Transfer::Finished) return false;
  }
  record.finished = true;
  return true;
}

// Gives each queued record a turn, removes the finished ones and returns their owners, then checks
// how long the head has held its place.
std::vector<int32_t> CustomFileDistribution::Step() {
  std::vector<int32_t> done;
  bool budget = true;
  for (auto it = pending_.begin(); it != pending_.end();) {
    if (StepRecord(**it, budget)) {
      done.push_back((*it)->identity.dpnid);
      it = pending_.erase(it);
    } else {
      ++it;
    }
  }
  const uint64_t now = host_.NowMs();
  if (pending_.empty()) {
    headPlayer_ = 0;
    return done;
  }
  if (pending_.front()->identity.dpnid != headPlayer_) {
    // A new head starts its own time, whether the last one finished or was dropped.
    headPlayer_ = pending_.front()->identity.dpnid;
    headSince_ = now;
  } else if (now - headSince_ >= kPendingHeadMs) {
    // Moves a head that took too long to the back, since its active transfers use up the budget of
    // the records behind it. A lone record just has its time restarted.
    pending_.push_back(std::move(pending_.front()));
    pending_.pop_front();
    headPlayer_ = pending_.front()->identity.dpnid;
    headSince_ = now;
  }
  return done;
}

// Removes what the player owns. Transfers to it in other records end in StepRecord once its
// identity has left the host's list.
void CustomFileDistribution::DropPending(int32_t player) {
  std::erase_if(pending_,
                [player](const auto& record) { return record->identity.dpnid == player; });
}

bool CustomFileDistribution::IsPending(int32_t player) const {
  return std::any_of(pending_.begin(), pending_.end(),
                     [player](const auto& record) { return record->identity.dpnid == player; });
}

std::vector<int32_t> CustomFileDistribution::PendingOrder() const {
  std::vector<int32_t> order;
  for (const auto& record : pending_) order.push_back(record->identity.dpnid);
  return order;
}

// Sends one file immediately: every chunk in this call, with no list, pacing or progress. A source
// that cannot be read sends nothing.
void CustomFileDistribution::SendFile(int32_t receiver, const std::string& destination,
                                      const std::string& source) {
  if (receiver == kLocalPlayerId) {
    // The checksum and size stay 0 because the copy does not use them.
    CopyForLocalClient(localUserFolder_, CustomFileEntry{source, destination, 0, 0});
    return;
  }
  for (const auto& chunk : PrepareFileChunks(destination, source)) {
    host_.SendBody(receiver, *chunk, kGuaranteed);
  }
}

// Sends whichever face file is on disk, without the check of the owner's chosen face that
// AddPending makes.
void CustomFileDistribution::SendPlayerFaceFile(int32_t receiver, const std::string& ownerName) {
  const std::string folder = PlayerFolderOnDisk(playersRoot_, ownerName);
  const std::string face = FaceFileName(folder);
  if (face.empty()) return;
  SendFile(receiver, "$" + PlayerFolderName(ownerName) + face, folder + face);
}

void CustomFileDistribution::SendPlayerSoundFiles(int32_t receiver, const std::string& ownerName) {
  const std::string folder = PlayerFolderOnDisk(playersRoot_, ownerName);
  // Scans the folder on each call, so the files sent are those present now, not those of a queued
  // record.
  for (const std::string& name : SoundFileNames(folder)) {
    SendFile(receiver, "$" + PlayerFolderName(ownerName) + "sound\\" + name,
             folder + "sound/" + name);
  }
}
