#include "navmesh/path_query_queue.h"

#include "navmesh/path_graph.h"
#include "navmesh/path_graph_query.h"

namespace zrn {

PathQueryQueue::PathQueryQueue(PathGraph& graph, uint32_t maxSearchNodes)
    : graph_(graph), query_(graph.CreateQuery(maxSearchNodes)) {}

PathQueryQueue::~PathQueryQueue() {
  if (query_ != nullptr) graph_.DeleteQuery(std::move(query_));
}

void PathQueryQueue::RunJob(PathQueryJob& job) {
  ++executedThisFrame_;
  job.SetState(PathQueryJob::State::kRunning);
  job.Run(*query_);
}

bool PathQueryQueue::Submit(PathQueryJob& job) {
  // A waiting job keeps its place; running it now as well would search twice.
  if (job.GetState() == PathQueryJob::State::kPending) return false;
  if (query_ != nullptr && executedThisFrame_ < kFrameBudget) {
    // The callback may drop the owner's reference.
    const Ref<PathQueryJob> keep(&job);
    if (job.Prepare(*query_)) RunJob(job);
    job.Complete();
    return true;
  }
  job.SetState(PathQueryJob::State::kPending);
  pending_.emplace_back(&job);
  return false;
}

void PathQueryQueue::Process(float) {
  executedThisFrame_ = 0;
  if (query_ == nullptr) return;
  size_t walked = 0;
  // Completing a job may submit new ones, so the walk holds its jobs apart.
  std::vector<Ref<PathQueryJob>> finished;
  for (; walked < pending_.size(); ++walked) {
    if (RingOccupancy() >= kFrameBudget) break;
    const Ref<PathQueryJob>& job = pending_[walked];
    // Only the pending list holds it: the owner has gone.
    if (job->RefCounter() < 2 || job->GetState() == PathQueryJob::State::kCancelled ||
        !job->Prepare(*query_)) {
      finished.push_back(job);
      continue;
    }
    job->SetState(PathQueryJob::State::kQueued);
    ring_[write_ & (kRingCapacity - 1)] = job;
    ++write_;
  }
  std::vector<Ref<PathQueryJob>> walkedJobs(pending_.begin(),
                                            pending_.begin() + static_cast<std::ptrdiff_t>(walked));
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(walked));
  for (const Ref<PathQueryJob>& job : finished) job->Complete();
  while (read_ != write_) {
    const Ref<PathQueryJob> job = std::move(ring_[read_ & (kRingCapacity - 1)]);
    ++read_;
    RunJob(*job);
    job->Complete();
  }
}

}  // namespace zrn
