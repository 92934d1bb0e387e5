#pragma once
// What a node and an expression see of one evaluation pass: the control
// state, the anim set instance and its template, the group column
// selection, the tags entered, the times the nodes pass on, the events
// fired in this pass and the node debugger, when one is attached.

#include <array>
#include <cstdarg>
#include <cstdint>
#include <span>

#include "animation/animation.h"
#include "core/diagnostics.h"

namespace zrn {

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

struct AnimEvalContext {
  IAnimGraphControl* control = nullptr;
  IAnimSetInstance* animSet = nullptr;
  const IAnimSetTemplate* animSetTemplate = nullptr;
  // One column per group, all 0 at the start of a pass.
  std::span<const int32_t> groupSelection;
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

  // A line for the attached debugger; nothing without one.
  void AddMessage(const char* name, const char* format, ...) VORN_PRINTF(3, 4);
};

}  // namespace zrn
