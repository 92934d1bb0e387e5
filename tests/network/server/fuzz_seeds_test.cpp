// The seed inputs of the network server's fuzz targets, made by the codec's
// own encoder: for each target every type it picks, as that type's record
// of defaults behind the target's selector, from each sender it knows; the
// receive road's target gets the records framed in containers of a few.
// Every body is checked to decode as the targets decode it; with
// VORN_WRITE_FUZZ_SEEDS naming a folder the seeds are also written there,
// into <target>_seeds/ (the committed corpora in fuzz/network/server/ came
// from this).

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_registry.h"
#include "network/manager/format_registry.h"
#include "network/formats/system/chat_radio_and_marker_messages.h"
#include "network/messages/network_bodies.h"
#include "tests/network/formats/test_frames.h"
#include "tests/network/server/support/fuzz_record.h"
#include "tests/network/server/support/fuzz_types.h"
#include "tests/support/fuzz_seed_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The default record of `type`, encoded; empty when it has no format or
// does not read back (a nested record left out: the marker of a marker's
// creation is filled in, the others are not sent).
Bytes DefaultBody(int32_t type) {
  const NetworkMessageFormat* const format = GetNetworkMessageFormat(type);
  const NetworkMessageRef record = CreateNetworkMessage(type);
  if (format == nullptr || !record) return {};
  if (auto* const create = dynamic_cast<NetworkMarkerCreateRecord*>(record.Get())) {
    Ref<NetworkMessageMarker> marker(new NetworkMessageMarker);
    marker->name = "seed";
    marker->text = "a marker";
    create->marker = NetworkMessageRef(marker.Get());
  }
  NetworkMessageWriter writer;
  if (!EncodeMessage(writer, *record, *format)) return {};
  Bytes body(writer.Data(), writer.Data() + writer.Size());
  if (!vorn::test::DecodeFuzzBody(type, body.data(), body.size())) return {};
  return body;
}

// [selector][u16 length][body], with `between` bytes after the selector
// (a clock step) when the target reads them there, or after the length.
void AppendRecord(Bytes& to, uint8_t selector, const Bytes& body, std::span<const uint8_t> before,
                  std::span<const uint8_t> after) {
  to.push_back(selector);
  to.insert(to.end(), before.begin(), before.end());
  to.push_back(static_cast<uint8_t>(body.size()));
  to.push_back(static_cast<uint8_t>(body.size() >> 8));
  to.insert(to.end(), after.begin(), after.end());
  to.insert(to.end(), body.begin(), body.end());
}

struct Target {
  std::string name;
  std::vector<Bytes> inputs;
};

// One seed per type and sender, and one with every type in a row: the
// selector of type index i and sender s is `select(i, s)`.
template <class Select>
Target TypedRecords(const std::string& name, std::span<const int32_t> types, int senders,
                    Select select, Bytes prefix = {}, Bytes before = {}, Bytes after = {}) {
  Target target{name, {}};
  Bytes all = prefix;
  for (size_t index = 0; index < types.size(); ++index) {
    const Bytes body = DefaultBody(types[index]);
    if (body.empty()) continue;
    for (int sender = 0; sender < senders; ++sender) {
      Bytes seed = prefix;
      AppendRecord(seed, select(index, sender), body, before, after);
      target.inputs.push_back(std::move(seed));
    }
    AppendRecord(all, select(index, 0), body, before, after);
  }
  target.inputs.push_back(std::move(all));
  return target;
}

uint8_t Byte(size_t value) {
  return static_cast<uint8_t>(value);
}

