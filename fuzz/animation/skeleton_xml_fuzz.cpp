// Reads arbitrary text as skeleton definitions, then looks every bone up by
// name and by index and checks the numbering's invariants: every mapped
// bone's global index is below 250 and maps back to it in its skeleton.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "animation/animation_system.h"
#include "fuzz/support/fuzz_entry.h"
#include "src/system/engine_log.h"

namespace skeleton_xml_fuzz {

namespace {

void DropLine(uint32_t, uint32_t, const char*) {}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(skeleton_xml_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  static const zrn::EngineLogSink previous = zrn::SetEngineLogSink(&DropLine);
  (void)previous;
  zrn::AnimationSystem system;
  if (!system.LoadSkeletonsFromText(
          "fuzz.xml", std::string_view(reinterpret_cast<const char*>(data), size)))
    return 0;
  for (const auto& skeleton : system.Skeletons()) {
    for (size_t b = 0; b < skeleton->Bones().size(); ++b) {
      const zrn::AnimSkeletonBone& bone = skeleton->Bones()[b];
      if (bone.globalIndex < 0) continue;
      if (bone.globalIndex >= zrn::kAnimGlobalBoneCount ||
          skeleton->LocalIndex(bone.globalIndex) != static_cast<int32_t>(b))
        std::abort();
      system.FindBoneIndex(bone.name);
      system.GetBoneName(bone.globalIndex);
    }
  }
  return 0;
}

}  // namespace skeleton_xml_fuzz
