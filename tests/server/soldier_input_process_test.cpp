// A player on the sample server whose character is the sample's soldier
// class sends its input the way a client does: message 10 bodies made by
// the input batch encoder, each step holding "MoveForward" and "Turbo"
// fully and "LookLeftCont" half. The server replays the records on the
// player's soldier, whose input pilot turns them into its wanted walking
// speed and head turn; another player watching receives the head turn the
// pilot wrote (half of pi) with the soldier's position updates, which the
// server sends while the player steps it. Before any input the head looks
// ahead.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <optional>
#include <string>

#include "game/characters/input_actions.h"
#include "network/formats/network_message.h"
#include "network/formats/network_simple_object.h"
#include "network/formats/network_value_types.h"
#include "network/manager/network_input.h"
#include "network/messages/object_message_items.h"
#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tests/support/temp_dir.h"
#include "tools/headless_client/headless_client.h"

namespace soldier_input_process_test {

using namespace server_process_test;

constexpr int32_t kInputActionsType = 10;
constexpr auto kPlayLimit = std::chrono::seconds(60);
constexpr float kHalfPi = 1.5707964f;

uint16_t SoldierInputRunPort() { return static_cast<uint16_t>(31000 + (::getpid() % 1400) * 24 + 18); }

// The body of one input message: the batch as the client's encoder writes
// it.
class InputMessageBody final : public NetworkSimpleObject {
 public:
  explicit InputMessageBody(InputBatch batch) : batch_(std::move(batch)) {}
  int32_t GetNMType(int32_t) const override { return kInputActionsType; }
  int32_t TransferMsg(NetworkMessageContext& context) override {
    auto* const data = static_cast<NetworkInputMessageData*>(MessageItemField(
        *context.Record(), kInputActionsType, "inputData", NetworkDataType::NetworkInputMessageData));
    if (data == nullptr) return -1;
    *data = EncodeInputBatch(batch_);
    return kNetworkTransferOk;
  }

 private:
  InputBatch batch_;
};

// One step's record.
InputBatch ForwardStep(int32_t step) {
  InputBatch batch;
  batch.step = step;
  InputRecord record;
  record.time = 0;
  record.analog[input_action::kMoveForward] = 1.0f;
  record.analog[input_action::kTurbo] = 1.0f;
  record.analog[input_action::kLookLeftCont] = 0.5f;
  batch.records.push_back(record);
  return batch;
}

// The wanted continuous head turn of the person's last position update the
// client holds.
std::optional<float> HeadTurnWanted(HeadlessClient& client, const NetworkId& person) {
  RemoteObjects::Entry* const entry = client.RemoteObject(person);
  if (entry == nullptr) return std::nullopt;
  NetworkMessage* const last = RemoteObjects::LastMessage(*entry, 2);
  if (last == nullptr) return std::nullopt;
  const auto* const turn =
      static_cast<const float*>(MessageItemField(*last, 62, "headYRotWantedCont", NetworkDataType::Float));
  if (turn == nullptr) return std::nullopt;
  return *turn;
}

// The character messages the client received for the person, for a
// failure's description.
std::string ReceivedUpdates(const HeadlessClient& client, const NetworkId& person) {
  std::string text;
  for (const RecordedMessage& message : client.Received()) {
    if (message.type < 61 || message.type > 63 || message.record == nullptr) continue;
    const std::optional<NetworkId> id = ObjectMessageId(*message.record);
    const auto* const speed = static_cast<const float*>(
        MessageItemField(*message.record, message.type, "walkSpeedWanted", NetworkDataType::Float));
    const auto* const turn = static_cast<const float*>(
        MessageItemField(*message.record, message.type, "headYRotWantedCont", NetworkDataType::Float));
    text += std::to_string(message.type) + (id && *id == person ? " (the walker's)" : "") + " speed " +
            (speed != nullptr ? std::to_string(*speed) : std::string("-")) + " head turn " +
            (turn != nullptr ? std::to_string(*turn) : std::string("-")) + "\n";
  }
  return text;
}

TEST(SoldierInputProcess, AForwardKeyInThePlayersInputRecordsSetsItsSoldiersWantedWalkingSpeed) {
  TempDir dir;
  CopySample(dir);
  // Every new character is the sample's soldier.
  ASSERT_NO_FATAL_FAILURE(MakePlayerCharactersOf(dir, "SurvivorSoldier_Sample"));
  ServerProcess server(dir.Path(), SampleArgumentsOnPort(SoldierInputRunPort()));
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  const std::optional<uint16_t> port = WaitForSampleReady(server, dir, kPlayLimit);
  ASSERT_TRUE(port);
  UseOwnClientPort(static_cast<uint16_t>(SoldierInputRunPort() + 2));
  {
    HeadlessClient walker(ClientNamed("Forward walker", "76561190000000259"));
    HeadlessClient watcher(ClientNamed("Walk watcher", "76561190000000260"));
    ASSERT_TRUE(ConnectUntilPlaying(walker, *port, kPlayLimit, report));
    ASSERT_TRUE(ConnectUntilPlaying(watcher, *port, kPlayLimit, report));
    std::optional<NetworkId> person;
    ASSERT_TRUE(WaitFor(
        [&] {
          walker.PumpFrame();
          watcher.PumpFrame();
          person = walker.OwnPerson();
          return person.has_value() && watcher.RemoteObject(*person) != nullptr;
        },
        kPlayLimit))
        << TempDir::Read(report);
    const std::optional<float> before = HeadTurnWanted(watcher, *person);
    if (before) {
      EXPECT_EQ(*before, 0.0f);
    }

    int32_t step = 1;
    std::optional<float> turned;
    const bool looked = WaitFor(
        [&] {
          InputMessageBody body(ForwardStep(step++));
          walker.Send(body, 0);
          // The next record goes after the server has sent the watcher
          // something more, so records follow the server's frames.
          const size_t seen = watcher.Received().size();
          const Clock::time_point paced = Clock::now() + std::chrono::seconds(1);
          walker.PumpFrame();
          watcher.PumpFrame();
          while (watcher.Received().size() == seen && Clock::now() < paced) {
            PauseBeforeNextLook();
            walker.PumpFrame();
            watcher.PumpFrame();
          }
          turned = HeadTurnWanted(watcher, *person);
          // The position update carries angles in steps of about 0.025.
          return turned && std::fabs(*turned - kHalfPi) < 0.05f;
        },
        kPlayLimit);
    EXPECT_TRUE(looked) << "last head turn " << (turned ? std::to_string(*turned) : std::string("none")) << " after "
                        << step << " steps\n"
                        << ReceivedUpdates(watcher, *person) << TempDir::Read(report);
    walker.Disconnect();
    watcher.Disconnect();
  }
  StopClientsAndServer(server);
  const std::string text = TempDir::Read(report);
  EXPECT_EQ(text.find("Soldier::InputPilot: nothing behind this step yet"), std::string::npos) << text;
}

}  // namespace soldier_input_process_test
