// The animation core: name ids (stable, -1 for none, consistent across
// threads, -1 once the buffer is full), the current core, the debug
// transform and the empty evaluator pool.

#include "animation/anim_core.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "animation/animation_system.h"
#include "animation/authored/anim_evaluator.h"
#include "tests/animation/animation_test_log.h"

namespace zrn {
namespace {

TEST(AnimCoreTest, InterningGivesOneIdPerTextAndNoneForEmptyTexts) {
  AnimCore core(nullptr, 0);
  const int32_t walk = core.InternName("walk");
  EXPECT_GE(walk, 0);
  EXPECT_EQ(core.InternName("walk"), walk);
  EXPECT_NE(core.InternName("Walk"), walk) << "case counts";
  // Only the first four characters count, so "walking" cut at 4 is the same text as "walk" and
  // gets its id.
  EXPECT_EQ(core.InternNameN("walking", 4), walk);
  EXPECT_EQ(core.InternName(""), -1);
  EXPECT_EQ(core.InternName(nullptr), -1);
  EXPECT_EQ(core.InternNameN("abc", 0), -1);
  EXPECT_STREQ(core.NameText(walk), "walk");
  EXPECT_EQ(core.NameText(-1), nullptr);
}

TEST(AnimCoreTest, FindNameDoesNotIntern) {
  AnimCore core(nullptr, 0);
  // The usage is compared with this starting value and not with zero, so the test does not depend
  // on what a new core already stores.
  const uint32_t used = core.NameBytesUsed();
  EXPECT_EQ(core.FindName("never"), -1);
  EXPECT_EQ(core.NameBytesUsed(), used);
  EXPECT_GE(core.InternName("never"), 0);
  EXPECT_EQ(core.FindName("never"), core.InternName("never"));
  EXPECT_EQ(core.FindName(nullptr), -1);
}

TEST(AnimCoreTest, TwoThreadsInterningTogetherAgreeOnTheIds) {
  AnimCore core(nullptr, 0);
  std::vector<std::string> names;
  for (int i = 0; i < 2000; ++i) names.push_back("name" + std::to_string(i));
  std::vector<int32_t> loader(names.size());
  std::vector<int32_t> main(names.size());
  // Both threads intern all 2000 names, each writing only to its own vector, so the core is the
  // one thing they change together.
  std::thread other([&] {
    for (size_t i = 0; i < names.size(); ++i) loader[i] = core.InternName(names[i].c_str());
  });
  // Running backwards makes the two threads start at opposite ends, so either of them may be the
  // first to intern a given name.
  for (size_t i = names.size(); i-- > 0;) main[i] = core.InternName(names[i].c_str());
  // The join has to come before the comparison, which reads the vector the other thread fills.
  other.join();
  EXPECT_EQ(loader, main);
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(core.NameText(main[i]), names[i]);
}

TEST(AnimCoreTest, AFullNameBufferAnswersNoneAndSaysSoOnce) {
  animation_test::LogLines log;
  AnimCore core(nullptr, 0);
  const int32_t early = core.InternName("early");
  std::string text(1000, 'a');
  int32_t last = 0;
  int tries = 0;
  // The limit ends the loop even if the buffer never fills: 4000 texts of 1000 characters are
  // about 4 MB.
  while (last != -1 && tries < 4000) {
    // Makes each text new without building a name. Tries 0 to 999 turn the characters into 'b' one
    // by one, try 1000 starts again at the front with 'c', and so on up to 'e', so no text repeats
    // and each one needs new room.
    text[tries % 1000] = static_cast<char>('b' + (tries / 1000));
    last = core.InternName(text.c_str());
    ++tries;
  }
  EXPECT_EQ(last, -1);
  // No earlier text contains 'z', so this one cannot be answered from the stored names. It fails
  // again, but the log must still hold a single line.
  text.assign(1000, 'z');
  EXPECT_EQ(core.InternName(text.c_str()), -1);
  EXPECT_EQ(log.Count("name buffer is full"), 1u);
  EXPECT_EQ(core.InternName("early"), early) << "texts interned before still have their ids";
}

TEST(AnimCoreTest, TheFirstCoreIsCurrentAndOwnsItsSystemUntilHandedOver) {
  // Holds only if no earlier test in this process left a core behind.
  ASSERT_EQ(AnimCore::Current(), nullptr);
  {
    auto first = AnimCore::Create(nullptr, 0);
    auto second = AnimCore::Create(nullptr, 0);
    EXPECT_EQ(AnimCore::Current(), first.get());
    // The second core never became current, so destroying it must not clear the current one.
    AnimCore::Destroy(std::move(second));
    EXPECT_EQ(AnimCore::Current(), first.get());

    AnimationSystem* const system = first->ReleaseSystem();
    // Ownership turns round here: the system now holds the core that made it. The local pointer is
    // empty from now on, so the next check can only ask for a non-null core.
    system->AdoptOwner(std::move(first));
    EXPECT_NE(AnimCore::Current(), nullptr);
    system->Release();  // the module's last reference takes the core with it
  }
  EXPECT_EQ(AnimCore::Current(), nullptr);
}

TEST(AnimCoreTest, DebugModeZeroSetsTheHalfTurn) {
  AnimCore core(nullptr, 0);
  EXPECT_EQ(core.GetDebugTransform(), nullptr);
  core.SetDebugMode(0);
  const AnimTransform34* const turn = core.GetDebugTransform();
  ASSERT_NE(turn, nullptr);
  // A half turn about the y axis: x and z change sign and y stays.
  EXPECT_EQ(turn->axes[0][0], -1.0f);
  EXPECT_EQ(turn->axes[1][1], 1.0f);
  EXPECT_EQ(turn->axes[2][2], -1.0f);
  EXPECT_EQ(turn->position[0], 0.0f);
  EXPECT_EQ(core.System().GetClassName(), std::string("AnimationSystem"));
}

TEST(AnimCoreTest, PoolHandsOutItsOneEvaluatorToOneCallerAtATime) {
  AnimCore core(nullptr, 0);
  AnimEvaluator* const first = core.AcquireEvaluator();
  ASSERT_NE(first, nullptr);
  // With its one evaluator out, the pool answers null and does not wait or make another, so
  // callers must handle null and give back what they took.
  EXPECT_EQ(core.AcquireEvaluator(), nullptr);
  core.ReleaseEvaluator(first);
  AnimEvaluator* const again = core.AcquireEvaluator();
  EXPECT_EQ(again, first);
  core.ReleaseEvaluator(again);
}

TEST(AnimCoreTest, FileKindsAreNumberedOneToEight) {
  // 0 and 9 are the neighbours just outside the range; both must give null and not read past the
  // table.
  EXPECT_EQ(AnimFileKindExtension(0), nullptr);
  EXPECT_STREQ(AnimFileKindExtension(1), "aw");
  EXPECT_STREQ(AnimFileKindExtension(6), "ae");
  EXPECT_STREQ(AnimFileKindExtension(7), "anm");
  EXPECT_STREQ(AnimFileKindExtension(8), "txa");
  EXPECT_EQ(AnimFileKindExtension(9), nullptr);
}

}  // namespace
}  // namespace zrn
