// The server's data and file signature checks: the collection, the answers
// verified with the server's own accepted key and compared with what was
// collected, the time-outs, the bank count and the client's reports.
#include "network/server/signature_checks.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "network/formats/network_message.h"
#include "network/manager/network_client.h"
#include "network/messages/network_bodies.h"
#include "network/messages/player_identity.h"
#include "network/server/check_file_picker.h"
#include "network/server/network_server.h"
#include "network/server/server_signatures.h"
#include "network/server/signature_state.h"
#include "tests/banks/signature_fixture.h"
#include "tests/network/server/support/simulated_server.h"
#include "tests/support/recording_frame_functions.h"

namespace signature_checks_test {

using vorn::test::Bytes;
using vorn::test::Sha1Of;
using vorn::test::Slot;
using vorn::test::TestSigningKey;

constexpr int32_t kPlayer = 3;
constexpr char kKeyName[] = "sigtest";

NetworkRawData Raw(const Bytes& bytes) {
  NetworkRawData data;
  data.Resize(static_cast<int>(bytes.size()));
  for (size_t i = 0; i < bytes.size(); ++i) data[static_cast<int>(i)] = bytes[i];
  return data;
}

// What a bank's file answer hashes: its stored hash, its names' hash and
// its prefix.
std::string BankData(const std::string& prefix) {
  const Bytes stored = Sha1Of("stored " + prefix);
  const Bytes names = Sha1Of("names " + prefix);
  return std::string(stored.begin(), stored.end()) + std::string(names.begin(), names.end()) +
         prefix;
}

// "bankN.pbo" serves the prefix "dz\\bankN".
std::string PrefixOf(const std::string& file) {
  return "dz\\" + file.substr(0, file.find('.'));
}

// The level-0 hash covers the bank's data; the level-2 one stands apart.
Bytes HashOf(const std::string& file, int32_t level) {
  return level == 2 ? Sha1Of(file + "#2") : Sha1Of(BankData(PrefixOf(file)));
}

struct SigAnswer {
  explicit SigAnswer(std::string name) : file(std::move(name)) {}
  SigAnswer& Index(int32_t value) {
    index = value;
    return *this;
  }
  SigAnswer& Version(int32_t value) {
    version = value;
    return *this;
  }
  SigAnswer& Level(int32_t value) {
    level = value;
    return *this;
  }
  SigAnswer& Hash(Bytes value) {
    hash = std::move(value);
    return *this;
  }
  SigAnswer& SignedBy(const TestSigningKey& key) {
    signer = &key;
    return *this;
  }
  SigAnswer& Presents(const TestSigningKey& key) {
    presented = &key;
    return *this;
  }
  SigAnswer& KeyName(std::string value) {
    keyName = std::move(value);
    return *this;
  }

  std::string file;
  int32_t index = -2;
  int32_t version = 2;
  int32_t level = 0;
  // Empty: the file's own hash for the level.
  Bytes hash;
  const TestSigningKey* signer = &TestSigningKey::Main();
  const TestSigningKey* presented = &TestSigningKey::Main();
  std::string keyName = kKeyName;
};

void Fill(DataSignatureAnswerMessage& answer, const SigAnswer& a) {
  answer.index = a.index;
  answer.filename = RString(a.file.c_str());
  answer.keyName = RString(a.keyName.c_str());
  answer.keyContent = Raw(a.presented->Blob());
  answer.version = a.version;
  answer.level = a.level;
  const Bytes hash = a.hash.empty() ? HashOf(a.file, a.level) : a.hash;
  answer.hash = Raw(hash);
  const NetworkRawData signature = Raw(a.signer->Sign(hash));
  (a.version == 1 ? answer.signatureA : answer.signatureB) = signature;
  answer.signatureC = signature;
}

// A file answer for a bank: stored hash, names hash, prefix.
void Fill(FileSignatureAnswerMessage& answer, const std::string& file, const std::string& prefix,
          int32_t index, int32_t level) {
  answer.fileName = RString(file.c_str());
  answer.keyName = RString(kKeyName);
  answer.keyContent = Raw(TestSigningKey::Main().Blob());
  const std::string data = BankData(prefix);
  answer.dataToHash = Raw(Bytes(data.begin(), data.end()));
  answer.version = 2;
  answer.level = level;
  answer.index = index;
  answer.signatureB = Raw(TestSigningKey::Main().Sign(Sha1Of(data)));
}

class RecordingSignatureOutput final : public SignatureCheckOutput {
 public:
  void Send(int32_t player, NetworkSimpleObject& body) override {
    sent.push_back({player, body.GetNMType(-1)});
    if (auto* ask = dynamic_cast<DataSignatureAskMessage*>(&body)) dataAsks.push_back(ask->index);
  }
  void Announce(const std::string& text) override { announced.push_back(text); }
  void Kick(int32_t player, int32_t reason) override { kicks.push_back({player, reason}); }
  std::string Localized(const char*) override { return {}; }

