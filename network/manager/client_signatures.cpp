/*
 * Answers the server's signature checks by matching mounted banks and extra files against
 * signatures made with accepted keys. Keys and file names arrive through OnMessage and stay in
 * keys_ and additionalFiles_; a later ask reads both, so without a stored key no signature is
 * found. A data ask numbers its candidates, marked banks first and extra files after, and a
 * candidate that cannot be answered is reported through SendHackedData. Most answers go out at
 * once, but some level-2 ones are queued with the client half filled, and FinishAnswer completes
 * and sends them.
 */
#include "network/manager/client_signatures.h"

#include <cstring>
#include <memory>
#include <utility>

#include "banks/bank.h"
#include "banks/bank_registry.h"
#include "banks/hash_calculator.h"
#include "core/diagnostics.h"
#include "network/manager/network_client.h"
#include "network/messages/network_bodies.h"

namespace {

// Stored as answerType when an answer is queued. FinishAnswer picks the message class to cast to
// by this value, so it has to fit the message put in the request.
constexpr int32_t kDataAnswerType = 110;
constexpr int32_t kFileAnswerType = 140;
constexpr char kMissingSignatureText[] = "STR_SIGNATURE_MISSING";

NetworkRawData Raw(const AutoArray<uint8_t>& bytes) {
  NetworkRawData data;
  data.Resize(bytes.Size());
  for (int i = 0; i < bytes.Size(); ++i) data[i] = bytes[i];
  return data;
}

void Append(NetworkRawData& data, const AutoArray<uint8_t>& bytes) {
  for (int i = 0; i < bytes.Size(); ++i) data.Add(bytes[i]);
}

// Adds the characters without the closing zero, so a prefix joins the bytes before it with no
// separator or length. A null or empty string adds nothing.
void Append(NetworkRawData& data, const RString& text) {
  const char* const chars = text.CStr() != nullptr ? text.CStr() : "";
  for (size_t i = 0; chars[i] != '\0'; ++i) data.Add(static_cast<uint8_t>(chars[i]));
}

// Key name, key content and the three signatures of the record.
template <typename Answer>
void FillSigner(Answer& answer, const SignatureRecord& record) {
  // These fields exist in both the data and the file answer, hence the template. The hash or
  // dataToHash is left to the caller.
  answer.keyName = record.signer.name;
  answer.keyContent = Raw(record.signer.key);
  answer.version = record.version;
  answer.signatureA = Raw(record.signature1);
  answer.signatureB = Raw(record.signature2);
  answer.signatureC = Raw(record.signature3);
}

// std::string and %s both need a real pointer, so text that may be null passes through here first.
const char* TextOf(const RString& text) { return text.CStr() != nullptr ? text.CStr() : ""; }

}  // namespace

// ---- the dispatcher rows ----

void ClientSignatures::OnMessage(int32_t type, NetworkMessage& message) {
  switch (type) {
    case AcceptedKeyMessage::kType: {
      RString name;
      NetworkRawData content;
      AcceptedKeyMessage body(name, content);
      // The body reads into the locals it was given, so a failed read leaves keys_ untouched.
      if (!ReadNetworkBody(message, &client_, body)) return;
      SignatureKey key;
      key.name = name;
      key.key = content;
      AddAcceptedKey(std::move(key));
      return;
    }
    case AdditionalSignedFilesMessage::kType: {
      NetworkStringArray list;
      AdditionalSignedFilesMessage body(list);
      if (!ReadNetworkBody(message, &client_, body)) return;
      std::vector<std::string> files;
      for (int i = 0; i < list.Size(); ++i) files.emplace_back(TextOf(list[i]));
      SetAdditionalFiles(std::move(files));
      return;
    }
    case DataSignatureAskMessage::kType: {
      DataSignatureAskMessage body;
      if (ReadNetworkBody(message, &client_, body)) OnDataSignatureAsk(body.index, body.level);
      return;
    }
    case FileSignatureAskMessage::kType: {
      FileSignatureAskMessage body;
      if (ReadNetworkBody(message, &client_, body)) OnFileSignatureAsk(TextOf(body.file), body.level);
      return;
    }
    default:
      return;
  }
}

