// Two players on the sample server, each with the sample's survivor as a
// player character: each receives both characters' creation as player
// characters of the survivor class; the input records one player sends
// are replayed on its character, each replayed step answered to its player
// with its backtracking state under the step's number.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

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

namespace player_characters_process_test {

using namespace server_process_test;

constexpr int32_t kPlayerInputType = 10;
constexpr int32_t kPlayerCreateType = 225;
constexpr int32_t kPlayerBacktrackingType = 228;
constexpr int32_t kPlayerPositionType = 227;
constexpr auto kPlayerLimit = std::chrono::seconds(60);

uint16_t PlayerCharactersRunPort() { return static_cast<uint16_t>(33000 + (::getpid() % 1400) * 24 + 20); }

// The body of one input message: the batch as the client's encoder writes
// it.
class PlayerInputBody final : public NetworkSimpleObject {
 public:
  explicit PlayerInputBody(InputBatch batch) : batch_(std::move(batch)) {}
  int32_t GetNMType(int32_t) const override { return kPlayerInputType; }
  int32_t TransferMsg(NetworkMessageContext& context) override {
    auto* const data = static_cast<NetworkInputMessageData*>(MessageItemField(
        *context.Record(), kPlayerInputType, "inputData", NetworkDataType::NetworkInputMessageData));
    if (data == nullptr) return -1;
    *data = EncodeInputBatch(batch_);
    return kNetworkTransferOk;
  }

 private:
  InputBatch batch_;
};

InputBatch OneStepOf(int32_t step, const InputRecord& record) {
  InputBatch batch;
  batch.step = step;
  batch.records.push_back(record);
  return batch;
}

// The persons whose player character creation the client received, with
// their class.
struct CreatedPlayer {
  NetworkId id;
  std::string type;
};

std::vector<CreatedPlayer> CreatedPlayers(const HeadlessClient& client) {
  std::vector<CreatedPlayer> players;
  for (const RecordedMessage& message : client.Received()) {
    if (message.type != kPlayerCreateType || message.record == nullptr) continue;
    const auto* const type =
        static_cast<const RString*>(MessageItemField(*message.record, message.type, "type", NetworkDataType::String));
    const std::optional<NetworkId> id = ObjectMessageId(*message.record);
    if (id) players.push_back({*id, type != nullptr ? type->CStr() : ""});
  }
  return players;
}

bool HasPlayerCreation(const HeadlessClient& client, const NetworkId& person) {
  for (const CreatedPlayer& player : CreatedPlayers(client)) {
    if (player.id == person) return true;
  }
  return false;
}

std::string DescribePlayerCreations(const HeadlessClient& client) {
  std::string text;
  for (const RecordedMessage& message : client.Received()) {
    if (!IsObjectCreationType(message.type) || message.record == nullptr) continue;
    const auto* const type =
        static_cast<const RString*>(MessageItemField(*message.record, message.type, "type", NetworkDataType::String));
    const std::optional<NetworkId> id = ObjectMessageId(*message.record);
    text += std::to_string(message.type) + " " + (type != nullptr ? type->CStr() : "?") + " " +
            (id ? id->ToString() : std::string("-")) + "\n";
  }
  return text;
}

// The types of the messages the client received, with their counts, for a
// failure's description.
std::string ReceivedTypes(const HeadlessClient& client) {
  std::map<int32_t, int> counts;
  for (const RecordedMessage& message : client.Received()) ++counts[message.type];
  std::string text;
  for (const auto& [type, count] : counts) text += std::to_string(type) + ":" + std::to_string(count) + " ";
  return text + "\n";
}

// The positions the person's position updates carried, in arrival order
// (an update whose position did not change carries none).
std::vector<Vector3> PositionUpdates(const HeadlessClient& client, const NetworkId& person) {
  std::vector<Vector3> positions;
  for (const RecordedMessage& message : client.Received()) {
    if (message.type != kPlayerPositionType || message.record == nullptr) continue;
    if (ObjectMessageId(*message.record) != std::optional<NetworkId>(person)) continue;
    const auto* const position = static_cast<const Vector3*>(
        MessageItemField(*message.record, message.type, "position", NetworkDataType::Vector));
    if (position != nullptr && !(*position == Vector3())) positions.push_back(*position);
  }
  return positions;
}

// The input step numbers of the backtracking states the client received,
// in arrival order.
std::vector<int32_t> AnsweredSteps(const HeadlessClient& client) {
  std::vector<int32_t> steps;
  for (const RecordedMessage& message : client.Received()) {
    if (message.type != kPlayerBacktrackingType || message.record == nullptr) continue;
    const auto* const step = static_cast<const int32_t*>(
        MessageItemField(*message.record, message.type, "inputTimestamp", NetworkDataType::Integer));
    if (step != nullptr) steps.push_back(*step);
  }
  return steps;
}

class PlayerCharactersProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    CopySample(dir_);
    std::vector<std::string> arguments = SampleArguments();
    arguments.push_back("-port=" + std::to_string(PlayerCharactersRunPort()));
    server_.emplace(dir_.Path(), arguments);
    ASSERT_TRUE(server_->Started());
    port_ = WaitForSampleReady(*server_, dir_, kPlayerLimit);
    ASSERT_TRUE(port_);
    UseOwnClientPort(static_cast<uint16_t>(PlayerCharactersRunPort() + 2));
    ASSERT_TRUE(ConnectUntilPlaying(first_, *port_, kPlayerLimit, Report()));
    ASSERT_TRUE(ConnectUntilPlaying(second_, *port_, kPlayerLimit, Report()));
    // Both characters made and known to both clients as player characters.
    ASSERT_TRUE(WaitFor(
        [&] {
          Pump();
          firstPerson_ = first_.OwnPerson();
          secondPerson_ = second_.OwnPerson();
          if (!firstPerson_ || !secondPerson_) return false;
          for (const HeadlessClient* client : {&first_, &second_}) {
            if (!HasPlayerCreation(*client, *firstPerson_) || !HasPlayerCreation(*client, *secondPerson_)) return false;
          }
          return true;
        },
        kPlayerLimit))
        << "first:\n"
        << DescribePlayerCreations(first_) << "second:\n"
        << DescribePlayerCreations(second_) << TempDir::Read(Report());
  }
  void TearDown() override {
    first_.Disconnect();
    second_.Disconnect();
    if (server_) StopClientsAndServer(*server_);
  }

  fs::path Report() const { return dir_.File("profile") / "vorn_server.RPT"; }
  void Pump() {
    first_.PumpFrame(1.0f / 60.0f);
    second_.PumpFrame(1.0f / 60.0f);
  }
  // Sends the steps from..to-1 of one record each at the input's own pace
  // (1/60 s of real time a step).
  void SendSteps(HeadlessClient& client, int32_t from, int32_t to, const InputRecord& record) {
    for (int32_t step = from; step < to; ++step) {
      const Clock::time_point next = Clock::now() + std::chrono::microseconds(16667);
      PlayerInputBody body(OneStepOf(step, record));
      client.Send(body, 0);
      do {
        Pump();
      } while (Clock::now() < next);
    }
  }

  TempDir dir_;
  std::optional<ServerProcess> server_;
  std::optional<uint16_t> port_;
  HeadlessClient first_{ClientNamed("Player A", "76561190000000268")};
  HeadlessClient second_{ClientNamed("Player B", "76561190000000269")};
  std::optional<NetworkId> firstPerson_;
  std::optional<NetworkId> secondPerson_;
};

