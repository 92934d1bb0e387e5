// The client's answers to the server's signature checks, from banks that
// the test mounts and signs with its own key: what each answer carries,
// when it waits for the bank's content hash, when there is no answer, and,
// over loopback, a real server's collection of a client answering from its
// mounted banks with the key the server loaded from its key folder and sent
// it.
#include "network/manager/client_signatures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "banks/bank.h"
#include "banks/bank_registry.h"
#include "banks/hash_calculator.h"
#include "network/formats/network_message.h"
#include "network/manager/client_session.h"
#include "network/manager/format_registry.h"
#include "network/manager/network_client.h"
#include "network/messages/network_bodies.h"
#include "network/server/kick_off.h"
#include "network/server/network_server.h"
#include "network/server/server_connection_host.h"
#include "network/server/server_signatures.h"
#include "network/server/signature_checks.h"
#include "platform/path_resolver.h"
#include "tests/banks/bank_fixture.h"
#include "tests/banks/signature_fixture.h"
#include "tests/network/manager/recording_server_half.h"
#include "tests/network/server/support/loopback_server.h"
#include "tests/support/recording_frame_functions.h"
#include "tools/headless_client/headless_client.h"

namespace client_signature_answers_test {

using vorn::test::BankDataFolder;
using vorn::test::Bytes;
using vorn::test::TestSigningKey;
using vorn::test::ToBytes;

// Used both as the name inside the signature and key data and as part of the file names, as in
// "addons/bank0.pbo.answers.kvsign" and "Keys/answers.kvkey". The server's key, the client's
// accepted key and the banks' signatures must agree on it.
constexpr char kKeyName[] = "answers";

// The tests use three pairs of kind and level: (1, 0), (2, 0) and (2, 2), one for each signature
// in a signature file. A failure is recorded but does not stop the test, so the returned bytes may
// then be meaningless.
Bytes Hash(QFBank& bank, int kind, int level) {
  AutoArray<uint8_t> hash;
  EXPECT_TRUE(bank.GetSignatureHash(hash, kind, level));
  return ToBytes(hash);
}

Bytes BytesOf(const NetworkRawData& data) {
  return Bytes(data.Data(), data.Data() + data.Size());
}

// Banks "addons/bank<i>.pbo" with a stored hash, marked for the checks and
// listed; each signed (all three signatures) with `signer` under the key
// name of these tests, except the `unsignedBanks` (no signature) and the
// `strangerBanks` (signed by another key under another name).
class MountedBanks {
 public:
  static constexpr char kStrangerKeyName[] = "stranger";

  MountedBanks(int count, const TestSigningKey& signer, std::vector<int> unsignedBanks = {},
               std::vector<int> strangerBanks = {}) {
    const auto listed = [](const std::vector<int>& banks, int i) {
      return std::find(banks.begin(), banks.end(), i) != banks.end();
    };
    // Bank 1 becomes "addons/bank1" with the prefix "dz\bank1", so tests can name its files as
    // "dz\bank1\data.txt". Banks are listed in rising order, and the order of the answers and the
    // index in a file answer depend on that.
    for (int i = 0; i < count; ++i) {
      const std::string name = "addons/bank" + std::to_string(i);
      bank_writer::Bank image = vorn::test::ExtendedBank(
          {{"prefix", "dz\\bank" + std::to_string(i)}},
          {vorn::test::BankEntry("data.txt", "bank " + std::to_string(i) + " data"),
           vorn::test::BankEntry("config.cpp", "class Bank" + std::to_string(i) + " {};")});
      image.trailer = true;
      folder.WriteBank(name, image);
      Ref<QFBank> bank = folder.Open(name);
      bank->SetSignatureCheckMark(true);
      AddBank(bank.Get());
      banks.push_back(bank);
      // Skipped only after the bank has been marked and listed. An unsigned bank is therefore
      // still mounted and still asked about, which is what lets a collection report it.
      if (listed(unsignedBanks, i)) continue;
      const bool stranger = listed(strangerBanks, i);
      const TestSigningKey& key = stranger ? TestSigningKey::Other() : signer;
      const std::string keyName = stranger ? kStrangerKeyName : kKeyName;
      // Written after the bank is opened, because the hashes to sign are computed from the open
      // bank. The second signature covers Hash(2, 0) and the third Hash(2, 2); SignerOf picks
      // between these two by level.
      folder.WriteFile(name + ".pbo." + keyName + ".kvsign",
                       vorn::test::SignatureFileBytes(keyName, key.Blob(),
                                                      key.Sign(Hash(*bank, 1, 0)), true, 2,
                                                      key.Sign(Hash(*bank, 2, 0)),
                                                      key.Sign(Hash(*bank, 2, 2))));
    }
  }

