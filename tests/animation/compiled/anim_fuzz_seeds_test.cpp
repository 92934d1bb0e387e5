// The seeds of the compiled-system fuzz targets (fuzz/animation/): systems
// of every node kind written by the animation builder for ag_fuzz, and
// saved states of both forms of the state target's system, taken at rest,
// during a blend and after it. Each must read as its target reads it.
//
//     VORN_WRITE_FUZZ_SEEDS=fuzz/animation build/dev/vorn_animation_tests --gtest_filter='AnimFuzzSeeds*'

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animation/compiled/anim_graph_instance.h"
#include "fuzz/animation/anim_state_fuzz_system.h"
#include "tests/animation/animation_test_log.h"
#include "tests/support/fuzz_seed_writer.h"
#include "tests/support/source_tree.h"
#include "tools/anim_builder/anim_builder.h"

namespace zrn {
namespace {

// Makes byte sequences for two fuzz targets, proves that each one loads, and only then offers them
// for writing. For the first target JSON text passes through SeedGraph and this function to the
// builder, is joined by sample graphs, and goes into a new AnimSystem each time. For the second,
// one instance is driven through a few updates, and its state is saved at chosen points and loaded
// into fresh instances. A failed build is reported here but still returns, empty, so the load
// check after it has to stop the test.
std::vector<uint8_t> SeedOf(const std::string& json) {
  std::string error;
  const std::string bytes = anim_builder::BuildAnimation(json, "", error);
  EXPECT_FALSE(bytes.empty()) << error;
  return {bytes.begin(), bytes.end()};
}

// The extra text is pasted right before the root key, so it must be empty or end with a comma.
// Variables are numbered by position, speed as 0 and go as 1, and the nodes refer to them by name
// or by that number.
std::string SeedGraph(const std::string& root, const std::string& extra = "") {
  return R"({"format": "ag", "version": 43, "variables": [{"name": "speed", "type": "float", "id": 1},
      {"name": "go", "type": "bool", "id": 2, "autoReset": true}], "bones": ["pelvis", "spine"], )" + extra +
         R"("root": )" + root + "}";
}

// This node is reused inside the machine, the mixer and the layers. It names speed and go, so it
// can be built only within SeedGraph's frame.
constexpr const char* kSeedSource = R"({"kind": "source", "id": 5, "nodeId": 6, "key": 2, "loop": true,
    "rootMotion": true, "referenceSpeed": 1, "speed": "speed", "maxSpeedChange": 3, "adjustRotation": true,
    "adjustTranslation": true, "latchTurn": true, "animations": [{"name": "/a.anm", "weight": 1},
    {"name": "b.anm", "weight": 2, "condition": "go", "events": [{"kind": "function", "function": "Step",
    "timing": 0, "time": 0.5}]}]})";

