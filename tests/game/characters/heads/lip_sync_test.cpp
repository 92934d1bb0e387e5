// The ".lip" reader and the lip-sync player: the frames a file gives, the
// blend between visemes over time and speed, where the file is looked for
// and that asking for it never waits.

#include "game/characters/heads/lip_sync.h"

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/characters/heads/head_state.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/source_tree.h"

namespace lip_sync_test {
namespace {

// Files by path; what is asked is written down.
class MemoryLipFiles final : public LipFileSource {
 public:
  // Kept apart from the files map, so being in the bank and having content are separate answers.
  // No test in these cases fills it, so the source answers no for every path.
  bool InBank(const std::string& path) const override { return banked.count(path) > 0; }
  bool Exists(const std::string& path) const override {
    // Written down before the lookup, so a question about a missing file is recorded too. The list
    // is mutable because asking is a const call.
    asked.push_back(path);
    return files.count(path) > 0;
  }
  // Hands out a future that has no value yet and keeps a reference to it, so the request stays
  // open until somebody answers it through pending. A second request replaces the reference.
  Ref<FutureValue<uint32_t>> RequestExists(const std::string& path) override {
    requested.push_back(path);
    pending = Ref<FutureValue<uint32_t>>(new FutureValue<uint32_t>());
    return pending;
  }
  // Content longer than the limit is cut, not refused. For an unknown path the caller's bytes are
  // left as they were.
  bool Read(const std::string& path, size_t limit, std::string& bytes) const override {
    const auto found = files.find(path);
    if (found == files.end()) return false;
    bytes = found->second.substr(0, limit);
    return true;
  }
  bool Preload(const std::string& path) override { return loaded; }