TEST_F(PlayerCharactersProcess, EachPlayerReceivesBothCharactersAsPlayerCharactersOfTheSurvivorClass) {
  for (const HeadlessClient* client : {&first_, &second_}) {
    for (const CreatedPlayer& player : CreatedPlayers(*client)) {
      if (player.id == *firstPerson_ || player.id == *secondPerson_) {
        EXPECT_EQ(player.type, "SurvivorM_Sample") << player.id.ToString();
      }
    }
  }
  const std::string report = TempDir::Read(Report());
  EXPECT_EQ(report.find("VornPlayerType create funtion: VornPlayerTypeCreate not found"), std::string::npos)
      << report;
}

TEST_F(PlayerCharactersProcess, EachReplayedInputStepIsAnsweredToItsPlayerAndTheOtherPlayerSeesTheWalk) {
  const size_t answeredBefore = AnsweredSteps(first_).size();
  InputRecord forward;
  forward.analog[input_action::kMoveForward] = 1.0f;
  // Numbered from 0, the step of the person's selection.
  constexpr int32_t kForwardSteps = 120;
  SendSteps(first_, 0, kForwardSteps, forward);
  ASSERT_TRUE(WaitFor(
      [&] {
        Pump();
        const std::vector<int32_t> all = AnsweredSteps(first_);
        return all.size() > answeredBefore && all.back() >= kForwardSteps - 1;
      },
      kPlayerLimit))
      << "received " << ReceivedTypes(first_) << TempDir::Read(Report());

  // Each replayed step is answered, the steps in rising order.
  const std::vector<int32_t> all = AnsweredSteps(first_);
  const std::vector<int32_t> answered(all.begin() + static_cast<std::ptrdiff_t>(answeredBefore), all.end());
  ASSERT_FALSE(answered.empty()) << TempDir::Read(Report());
  for (size_t i = 1; i < answered.size(); ++i) {
    EXPECT_GT(answered[i], answered[i - 1]) << "answer " << i;
  }
  EXPECT_GE(answered.back(), kForwardSteps - 1);

  // The other player sees the character walk: its position updates of A
  // arrive, the last well away from where A stood.
  std::vector<Vector3> seen;
  EXPECT_TRUE(WaitFor(
      [&] {
        Pump();
        seen = PositionUpdates(second_, *firstPerson_);
        return seen.size() >= 2 && (seen.back() - seen.front()).Size() > 1.0f;
      },
      kPlayerLimit))
      << "position updates of A at B: " << seen.size() << "\n"
      << ReceivedTypes(second_);
}

}  // namespace player_characters_process_test
