#pragma once
// One player's signature state: the bank signatures its client reported in
// the collection, the rules that compare each later answer with them, the
// bank count the client announced, and the checks still waiting for an
// answer.
//
// These checks are client-attested anti-tamper, not a security boundary: a
// modified client can answer with the hashes of good banks whatever it
// really loaded. They keep honest clients on the data the server accepts
// and make casual tampering visible; nothing trusts a player because of
// them.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

using SignatureBytes = std::vector<uint8_t>;

// Special indexes of the data checks.
inline constexpr int32_t kCollectionAskIndex = -2;
inline constexpr int32_t kCollectionEndIndex = 20670;
// A collection must hold at least this many signatures.
inline constexpr size_t kMinCollectedSignatures = 30;
// More entries than this fail the collection ("MaxSigCount").
inline constexpr size_t kMaxCollectedSignatures = 4096;
// Checks waiting for an answer, per player, of both kinds together.
inline constexpr size_t kMaxPendingSignatureChecks = 64;
inline constexpr uint32_t kPendingCheckLifetimeMs = 90000;
inline constexpr uint32_t kCollectionDeadlineMs = 10000;

struct CollectedSignature {
  std::string fileName;
  // Empty until a file check stores it.
  std::string bankPrefix;
  SignatureBytes dataHash;
  SignatureBytes level0Hash;
  SignatureBytes level2Hash;
};

// What an answer brings to the comparison.
struct SignatureAnswerFacts {
  std::string fileName;
  int32_t index = 0;
  int32_t version = 0;
  int32_t level = 0;
  // Version 1's data hash, or the claimed data hash of a file answer.
  SignatureBytes dataHash;
  // Version 2's hash at the answer's level.
  SignatureBytes levelHash;
  // The bank prefix a file answer claims.
  std::string prefix;
};

struct PendingDataCheck {
  int32_t index = 0;
  uint32_t expiry = 0;
};

struct PendingFileCheck {
  std::string fileName;
  std::string expectedPrefix;
  uint32_t expiry = 0;
};

class PlayerSignatureState {
 public:
  // Empties the entries and starts collecting.
  void StartCollection();
  bool Collecting() const { return collecting_; }
  const std::vector<CollectedSignature>& Entries() const { return entries_; }
  int32_t ExpectedCount() const { return expectedCount_; }
  // The reason of the last failed comparison; empty after a success.
  const std::string& Reason() const { return reason_; }

  // The comparison of a data answer; false (with the reason) when it fails.
  // `now` moves the collection's end check when a level-2 entry arrives.
  bool CompareDataAnswer(const SignatureAnswerFacts& answer, uint32_t now);
  // The comparison of a file answer; `levelHash` empty for none.
  bool CompareFileAnswer(const SignatureAnswerFacts& answer);
  // The bank count the client announced, or the number collected; true when
  // the check FAILS.
  bool CheckSignatureCount(int32_t count);

  // The collection deadline (performance-clock ms, 0 = none).
  uint32_t CollectionDeadline() const { return collectionDeadline_; }
  void SetCollectionDeadline(uint32_t deadline) { collectionDeadline_ = deadline; }
  uint32_t NextLevel2Time() const { return nextLevel2Time_; }
  void SetNextLevel2Time(uint32_t time) { nextLevel2Time_ = time; }
  // The counter of a bank prefix at a level, made on first use.
  int32_t& BankCounter(const std::string& prefix, int32_t level);
  bool HasBankCounters(const std::string& prefix) const { return bankCounters_.contains(prefix); }

  // Pending checks; false when the player already has the most it may.
  bool AddPendingData(int32_t index, uint32_t expiry);
  bool AddPendingFile(const std::string& fileName, const std::string& prefix, uint32_t expiry);
  bool HasPendingData(int32_t index) const;
  // Removes it; false when none was pending.
  bool TakePendingData(int32_t index);
  // The pending check of the file (letter case ignored), removed.
  bool TakePendingFile(const std::string& fileName, PendingFileCheck& taken);
  bool HasPendingFile(const std::string& fileName) const;
  std::vector<PendingDataCheck>& PendingData() { return pendingData_; }
  std::vector<PendingFileCheck>& PendingFiles() { return pendingFiles_; }
  // Moves every pending expiry later by the time spent loading.
  void DelayExpiries(uint32_t byMs);

 private:
  bool Fail(std::string reason);
  bool CompareEntry(CollectedSignature& entry, const SignatureAnswerFacts& answer);
  bool CompareCollected(const SignatureAnswerFacts& answer);
  bool AddCollected(const SignatureAnswerFacts& answer, uint32_t now);

  std::vector<CollectedSignature> entries_;
  bool collecting_ = false;
  int32_t expectedCount_ = -1;
  uint32_t collectionDeadline_ = 0;
  uint32_t nextLevel2Time_ = 0;
  std::string reason_;
  std::map<std::string, int32_t[3]> bankCounters_;
  std::vector<PendingDataCheck> pendingData_;
  std::vector<PendingFileCheck> pendingFiles_;
};
