// A real server on the loopback interface with a World: once a playing
// client's bank collection has passed, the periodic checks ask it about a
// data file the World draws near it, held by an open bank.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "banks/bank_registry.h"
#include "landscape/landscape.h"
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
#include "tests/landscape/landscape_fixture.h"
#include "tests/network/server/support/loopback_server.h"
#include "tests/network/server/support/loopback_storage.h"
#include "tests/network/server/support/signed_test_banks.h"
#include "tools/headless_client/headless_client.h"
#include "world/data_file_sampling.h"
#include "world/world.h"

namespace world_signature_checks_loopback_test {

using vorn::test::LoopbackServer;
using vorn::test::LoopbackServerOptions;

constexpr char kKeyName[] = "loopback";
constexpr char kWorldFile[] = "checkedisland\\checkedisland.wrp";
// As many banks as the server wants signatures of at least.
constexpr int kBanks = 30;

class WorldSignatureChecksLoopbackTest : public vorn::test::LandscapeFixture {
 protected:
  WorldSignatureChecksLoopbackTest() {
    ClearBanks();
    storage_.nextCharacter = NetworkId{3, 101};
    storage_.countCharacters = true;
  }
  ~WorldSignatureChecksLoopbackTest() override { ClearBanks(); }

  void SetUp() override {
    LandscapeFixture::SetUp();
    // A world without objects: its draws are the world file or nothing.
    Landscape& landscape = NewLandscape();
    ASSERT_TRUE(landscape.SetDimensions(8, 8, 8, 8, 50.0f));
    landscape._worldName = kWorldFile;
    world_.SetObjectLandscape(&landscape);
    // The bank that holds the world file, and others up to the client's
    // count (the in-process client announces the process's banks).
    for (int i = 0; i < kBanks; ++i) {
      const std::string prefix = i == 0 ? "checkedisland" : "filler" + std::to_string(i);
      const std::string entry = i == 0 ? "checkedisland.wrp" : "data.txt";
      folder_.WriteBank(prefix, vorn::test::ExtendedBank({{"prefix", prefix}},
                                                         {vorn::test::BankEntry(entry, prefix)}));
      banks_.push_back(folder_.Open(prefix));
      ASSERT_FALSE(banks_.back()->HasFailed()) << prefix;
      AddBank(banks_.back().Get());
    }
    // The server's own folder stays reachable beside the bank's.
    platform::DiskPaths().SetRoots({folder_.DiskPath(""), loop_.Dir().Path().string()});
  }
  void TearDown() override {
    world_.SetObjectLandscape(nullptr);
    LandscapeFixture::TearDown();
  }

  LoopbackServerOptions Options() {
    LoopbackServerOptions options = vorn::test::PersistentMissionOptions(storage_);
    options.config = "verifySignatures = 2;\n" + options.config;
    options.adjust = [this, base = options.adjust](ServerEnvironment& environment) {
      base(environment);
      environment.game.checkFilePicker = &picker_;
    };
    return options;
  }

  // The signature asks the client has received so far.
  static std::vector<const RecordedMessage*> Asks(const HeadlessClient& client) {
    std::vector<const RecordedMessage*> asks;
    for (const RecordedMessage& message : client.Received()) {
      if (message.type == DataSignatureAskMessage::kType ||
          message.type == FileSignatureAskMessage::kType)
        asks.push_back(&message);
    }
    return asks;
  }

  World world_{nullptr, false};
  vorn::test::BankDataFolder folder_;
  std::vector<Ref<QFBank>> banks_;
  vorn::test::LoopbackStorage storage_;
  WorldCheckFilePicker picker_;
  LoopbackServer loop_{Options()};
};

TEST_F(WorldSignatureChecksLoopbackTest, APeriodicCheckOfAPlayingClientNamesAFileTheWorldDrew) {
  ASSERT_TRUE(loop_.Create());
  std::vector<SignatureKey> keys;
  keys.push_back(vorn::test::TestSigningKey::Main().Key(kKeyName));
  loop_.Server().Signatures()->Checks().Enable(std::move(keys));
  ASSERT_TRUE(loop_.PumpUntil(
      [&] { return loop_.Server().State() == static_cast<int32_t>(NetworkServerState::Playing); }));

  HeadlessClientOptions options;
  options.name = "Checked";
  options.idText = "76561190000000031";
  HeadlessClient& client = loop_.Connect(std::move(options), [](HeadlessClient& fresh) {
    fresh.SetSignatureSet(vorn::test::SignedTestBanks(kBanks, kKeyName));
  });
  ASSERT_NE(client.Client(), nullptr);
  const int32_t player = LoopbackServer::Id(client);
  SignatureChecks& checks = loop_.Server().Signatures()->Checks();
  ASSERT_TRUE(loop_.PumpUntil([&] {
    const PlayerSignatureState* state = checks.FindState(player);
    return client.Client()->ClientState() == client_state::kPlaying && state != nullptr &&
           !state->Entries().empty() && !state->Collecting();
  })) << "the client never played with its collection passed";
  ASSERT_FALSE(loop_.Server().Connections()->Kicks().IsKicked(player));

  // Each regular check comes due at once: a bank by index now and then,
  // answered before the next; the first file asked about is the World's.
  std::string asked;
  for (int round = 0; round < 40 && asked.empty(); ++round) {
    const size_t before = Asks(client).size();
    // Taken before the ask goes out: the client may answer it within the
    // same pumping that delivers it.
    const int32_t answered = client.SignatureAnswers();
    // The first comes 40 to 80 s after the connection, the others 4 to 11 s
    // after the last.
    loop_.AdvanceFrameClock(round == 0 ? 80001 : 11001);
    ASSERT_TRUE(loop_.PumpUntil([&] { return Asks(client).size() > before; }))
        << "no check came due in round " << round;
    for (size_t i = before; i < Asks(client).size(); ++i) {
      const RecordedMessage& message = *Asks(client)[i];
      if (message.type != FileSignatureAskMessage::kType) continue;
      FileSignatureAskMessage ask;
      ASSERT_LT(ReceiveNetworkBody(*message.record, client.Client(), ask), 2);
      asked = ask.file.CStr();
      break;
    }
    if (asked.empty()) {
      ASSERT_TRUE(loop_.PumpUntil([&] {
        return client.SignatureAnswers() > answered && checks.State(player).PendingData().empty();
      })) << "the bank check of round " << round << " was not answered";
    }
  }
  EXPECT_EQ(asked, kWorldFile);
  client.Disconnect();
  loop_.Forget(client);
}

}  // namespace world_signature_checks_loopback_test
