#pragma once
// What a node and an expression see of one evaluation pass: the control
// state, the anim set instance and its template, the group column
// selection, the tags entered, the times the nodes pass on, the events
// fired in this pass and the node debugger, when one is attached.

#include <array>
#include <cstdarg>
#include <cstdint>
#include <span>
#include <vector>

#include "animation/animation.h"
#include "animation/authored/anim_command_buffer.h"
#include "core/diagnostics.h"

namespace zrn {

class AnimCommandBuffer;
class AnimDebugPointList;
class AnimNode;
class IAnimGraphControl;
class IAnimSetInstance;
class IAnimSetTemplate;

// The node debugger's points; none is attached on the server.
class AnimNodeDebugSink {
 public:
  virtual ~AnimNodeDebugSink() = default;
  virtual void NodeStart(const AnimNode& node) = 0;
  virtual void NodeEnd(const AnimNode& node) = 0;
  virtual void AddMessage(const char* name, const char* text) = 0;
};

inline constexpr uint32_t kAnimContextTagCapacity = 16;
inline constexpr float kAnimLargestFloat = 3.4028235e38f;
// Nodes nested deeper than this end their branch with an empty pose.
inline constexpr uint32_t kAnimNodeDepthLimit = 64;
// Node evaluations of one pass: inputs shared along many paths could
// otherwise multiply the work with every level.
inline constexpr uint32_t kAnimNodeEvaluationLimit = 4096;
// Events one pass keeps for IsEvent; later ones are not collected.
inline constexpr uint32_t kAnimContextEventCapacity = 256;

struct AnimEvalContext {
  IAnimGraphControl* control = nullptr;
  IAnimSetInstance* animSet = nullptr;
  const IAnimSetTemplate* animSetTemplate = nullptr;
  // One column per group, all 0 at the start of a pass; a group select
  // sets its group's entry for its subtree.
  std::span<int32_t> groupSelection;
  std::span<const AnimFiredEvent> firedEvents;
  AnimNodeDebugSink* debugger = nullptr;

  bool active = true;
  std::array<int32_t, kAnimContextTagCapacity> tags{};
  uint32_t tagCount = 0;
  // Tags past the list's room, which are not kept.
  uint32_t droppedTags = 0;
  float remainingTime = kAnimLargestFloat;
  float syncAdvance = -kAnimLargestFloat;
  float stateTime = 0.0f;

  // Inputs a parent sets for the subtree it evaluates and restores after.
  float time = 0.0f;
  float syncTime = 0.0f;
  float deltaTime = 0.0f;
  // -kAnimLargestFloat: no start time for a newly entered state.
  float startTime = -kAnimLargestFloat;
  int32_t incomingHandle = -1;
  int32_t currentBufferId = -1;
  // Output: the handle the node wants back in the next pass.
  int32_t outgoingHandle = -1;

  // Where nodes write their pose commands; null writes nothing.
  AnimCommandBuffer* commands = nullptr;
  // One entry per sample command written, in order, so that running the
  // commands does not look each clip up again; null keeps none.
  std::vector<AnimSampledClip>* sampledClips = nullptr;
  // Where sources add fired events; firedEvents views it.
  std::vector<AnimFiredEvent>* eventList = nullptr;
  // The points of an attached debugger; null on the server.
  AnimDebugPointList* points = nullptr;
  // The nodes being evaluated, outermost first; only the first depth
  // entries are ever read, so the rest is left as it is.
  std::array<const AnimNode*, kAnimNodeDepthLimit> path;
  uint32_t depth = 0;
  uint32_t evaluations = 0;

  // A line for the attached debugger; nothing without one.
  void AddMessage(const char* name, const char* format, ...) VORN_PRINTF(3, 4);
  // A line under the node's name ("Expression" without a node).
  void AddNodeMessage(const AnimNode* node, const char* format, ...) VORN_PRINTF(3, 4);
  void AddMessageV(const char* name, const char* format, va_list args);
  // Points for the attached debugger. Every node calls these on every pass,
  // so the test for none is made here, without a call.
  void AddNodeStart(const AnimNode& node) const {
    if (points != nullptr) RecordNodeStart(node);
  }
  void AddNodeEnd(const AnimNode& node) const {
    if (points != nullptr) RecordNodeEnd(node);
  }
  void AddBlend2Info(const AnimNode& node, float weight) const {
    if (points != nullptr) RecordBlend2Info(node, weight);
  }
  void AddSourceInfo(const AnimNode& node, float sourceTime, float length) const {
    if (points != nullptr) RecordSourceInfo(node, sourceTime, length);
  }
  void AddStateInfo(const AnimNode& node, float stateTimeValue, bool normalized) const {
    if (points != nullptr) RecordStateInfo(node, stateTimeValue, normalized);
  }
  void AddQueueItem(const AnimNode& node, uint8_t position, float itemTime, float length, int32_t number,
                    uint8_t flags) const {
    if (points != nullptr) RecordQueueItem(node, position, itemTime, length, number, flags);
  }

 private:
  void RecordNodeStart(const AnimNode& node) const;
  void RecordNodeEnd(const AnimNode& node) const;
  void RecordBlend2Info(const AnimNode& node, float weight) const;
  void RecordSourceInfo(const AnimNode& node, float sourceTime, float length) const;
  void RecordStateInfo(const AnimNode& node, float stateTimeValue, bool normalized) const;
  void RecordQueueItem(const AnimNode& node, uint8_t position, float itemTime, float length, int32_t number,
                       uint8_t flags) const;
};

}  // namespace zrn
