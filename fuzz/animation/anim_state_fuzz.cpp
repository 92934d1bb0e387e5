// Reads arbitrary bytes as saved graph-instance states: the compact form
// and the form by id, each into an instance of a small system of every
// node kind (anim_state_fuzz_system.h), then one update, its pose commands
// run over a two-bone skeleton, and the state saved again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "animation/compiled/anim_graph_instance.h"
#include "animation/compiled/anim_pose_program.h"
#include "fuzz/animation/anim_state_fuzz_system.h"
#include "fuzz/support/fuzz_entry.h"
#include "src/system/engine_log.h"

namespace anim_state_fuzz {

namespace {

void DropLine(uint32_t, uint32_t, const char*) {}

const zrn::AnimSystem& System() {
  static const zrn::CountedRef<zrn::AnimSystem> system = [] {
    zrn::SetEngineLogSink(&DropLine);
    const std::vector<uint8_t> bytes = anim_state_fuzz_system::SystemBytes();
    auto loaded = zrn::CountedRef<zrn::AnimSystem>::Adopt(new zrn::AnimSystem());
    if (!loaded->Load(bytes.data(), bytes.size(), nullptr) || !loaded->HasRoot()) std::abort();
    return loaded;
  }();
  return *system;
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(anim_state_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  const zrn::AnimSystem& system = System();
  zrn::AnimGraphInstance compact(system);
  zrn::AnimBlockReader reader(data, size);
  compact.LoadState(reader);
  compact.Update(0.1f);
  zrn::AnimGraphInstance byId(system);
  zrn::AnimBlockReader idReader(data, size);
  byId.LoadStateById(idReader);
  byId.Update(0.1f);
  zrn::AnimBlockWriter saved;
  byId.SaveStateById(saved);
  compact.SaveState(saved);
  zrn::AnimBlockWriter commands;
  compact.WritePoseCommands(commands);
  const std::vector<int32_t> bones = {0, -1};
  const std::vector<int32_t> parents = {-1, 0};
  static const std::vector<zrn::AnimPoseEntry> reference(zrn::kAnimGlobalBoneCount);
  std::vector<zrn::AnimPoseEntry> pose(bones.size());
  zrn::AnimPoseProgram program;
  program.Run({commands.Data(), commands.Size()}, {bones, parents, reference}, pose);
  return 0;
}

}  // namespace anim_state_fuzz
