// A remote player's input batches and the shots and explosions of a remote
// player and of the server's own client, in any order, through the
// server's dispatcher: batches of any step, record count and record ages
// (ages below zero name steps after the batch's own), shots the game
// fires, holds or refuses, explosions citing any stamp, and the clock
// moving between them. It aborts when the replay steps the entity past
// the newest step a batch named, when a remote explosion reaches the
// server's own client, or when an explosion of a person is carried out
// more often than the server made shots of its stamp.
//
// The input is a sequence of operations, each [kind][five bytes]:
//   0 batch: [step offset from the entity's counter, 2 bytes, signed]
//            [record count][age of the first record][age step, signed];
//   1 shot:  [sender bit 0, answer bits 1-2][stamp][unused x3];
//   2 explosion: [sender bit 0, owner a person bit 1][stamp][unused x3];
//   3 clock: [milliseconds, 2 bytes][unused x3], then the frame's input
//            replay.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>

#include "fuzz/support/fuzz_entry.h"
#include "network/formats/network_message.h"
#include "network/formats/network_message_registry.h"
#include "network/manager/input_steppable.h"
#include "network/manager/local_client_link.h"
#include "network/manager/network_input.h"
#include "network/server/message_items.h"
#include "network/server/network_server.h"
#include "network/server/server_frame_hooks.h"
#include "network/server/server_requests.h"
#include "network/server/shot_authority.h"
#include "tests/network/server/request_inventory_fake.h"
#include "tests/network/server/support/simulated_server.h"