// Keys add up across messages in arrival order, without a duplicate test: a key sent twice takes
// two of the 256 places.
void ClientSignatures::AddAcceptedKey(SignatureKey key) {
  if (keys_.size() >= kMaxAcceptedKeys) {
    ErrF("Client: accepted key %s dropped, the list holds %d keys already", TextOf(key.name),
         static_cast<int>(keys_.size()));
    return;
  }
  keys_.push_back(std::move(key));
}

// Replaces the earlier list instead of adding to it. Of 1030 names the first 1024 are kept.
void ClientSignatures::SetAdditionalFiles(std::vector<std::string> files) {
  if (files.size() > kMaxAdditionalFiles) {
    ErrF("Client: %d additional signed files cut to %d", static_cast<int>(files.size()),
         static_cast<int>(kMaxAdditionalFiles));
    files.resize(kMaxAdditionalFiles);
  }
  additionalFiles_ = std::move(files);
}

// The values are positions in the whole bank list, so gaps are normal: marks on banks 0, 2 and 3
// give {0, 2, 3}.
std::vector<int32_t> ClientSignatures::MarkedBanks() {
  std::vector<int32_t> banks;
  for (int i = 0; i < GetBankCount(); ++i) {
    const QFBank* const bank = GetBank(i);
    if (bank != nullptr && bank->SignatureCheckMark()) banks.push_back(i);
  }
  return banks;
}

std::string ClientSignatures::CandidateName(const std::vector<int32_t>& banks,
                                            size_t candidate) const {
  // `banks` must be the vector the candidate was counted against, and the candidate must lie below
  // the sum of both lists. With 3 marked banks, candidate 4 is additionalFiles_[1].
  if (candidate < banks.size()) return TextOf(GetBankOpenName(banks[candidate]));
  return additionalFiles_[candidate - banks.size()];
}

bool ClientSignatures::CheckCandidate(const std::vector<int32_t>& banks, size_t candidate,
                                      int32_t index, int32_t level) {
  if (candidate < banks.size()) {
    QFBank* const bank = GetBank(banks[candidate]);
    // The bank's list position goes along, not the candidate number, because a queued answer finds
    // its bank by it later.
    return bank != nullptr && AnswerDataSignature(index, level, *bank, banks[candidate]);
  }
  return AnswerDataSignatureOfFile(index, level, additionalFiles_[candidate - banks.size()]);
}

// A negative index checks every candidate. After that, -2 also sends the count and makes one
// closing check, while other negative values stop. An index from 0 up checks a single candidate.
// `banks` is taken once, so a candidate number means the same entry throughout the ask.
void ClientSignatures::OnDataSignatureAsk(int32_t index, int32_t level) {
  const std::vector<int32_t> banks = MarkedBanks();
  const size_t candidates = banks.size() + additionalFiles_.size();
  if (index < 0) {
    std::vector<std::string> failed;
    for (size_t candidate = 0; candidate < candidates; ++candidate) {
      if (!CheckCandidate(banks, candidate, index, level))
        failed.push_back(CandidateName(banks, candidate));
    }
    if (!failed.empty()) {
      // The limit applies to the display only: eight failures show six names and ", ...", yet all
      // eight are reported to the server.
      std::string shown = kMissingSignatureText;
      for (size_t i = 0; i < failed.size() && i < kShownMissingNames; ++i)
        shown += std::string(i == 0 ? " \"" : ", \"") + failed[i] + "\"";
      if (failed.size() > kShownMissingNames) shown += ", ...";
      client_.Display().Warning(shown);
      for (const std::string& name : failed) SendHackedData(0, name);
    }
    if (index != kCollectionIndex) return;
    ChatMessage count;
    // The XOR can be undone with the same player id: 7 candidates and id 3 give 4, and 4 ^ 3 is 7
    // again. The flag bit is set on top of that. The count is sent even when it is 0.
    count.channel = static_cast<int32_t>(
        (static_cast<uint32_t>(candidates) ^ static_cast<uint32_t>(client_.OwnPlayerId())) |
        kBankCountChannelFlag);
    count.text = "2";
    client_.SendMsgToServer(&count, network_send_flag::kGuaranteed);
    // Control goes on to the single check below with the new index. With 7 candidates, 20670 % 7
    // is 6, so the last one is checked a second time.
    index = kCollectionEnd;
  }
  // Has to come before the modulo, which would otherwise divide by zero.
  if (candidates == 0) return;
  const size_t candidate = static_cast<size_t>(index) % candidates;
  // A failed single check is sent as kind 1, while the sweep above sends kind 0.
  if (!CheckCandidate(banks, candidate, index, level))
    SendHackedData(1, CandidateName(banks, candidate));
}