std::vector<Target> ServerSeeds() {
  std::vector<Target> targets;
  // Low two bits the sender (remote, administrator, the server's player).
  targets.push_back(TypedRecords("dispatch_chat_fuzz", dispatch_chat_fuzz::kTypes, 3,
                                 [](size_t i, int s) { return Byte(i << 2 | s); }));
  // The queue entry's state first: GETCHARACTERINFO.
  targets.push_back(TypedRecords("login_fuzz", login_fuzz::kTypes, 1,
                                 [](size_t i, int) { return Byte(i); }, {2}));
  targets.push_back(TypedRecords("mission_rows_fuzz", mission_rows_fuzz::kTypes, 4,
                                 [](size_t i, int s) { return Byte(i | s << 1); }));
  // Bit 7 names a registered object, bits 5 and 6 which.
  targets.push_back(TypedRecords("object_update_fuzz", object_update_fuzz::kTypes, 2,
                                 [](size_t i, int s) { return Byte(i | (s == 0 ? 0 : 0xA0)); }));
  // Bit 7 the server's own client as the sender, bit 6 registered ids.
  targets.push_back(TypedRecords("replication_rows_fuzz", replication_rows_fuzz::kTypes, 3,
                                 [](size_t i, int s) { return Byte(i | (s == 1 ? 0x80 : 0) |
                                                                   (s == 2 ? 0x50 : 0)); }));
  targets.push_back(TypedRecords("request_fuzz", request_fuzz::kTypes, 1,
                                 [](size_t i, int) { return Byte(i); }));
  // The state byte (PLAYING, collection started), and one second of clock
  // after each record's length.
  targets.push_back(TypedRecords("signature_answer_fuzz", signature_answer_fuzz::kTypes, 2,
                                 [](size_t i, int s) { return Byte(i | (s == 0 ? 0 : 0x80)); },
                                 {4}, {}, {1}));
  // The decoded form (bit 0) from each sender, a quarter second between.
  Target commands = TypedRecords("network_command_fuzz",
                                 std::span<const int32_t>(&NetworkCommandMessage::kType, 1), 3,
                                 [](size_t, int s) { return Byte(s << 1 | 1); }, {}, {1});
  // And the command form: a command type and its content.
  for (uint8_t type = 0; type < 32; ++type) {
    Bytes seed;
    const Bytes content{type, 'f', 'u', 'z', 'z', '-', 'a', 'd', 'm', 'i', 'n'};
    AppendRecord(seed, Byte(2 << 1), content, Bytes{4}, {});
    commands.inputs.push_back(std::move(seed));
  }
  targets.push_back(std::move(commands));
  return targets;
}

TEST(ServerFuzzSeeds, EveryTypedBodyDecodesAsTheTypeItsSelectorPicks) {
  RegisterFormats();
  // The chat target's marker creation is among the bodies that read back.
  EXPECT_FALSE(DefaultBody(36).empty());
  const std::vector<Target> targets = ServerSeeds();
  for (const Target& target : targets) {
    // One seed per body and sender, and the row of them all.
    ASSERT_GT(target.inputs.size(), 1u) << target.name;
    vorn::test::WriteFuzzSeedsOnRequest(target.name, target.inputs);
  }

  // The receive road: the sender in PLAYING (state index 9), protected as
  // its client would (bit 0), every type's defaults in containers of eight.
  std::vector<NetworkMessageRef> held;
  std::vector<vorn::test::FrameEntry> entries;
  for (int32_t type = 4; type < kNetworkMessageTypeCount; ++type) {
    NetworkMessageRef record = CreateNetworkMessage(type);
    if (!record) continue;
    const vorn::test::FrameEntry entry{type, record.Get()};
    if (vorn::test::ReadFrameMessages(vorn::test::EncodeFrame(std::span(&entry, 1))) != 1) continue;
    entries.push_back(entry);
    held.push_back(std::move(record));
  }
  std::vector<Bytes> frames;
  const std::span<const vorn::test::FrameEntry> all(entries);
  for (size_t first = 0; first < all.size(); first += 8) {
    Bytes seed = vorn::test::EncodeFrame(all.subspan(first, std::min<size_t>(8, all.size() - first)));
    ASSERT_FALSE(seed.empty());
    seed.insert(seed.begin(), Byte(9 << 1 | 1));
    frames.push_back(std::move(seed));
  }
  vorn::test::WriteFuzzSeedsOnRequest("server_receive_fuzz", frames);
}

}  // namespace
