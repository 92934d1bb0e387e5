// Reads arbitrary bytes as an anim set template, an anim set instance
// (whose template and parents come from memory: "set.ast", "p.asi" and
// the input itself as "in.asi"), an event table, a sync table and a
// workspace (whose resources are those files).

#include <cstddef>
#include <cstdint>
#include <string>

#include "animation/authored/anim_set.h"
#include "animation/authored/anim_tables.h"
#include "animation/authored/anim_workspace.h"
#include "fuzz/animation/authored_fuzz_files.h"
#include "fuzz/support/fuzz_entry.h"

namespace anim_set_fuzz {

extern "C" int VORN_FUZZ_ENTRY(anim_set_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  zrn::authored_fuzz::World& world = zrn::authored_fuzz::TheWorld();
  const std::string text(reinterpret_cast<const char*>(data), size);
  world.files.Forget();
  zrn::AnimAllocator& allocator = zrn::IAnimAllocatorGlobal::Instance();
  zrn::IAnimSetTemplate animSet(allocator);
  if (animSet.Load(text)) {
    for (const auto& group : animSet.Groups())
      for (const std::string& anim : group.anims) {
        const int32_t id = animSet.FindSource((group.hasName ? group.name + "." : std::string()) + anim);
        if (id != -1 && animSet.GetSlot(id) > animSet.SlotCount()) __builtin_trap();
      }
  }
  zrn::IAnimSetInstance instance(allocator, nullptr);
  if (instance.Load(text)) {
    const int32_t selection[] = {1, 1};
    for (const char* source : {"idle", "walk", "arms.aim", "arms.rifle.aim"}) {
      const int32_t id = instance.Template()->FindSource(source);
      instance.GetAnimation(instance.ResolveSource(id, selection));
    }
  }
  zrn::IAnimEventTable events(allocator);
  events.Load(text);
  zrn::IAnimSyncTable sync(allocator);
  sync.Load(text);
  zrn::AnimWorkspace workspace(allocator);
  if (workspace.Load(text)) {
    if (workspace.Instances().size() > zrn::AnimWorkspace::kMaxInstances) __builtin_trap();
    for (const auto& instance : workspace.Instances()) {
      if (instance.Get() == nullptr || instance->Template() == nullptr) __builtin_trap();
    }
  }
  workspace.Clear();
  return 0;
}

}  // namespace anim_set_fuzz
