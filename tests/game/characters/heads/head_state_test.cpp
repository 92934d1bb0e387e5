// A character's face over time on injected draws: blinks, the grimace
// blend, the random visemes of speech, and a sentence's lip sync looked for
// without waiting.

#include "game/characters/heads/head_state.h"

#include <deque>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace head_state_test {
namespace {

// Gives the queued numbers, then the last one again.
class QueuedDraws {
 public:
  // Needs at least one value, since a call reads the front without checking.
  explicit QueuedDraws(std::deque<float> values) : values_(std::move(values)) {}
  // The last value is never removed, so {0, 0.6} gives 0, 0.6, 0.6 and so on, and a test need not
  // know how many draws the head makes.
  float operator()() {
    if (values_.size() > 1) {
      const float value = values_.front();
      values_.pop_front();
      return value;
    }
    return values_.front();
  }

 private:
  std::deque<float> values_;
};

HeadState HeadWith(std::deque<float> draws) {
  // Shared, so that copies of the callable draw from one queue; the pointer also lets the lambda,
  // whose call is const, change the queue.
  auto queue = std::make_shared<QueuedDraws>(std::move(draws));
  return HeadState([queue] { return (*queue)(); });
}

constexpr float kStep = 1.0f / 60.0f;

TEST(HeadStateTest, ABlinkLastsASixthOfASecondAndTheNextComesOneToSixSecondsLater) {
  // The first pause draws 0 (1 s), the next 0.6 (4 s).
  HeadState head = HeadWith({0.0f, 0.6f});
  head.Simulate(kStep, 0, false);
  EXPECT_FLOAT_EQ(head.BlinkProgress(), 0.0f) << "the first step ends the blink a fresh head starts with";
  EXPECT_FLOAT_EQ(head.BlinkTimer(), 1.0f);

  float blinkStart = -1.0f;
  float blinkEnd = -1.0f;
  float closedMost = 0.0f;
  // Starts at 1 because one step has already run, which is also why the time below uses step + 1.
  // Six seconds is the bound if no blink ever ends.
  for (int32_t step = 1; step < 6 * 60 && blinkEnd < 0.0f; ++step) {
    const float before = head.BlinkProgress();
    head.Simulate(kStep, 0, false);
    const float now = static_cast<float>(step + 1) * kStep;
    if (before == 0.0f && head.BlinkProgress() > 0.0f) blinkStart = now;
    if (before > 0.0f && head.BlinkProgress() == 0.0f) blinkEnd = now;
    closedMost = std::max(closedMost, head.BlinkClosure());
  }
  ASSERT_GT(blinkStart, 0.0f);
  ASSERT_GT(blinkEnd, 0.0f);
  // One step went into ending the first blink, and the next blink shows a step after its
  // one-second pause has run out. The leeway of 1.5 steps absorbs rounding in the summed times.
  EXPECT_NEAR(blinkStart, 1.0f + 2.0f * kStep, 1.5f * kStep);
  EXPECT_NEAR(blinkEnd - blinkStart, 1.0f / 6.0f, 1.5f * kStep);
  EXPECT_GT(closedMost, 0.9f) << "the eyes shut half way through";
  // The loop stops in the step that ended the blink, so the new pause is still whole: 1 + 5 * 0.6
  // = 4 seconds.
  EXPECT_NEAR(head.BlinkTimer(), 4.0f, 1e-5f);

  // A dead face keeps its eyes as they are.
  HeadState dead = HeadWith({0.0f});
  for (int32_t step = 0; step < 600; ++step) dead.Simulate(kStep, 0, true);
  // These are the values a fresh head starts with, untouched by ten seconds of steps; a living
  // head drops them in its first step.
  EXPECT_FLOAT_EQ(dead.BlinkProgress(), 2.0f);
  EXPECT_FLOAT_EQ(dead.BlinkTimer(), 0.0f);
}

TEST(HeadStateTest, AGrimaceChangeBlendsOverHalfASecond) {
  HeadState head = HeadWith({0.5f});
  head.SetWantedGrimace(2);
  int32_t steps = 0;
  // The count of 100 only keeps a head that never switches from hanging the test.
  while (head.CurrentGrimace() != 2 && steps < 100) {
    head.Simulate(0.05f, 0, false);
    ++steps;
    if (head.CurrentGrimace() != 2) {
      EXPECT_EQ(head.TargetGrimace(), 2);
    }
  }
  EXPECT_EQ(steps, 11) << "ten steps of 0.05 s blend, the next one switches";
  EXPECT_FLOAT_EQ(head.GrimaceBlend(), 1.0f);

  // Wanting none goes back to the default grimace the same way.
  head.SetDefaultGrimace(0);
  head.SetWantedGrimace(-1);
  head.Simulate(0.25f, 0, false);
  EXPECT_EQ(head.TargetGrimace(), 0);
  EXPECT_NEAR(head.GrimaceBlend(), 0.5f, 1e-6f) << "the blend restarts and grows in the step that chose it";
  // The blend is full here, yet the current grimace is still the old one: the switch is left to
  // the following step, like the eleventh step above.
  head.Simulate(0.25f, 0, false);
  EXPECT_NEAR(head.GrimaceBlend(), 1.0f, 1e-6f);
  EXPECT_EQ(head.CurrentGrimace(), 2);
  head.Simulate(0.25f, 0, false);
  EXPECT_EQ(head.CurrentGrimace(), 0);
}

TEST(HeadStateTest, SpeechVisemesNeverRepeatAndNeverCloseTheMouth) {
  struct Case {
    const char* name;
    std::deque<float> draws;
  };
  // Draws that keep pointing at the viseme shown must still move on.
  const Case cases[] = {
      {"varied", {0.1f, 0.3f, 0.9f, 0.2f, 0.5f, 0.7f, 0.0f, 0.99f, 0.4f}},
      {"stuck on one", {0.5f}},
      {"the lowest", {0.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadState head = HeadWith(c.draws);
    head.SetSpeaking(true);
    int32_t changes = 0;
    for (int32_t step = 0; step < 200; ++step) {
      const int32_t before = head.VisemeCurrent();
      head.Simulate(0.02f, 0, false);
      // Visemes 1 to 7 are the open ones; 0 is what a head that is not speaking shows as its
      // previous viseme further down.
      ASSERT_GE(head.VisemeCurrent(), 1);
      ASSERT_LE(head.VisemeCurrent(), 7);
      if (head.VisemeCurrent() != before) {
        ++changes;
        EXPECT_EQ(head.VisemePrevious(), before);
      }
      // Checked after each step, not only on changes, so the pair handed to the blend differs from
      // the first step on.
      EXPECT_NE(head.VisemeCurrent(), head.VisemePrevious());
    }
    // The 200 steps of 0.02 s make 4 seconds, so each viseme may last a bit under 0.4 s on
    // average.
    EXPECT_GT(changes, 10);
    int32_t a = -1;
    int32_t b = -1;
    const float blend = head.GetVisemeBlend(a, b);
    EXPECT_EQ(a, head.VisemePrevious());
    EXPECT_EQ(b, head.VisemeCurrent());
    EXPECT_GE(blend, 0.0f);
    EXPECT_LE(blend, 1.0f);
  }
  HeadState quiet = HeadWith({0.5f});
  quiet.SetSpeaking(true);
  quiet.SetSpeaking(false);
  quiet.Simulate(0.02f, 0, false);
  int32_t a = -1;
  int32_t b = -1;
  EXPECT_EQ(quiet.GetVisemeBlend(a, b), 0.0f);
  EXPECT_EQ(quiet.VisemePrevious(), 0);
}

// Files by path; the existence check is a job the test finishes.
class PendingLipFiles final : public LipFileSource {
 public:
  // Only the presence of the key counts; the bool stored with it is not read.
  bool InBank(const std::string& path) const override { return banked.count(path) > 0; }
  bool Exists(const std::string& path) const override {
    // Counts the blocking question, so the test can show that a finished request made it
    // unnecessary. It is mutable because Exists is const.
    ++existsAsked;
    return files.count(path) > 0;
  }
  Ref<FutureValue<uint32_t>> RequestExists(const std::string& path) override {
    requested.push_back(path);
    // Only the latest job is kept here, so a test must finish one request before it causes the
    // next; the reference returned keeps an earlier job alive for its holder.
    job = Ref<FutureValue<uint32_t>>(new FutureValue<uint32_t>());
    return job;
  }
  bool Read(const std::string& path, size_t limit, std::string& bytes) const override {
    const auto found = files.find(path);
    if (found == files.end()) return false;
    // Never more than limit bytes; for a missing file the caller's string is left as it was.
    bytes = found->second.substr(0, limit);
    return true;
  }
  bool Preload(const std::string&) override { return true; }

  std::map<std::string, std::string> files;
  std::map<std::string, bool> banked;
  mutable int32_t existsAsked = 0;
  std::vector<std::string> requested;
  Ref<FutureValue<uint32_t>> job;
};

TEST(HeadStateTest, TheLipFileIsLookedForWithoutWaitingAndItsAnswerIsKept) {
  PendingLipFiles files;
  // The sound's extension is swapped for .lip to find the file. Each line holds a time in seconds
  // and a viseme: 3 at 0.10 s, then 5 at 0.25 s.
  files.files["voice\\hello.lip"] = "0.10, 3\n0.25, 5\n";
  HeadState head = HeadWith({0.5f});
  EXPECT_FALSE(head.IsLipSyncReady("voice\\hello.ogg", files)) << "the check has not finished";
  EXPECT_FALSE(head.IsLipSyncReady("voice\\hello.ogg", files));
  EXPECT_EQ(files.requested.size(), 1u) << "the same path is asked once";
  files.job->SetResult(1);
  EXPECT_TRUE(head.IsLipSyncReady("voice\\hello.ogg", files));

  head.AttachLipSync("voice\\hello.ogg", 1.0f, files);
  ASSERT_NE(head.LipSync(), nullptr);
  EXPECT_EQ(files.existsAsked, 0) << "the finished check answered";
  EXPECT_TRUE(head.HasLipSyncFrames());
  head.SetSpeaking(true);
  head.Simulate(0.05f, 0, false);
  int32_t a = -1;
  int32_t b = -1;
  // After 0.05 s the head is half way to the first frame at 0.10 s, so the blend is 0.5 and leads
  // to viseme 3.
  EXPECT_NEAR(head.GetVisemeBlend(a, b), 0.5f, 1e-4f) << "the lip sync's blend, not the random visemes'";
  EXPECT_EQ(b, 3);
  // Brings the time to 0.30 s, past the last frame at 0.25 s.
  head.Simulate(0.25f, 0, false);
  EXPECT_EQ(head.LipSync(), nullptr) << "a finished lip sync is let go";

  // A file found missing gives no lip sync; a banked one needs no check.
  EXPECT_FALSE(head.IsLipSyncReady("voice\\gone.ogg", files));
  files.job->SetResult(0);
  // Ready means that the answer is known, not that a file exists; the missing one shows only in
  // AttachLipSync, which leaves the lip sync null.
  EXPECT_TRUE(head.IsLipSyncReady("voice\\gone.ogg", files));
  head.AttachLipSync("voice\\gone.ogg", 1.0f, files);
  EXPECT_EQ(head.LipSync(), nullptr);
  files.banked["voice\\banked.lip"] = true;
  files.files["voice\\banked.lip"] = "0.5, 1\n";
  EXPECT_TRUE(head.IsLipSyncReady("voice\\banked.ogg", files));
  // Still just the requests for hello and gone: the banked file was ready at the first question
  // without one.
  EXPECT_EQ(files.requested.size(), 2u);
}

}  // namespace
}  // namespace head_state_test
