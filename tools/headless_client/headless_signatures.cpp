#include "tools/headless_client/headless_signatures.h"

#include <strings.h>

#include "banks/hash_calculator.h"
#include "network/manager/network_client.h"
#include "network/messages/network_bodies.h"

namespace {

constexpr int32_t kCollectionIndex = -2;
constexpr int32_t kCollectionEnd = 20670;

NetworkRawData Raw(const std::vector<uint8_t>& bytes) {
  NetworkRawData data;
  data.Resize(static_cast<int>(bytes.size()));
  for (size_t i = 0; i < bytes.size(); ++i) data[static_cast<int>(i)] = bytes[i];
  return data;
}

std::vector<uint8_t> Sha1(const std::vector<uint8_t>& bytes) {
  HashCalculator hash;
  hash.Update(bytes.data(), bytes.size());
  AutoArray<uint8_t> digest;
  if (!hash.GetResult(digest)) return {};
  return std::vector<uint8_t>(digest.Data(), digest.Data() + digest.Size());
}

}  // namespace

HeadlessSignatureAnswers::HeadlessSignatureAnswers(NetworkClient& client, HeadlessSignatureSet set)
    : client_(client), set_(std::move(set)) {}

void HeadlessSignatureAnswers::OnAsk(int32_t type, NetworkMessage& message) {
  if (type == DataSignatureAskMessage::kType) {
    DataSignatureAskMessage ask;
    if (ReceiveNetworkBody(message, &client_, ask) >= 2 || set_.banks.empty()) return;
    const auto count = static_cast<int32_t>(set_.banks.size());
    if (ask.index < 0) {
      for (int32_t bank = 0; bank < count; ++bank) AnswerData(bank, ask.index, ask.level);
      if (ask.index != kCollectionIndex) return;
      SendBankCount();
      AnswerData(kCollectionEnd % count, kCollectionEnd, ask.level);
      return;
    }
    AnswerData(ask.index % count, ask.index, ask.level);
  } else if (type == FileSignatureAskMessage::kType) {
    FileSignatureAskMessage ask;
    if (ReceiveNetworkBody(message, &client_, ask) >= 2) return;
    AnswerFile(ask.file.CStr() ? ask.file.CStr() : "", ask.level);
  }
}

void HeadlessSignatureAnswers::AnswerData(int32_t bank, int32_t index, int32_t level) {
  const HeadlessSignedBank& signedBank = set_.banks[static_cast<size_t>(bank)];
  DataSignatureAnswerMessage answer;
  answer.index = index;
  answer.filename = RString(signedBank.fileName.c_str());
  answer.keyName = RString(set_.keyName.c_str());
  answer.keyContent = Raw(set_.keyContent);
  answer.version = 2;
  answer.level = level;
  answer.hash = Raw(Sha1(level == 2 ? signedBank.dataToHash2 : signedBank.dataToHash0));
  answer.signatureB = Raw(signedBank.signature0);
  answer.signatureC = Raw(signedBank.signature2);
  client_.SendMsgToServer(&answer, network_send_flag::kGuaranteed);
  ++answered_;
}

void HeadlessSignatureAnswers::AnswerFile(const std::string& file, int32_t level) {
  const HeadlessSignedBank* holder = nullptr;
  int32_t index = 0;
  for (size_t i = 0; i < set_.banks.size(); ++i) {
    const std::string& prefix = set_.banks[i].prefix;
    if (strncasecmp(file.c_str(), prefix.c_str(), prefix.size()) != 0) continue;
    if (holder == nullptr || prefix.size() > holder->prefix.size()) {
      holder = &set_.banks[i];
      index = static_cast<int32_t>(i);
    }
  }
  if (holder == nullptr) {
    HackedDataMessage hacked;
    hacked.type = 1;
    hacked.filename = RString(file.c_str());
    client_.SendMsgToServer(&hacked, network_send_flag::kGuaranteed);
    return;
  }
  FileSignatureAnswerMessage answer;
  answer.fileName = RString(file.c_str());
  answer.keyName = RString(set_.keyName.c_str());
  answer.keyContent = Raw(set_.keyContent);
  answer.dataToHash = Raw(level == 2 ? holder->dataToHash2 : holder->dataToHash0);
  answer.version = 2;
  answer.level = level;
  answer.index = index;
  answer.signatureB = Raw(holder->signature0);
  answer.signatureC = Raw(holder->signature2);
  client_.SendMsgToServer(&answer, network_send_flag::kGuaranteed);
  ++answered_;
}

void HeadlessSignatureAnswers::SendBankCount() {
  const auto banks = static_cast<uint32_t>(set_.banks.size());
  ChatMessage chat;
  chat.channel = static_cast<int32_t>((static_cast<uint32_t>(client_.OwnPlayerId()) ^ banks) |
                                      kBankCountChannelFlag);
  chat.text = "2";
  client_.SendMsgToServer(&chat, network_send_flag::kGuaranteed);
}
