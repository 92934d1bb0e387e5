#pragma once
// Events of compiled node templates: records that fire when the node's
// local time passes a moment, periodically, or when a state machine asks,
// optionally under a condition and with a probability. A function event
// calls a function the game registered on the graph instance; a
// set-variable event copies a value into a variable.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "animation/anim_block_stream.h"
#include "animation/compiled/anim_graph_context.h"

namespace zrn {

enum class AnimEventTiming : int32_t {
  kFraction = 0,       // of the node's length
  kFromStart = 1,      // seconds
  kBeforeEnd = 2,      // seconds
  kPeriod = 3,         // seconds
};

enum AnimEventKind : uint32_t { kAnimSetVariableEvent = 0, kAnimFuncEvent = 1 };

class AnimEvent {
 public:
  // 0 a set-variable event, 1 a function event, others null.
  static std::unique_ptr<AnimEvent> Create(uint32_t kind);
  virtual ~AnimEvent() = default;

  virtual void Fire(AnimGraphContext& graph) const = 0;
  // The fields by version; false when the data is cut or a slot number
  // lies outside the definitions.
  virtual bool Load(AnimBlockReader& reader, const AnimLoadContext& context);

  // Fires when the moment falls in this step (see the timing modes), the
  // condition holds and the probability draw succeeds.
  void Check(float previousTime, float currentTime, float length, float previousTotal, float currentTotal,
             uint32_t seed, AnimGraphContext& graph) const;
  // The condition and the probability alone.
  void TryFire(AnimGraphContext& graph) const;

  float time = 0.0f;
  float timeMaximum = 0.0f;
  float probability = 1.0f;
  int32_t timing = 0;
  int32_t condition = -1;
  bool random = false;

 protected:
  bool Passes(AnimGraphContext& graph) const;
};

class AnimFuncEvent final : public AnimEvent {
 public:
  void Fire(AnimGraphContext& graph) const override;
  bool Load(AnimBlockReader& reader, const AnimLoadContext& context) override;

  uint32_t key = 0;
  std::vector<int32_t> arguments;
};

class AnimSetVariableEvent final : public AnimEvent {
 public:
  void Fire(AnimGraphContext& graph) const override;
  bool Load(AnimBlockReader& reader, const AnimLoadContext& context) override;

  int32_t variable = -1;
  int32_t source = -1;
};

// The 32 draws of the program's generator the random moments use, made
// once on first use.
const std::array<float, 32>& AnimEventRandomTable();
// Events made of a kind so far.
uint64_t AnimEventCreatedCount(uint32_t kind);

}  // namespace zrn