  // Declared before the banks so that it is destroyed after them: the references below are
  // released while the folder still exists.
  BankDataFolder folder;
  std::vector<Ref<QFBank>> banks;
};

// Captures the record a body send fills, to hand it to the client.
class RecordCapture final : public NetworkBodyRecordSend {
 public:
  NetworkComponent* Component() override { return nullptr; }
  int32_t SendRecord(int32_t, NetworkMessage& record, int32_t type, uint32_t) override {
    // Takes a reference, so the record outlives the SendNetworkBody call that made it. A second
    // send replaces the first, which is why Deliver uses a new capture for each body. The 0
    // returned is what Deliver expects of a successful send.
    captured = NetworkMessageRef(&record);
    capturedType = type;
    return 0;
  }
  NetworkMessageRef captured;
  int32_t capturedType = 0;
};

class AnswersOwner final : public NetworkClientOwner {
 public:
  NetworkServerHalf* LocalServer() const override { return server; }
  int32_t VoiceCodecQuality() const override { return 0; }
  // Not owned. The fixture points it at its own server half before it makes the client.
  NetworkServerHalf* server = nullptr;
};

class ClientSignatureAnswersTest : public ::testing::Test {
 protected:
  // The formats are registered and the owner has its server before the client is made, since the
  // client is given the owner. The client has no real connection, so its state is set by hand.
  ClientSignatureAnswersTest() {
    RegisterFormats();
    server_.state = 6;
    owner_.server = &server_;
    client_ = std::make_unique<NetworkClient>(owner_, MakeUnconnectedClientSession());
    client_->SetClientState(client_state::kConnected);
  }

  ClientSignatures& Signatures() { return client_->Signatures(); }

  // Turns the body into a record first, so the client reads it through its normal message path and
  // not through a direct call. The ASSERT leaves only this function: a failure is recorded, but
  // the calling test runs on.
  void Deliver(NetworkSimpleObject& body) {
    RecordCapture capture;
    ASSERT_EQ(SendNetworkBody(capture, 2, &body, 0), 0);
    client_->DeliverFromServer(*capture.captured, capture.capturedType);
  }

  // Every answer needs an accepted key, so tests call this before asking for one. The key goes
  // through the same message a server would send, and its blob is that of the key that signs the
  // banks by default.
  void AcceptMainKey() {
    RString name(kKeyName);
    NetworkRawData content;
    for (uint8_t byte : TestSigningKey::Main().Blob()) content.Add(byte);
    AcceptedKeyMessage key(name, content);
    Deliver(key);
  }

  // The bodies of `type` the client sent, read as the server reads them.
  template <typename Body>
  std::vector<std::unique_ptr<Body>> Sent() {
    // Reads the whole delivery list on each call, so the results add up over a test: after one
    // level 0 and one level 2 file answer it returns two. A body that fails to decode is reported
    // but still returned, which keeps the count equal to what was sent.
    std::vector<std::unique_ptr<Body>> bodies;
    for (const auto& delivery : server_.delivered) {
      if (delivery.type != Body::kType) continue;
      auto body = std::make_unique<Body>();
      EXPECT_LT(ReceiveNetworkBody(*delivery.message, client_.get(), *body), 2);
      bodies.push_back(std::move(body));
    }
    return bodies;
  }

  // No answer and no report went to the server (the client's own state
  // messages may have).
  bool NothingAnswered() {
    return Sent<DataSignatureAnswerMessage>().empty() && Sent<FileSignatureAnswerMessage>().empty() &&
           Sent<HackedDataMessage>().empty();
  }

  // Runs the client's frames until its signature job is done.
  void FinishJobs() {
    // A level 2 answer is finished over several client frames. The limit of 100 turns a job that
    // never ends into a failed check instead of a test that hangs.
    for (int frame = 0; frame < 100 && client_->PendingSignatureRequests() > 0; ++frame)
      client_->OnSimulate();
    EXPECT_EQ(client_->PendingSignatureRequests(), 0u);
  }

