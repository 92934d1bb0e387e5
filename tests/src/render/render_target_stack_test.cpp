// The render-target stack: pushes save and pops restore the slot's target,
// views and (slot 0) viewport and size; a push past the stack is refused
// and its pop pops nothing, so pairs stay matched.

#include "src/render/zrn_rendrendertarget.h"
#include "tests/src/render/render_fixture.h"

namespace zrn::render_test {
namespace {

// Targets are made on the renderer but owned by the test. As members of the derived class they are
// released before the base fixture destroys the renderer.
class RenderTargetStacks : public RenderFixture {
 protected:
  RenderTargetStacks() : renderer_(WithDevice()) {}
  RenderTarget* Target(uint32_t size, uint32_t format = 87) {
    RenderTarget* const target =
        renderer_.CreateRenderTarget(size, size, format, 20, 0, 0, 0, "StackTarget");
    targets_.emplace_back(target);
    return target;
  }
  const RenderState& State() { return renderer_.State(); }

  struct Released {
    void operator()(RenderTarget* target) const { target->Release(); }
  };
  IRenderer& renderer_;
  std::vector<std::unique_ptr<RenderTarget, Released>> targets_;
};

TEST_F(RenderTargetStacks, NestedPushesRestoreTheTargetItsViewsAndSize) {
  RenderTarget& outer = *Target(64);
  // Another size and format than the outer target, so that each restored value can be told apart:
  // format 91 sets the slot's sRGB flag and 87 leaves it 0.
  RenderTarget& inner = *Target(16, 91);
  renderer_.PushRenderTarget(0, &outer, 0, 0, 0);
  renderer_.PushRenderTarget(0, &inner, 0, 0, 0);
  EXPECT_EQ(renderer_.GetRenderTarget(0), &inner);
  EXPECT_EQ(State().targetViews[0], inner.ColourView());
  EXPECT_EQ(State().depthView, inner.DepthView(0));
  EXPECT_EQ(State().viewport.width, 16u);
  EXPECT_EQ(State().slotFlags[0], RenderState::kSlotSrgb);
  // A push stamps the target with the current use stamp.
  EXPECT_EQ(inner.LastUse(), RenderUseStamp());

  renderer_.PopRenderTarget(0);
  EXPECT_EQ(renderer_.GetRenderTarget(0), &outer);
  EXPECT_EQ(State().targetViews[0], outer.ColourView());
  EXPECT_EQ(State().depthView, outer.DepthView(0));
  // The target size is saved separately from the viewport; both have to come back to 64.
  EXPECT_EQ(State().targetWidth, 64u);
  EXPECT_EQ(State().viewport.width, 64u);
  EXPECT_EQ(State().slotFlags[0], 0);
  // The outermost pop returns the slot to the state before the first push, which is no target.
  renderer_.PopRenderTarget(0);
  renderer_.PopRenderTarget(0);  // empty: nothing happens
  EXPECT_EQ(renderer_.GetRenderTarget(0), nullptr);
}

TEST_F(RenderTargetStacks, AnotherSlotsFirstPushPopsToNoTarget) {
  RenderTarget& first = *Target(32);
  RenderTarget& second = *Target(32);
  renderer_.PushRenderTarget(1, &first, 0, 0, 0);
  renderer_.PushRenderTarget(1, &second, 0, 0, 0);
  // Depth belongs to slot 0 alone, so pushes on slot 1 must not touch the depth view, though these
  // targets are made like the others.
  EXPECT_EQ(State().depthView, nullptr) << "only slot 0 takes a depth view";
  renderer_.PopRenderTarget(1);
  EXPECT_EQ(renderer_.GetRenderTarget(1), &first);
  renderer_.PopRenderTarget(1);
  EXPECT_EQ(renderer_.GetRenderTarget(1), nullptr);
  EXPECT_EQ(State().targetViews[1], nullptr);
}

TEST_F(RenderTargetStacks, AKeptViewportIsStillRestoredByThePop) {
  RenderTarget& outer = *Target(64);
  RenderTarget& inner = *Target(16);
  renderer_.PushRenderTarget(0, &outer, 0, 0, 0);
  renderer_.State().SetViewport({4, 4, 20, 20, 0, 1});
  // With this flag the push leaves the viewport 20 wide while the target size still becomes 16.
  renderer_.PushRenderTarget(0, &inner, 0, 0, RenderTargetStack::kKeepViewport);
  EXPECT_EQ(State().viewport.width, 20u);
  EXPECT_EQ(State().targetWidth, 16u);
  // Changes the viewport while the inner target is bound. The pop must bring back the one saved at
  // the push, so keeping a viewport does not mean it goes unsaved.
  renderer_.State().SetViewport({0, 0, 8, 8, 0, 1});
  renderer_.PopRenderTarget(0);
  EXPECT_EQ(State().viewport.left, 4u);
  EXPECT_EQ(State().viewport.width, 20u);
  // Restoring also marks the viewport dirty, otherwise the device would keep the 8 by 8 one.
  EXPECT_NE(State().dirty & kStateDirtyViewport, 0u);
}

TEST_F(RenderTargetStacks, APushPastTheStackIsRefusedAndItsPopPopsNothing) {
  RenderTarget& target = *Target(8);
  RenderTarget& deep = *Target(4);
  // Seven pushes of one target and an eighth of another. The different top entry shows whether a
  // refused push replaced it or its pop removed it.
  for (uint32_t i = 0; i < RenderTargetStack::kDepth; ++i)
    renderer_.PushRenderTarget(2, i + 1 == RenderTargetStack::kDepth ? &deep : &target, 0, 0, 0);
  // Each refused push must be matched by exactly one ignored pop. The second round shows that the
  // first left nothing behind.
  for (int run = 0; run < 2; ++run) {
    renderer_.PushRenderTarget(2, &target, 0, 0, 0);
    EXPECT_EQ(renderer_.GetRenderTarget(2), &deep) << "refused";
    renderer_.PopRenderTarget(2);
    EXPECT_EQ(renderer_.GetRenderTarget(2), &deep) << "the refused push's pop pops nothing";
  }
  // Two pushes were refused but one line is logged, so a caller that overflows again and again
  // does not flood the log.
  EXPECT_EQ(Count("PushRenderTarget: the stack of slot 2 is full (8 entries); push refused"), 1u);
  // With the refused pushes paid off, this pop is a real one and uncovers the seventh entry.
  renderer_.PopRenderTarget(2);
  EXPECT_EQ(renderer_.GetRenderTarget(2), &target);
}

}  // namespace
}  // namespace zrn::render_test
