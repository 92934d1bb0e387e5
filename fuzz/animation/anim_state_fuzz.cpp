// Reads arbitrary bytes as saved graph-instance states: the compact form
// and the form by id, each into an instance of a small system (variables,
// expressions and a void root with a function event), then one update.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "animation/compiled/anim_graph_instance.h"
#include "core/name_hash_crc.h"
#include "fuzz/support/fuzz_entry.h"
#include "src/system/engine_log.h"

namespace anim_state_fuzz {

namespace {

void DropLine(uint32_t, uint32_t, const char*) {}

void PutDefinition(zrn::AnimBlockWriter& file, uint64_t id, const char* name, uint8_t type, bool autoReset,
                   const std::vector<uint8_t>& code) {
  file.WriteValue(id);
  file.WriteValue(CalcNameHash(name));
  file.WriteValue(type);
  file.WriteValue(static_cast<uint8_t>(autoReset));
  file.WriteValue(uint8_t{1});
  file.WriteValue(static_cast<uint32_t>(code.size()));
  file.Write(code.data(), code.size());
}

// Version 43: a command, a float, "speed < 1.5" and a void root with a
// periodic function event.
const zrn::AnimSystem& System() {
  static const zrn::CountedRef<zrn::AnimSystem> system = [] {
    zrn::SetEngineLogSink(&DropLine);
    zrn::AnimBlockWriter file;
    file.WriteValue(zrn::kAnimSystemMagic);
    file.WriteValue(uint32_t{43});
    file.WriteValue(uint32_t{2});
    file.WriteValue(uint32_t{1});
    PutDefinition(file, 1, "death", 0, true, {});
    PutDefinition(file, 2, "speed", 2, false, {});
    PutDefinition(file, 3, "fast", 0, false, {34, 6, 1, 0, 0, 0, 0x00, 0x00, 0xC0, 0x3F});
    file.WriteValue(uint32_t{0});      // bones
    file.WriteValue(uint32_t{0});      // IK chains
    file.WriteValue(uint64_t{10});     // the root reference
    file.WriteValue(int32_t{4});
    file.WriteValue(uint32_t{5});      // a void node
    file.WriteValue(uint64_t{11});
    file.WriteValue(uint32_t{1});      // one event
    file.WriteValue(uint32_t{1});      // a function event
    file.WriteValue(0.25f);
    file.WriteValue(int32_t{3});
    file.WriteValue(uint8_t{0});
    file.WriteValue(0.0f);
    file.WriteValue(1.0f);
    file.WriteValue(int32_t{-1});
    file.WriteValue(CalcNameHash("Step"));
    file.WriteValue(uint32_t{1});
    file.WriteValue(int32_t{1});
    file.WriteValue(uint32_t{7});      // graph id
    auto loaded = zrn::CountedRef<zrn::AnimSystem>::Adopt(new zrn::AnimSystem());
    if (!loaded->Load(file.Data(), file.Size(), nullptr) || !loaded->HasRoot()) std::abort();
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
  return 0;
}

}  // namespace anim_state_fuzz
