// The seed inputs of the entity message fuzz target, written by the
// registered formats' own encoder: each message alone behind the byte that
// says which side receives it, and a creation followed by positions and
// smoothing steps, without and with the histories the network side gives
// a received entity. Every chunk of every seed is checked to decode as the
// type its selector picks; with VORN_WRITE_FUZZ_SEEDS naming a folder the
// seeds are also written there, into entity_message_fuzz_seeds/ (the
// committed corpus beside the target came from this).

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "entities/entity_messages.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_reader.h"
#include "network/formats/network_message_registry.h"
#include "network/formats/network_message_writer.h"
#include "network/manager/format_registry.h"
#include "tests/support/fuzz_seed_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The target's first byte: bit 0 the server receives, bit 1 the client plays.
constexpr uint8_t kClientInGame = 2;
constexpr uint8_t kServer = 1;

// The target's chunk selectors.
enum Selector : uint8_t { kTransferCreation, kGeneral, kDamage, kPosition, kStepState, kCreateEntity, kSmooth, kGiveHistories };

int32_t TypeOf(uint8_t selector) {
  constexpr int32_t kTypes[] = {44, 45, 124, 46, 47, 44};
  return selector < kSmooth ? kTypes[selector] : -1;
}

struct Chunk {
  uint8_t selector;
  Bytes body;
};

Chunk Encoded(uint8_t selector, NetworkMessage& message) {
  const NetworkMessageFormat* const format = GetRegisteredFormat(TypeOf(selector));
  EXPECT_NE(format, nullptr);
  NetworkMessageWriter writer;
  if (format == nullptr || !EncodeMessage(writer, message, *format)) ADD_FAILURE() << TypeOf(selector);
  return Chunk{selector, Bytes(writer.Data(), writer.Data() + writer.Size())};
}

Bytes Seed(uint8_t sides, const std::vector<Chunk>& chunks) {
  Bytes seed{sides};
  for (const Chunk& chunk : chunks) {
    seed.push_back(chunk.selector);
    seed.push_back(static_cast<uint8_t>(chunk.body.size()));
    seed.push_back(static_cast<uint8_t>(chunk.body.size() >> 8));
    seed.insert(seed.end(), chunk.body.begin(), chunk.body.end());
  }
  return seed;
}

Chunk Creation(uint8_t selector, int32_t list, NetworkRef parent, const char* name) {
  NetworkMessageCreateVehicle message;
  message.objectCreator = 2;
  message.objectId = 1234;
  message.list = list;
  message.type = "TestBox";
  message.shape = "testbox.p3d";
  message.position = {1, 2, 3};
  message.orientation.SetDirectionAndUp({1, 0, 0}, {0, 1, 0});
  message.varName = name;
  message.hierParent = parent;
  return Encoded(selector, message);
}

Chunk Position(Vector3 position, Vector3 speed, int32_t flags) {
  NetworkMessageUpdatePositionVehicle message;
  message.deltaT = 0.5f;
  message.position = position;
  message.orientation.SetDirectionAndUp({0, 0, 1}, {0, 1, 0});
  message.speed = speed;
  message.angVelocity = {0, 1, 0};
  message.simulationLength = 4;
  message.posFlags = flags;
  return Encoded(kPosition, message);
}

Chunk General() {
  NetworkMessageUpdateVehicle message;
  message.simulationIsDisabled = true;
  message.targetSide = 0;
  for (const float phase : {0.25f, 0.5f, 1.0f}) message.animations.Add(phase);
  return Encoded(kGeneral, message);
}

Chunk Damage() {
  NetworkMessageUpdateDamageVehicle message;
  message.damage = 0.5f;
  for (const float hit : {0.6f, 0.8f, 0.0f, 1.0f}) message.hit.Add(hit);
  return Encoded(kDamage, message);
}

Chunk StepState() {
  NetworkMessageBacktrackingStateVehicle message;
  message.inputTimestamp = 7;
  message.position = {5, 0, 5};
  message.linearVelocity = {1, 0, 0};
  message.angularVelocity = {0, 0.5f, 0};
  return Encoded(kStepState, message);
}

std::vector<Bytes> EntityMessageSeeds() {
  constexpr int32_t kInWorld = NetworkMessageUpdatePositionVehicle::kInWorld;
  constexpr int32_t kMoved = NetworkMessageUpdatePositionVehicle::kMoved;
  const Chunk moving = Position({10, 20, 30}, {1, 2, 3}, kInWorld);
  std::vector<Bytes> seeds;
  for (const uint8_t sides : {kClientInGame, kServer}) {
    seeds.push_back(Seed(sides, {Creation(kTransferCreation, 0, {}, "")}));
    seeds.push_back(Seed(sides, {General()}));
    seeds.push_back(Seed(sides, {Damage()}));
    seeds.push_back(Seed(sides, {moving}));
    seeds.push_back(Seed(sides, {StepState()}));
  }
  seeds.push_back(Seed(kClientInGame, {Creation(kCreateEntity, 6, {2, 1}, "crate_1")}));
  seeds.push_back(Seed(kClientInGame, {Creation(kCreateEntity, 5, {}, "")}));
  seeds.push_back(Seed(kClientInGame, {Position({0, 0, 0}, {}, kInWorld | kMoved), moving,
                                        Position({12, 20, 33}, {2, 0, 3}, kInWorld), Chunk{kSmooth, {20}},
                                        Chunk{kSmooth, {250}}, Chunk{kSmooth, {}}}));
  // Both histories first: the positions go into the received states and
  // the step state into its ring.
  seeds.push_back(Seed(kClientInGame, {Chunk{kGiveHistories, {3}}, moving, Position({12, 20, 33}, {2, 0, 3}, kInWorld),
                                        Chunk{kSmooth, {20}}, StepState(), Chunk{kSmooth, {100}}}));
  return seeds;
}

TEST(EntityFuzzSeeds, EveryChunkDecodesAsTheTypeItsSelectorPicks) {
  RegisterFormats();
  RegisterEntityMessageFormats();
  const std::vector<Bytes> seeds = EntityMessageSeeds();
  for (size_t n = 0; n < seeds.size(); ++n) {
    const Bytes& seed = seeds[n];
    size_t at = 1;
    while (at < seed.size()) {
      ASSERT_LE(at + 3, seed.size()) << "seed " << n;
      const uint8_t selector = seed[at];
      const size_t length = seed[at + 1] | (static_cast<size_t>(seed[at + 2]) << 8);
      at += 3;
      ASSERT_LE(at + length, seed.size()) << "seed " << n;
      const int32_t type = TypeOf(selector);
      if (type >= 0) {
        const NetworkMessageRef record = CreateNetworkMessage(type);
        NetworkMessageReader reader(seed.data() + at, static_cast<int>(length));
        EXPECT_TRUE(DecodeItems(*record, reader, *GetRegisteredFormat(type), type)) << "seed " << n << " type " << type;
      }
      at += length;
    }
  }
  vorn::test::WriteFuzzSeedsOnRequest("entity_message_fuzz", seeds);
}

}  // namespace