namespace input_stamp_fuzz {

namespace {

constexpr int32_t kSender = 3;
constexpr int32_t kInputType = 10;
constexpr int32_t kFireType = 32;
constexpr int32_t kExplosionType = 197;
constexpr size_t kOperationSize = 6;

using vorn::test::RequestInventoryWorld;

// Counts the explosions the server's own client was handed, by the stamp
// they cite and whether they came from a remote player.
class ExplosionInbox final : public LocalClientInbox {
 public:
  void DeliverFromServer(NetworkMessage& message, int32_t type) override {
    if (type != kExplosionType) return;
    ++carriedOut[MessageInt(message, type, "shotTimestamp").value_or(0)];
  }
  std::map<int32_t, int> carriedOut;
};

// Answers each shot as the input chose.
class ChosenShots final : public IShotAuthority {
 public:
  ShotAnswer CheckAndFire(const ShotRequest&, float) override { return answer; }
  ShotAnswer answer{ShotVerdict::kFired, "", 0.0f};
};

struct FuzzWorld {
  FuzzWorld() {
    me = world.Add(1, RequestInventoryWorld::Kind::Person, {0, 0, 0});
    box = world.Add(20, RequestInventoryWorld::Kind::Container, {0, 0, 0});
    game.inventory = &world;
    game.inputSteppable = &stepped;
    game.shots = &shots;
  }
  RequestInventoryWorld world;
  vorn::test::RequestSteppedEntity stepped;
  ChosenShots shots;
  ServerGameServices game;
  NetworkId me;
  NetworkId box;
};

struct FuzzServer {
  FuzzServer() : sim("vorn_input_stamp_fuzz", 8, parts.game) {
    SetLogsSilenced(true);
    sim.server->SetLocalClientInbox(&inbox);
    sim.server->AddPlayer(kSender, "Fuzzer")->person = parts.me;
  }
  FuzzWorld parts;
  vorn::test::SimulatedServer sim;
  ExplosionInbox inbox;
};

int32_t Signed16(const uint8_t* bytes) {
  return static_cast<int16_t>(static_cast<uint16_t>(bytes[0] | bytes[1] << 8));
}

NetworkMessageRef InputMessage(const InputBatch& batch) {
  NetworkMessageRef message = CreateNetworkMessage(kInputType);
  auto* const data = MessageItemAs<NetworkInputMessageData>(
      *message, kInputType, "inputData", NetworkDataType::NetworkInputMessageData);
  if (data != nullptr) *data = EncodeInputBatch(batch);
  return message;
}

NetworkMessageRef ShotMessage(const NetworkId& shooter, int32_t stamp) {
  NetworkMessageRef message = CreateNetworkMessage(kFireType);
  SetMessageRef(*message, kFireType, "vehicle", shooter);
  SetMessageRef(*message, kFireType, "weapon", NetworkId{1000, 77});
  if (auto* const at =
          MessageItemAs<int32_t>(*message, kFireType, "shotTimestamp", NetworkDataType::Integer))
    *at = stamp;
  if (auto* const dir = MessageItemAs<Vector3>(*message, kFireType, "dir", NetworkDataType::Vector))
    *dir = {0, 0, 1};
  return message;
}

NetworkMessageRef ExplosionMessage(const NetworkId& owner, int32_t stamp) {
  NetworkMessageRef message = CreateNetworkMessage(kExplosionType);
  SetMessageRef(*message, kExplosionType, "owner", owner);
  if (auto* const at = MessageItemAs<int32_t>(*message, kExplosionType, "shotTimestamp",
                                              NetworkDataType::Integer))
    *at = stamp;
  return message;
}

void Check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(input_stamp_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  static FuzzServer* const fuzz = new FuzzServer();
  NetworkServer& server = *fuzz->sim.server;
  vorn::test::RequestSteppedEntity& stepped = fuzz->parts.stepped;
  // Each input starts a new person's steps.
  server.DisconnectPlayer(kSender, false);
  server.AddPlayer(kSender, "Fuzzer")->person = fuzz->parts.me;
  stepped.counter = 100;
  // The server's own client's stamps outlive each input, as the server does.
  static std::map<int32_t, int> localShots;
  static std::map<int32_t, int> personExplosions;
  int64_t newestStep = stepped.counter;

  for (size_t at = 0; at + kOperationSize <= size; at += kOperationSize) {
    const uint8_t* const op = data + at + 1;
    switch (data[at] % 4) {
      case 0: {
        InputBatch batch;
        batch.step = stepped.counter + Signed16(op);
        const int32_t firstAge = static_cast<int8_t>(op[3]);
        const int32_t ageStep = static_cast<int8_t>(op[4]);
        for (int i = 0; i < op[2]; ++i) {
          InputRecord& record = batch.records.emplace_back();
          record.time = firstAge + i * ageStep;
          record.digital[1 + i % 3] = static_cast<uint8_t>(i % 2);
        }
        for (const InputRecord& record : batch.records)
          newestStep = std::max<int64_t>(newestStep, int64_t{batch.step} - record.time);
        newestStep = std::max<int64_t>(newestStep, batch.step);
        server.OnMessage(kSender, *InputMessage(batch), kInputType);
        break;
      }
      case 1: {
        const bool local = (op[0] & 1) != 0;
        static constexpr ShotVerdict kVerdicts[] = {ShotVerdict::kFired, ShotVerdict::kHeld,
                                                    ShotVerdict::kRefused, ShotVerdict::kFired};
        fuzz->parts.shots.answer = {kVerdicts[(op[0] >> 1) & 3], shot_drop::kNotReady, 0.03f};
        const int32_t stamp = op[1];
        // A held shot may be made later: every shot sent counts as one the
        // server may make.
        if (local) ++localShots[stamp];
        server.OnMessage(local ? kLocalPlayerId : kSender, *ShotMessage(fuzz->parts.me, stamp),
                         kFireType);
        break;
      }
      case 2: {
        const bool local = (op[0] & 1) != 0;
        const bool person = (op[0] & 2) != 0;
        const int32_t stamp = op[1];
        const std::map<int32_t, int> before = fuzz->inbox.carriedOut;
        server.OnMessage(local ? kLocalPlayerId : kSender,
                         *ExplosionMessage(person ? fuzz->parts.me : fuzz->parts.box, stamp),
                         kExplosionType);
        // A client's explosion never reaches the server's own client; the
        // server's own explosion of a person cites each shot once.
        if (!local) Check(fuzz->inbox.carriedOut == before);
        if (local && person && stamp != 0) {
          const auto was = before.find(stamp);
          personExplosions[stamp] +=
              fuzz->inbox.carriedOut[stamp] - (was == before.end() ? 0 : was->second);
          Check(personExplosions[stamp] <= localShots[stamp]);
        }
        break;
      }
      default:
        fuzz->sim.clock.Advance(static_cast<uint64_t>(op[0] | op[1] << 8) * 1000);
        server.Hooks().inputReplay();
        break;
    }
    server.Requests()->ReplayInput();
    // The replay never steps past the newest step a batch named.
    Check(stepped.counter <= newestStep);
  }
  return 0;
}

}  // namespace input_stamp_fuzz