  bool Announced(const std::string& fragment) const {
    for (const std::string& line : announced) {
      if (line.find(fragment) != std::string::npos) return true;
    }
    return false;
  }

  std::vector<std::pair<int32_t, int32_t>> sent;
  std::vector<int32_t> dataAsks;
  std::vector<std::string> announced;
  std::vector<std::pair<int32_t, int32_t>> kicks;
};

// Answers the server's events with a fixed verdict.
class VerdictScripts final : public IServerScripts {
 public:
  std::string Run(std::string_view, const std::vector<ServerEventValue>&) override {
    ++runs;
    return verdict;
  }
  std::string verdict = "false";
  int runs = 0;
};

class SignatureChecksTest : public ::testing::Test {
 protected:
  SignatureChecksTest()
      : sim_("vorn_signature_checks", 8,
             [this](ServerEnvironment& environment) { environment.services.scripts = &scripts_; }) {
    Signatures().SetOutput(&output_);
    std::vector<SignatureKey> keys;
    keys.push_back(TestSigningKey::Main().Key(kKeyName));
    Checks().Enable(std::move(keys));
    Join(kPlayer, "Alice");
  }

  NetworkServer& Server() { return *sim_.server; }
  ServerSignatures& Signatures() { return *Server().Signatures(); }
  SignatureChecks& Checks() { return Signatures().Checks(); }
  PlayerSignatureState& State() { return Checks().State(kPlayer); }

  void Join(int32_t player, const std::string& name) {
    Server().AddPlayer(player, name);
    PlayerIdentity identity;
    identity.dpnid = player;
    identity.playerid = player + 10;
    identity.name = RString(name.c_str());
    Server().Identities().push_back(identity);
    Signatures().EnsureCollectionStarted(player);
  }
  void SetClientState(int32_t state) { Server().FindPlayerInfo(kPlayer)->clientState = state; }
  void AdvanceMs(uint64_t ms) { sim_.clock.Advance(ms * 1000); }
  void Frame() { Server().Hooks().signatureChecks(); }

  void Answer(const SigAnswer& answer, int32_t player = kPlayer) {
    DataSignatureAnswerMessage body;
    Fill(body, answer);
    Checks().OnDataSignatureAnswer(player, body);
  }
  void AnswerFile(const std::string& file, const std::string& prefix, int32_t index) {
    FileSignatureAnswerMessage body;
    Fill(body, file, prefix, index, 0);
    Checks().OnFileSignatureAnswer(kPlayer, body);
  }
  // A collection of `count` good signatures, then its end.
  void Collect(int count) {
    for (int i = 0; i < count; ++i) Answer(SigAnswer("bank" + std::to_string(i) + ".pbo"));
    Answer(SigAnswer("bank" + std::to_string(kCollectionEndIndex % count) + ".pbo")
               .Index(kCollectionEndIndex));
  }
  bool Kicked(int32_t reason = 2) const {
    for (const auto& kick : output_.kicks) {
      if (kick.first == kPlayer && kick.second == reason) return true;
    }
    return false;
  }