  vorn::test::RecordingFrameFunctions log_;
  const ReportLinesWhileSilenced reportLines_;
  AnswersOwner owner_;
  vorn::test::RecordingServerHalf server_;
  // Declared last, so it is destroyed first: the client refers to the owner, and the owner points
  // to the server half, and both must outlive it.
  std::unique_ptr<NetworkClient> client_;
};

// The record of the answer's signer and the signature the level uses.
SignatureRecord SignerOf(const DataSignatureAnswerMessage& answer, int level) {
  // Rebuilds a signature record from the answer alone, as a receiver would have to. Level 2 puts
  // the signature in the third slot and other levels in the second, matching the hashes those
  // slots were signed over. The unused slots stay empty.
  SignatureRecord record;
  record.signer.name = answer.keyName;
  for (int i = 0; i < answer.keyContent.Size(); ++i) record.signer.key.Add(answer.keyContent[i]);
  record.version = answer.version;
  AutoArray<uint8_t>& signature = level == 2 ? record.signature3 : record.signature2;
  for (int i = 0; i < answer.signatureB.Size(); ++i) signature.Add(answer.signatureB[i]);
  return record;
}

TEST_F(ClientSignatureAnswersTest, AnAcceptedKeyIsKeptAndADataAnswerCarriesTheBanksSignedHash) {
  MountedBanks mounted(1, TestSigningKey::Main());
  QFBank& bank = *mounted.banks[0];
  // The same call on the same bank succeeds further down, so the accepted key is the only thing
  // that changes between the refusal and the answer.
  EXPECT_FALSE(Signatures().AnswerDataSignature(-1, 0, bank, 0)) << "no key is accepted yet";
  EXPECT_TRUE(NothingAnswered());

  AcceptMainKey();
  ASSERT_EQ(Signatures().AcceptedKeys().size(), 1u);
  EXPECT_STREQ(Signatures().AcceptedKeys()[0].name.CStr(), kKeyName);

  ASSERT_TRUE(Signatures().AnswerDataSignature(-1, 0, bank, 0));
  const std::vector<std::unique_ptr<DataSignatureAnswerMessage>> answers = Sent<DataSignatureAnswerMessage>();
  ASSERT_EQ(answers.size(), 1u);
  const DataSignatureAnswerMessage& answer = *answers[0];
  EXPECT_EQ(answer.index, -1);
  EXPECT_EQ(answer.level, 0);
  EXPECT_EQ(answer.version, 2);
  EXPECT_STREQ(answer.filename.CStr(), bank.GetOpenName().CStr());
  EXPECT_STREQ(answer.keyName.CStr(), kKeyName);
  // Checked twice: against the bank's own hash, and then by verifying the signature in the answer
  // over that hash. The first shows that the right hash was sent, the second that the key and
  // signature sent with it belong together.
  EXPECT_EQ(BytesOf(answer.hash), Hash(bank, 2, 0));
  AutoArray<uint8_t> hash;
  for (uint8_t byte : BytesOf(answer.hash)) hash.Add(byte);
  EXPECT_TRUE(VerifySignatureHash(hash, SignerOf(answer, 0), 0));
}

TEST_F(ClientSignatureAnswersTest, BanksWithoutAnAnswerSendNothing) {
  MountedBanks mine(1, TestSigningKey::Main());
  AcceptMainKey();
  // Loose files replace an entry of the bank: its signature no longer
  // vouches for what is read.
  QFBank& patched = *mine.banks[0];
  mine.folder.WriteFile("dz/bank0/data.txt", "replaced");
  patched.PatchFromDisk(patched.GetPrefix(), "");
  // The bank is signed by the accepted key, so the patch must be the one reason for having no
  // answer. If the loose file did not match the bank's prefix, this check would say so before the
  // refusal is tested.
  ASSERT_TRUE(patched.IsPatched());
  EXPECT_FALSE(Signatures().AnswerDataSignature(-1, 0, patched, 0));
  EXPECT_TRUE(NothingAnswered());
}

TEST_F(ClientSignatureAnswersTest, ABankSignedOnlyByAKeyTheServerDoesNotAcceptHasNoAnswer) {
  // The second key is passed as the normal signer, so its signature files carry the same key name
  // as the accepted key but other key bytes. The refusal shows that a matching name is not enough.
  MountedBanks other(1, TestSigningKey::Other());
  AcceptMainKey();
  EXPECT_FALSE(Signatures().AnswerDataSignature(3, 0, *other.banks[0], 0));
  EXPECT_FALSE(Signatures().AnswerFileSignature(0, 0, "dz\\bank0\\data.txt"));
  EXPECT_TRUE(NothingAnswered());
}

TEST_F(ClientSignatureAnswersTest, ALevelTwoDataAnswerWaitsForTheContentHash) {
  MountedBanks mounted(2, TestSigningKey::Main());
  AcceptMainKey();
  QFBank& bank = *mounted.banks[1];
  // True here means that the request was taken on, not that an answer was sent. Nothing has gone
  // out yet and one request is pending; the answer appears only after the client's frames have
  // computed the content hash.
  ASSERT_TRUE(Signatures().AnswerDataSignature(-2, 2, bank, 1));
  EXPECT_TRUE(Sent<DataSignatureAnswerMessage>().empty());
  EXPECT_EQ(client_->PendingSignatureRequests(), 1u);
  FinishJobs();
  const std::vector<std::unique_ptr<DataSignatureAnswerMessage>> answers = Sent<DataSignatureAnswerMessage>();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0]->level, 2);
  EXPECT_EQ(BytesOf(answers[0]->hash), Hash(bank, 2, 2));
  AutoArray<uint8_t> hash;
  for (uint8_t byte : BytesOf(answers[0]->hash)) hash.Add(byte);
  EXPECT_TRUE(VerifySignatureHash(hash, SignerOf(*answers[0], 2), 2));
  EXPECT_TRUE(Sent<HackedDataMessage>().empty());
}

