// Arbitrary DataSignatureAnswer, FileSignatureAnswer, HackedData and
// negative-channel Chat bodies from a player in each signature state,
// through the server's rows and the signature checks' frame step.
//
// The first byte picks the player's client state and its signature state
// (collecting, collected, never started, with a bank count or without).
// Then a sequence of [type selector][length, 2 bytes][record bytes]; a
// selector's high bit also hands the decoded answer straight to the
// comparison rules, which a forged signature would never reach. The clock
// moves by the byte after each record's length, in seconds.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/diagnostics.h"
#include "fuzz/support/fuzz_entry.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_registry.h"
#include "network/messages/network_bodies.h"
#include "network/messages/player_identity.h"
#include "network/server/network_server.h"
#include "network/server/server_signatures.h"
#include "network/server/signature_checks.h"
#include "network/server/signature_state.h"
#include "tests/network/server/support/fuzz_record.h"
#include "tests/network/server/support/fuzz_types.h"
#include "tests/network/server/support/simulated_server.h"

namespace signature_answer_fuzz {

namespace {

constexpr int32_t kSender = 7;
constexpr int32_t kClientStates[] = {3, 7, 8, 9, 10, 11};

class QuietOutput final : public SignatureCheckOutput {
 public:
  void Send(int32_t, NetworkSimpleObject& body) override { sent ^= body.GetNMType(-1); }
  void Announce(const std::string& text) override { announced += text.size(); }
  void Kick(int32_t, int32_t reason) override { kicks += reason; }
  std::string Localized(const char*) override { return "%s %s"; }

  int32_t sent = 0;
  size_t announced = 0;
  int32_t kicks = 0;
};

// A key blob with an odd 1,024-bit modulus: verification runs in full and
// fails, as it must for any signature the fuzzer can make.
SignatureKey FuzzKey() {
  SignatureKey key;
  key.name = RString("fuzz");
  key.key.Resize(20 + 128);
  for (int i = 0; i < key.key.Size(); ++i) key.key[i] = static_cast<uint8_t>(0xA5 ^ i);
  key.key[16] = 0x01;
  key.key[17] = 0x00;
  key.key[18] = 0x01;
  key.key[19] = 0x00;
  key.key[20] |= 1;
  key.key[key.key.Size() - 1] |= 0x80;
  return key;
}

struct FuzzServer : vorn::test::SimulatedServer {
  FuzzServer() : SimulatedServer("vorn_signature_answer_fuzz", 8) {
    server->Signatures()->SetOutput(&output);
    std::vector<SignatureKey> keys;
    keys.push_back(FuzzKey());
    server->Signatures()->Checks().Enable(std::move(keys));
  }
  QuietOutput output;
};

FuzzServer& Server() {
  static FuzzServer* const server = new FuzzServer;
  return *server;
}

std::string Text(const RString& text) {
  return text.CStr() ? text.CStr() : "";
}

std::vector<uint8_t> Bytes(const NetworkRawData& data) {
  return std::vector<uint8_t>(data.Data(), data.Data() + data.Size());
}

// The decoded answer's fields straight into the comparison rules.
void Compare(PlayerSignatureState& state, int32_t type, NetworkMessage& record) {
  SignatureAnswerFacts facts;
  if (type == DataSignatureAnswerMessage::kType) {
    DataSignatureAnswerMessage body;
    if (ReceiveNetworkBody(record, nullptr, body) >= 2) return;
    facts.fileName = Text(body.filename);
    facts.index = body.index;
    facts.version = body.version;
    facts.level = body.level;
    (body.version == 1 ? facts.dataHash : facts.levelHash) = Bytes(body.hash);
    state.CompareDataAnswer(facts, 1000);
  } else if (type == FileSignatureAnswerMessage::kType) {
    FileSignatureAnswerMessage body;
    if (ReceiveNetworkBody(record, nullptr, body) >= 2) return;
    facts.fileName = Text(body.fileName);
    facts.index = body.index;
    facts.version = body.version;
    facts.level = body.level;
    const std::vector<uint8_t> data = Bytes(body.dataToHash);
    if (data.size() > 20) {
      facts.dataHash.assign(data.begin(), data.begin() + 20);
      facts.prefix.assign(data.begin() + 20, data.end());
      facts.levelHash = facts.dataHash;
    }
    state.CompareFileAnswer(facts);
  }
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(signature_answer_fuzz, TestOneInput)(const uint8_t* data,
                                                                    size_t size) {
  if (size < 1) return 0;
  FuzzServer& fuzz = Server();
  NetworkServer& server = *fuzz.server;
  ServerSignatures& signatures = *server.Signatures();

  NetworkPlayerInfo* const sender = server.AddPlayer(kSender, "Sender");
  if (sender == nullptr) return 0;
  sender->clientState = kClientStates[(data[0] & 0x0F) % std::size(kClientStates)];
  PlayerIdentity identity;
  identity.dpnid = kSender;
  identity.playerid = 9;
  server.Identities().push_back(identity);
  PlayerSignatureState& state = signatures.Checks().State(kSender);
  if ((data[0] & 0x10) == 0) signatures.EnsureCollectionStarted(kSender);
  if ((data[0] & 0x20) != 0) state.CheckSignatureCount(30 + (data[0] >> 6));

  size_t at = 1;
  while (at + 4 <= size) {
    const uint8_t selector = data[at];
    const int32_t type = kTypes[(selector & 0x7F) % std::size(kTypes)];
    const size_t length =
        std::min<size_t>(size - at - 4, size_t{data[at + 1]} | size_t{data[at + 2]} << 8);
    const uint8_t seconds = data[at + 3];
    const uint8_t* bytes = data + at + 4;
    at += 4 + length;
    const NetworkMessageRef record = vorn::test::DecodeFuzzBody(type, bytes, length);
    if (!record) continue;
    if ((selector & 0x80) != 0) {
      Compare(state, type, *record);
    } else {
      server.OnMessage(kSender, *record, type);
    }
    if (type == ChatMessage::kType) {
      ChatMessage chat;
      if (ReceiveNetworkBody(*record, nullptr, chat) < 2 && chat.channel < 0) {
        const int32_t count = (kSender ^ chat.channel) & 0x7FFFFFFF;
        signatures.CheckBankCount(kSender, count);
      }
    }
    fuzz.clock.Advance(uint64_t{seconds} * 1000000);
    server.Hooks().signatureChecks();
  }

  for (const Ref<NetworkPlayerInfo>& player : server.Players()) {
    player->guaranteedQueue.Clear();
    player->nonGuaranteedQueue.Clear();
    player->guaranteedBytes = player->nonGuaranteedBytes = 0;
  }
  server.DisconnectPlayer(kSender, false);
  std::erase_if(server.Identities(),
                [](const PlayerIdentity& entry) { return entry.dpnid == kSender; });
  return 0;
}

}  // namespace signature_answer_fuzz