void ClientSignatures::OnFileSignatureAsk(const std::string& file, int32_t level) {
  LstF("FileSignatureCheck: %s", file.c_str());
  const int bankIndex = FindBankIndex(FindBankByPrefix(file.c_str()));
  if (bankIndex < 0) {
    LstF("FileSignatureCheck: respond file not found in bank %s", file.c_str());
    SendHackedData(1, file);
    return;
  }
  if (!AnswerFileSignature(bankIndex, level, file)) {
    LstF("FileSignatureCheck: respond hacked data %s", file.c_str());
    SendHackedData(1, file);
  }
}

void ClientSignatures::SendHackedData(int32_t kind, const std::string& name) {
  HackedDataMessage hacked;
  hacked.type = kind;
  hacked.filename = RString(name.c_str());
  client_.SendMsgToServer(&hacked, network_send_flag::kGuaranteed);
}

// ---- the answers ----

bool ClientSignatures::FindSignature(const char* path, SignatureRecord& found) const {
  // With no keys there is nothing to match, and data() of an empty vector gives no usable element.
  if (keys_.empty()) return false;
  AutoArray<SignatureRecord> records;
  if (!FindBankSignatureFiles(path, keys_.data(), static_cast<int>(keys_.size()), 1, records) ||
      records.Size() == 0)
    return false;
  // Only the first record counts. `found` is written on success alone, so callers must not read it
  // after false.
  found = records[0];
  return true;
}

bool ClientSignatures::AnswerDataSignature(int32_t index, int32_t level, QFBank& bank,
                                           int32_t requestValue) {
  // Entries replaced by loose files: the bank's signature no longer
  // vouches for what the client reads.
  if (bank.IsPatched()) return false;
  SignatureRecord record;
  if (!FindSignature(TextOf(bank.GetOpenName()), record)) return false;
  auto answer = std::make_shared<DataSignatureAnswerMessage>();
  answer->index = index;
  answer->filename = bank.GetOpenName();
  answer->level = level;
  FillSigner(*answer, record);
  // This pairing needs the bank's content digest, so the answer is parked without its hash.
  if (record.version > 1 && level == 2) {
    SignatureRequest request;
    request.bankIndex = requestValue;
    request.parameter1 = record.version;
    request.parameter2 = level;
    // True for answers of the -2 sweep, false for its closing check, which runs under 20670.
    request.quick = index == kCollectionIndex;
    request.answerType = kDataAnswerType;
    // The request takes over the shared answer, since it must outlive this call.
    request.answer = std::move(answer);
    client_.QueueSignatureRequest(request);
    // True means queued here, not sent. A later failure shows only in FinishAnswer's result.
    return true;
  }
  AutoArray<uint8_t> hash;
  // Reached by version 1 at level 2 and by any version at the other levels; the hash is computed
  // within the call.
  if (!bank.GetSignatureHash(hash, record.version, level)) return false;
  answer->hash = Raw(hash);
  client_.SendMsgToServer(answer.get(), network_send_flag::kGuaranteed);
  return true;
}

bool ClientSignatures::AnswerDataSignatureOfFile(int32_t index, int32_t level,
                                                 const std::string& fileName) {
  SignatureRecord record;
  if (!FindSignature(fileName.c_str(), record)) return false;
  AutoArray<uint8_t> hash;
  // The level is echoed in the answer but does not change the hash, which is the file's SHA-1 at
  // any level.
  if (!HashFileSha1(hash, fileName.c_str())) return false;
  DataSignatureAnswerMessage answer;
  answer.index = index;
  answer.filename = RString(fileName.c_str());
  answer.level = level;
  FillSigner(answer, record);
  answer.hash = Raw(hash);
  client_.SendMsgToServer(&answer, network_send_flag::kGuaranteed);
  return true;
}