TEST_F(ClientSignatureAnswersTest, AFileAnswerCarriesTheHashedPartsAndTheMarkedBankIndex) {
  MountedBanks mounted(2, TestSigningKey::Main());
  AcceptMainKey();
  QFBank& bank = *mounted.banks[1];
  AutoArray<uint8_t> stored;
  AutoArray<uint8_t> names;
  AutoArray<uint8_t> content;
  ASSERT_TRUE(bank.ReadStoredHash(stored));
  ASSERT_TRUE(bank.HashFileNames(names));
  ASSERT_TRUE(bank.HashContent(content));
  const std::string prefix = bank.GetPrefix().CStr();
  // Joins a hash, the hash of the file names and the prefix without its ending zero. Level 0
  // starts with the stored hash and level 2 with the computed content hash. The SHA-1 of the level
  // 2 bytes equals Hash(bank, 2, 2), so a receiver can work out the signed hash itself.
  const auto joined = [&](const AutoArray<uint8_t>& first) {
    Bytes all = ToBytes(first);
    const Bytes namesBytes = ToBytes(names);
    all.insert(all.end(), namesBytes.begin(), namesBytes.end());
    all.insert(all.end(), prefix.begin(), prefix.end());
    return all;
  };

  ASSERT_TRUE(Signatures().AnswerFileSignature(1, 0, "dz\\bank1\\data.txt"));
  std::vector<std::unique_ptr<FileSignatureAnswerMessage>> answers = Sent<FileSignatureAnswerMessage>();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_STREQ(answers[0]->fileName.CStr(), "dz\\bank1\\data.txt");
  EXPECT_EQ(answers[0]->index, 1) << "two marked banks up to this one, less one";
  EXPECT_EQ(BytesOf(answers[0]->dataToHash), joined(stored));
  EXPECT_TRUE(log_.Contains(vorn::test::Slot::LstF, "FileSignatureCheck: send OK"));

  ASSERT_TRUE(Signatures().AnswerFileSignature(1, 2, "dz\\bank1\\config.cpp"));
  EXPECT_TRUE(log_.Contains(vorn::test::Slot::LstF, "send level 2 response OK"));
  // The log already says that the level 2 response is OK, yet the count is still the one level 0
  // answer. The second answer comes once the job has run.
  EXPECT_EQ(Sent<FileSignatureAnswerMessage>().size(), 1u);
  FinishJobs();
  answers = Sent<FileSignatureAnswerMessage>();
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[1]->level, 2);
  EXPECT_EQ(BytesOf(answers[1]->dataToHash), joined(content));
  EXPECT_EQ(vorn::test::Sha1Of(std::string(answers[1]->dataToHash.Data(),
                                           answers[1]->dataToHash.Data() +
                                               answers[1]->dataToHash.Size())),
            Hash(bank, 2, 2));
}