  std::map<std::string, std::string> files;
  std::map<std::string, bool> banked;
  mutable std::vector<std::string> asked;
  std::vector<std::string> requested;
  Ref<FutureValue<uint32_t>> pending;
  bool loaded = true;
};

// Each line gives the time in seconds at which a frame ends and its viseme: 3 is reached at 0.10 s
// and 5 at 0.25 s. One line ends in a carriage return and a line feed, the other in a line feed
// alone, so both endings are read.
constexpr const char* kTwoFrames = "0.10, 3\r\n0.25, 5\n";

// The source is a local that is gone when the player is returned, so this works only because
// AttachWave reads all frames at once. The state says the file exists, and the sound's extension
// is swapped for ".lip" to find it.
LipSyncInfo Played(const std::string& text, float speed = 1.0f) {
  MemoryLipFiles files;
  files.files["voice\\hello.lip"] = text;
  LipSyncInfo info;
  EXPECT_TRUE(info.AttachWave("voice\\hello.ogg", LipFileState::kExists, speed, files));
  return info;
}

TEST(LipSyncTest, TheMouthBlendsFromTheLastVisemeToTheCurrentOneOverEachFrame) {
  LipSyncInfo info = Played(kTwoFrames);
  ASSERT_EQ(info.Frames().size(), 2u);
  struct Case {
    float at;
    int32_t a;
    int32_t b;
    float blend;
  };
  float now = 0.0f;
  // The blend is the share of the frame still to run, which is the weight of the earlier viseme.
  // At 0.175 s it is (0.25 - 0.175) / 0.15 = 0.5, and at 0.22 s it is 0.03 / 0.15 = 0.2. Advance
  // takes a step, so the time already played is subtracted from each moment.
  for (const Case c : {Case{0.05f, 0, 3, 0.5f}, Case{0.175f, 3, 5, 0.5f}, Case{0.22f, 3, 5, 0.2f}}) {
    SCOPED_TRACE(c.at);
    EXPECT_FALSE(info.Advance(c.at - now));
    now = c.at;
    int32_t a = -1;
    int32_t b = -1;
    EXPECT_NEAR(info.GetVisemeBlend(a, b), c.blend, 1e-4f);
    EXPECT_EQ(a, c.a);
    EXPECT_EQ(b, c.b);
  }
  EXPECT_TRUE(info.Advance(0.25f - now)) << "the sentence is over after 0.25 s";
  int32_t a = 0;
  int32_t b = 0;
  // The player itself answers -1 once it is over, which a caller can tell from every real blend
  // between 0 and 1.
  EXPECT_EQ(info.GetVisemeBlend(a, b), -1.0f);
}

TEST(LipSyncTest, AFasterSentenceEndsSooner) {
  struct Case {
    float speed;
    float endsAfter;
  };
  // Speed divides the length of the sentence: the last frame ends at 0.25 s, so speed 2 ends it
  // after 0.125 s and speed 0.5 after 0.5 s.
  for (const Case c : {Case{1.0f, 0.25f}, Case{2.0f, 0.125f}, Case{0.5f, 0.5f}}) {
    SCOPED_TRACE(c.speed);
    LipSyncInfo info = Played(kTwoFrames, c.speed);
    EXPECT_FALSE(info.Advance(c.endsAfter - 0.01f));
    EXPECT_TRUE(info.Advance(0.01f));
  }
}

TEST(LipSyncTest, TheReaderTakesFramesAndTheFrameDurationAndIgnoresTheRest) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<LipSyncFrame> frames;
    float duration;
  };
  // The first line is 406 characters long. What is cut off must be skipped up to the line feed, or
  // the remainder would disturb the reading of the frame after it.
  const std::string longLine = "0.5, 2" + std::string(400, ' ') + "\n1.0, 4\n";
  // A duration of 0.11 is what a player has when the text sets none, so the cases expecting it
  // show that nothing was taken over. The zero must be refused because the frame rate is one
  // divided by the duration.
  const Case cases[] = {
      {"no frame lines", "version 2\nhello\n", {}, 0.11f},
      {"comments between", "// made by hand\n0.1,1\nframe = 0.2\n  0.3, 7\n", {{0.1f, 1}, {0.3f, 7}}, 0.2f},
      {"no space after the comma", "0.1,6", {{0.1f, 6}}, 0.11f},
      {"a space before the comma is no frame", "0.1 , 6\n", {}, 0.11f},
      {"a long line is cut, the next read", longLine, {{0.5f, 2}, {1.0f, 4}}, 0.11f},
      {"times going back keep their order", "0.3, 1\n0.2, 2\n", {{0.3f, 1}, {0.2f, 2}}, 0.11f},
      {"a zero frame duration is refused", "frame = 0\n", {}, 0.11f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LipSyncInfo info;
    info.ReadText(c.text, "test.lip");
    ASSERT_EQ(info.Frames().size(), c.frames.size());
    for (size_t i = 0; i < c.frames.size(); ++i) {
      EXPECT_FLOAT_EQ(info.Frames()[i].time, c.frames[i].time);
      EXPECT_EQ(info.Frames()[i].viseme, c.frames[i].viseme);
    }
    EXPECT_FLOAT_EQ(info.FrameDuration(), c.duration);
    EXPECT_NEAR(info.FrameRate(), 1.0f / c.duration, 1e-3f);
  }
}

TEST(LipSyncTest, BadFramesAreMendedOrDroppedAndTheFileAndLineAreTold) {
  const ReportLinesWhileSilenced reported;
  vorn::test::RecordingFrameFunctions report;
  LipSyncInfo info;
  info.ReadText("0.1, 3\n0.2, 9\n0.3, -2\nnan, 1\ninf, 2\n0.4, 99999999999999999999\n", "voice\\bad.lip");
  ASSERT_EQ(info.Frames().size(), 4u);
  for (const size_t mended : {1u, 2u, 3u}) EXPECT_EQ(info.Frames()[mended].viseme, 0) << mended;
  EXPECT_TRUE(report.Contains(vorn::test::Slot::LstF, "voice\\bad.lip, line 2")) << "the first viseme outside the 8";
  // Mended visemes are counted together and told with the first line concerned, while the dropped
  // frames are looked for under their own line numbers.
  EXPECT_TRUE(report.Contains(vorn::test::Slot::LstF, "(3 such frames)"));
  EXPECT_TRUE(report.Contains(vorn::test::Slot::LstF, "voice\\bad.lip, line 4"));
  EXPECT_TRUE(report.Contains(vorn::test::Slot::LstF, "voice\\bad.lip, line 5"));
}

TEST(LipSyncTest, AFileHoldsAtMostTheFrameCap) {
  std::string text;
  for (int32_t i = 0; i < LipSyncInfo::kMaxFrames + 5; ++i) text += "1, 1\n";
  const ReportLinesWhileSilenced reported;
  vorn::test::RecordingFrameFunctions report;
  LipSyncInfo info;
  info.ReadText(text, "many.lip");
  EXPECT_EQ(static_cast<int32_t>(info.Frames().size()), LipSyncInfo::kMaxFrames);
  EXPECT_TRUE(report.Contains(vorn::test::Slot::LstF, "many.lip: more than 65536 frames"));
}

TEST(LipSyncTest, ThePlayerNeverStepsBackOverFramesWhoseTimeWentBack) {
  LipSyncInfo info = Played("0.3, 1\n0.2, 2\n0.5, 3\n");
  // One step passes two frames here, since 0.35 s lies beyond both 0.3 and 0.2. The current frame
  // is then the third, and the step of 0.2 s further down reaches 0.55 s, past its end at 0.5.
  EXPECT_FALSE(info.Advance(0.35f));
  int32_t a = 0;
  int32_t b = 0;
  const float blend = info.GetVisemeBlend(a, b);
  EXPECT_EQ(b, 3) << "both frames before 0.35 s are over";
  EXPECT_GE(blend, 0.0f);
  EXPECT_LE(blend, 1.0f);
  // The blend above is checked only for its range, because the test does not settle which of the
  // two passed times the third frame starts from.
  EXPECT_TRUE(info.Advance(0.2f));
}

TEST(LipSyncTest, TheLipFileLiesBesideTheSound) {
  struct Case {
    const char* sound;
    const char* lip;
  };
  // Only a dot in the last part of the path starts an extension, so the one in the folder
  // "sound.d" is left alone and ".lip" is appended. With several dots in the name the last one
  // counts: "a.b.wav" gives "a.b.lip".
  for (const Case c : {Case{"voice\\hello.ogg", "voice\\hello.lip"}, Case{"voice\\hello", "voice\\hello.lip"},
                       Case{"sound.d\\hello", "sound.d\\hello.lip"}, Case{"c:hello.wss", "c:hello.lip"},
                       Case{"a.b.wav", "a.b.lip"}}) {
    EXPECT_EQ(LipFilePath(c.sound), c.lip) << c.sound;
  }
  const std::string longSound = std::string(300, 'x') + ".ogg";
  // The sound's name has 304 characters, and the resulting path is cut to 255. Only the length is
  // checked, so the test makes no promise that the ending survives.
  EXPECT_EQ(LipFilePath(longSound).size(), 255u);
}

TEST(LipSyncTest, AttachingAsksOnlyWhatIsNotKnownAndAMissingFileGivesNoFrames) {
  MemoryLipFiles files;
  files.files["voice\\hello.lip"] = kTwoFrames;
  LipSyncInfo unknown;
  // With an unknown state the player has to ask the source itself. The log checked below must hold
  // that one question and nothing more.
  EXPECT_TRUE(unknown.AttachWave("voice\\hello.ogg", LipFileState::kUnknown, 1.0f, files));
  EXPECT_EQ(unknown.Frames().size(), 2u);
  EXPECT_EQ(files.asked, std::vector<std::string>{"voice\\hello.lip"});

  LipSyncInfo missing;
  EXPECT_FALSE(missing.AttachWave("voice\\hello.ogg", LipFileState::kMissing, 1.0f, files));
  LipSyncInfo none;
  EXPECT_FALSE(none.AttachWave(nullptr, LipFileState::kExists, 1.0f, files));
  LipSyncInfo absent;
  // A file found missing only on asking still counts as attached, with no frames, while a state of
  // kMissing given by the caller is refused outright.
  EXPECT_TRUE(absent.AttachWave("voice\\other.ogg", LipFileState::kUnknown, 1.0f, files));
  EXPECT_TRUE(absent.Frames().empty());
  EXPECT_TRUE(absent.Advance(0.0f)) << "a player without frames is over at once";
}

TEST(LipSyncTest, ReadyWhenNothingIsToWaitForOrTheContentIsLoaded) {
  MemoryLipFiles files;
  files.files["voice\\hello.lip"] = kTwoFrames;
  // The content is held back first, so the two calls that follow can be ready only because there
  // is no file to wait for, either by the given state or by asking.
  files.loaded = false;
  EXPECT_TRUE(LipSyncInfo::AttachWaveReady("voice\\hello.ogg", LipFileState::kMissing, files));
  EXPECT_TRUE(LipSyncInfo::AttachWaveReady("voice\\other.ogg", LipFileState::kUnknown, files));
  EXPECT_FALSE(LipSyncInfo::AttachWaveReady("voice\\hello.ogg", LipFileState::kExists, files));
  files.loaded = true;
  EXPECT_TRUE(LipSyncInfo::AttachWaveReady("voice\\hello.ogg", LipFileState::kExists, files));
}

// The sample bank's voice: "structures\\voice\\hello.wav" with its lip file
// beside it, read from the folder the bank is packed from.
class SampleVoiceFiles final : public LipFileSource {
 public:
  bool InBank(const std::string& path) const override { return path == kLipPath; }
  bool Exists(const std::string& path) const override { return path == kLipPath; }
  // The future is created with its answer already in it, 1 for the voice's file and 0 for others,
  // so nobody has to wait for it.
  Ref<FutureValue<uint32_t>> RequestExists(const std::string& path) override {
    return Ref<FutureValue<uint32_t>>(new FutureValue<uint32_t>(path == kLipPath ? 1u : 0u));
  }
  // Reads the whole file and then cuts it to the limit. A file that cannot be opened gives no
  // bytes and so reports failure, as an empty one does.
  bool Read(const std::string& path, size_t limit, std::string& bytes) const override {
    if (path != kLipPath) return false;
    std::ifstream file(vorn::test::SourceTree() / "data/sample/models/voice/hello.lip", std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    bytes.resize(std::min(bytes.size(), limit));
    return !bytes.empty();
  }
  bool Preload(const std::string&) override { return true; }

  static constexpr const char* kLipPath = "structures\\voice\\hello.lip";
};

TEST(LipSyncTest, TheSampleVoiceMovesASpeakersMouthThroughItsLipFileAndStopsWithTheSentence) {
  SampleVoiceFiles files;
  // The function handed in returns the same number on each call, so the head cannot behave
  // differently from run to run because of it.
  HeadState head([] { return 0.5f; });
  const char* const voice = "structures\\voice\\hello.wav";
  ASSERT_TRUE(head.IsLipSyncReady(voice, files)) << "the bank holds it: nothing to wait for";
  head.AttachLipSync(voice, 1.0f, files);
  ASSERT_TRUE(head.HasLipSyncFrames());
  // A copy, because the head drops its player when the sentence ends, and the frames are still
  // needed after that for the last time and the message.
  const std::vector<LipSyncFrame> frames = head.LipSync()->Frames();
  ASSERT_EQ(frames.size(), 8u);
  EXPECT_FLOAT_EQ(head.LipSync()->FrameDuration(), 0.05f);
  // Halfway through each frame the mouth is halfway from the frame before
  // to this one.
  constexpr float kStep = 0.005f;
  float now = 0.0f;
  float start = 0.0f;
  int32_t previous = 0;
  for (const LipSyncFrame& frame : frames) {
    SCOPED_TRACE(frame.time);
    const float middle = (start + frame.time) / 2.0f;
    // Adding 0.005 again and again gathers rounding errors. The small allowance keeps the loop
    // from stopping a whole step early when the sum falls just short of the middle.
    while (now + kStep <= middle + 1e-6f) {
      head.Simulate(kStep, 0, false);
      now += kStep;
    }
    int32_t a = -1;
    int32_t b = -1;
    // The wide tolerance makes up for the step size: in a frame of 0.1 s, being one step of 0.005
    // s away from the middle changes the blend by 0.05.
    EXPECT_NEAR(head.GetVisemeBlend(a, b), 0.5f, 0.06f);
    EXPECT_EQ(a, previous);
    EXPECT_EQ(b, frame.viseme);
    previous = frame.viseme;
    start = frame.time;
  }
  // Stops within half a step of the end, so that the single Simulate call after the loop is the
  // one that finishes the sentence, whatever rounding the sum has picked up.
  while (now < frames.back().time - kStep / 2.0f) {
    head.Simulate(kStep, 0, false);
    now += kStep;
  }
  head.Simulate(kStep, 0, false);
  EXPECT_EQ(head.LipSync(), nullptr) << "the sentence is over after " << frames.back().time << " s";
  int32_t a = -1;
  int32_t b = -1;
  // Unlike a finished player, which answers -1, the head answers 0 once its player is gone.
  EXPECT_EQ(head.GetVisemeBlend(a, b), 0.0f) << "a mouth that no longer speaks rests";
}

}  // namespace
}  // namespace lip_sync_test
