// GPU queries: classes by type, issuing, reading results without waiting,
// the GPU wait and queries whose device object failed.

#include <thread>

#include "src/render/zrn_rendquery.h"
#include "tests/src/render/render_fixture.h"

namespace zrn::render_test {
namespace {

using RenderQueries = RenderFixture;

// CreateQuery picks the class from the whole type value, and the device query from its parts. Type
// 0x80000001 is no OcclusionQuery although its low bits are 1: it becomes a CommonRenderQuery
// whose device query has kind 1, with the top bit turned into option 1.
TEST_F(RenderQueries, TheTypeChoosesTheClassAndTheDeviceQuery) {
  IRenderer& renderer = WithDevice();
  const struct {
    uint32_t type;
    const char* className;
    uint32_t kind;
    uint32_t options;
  } kCases[] = {
      {0, "EventQuery", 0, 0},        {1, "OcclusionQuery", 1, 0},
      {2, "TimeStampQuery", 2, 0},    {3, "GPUTimerQuery", 3, 0},
      {7, "CommonRenderQuery", 7, 0}, {0x80000001, "CommonRenderQuery", 1, 1},
  };
  for (const auto& c : kCases) {
    RenderQuery* const query = renderer.CreateQuery(c.type);
    EXPECT_STREQ(query->GetClassName(), c.className);
    EXPECT_TRUE(query->IsKindOf(&RenderQuery::kTypeInfo));
    EXPECT_TRUE(query->IsKindOf(&DeviceResource::kTypeInfo));
    EXPECT_EQ(query->GetMemorySize(), 0u);
    // The cast holds only on the recording device, whose query objects are RecordedQuery.
    const auto& device = *static_cast<RecordedQuery*>(query->DeviceQuery());
    EXPECT_EQ(device.kind, c.kind) << c.type;
    EXPECT_EQ(device.options, c.options) << c.type;
    // A new resource is registered at the front of the list, so this has to be read before the
    // next one is created.
    EXPECT_EQ(renderer.RegisteredResources().front(), query);
    query->Release();
  }
}

TEST_F(RenderQueries, IssueBeginsAndEndsOnlyForItsKinds) {
  IRenderer& renderer = WithDevice();
  RenderQuery* const query = renderer.CreateQuery(1);
  // Counted after creation, so that only calls made by Issue can change the number.
  const size_t calls = Device().calls.size();
  // For this type 3 is neither a begin nor an end: the state stays idle and the device hears
  // nothing. Issue(2) below is the begin.
  query->Issue(3);
  EXPECT_EQ(query->GetState(), RenderQuery::kIdle);
  EXPECT_EQ(Device().calls.size(), calls);
  query->Issue(2);
  EXPECT_EQ(query->GetState(), RenderQuery::kBegun);
  query->End();
  EXPECT_EQ(query->GetState(), RenderQuery::kEnded);
  const auto& device = *static_cast<RecordedQuery*>(query->DeviceQuery());
  EXPECT_EQ(device.begins, 1);
  EXPECT_EQ(device.ends, 1);
  query->Release();
}

TEST_F(RenderQueries, UnfinishedResultAnswersFalseAtOnce) {
  IRenderer& renderer = WithDevice();
  RenderQuery* const query = renderer.CreateQuery(1);
  Device().queriesPending = true;
  // 77 is a marker: it must survive, because an unfinished query leaves the caller's variable
  // unwritten.
  uint32_t samples = 77;
  EXPECT_FALSE(query->GetResult(samples, false));
  EXPECT_EQ(samples, 77u);
  // Passing false polls once through the call that does not flush. The count is checked before
  // IsSignaled, which may poll again.
  EXPECT_EQ(Device().CallCount("GetDataNoFlush"), 1u);
  EXPECT_FALSE(query->IsSignaled(false));
  query->Release();
}

TEST_F(RenderQueries, ResultsKeepTheirLow32Bits) {
  IRenderer& renderer = WithDevice();
  RenderQuery* const query = renderer.CreateQuery(1);
  // Plants a 64-bit result of 2^32 + 5. GetResult hands out 32 bits, so the high part is dropped
  // and 5 remains.
  static_cast<RecordedQuery*>(query->DeviceQuery())->result = (uint64_t{1} << 32) + 5;
  uint32_t samples = 0;
  EXPECT_TRUE(query->GetResult(samples, true));
  EXPECT_EQ(samples, 5u);
  EXPECT_EQ(Device().CallCount("GetData"), 1u);
  query->Release();
}

TEST_F(RenderQueries, WaitForGpuPollsUntilSignalled) {
  IRenderer& renderer = WithDevice();
  auto* const query = static_cast<EventQuery*>(renderer.CreateQuery(0));
  query->End();
  // Three polls answer "not finished" and the fourth succeeds, hence the four GetData calls
  // expected below. The wait also takes the query from ended back to idle.
  static_cast<RecordedQuery*>(query->DeviceQuery())->pendingPolls = 3;
  const size_t before = Device().CallCount("GetData");
  query->WaitForGPU();
  EXPECT_EQ(Device().CallCount("GetData") - before, 4u);
  EXPECT_EQ(query->GetState(), RenderQuery::kIdle);
  query->Release();
}

TEST_F(RenderQueries, AFailedDeviceQueryLeavesAUsableObject) {
  IRenderer& renderer = WithDevice();
  // Fails one creation only, so the same device can make the query later in AfterReset.
  Device().failQueries = 1;
  auto* const query = static_cast<EventQuery*>(renderer.CreateQuery(0));
  EXPECT_EQ(query->DeviceQuery(), nullptr);
  const size_t calls = Device().calls.size();
  query->Issue(2);
  uint32_t value = 9;
  EXPECT_FALSE(query->GetResult(value, true));
  query->WaitForGPU();
  // Issue, GetResult and WaitForGPU all stay off the device while there is no device query. The
  // wait in particular must return, since no poll could ever end it.
  EXPECT_EQ(Device().calls.size(), calls);
  // A reset makes the device query again.
  query->BeforeReset();
  EXPECT_EQ(query->AfterReset(), IRenderer::kOk);
  EXPECT_NE(query->DeviceQuery(), nullptr);
  // The generation has moved on to 3 by the end of the reset, even though the first creation
  // failed.
  EXPECT_EQ(query->Generation(), 3);
  query->Release();
}

TEST_F(RenderQueries, WithoutDeviceQueriesHaveNoDeviceObject) {
  IRenderer& renderer = WithoutDevice();
  RenderQuery* const query = renderer.CreateQuery(1);
  EXPECT_EQ(query->DeviceQuery(), nullptr);
  // Creating the device object by hand reports failure instead of crashing. The query still exists
  // as an object and still needs its Release.
  EXPECT_EQ(query->CreateDeviceObject(), IRenderer::kFailed);
  query->Release();
}

}  // namespace
}  // namespace zrn::render_test