TEST_F(ClientSignatureAnswersTest, ACollectionAnswersEveryBankReportsTheUnsignedAndCountsThem) {
  MountedBanks mounted(3, TestSigningKey::Main(), {1});
  AcceptMainKey();
  DataSignatureAskMessage ask;
  ask.index = ClientSignatures::kCollectionIndex;
  ask.level = 0;
  Deliver(ask);

  const std::vector<std::unique_ptr<DataSignatureAnswerMessage>> answers = Sent<DataSignatureAnswerMessage>();
  // Bank 1 is unsigned and gets no answer, so its place is taken by the closing message. That
  // message also names a bank, chosen by kCollectionEnd modulo the three listed banks.
  ASSERT_EQ(answers.size(), 3u) << "banks 0 and 2, then the end of the collection";
  EXPECT_STREQ(answers[0]->filename.CStr(), mounted.banks[0]->GetOpenName().CStr());
  EXPECT_STREQ(answers[1]->filename.CStr(), mounted.banks[2]->GetOpenName().CStr());
  EXPECT_EQ(answers[2]->index, ClientSignatures::kCollectionEnd);
  EXPECT_STREQ(answers[2]->filename.CStr(),
               mounted.banks[ClientSignatures::kCollectionEnd % 3]->GetOpenName().CStr());

  const std::vector<std::unique_ptr<HackedDataMessage>> hacked = Sent<HackedDataMessage>();
  ASSERT_EQ(hacked.size(), 1u);
  EXPECT_EQ(hacked[0]->type, 0);
  EXPECT_STREQ(hacked[0]->filename.CStr(), mounted.banks[1]->GetOpenName().CStr());

  const std::vector<std::unique_ptr<ChatMessage>> chats = Sent<ChatMessage>();
  ASSERT_EQ(chats.size(), 1u);
  // The channel hides a number: 3 is combined with the player id by exclusive or, and the top bit
  // is set. Player 5 would give 3 ^ 5 = 6, so 0x80000006. The top bit makes the signed channel
  // negative, apart from ordinary channels such as 0 or 3, so the comparison is made unsigned.
  EXPECT_EQ(static_cast<uint32_t>(chats[0]->channel),
            (3u ^ static_cast<uint32_t>(client_->OwnPlayerId())) | 0x80000000u);
  EXPECT_STREQ(chats[0]->text.CStr(), "2");
}

TEST_F(ClientSignatureAnswersTest, AFileCheckOutsideEveryBankIsReportedAsHackedData) {
  MountedBanks mounted(1, TestSigningKey::Main());
  AcceptMainKey();
  // Sent as a message and not asked through Signatures(), so that the handling of the request is
  // tested as well, including the report. That report has type 1 for a file, where an unanswered
  // bank in a collection has type 0.
  FileSignatureAskMessage ask;
  ask.file = "elsewhere\\file.txt";
  ask.level = 0;
  Deliver(ask);
  EXPECT_TRUE(Sent<FileSignatureAnswerMessage>().empty());
  const std::vector<std::unique_ptr<HackedDataMessage>> hacked = Sent<HackedDataMessage>();
  ASSERT_EQ(hacked.size(), 1u);
  EXPECT_EQ(hacked[0]->type, 1);
  EXPECT_STREQ(hacked[0]->filename.CStr(), "elsewhere\\file.txt");
  EXPECT_TRUE(log_.Contains(vorn::test::Slot::LstF, "respond file not found in bank"));
}

// ---- over loopback ----

