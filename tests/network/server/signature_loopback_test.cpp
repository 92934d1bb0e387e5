// Headless clients answer a real server's signature collection over
// loopback from a fake set of banks signed with a test key: a full set
// passes, a short one is announced and kicked.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "config/param_file.h"
#include "core/diagnostics.h"
#include "network/manager/format_registry.h"
#include "network/manager/network_client.h"
#include "network/manager/network_manager.h"
#include "network/messages/network_bodies.h"
#include "network/server/economy_settings.h"
#include "network/server/kick_off.h"
#include "network/server/network_server.h"
#include "network/server/server_connection_host.h"
#include "network/server/server_signatures.h"
#include "network/server/signature_checks.h"
#include "network/transport/session_transport.h"
#include "tests/banks/signature_fixture.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/temp_dir.h"
#include "tools/headless_client/headless_client.h"

namespace signature_loopback_test {

using vorn::test::Bytes;
using vorn::test::Sha1Of;
using vorn::test::TestSigningKey;

constexpr char kKeyName[] = "loopback";

Bytes Append(const Bytes& a, const Bytes& b, const std::string& text) {
  Bytes all = a;
  all.insert(all.end(), b.begin(), b.end());
  all.insert(all.end(), text.begin(), text.end());
  return all;
}

// `count` banks signed with the main test key.
HeadlessSignatureSet SignedBanks(int count) {
  const TestSigningKey& key = TestSigningKey::Main();
  HeadlessSignatureSet set;
  set.keyName = kKeyName;
  set.keyContent = key.Blob();
  for (int i = 0; i < count; ++i) {
    HeadlessSignedBank bank;
    bank.fileName = "addons\\bank" + std::to_string(i) + ".pbo";
    bank.prefix = "dz\\bank" + std::to_string(i);
    const Bytes names = Sha1Of("names of " + bank.prefix);
    bank.dataToHash0 = Append(Sha1Of("stored " + bank.prefix), names, bank.prefix);
    bank.dataToHash2 = Append(Sha1Of("content " + bank.prefix), names, bank.prefix);
    bank.signature0 =
        key.Sign(Sha1Of(std::string(bank.dataToHash0.begin(), bank.dataToHash0.end())));
    bank.signature2 =
        key.Sign(Sha1Of(std::string(bank.dataToHash2.begin(), bank.dataToHash2.end())));
    set.banks.push_back(std::move(bank));
  }
  return set;
}

class SignatureLoopbackTest : public ::testing::Test {
 protected:
  SignatureLoopbackTest() {
    RegisterFormats();
    TransportOptions options;
    options.bindAddress = "127.0.0.1";
    options.configuredPort = 0;
    options.servesNetworkServer = true;
    SetSessionTransportOptions(options);
    environment_.temporaryParent = dir_.Path().string();
    environment_.computerName = [] { return std::string("signature-machine"); };
    environment_.economy = &economy_;
    manager_ = std::make_unique<NetworkManager>();
    InstallNetworkServerFactory(*manager_, environment_);
    auto config = std::make_shared<ParamFile>();
    const auto path =
        dir_.Write("server.cfg", "verifySignatures = 2;\nallowUnauthenticatedPlayers = 1;\n");
    EXPECT_EQ(config->Parse(path.c_str()), LSOK);
    created_ = manager_->CreateServer("", "", 8, 0, true, config);
    if (!created_) return;
    std::vector<SignatureKey> keys;
    keys.push_back(TestSigningKey::Main().Key(kKeyName));
    Server().Signatures()->Checks().Enable(std::move(keys));
  }
  ~SignatureLoopbackTest() override {
    manager_.reset();
    SetSessionTransportOptions({});
  }

  NetworkServer& Server() { return *static_cast<NetworkServer*>(manager_->Server()); }

  // Runs server and client frames until the predicate holds or 2,000 frames
  // have passed; the server frame's sends reach the client through the
  // loopback socket, which the client reads as it comes.
  bool RunUntil(HeadlessClient& client, const std::function<bool()>& done) {
    for (int frame = 0; frame < 2000; ++frame) {
      Server().OnSimulate();
      Server().OnSimulateDone(0.05f);
      client.WaitFor(-1, nullptr, 2);
      if (done()) return true;
    }
    return false;
  }

  vorn::test::RecordingFrameFunctions log_;
  const ReportLinesWhileSilenced reportLines_;
  vorn::test::TempDir dir_;
  EconomySettings economy_;
  ServerEnvironment environment_;
  std::unique_ptr<NetworkManager> manager_;
  bool created_ = false;
};

TEST_F(SignatureLoopbackTest, AClientWithThirtySignedBanksPassesAndOneWithTwentyNineIsKicked) {
  ASSERT_TRUE(created_);
  const uint16_t port = static_cast<uint16_t>(Server().SessionPort());
  struct Case {
    int banks;
    bool kicked;
  } cases[] = {{30, false}, {29, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.banks);
    HeadlessClientOptions options;
    options.name = "Signer" + std::to_string(c.banks);
    options.idText = "7656119800000" + std::to_string(c.banks);
    HeadlessClient client(options);
    client.SetSignatureSet(SignedBanks(c.banks));
    ASSERT_EQ(client.Connect("127.0.0.1", port), 0);
    const int32_t player = client.Client()->OwnPlayerId();
    const bool ended = RunUntil(client, [&] {
      const PlayerSignatureState* state = Server().Signatures()->Checks().FindState(player);
      return state != nullptr && !state->Entries().empty() && !state->Collecting();
    });
    ASSERT_TRUE(ended) << "the collection of " << c.banks << " banks never ended";
    const PlayerSignatureState* state = Server().Signatures()->Checks().FindState(player);
    EXPECT_EQ(state->Entries().size(), static_cast<size_t>(c.banks));
    EXPECT_EQ(Server().Connections()->Kicks().IsKicked(player), c.kicked);
    if (c.kicked) {
      EXPECT_TRUE(log_.Contains(vorn::test::Slot::LstF, "kicked from server: 2"));
      // The session ends the client with reason 2's code, which the client
      // reads as a kick without a reason of its own.
      EXPECT_EQ(SessionCodeForKick(kick_reason::kRejectedData), session_code::kOther);
      EXPECT_TRUE(RunUntil(client, [&] { return client.Ended().has_value(); }));
    }
    client.Disconnect();
  }
}

}  // namespace signature_loopback_test
