// The renderer's registry of device resources: registration order, the
// dump, the leak report, last references on other threads and the reset
// walks.

#include <algorithm>
#include <thread>

#include "resources/images/texture_formats.h"
#include "src/render/zrn_rendconstbuffer.h"
#include "src/render/zrn_rendrendertarget.h"
#include "src/render/zrn_rendvertexbuffer.h"
#include "tests/src/render/render_fixture.h"

namespace zrn::render_test {
namespace {

using ResourceRegistry = RenderFixture;

// A resource whose device object fails to come back a set number of times.
class FlakyResource final : public CountedDeviceResource {
 public:
  // Exercises the list the renderer keeps of its device resources. Creation through the renderer
  // puts a resource at the front, and its last Release takes it out. With immediate release off, a
  // thread other than the owner only defers the resource, and the owner's next BeginFrame destroys
  // it. The dump and the leak report are compared as whole log texts. The reset tests call
  // BeforeReset and then AfterReset, with FlakyResource failing a chosen number of times.
  FlakyResource(IRenderer& renderer, int failures)
      : CountedDeviceResource(renderer), failures_(failures) {}
  const char* GetClassName() const override { return "FlakyResource"; }
  // Counts every attempt, successful or not. With one failure to spend, the first call fails and
  // the second succeeds, leaving attempts at 2.
  int32_t CreateDeviceObject() override {
    ++attempts;
    if (failures_ == 0) return IRenderer::kOk;
    --failures_;
    return IRenderer::kFailed;
  }
  int attempts = 0;

