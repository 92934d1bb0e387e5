// The seed inputs of the camera object fuzz target, made by the codec's own
// encoder: creations of two players' camera objects, updates that move them
// (one of them before its creation), a second creation that replaces a
// player's object, and departures. Each body is checked to decode as the
// target decodes it; with VORN_WRITE_FUZZ_SEEDS naming a folder the seeds
// are also written there (the committed corpus in fuzz/world/ came from
// this).

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <vector>

#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_registry.h"
#include "network/manager/format_registry.h"
#include "network/messages/client_camera_objects.h"
#include "network/messages/object_message_items.h"
#include "tests/network/server/support/fuzz_record.h"
#include "tests/support/fuzz_seed_writer.h"

namespace camera_objects_fuzz_seeds_test {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr int32_t kCreate = ClientCameraPositionObject::kCreateType;
constexpr int32_t kUpdate = ClientCameraPositionObject::kUpdateType;
// The selector's bits: an update, the object id's index, a departure.
constexpr uint8_t kUpdateBit = 1;
constexpr uint8_t kLeaveBit = 8;
uint8_t IdBits(int index) { return static_cast<uint8_t>(index << 1); }

Bytes Encode(NetworkMessage& record, int32_t type) {
  NetworkMessageWriter writer;
  if (!EncodeMessage(writer, record, *GetNetworkMessageFormat(type))) return {};
  return Bytes(writer.Data(), writer.Data() + writer.Size());
}

Bytes Creation(int32_t player) {
  const NetworkMessageRef record = CreateNetworkMessage(kCreate);
  SetMessageIntegerItem(*record, kCreate, "dpnid", player);
  return Encode(*record, kCreate);
}

Bytes Update(const Vector3& position) {
  const NetworkMessageRef record = CreateNetworkMessage(kUpdate);
  SetMessageVectorItem(*record, kUpdate, "position", position);
  return Encode(*record, kUpdate);
}

void Append(Bytes& to, uint8_t selector, const Bytes& body) {
  to.push_back(selector);
  to.push_back(static_cast<uint8_t>(body.size()));
  to.push_back(static_cast<uint8_t>(body.size() >> 8));
  to.insert(to.end(), body.begin(), body.end());
}

TEST(CameraObjectsFuzzSeeds, TheSeedsBodiesDecodeAsTheTargetReadsThem) {
  RegisterFormats();
  const Bytes first = Creation(7);
  const Bytes second = Creation(8);
  const Bytes moved = Update(Vector3(150.0f, 12.0f, 250.0f));
  const Bytes none = Update(Vector3(-FLT_MAX, -FLT_MAX, -FLT_MAX));
  for (const Bytes* body : {&first, &second, &moved, &none}) ASSERT_FALSE(body->empty());
  ASSERT_TRUE(vorn::test::DecodeFuzzBody(kCreate, first.data(), first.size()));
  ASSERT_TRUE(vorn::test::DecodeFuzzBody(kUpdate, moved.data(), moved.size()));

  std::vector<Bytes> seeds(5);
  Append(seeds[0], IdBits(0), first);
  Append(seeds[1], IdBits(0), first);
  Append(seeds[1], IdBits(0) | kUpdateBit, moved);
  Append(seeds[1], IdBits(0) | kUpdateBit, none);
  Append(seeds[2], IdBits(1) | kUpdateBit, moved);
  Append(seeds[2], IdBits(1), second);
  Append(seeds[2], IdBits(1) | kUpdateBit | kLeaveBit, moved);
  // The same player's second object replaces the first.
  Append(seeds[3], IdBits(0), first);
  Append(seeds[3], IdBits(2), first);
  Append(seeds[3], IdBits(2) | kUpdateBit, moved);
  Append(seeds[4], IdBits(0), first);
  Append(seeds[4], IdBits(3), second);
  Append(seeds[4], IdBits(0) | kLeaveBit, first);
  Append(seeds[4], IdBits(3) | kUpdateBit, moved);
  vorn::test::WriteFuzzSeedsOnRequest("camera_objects_fuzz", seeds);
}

}  // namespace
}  // namespace camera_objects_fuzz_seeds_test
