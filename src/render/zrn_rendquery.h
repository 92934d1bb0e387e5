#pragma once
// GPU queries as device resources: event, occlusion, time-stamp and timer
// queries, released and remade with the device like any other resource.
// A query whose device object could not be made stays usable: Issue does
// nothing, GetResult answers false and WaitForGPU returns at once.
//
// Type: the low 31 bits are the device's query kind; the top bit asks for
// the predicate hint.

#include <cstdint>
#include <memory>

#include "src/render/zrn_rendbuffer.h"

namespace zrn {

class RenderQuery : public CountedDeviceResource {
 public:
  static const TypeInfo kTypeInfo;
  static constexpr uint32_t kPredicateHint = 0x80000000u;
  enum State : uint32_t { kIdle = 0, kBegun = 1, kEnded = 2 };
  enum IssueKind : uint32_t { kIssueEnd = 1, kIssueBegin = 2 };

  RenderQuery(IRenderer& renderer, uint32_t type);
  ~RenderQuery() override;
  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || DeviceResource::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "RenderQuery"; }
  int32_t CreateDeviceObject() override;
  void ReleaseDeviceObject() override { query_.reset(); }

  // Kind 2 begins, kind 1 ends, any other does nothing.
  void Issue(uint32_t kind);
  void End() { Issue(kIssueEnd); }
  // The low 32 bits of the result; false (output unchanged) when not ready.
  bool GetResult(uint32_t& out, bool allowFlush);
  bool IsSignaled(bool allowFlush);
  // Polls IsSignaled with flushing allowed, yielding between polls, until
  // the GPU has passed the query; at once without a device query.
  void WaitForGPU();

  uint32_t Type() const { return type_; }
  State GetState() const { return state_; }
  GpuQuery* DeviceQuery() const { return query_.get(); }

 private:
  std::shared_ptr<GpuQuery> query_;
  uint32_t type_;
  State state_ = kIdle;
};

#define ZRN_QUERY_CLASS(Name)                                           \
  class Name final : public RenderQuery {                               \
   public:                                                              \
    static const TypeInfo kTypeInfo;                                    \
    using RenderQuery::RenderQuery;                                     \
    bool IsKindOf(const TypeInfo* type) const override {                \
      return type == &kTypeInfo || RenderQuery::IsKindOf(type);         \
    }                                                                   \
    const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; } \
    const char* GetClassName() const override { return #Name; }         \
  };

ZRN_QUERY_CLASS(EventQuery)
ZRN_QUERY_CLASS(OcclusionQuery)
ZRN_QUERY_CLASS(TimeStampQuery)
ZRN_QUERY_CLASS(GPUTimerQuery)
ZRN_QUERY_CLASS(CommonRenderQuery)
#undef ZRN_QUERY_CLASS

// The class the type asks for: 0 event, 1 occlusion, 2 time stamp, 3 timer,
// any other (the predicate-hint bit included) common.
RenderQuery* MakeRenderQuery(IRenderer& renderer, uint32_t type);

}  // namespace zrn
