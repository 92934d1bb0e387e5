#pragma once
// The job queue: a binary min-heap of jobs keyed by priority. Not locked;
// the job manager guards it.

#include <cstddef>
#include <vector>

class QueuedJob;

class JobQueue {
 public:
  void Push(QueuedJob* job);
  // The job with the smallest priority, null when the queue is empty.
  QueuedJob* Pop();
  // Empties the queue, returning its jobs in heap order.
  std::vector<QueuedJob*> TakeAll();
  bool Empty() const { return heap_.empty(); }
  size_t Size() const { return heap_.size(); }

 private:
  void SiftUp(size_t index);
  void SiftDown(size_t index);

  std::vector<QueuedJob*> heap_;
};
