// The animation cache: loading on use once per frame, the limits and the
// order of eviction, the load references of users and of the cache, the
// pending list from many threads, and the bank of shared animations.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "modelanim/skeletal/animation_bank.h"
#include "modelanim/skeletal/animation_cache.h"
#include "modelanim/skeletal/animation_rt.h"
#include "tests/modelanim/skeletal/animation_files_fixture.h"
#include "tests/modelanim/skeletal/animation_fixture.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"

namespace animation_cache_test {

using animation_test::MemoryAnimationFiles;
using animation_test::NumberedPhases;
using animation_test::NumberOf;
using animation_test::SkeletonOf;

// Tests of the animation cache and the bank run on files held in memory, so what a file holds and
// when its data is ready are decided by each test. Using an animation puts it on the cache's
// pending list, PerformLoading takes the list and loads the further phases, and the cache then
// keeps a load reference of its own until it evicts the animation. Most checks therefore read two
// counts: LoadCount for the holders of the phases and RefCounter for the owners of the object. The
// animations are given the addresses of cache_ and files_, so they have to die before the fixture
// does, which holds for Refs local to a test body.
class AnimationCacheTest : public ::testing::Test {
 protected:
  Ref<AnimationRT> Make(const std::string& name, bool streamed = false) {
    Ref<AnimationRT> animation =
        new AnimationRT(skeleton_, RString(name.c_str()), false, streamed, &cache_, &files_);
    animation->LoadFile();
    return animation;
  }
  // One frame: the animation is used, then the loading step runs.
  void UseAndLoad(const AnimationRT& animation) {
    // The lists are thrown away; the blend matters here only because it notes the use that
    // PerformLoading then takes.
    AnimationBlendLists lists;
    animation.AddBlend(lists, 0.5f, 1.0f, nullptr, 1.0f, nullptr);
    cache_.PerformLoading();
  }

