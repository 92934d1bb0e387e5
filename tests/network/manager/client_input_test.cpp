// The client's networked input on the wire: every step sends the
// unacknowledged changes at once, a client in the server's own process
// sends none, and the cursor goes again only when it really moved.
#include "network/manager/client_input.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "network/formats/network_message.h"
#include "network/manager/format_registry.h"
#include "network/manager/network_client.h"
#include "network/messages/object_message_items.h"
#include "tests/network/manager/recording_server_half.h"
#include "tests/network/manager/scripted_server.h"
#include "tests/support/recording_frame_functions.h"

namespace client_input_test {

using vorn::test::ScriptedServer;

constexpr int32_t kInputClientId = 11;
constexpr int32_t kJump = 4;

// `server` stays null for a remote client. A test that wants a local server sets it before
// building its client.
class InputOwner final : public NetworkClientOwner {
 public:
  NetworkServerHalf* LocalServer() const override { return server; }
  int32_t VoiceCodecQuality() const override { return 0; }
  NetworkServerHalf* server = nullptr;
};

class HeldKeys final : public InputInterface {
 public:
  float Analog(int32_t) override { return 0.0f; }
  uint8_t Keyed(int32_t, uint8_t) override { return 0; }
  // Being in the map is what counts as held; the stored bool is ignored. Releasing a key therefore
  // means erasing it, as `Step` does, not setting it to false.
  uint8_t Digital(int32_t action) override { return held.count(action) != 0 ? 1 : 0; }
  float QuantizedAnalog(int32_t) override { return 0.0f; }
  std::map<int32_t, bool> held;
};

class ClientInputTest : public ::testing::Test {
 protected:
  ClientInputTest() {
    RegisterFormats();
    client_ = std::make_unique<NetworkClient>(owner_, server_.MakeSession(), 0, ClientClocks{});
    client_->Input().SetInputSystem(&keys_);
  }
  // The client was given a plain pointer to `keys_`, which is taken back while both still exist.
  ~ClientInputTest() override { client_->Input().SetInputSystem(nullptr); }

  // The records of the input messages the server received, in order.
  std::vector<InputBatch> InputBatches() {
    std::vector<InputBatch> batches;
    for (ScriptedServer::Received& received : server_.AllReceived()) {
      if (received.type != 10) continue;
      const auto* data = static_cast<const NetworkInputMessageData*>(MessageItemField(
          *received.message, 10, "inputData", NetworkDataType::NetworkInputMessageData));
      if (data == nullptr) continue;
      size_t cut = 0;
      batches.push_back(DecodeInputBatch(*data, 60, cut));
    }
    return batches;
  }
  size_t CursorsReceived() {
    // Queued messages have to be flushed first, or a cursor just sent would not be counted. The
    // count is cumulative.
    client_->SendGuaranteedMessages();
    size_t count = 0;
    for (const ScriptedServer::Received& received : server_.AllReceived())
      count += received.type == 11 ? 1 : 0;
    return count;
  }
  // One step of the entity the player controls.
  int32_t Step(int32_t step, bool jump) {
    if (jump) {
      keys_.held[kJump] = true;
    } else {
      keys_.held.erase(kJump);
    }
    // The result is dropped; the call is there so that the action is read during this step, before
    // the input is sent and then cleared.
    client_->Input().Local().Digital(kJump);
    const int32_t sent = client_->Input().SendLocalInput(step);
    client_->Input().ClearCurrentInput();
    return sent;
  }

  vorn::test::RecordingFrameFunctions log_;
  const ReportLinesWhileSilenced reportLines_;
  InputOwner owner_;
  ScriptedServer server_{kInputClientId};
  HeldKeys keys_;
  std::unique_ptr<NetworkClient> client_;
};

TEST_F(ClientInputTest, EveryStepSendsTheUnacknowledgedChangesAtOnce) {
  client_->SetClientState(client_state::kPlaying);
  // Jump is held for steps 1 to 3 and released at step 4. Steps 2 and 3 change nothing and add no
  // record, so the fourth message holds two records, the first with time 4 - 1 = 3.
  for (int32_t step = 1; step <= 4; ++step) EXPECT_GT(Step(step, step <= 3), 0) << step;
  const std::vector<InputBatch> batches = InputBatches();
  ASSERT_EQ(batches.size(), 4u) << "one message per step, outside the queues";
  EXPECT_EQ(batches[0].step, 1);
  ASSERT_EQ(batches[3].records.size(), 2u) << "the press and the release";
  EXPECT_EQ(batches[3].records[0].time, 3);  // pressed 3 steps before step 4
  EXPECT_EQ(batches[3].records[1].digital.at(kJump), 0);

  // The server confirmed step 4: the next message carries nothing old.
  client_->Input().Local().Acknowledge(5);
  server_.AllReceived().clear();
  // A step without changes still sends its message, only with no records in it.
  Step(5, false);
  ASSERT_EQ(InputBatches().size(), 1u);
  EXPECT_TRUE(InputBatches()[0].records.empty());
}

TEST_F(ClientInputTest, AClientInTheServersProcessSendsNoInput) {
  vorn::test::RecordingServerHalf server;
  InputOwner owner;
  owner.server = &server;
  NetworkClient local(owner, MakeUnconnectedClientSession());
  local.SetClientState(client_state::kPlaying);
  // -1 means nothing was sent. The loop below also checks that no input message reached the server
  // by direct delivery; other types may.
  EXPECT_EQ(local.Input().SendLocalInput(1), -1);
  for (const auto& delivery : server.delivered) EXPECT_NE(delivery.type, 10);
}

TEST_F(ClientInputTest, TheCursorGoesAgainOnlyWhenItMovedOrChanged) {
  InputCursor cursor;
  cursor.object = NetworkId{3, 9};
  cursor.surface = "Grass";
  cursor.componentIndex = 2;
  client_->Input().CaptureCursor(cursor);
  // The failed attempt is not remembered as sent, so the first case below still goes out.
  EXPECT_EQ(client_->Input().SendCursorIfChanged(), -1) << "only while playing";

  client_->SetClientState(client_state::kPlaying);
  struct Case {
    const char* what;
    float dx;
    const char* surface;
    bool sent;
  };
  size_t expected = 0;
  // Movement is measured from the last cursor sent, not the last one captured. 0.04 is held back,
  // then 0.06 goes out although it is only 2 cm further, because it is 6 cm from the 0.0 the
  // server has. Surface names are compared with case, so `grass` counts as a change.
  for (const Case& c : {Case{"first", 0.0f, "Grass", true}, Case{"4 cm", 0.04f, "Grass", false},
                        Case{"6 cm", 0.06f, "Grass", true}, Case{"same", 0.06f, "Grass", false},
                        Case{"letter case", 0.06f, "grass", true}}) {
    cursor.position.x = c.dx;
    cursor.surface = c.surface;
    client_->Input().CaptureCursor(cursor);
    EXPECT_EQ(client_->Input().SendCursorIfChanged() >= 0, c.sent) << c.what;
    if (c.sent) ++expected;
    EXPECT_EQ(CursorsReceived(), expected) << c.what;
  }
}

}  // namespace client_input_test
