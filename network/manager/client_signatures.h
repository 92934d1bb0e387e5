#pragma once
// The client's answers to the server's data and file signature checks: the
// keys the server accepts (each AcceptedKey message adds one), the extra
// signed files it names, and the answers built from the mounted banks'
// signature files made with one of those keys. A level-2 answer needs the
// bank's content hashed, which the client's signature job does over a few
// frames; FinishAnswer completes such an answer from the job's digest.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "banks/bank_signature.h"

class NetworkClient;
class NetworkMessage;
class QFBank;
struct SignatureRequest;

class ClientSignatures {
 public:
  // A server cannot grow the client's lists past these.
  static constexpr size_t kMaxAcceptedKeys = 256;
  static constexpr size_t kMaxAdditionalFiles = 1024;
  // The candidate a collection (index -2) ends with, modulo the count.
  static constexpr int32_t kCollectionEnd = 20670;
  static constexpr int32_t kCollectionIndex = -2;
  // Names the "missing signature" line shows before ", ...".
  static constexpr size_t kShownMissingNames = 6;

  explicit ClientSignatures(NetworkClient& client) : client_(client) {}

  // The dispatcher rows 107 (AcceptedKey), 108 (AdditionalSignedFiles),
  // 109 (DataSignatureAsk) and 139 (FileSignatureAsk).
  void OnMessage(int32_t type, NetworkMessage& message);

  void AddAcceptedKey(SignatureKey key);
  const std::vector<SignatureKey>& AcceptedKeys() const { return keys_; }
  void SetAdditionalFiles(std::vector<std::string> files);
  const std::vector<std::string>& AdditionalFiles() const { return additionalFiles_; }

  // The DataSignatureAnswer of a bank; `requestValue` is the bank's index
  // among the mounted banks, which a level-2 answer hashes later. False
  // when the bank is not to be answered for or no signature of an accepted
  // key is found.
  bool AnswerDataSignature(int32_t index, int32_t level, QFBank& bank, int32_t requestValue);
  // The same answer for a loose signed file.
  bool AnswerDataSignatureOfFile(int32_t index, int32_t level, const std::string& fileName);
  // The FileSignatureAnswer for a file of the mounted bank `bankIndex`.
  bool AnswerFileSignature(int32_t bankIndex, int32_t level, const std::string& fileName);
  // Completes and sends a queued level-2 answer from the content digest of
  // its bank; false when it cannot be built (the caller reports the bank).
  bool FinishAnswer(const SignatureRequest& request, const std::vector<uint8_t>& digest);

  // The mounted banks whose signature-check mark is set, in list order.
  static std::vector<int32_t> MarkedBanks();

 private:
  // Finds the signature of the path made with an accepted key.
  bool FindSignature(const char* path, SignatureRecord& found) const;
  void OnDataSignatureAsk(int32_t index, int32_t level);
  void OnFileSignatureAsk(const std::string& file, int32_t level);
  // Checks candidate `candidate` (a marked bank, then the extra files);
  // false when it fails.
  bool CheckCandidate(const std::vector<int32_t>& banks, size_t candidate, int32_t index,
                      int32_t level);
  std::string CandidateName(const std::vector<int32_t>& banks, size_t candidate) const;
  void SendHackedData(int32_t kind, const std::string& name);

  NetworkClient& client_;
  std::vector<SignatureKey> keys_;
  std::vector<std::string> additionalFiles_;
};
