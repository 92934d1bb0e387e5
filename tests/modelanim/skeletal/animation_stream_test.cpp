// Streamed animations: a long binarized file keeps a window of 512 KiB of
// further phases, each user moves a window of its own through the file,
// and phases whose data is not ready are asked for ahead.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "modelanim/skeletal/animation_cache.h"
#include "modelanim/skeletal/animation_rt.h"
#include "tests/modelanim/skeletal/animation_files_fixture.h"
#include "tests/modelanim/skeletal/animation_fixture.h"

namespace animation_stream_test {

using animation_test::MemoryAnimationFiles;
using animation_test::NumberedBinarized;
using animation_test::NumberOf;
using animation_test::SkeletonOf;

// At 844 bytes each the phases come to 844,000 bytes, more than the 524,288 of a window, so a
// streamed file can't be held whole.
constexpr int32_t kPhases = 1000;
constexpr int32_t kBones = 60;
// 14 bytes a transform and the count: 524,288 / 844.
constexpr int32_t kWindow = 621;

std::vector<std::string> BoneNames() {
  std::vector<std::string> names;
  for (int32_t i = 0; i < kBones; ++i) names.push_back("b" + std::to_string(i));
  return names;
}

// Phases 0 to 999 spread over the times 0 to 1. The tests mostly ask for a half phase such as
// 300.5, which lies well between 300 and 301, so rounding can't shift the pair.
float TimeOf(float phase) { return phase / (kPhases - 1); }

// Both files have the same bones and the same number of phases and differ in the last argument
// alone. The resident one has its window filled by LoadFile, the long one only once it is locked.
class AnimationStreamTest : public ::testing::Test {
 protected:
  AnimationStreamTest() {
    files_.Put("anims\\long.bmtr", NumberedBinarized(BoneNames(), kPhases, 0));
    files_.Put("anims\\resident.bmtr", NumberedBinarized(BoneNames(), kPhases, 1));
  }
  Ref<AnimationRT> Make(const char* name, bool streamed) {
    Ref<AnimationRT> animation =
        new AnimationRT(skeleton_, RString(name), false, streamed, &cache_, &files_);
    animation->LoadFile();
    return animation;
  }
  // The phases of the one item at the time.
  std::pair<int32_t, int32_t> Phases(const AnimationRT& animation, float time,
                                     const AnimationRTBufferCopyOnWrite* buffer = nullptr) {
    // A pair of -1 and -1 tells that the blend gave no item at all, which keeps the read of item 0
    // from running on an empty list.
    AnimationBlendLists lists;
    animation.AddBlend(lists, time, 1.0f, nullptr, 1.0f, buffer, nullptr);
    EXPECT_EQ(lists.plain.Size(), 1);
    if (lists.plain.Empty()) return {-1, -1};
    return {NumberOf(lists.plain[0].phaseA), NumberOf(lists.plain[0].phaseB)};
  }

