#pragma once
// The commands an animation-physics agent drives each frame: the main
// command (movement, action or AI) and up to eight listed beside it
// (look-at, aiming, script callbacks). A command writes its graph's
// variables and queues its graph's commands by the indices it bound once.

#include <cstdint>

#include "animation/authored/anim_evaluator.h"
#include "core/math/quaternion.h"
#include "core/math/vector3.h"
#include "game/characters/animphys/anim_phys_state_stream.h"

namespace gamelib {

class AnimPhysAgent;

// The empty marker base of what belongs to an agent (commands, binder).
class AnimPhysAgentBase {};

// The command type number of a command of no type.
inline constexpr uint8_t kAnimPhysNoCommandType = 255;

// Flag bits of a command.
inline constexpr uint32_t kAnimPhysCommandDeleteOnLeave = 1;
inline constexpr uint32_t kAnimPhysCommandFinished = 2;

// Marks a root translation or rotation the graph did not produce.
inline constexpr float kAnimPhysNoRootMotion = -3.4028235e38f;

struct AnimPhysPreAnimInfo {
  float dt = 0.0f;
};

struct AnimPhysPrePhysContext {
  float dt = 0.0f;
  const zrn::AnimFiredEvent* events = nullptr;
  uint32_t eventCount = 0;
  const int32_t* tags = nullptr;
  uint32_t tagCount = 0;
  Vector3 rootTranslation{kAnimPhysNoRootMotion, 0.0f, 0.0f};
  Quaternion rootRotation{kAnimPhysNoRootMotion, 0.0f, 0.0f, 1.0f};

  bool HasRootTranslation() const { return rootTranslation.x != kAnimPhysNoRootMotion; }
  bool HasRootRotation() const { return rootRotation.x != kAnimPhysNoRootMotion; }
  bool HasTag(int32_t tag) const {
    for (uint32_t i = 0; i < tagCount; ++i)
      if (tags[i] == tag) return true;
    return false;
  }
};

// Result bit of the post-physics phase: a command turned the character itself.
inline constexpr uint32_t kAnimPhysResultTurned = 2;

struct AnimPhysPostPhysContext {
  float dt = 0.0f;
  uint32_t result = 0;
};

class AnimPhysCommand : public AnimPhysAgentBase {
 public:
  explicit AnimPhysCommand(AnimPhysAgent* agent) : agent_(agent) {}
  AnimPhysCommand(const AnimPhysCommand&) = delete;
  AnimPhysCommand& operator=(const AnimPhysCommand&) = delete;

  virtual uint8_t GetCommandType() const { return kAnimPhysNoCommandType; }
  virtual bool IsCommandType(uint8_t) const { return false; }
  virtual bool IsCommandKindOf(uint8_t) const { return false; }
  virtual void OnActivate(AnimPhysCommand* previous) = 0;
  // False hands over: the agent pre-updates its (new) main command again.
  virtual bool PreAnimUpdate(const AnimPhysPreAnimInfo& info) = 0;
  virtual void PrePhysUpdate(const AnimPhysPrePhysContext& context) = 0;
  // False asks the agent to drop a listed command.
  virtual bool PostPhysUpdate(AnimPhysPostPhysContext& context) = 0;
  // The flags word, 4 bytes little-endian.
  virtual bool WriteState(AnimPhysStateWriter& stream) const { return stream.WriteU32(flags_); }
  virtual bool ReadState(AnimPhysStateReader& stream) { return stream.ReadU32(flags_); }
  virtual ~AnimPhysCommand() = default;

  AnimPhysAgent* Agent() const { return agent_; }
  uint32_t Flags() const { return flags_; }
  void SetFlags(uint32_t flags) { flags_ = flags; }

 protected:
  AnimPhysAgent* agent_;
  uint32_t flags_ = 0;
};

}  // namespace gamelib
