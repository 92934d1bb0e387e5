// Reads arbitrary bytes as a saved control state for fixed controls (ints
// of 1-, 2- and 4-byte ranges, a float, a string and a bool); a state that
// reads must save and read back to the same bytes, and read over a control
// holding records of its own must save the same.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "animation/anim_block_stream.h"
#include "animation/anim_core.h"
#include "animation/authored/anim_graph_controls.h"
#include "fuzz/support/fuzz_entry.h"
#include "src/system/engine_log.h"

namespace control_state_fuzz {

namespace {

void DropLine(uint32_t, uint32_t, const char*) {}

struct Fixed {
  Fixed() {
    zrn::SetEngineLogSink(&DropLine);
    const char* const text =
        "$Commands {\n}\n$Vars {\n #Var small int 0 -5 5 \"\"\n #Var medium int 0 -300 300 \"\"\n"
        " #Var large int 0 -70000 70000 \"\"\n #Var speed float 0 0 1 \"\"\n #Var mood string \"calm\" \"\"\n"
        " #Var armed bool 0 \"\"\n}\n$Expressions {\n}\n";
    zrn::SAnimLoadInfo info(std::string_view(text), zrn::IAnimAllocatorGlobal::Instance(), 3);
    controls.ReadControls(info);
  }
  zrn::AnimCore core{nullptr, 0};
  zrn::AnimGraphControls controls;
};

std::vector<uint8_t> Saved(const zrn::IAnimGraphControl& control) {
  zrn::AnimBlockWriter writer;
  control.SaveControlState(writer);
  return {writer.Data(), writer.Data() + writer.Size()};
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(control_state_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  static Fixed fixed;
  zrn::IAnimGraphControl control(fixed.controls, zrn::IAnimAllocatorGlobal::Instance());
  zrn::AnimBlockReader reader(data, size);
  if (!control.LoadControlState(reader)) return 0;
  control.EndEvaluation();
  const std::vector<uint8_t> first = Saved(control);
  zrn::IAnimGraphControl again(fixed.controls, zrn::IAnimAllocatorGlobal::Instance());
  zrn::AnimBlockReader reread(first.data(), first.size());
  if (!again.LoadControlState(reread) || Saved(again) != first) __builtin_trap();
  // Loaded over live records of other sizes (some free), the state is the
  // same as loaded into a fresh control.
  zrn::IAnimGraphControl over(fixed.controls, zrn::IAnimAllocatorGlobal::Instance());
  for (const int32_t recordSize : {1, 4, 7, 2, 9}) over.AllocState(recordSize);
  over.ReleaseState(1);
  over.EndEvaluation();
  zrn::AnimBlockReader overReader(data, size);
  if (!over.LoadControlState(overReader)) __builtin_trap();
  over.EndEvaluation();
  if (Saved(over) != first) __builtin_trap();
  return 0;
}

}  // namespace control_state_fuzz
