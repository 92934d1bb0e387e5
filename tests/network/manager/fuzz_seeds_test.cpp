// The seed inputs of the network manager's fuzz targets, made by the codec's
// own encoder: every registered type's record of defaults, framed in
// containers of a few (client receive, packet receive) or as runs of
// single-message packets (client dispatch), behind each target's selector
// byte; and the text form of network ids. With VORN_WRITE_FUZZ_SEEDS naming
// a folder they are also written there, into <target>_seeds/ (the
// committed corpora in fuzz/network/manager/ came from this).

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <vector>

#include "network/formats/framing.h"
#include "network/formats/network_message_registry.h"
#include "network/manager/format_registry.h"
#include "tests/network/formats/test_frames.h"
#include "tests/support/fuzz_seed_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;
using vorn::test::EncodeFrame;
using vorn::test::FrameEntry;

// The playing state, where the most rows of the client act.
constexpr uint8_t kClientPlaying = 10;

struct Records {
  std::vector<NetworkMessageRef> held;
  std::vector<FrameEntry> entries;
};

Records DefaultRecords() {
  Records records;
  for (int32_t type = 4; type < kNetworkMessageTypeCount; ++type) {
    NetworkMessageRef record = CreateNetworkMessage(type);
    if (!record || GetNetworkMessageFormat(type) == nullptr) continue;
    const FrameEntry entry{type, record.Get()};
    if (EncodeFrame(std::span(&entry, 1)).empty()) continue;
    records.entries.push_back(entry);
    records.held.push_back(std::move(record));
  }
  return records;
}

// Frames of up to `per` messages each, the selector byte in front.
std::vector<Bytes> Containers(const Records& records, size_t per, uint8_t selector) {
  std::vector<Bytes> seeds;
  const std::span<const FrameEntry> all(records.entries);
  for (size_t first = 0; first < all.size(); first += per) {
    Bytes seed = EncodeFrame(all.subspan(first, std::min(per, all.size() - first)), 500);
    seed.insert(seed.begin(), selector);
    seeds.push_back(std::move(seed));
  }
  return seeds;
}


// The network id reader's seeds: the object's id (creator, 64-bit id), then
// a text naming it in the "creator:id" form, with the blanks and signs a
// script may add. Written beside the frames' seeds.
void WriteNetworkIdTextSeeds() {
  struct Case {
    int32_t creator;
    int64_t id;
    const char* extra;
  } const cases[] = {{2, 5, ""}, {1, 4000000001LL, ""}, {-1, 7, " "}, {0, 0, "+"},
                     {3, -9, ""}, {2, 12, "  "}};
  std::vector<Bytes> seeds;
  for (const Case& c : cases) {
    Bytes seed(12);
    std::memcpy(seed.data(), &c.creator, sizeof c.creator);
    std::memcpy(seed.data() + 4, &c.id, sizeof c.id);
    char text[64];
    const int length = std::snprintf(text, sizeof text, "%s%d:%s%" PRId64, c.extra, c.creator,
                                     c.extra, c.id);
    seed.insert(seed.end(), text, text + length);
    seeds.push_back(std::move(seed));
  }
  vorn::test::WriteFuzzSeedsOnRequest("network_id_text_fuzz", seeds);
}

TEST(ManagerFuzzSeeds, FramedRecordsReadWholeBehindTheirSelectors) {
  RegisterFormats();
  const Records records = DefaultRecords();
  ASSERT_GT(records.entries.size(), 16u);

  // Client receive: bit 6 protects the rest in the server's starting form.
  const std::vector<Bytes> received = Containers(records, 8, 0x40 | kClientPlaying);
  // Packet receive: the key exchange not yet done (bit 0 clear), protected
  // as the client would (bit 1).
  const std::vector<Bytes> packets = Containers(records, 8, 0x02);
  int messages = 0;
  for (const Bytes& seed : received) messages += vorn::test::ReadFrameMessages(std::span(seed).subspan(1));
  EXPECT_EQ(messages, static_cast<int>(records.entries.size()));

  // Client dispatch: the state byte, then up to 16 packets of one message
  // each behind a u16 length.
  std::vector<Bytes> dispatched;
  for (size_t first = 0; first < records.entries.size(); first += 16) {
    Bytes seed{kClientPlaying};
    for (size_t n = first; n < std::min(first + 16, records.entries.size()); ++n) {
      const Bytes frame = EncodeFrame(std::span(&records.entries[n], 1));
      ASSERT_EQ(vorn::test::ReadFrameMessages(frame), 1) << records.entries[n].type;
      seed.push_back(static_cast<uint8_t>(frame.size()));
      seed.push_back(static_cast<uint8_t>(frame.size() >> 8));
      seed.insert(seed.end(), frame.begin(), frame.end());
    }
    dispatched.push_back(std::move(seed));
  }
  vorn::test::WriteFuzzSeedsOnRequest("client_receive_fuzz", received);
  vorn::test::WriteFuzzSeedsOnRequest("packet_receive_fuzz", packets);
  vorn::test::WriteFuzzSeedsOnRequest("client_dispatch_fuzz", dispatched);
  WriteNetworkIdTextSeeds();
}

}  // namespace
