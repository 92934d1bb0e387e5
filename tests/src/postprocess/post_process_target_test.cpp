// Effects take their targets from the renderer's cache at a power-of-two
// fraction of the full size, and a shared target is filled by its first
// user and given back by its last. (Alone in its unit: the recording
// device's headers and the material system's both name their log channel.)

#include <gtest/gtest.h>

#include "src/postprocess/post_process_effect.h"
#include "src/render/zrn_renderer.h"
#include "src/render/zrn_rendrendertarget.h"
#include "tests/src/render/render_fixture.h"

namespace zrn {
namespace {

class PostProcessTargetCache : public render_test::RenderFixture {
 protected:
  PostProcessTargetCache() { SetCurrentRenderer(&WithDevice()); }
  ~PostProcessTargetCache() override { SetCurrentRenderer(nullptr); }
};

TEST_F(PostProcessTargetCache, AWantedWidthAboveTheFullWidthGivesTheFullWidth) {
  CachedTargetHandle handle = PostProcessEffect::AcquireTarget(87, 4000, 300, 1920, 1080, 0);
  ASSERT_NE(handle.target, nullptr);
  EXPECT_EQ(handle.target->Width(), 1920u);
  EXPECT_EQ(handle.target->Height(), 540u);
  const int32_t slot = handle.slot;
  EXPECT_EQ(renderer_->TargetCache().UseCount(slot), 1);
  handle.Reset();
  EXPECT_EQ(renderer_->TargetCache().UseCount(slot), 0);
}

TEST_F(PostProcessTargetCache, ASharedTargetIsFilledByItsFirstUserAndGivenBackByItsLast) {
  PPSharedRenderTarget shared;
  bool created = false;
  const CachedTargetHandle first = shared.Acquire(87, 480, 270, 1920, 1080, 0, created);
  EXPECT_TRUE(created);
  const CachedTargetHandle second = shared.Acquire(87, 480, 270, 1920, 1080, 0, created);
  EXPECT_FALSE(created);
  EXPECT_EQ(second.target, first.target);
  shared.Release();
  EXPECT_EQ(renderer_->TargetCache().UseCount(first.slot), 1) << "one user left";
  shared.Release();
  EXPECT_EQ(renderer_->TargetCache().UseCount(first.slot), 0);
  shared.Acquire(87, 480, 270, 1920, 1080, 0, created);
  EXPECT_TRUE(created) << "the next frame's first user fills it again";
}

}  // namespace
}  // namespace zrn
