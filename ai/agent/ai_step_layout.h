#pragma once
// The alignment of the per-agent objects an AI step reads (the agent, its
// behaviours and activities).
//
// A step reads a few fields of each of an agent's parts, for thousands of
// agents, and is bound by the cache lines it touches: an object that starts
// on a line keeps its hot fields (placed first) on one or two lines instead
// of straddling one more.

#include <cstddef>

namespace zrn {

inline constexpr size_t kAIStepLine = 64;

}  // namespace zrn
