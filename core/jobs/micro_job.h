#pragma once
// One small independent task of a micro-job batch.

class IMicroJob {
 public:
  virtual ~IMicroJob() = default;
  // Runs the task. The batch's caller runs tasks with worker index 0,
  // micro-job thread k with index k; the context is always null here.
  virtual void Execute(void* context, int workerIndex) = 0;
};