  // Uses the same names as the files, each bone without a parent.
  Ref<Skeleton> skeleton_ = SkeletonOf(BoneNames(), std::vector<int32_t>(kBones, -1));
  MemoryAnimationFiles files_;
  AnimationRTCache cache_;
};

TEST_F(AnimationStreamTest, AStreamedFileHoldsAWindowOf512KiB) {
  const Ref<AnimationRT> resident = Make("anims\\resident.bmtr", true);
  // The first phase is not counted among the further ones. 621 of them at 844 bytes take 524,124
  // bytes, and one more would pass 524,288.
  EXPECT_EQ(resident->HeldFurtherPhases(), kWindow);
  EXPECT_TRUE(resident->IsLimited());
  EXPECT_EQ(resident->StoredPhases(), kPhases);
  EXPECT_FALSE(resident->IsStatic()) << "not every phase is in memory";

  const Ref<AnimationRT> onUse = Make("anims\\long.bmtr", true);
  EXPECT_EQ(onUse->HeldFurtherPhases(), 0);
  // LoadFile alone leaves this file with no further phases; taking the lock is what brings the
  // window in.
  onUse->Lock(true);
  EXPECT_EQ(onUse->HeldFurtherPhases(), kWindow);
  EXPECT_TRUE(onUse->IsLimited());
  // The cache counts the transforms alone, 621 * 60 * 14 = 521,640 bytes, without the 4-byte count
  // of each phase.
  EXPECT_EQ(cache_.Bytes(), int64_t{kWindow} * kBones * 14);
  onUse->Unlock();

  const Ref<AnimationRT> whole = Make("anims\\resident.bmtr", false);
  // Without streaming the same file is held whole: 999 further phases beside the first.
  EXPECT_EQ(whole->HeldFurtherPhases(), kPhases - 1);
  EXPECT_FALSE(whole->IsLimited());
}

TEST_F(AnimationStreamTest, PhasesBeyondTheWindowReadItsEdge) {
  const Ref<AnimationRT> animation = Make("anims\\resident.bmtr", true);
  EXPECT_EQ(Phases(*animation, TimeOf(300.5f)), std::make_pair(300, 301));
  // The window loaded at first covers phases 1 to 621. Phases 700 and 701 lie past it, so the
  // blend falls back to 621 and has -1 for its second number.
  EXPECT_EQ(Phases(*animation, TimeOf(700.5f)), std::make_pair(kWindow, -1)) << "not looped";
  animation->SetLooped(true);
  const std::pair<int32_t, int32_t> looped = Phases(*animation, TimeOf(700.5f));
  EXPECT_EQ(looped.first, kWindow);
  EXPECT_EQ(looped.second, 0) << "looped: on to the first phase";
}

TEST_F(AnimationStreamTest, EachUserMovesAWindowOfItsOwn) {
  const Ref<AnimationRT> animation = Make("anims\\resident.bmtr", true);
  AnimationRTBufferCopyOnWrite buffer;
  animation->PreloadPhases(buffer, 0.0f, TimeOf(700.0f));
  ASSERT_NE(buffer.Ring(), nullptr);
  // The window starts one phase before the target. Its 621 phases run from 699 to 999 and on
  // through 0 to 319.
  EXPECT_EQ(buffer.Ring()->firstHeld, 699);
  EXPECT_EQ(Phases(*animation, TimeOf(700.5f), &buffer), std::make_pair(700, 701));
  // The window wraps past the last phase to the first ones.
  EXPECT_EQ(Phases(*animation, TimeOf(0.5f), &buffer), std::make_pair(0, 1));
  // 698 is just outside the window and becomes phase 0, while 699 is its first phase and stays.
  EXPECT_EQ(Phases(*animation, TimeOf(698.5f), &buffer), std::make_pair(0, 699))
      << "before the window: the first phase";
  // The store's own window and an earlier copy stay where they were.
  EXPECT_EQ(Phases(*animation, TimeOf(700.5f)), std::make_pair(kWindow, -1));
  // Copied before the second move, so that moving buffer has to leave this copy's ring alone.
  // Phase 750 is then still read from the window at 699, while buffer has gone on to 800.
  AnimationRTBufferCopyOnWrite earlier = buffer;
  animation->PreloadPhases(buffer, 0.0f, TimeOf(801.0f));
  EXPECT_EQ(buffer.Ring()->firstHeld, 800);
  EXPECT_EQ(earlier.Ring()->firstHeld, 699);
  EXPECT_EQ(Phases(*animation, TimeOf(850.5f), &buffer), std::make_pair(850, 851));
  EXPECT_EQ(Phases(*animation, TimeOf(750.5f), &earlier), std::make_pair(750, 751));
}

TEST_F(AnimationStreamTest, PhasesNotReadyAreAskedForAheadAndReadLater) {
  const Ref<AnimationRT> animation = Make("anims\\resident.bmtr", true);
  // Measured on the other file, which has the same bones and phase count, to find an offset
  // counted back from the end.
  const uint64_t size = files_.Open("anims\\long.bmtr")->GetDataSize();
  // About the last 300 phases are not read yet.
  files_.NotReadyFrom(size - 300 * 844);
  files_.ClearRequests();
  AnimationRTBufferCopyOnWrite buffer;
  animation->PreloadPhases(buffer, 0.0f, TimeOf(901.0f));
  // The window moves as far as the data allows. With phases up to about 699 ready it stops near
  // 79, since the next phase to enter would be 79 + 621 = 700.
  const int32_t reached = buffer.Ring()->firstHeld;
  EXPECT_LT(reached, 900);
  EXPECT_GT(reached, 1);
  ASSERT_FALSE(files_.Requests().empty());
  const animation_test::PreloadRequest asked = files_.Requests().back();
  EXPECT_EQ(asked.priority, 20);
  // The steps left, but no further than the file's last phase.
  const int32_t entering = reached + kWindow;
  // With reached at 79, 821 steps are left but only 1000 - 700 = 300 phases remain in the file, so
  // 300 * 844 = 253,200 bytes are asked for.
  EXPECT_EQ(asked.size, static_cast<uint64_t>(std::min(900 - reached, kPhases - entering)) * 844);

  // Close to the target, still at least five phases.
  files_.ClearRequests();
  // A copy is moved here so that buffer stays at reached for the last part. The target leaves a
  // single step to go, yet the request still covers five phases, 4,220 bytes.
  AnimationRTBufferCopyOnWrite near = buffer;
  animation->PreloadPhases(near, 0.0f, TimeOf(static_cast<float>(reached + 2)));
  ASSERT_FALSE(files_.Requests().empty());
  EXPECT_EQ(files_.Requests().back().priority, 20);
  EXPECT_EQ(files_.Requests().back().size, 5u * 844);

  files_.AllReady();
  // The same call as before now completes the move, so a caller only has to repeat it until the
  // data has arrived.
  animation->PreloadPhases(buffer, 0.0f, TimeOf(901.0f));
  EXPECT_EQ(buffer.Ring()->firstHeld, 900);
  EXPECT_EQ(Phases(*animation, TimeOf(950.5f), &buffer), std::make_pair(950, 951));
}

TEST_F(AnimationStreamTest, UnloadingDropsTheWindowAndTheOpenFile) {
  const Ref<AnimationRT> animation = Make("anims\\long.bmtr", true);
  animation->Lock(true);
  AnimationRTBufferCopyOnWrite buffer;
  animation->Unlock();
  // The lock was given back above, so nothing holds the phases in memory and the cache can drop
  // them.
  cache_.FreeAll();
  EXPECT_EQ(animation->LoadCount(), 0);
  EXPECT_FALSE(animation->IsLimited());
  animation->PreloadPhases(buffer, 0.0f, TimeOf(900.0f));
  EXPECT_EQ(buffer.Ring(), nullptr) << "nothing streams any more";
  // A buffer without a ring is still accepted. Only the first phase is left to read, whatever the
  // time.
  EXPECT_EQ(Phases(*animation, TimeOf(500.5f), &buffer), std::make_pair(0, -1));
}

}  // namespace animation_stream_test
