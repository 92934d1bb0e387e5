// Feeds arbitrary bytes to the animation debugger's dispatcher, cut into
// messages as the wire frames them (u32 type, u32 payload length, the
// payload; a length past the input takes what is left), with an instance
// of a small system of every node kind (anim_state_fuzz_system.h)
// selected and a second one beside it: live replacements (3), pins (4, 5),
// bone names and selections of a three-bone entity (8, 9) among them.
// Each message is followed by a frame of the debugger and an update of
// both instances.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "animation/anim_core.h"
#include "animation/compiled/anim_debugger.h"
#include "animation/compiled/anim_graph_instance.h"
#include "fuzz/animation/anim_state_fuzz_system.h"
#include "fuzz/support/fuzz_entry.h"
#include "src/system/engine_log.h"

namespace anim_debugger_fuzz {

namespace {

void DropLine(uint32_t, uint32_t, const char*) {}

zrn::AnimTransform34 At(float y) {
  zrn::AnimTransform34 transform{};
  for (int i = 0; i < 3; ++i) transform.axes[i][i] = 1.0f;
  transform.position[1] = y;
  return transform;
}

class Body final : public zrn::AnimDebugEntity {
 public:
  zrn::AnimTransform34 Placement() const override { return At(0.0f); }
  std::vector<zrn::AnimDebugBone> Bones() const override { return {{0, -1, At(1.0f)}, {1, 0, At(1.0f)}, {-1, 1, At(1.0f)}}; }
};

struct World {
  World() : core(nullptr, 0) {
    zrn::SetEngineLogSink(&DropLine);
    core.AttachDebugger(std::make_unique<zrn::RemoteAnimDebugger>(0, core));
    debugger = static_cast<zrn::RemoteAnimDebugger*>(core.Debugger());
    debugger->SetEntityLookup([this](const zrn::AnimGraphInstance& instance) -> const zrn::AnimDebugEntity* {
      return &instance == bodied ? &body : nullptr;
    });
  }
  zrn::AnimCore core;
  zrn::RemoteAnimDebugger* debugger = nullptr;
  Body body;
  const zrn::AnimGraphInstance* bodied = nullptr;
};

World& TheWorld() {
  static World world;
  return world;
}

uint32_t ReadU32(const uint8_t* at) {
  uint32_t value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(anim_debugger_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  World& world = TheWorld();
  static const std::vector<uint8_t> systemBytes = anim_state_fuzz_system::SystemBytes();
  // A fresh system per input: a replacement changes it for good.
  auto system = zrn::CountedRef<zrn::AnimSystem>::Adopt(new zrn::AnimSystem());
  if (!system->Load(systemBytes.data(), systemBytes.size(), nullptr) || !system->HasRoot()) std::abort();
  {
    zrn::AnimGraphInstance first(*system);
    zrn::AnimGraphInstance second(*system);
    world.bodied = &first;
    const uint8_t index[4] = {0, 0, 0, 0};
    world.debugger->Dispatch(zrn::RemoteAnimDebugger::kSelect, std::span<const uint8_t>(index, 4));
    if (world.debugger->Selected() != &first) std::abort();
    for (size_t at = 0; at + 8 <= size;) {
      const uint32_t type = ReadU32(data + at);
      const size_t length = std::min<size_t>(ReadU32(data + at + 4), size - at - 8);
      world.debugger->Dispatch(type, std::span<const uint8_t>(data + at + 8, length));
      at += 8 + length;
      world.debugger->Update();
      first.Update(0.1f);
      second.Update(0.1f);
      zrn::AnimGraphInstance* const selected = world.debugger->Selected();
      if (selected != nullptr && selected != &first && selected != &second) std::abort();
    }
    world.debugger->Dispatch(zrn::RemoteAnimDebugger::kDeselect, {});
    world.bodied = nullptr;
  }
  if (!world.debugger->Instances().empty()) std::abort();
  return 0;
}

}  // namespace anim_debugger_fuzz