 private:
  int failures_;
};

// The restore report is a plain function pointer and can carry no state, so its messages go to
// this static list. It outlives a test and must be cleared before use.
std::vector<std::string>& Fatal() {
  static std::vector<std::string> messages;
  return messages;
}
void RecordFatal(const char* message) {
  // Copies the text, so the message need not outlive the call.
  Fatal().emplace_back(message);
}

TEST_F(ResourceRegistry, NewestFirstAndUnlinkedFromAnywhere) {
  IRenderer& renderer = WithoutDevice();
  VertexBuffer* const a = renderer.CreateVertexBuffer(nullptr, 0, 4, 4);
  VertexBuffer* const b = renderer.CreateVertexBuffer(nullptr, 0, 4, 4);
  VertexBuffer* const c = renderer.CreateVertexBuffer(nullptr, 0, 4, 4);
  EXPECT_EQ(renderer.RegisteredResources(), (std::vector<DeviceResource*>{c, b, a}));
  // The three releases unlink from the middle, then the head, then the last entry left.
  b->Release();
  EXPECT_EQ(renderer.RegisteredResources(), (std::vector<DeviceResource*>{c, a}));
  c->Release();
  a->Release();
  EXPECT_TRUE(renderer.RegisteredResources().empty());
}

TEST_F(ResourceRegistry, EmptyDumpLogsOnlyTheTotals) {
  WithoutDevice().DumpResources();
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Totals:", "Total 00000000 bytes"}));
}

TEST_F(ResourceRegistry, DumpListsLargestFirstAndTotalsByClass) {
  IRenderer& renderer = WithoutDevice();
  VertexBuffer* const small = renderer.CreateVertexBuffer(nullptr, 0, 10, 4);
  VertexBuffer* const large = renderer.CreateVertexBuffer(nullptr, 0, 20, 8);
  IndexBuffer* const indices = renderer.CreateIndexBuffer(nullptr, 57, 0, 30);
  // A constant buffer of no device bytes is left out.
  ConstantBuffer* const empty = new ConstantBuffer(renderer, 0, 0, 0);
  // Registered by hand, since only the renderer's Create methods register a buffer; the
  // constructor does not.
  renderer.Register(*empty);
  renderer.DumpResources();
  // Sizes are decimal bytes: 20 x 8 = 160, 30 indices of 16 bits = 60, 10 x 4 = 40. The vertex
  // buffers total 160 + 40 = 200, and everything 260. The empty constant buffer gets neither a
  // line nor a class row.
  EXPECT_EQ(Texts(), (std::vector<std::string>{
                         "00000160 unknown 'VertexBuffer vertices 20 stride 8'",
                         "00000060 unknown 'IndexBuffer indices 30 format 16bit'",
                         "00000040 unknown 'VertexBuffer vertices 10 stride 4'",
                         "Totals:",
                         "Type IndexBuffer count 1 00000060 bytes",
                         "Type VertexBuffer count 2 00000200 bytes",
                         "Total 00000260 bytes",
                     }));
  // The list type is spelled out because the pointers have different classes, from which no common
  // element type could be deduced.
  for (RenderBuffer* buffer : std::initializer_list<RenderBuffer*>{small, large, indices, empty})
    buffer->Release();
}

TEST_F(ResourceRegistry, TexturesAreDumpedWithTheirSizeFormatAndMips) {
  IRenderer& renderer = WithDevice();
  RenderTarget* const target = renderer.CreateRenderTarget(16, 8, 87, 0, 0, 0, 0, "RTCache");
  // Drops whatever creating the renderer and the target logged, so index 0 is the dump's first
  // line.
  Lines().clear();
  renderer.DumpResources();
  ASSERT_FALSE(Lines().empty());
  // 16 x 8 pixels at four bytes each give 512, the largest entry and so the first.
  EXPECT_EQ(Lines()[0].text, std::string("00000512 unknown 'RenderTarget 16x8 ") +
                                 TextureFormatName(87) + " mips 1 '");
  EXPECT_EQ(Lines()[0].level, 2u);
  EXPECT_EQ(Count("Type RenderTarget count 1 00000512 bytes"), 1u);
  target->Release();
}

TEST_F(ResourceRegistry, LeakReportCountsEveryOutstandingReference) {
  IRenderer& renderer = WithoutDevice();
  VertexBuffer* const buffer = renderer.CreateVertexBuffer(nullptr, 0, 4, 4);
  // The report counts references and not objects: the creation and two AddRef calls make this
  // single buffer 3 items.
  buffer->AddRef();
  buffer->AddRef();
  ASSERT_NE(renderer.CreateRenderTarget(16, 16, 87, 0, 0, 0, 0, "WidgetRenderTarget"), nullptr);
  renderer.CreateConstantBuffer(4, 0, 10);
  DestroyRenderer();
  EXPECT_EQ(Texts(), (std::vector<std::string>{"ConstantBuffers: 1 items not released",
                                               "VertexBuffers: 3 items not released",
                                               "RenderTargets: 1 items not released"}));
  for (const LoggedLine& line : Lines()) EXPECT_EQ(line.level, 3u);
}

TEST_F(ResourceRegistry, CleanShutdownReportsNothing) {
  IRenderer& renderer = WithDevice();
  renderer.ConstantBuffers().Lock(1, 64, 2, 1);
  // The locked constant buffer belongs to the renderer's own store, which has to give it up at
  // shutdown without a leak line.
  renderer.ConstantBuffers().Unlock(nullptr);
  DestroyRenderer();
  // The streamed front() is evaluated only on failure, when there is at least one line.
  EXPECT_TRUE(Lines().empty()) << Texts().front();
}

TEST_F(ResourceRegistry, RemovingAnUnregisteredResourceIsReported) {
  IRenderer& renderer = WithoutDevice();
  // Made with new and not through CreateVertexBuffer, so it is never in the registry.
  auto* const loose = new VertexBuffer(renderer, nullptr, 0, 4, 4);
  EXPECT_EQ(renderer.RemoveResource(loose), IRenderer::kFailed);
  EXPECT_EQ(renderer.RemoveResource(nullptr), IRenderer::kFailed);
  // Two calls failed but only one line was logged: a null resource is refused silently.
  ASSERT_EQ(Lines().size(), 1u);
  EXPECT_EQ(Lines()[0].text, " IRenderer::RemoveResource failed (VertexBuffer)!");
  EXPECT_EQ(Lines()[0].level, 3u);
  loose->Release();
  // Destroying a resource that was never registered must not add a second report.
  EXPECT_EQ(Lines().size(), 1u);
}

TEST_F(ResourceRegistry, ImmediateReleaseDestroysOnAnyThread) {
  IRenderer& renderer = WithoutDevice();
  renderer.AcquireOwnership();
  VertexBuffer* const buffer = renderer.CreateVertexBuffer(nullptr, 0, 4, 4);
  // The last reference goes on a thread that is not the owner, yet nothing is deferred.
  std::thread([buffer] { buffer->Release(); }).join();
  EXPECT_TRUE(renderer.RegisteredResources().empty());
  EXPECT_EQ(renderer.DeferredCount(), 0u);
}

TEST_F(ResourceRegistry, OtherThreadsDeferToTheOwnersNextFrame) {
  IRenderer& renderer = WithoutDevice();
  SetImmediateReleaseForTest(false);
  renderer.AcquireOwnership();
  std::vector<VertexBuffer*> buffers;
  for (int i = 0; i < 3; ++i) buffers.push_back(renderer.CreateVertexBuffer(nullptr, 0, 4, 4));
  std::thread([&] {
    for (VertexBuffer* buffer : buffers) buffer->Release();
    // A second report of the same resource is not listed twice.
    renderer.LastReferenceReleased(*buffers[1]);
    renderer.ReleaseDeferred();  // not the owner: nothing happens
  }).join();
  std::vector<DeviceResource*> expected(buffers.begin(), buffers.end());
  // The deferred list is in address order while buffers is in creation order, so the expectation
  // is sorted to match.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(renderer.DeferredResources(), expected);
  // Deferred resources stay alive and registered until the owner destroys them.
  EXPECT_EQ(renderer.RegisteredResources().size(), 3u);
  // A frame begun by another thread must leave the list alone; only the owner's BeginFrame empties
  // it.
  std::thread([&] { renderer.BeginFrame(); }).join();
  EXPECT_EQ(renderer.DeferredCount(), 3u);
  renderer.BeginFrame();
  EXPECT_EQ(renderer.DeferredCount(), 0u);
  EXPECT_TRUE(renderer.RegisteredResources().empty());
}

TEST_F(ResourceRegistry, ResetRestoresResourcesAndReportsOnlyLastingFailures) {
  IRenderer& renderer = WithoutDevice();
  renderer.SetRestoreFailureReport(&RecordFatal);
  Fatal().clear();
  auto* const recovers = new FlakyResource(renderer, 1);
  auto* const broken = new FlakyResource(renderer, 5);
  auto* const fine = new FlakyResource(renderer, 0);
  for (FlakyResource* resource : {recovers, broken, fine}) renderer.Register(*resource);
  for (FlakyResource* resource : {recovers, broken, fine}) resource->BeforeReset();
  // Generations start at 1 and grow by 2 at a reset, hence 3.
  EXPECT_EQ(fine->Generation(), 3);
  renderer.BeforeReset();
  renderer.AfterReset();
  // AfterReset gives a failed resource one more attempt and reports it only if that fails too. The
  // one with a single failure recovers on attempt 2, the one with five is reported, and the sound
  // one needs just 1.
  EXPECT_EQ(Fatal(), (std::vector<std::string>{"Can't restore resource FlakyResource"}));
  EXPECT_EQ(recovers->attempts, 2);
  EXPECT_EQ(broken->attempts, 2);
  EXPECT_EQ(fine->attempts, 1);
  for (FlakyResource* resource : {recovers, broken, fine}) resource->Release();
}

TEST_F(ResourceRegistry, GenerationsSwapAndGrowByTwoAtAReset) {
  IRenderer& renderer = WithoutDevice();
  VertexBuffer* const a = renderer.CreateVertexBuffer(nullptr, 0, 4, 4);
  VertexBuffer* const b = renderer.CreateVertexBuffer(nullptr, 0, 4, 4);
  EXPECT_EQ(a->Generation(), 1);
  a->BeforeReset();
  // a holds 3 after its reset and b still 1; the swap exchanges the two numbers.
  a->SwapGeneration(*b);
  EXPECT_EQ(a->Generation(), 1);
  EXPECT_EQ(b->Generation(), 3);
  a->Release();
  b->Release();
}

}  // namespace
}  // namespace zrn::render_test
