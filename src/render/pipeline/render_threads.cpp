/*
 * Runs jobs on up to three worker threads, or on the caller where there is no worker. A null entry
 * in managers_ marks that second case, and QueueJob and the idle waits both go by it. QueueJob
 * answers a handle whose Wait blocks on the job's ticket.
 */
#include "src/render/pipeline/render_threads.h"

#include <algorithm>
#include <string>

#include "src/render/zrn_renderer.h"
#include "src/system/engine_log.h"

namespace zrn {

void RenderJobHandle::Wait() {
  if (!Pending()) return;
  ticket.Wait();
  thread = -1;
}

RenderThreads::RenderThreads(uint32_t count) : count_(std::clamp(count, 1u, kMaxThreads)) {
  for (uint32_t thread = 1; thread < count_; ++thread) {
    auto manager =
        std::make_unique<CThreadManager>(static_cast<int32_t>(thread), kRingSlots, kStackSize);
    const std::string name = "Render Thread " + std::to_string(thread + 1);
    if (!manager->Create(-1, name.c_str(), kStackSize, kPriority)) {
      EngineLog(kLogError, kRenderLogChannel, "Cannot start the thread \"%s\"", name.c_str());
      // The entry stays null after a failed start, so this thread's jobs run on the caller.
      continue;
    }
    managers_[thread] = std::move(manager);
  }
}

RenderThreads::~RenderThreads() {
  Stop();
}

CThreadManager* RenderThreads::Manager(uint32_t thread) const {
  return thread < count_ ? managers_[thread].get() : nullptr;
}

RenderJobHandle RenderThreads::QueueJob(uint32_t thread, std::unique_ptr<CThreadJob> job) {
  CThreadManager* const manager = Manager(thread);
  if (manager == nullptr) {
    if (job) job->Run(static_cast<int32_t>(thread));
    // The job has already run, so the default handle is not pending and its Wait returns at once.
    return {};
  }
  return RenderJobHandle{static_cast<int32_t>(thread), manager->Enqueue(std::move(job))};
}

void RenderThreads::WaitThreadIdle(uint32_t thread) {
  if (CThreadManager* const manager = Manager(thread)) manager->WaitForIdle();
}

void RenderThreads::WaitAllThreadsIdle() {
  for (uint32_t thread = 1; thread < count_; ++thread) WaitThreadIdle(thread);
}

void RenderThreads::Stop() {
  for (std::unique_ptr<CThreadManager>& manager : managers_) manager.reset();
}

}  // namespace zrn