  Ref<Skeleton> skeleton_ = SkeletonOf({"root", "arm"}, {-1, -1});
  MemoryAnimationFiles files_;
  AnimationRTCache cache_;
};

TEST_F(AnimationCacheTest, AUsedAnimationLoadsAtTheNextLoadingStepOnceItsDataIsReady) {
  // Four phases are the fewest for which this form is not loaded whole by LoadFile, so the phases
  // after the first are left to the cache.
  files_.Put("anims\\walk.rtm", NumberedPhases({"root", "arm"}, 4, false));
  const Ref<AnimationRT> walk = Make("anims\\walk.rtm");
  ASSERT_EQ(walk->StoredPhases(), 1);
  ASSERT_EQ(walk->Times().Size(), 1);

  // With the mark at 0 no range that holds bytes is ready, so the loading step can only ask for
  // the data and go on.
  files_.NotReadyFrom(0);
  UseAndLoad(*walk);
  EXPECT_EQ(walk->LoadCount(), 0) << "not waited for";
  EXPECT_EQ(cache_.Count(), 0);
  EXPECT_EQ(files_.Requests().back().priority, 10);
  // The step takes the note even though nothing was loaded, so the animation has to be used again
  // to be tried again, as the second UseAndLoad does.
  EXPECT_FALSE(walk->PendingEntry().IsQueued());

  files_.AllReady();
  UseAndLoad(*walk);
  EXPECT_EQ(walk->LoadCount(), 1) << "only the cache's reference stays";
  EXPECT_EQ(cache_.Count(), 1);
  // Three further phases of two bones at 14 bytes each are 84 bytes; the first phase is not
  // counted, as it stays with the animation.
  EXPECT_EQ(cache_.Bytes(), 3 * 2 * 14);
  EXPECT_EQ(walk->Times().Size(), 4);
  EXPECT_EQ(NumberOf(walk->Phase(3)), 3);
  // The cache's entry counts as a load but not as an owner, so the one reference left is the
  // test's own.
  EXPECT_EQ(walk->RefCounter(), 1) << "the note's reference is given back";

  // Evicted: a source animation is its first phase again.
  EXPECT_EQ(cache_.FreeOneItem(), static_cast<size_t>(3 * 2 * 14));
  EXPECT_EQ(walk->LoadCount(), 0);
  EXPECT_EQ(walk->Times().Size(), 1);
  EXPECT_EQ(walk->Phase(1), nullptr);
  AnimationBlendLists lists;
  // Time 0.9 lies between the third and fourth phases, but only the first is held, so the blend
  // gets phase 0 alone and no second phase.
  walk->AddBlend(lists, 0.9f, 1.0f, nullptr, 1.0f, nullptr);
  ASSERT_EQ(lists.plain.Size(), 1);
  EXPECT_EQ(NumberOf(lists.plain[0].phaseA), 0);
  EXPECT_EQ(lists.plain[0].phaseB, nullptr);
  // The blend above noted walk once more, and that note holds a reference until the pending list
  // is dropped or loaded.
  cache_.DropPending();
}

// Two reasons keep a file resident: three phases or fewer, and the old form, which is read whole
// even with six phases.
TEST_F(AnimationCacheTest, ShortAndOldSourceFilesStayResidentAndNeverEnterTheCache) {
  files_.Put("anims\\short.rtm", NumberedPhases({"root"}, 3, false));
  files_.Put("anims\\old.rtm", NumberedPhases({"root"}, 6, true));
  for (const char* name : {"anims\\short.rtm", "anims\\old.rtm"}) {
    SCOPED_TRACE(name);
    const vorn::test::ReportLogOpen reportLog;
    const Ref<AnimationRT> animation = Make(name);
    EXPECT_EQ(animation->LoadCount(), 1);
    EXPECT_GE(animation->FullLoadLocks(), 1);
    UseAndLoad(*animation);
    // A count still at 1 shows that the use brought no second load and no reference of the cache.
    EXPECT_EQ(animation->LoadCount(), 1);
    EXPECT_EQ(cache_.Count(), 0);
    // Let go of all the same, it loads again from its own header.
    animation->Unlock();
    // The Unlock gave back the only load reference, so even a resident animation shrinks to its
    // first phase.
    EXPECT_EQ(animation->Times().Size(), 1);
    animation->Lock(true);
    EXPECT_EQ(animation->Times().Size(), animation->PhaseCount());
    // Phases are numbered from 0, so the last one is 2 for the short file and 5 for the old one.
    EXPECT_EQ(NumberOf(animation->Phase(animation->PhaseCount() - 1)), animation->PhaseCount() - 1);
    cache_.Remove(*animation);
  }
}

// The order of eviction is the order of entry. The limit is checked before an animation enters, so
// the count can stand at one above kMaxAnimations.
TEST_F(AnimationCacheTest, TheOldestIsEvictedFirstWhenTheCacheHoldsMoreThan8192) {
  files_.Put("anims\\clip.rtm", NumberedPhases({"root"}, 4, false));
  std::vector<Ref<AnimationRT>> animations;
  for (int32_t i = 0; i < AnimationRTCache::kMaxAnimations + 2; ++i) {
    // Distinct animations of the same file.
    animations.push_back(new AnimationRT(skeleton_, RString("anims\\clip.rtm"), false, false,
                                         &cache_, &files_));
    animations.back()->LoadFile();
  }
  // The bound is inclusive, so 8,193 animations enter. The last of them finds 8,192 in the cache,
  // which is not more than the limit, and nothing is evicted.
  for (int32_t i = 0; i <= AnimationRTCache::kMaxAnimations; ++i) {
    // The first lock returns 2: one load reference for the caller and one for the cache. The
    // Unlock leaves the cache's.
    ASSERT_EQ(animations[i]->Lock(false), 2);
    animations[i]->Unlock();
  }
  ASSERT_EQ(cache_.Count(), AnimationRTCache::kMaxAnimations + 1);
  EXPECT_EQ(cache_.Oldest(), animations[0].Get());
  EXPECT_EQ(animations[0]->LoadCount(), 1);

  // The 8194th: the count is above the limit, so the oldest goes first.
  animations.back()->Lock(false);
  animations.back()->Unlock();
  // 8,193 less the evicted one is 8,192, and the new one makes it 8,193 again.
  EXPECT_EQ(cache_.Count(), AnimationRTCache::kMaxAnimations + 1);
  EXPECT_EQ(animations[0]->LoadCount(), 0);
  EXPECT_EQ(animations[0]->Times().Size(), 1);
  EXPECT_EQ(cache_.Oldest(), animations[1].Get());
  EXPECT_EQ(animations[1]->LoadCount(), 1);

  // Using a loaded animation again does not move it.
  animations[1]->Lock(false);
  animations[1]->Unlock();
  // Had the second lock moved it to the young end, animations[2] would be the oldest now.
  EXPECT_EQ(cache_.Oldest(), animations[1].Get());
}

// The limit of 14 MiB is 14,680,064 bytes, and the big animation's 14,700,000 are just above it.
TEST_F(AnimationCacheTest, TheOldestIsEvictedWhenTheCacheHoldsMoreThan14MiB) {
  // 1,051 phases of 1,000 bones: 1,050 further phases of 14,000 bytes.
  std::vector<std::string> names;
  for (int32_t i = 0; i < 1000; ++i) names.push_back("b" + std::to_string(i));
  std::vector<int32_t> chain;
  // Bone i hangs from bone i - 1, and bone 0 gets -1, which makes it the root.
  for (int32_t i = 0; i < 1000; ++i) chain.push_back(i - 1);
  const Ref<Skeleton> wide = SkeletonOf(names, chain);
  // The resident field is 0, so LoadFile keeps only the first phase and the rest is left to the
  // lock below.
  files_.Put("anims\\big.bmtr", animation_test::NumberedBinarized(names, 1051, 0));
  files_.Put("anims\\small.rtm", NumberedPhases({"b0"}, 4, false));
  const Ref<AnimationRT> big =
      new AnimationRT(wide, RString("anims\\big.bmtr"), false, false, &cache_, &files_);
  big->LoadFile();
  const Ref<AnimationRT> small =
      new AnimationRT(wide, RString("anims\\small.rtm"), false, false, &cache_, &files_);
  small->LoadFile();
  ASSERT_EQ(big->LoadCount(), 0);
  // The cache takes an animation that is over the byte limit by itself; the excess is acted on
  // only when the next one enters.
  big->Lock(true);
  big->Unlock();
  EXPECT_EQ(cache_.Bytes(), int64_t{1050} * 14000);
  EXPECT_EQ(cache_.MemoryControlled(), size_t{1050} * 14000);
  small->Lock(true);
  small->Unlock();
  EXPECT_EQ(big->LoadCount(), 0) << "evicted before the small one entered";
  EXPECT_EQ(big->HeldFurtherPhases(), 0);
  EXPECT_EQ(cache_.Count(), 1);
  // The small file has one bone, so its three further phases are 42 bytes.
  EXPECT_EQ(cache_.Bytes(), 3 * 1 * 14);
}

TEST_F(AnimationCacheTest, AUserThatKeepsThePhasesResidentOutlivesEviction) {
  files_.Put("anims\\held.rtm", NumberedPhases({"root"}, 5, false));
  const Ref<AnimationRT> held = Make("anims\\held.rtm");
  // A full-load user loads without waiting for PerformLoading and holds a load reference of its
  // own beside the cache's.
  held->AddFullLoadUser();
  EXPECT_EQ(held->LoadCount(), 2) << "forced: loaded at once, with the cache's reference";
  EXPECT_EQ(held->FullLoadLocks(), 1);
  // The cache reports the 56 bytes it let go of, although the phases stay in memory for the
  // remaining user.
  EXPECT_EQ(cache_.FreeAll(), static_cast<size_t>(4 * 14));
  EXPECT_EQ(held->LoadCount(), 1);
  EXPECT_EQ(NumberOf(held->Phase(4)), 4) << "still loaded";
  held->ReleaseFullLoadUser();
  // The last load reference frees the further phases, so Phase(4) is null from here on.
  EXPECT_EQ(held->LoadCount(), 0);
  EXPECT_EQ(held->Phase(4), nullptr);
}

TEST_F(AnimationCacheTest, AnAnimationThatDiesWhileListedLeavesTheCache) {
  files_.Put("anims\\gone.rtm", NumberedPhases({"root"}, 4, false));
  Ref<AnimationRT> gone = Make("anims\\gone.rtm");
  gone->Lock(true);
  gone->Unlock();
  ASSERT_EQ(cache_.Count(), 1);
  // This was the only owner, as the cache holds none. The dying animation has to take itself off
  // the list, or Oldest would still return its address.
  gone = nullptr;
  EXPECT_EQ(cache_.Count(), 0);
  EXPECT_EQ(cache_.Bytes(), 0);
  EXPECT_EQ(cache_.Oldest(), nullptr);
}

TEST_F(AnimationCacheTest, AFileThatIsGoneOrDamagedAtLoadTimeLeavesTheFirstPhase) {
  const vorn::test::ReportLogOpen reportLog;
  vorn::test::RecordingFrameFunctions log;
  // A null later means that the file is removed; otherwise its text replaces the good bytes.
  const struct {
    const char* later;
    const char* line;
  } cases[] = {
      {nullptr, "Animation anims\\c.rtm not found or empty"},
      {"RTM_0101 but cut short", "Bad animation file format in file 'anims\\c.rtm'."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // The files are declared before the animation that points to them, so they outlive it in each
    // round.
    MemoryAnimationFiles files;
    files.Put("anims\\c.rtm", NumberedPhases({"root"}, 6, false));
    const Ref<AnimationRT> animation =
        new AnimationRT(skeleton_, RString("anims\\c.rtm"), false, false, &cache_, &files);
    // The header and first phase are read from the good file. Six phases leave a further load to
    // be made, which then meets the changed file.
    animation->LoadFile();
    if (c.later != nullptr) {
      files.Put("anims\\c.rtm", c.later);
    } else {
      files.Remove("anims\\c.rtm");
    }
    // Only lines written by the lock below are to be compared.
    log.Clear();
    EXPECT_EQ(animation->Lock(false), 2) << "the load counts as done";
    EXPECT_EQ(log.Texts(vorn::test::Slot::LstF), std::vector<std::string>{c.line});
    EXPECT_EQ(animation->HeldFurtherPhases(), 0);
    EXPECT_EQ(animation->Times().Size(), 1);
    animation->Unlock();
    cache_.Remove(*animation);
  }
}

TEST_F(AnimationCacheTest, AUseIsNotedOnceUntilTheLoadingStepTakesIt) {
  files_.Put("anims\\twice.rtm", NumberedPhases({"root"}, 4, false));
  const Ref<AnimationRT> twice = Make("anims\\twice.rtm");
  // The second call finds the entry already queued and adds neither a note nor a reference.
  cache_.NoteUse(*twice);
  cache_.NoteUse(*twice);
  EXPECT_EQ(twice->RefCounter(), 2) << "one reference for the one note";
  cache_.DropPending();
  EXPECT_EQ(twice->RefCounter(), 1);
  EXPECT_EQ(twice->LoadCount(), 0) << "dropped without loading";
  EXPECT_FALSE(twice->PendingEntry().IsQueued());
  cache_.NoteUse(*twice);
  EXPECT_TRUE(twice->PendingEntry().IsQueued()) << "noted again after the drop";
  cache_.PerformLoading();
  EXPECT_EQ(twice->LoadCount(), 1);
}

TEST_F(AnimationCacheTest, EightThreadsNoteUsesWhileTheMainThreadLoads) {
  files_.Put("anims\\busy.rtm", NumberedPhases({"root"}, 4, false));
  constexpr int32_t kAnimations = 64;
  std::vector<Ref<AnimationRT>> animations;
  for (int32_t i = 0; i < kAnimations; ++i) {
    animations.push_back(new AnimationRT(skeleton_, RString("anims\\busy.rtm"), false, false,
                                         &cache_, &files_));
    animations.back()->LoadFile();
  }
  // LoadFile has already opened the file for each animation, so only the opens after this point
  // count as loads.
  const int32_t opensBefore = files_.Opens();
  std::atomic<int32_t> running{8};
  std::vector<std::thread> threads;
  for (int32_t t = 0; t < 8; ++t) {
    threads.emplace_back([&animations, &running, this, t] {
      for (int32_t round = 0; round < 200; ++round) {
        for (int32_t i = 0; i < kAnimations; ++i) {
          // The offset starts the threads at different animations, 0, 7, 14 and so on, so that
          // they meet on the same entries in changing order.
          cache_.NoteUse(*animations[static_cast<size_t>((i + t * 7) % kAnimations)]);
        }
      }
      // The release pairs with the acquire load in the main thread's loop, which keeps loading
      // until all eight threads are done.
      running.fetch_sub(1, std::memory_order_release);
    });
  }
  while (running.load(std::memory_order_acquire) > 0) cache_.PerformLoading();
  for (std::thread& thread : threads) thread.join();
  // Notes made after the loop's last pass are still pending and are taken here, after the joins,
  // when no thread can add more.
  cache_.PerformLoading();
  EXPECT_EQ(cache_.Count(), kAnimations);
  // 102,400 calls of NoteUse lead to 64 opens, because a use of a loaded animation does not load
  // it again.
  EXPECT_EQ(files_.Opens() - opensBefore, kAnimations) << "each loaded once";
  for (const Ref<AnimationRT>& animation : animations) {
    EXPECT_EQ(animation->LoadCount(), 1);
    EXPECT_EQ(animation->RefCounter(), 1) << "every note's reference given back";
    EXPECT_FALSE(animation->PendingEntry().IsQueued());
  }
}

TEST_F(AnimationCacheTest, TheCacheIsAFreeOnDemandCacheNamedAnim) {
  RString name;
  cache_.GetName(name);
  EXPECT_STREQ(name.CStr(), "Anim");
  EXPECT_FLOAT_EQ(cache_.Priority(), 0.1953125f);
  EXPECT_EQ(cache_.FreeOneItem(), 0u) << "nothing to free";
}

// The two skeletons have the same bones but are separate objects, so the bank tells them apart by
// identity and not by content.
TEST(AnimationBank, OneAnimationPerNameInAnyCaseAndSkeleton) {
  MemoryAnimationFiles files;
  files.Put("anims\\run.rtm", NumberedPhases({"root"}, 2, false));
  AnimationRTCache cache;
  AnimationRTBank bank(cache, files);
  const Ref<Skeleton> one = SkeletonOf({"root"}, {-1});
  const Ref<Skeleton> other = SkeletonOf({"root"}, {-1});
  const Ref<AnimationRT> first = bank.New({RString("anims\\run.rtm"), one, true, false});
  // The name differs only in case and the skeleton is the same, so the first animation comes back
  // and the flags given here have no effect.
  const Ref<AnimationRT> again = bank.New({RString("ANIMS\\Run.rtm"), one, false, true});
  const Ref<AnimationRT> otherSkeleton = bank.New({RString("anims\\run.rtm"), other, false, false});
  EXPECT_EQ(first.Get(), again.Get());
  EXPECT_TRUE(again->IsReversed()) << "the first request decides the flags";
  EXPECT_FALSE(again->IsStreamed());
  EXPECT_NE(first.Get(), otherSkeleton.Get());
  EXPECT_EQ(first->PhaseCount(), 2);
  EXPECT_EQ(bank.Size(), 2);
  // A request without a skeleton gives null instead of an animation.
  EXPECT_EQ(bank.New({RString("anims\\run.rtm"), nullptr, false, false}), nullptr);
  bank.Clear();
  // first and again are two references to one object; a third would be the bank's.
  EXPECT_EQ(first->RefCounter(), 2) << "only the test's references are left";
}

}  // namespace animation_cache_test
