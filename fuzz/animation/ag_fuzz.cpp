// Reads arbitrary bytes as a compiled animation system ("ag"), makes a
// graph instance of it, writes a few variables and steps it three times,
// reading every value, then writes its pose commands and runs them over a
// three-bone test skeleton.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "animation/compiled/anim_graph_instance.h"
#include "animation/compiled/anim_pose_program.h"
#include "fuzz/support/fuzz_entry.h"
#include "src/system/engine_log.h"

namespace ag_fuzz {

namespace {

void DropLine(uint32_t, uint32_t, const char*) {}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(ag_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  static const zrn::EngineLogSink previous = zrn::SetEngineLogSink(&DropLine);
  (void)previous;
  const auto system = zrn::CountedRef<zrn::AnimSystem>::Adopt(new zrn::AnimSystem());
  if (!system->Load(data, size, nullptr)) return 0;
  zrn::AnimGraphInstance instance(*system);
  instance.Update(0.0f);
  for (int step = 0; step < 3; ++step) {
    instance.SetBool(0, true);
    instance.SetFloat(1, 0.5f * static_cast<float>(step));
    instance.Update(0.1f);
    for (size_t i = 0; i < instance.Values().Count(); ++i) zrn::AnimReadFloat(instance, static_cast<int32_t>(i));
  }
  zrn::AnimBlockWriter commands;
  instance.WritePoseCommands(commands);
  const std::vector<int32_t> bones = {0, 1, -1};
  const std::vector<int32_t> parents = {-1, 0, 1};
  const std::vector<zrn::AnimPoseEntry> reference(zrn::kAnimGlobalBoneCount);
  std::vector<zrn::AnimPoseEntry> pose(bones.size());
  zrn::AnimPoseProgram program;
  program.Run({commands.Data(), commands.Size()}, {bones, parents, reference}, pose);
  float rotation[4];
  float translation[3];
  instance.GetRootMotion(rotation, translation);
  return 0;
}

}  // namespace ag_fuzz
