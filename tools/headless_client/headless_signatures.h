#pragma once
// The headless client's answers to the server's signature checks, from a
// fake set of signed banks instead of mounted ones: the collection with the
// bank count, the data checks by index and the file checks by name, as a
// game client answers from its banks. The set is made by whoever runs the
// client (tests sign it with their own test key).

#include <cstdint>
#include <string>
#include <vector>

class NetworkClient;
class NetworkMessage;

struct HeadlessSignedBank {
  // The bank's name in the answers.
  std::string fileName;
  // The path prefix the bank serves.
  std::string prefix;
  // What a file answer carries at levels 0 and 1 (the stored hash, the
  // names' hash, the prefix) and at level 2 (the content hash, the names'
  // hash, the prefix); the hashes of the levels are their SHA-1s.
  std::vector<uint8_t> dataToHash0;
  std::vector<uint8_t> dataToHash2;
  // The version-2 signatures of those two hashes.
  std::vector<uint8_t> signature0;
  std::vector<uint8_t> signature2;
};

struct HeadlessSignatureSet {
  std::string keyName;
  std::vector<uint8_t> keyContent;
  std::vector<HeadlessSignedBank> banks;
};

class HeadlessSignatureAnswers {
 public:
  HeadlessSignatureAnswers(NetworkClient& client, HeadlessSignatureSet set);

  // Answers a DataSignatureAsk or FileSignatureAsk.
  void OnAsk(int32_t type, NetworkMessage& message);
  int32_t Answered() const { return answered_; }

 private:
  void AnswerData(int32_t bank, int32_t index, int32_t level);
  void AnswerFile(const std::string& file, int32_t level);
  void SendBankCount();

  NetworkClient& client_;
  HeadlessSignatureSet set_;
  int32_t answered_ = 0;
};