TEST(AnimFuzzSeeds, SystemsOfEveryNodeKindLoadWhole) {
  animation_test::LogLines quiet;
  const std::string source = kSeedSource;
  // States list their transitions by position, not by id: the first state has 0 and 1, the second
  // has 2, which leads back. The optional fields are spread over the three transitions, and the
  // windows come both as a pair and as a single number.
  const std::string machine = R"({"kind": "machine", "id": 1, "nodeId": 2, "key": 1, "states": [
      {"node": )" + source + R"(, "transitions": [0, 1], "exit": {"kind": "set", "variable": 1, "source": 0}},
      {"node": {"kind": "void", "id": 7, "nodeId": 8, "key": 3}, "transitions": [2]}],
      "transitions": [{"id": 1, "target": 1, "conditions": ["go"], "duration": 0.2, "curve": 3, "windows": [[0.1, 0.5], [0.7]]},
      {"id": 2, "target": 1, "group": 0, "atEnd": true, "duration": 0.1},
      {"id": 3, "target": 0, "startTime": 0.2, "priority": 2, "sync": true}],
      "groups": [{"id": 40, "transitions": [0]}]})";
  const std::string mixer = R"({"kind": "mixer", "id": 1, "nodeId": 2, "key": 1, "parameter": "speed", "fade": 0.3,
      "rate": 2, "inputs": [{"threshold": 0, "node": )" + source + R"(}, {"threshold": 2, "node": {"kind": "void",
      "id": 9, "nodeId": 10}}]})";
  // The mixer is nested here as the first layer, so this seed also covers a tree several levels
  // deep. The last layer names chain 0, which is why this graph alone is built with the chain
  // text.
  const std::string layers = R"({"kind": "layers", "id": 1, "nodeId": 2, "key": 1, "layers": [{"node": )" + mixer +
                             R"(}, {"node": )" + source + R"(, "condition": "go", "additive": true, "bones": ["spine"],
      "weights": [0.5]}, {"node": {"kind": "ik", "id": 11, "nodeId": 12, "chain": 0}, "server": false,
      "bones": ["pelvis", "spine"]}]})";
  const std::string chains = R"("ikChains": [{"mode": 1, "entries": [{"end": "spine", "target": "pelvis",
      "offset": [0, 1, 0]}]}], )";
  std::vector<std::vector<uint8_t>> seeds = {SeedOf(SeedGraph(source)), SeedOf(SeedGraph(machine)),
                                             SeedOf(SeedGraph(mixer)), SeedOf(SeedGraph(layers, chains))};
  // Built seeds take indexes 0 to 3, so a failure at 4, 5 or 6 points to the human, infected or
  // animal file.
  for (const char* creature : {"human", "infected", "animal"}) {
    const std::string bytes = vorn::test::ReadSourceFile(std::string("data/sample/source/engine_pack/Anims/") +
                                                         creature + "/" + creature + ".ag");
    seeds.emplace_back(bytes.begin(), bytes.end());
  }
  for (size_t i = 0; i < seeds.size(); ++i) {
    // As the target reads them: without an animation system or clips.
    const auto system = CountedRef<AnimSystem>::Adopt(new AnimSystem());
    ASSERT_TRUE(system->Load(seeds[i].data(), seeds[i].size(), nullptr)) << i;
    EXPECT_TRUE(system->HasRoot()) << i;
  }
  // A load that fails ends the test above, so seeds are offered for writing only once all of them
  // have loaded.
  vorn::test::WriteFuzzSeedsOnRequest("ag_fuzz", seeds);
}

TEST(AnimFuzzSeeds, StatesOfTheStateTargetsSystemLoadBack) {
  animation_test::LogLines quiet;
  // The bytes come from the header of the fuzz target itself, so the saved states fit the system
  // that target loads.
  const std::vector<uint8_t> bytes = anim_state_fuzz_system::SystemBytes();
  const auto system = CountedRef<AnimSystem>::Adopt(new AnimSystem());
  ASSERT_TRUE(system->Load(bytes.data(), bytes.size(), nullptr));
  ASSERT_TRUE(system->HasRoot());
  AnimGraphInstance instance(*system);
  instance.Update(0.0f);
  std::vector<std::vector<uint8_t>> seeds;
  // Adds two seeds per call, the plain form and then the form by id, each read back by its
  // matching loader. The copy is new each time, so nothing left from an earlier load can help. The
  // number in a failure message counts from 1, because the seed is added before the check.
  const auto take = [&] {
    for (const bool byId : {false, true}) {
      AnimBlockWriter state;
      byId ? instance.SaveStateById(state) : instance.SaveState(state);
      seeds.emplace_back(state.Data(), state.Data() + state.Size());
      AnimGraphInstance copy(*system);
      AnimBlockReader reader(state.Data(), state.Size());
      EXPECT_TRUE(byId ? copy.LoadStateById(reader) : copy.LoadState(reader)) << seeds.size();
    }
  };
  take();
  // Into the mixer (the command), half way, then back by "speed < 1.5".
  instance.SetBool(0, true);
  // The value 2.0 stays above the 1.5 of the way back, so the return cannot start while the blend
  // into the mixer runs.
  instance.SetFloat(1, 2.0f);
  instance.Update(0.1f);
  take();
  instance.SetFloat(1, 2.0f);
  instance.Update(0.3f);
  take();
  instance.SetFloat(1, 0.5f);
  // The value 0.5 now meets the condition for the return, and a short step catches that change
  // under way. With this take there are four moments in two forms, eight seeds.
  instance.Update(0.1f);
  take();
  vorn::test::WriteFuzzSeedsOnRequest("anim_state_fuzz", seeds);
}

}  // namespace
}  // namespace zrn
