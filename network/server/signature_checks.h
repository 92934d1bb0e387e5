#pragma once
// The server's data and file signature checks: the keys it accepts, the
// collection of a joining client's bank signatures, the periodic checks of
// one bank or one file while the player plays, the answers verified and
// compared with the collection, and the data event that ends each failure
// (with the server's event texts empty, a kick with reason 2).
//
// These checks are client-attested anti-tamper, not a security boundary: a
// modified client can answer with the signatures of good banks. They keep
// honest clients on accepted data; no right is granted because of them.

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <string>
#include <vector>

#include "banks/bank_signature.h"
#include "network/server/signature_state.h"

class NetworkServer;
class NetworkSimpleObject;
class ICheckFilePicker;
class DataSignatureAnswerMessage;
class FileSignatureAnswerMessage;
class HackedDataMessage;

// File names in answers longer than this fail the answer.
inline constexpr size_t kMaxAnswerFileNameLength = 256;
// File names in log lines and announcements are cut to this.
inline constexpr size_t kLoggedFileNameLength = 128;

// What the checks do to the world around them; the server's part sends,
// announces and kicks, tests record.
class SignatureCheckOutput {
 public:
  virtual ~SignatureCheckOutput() = default;
  // A body to the player, guaranteed.
  virtual void Send(int32_t player, NetworkSimpleObject& body) = 0;
  // A console line and a system chat line (channel 17).
  virtual void Announce(const std::string& text) = 0;
  virtual void Kick(int32_t player, int32_t reason) = 0;
  // The text of a string-table key, empty when it is not registered.
  virtual std::string Localized(const char* key) = 0;
};

// The server facts and services the checks read.
struct SignatureCheckEnvironment {
  // The performance clock in milliseconds.
  std::function<uint32_t()> now;
  // Uniform in [0, 1).
  std::function<float()> random;
  // A random non-negative integer (the level-2 draw).
  std::function<int32_t()> randomInt;
  ICheckFilePicker* filePicker = nullptr;
};

// A printable copy of a client-given file name: control characters
// dropped, cut to `limit` characters.
std::string CleanClientFileName(const std::string& name, size_t limit = kLoggedFileNameLength);

class SignatureChecks {
 public:
  SignatureChecks(NetworkServer& server, SignatureCheckOutput& output,
                  SignatureCheckEnvironment environment);

  // Turns the checks on with the keys the server accepts (required version
  // 2); keys whose content an earlier key has are dropped.
  void Enable(std::vector<SignatureKey> keys);
  bool Enabled() const { return enabled_; }
  int32_t RequiredVersion() const { return requiredVersion_; }
  void SetRequiredVersion(int32_t version) { requiredVersion_ = version; }
  const std::vector<SignatureKey>& AcceptedKeys() const { return keys_; }

  // The collection of a player whose identity was accepted.
  void StartCollection(int32_t player);
  // One step per server frame.
  void PeriodicStep();
  void AskDataSignature(int32_t player, int32_t index, int32_t level);
  void AskFileSignature(int32_t player, const std::string& file, const std::string& prefix,
                        int32_t level);

  void OnDataSignatureAnswer(int32_t player, const DataSignatureAnswerMessage& answer);
  void OnFileSignatureAnswer(int32_t player, const FileSignatureAnswerMessage& answer);
  void OnHackedData(int32_t player, int32_t type, const std::string& fileName);
  // The bank count of a negative-channel chat; true when the check FAILS.
  bool CheckSignatureCount(int32_t player, int32_t count);

  void ReportWrongSignature(int32_t player, const std::string& fileName, const std::string& detail);
  // Kind 0: unsigned data, 1: hacked data.
  void RaiseDataEvent(int32_t kind, int32_t player, const std::string& text);

  // The player's state; made on first use.
  PlayerSignatureState& State(int32_t player);
  const PlayerSignatureState* FindState(int32_t player) const;
  void DropPlayer(int32_t player);

 private:
  struct PlayerChecks {
    PlayerSignatureState state;
    // Tick-clock ms when loading began; 0 while not loading.
    uint32_t loadingStart = 0;
  };

  uint32_t Now() const { return environment_.now(); }
  float Random() const { return environment_.random(); }
  PlayerChecks& Checks(int32_t player);
  void RegularCheck(class NetworkPlayerInfo& record, PlayerChecks& checks);
  void FileCheck(NetworkPlayerInfo& record, PlayerChecks& checks, int32_t level);
  void TimeOuts(NetworkPlayerInfo& record, PlayerChecks& checks);
  void ReportTimeout(int32_t player, const std::string& name);
  // The accepted key the answer names with its content; false otherwise.
  bool Verifies(const std::string& keyName, const std::vector<uint8_t>& keyContent,
                const std::vector<uint8_t>& signature, int32_t version, int32_t level,
                const std::vector<uint8_t>& hash) const;
  std::string PlayerName(int32_t player) const;
  std::string FormatAnnouncement(const char* key, const char* fallback,
                                 const std::vector<std::string>& arguments);

  NetworkServer& server_;
  SignatureCheckOutput& output_;
  SignatureCheckEnvironment environment_;
  bool enabled_ = false;
  int32_t requiredVersion_ = 0;
  std::vector<SignatureKey> keys_;
  // Looked up for every player every frame; entries stay where they are
  // while others come and go.
  std::unordered_map<int32_t, PlayerChecks> players_;
};
