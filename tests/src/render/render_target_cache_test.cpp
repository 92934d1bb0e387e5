// The render-target cache: one slot per use of a description, a released
// slot taken again with its target, and with every slot in use the
// released one evicted for a new description.

#include "src/render/zrn_rendrendertarget.h"
#include "tests/src/render/render_fixture.h"

namespace zrn::render_test {
namespace {

// Acquire varies only the width, so in these tests the width alone tells one description from
// another. The renderer_ reference hides the fixture's owning pointer and is dead once
// DestroyRenderer has run.
class RenderTargetCacheTest : public RenderFixture {
 protected:
  RenderTargetCacheTest() : renderer_(WithDevice()) {}
  CachedTargetHandle Acquire(uint32_t width) {
    return renderer_.AcquireCachedTarget(width, 16, 87, 0, 0, 0, 0);
  }
  IRenderer& renderer_;
};

TEST_F(RenderTargetCacheTest, EachUseOfADescriptionHasItsSlotAndAReleasedOneIsReused) {
  const CachedTargetHandle first = Acquire(32);
  const CachedTargetHandle second = Acquire(32);
  ASSERT_NE(first.target, nullptr);
  // A target in use is not shared: an equal description gets its own slot and its own target.
  EXPECT_NE(first.slot, second.slot);
  EXPECT_NE(first.target, second.target);
  EXPECT_EQ(first.target->Width(), 32u);
  renderer_.ReleaseCachedTarget(first.slot);
  const CachedTargetHandle again = Acquire(32);
  EXPECT_EQ(again.slot, first.slot);
  EXPECT_EQ(again.target, first.target) << "the same target, not a new one";
  EXPECT_EQ(renderer_.TargetCache().SlotsInUse(), 2u);
  const CachedTargetHandle other = Acquire(48);
  // The reacquired slot used up no new one, so the next description gets slot 3. Slot 0 is kept
  // for the empty handle.
  EXPECT_EQ(other.slot, 3);
}

TEST_F(RenderTargetCacheTest, WithEverySlotInUseTheReleasedOneIsEvicted) {
  std::vector<CachedTargetHandle> handles;
  // Fills the cache with widths 8 to 71. Widths 200 and 300 below therefore match nothing that is
  // held.
  for (uint32_t i = 0; i < RenderTargetCache::kSlots; ++i) handles.push_back(Acquire(8 + i));
  EXPECT_EQ(Acquire(200).slot, 0) << "all 64 held: the empty handle";

  renderer_.ReleaseCachedTarget(handles[10].slot);
  renderer_.ReleaseCachedTarget(handles[10].slot);  // a second release changes nothing
  const size_t registered = renderer_.RegisteredResources().size();
  const CachedTargetHandle evicting = Acquire(300);
  EXPECT_EQ(evicting.slot, handles[10].slot);
  ASSERT_NE(evicting.target, nullptr);
  EXPECT_EQ(evicting.target->Width(), 300u);
  // Eviction takes one resource off the list and the new target adds one, so the size is
  // unchanged.
  EXPECT_EQ(renderer_.RegisteredResources().size(), registered) << "the old target released";
  EXPECT_EQ(renderer_.TargetCache().UseCount(evicting.slot), 1);
  // Width 18 is 8 + 10, the description just evicted. All slots are in use again, so it cannot
  // come back.
  EXPECT_EQ(Acquire(18).slot, 0) << "the evicted description finds no slot left";
}

TEST_F(RenderTargetCacheTest, AHandleResetGivesItsUseBackAndTheCacheLeavesNoLeak) {
  // The handle finds its cache through the current renderer, so one must be set for Reset. It is
  // cleared again afterwards because the pointer would outlive this renderer.
  SetCurrentRenderer(&renderer_);
  CachedTargetHandle handle = Acquire(32);
  // Saved first, since Reset sets the handle's slot to 0.
  const int32_t slot = handle.slot;
  handle.Reset();
  SetCurrentRenderer(nullptr);
  EXPECT_EQ(handle.slot, 0);
  EXPECT_EQ(handle.target, nullptr);
  EXPECT_EQ(renderer_.TargetCache().UseCount(slot), 0);
  Acquire(64);
  // Cached targets are still there when the renderer goes, so the cache itself has to release them
  // before the leak report is written. From here on only the static log lines are read.
  DestroyRenderer();
  for (const std::string& text : Texts())
    EXPECT_EQ(text.find("not released"), std::string::npos) << text;
}

}  // namespace
}  // namespace zrn::render_test