bool ClientSignatures::AnswerFileSignature(int32_t bankIndex, int32_t level,
                                           const std::string& fileName) {
  QFBank* const bank = GetBank(bankIndex);
  if (bank == nullptr) return false;
  SignatureRecord record;
  if (!FindSignature(TextOf(bank->GetOpenName()), record)) return false;
  // Turns the list position into a position among the marked banks, counting this bank too. With
  // marks on banks 0, 2 and 3, bank 3 counts 3 and is sent as index 2, its place in MarkedBanks.
  int32_t markedUpToThis = 0;
  for (int i = 0; i <= bankIndex; ++i) {
    const QFBank* const mounted = GetBank(i);
    if (mounted != nullptr && mounted->SignatureCheckMark()) ++markedUpToThis;
  }
  AutoArray<uint8_t> stored;
  // The stored hash is read only once the headers have loaded. This stands before the version
  // branches, so a failure here also refuses level 2, which does not use `stored`.
  if (!bank->LoadHeaders() || !bank->ReadStoredHash(stored)) return false;

  auto answer = std::make_shared<FileSignatureAnswerMessage>();
  answer->fileName = RString(fileName.c_str());
  answer->level = level;
  answer->index = markedUpToThis - 1;
  FillSigner(*answer, record);
  if (record.version == 2 && level == 2) {
    SignatureRequest request;
    request.bankIndex = bankIndex;
    request.parameter1 = record.version;
    request.parameter2 = level;
    request.answerType = kFileAnswerType;
    request.answer = std::move(answer);
    client_.QueueSignatureRequest(request);
    LstF("FileSignatureCheck: send level 2 response OK %s", fileName.c_str());
    return true;
  }
  // Version 1 sends stored hash and prefix; version 2 at levels 0 and 1 puts the file name hash
  // between them.
  if (record.version == 1) {
    Append(answer->dataToHash, stored);
  } else if (record.version == 2 && (level == 0 || level == 1)) {
    AutoArray<uint8_t> names;
    if (!bank->HashFileNames(names)) return false;
    Append(answer->dataToHash, stored);
    Append(answer->dataToHash, names);
  } else {
    // Left over are version 2 at levels outside 0 to 2 and versions other than 1 and 2.
    return false;
  }
  // The prefix closes both layouts. The joined bytes travel as they are, not hashed.
  Append(answer->dataToHash, bank->GetPrefix());
  LstF("FileSignatureCheck: send OK %s", fileName.c_str());
  client_.SendMsgToServer(answer.get(), network_send_flag::kGuaranteed);
  return true;
}

bool ClientSignatures::FinishAnswer(const SignatureRequest& request,
                                    const std::vector<uint8_t>& digest) {
  // The bank is looked up again by its list position, so that position must still name the bank
  // the request was queued for.
  QFBank* const bank = GetBank(request.bankIndex);
  if (bank == nullptr || digest.empty() || request.answer == nullptr) return false;
  AutoArray<uint8_t> names;
  if (!bank->HashFileNames(names)) return false;
  AutoArray<uint8_t> content;
  for (uint8_t byte : digest) content.Add(byte);
  NetworkRawData joined;
  // Same order as in AnswerFileSignature for version 2, with the content digest in place of the
  // stored hash.
  Append(joined, content);
  Append(joined, names);
  Append(joined, bank->GetPrefix());
  if (request.answerType == kDataAnswerType) {
    // The cast gives null when answerType and the message class disagree, and nothing is sent
    // then.
    auto* const answer = dynamic_cast<DataSignatureAnswerMessage*>(request.answer.get());
    if (answer == nullptr) return false;
    // A data answer carries the hash of the joined bytes, while the file answer below carries the
    // bytes themselves.
    HashCalculator calculator;
    calculator.Update(joined.Data(), static_cast<size_t>(joined.Size()));
    AutoArray<uint8_t> hash;
    if (!calculator.GetResult(hash)) return false;
    answer->hash = Raw(hash);
    return client_.SendMsgToServer(answer, network_send_flag::kGuaranteed) >= 0;
  }
  if (request.answerType == kFileAnswerType) {
    auto* const answer = dynamic_cast<FileSignatureAnswerMessage*>(request.answer.get());
    if (answer == nullptr) return false;
    answer->dataToHash = joined;
    return client_.SendMsgToServer(answer, network_send_flag::kGuaranteed) >= 0;
  }
  return false;
}
