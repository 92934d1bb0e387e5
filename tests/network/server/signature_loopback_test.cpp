// Headless clients answer a real server's signature collection over
// loopback from a fake set of banks signed with a test key: a full set
// passes, a short one is announced and kicked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "network/manager/network_client.h"
#include "network/messages/network_bodies.h"
#include "network/server/kick_off.h"
#include "network/server/network_server.h"
#include "network/server/server_connection_host.h"
#include "network/server/server_signatures.h"
#include "network/server/signature_checks.h"
#include "tests/banks/signature_fixture.h"
#include "tests/network/server/support/loopback_server.h"
#include "tests/network/server/support/signed_test_banks.h"
#include "tools/headless_client/headless_client.h"

namespace signature_loopback_test {

using vorn::test::SignedTestBanks;
using vorn::test::TestSigningKey;

// Runs one loopback server through two signature collections, one after the other, and checks what
// each leads to. The fixture creates the server and gives it the test key before a client
// connects. Each case then connects a client with its bank set in place, pumps frames until the
// server's record for that player is complete, and compares the kick list with the expected
// result. The client is dropped before the next case starts.
constexpr char kKeyName[] = "loopback";

class SignatureLoopbackTest : public ::testing::Test {
 protected:
  SignatureLoopbackTest() {
    created_ = loop_.Create();
    if (!created_) return;
    // The same key name goes here and to the clients' bank sets.
    std::vector<SignatureKey> keys;
    keys.push_back(TestSigningKey::Main().Key(kKeyName));
    Server().Signatures()->Checks().Enable(std::move(keys));
  }

  NetworkServer& Server() { return loop_.Server(); }

  static vorn::test::LoopbackServerOptions Options() {
    vorn::test::LoopbackServerOptions options;
    options.computerName = "signature-machine";
    options.config = "verifySignatures = 2;\nallowUnauthenticatedPlayers = 1;\n";
    options.tickets = vorn::test::LoopbackTickets::ServerStandIn;
    return options;
  }

  // Built before the constructor body calls Create. Options is static, so it can run while the
  // fixture is still under construction.
  vorn::test::LoopbackServer loop_{Options()};
  // A fatal assertion can't be used in a constructor, so the outcome is kept here for the test to
  // assert.
  bool created_ = false;
};

TEST_F(SignatureLoopbackTest, AClientWithThirtySignedBanksPassesAndOneWithTwentyNineIsKicked) {
  ASSERT_TRUE(created_);
  struct Case {
    int banks;
    bool kicked;
  } cases[] = {{30, false}, {29, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.banks);
    HeadlessClientOptions options;
    options.name = "Signer" + std::to_string(c.banks);
    options.idText = "7656119800000" + std::to_string(c.banks);
    HeadlessClient& client = loop_.Connect(std::move(options), [&](HeadlessClient& fresh) {
      fresh.SetSignatureSet(SignedTestBanks(c.banks, kKeyName));
    });
    ASSERT_NE(client.Client(), nullptr);
    const int32_t player = client.Client()->OwnPlayerId();
    // A missing state or an empty entry list counts as not ended yet. Otherwise the wait could
    // succeed before the collection had begun.
    const bool ended = loop_.PumpUntil([&] {
      const PlayerSignatureState* state = Server().Signatures()->Checks().FindState(player);
      return state != nullptr && !state->Entries().empty() && !state->Collecting();
    });
    ASSERT_TRUE(ended) << "the collection of " << c.banks << " banks never ended";
    const PlayerSignatureState* state = Server().Signatures()->Checks().FindState(player);
    // Holds for both cases: the client with 29 banks gets all 29 recorded, so its kick does not
    // come from answers that failed to arrive.
    EXPECT_EQ(state->Entries().size(), static_cast<size_t>(c.banks));
    EXPECT_EQ(Server().Connections()->Kicks().IsKicked(player), c.kicked);
    if (c.kicked) {
      EXPECT_TRUE(loop_.ReportHas("kicked from server: 2"));
      // The session ends the client with reason 2's code, which the client
      // reads as a kick without a reason of its own.
      EXPECT_EQ(SessionCodeForKick(kick_reason::kRejectedData), session_code::kOther);
      // The kick reaches the client some frames after the server decides it, so this waits before
      // the test disconnects the client itself.
      EXPECT_TRUE(loop_.PumpUntil([&] { return client.Ended().has_value(); }));
    }
    client.Disconnect();
    // Destroys the client, so the reference must not be used after this.
    loop_.Forget(client);
  }
}

}  // namespace signature_loopback_test
