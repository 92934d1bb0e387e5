#pragma once
// The compiled system the saved-state target loads its inputs into, shared
// with the test that writes its seeds: version 43, a command, a float and
// "speed < 1.5", one IK chain, and a layer system whose base is a state
// machine (a source and a mixer of two sources, blending both ways) and
// whose second layer is an IK node under the expression.

#include <cstdint>
#include <string_view>
#include <vector>

#include "animation/anim_block_stream.h"
#include "animation/compiled/anim_system.h"
#include "core/name_hash_crc.h"

namespace anim_state_fuzz_system {

inline void Definition(zrn::AnimBlockWriter& file, uint64_t id, const char* name, uint8_t type, bool autoReset,
                       const std::vector<uint8_t>& code) {
  file.WriteValue(id);
  file.WriteValue(CalcNameHash(name));
  file.WriteValue(type);
  file.WriteValue(static_cast<uint8_t>(autoReset));
  file.WriteValue(uint8_t{1});
  file.WriteValue(static_cast<uint32_t>(code.size()));
  file.Write(code.data(), code.size());
}

// A child reference without events.
inline void Reference(zrn::AnimBlockWriter& file, uint64_t id, int32_t key, uint32_t kind) {
  file.WriteValue(id);
  file.WriteValue(key);
  file.WriteValue(kind);
  file.WriteValue(id + 1000);
  file.WriteValue(uint32_t{0});
}

inline void Source(zrn::AnimBlockWriter& file, uint64_t id, int32_t key, bool loop) {
  Reference(file, id, key, zrn::kAnimNodeSource);
  file.WriteValue(1.0f);  // reference speed
  for (const int32_t input : {1, -1, -1, -1, -1, 0, -1}) file.WriteValue(input);
  for (const uint8_t flag : {uint8_t{1}, static_cast<uint8_t>(loop), uint8_t{0}}) file.WriteValue(flag);
  file.WriteValue(2.0f);  // max speed change
  for (int flag = 0; flag < 4; ++flag) file.WriteValue(uint8_t{0});
  file.WriteValue(uint32_t{1});
  file.WriteString("/clip.anm");
  file.WriteValue(uint32_t{0});
  file.WriteValue(1.0f);
  file.WriteValue(uint32_t{0});
}

inline void Transition(zrn::AnimBlockWriter& file, uint64_t id, int32_t target, int32_t condition, float duration) {
  file.WriteValue(id);
  file.WriteValue(target);
  file.WriteValue(uint32_t{1});
  file.WriteValue(condition);
  file.WriteValue(duration);
  file.WriteValue(0.0f);
  file.WriteValue(uint8_t{0});
  file.WriteValue(uint32_t{3});
  file.WriteValue(int32_t{0});
  file.WriteValue(uint8_t{0});
  file.WriteValue(int32_t{-1});
  file.WriteValue(uint32_t{0});
}

inline std::vector<uint8_t> SystemBytes() {
  zrn::AnimBlockWriter file;
  file.WriteValue(zrn::kAnimSystemMagic);
  file.WriteValue(uint32_t{43});
  file.WriteValue(uint32_t{2});
  file.WriteValue(uint32_t{1});
  Definition(file, 1, "death", 0, true, {});
  Definition(file, 2, "speed", 2, false, {});
  Definition(file, 3, "fast", 0, false, {34, 6, 1, 0, 0, 0, 0x00, 0x00, 0xC0, 0x3F});
  file.WriteValue(uint32_t{1});  // bones
  file.WriteString("pelvis");
  file.WriteValue(uint32_t{1});  // one IK chain of one entry
  file.WriteValue(uint32_t{0});
  file.WriteValue(uint32_t{1});
  file.WriteString("pelvis");
  file.WriteString("spine");
  for (const float c : {0.0f, 1.0f, 0.0f}) file.WriteValue(c);

  Reference(file, 10, 1, zrn::kAnimNodeLayerSystem);
  file.WriteValue(uint32_t{2});
  Reference(file, 20, 2, zrn::kAnimNodeStateMachine);
  file.WriteValue(uint32_t{2});  // states
  file.WriteValue(uint32_t{2});  // transitions
  file.WriteValue(uint32_t{0});  // groups
  Source(file, 30, 3, true);
  file.WriteValue(uint32_t{1});
  file.WriteValue(int32_t{0});
  file.WriteValue(uint8_t{0});
  Reference(file, 40, 4, zrn::kAnimNodeMixer);
  file.WriteValue(uint32_t{2});
  Source(file, 50, 5, true);
  file.WriteValue(0.0f);
  Source(file, 60, 6, false);
  file.WriteValue(1.0f);
  file.WriteValue(uint32_t{1});  // parameter: speed
  file.WriteValue(0.0f);
  file.WriteValue(0.25f);        // fade
  file.WriteValue(uint32_t{1});
  file.WriteValue(int32_t{1});
  file.WriteValue(uint8_t{0});
  Transition(file, 7, 1, 0, 0.3f);
  Transition(file, 8, 0, 2, 0.2f);
  file.WriteValue(uint32_t{0});  // initial state
  file.WriteValue(uint8_t{0});   // the base layer: not additive, for the server, no condition, no bones
  file.WriteValue(uint8_t{1});
  file.WriteValue(int32_t{-1});
  file.WriteValue(uint32_t{0});
  Reference(file, 70, 7, zrn::kAnimNodeIK);
  file.WriteValue(int32_t{0});
  file.WriteValue(uint8_t{0});
  file.WriteValue(uint8_t{1});
  file.WriteValue(int32_t{2});
  file.WriteValue(uint32_t{1});
  file.WriteValue(uint32_t{0});
  file.WriteValue(0.5f);
  file.WriteValue(uint32_t{7});  // graph id
  return {file.Data(), file.Data() + file.Size()};
}

}  // namespace anim_state_fuzz_system
