/*
 * Wraps device queries as counted resources of the renderer: the factory at the end picks a class
 * by type number, and the shared base does the device work. A caller issues begin or end, then
 * polls for a result or blocks until the query signals. Without a device query or a context, these
 * calls do nothing or answer false. Immediate-context calls hold the renderer's device lock.
 */
#include "src/render/zrn_rendquery.h"

#include <mutex>
#include <thread>

#include "core/profiler/profiler.h"
#include "src/render/zrn_renderer.h"

namespace zrn {

const TypeInfo RenderQuery::kTypeInfo{"RenderQuery"};
const TypeInfo EventQuery::kTypeInfo{"EventQuery"};
const TypeInfo OcclusionQuery::kTypeInfo{"OcclusionQuery"};
const TypeInfo TimeStampQuery::kTypeInfo{"TimeStampQuery"};
const TypeInfo GPUTimerQuery::kTypeInfo{"GPUTimerQuery"};
const TypeInfo CommonRenderQuery::kTypeInfo{"CommonRenderQuery"};

RenderQuery::RenderQuery(IRenderer& renderer, uint32_t type)
    : CountedDeviceResource(renderer), type_(type) {
  // A failure here is not reported: the object exists with a null query_, which the other methods
  // check for.
  RenderQuery::CreateDeviceObject();
}

RenderQuery::~RenderQuery() = default;

int32_t RenderQuery::CreateDeviceObject() {
  state_ = kIdle;
  // The old query goes first, so a failed or deviceless re-creation leaves null, not a stale
  // object.
  query_.reset();
  RenderDevice* const device = Owner().Device();
  if (device == nullptr) return IRenderer::kFailed;
  // The hint bit travels inside type_; it becomes option 1 and is masked off the type the device
  // sees.
  const uint32_t options = (type_ & kPredicateHint) != 0 ? 1 : 0;
  if (GpuFailed(device->CreateQuery(type_ & ~kPredicateHint, options, query_))) query_.reset();
  return query_ != nullptr ? IRenderer::kOk : IRenderer::kFailed;
}

void RenderQuery::Issue(uint32_t kind) {
  RenderContext* const context = Owner().Context();
  if (query_ == nullptr || context == nullptr) return;
  if (kind != kIssueBegin && kind != kIssueEnd) return;
  const std::lock_guard<std::recursive_mutex> lock(Owner().DeviceMutex());
  if (kind == kIssueBegin) {
    context->Begin(*query_);
    state_ = kBegun;
  } else {
    context->End(*query_);
    state_ = kEnded;
  }
}

bool RenderQuery::GetResult(uint32_t& out, bool allowFlush) {
  RenderContext* const context = Owner().Context();
  if (query_ == nullptr || context == nullptr) return false;
  const std::lock_guard<std::recursive_mutex> lock(Owner().DeviceMutex());
  uint64_t value = 0;
  // A result still pending also differs from kGpuOk, so false means either not ready or failed,
  // and out is left untouched.
  if (context->GetData(*query_, &value, sizeof value, allowFlush ? 0 : kGpuGetDataDoNotFlush) !=
      kGpuOk)
    return false;
  out = static_cast<uint32_t>(value);
  return true;
}

bool RenderQuery::IsSignaled(bool allowFlush) {
  RenderContext* const context = Owner().Context();
  if (query_ == nullptr || context == nullptr) return false;
  const std::lock_guard<std::recursive_mutex> lock(Owner().DeviceMutex());
  int32_t value = 0;
  if (context->GetData(*query_, &value, sizeof value, allowFlush ? 0 : kGpuGetDataDoNotFlush) !=
      kGpuOk)
    return false;
  state_ = kIdle;
  return value == 1;
}

void RenderQuery::WaitForGPU() {
  const ProfilerScope scope("\"EventQuery: WaitForGPU\"", "zrn::EventQuery::WaitForGPU");
  RenderContext* const context = Owner().Context();
  if (query_ == nullptr || context == nullptr) return;
  // The lock is retaken for each poll, letting other threads use the context between polls. Flag 0
  // permits a flush, so queued commands reach the GPU and the wait can end.
  for (;;) {
    int32_t value = 0;
    int32_t result;
    {
      const std::lock_guard<std::recursive_mutex> lock(Owner().DeviceMutex());
      result = context->GetData(*query_, &value, sizeof value, 0);
    }
    if (result == kGpuOk) {
      state_ = kIdle;
      if (value == 1) return;
    } else if (GpuFailed(result)) {
      // A device that fails the query will never signal it.
      return;
    }
    std::this_thread::yield();
  }
}

RenderQuery* MakeRenderQuery(IRenderer& renderer, uint32_t type) {
  switch (type) {
    case 0:
      return new EventQuery(renderer, type);
    case 1:
      return new OcclusionQuery(renderer, type);
    case 2:
      return new TimeStampQuery(renderer, type);
    case 3:
      return new GPUTimerQuery(renderer, type);
    default:
      return new CommonRenderQuery(renderer, type);
  }
}

}  // namespace zrn