// Creates the server with the test's folder as its data folder, holding
// the one key it accepts, "Keys\\<name>.kvkey". The server reads its keys
// while it is made; the disk paths are put back afterwards.
bool CreateWithKey(vorn::test::LoopbackServer& loop, const std::string& name,
                   const TestSigningKey& key) {
  // The key file must exist before Create, which is when the keys are read. The disk roots are
  // process-wide, so they are copied first and put back whether or not Create succeeded; otherwise
  // later tests would look for files in this folder.
  loop.Dir().Write("Keys/" + name + ".kvkey", vorn::test::KeyFileBytes(name, key.Blob()));
  const std::vector<std::string> roots = platform::DiskPaths().Roots();
  platform::DiskPaths().SetRoots({loop.Dir().Path().string()});
  const bool created = loop.Create();
  platform::DiskPaths().SetRoots(roots);
  return created;
}

class SignatureAnswersLoopbackTest : public ::testing::Test {
 protected:
  static vorn::test::LoopbackServerOptions Options() {
    vorn::test::LoopbackServerOptions options;
    options.computerName = "answers-machine";
    options.config = "verifySignatures = 2;\nallowUnauthenticatedPlayers = 1;\n";
    options.tickets = vorn::test::LoopbackTickets::ServerStandIn;
    return options;
  }
};

// The server accepts the one key in its key folder and sends it to each
// client as it joins; the client keeps it and answers the collection with
// the signatures made by it. A bank signed by a key the server does not
// know, or not signed at all, has no answer the server accepts.
TEST_F(SignatureAnswersLoopbackTest, AClientAnswersWithTheKeyTheServerSentIt) {
  // One bad bank among thirty is enough to be kicked, whether it carries an unknown key or no
  // signature. Bank 7 lies inside the run, so good banks are answered both before and after it.
  struct Case {
    const char* name;
    std::vector<int> unsignedBanks;
    std::vector<int> strangerBanks;
    bool kicked;
  } cases[] = {
      {"every bank signed by the server's key", {}, {}, false},
      {"one bank signed by an unknown key", {}, {7}, true},
      {"one bank unsigned", {7}, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each case, so that no kick or collected state carries over from the one
    // before.
    vorn::test::LoopbackServer loop(Options());
    ASSERT_TRUE(CreateWithKey(loop, kKeyName, TestSigningKey::Main()));
    SignatureChecks& checks = loop.Server().Signatures()->Checks();
    ASSERT_EQ(checks.AcceptedKeys().size(), 1u) << "the key of the server's key folder";
    // Mounted once the server has read its configuration: the bank folder
    // confines the disk paths to itself.
    MountedBanks mounted(30, TestSigningKey::Main(), c.unsignedBanks, c.strangerBanks);

    HeadlessClientOptions options;
    options.name = "Answerer";
    options.idText = "76561198000000777";
    HeadlessClient& client = loop.Connect(std::move(options), [](HeadlessClient&) {});
    ASSERT_NE(client.Client(), nullptr);
    const int32_t player = client.Client()->OwnPlayerId();
    ASSERT_TRUE(loop.PumpUntil([&] {
      // Not collecting is also true before a collection begins, so the entries must be non-empty
      // as well for it to count as ended. A kick can come before that point, and without the
      // second condition the wait would then run out.
      const PlayerSignatureState* state = checks.FindState(player);
      const bool ended = state != nullptr && !state->Entries().empty() && !state->Collecting();
      return ended || loop.Server().Connections()->Kicks().IsKicked(player);
    }));

    // Checked in the kicked cases too: the client received and kept the right key, so the kick
    // comes from the banks and not from a missing key.
    const std::vector<SignatureKey>& kept = client.Client()->Signatures().AcceptedKeys();
    ASSERT_EQ(kept.size(), 1u) << "the server sends the key it accepts";
    EXPECT_STREQ(kept[0].name.CStr(), kKeyName);
    EXPECT_EQ(ToBytes(kept[0].key), TestSigningKey::Main().Blob());
    EXPECT_EQ(loop.Server().Connections()->Kicks().IsKicked(player), c.kicked);
    // The state may be read only here. Without a kick the wait ended on a state that exists and
    // has entries, while a kicked player may have none to find. One entry is expected for each of
    // the thirty banks.
    if (!c.kicked) {
      EXPECT_EQ(checks.FindState(player)->Entries().size(), 30u);
    }
    // Neither the client nor the list of kept keys, which refers into it, may be used after
    // Forget.
    client.Disconnect();
    loop.Forget(client);
  }
}

}  // namespace client_signature_answers_test
