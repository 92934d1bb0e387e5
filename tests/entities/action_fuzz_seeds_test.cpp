// The seed inputs of the action fuzz targets, written by the actions' own
// writers: the parameter bytes of every class of this layer behind the two
// bytes that pick its type, and cursor outputs whose lists hold menu entries
// of those classes, encoded as the server sends them. Each seed is checked to
// read as its target reads it; with VORN_WRITE_FUZZ_SEEDS naming a folder
// they are also written there, into action_params_fuzz_seeds/ and
// ui_action_message_fuzz_seeds/ (the committed corpora beside the targets
// came from this).

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "entities/action_classes.h"
#include "entities/entity_user_actions.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_reader.h"
#include "network/formats/network_message_registry.h"
#include "network/formats/network_message_writer.h"
#include "network/manager/cursor_output_message.h"
#include "network/manager/format_registry.h"
#include "tests/support/fuzz_seed_writer.h"

namespace action_fuzz_seeds_test {
namespace {

using Bytes = std::vector<uint8_t>;

std::vector<Ref<Action>> EveryClass() {
  return {
      Ref<Action>(new ActionBasic(11, nullptr)),
      Ref<Action>(new ActionBasic(104, nullptr, {3, -1})),
      Ref<Action>(new ActionIndex(3, nullptr, 2)),
      Ref<Action>(new ActionHouseDoor(61, nullptr, 1)),
      Ref<Action>(new ActionLadder(49, nullptr, 0)),
      Ref<Action>(new ActionLadderPos(45, nullptr, 1, 0)),
      Ref<Action>(new ActionSurface(nullptr, "Grass", 2, Vector3(1.0f, 2.0f, 3.0f))),
      Ref<Action>(new ActionScript(nullptr, "Search", 7, {1, 2, 3, 4})),
      Ref<Action>(new ActionCrafting(nullptr, "CraftTorch", nullptr)),
  };
}

// The target's type selector: (low | high << 8) % 160 - 10.
Bytes ParamsSeed(const Action& action) {
  const int32_t picked = action.Type() + 10;
  Bytes seed{static_cast<uint8_t>(picked), static_cast<uint8_t>(picked >> 8)};
  const Bytes params = action.WriteParams();
  seed.insert(seed.end(), params.begin(), params.end());
  return seed;
}

Bytes CursorOutputSeed(const std::vector<OfferedAction>& mine,
                       const std::vector<OfferedAction>& target) {
  NetworkMessageRef message = MakeCursorOutputMessage(mine, target);
  const NetworkMessageFormat* const format = GetNetworkMessageFormat(kUpdateServerCursorOutputType);
  EXPECT_TRUE(message && format != nullptr);
  if (!message || format == nullptr) return {};
  NetworkMessageWriter writer;
  EXPECT_TRUE(EncodeMessage(writer, *message, *format));
  return Bytes(writer.Data(), writer.Data() + writer.Size());
}

TEST(ActionFuzzSeeds, EveryClassSeedReadsBackAsItsAction) {
  std::vector<Bytes> seeds;
  for (const Ref<Action>& action : EveryClass()) {
    seeds.push_back(ParamsSeed(*action));
    const Bytes& seed = seeds.back();
    const int32_t type = static_cast<int32_t>((seed[0] | seed[1] << 8) % 160) - 10;
    ASSERT_EQ(type, action->Type());
    const Ref<Action> read = CreateAction(type);
    ASSERT_NE(read, nullptr) << type;
    EXPECT_TRUE(read->ReadParams(Bytes(seed.begin() + 2, seed.end()))) << type;
    EXPECT_TRUE(read->IsEqual(action.Get())) << type;
  }
  vorn::test::WriteFuzzSeedsOnRequest("action_params_fuzz", seeds);
}

TEST(ActionFuzzSeeds, EveryCursorOutputSeedDecodesToItsLists) {
  RegisterFormats();
  std::vector<OfferedAction> entries;
  for (const Ref<Action>& action : EveryClass()) {
    UIAction entry(action);
    entry.memoryPoints = {1, 2};
    OfferedAction record = entry.ToRecord();
    record.action.target = NetworkId{2, 40 + action->Type()};
    entries.push_back(record);
  }
  OfferedAction none;
  none.action.type = -1;
  const std::vector<Bytes> seeds = {
      CursorOutputSeed({}, {}),
      CursorOutputSeed(entries, {}),
      CursorOutputSeed({entries[0], none}, entries),
  };
  const NetworkMessageFormat* const format = GetNetworkMessageFormat(kUpdateServerCursorOutputType);
  ASSERT_NE(format, nullptr);
  const size_t expected[][2] = {{0, 0}, {entries.size(), 0}, {2, entries.size()}};
  for (size_t n = 0; n < seeds.size(); ++n) {
    NetworkMessageRef message = CreateNetworkMessage(kUpdateServerCursorOutputType);
    NetworkMessageReader reader(seeds[n].data(), static_cast<int>(seeds[n].size()));
    ASSERT_TRUE(DecodeItems(*message, reader, *format, kUpdateServerCursorOutputType))
        << "seed " << n;
    CursorOutputLists lists;
    ASSERT_TRUE(ReadCursorOutputMessage(*message, lists)) << "seed " << n;
    EXPECT_EQ(lists.myActions.size(), expected[n][0]) << "seed " << n;
    EXPECT_EQ(lists.targetActions.size(), expected[n][1]) << "seed " << n;
  }
  vorn::test::WriteFuzzSeedsOnRequest("ui_action_message_fuzz", seeds);
}

}  // namespace
}  // namespace action_fuzz_seeds_test