  vorn::test::RecordingFrameFunctions log_;
  const ReportLinesWhileSilenced reportLines_;
  VerdictScripts scripts_;
  vorn::test::SimulatedServer sim_;
  RecordingSignatureOutput output_;
};

TEST_F(SignatureChecksTest, ThirtyGoodSignaturesPassTheCollectionAndTwentyNineDoNot) {
  State().CheckSignatureCount(30);
  Collect(30);
  EXPECT_TRUE(output_.kicks.empty()) << (output_.announced.empty() ? "" : output_.announced.back());
  EXPECT_FALSE(State().Collecting());
  EXPECT_EQ(State().Entries().size(), 30u);

  Join(4, "Bob");
  for (int i = 0; i < 29; ++i) Answer(SigAnswer("bank" + std::to_string(i) + ".pbo"), 4);
  Answer(SigAnswer("bank0.pbo").Index(kCollectionEndIndex), 4);
  EXPECT_TRUE(output_.Announced("wrong signature for file bank0.pbo"));
  EXPECT_TRUE(output_.Announced("DSA AddHash, level=0 (MinSigCount)"));
  ASSERT_EQ(output_.kicks.size(), 1u);
  EXPECT_EQ(output_.kicks[0], std::make_pair(4, 2));
}

TEST_F(SignatureChecksTest, WrongAnswersAreReportedWithTheirReason) {
  const TestSigningKey& other = TestSigningKey::Other();
  struct Case {
    const char* name;
    std::vector<SigAnswer> answers;
    const char* detail;
  } cases[] = {
      {"same file twice",
       {SigAnswer("a.pbo"), SigAnswer("a.pbo").Hash(Sha1Of("other"))},
       "DSA AddHash, level=0 (Duplo-SameFile)"},
      {"same signature twice",
       {SigAnswer("a.pbo"), SigAnswer("b.pbo").Hash(HashOf("a.pbo", 0))},
       "(Duplo-SameSig)"},
      {"index never asked", {SigAnswer("a.pbo").Index(7)}, "DSA Not Pending"},
      {"version 1 where 2 is required",
       {SigAnswer("a.pbo").Version(1)},
       "DSA insufficient ver=1 ix=-2, level=0"},
      {"signed by another key", {SigAnswer("a.pbo").SignedBy(other)}, "DSA failed ix=-2, level=0"},
      {"another key's content under the accepted name",
       {SigAnswer("a.pbo").SignedBy(other).Presents(other)},
       "DSA failed"},
      {"a key the server does not know", {SigAnswer("a.pbo").KeyName("elsewhere")}, "DSA failed"},
      {"a level above 2", {SigAnswer("a.pbo").Level(3)}, "DSA AddHash, level=3 ()"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    output_ = RecordingSignatureOutput();
    Checks().DropPlayer(kPlayer);
    Checks().StartCollection(kPlayer);
    for (const SigAnswer& answer : c.answers) Answer(answer);
    EXPECT_TRUE(output_.Announced(c.detail))
        << (output_.announced.empty() ? "" : output_.announced.back());
    EXPECT_TRUE(Kicked());
  }
}

TEST_F(SignatureChecksTest, AnAnswerFindsTheAcceptedKeyWithItsNameAndContent) {
  // Two accepted keys under one name, as two key folders may hold them.
  std::vector<SignatureKey> keys;
  keys.push_back(TestSigningKey::Main().Key(kKeyName));
  keys.push_back(TestSigningKey::Other().Key(kKeyName));
  Checks().Enable(std::move(keys));
  Checks().DropPlayer(kPlayer);
  Checks().StartCollection(kPlayer);
  const TestSigningKey& other = TestSigningKey::Other();
  Answer(SigAnswer("a.pbo"));
  Answer(SigAnswer("b.pbo").SignedBy(other).Presents(other));
  EXPECT_TRUE(output_.kicks.empty()) << (output_.announced.empty() ? "" : output_.announced.back());
  EXPECT_EQ(State().Entries().size(), 2u);

  // The content must still be the one that signed.
  Answer(SigAnswer("c.pbo").SignedBy(other).Presents(TestSigningKey::Main()));
  EXPECT_TRUE(output_.Announced("DSA failed"));
  EXPECT_TRUE(Kicked());
}

TEST_F(SignatureChecksTest, AnswersAfterTheCollectionAreComparedWithIt) {
  State().CheckSignatureCount(30);
  Collect(30);
  ASSERT_TRUE(output_.kicks.empty());
  struct Case {
    const char* name;
    SigAnswer answer;
    bool ask;
    const char* detail;  // null: accepted
  } cases[] = {
      {"the asked bank", SigAnswer("bank1.pbo").Index(31), true, nullptr},
      {"a first level-2 hash is stored", SigAnswer("bank2.pbo").Index(32).Level(2), true, nullptr},
      {"a different level-2 hash later",
       SigAnswer("bank2.pbo").Index(32).Level(2).Hash(Sha1Of("x")), true, "(DiffLev2Hash)"},
      {"another bank at the index", SigAnswer("bank4.pbo").Index(33), true, "(Ix&File)"},
      {"by name, not collected", SigAnswer("new.pbo").Index(-1), false, "(SigNotFound(-1))"},
      {"by name, a different hash", SigAnswer("bank5.pbo").Index(-1).Hash(Sha1Of("y")), false,
       "(DiffLev0Hash)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    output_ = RecordingSignatureOutput();
    if (c.ask) Checks().AskDataSignature(kPlayer, c.answer.index, c.answer.level);
    Answer(c.answer);
    if (c.detail == nullptr) {
      EXPECT_TRUE(output_.kicks.empty()) << output_.announced.back();
    } else {
      EXPECT_TRUE(output_.Announced(c.detail))
          << (output_.announced.empty() ? "" : output_.announced.back());
      EXPECT_TRUE(Kicked());
    }
  }
}

TEST_F(SignatureChecksTest, FileAnswersMustNameTheBankTheServerExpects) {
  State().CheckSignatureCount(30);
  Collect(30);
  SetClientState(client_state::kPlaying);

  Checks().AskFileSignature(kPlayer, "dz\\bank3\\model.p3d", "DZ\\Bank3", 0);
  AnswerFile("dz\\bank3\\model.p3d", "dz\\bank3", 3);
  EXPECT_TRUE(output_.kicks.empty()) << output_.announced.back();
  EXPECT_EQ(State().Entries()[3].bankPrefix, "dz\\bank3");

  // The same entry now claims another bank.
  Checks().AskFileSignature(kPlayer, "dz\\bank4\\x.p3d", "dz\\bank4", 0);
  AnswerFile("dz\\bank4\\x.p3d", "dz\\bank4", 3);
  EXPECT_TRUE(output_.Announced("(DiffPrefix(dz\\bank3,dz\\bank4))"));
  EXPECT_TRUE(Kicked());

  output_ = RecordingSignatureOutput();
  Checks().AskFileSignature(kPlayer, "dz\\bank5\\a.ogg", "dz\\bank5", 0);
  AnswerFile("dz\\bank5\\a.ogg", "dz\\fake", 5);
  EXPECT_TRUE(output_.Announced("FSA dz\\fake!=dz\\bank5"));

  output_ = RecordingSignatureOutput();
  AnswerFile("never\\asked.p3d", "never", 1);
  EXPECT_TRUE(output_.Announced("FSA Not Pending"));
}

TEST_F(SignatureChecksTest, AnUnansweredCheckTimesOutAfterNinetySecondsButNotWhileLoading) {
  State().CheckSignatureCount(30);
  Collect(30);
  SetClientState(client_state::kPlaying);
  Checks().AskDataSignature(kPlayer, 5, 0);
  Checks().AskDataSignature(kPlayer, 6, 0);

  // A minute of loading moves both expiries by that minute.
  AdvanceMs(30000);
  SetClientState(client_state::kPlayerAssigned);
  Frame();
  AdvanceMs(60000);
  Frame();
  SetClientState(client_state::kPlaying);
  Frame();
  EXPECT_TRUE(output_.kicks.empty());
  AdvanceMs(59000);
  Frame();
  EXPECT_TRUE(output_.kicks.empty());

  AdvanceMs(1000);
  Frame();
  const std::vector<std::string> lines = log_.Texts(Slot::LstF);
  std::vector<std::string> timedOut;
  for (const std::string& line : lines) {
    if (line.rfind("PendingDataCheck: ", 0) == 0) timedOut.push_back(line);
  }
  ASSERT_EQ(timedOut.size(), 2u);
  EXPECT_NE(timedOut[0].find("SCh Timeout (cs=10,ss=1,name=Alice,#=30,0) - ix=5"),
            std::string::npos)
      << timedOut[0];
  EXPECT_NE(timedOut[1].find(" - ix=5 - ix=6"), std::string::npos) << timedOut[1];
  EXPECT_TRUE(output_.Announced("Signature check timed out for player Alice"));
  EXPECT_TRUE(Kicked());
}

TEST_F(SignatureChecksTest, APlayerWithoutABankCountHasTenSecondsAfterPlaying) {
  SetClientState(client_state::kPlaying);
  State().CheckSignatureCount(30);
  Collect(30);
  Join(4, "Bob");
  Server().FindPlayerInfo(4)->clientState = client_state::kPlaying;
  Frame();
  AdvanceMs(9999);
  Frame();
  EXPECT_TRUE(output_.kicks.empty());
  AdvanceMs(1);
  Frame();
  ASSERT_EQ(output_.kicks.size(), 1u);
  EXPECT_EQ(output_.kicks[0], std::make_pair(4, 2));
}

TEST_F(SignatureChecksTest, TheBankCountChatPassesWhenItMatchesAndFailsWhenItChanges) {
  Join(4, "Bob");
  Server().FindPlayerInfo(4)->clientState = client_state::kPlaying;
  Frame();
  EXPECT_NE(Checks().State(4).CollectionDeadline(), 0u);
  EXPECT_TRUE(Signatures().CheckBankCount(4, 31));
  EXPECT_EQ(Checks().State(4).CollectionDeadline(), 0u);
  EXPECT_TRUE(Signatures().CheckBankCount(4, 31));
  EXPECT_FALSE(Signatures().CheckBankCount(4, 32));
  // A sender without a record is left alone.
  EXPECT_TRUE(Signatures().CheckBankCount(99, 31));
}

TEST_F(SignatureChecksTest, ACollectionEndingShortOfTheAnnouncedCountFails) {
  State().CheckSignatureCount(31);
  Collect(30);
  EXPECT_TRUE(Kicked());
}

TEST_F(SignatureChecksTest, HackedDataKeepsThePlayerOnlyOnATrueVerdict) {
  Server().SetServerEventText(ServerScriptEvent::OnHackedData, "verdict");
  Server().SetServerEventText(ServerScriptEvent::OnUnsignedData, "verdict");
  struct Case {
    int32_t type;
    const char* verdict;
    bool kicked;
  } cases[] = {
      {1, "true", false}, {0, "TRUE", false}, {1, "false", true}, {0, "", true}, {5, "true", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    output_ = RecordingSignatureOutput();
    scripts_.verdict = c.verdict;
    Checks().OnHackedData(kPlayer, c.type, "x.pbo");
    EXPECT_EQ(Kicked(), c.kicked);
  }
  log_.Clear();
  Checks().OnHackedData(kPlayer, 1, "evil\n\x1b[31m" + std::string(300, 'a'));
  const std::vector<std::string> lines = log_.Texts(Slot::LstF);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "FileSignatureCheck: OnHackedData from player: 3 filename: evil[31m" +
                          std::string(128 - 8, 'a'));
}

TEST_F(SignatureChecksTest, AnnouncementsCarryTheCleanedNameAndOverlongNamesFail) {
  Answer(SigAnswer("bad\r\nname" + std::string(250, 'b')));
  ASSERT_FALSE(output_.announced.empty());
  EXPECT_EQ(output_.announced[0],
            "Player Alice: wrong signature for file badname" + std::string(128 - 7, 'b'));
  EXPECT_TRUE(Kicked());

  output_ = RecordingSignatureOutput();
  Checks().StartCollection(kPlayer);
  Answer(SigAnswer(std::string(256, 'n')));
  EXPECT_TRUE(output_.kicks.empty());
}

TEST_F(SignatureChecksTest, ACollectionPastItsCapFailsAndPendingChecksAreCapped) {
  PlayerSignatureState state;
  state.StartCollection();
  SignatureAnswerFacts facts;
  facts.version = 2;
  facts.index = -2;
  for (size_t i = 0; i < kMaxCollectedSignatures; ++i) {
    facts.fileName = "b" + std::to_string(i);
    facts.levelHash = {uint8_t(i), uint8_t(i >> 8), 7};
    ASSERT_TRUE(state.CompareDataAnswer(facts, 0)) << i << state.Reason();
  }
  facts.fileName = "one too many";
  facts.levelHash = {1, 2, 3, 4};
  EXPECT_FALSE(state.CompareDataAnswer(facts, 0));
  EXPECT_EQ(state.Reason(), "MaxSigCount");
  EXPECT_FALSE(state.Collecting());

  for (int32_t i = 0; i < 80; ++i) Checks().AskDataSignature(kPlayer, 100 + i, 0);
  EXPECT_EQ(State().PendingData().size() + State().PendingFiles().size(),
            kMaxPendingSignatureChecks);
  EXPECT_EQ(output_.dataAsks.size(),
            kMaxPendingSignatureChecks - 1);  // the collection's end is one
}

TEST_F(SignatureChecksTest, RegularChecksAskForABankByIndexWhileNoFileCanBePicked) {
  State().CheckSignatureCount(30);
  Collect(30);
  SetClientState(client_state::kPlaying);
  // The first regular check comes 40 to 80 s after the record was made.
  AdvanceMs(80000);
  Frame();
  ASSERT_EQ(output_.dataAsks.size(), 1u);
  EXPECT_GE(output_.dataAsks[0], 0);
  EXPECT_LT(output_.dataAsks[0], 32768);
  // The next one comes 4 to 11 s later.
  AdvanceMs(3999);
  Frame();
  EXPECT_EQ(output_.dataAsks.size(), 1u);
  AdvanceMs(7001);
  Frame();
  EXPECT_EQ(output_.dataAsks.size(), 2u);
}

// Captures the record a body send fills, to hand it to the dispatcher.
class SignatureRecordCapture final : public NetworkBodyRecordSend {
 public:
  NetworkComponent* Component() override { return nullptr; }
  int32_t SendRecord(int32_t, NetworkMessage& record, int32_t, uint32_t) override {
    captured = NetworkMessageRef(&record);
    return 0;
  }
  NetworkMessageRef captured;
};

TEST_F(SignatureChecksTest, TheDispatcherRowsReachTheChecksAndTheDiagnosticsLog) {
  SignatureRecordCapture capture;
  DataSignatureAnswerMessage answer;
  Fill(answer, SigAnswer("bank0.pbo"));
  ASSERT_EQ(SendNetworkBody(capture, kPlayer, &answer, 0), 0);
  Server().OnMessage(kPlayer, *capture.captured, DataSignatureAnswerMessage::kType);
  EXPECT_EQ(State().Entries().size(), 1u);
  EXPECT_TRUE(output_.kicks.empty());

  ClientDiagToServerMessage diagnostics;
  diagnostics.response = RString("frame \x07time 12 ms");
  ASSERT_EQ(SendNetworkBody(capture, kPlayer, &diagnostics, 0), 0);
  Server().OnMessage(kPlayer, *capture.captured, ClientDiagToServerMessage::kType);
  EXPECT_TRUE(log_.Contains(Slot::LstF, "DiagClient(3): frame time 12 ms"));

  HackedDataMessage hacked;
  hacked.type = 0;
  hacked.filename = RString("addons\\unsigned.pbo");
  ASSERT_EQ(SendNetworkBody(capture, kPlayer, &hacked, 0), 0);
  Server().OnMessage(kPlayer, *capture.captured, HackedDataMessage::kType);
  EXPECT_TRUE(Kicked());
}

}  // namespace signature_checks_test
