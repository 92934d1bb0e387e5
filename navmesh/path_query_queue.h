#pragma once
// Runs path jobs with one query object of the graph: at once while fewer
// than 14 ran since the frame's Process began, else at the next Process,
// in submission order and before that frame's own submissions.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/ref_count.h"
#include "navmesh/path_query_jobs.h"

namespace zrn {

class PathGraph;
class PathGraphQuery;

class PathQueryQueue {
 public:
  static constexpr uint32_t kRingCapacity = 16;
  // Searches per frame, and the ring's "full" mark.
  static constexpr uint32_t kFrameBudget = kRingCapacity - 2;

  // The query object comes from the graph and goes back to it.
  PathQueryQueue(PathGraph& graph, uint32_t maxSearchNodes);
  PathQueryQueue(const PathQueryQueue&) = delete;
  PathQueryQueue& operator=(const PathQueryQueue&) = delete;
  ~PathQueryQueue();

  // True when the job completed within the call; false when it waits for
  // the next Process (or already waited: it is not queued twice).
  bool Submit(PathQueryJob& job);
  void Process(float deltaT);

  uint32_t ExecutedThisFrame() const { return executedThisFrame_; }
  size_t PendingCount() const { return pending_.size(); }
  PathGraphQuery& Query() const { return *query_; }

 private:
  uint32_t RingOccupancy() const { return (write_ - read_) & (kRingCapacity - 1); }
  void RunJob(PathQueryJob& job);

  uint32_t executedThisFrame_ = 0;
  // The ring keeps its jobs counted until they ran: a callback of one job
  // may let the owner of another go.
  std::array<Ref<PathQueryJob>, kRingCapacity> ring_;
  uint32_t read_ = 0;
  uint32_t write_ = 0;
  PathGraph& graph_;
  std::unique_ptr<PathGraphQuery> query_;
  std::vector<Ref<PathQueryJob>> pending_;
};

}  // namespace zrn
