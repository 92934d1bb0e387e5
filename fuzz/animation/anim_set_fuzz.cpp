// Reads arbitrary bytes as an anim set template, an anim set instance
// (whose template and parents come from memory: "set.ast", "p.asi" and
// the input itself as "in.asi"), an event table and a sync table.

#include <cstddef>
#include <cstdint>
#include <string>

#include "animation/authored/anim_set.h"
#include "animation/authored/anim_tables.h"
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
  return 0;
}

}  // namespace anim_set_fuzz
