#pragma once
// A wanted move with the action context that goes with it; whoever
// receives a request keeps its context or lets it go.

#include <cstdint>

#include "core/containers/array_allocators.h"
#include "core/containers/auto_array.h"
#include "core/containers/relocatable.h"
#include "core/ref_count.h"
#include "modelanim/moves/action_context.h"

struct MoveRequest {
  MoveRequest() = default;
  explicit MoveRequest(int32_t move, Ref<ActionContextBase> context = Ref<ActionContextBase>())
      : move(move), context(std::move(context)) {}

  int32_t move = -1;
  Ref<ActionContextBase> context;
};

template <>
struct IsTriviallyRelocatable<MoveRequest> : std::true_type {};

// A chain of requests; the queue holds up to 64 without allocating.
inline constexpr int kInlineMovePath = 64;
using MovePath = AutoArray<MoveRequest, MemAllocLocal<MoveRequest, kInlineMovePath>>;
