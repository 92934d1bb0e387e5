#pragma once
// Before a joining player is accepted, its custom files (face and sounds)
// go out to every player already known, paced by each receiver's
// bandwidth estimate; one pending record per joining player, served in
// order, one sending transfer per frame. Players who join later get the
// files of those present directly, as "TransferFile" chunks.

#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "network/messages/player_identity.h"

class IConnectionHost;

// One announced file.
struct CustomFileEntry {
  // On the server's disk.
  std::string source;
  // As receivers name it: "$\players\<escaped name>\...".
  std::string destination;
  uint32_t crc = 0;
  int32_t size = 0;
};

// The command the owner of the files gets with the progress of their
// distribution: content = chunk total and chunks sent, two 32-bit ints.
inline constexpr int32_t kCustomFilesProgressCommand = 23;
// The longest pause between two sends to a receiver.
inline constexpr int32_t kMaxSendPauseMs = 1000;
inline constexpr int32_t kPacingUnitBytes = 512;
// How long the head of the pending list is served before it moves back.
inline constexpr uint64_t kPendingHeadMs = 30000;

// The files of a player's folder: the face when the identity's face is
// "custom" ("face.paa", else "face.jpg"), then every file of "sound/",
// each with its CRC-32 and size.
std::vector<CustomFileEntry> ScanCustomFiles(const std::string& playersRoot,
                                             const std::string& playerName, bool customFace);

// How many chunks one step sends and the pause after them, from the
// receiver's rate in bytes per second and the mean frame duration.
struct SendPace {
  int32_t chunks = 1;
  int32_t pauseMs = 0;
};
SendPace PaceForRate(double rate, double frameMs);

class CustomFileDistribution {
 public:
  // `localUserFolder` is where the server's own client keeps received
  // files (the user data folder).
  CustomFileDistribution(IConnectionHost& host, std::string playersRoot,
                         std::string localUserFolder);
  ~CustomFileDistribution();

  // A player logged in: its files are announced to every known player.
  void AddPending(const PlayerIdentity& identity);
  // A receiver's answer to an announcement of `owner`'s files.
  void OnCustomFilesWanted(int32_t receiver, int32_t owner, std::span<const int32_t> wanted);
  // One frame: the pending records in order, one sending transfer per
  // frame; the head moves to the end after 30 s. Returns the players whose
  // files are out; their records are gone.
  std::vector<int32_t> Step();
  // A pending player left: its record is dropped.
  void DropPending(int32_t player);
  bool IsPending(int32_t player) const;
  // The pending players in serving order.
  std::vector<int32_t> PendingOrder() const;

  // Direct sending of an owner's files to a newly accepted player.
  void SendPlayerFaceFile(int32_t receiver, const std::string& ownerName);
  void SendPlayerSoundFiles(int32_t receiver, const std::string& ownerName);

 private:
  struct Pending;
  bool StepRecord(Pending& record, bool& budget);
  void SendFile(int32_t receiver, const std::string& destination, const std::string& source);

  IConnectionHost& host_;
  std::string playersRoot_;
  std::string localUserFolder_;
  std::deque<std::unique_ptr<Pending>> pending_;
  // Since when the head is served; 0 while none is.
  uint64_t headSince_ = 0;
  int32_t headPlayer_ = 0;
};
