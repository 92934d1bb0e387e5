#pragma once
// Path searches as counted jobs run by the query queue. A job goes 0 new,
// 1 pending, 2 queued, 3 running, 4 done; an owner that no longer wants it
// cancels it (5), which clears its callback, and lets its reference go.

#include <cstdint>

#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "navmesh/path_graph_filter.h"
#include "navmesh/path_graph_position.h"
#include "navmesh/path_result.h"

namespace zrn {

class PathGraphAgent;
class PathGraphQuery;

class PathQueryJob : public RefCountSafe {
 public:
  enum class State : int32_t { kNew = 0, kPending, kQueued, kRunning, kDone, kCancelled };
  using Callback = void (*)(void* user, PathQueryJob& job);

  PathQueryJob() = default;
  PathQueryJob(const PathQueryJob&) = delete;
  PathQueryJob& operator=(const PathQueryJob&) = delete;

  virtual void Run(PathGraphQuery& query) = 0;
  // False: complete without running.
  virtual bool Prepare(PathGraphQuery& query) = 0;

  State GetState() const { return state_; }
  void SetState(State state) { state_ = state; }
  void SetCallback(void* user, Callback callback) { user_ = user, callback_ = callback; }
  void Cancel() {
    state_ = State::kCancelled;
    user_ = nullptr;
    callback_ = nullptr;
  }
  // State 4 and the owner told.
  void Complete() {
    state_ = State::kDone;
    if (callback_ != nullptr) callback_(user_, *this);
  }
  const Ref<PathResult>& Result() const { return result_; }

 protected:
  Ref<PathResult> result_;

 private:
  State state_ = State::kNew;
  void* user_ = nullptr;
  Callback callback_ = nullptr;
};

class FindPathJob final : public PathQueryJob {
 public:
  FindPathJob(const PathGraphPosition& start, const PathGraphPosition& end,
              const PathGraphFilter& filter)
      : start_(start), end_(end), filter_(filter) {}

  // Start and end not on a live polygon are projected onto the graph.
  bool Prepare(PathGraphQuery& query) override;
  void Run(PathGraphQuery& query) override;
  const PathGraphPosition& Start() const { return start_; }
  const PathGraphPosition& End() const { return end_; }

 private:
  PathGraphPosition start_;
  PathGraphPosition end_;
  PathGraphFilter filter_;
};

class AgentFindPathJob final : public PathQueryJob {
 public:
  // The agent outlives the job or cancels it first.
  AgentFindPathJob(PathGraphAgent& agent, const Vector3& target, const PathGraphFilter& filter)
      : agent_(agent), target_(target), filter_(filter) {}

  // The start is the agent's graph position, or the exit of the link it is
  // crossing, projected when its polygon is gone.
  bool Prepare(PathGraphQuery& query) override;
  // The target is projected onto the graph under the filter first.
  void Run(PathGraphQuery& query) override;
  const PathGraphPosition& Start() const { return start_; }
  // A pending search looks for the new target instead.
  void SetTarget(const Vector3& target) { target_ = target; }
  const Vector3& Target() const { return target_; }

 private:
  PathGraphAgent& agent_;
  PathGraphPosition start_;
  Vector3 target_;
  PathGraphFilter filter_;
};

}  // namespace zrn
