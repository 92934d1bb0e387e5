/*
 * Keeps the job with the smallest priority at index 0 of an array: a new job climbs from the end,
 * and a removal moves the last job to the root and lets it sink.
 */
#include "core/jobs/job_queue.h"

#include <utility>

#include "core/jobs/queued_job.h"

void JobQueue::Push(QueuedJob* job) {
  heap_.push_back(job);
  SiftUp(heap_.size() - 1);
}

QueuedJob* JobQueue::Pop() {
  if (heap_.empty()) return nullptr;
  QueuedJob* const root = heap_.front();
  heap_.front() = heap_.back();
  heap_.pop_back();
  if (!heap_.empty()) SiftDown(0);
  return root;
}

std::vector<QueuedJob*> JobQueue::TakeAll() { return std::exchange(heap_, {}); }

void JobQueue::SiftUp(size_t index) {
  while (index > 0) {
    const size_t parent = (index - 1) / 2;
    // Equal priorities end the climb, so a newcomer never passes an equal parent. Siblings are not
    // ordered, so jobs of equal priority may still leave in another order than they came.
    if (heap_[index]->Priority() >= heap_[parent]->Priority()) return;
    std::swap(heap_[index], heap_[parent]);
    index = parent;
  }
}

void JobQueue::SiftDown(size_t index) {
  for (;;) {
    size_t smallest = index;
    for (const size_t child : {2 * index + 1, 2 * index + 2}) {
      if (child < heap_.size() && heap_[child]->Priority() < heap_[smallest]->Priority()) smallest = child;
    }
    if (smallest == index) return;
    std::swap(heap_[index], heap_[smallest]);
    index = smallest;
  }
}
