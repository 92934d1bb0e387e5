// Animation clips written by the animation builder: sampling of empty,
// single-key and keyed channels, the key search at the ends, binding to the
// bone numbering, events and their windows, properties, the refusals of
// damaged files and the resource plumbing.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "animation/anim_core.h"
#include "animation/anim_track.h"
#include "animation/animation.h"
#include "animation/animation_system.h"
#include "core/memory/out_of_memory.h"
#include "core/zrn/input_stream.h"
#include "tests/animation/animation_test_log.h"
#include "tools/anim_builder/anim_builder.h"

namespace zrn {
namespace {

// A walk of two bones over 31 frames at 30 fps: the pelvis turns from the
// identity to a quarter turn about x at frame 10 and back at frame 30, and
// moves up; the head is held; the movement bone moves forward.
constexpr const char* kWalk = R"({"format": "anm5", "fps": 30, "frames": 31, "tracks": [
  {"bone": "pelvis",
   "position": {"frames": [0, 10, 30], "values": [[0, 0, 0], [0, 1, 0], [0, 2, 0]]},
   "rotation": {"frames": [0, 10, 30], "values": [[0, 0, 0, 1], [0.70710678, 0, 0, 0.70710678], [0, 0, 0, 1]]}},
  {"bone": "head", "position": {"frames": [4], "values": [[0.5, 1.5, -0.25]]}},
  {"bone": "entityposition", "flag": 1,
   "position": {"frames": [0, 30], "values": [[0, 0, 0], [0, 0, 1.5]]}}],
  "events": [{"frame": 3, "name": "step", "parameter": "left", "value": 1},
             {"frame": 18, "name": "step", "value": 2},
             {"frame": 27, "name": "land"}],
  "properties": {"EntityPos": "1,2,3", "entityrot": "0,90,180", "note": "x"}})";

// The walk writes its bone as "entityposition" and the skeleton as "EntityPosition", so every test
// that binds the walk relies on bone names matching whatever their case.
constexpr const char* kSkeletons =
    "<s><skeleton name='Human'><bone name='pelvis'/><bone name='head'/>"
    "<bone name='EntityPosition' movement='1'/></skeleton></s>";

// Clips are locals of the test bodies, so they are gone before the core and the system they were
// loaded with are destroyed.
class AnimationClipTest : public ::testing::Test {
 protected:
  AnimationClipTest() { system_.LoadSkeletonsFromText("skeletons.anim.xml", kSkeletons); }

  // An empty string is how the builder reports failure. The check is not fatal, so the empty bytes
  // go on to the caller and its load fails as well.
  static std::string Build(const std::string& json) {
    std::string error;
    std::string bytes = anim_builder::BuildAnimation(json, "", error);
    EXPECT_FALSE(bytes.empty()) << error;
    return bytes;
  }
  // Most callers pass the bytes as a temporary that dies with the call, so the clip must not keep
  // pointers into them. The name is set before loading because the log lines the tests look for
  // quote it.
  CountedRef<Animation> Load(const std::string& bytes, bool expected = true) {
    auto clip = CountedRef<Animation>::Adopt(new Animation());
    clip->SetResourceName(ResourceName::FromName("anims/test.anm"));
    EXPECT_EQ(clip->Load(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &system_, &core_),
              expected);
    return clip;
  }
  // The track belongs to the clip, so the caller has to hold the clip for as long as it uses the
  // reference.
  const AnimTrack& Track(const Animation& clip, const char* bone) const {
    const AnimTrack* const track = clip.GetTrack(system_.FindBoneIndex(bone));
    EXPECT_NE(track, nullptr) << bone;
    return *track;
  }

  // Members are built in this order and destroyed in reverse, so the log is there before the core
  // and the system and outlives both.
  animation_test::LogLines log_;
  AnimCore core_{nullptr, 0};
  AnimationSystem system_;
};

// A pose is seven floats: the rotation as x, y, z, w, then the position. Only as many values as
// expected holds are compared, so a list of four checks a bare rotation. The tolerance leaves room
// for keys held as 16-bit steps.
void ExpectPose(const float* pose, std::vector<float> expected, const std::string& what) {
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(pose[i], expected[i], 2e-4f) << what << " [" << i << "]";
}

// The head has no rotation channel, which must sample as the identity, and one position key, which
// must hold at every time.
TEST_F(AnimationClipTest, ChannelsOfNoneAndOneKeyAreConstants) {
  const auto clip = Load(Build(kWalk));
  const AnimTrack& head = Track(*clip, "head");
  // The only key is at frame 4: the times lie before it, on it, after it between two frames, and
  // far past the 31 frames of the clip.
  for (const float time : {0.0f, 4.0f, 17.5f, 400.0f}) {
    float pose[7];
    const auto frame = static_cast<int32_t>(time);
    head.Sample(pose, frame, frame + 1, time);
    ExpectPose(pose, {0, 0, 0, 1, 0.5f, 1.5f, -0.25f}, "head at " + std::to_string(time));
  }
  EXPECT_TRUE(head.Position().Frames().empty()) << "a single key is kept as floats";
  float first[7];
  float last[7];
  head.FirstKey(first);
  head.LastKey(last);
  ExpectPose(first, {0, 0, 0, 1, 0.5f, 1.5f, -0.25f}, "first key");
  ExpectPose(last, {0, 0, 0, 1, 0.5f, 1.5f, -0.25f}, "last key");
}

TEST_F(AnimationClipTest, SamplingBetweenAndAtTheEndsOfTheKeys) {
  const auto clip = Load(Build(kWalk));
  const AnimTrack& pelvis = Track(*clip, "pelvis");
  struct Case {
    int32_t frame0;
    int32_t frame1;
    float time;
    std::vector<float> pose;
  };
  // Frame 5 is halfway from the key at 0 to the key at 10, so the quarter turn is half done at 45
  // degrees. A quaternion holds half the angle: sin 22.5 = 0.3827 and cos 22.5 = 0.9239. The
  // height is 5 / 10 * 1 = 0.5.
  const float half = 0.38268343f;  // sin of an eighth turn
  const float halfW = 0.92387953f;
  // In the third case, blending between the keys at 10 and 30 would give a height of 1 + 10.7 / 20
  // = 1.535. With both frames equal the time is ignored and the key at 10 gives 1.
  const Case cases[] = {
      {5, 6, 5.0f, {half, 0, 0, halfW, 0, 0.5f, 0}},       // halfway to the second key
      {10, 11, 10.0f, {0.70710678f, 0, 0, 0.70710678f, 0, 1, 0}},
      {20, 20, 20.7f, {0.70710678f, 0, 0, 0.70710678f, 0, 1, 0}},  // frame1 = frame0: the key at or before
      {-3, -2, -2.5f, {0, 0, 0, 1, 0, 0, 0}},              // before the first key
      {30, 31, 30.0f, {0, 0, 0, 1, 0, 2, 0}},              // at the last
      {45, 46, 45.5f, {0, 0, 0, 1, 0, 2, 0}},              // past it
  };
  for (const Case& test : cases) {
    float pose[7];
    pelvis.Sample(pose, test.frame0, test.frame1, test.time);
    ExpectPose(pose, test.pose, "pelvis at " + std::to_string(test.time));
  }
  // The buffer has room for the four rotation values only, so this call must not write a position
  // after them.
  float rotation[4];
  pelvis.SampleRotation(rotation, 5, 6, 5.0f);
  ExpectPose(rotation, {half, 0, 0, halfW}, "rotation alone");
}

TEST_F(AnimationClipTest, SampleFullWithItsHintMatchesSampleFrameAfterFrame) {
  const auto clip = Load(Build(kWalk));
  const AnimTrack& pelvis = Track(*clip, "pelvis");
  // One hint is carried through all the times. They cross the key at 10, run past the last key at
  // 30, then jump back from 31 to 2, where the remembered key no longer fits.
  AnimKeyHint hint;
  for (float time : {0.0f, 3.5f, 9.9f, 10.0f, 12.0f, 29.5f, 31.0f, 2.0f, 15.25f}) {
    // The cast cuts toward zero, which is the frame at or before the time only because no time
    // here is negative.
    const auto frame = static_cast<int32_t>(time);
    float expected[7];
    float full[7];
    pelvis.Sample(expected, frame, frame + 1, time);
    pelvis.SampleFull(full, frame, frame + 1, time, hint);
    for (int i = 0; i < 7; ++i) EXPECT_FLOAT_EQ(full[i], expected[i]) << time;
  }
  // The pelvis has three keys, so index 9 does not exist. Frame 12 lies between key 1 at frame 10
  // and key 2 at frame 30, so the search has to leave 1 in the hint.
  AnimKeyHint stale{9, 9};
  float pose[7];
  pelvis.SampleFull(pose, 12, 13, 12.0f, stale);
  EXPECT_EQ(stale.rotation, 1) << "a hint past the keys starts a new search";
}

// Keys at every frame are found by their offset from the first frame; a
// gap or a repeated frame (a damaged file) keeps the search. Frame after
// frame, backwards and past both ends, the hinted sampler gives what the
// plain one does.
TEST(AnimTrackKeysTest, SampleFullMatchesSampleForEveryLayoutOfKeys) {
  // In the third layout frame 3 is missing, so taking frame 4 by its offset would land on the key
  // of frame 5. The second and last layouts start after frame 0, so the early times fall before
  // their first key.
  const std::vector<std::vector<uint16_t>> layouts = {
      {0, 1, 2, 3, 4, 5}, {3, 4, 5, 6, 7, 8}, {0, 1, 2, 4, 5, 6}, {0, 1, 1, 3}, {2, 3}};
  for (const std::vector<uint16_t>& frames : layouts) {
    const auto keys = static_cast<uint32_t>(frames.size());
    std::vector<uint16_t> rotations;
    std::vector<uint16_t> positions;
    for (uint32_t k = 0; k < keys; ++k) {
      // Each key and component gets a number of its own, so reading the wrong key or the wrong
      // component changes the result.
      for (uint16_t c = 0; c < 4; ++c)
        rotations.push_back(static_cast<uint16_t>(1000 * k + 300 * c + 7));
      // In layouts of six keys the last x is 2000 - 2500, which wraps to 65036 as a 16-bit value.
      // Both samplers read the same number, so the comparison still holds.
      for (uint16_t c = 0; c < 3; ++c)
        positions.push_back(static_cast<uint16_t>(2000 * (c + 1) - 500 * k));
    }
    AnimTrack track;
    // The key arrays are declared before the track and so outlive it, whether or not the track
    // keeps the pointers it is given.
    track.Rotation().SetKeys(-1.0f, 1.0f / 32768.0f, keys, frames.data(), rotations.data());
    track.Position().SetKeys(-2.0f, 0.001f, keys, frames.data(), positions.data());
    // Each layout starts with a fresh hint, which then follows the times up to 9.5, back to 1.5
    // and forward again to 6.5.
    AnimKeyHint hint;
    for (float time :
         {0.0f, 0.5f, 1.25f, 2.5f, 3.0f, 3.75f, 4.5f, 5.5f, 7.25f, 8.0f, 9.5f, 1.5f, 6.5f}) {
      const auto frame = static_cast<int32_t>(time);
      float expected[7];
      float full[7];
      track.Sample(expected, frame, frame + 1, time);
      track.SampleFull(full, frame, frame + 1, time, hint);
      for (int i = 0; i < 7; ++i)
        EXPECT_FLOAT_EQ(full[i], expected[i]) << "keys " << frames.size() << " at " << time;
    }
  }
}

TEST_F(AnimationClipTest, BindingOrdersTracksAndFindsTheMovementTrack) {
  const auto clip = Load(Build(kWalk));
  ASSERT_EQ(clip->Tracks().size(), 3u);
  // Strictly rising indices show both that the tracks are sorted and that no bone has two.
  for (size_t i = 1; i < clip->Tracks().size(); ++i)
    EXPECT_LT(clip->Tracks()[i - 1].BoneIndex(), clip->Tracks()[i].BoneIndex());
  ASSERT_NE(clip->MovementTrack(), nullptr);
  EXPECT_EQ(clip->MovementTrack()->BoneIndex(), system_.FindBoneIndex("entityposition"));
  EXPECT_EQ(clip->MovementTrack()->Flag(), 1);
  EXPECT_EQ(clip->FrameCount(), 31);
  // An index without a track, or below zero, is answered with null, so callers may look up bones
  // the clip does not move.
  EXPECT_EQ(clip->GetTrack(255), nullptr);
  EXPECT_EQ(clip->GetTrack(-1), nullptr);
  // The property text "1,2,3" is kept as it stands, while the angles "0,90,180" are turned from
  // degrees into radians, so 90 becomes 1.5708 and 180 becomes 3.1416.
  EXPECT_FLOAT_EQ(clip->EntityPosition()[2], 3.0f);
  EXPECT_NEAR(clip->EntityRotation()[1], 1.5707963f, 1e-6f);
  EXPECT_NEAR(clip->EntityRotation()[2], 3.1415927f, 1e-6f);
}

TEST_F(AnimationClipTest, EveryTrackKeepsItsKeysWhateverTheOrderOfTheFile) {
  // Bones numbered alphabetically; the file lists them in cycles of the
  // numbering, with a second track of one bone and an unknown bone between.
  AnimationSystem bones;
  ASSERT_TRUE(bones.LoadSkeletonsFromText("skeletons.anim.xml",
                                          "<s><skeleton name='S'><bone name='a'/><bone name='b'/><bone name='c'/>"
                                          "<bone name='d'/><bone name='e'/><bone name='f'/></skeleton></s>"));
  // The order makes sorting move nearly every track, and the unknown "tail" has to be dropped from
  // the middle while its neighbours keep their own keys.
  const char* const order[] = {"e", "c", "a", "tail", "f", "b", "d", "c"};
  std::string json = R"({"format": "anm5", "frames": 2, "tracks": [)";
  // The x position of each track is its place in the file, so a sampled x tells which record the
  // track came from.
  for (size_t i = 0; i < std::size(order); ++i)
    json += std::string(i > 0 ? ", " : "") + R"({"bone": ")" + order[i] +
            R"(", "position": {"frames": [0], "values": [[)" + std::to_string(i) + ", 0, 0]]}}";
  const std::string bytes = Build(json + "]}");
  // The helper of the fixture binds to its own system, so this clip is loaded by hand with the
  // bones numbered above.
  const auto clip = CountedRef<Animation>::Adopt(new Animation());
  ASSERT_TRUE(clip->Load(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &bones, &core_));
  // Eight records less the unknown "tail" and the first of the two for "c" leave six.
  ASSERT_EQ(clip->Tracks().size(), 6u);
  struct Case {
    const char* bone;
    float position;
  };
  // "c" stands at places 1 and 7 of the file, and 7 shows that the later record is the one kept.
  const Case cases[] = {{"a", 2}, {"b", 5}, {"c", 7}, {"d", 6}, {"e", 0}, {"f", 4}};
  for (const Case& test : cases) {
    const AnimTrack* const track = clip->GetTrack(bones.FindBoneIndex(test.bone));
    ASSERT_NE(track, nullptr) << test.bone;
    EXPECT_EQ(track->BoneIndex(), bones.FindBoneIndex(test.bone)) << test.bone;
    float pose[7];
    track->Sample(pose, 0, 1, 0.0f);
    EXPECT_FLOAT_EQ(pose[4], test.position) << test.bone;
  }
  for (size_t i = 1; i < clip->Tracks().size(); ++i)
    EXPECT_LT(clip->Tracks()[i - 1].BoneIndex(), clip->Tracks()[i].BoneIndex());
  // Binding a clip that is already sorted must leave its tracks and their keys as they are.
  clip->BindTracks(&bones);
  EXPECT_FLOAT_EQ(clip->GetTrack(bones.FindBoneIndex("c"))->Position().Constant()[0], 7.0f) << "binding again";
}

// Both tracks name the head, and the x position tells them apart: 2 belongs to the second. This is
// the one clip here built as "anm4".
TEST_F(AnimationClipTest, TheLaterOfTwoTracksOfOneBoneIsKept) {
  const auto clip = Load(Build(R"({"format": "anm4", "frames": 2, "tracks": [
    {"bone": "head", "position": {"frames": [0], "values": [[1, 0, 0]]}},
    {"bone": "head", "position": {"frames": [0], "values": [[2, 0, 0]]}}]})"));
  ASSERT_EQ(clip->Tracks().size(), 1u);
  float pose[7];
  Track(*clip, "head").Sample(pose, 0, 1, 0.0f);
  EXPECT_FLOAT_EQ(pose[4], 2.0f);
}

// The head track has neither position nor rotation and still counts as a track. Only the bone
// missing from the skeletons is dropped, and the load as a whole succeeds.
TEST_F(AnimationClipTest, AnUnknownBoneIsLoggedAndItsTrackDropsOut) {
  const auto clip = Load(Build(R"({"format": "anm5", "frames": 2, "tracks": [
    {"bone": "tail", "position": {"frames": [0], "values": [[1, 0, 0]]}},
    {"bone": "head"}]})"));
  EXPECT_EQ(clip->Tracks().size(), 1u);
  const animation_test::LoggedLine* const line = log_.Find("Animation 'anims/test.anm' has undefined bone 'tail'");
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->level, 4u);
  EXPECT_EQ(line->channel, 512u);
}

TEST_F(AnimationClipTest, EventTimesUseTheFrameRateKnownWhenTheyAreRead) {
  struct Case {
    const char* chunks;
    int fps;
    float time;
  };
  // With EVNT first the rate is still the default 30, so frame 6 falls at 0.2 seconds. With FPS
  // first it falls at 6 / 25 = 0.24.
  const Case cases[] = {{R"(["EVNT", "FPS", "HEAD", "DATA"])", 25, 6.0f / 30.0f},
                        {R"(["FPS", "EVNT", "HEAD", "DATA"])", 25, 6.0f / 25.0f}};
  for (const Case& test : cases) {
    const std::string json = std::string(R"({"format": "anm5", "frames": 10, "fps": )") +
                             std::to_string(test.fps) + R"(, "chunks": )" + test.chunks +
                             R"(, "tracks": [], "events": [{"frame": 6, "name": "hit"}]})";
    const auto clip = Load(Build(json));
    ASSERT_EQ(clip->Events().size(), 1u) << test.chunks;
    EXPECT_FLOAT_EQ(clip->Events()[0].time, test.time) << test.chunks;
    // The clip ends up with a rate of 25 in both orders, so event times already read are not
    // worked out again when the rate arrives later.
    EXPECT_EQ(clip->FrameRate(), 25u);
  }
}

TEST_F(AnimationClipTest, EventLookUpsAndWindows) {
  const auto clip = Load(Build(kWalk));
  // The loaded clip has already put "step" among the names, so it is only looked up. "missing" is
  // added here to get a valid id that no event carries.
  const int32_t step = core_.FindName("step");
  const int32_t missing = core_.InternName("missing");
  // The steps are at frames 3 and 18, which at 30 fps is 0.1 and 0.6 seconds. A name without
  // events gives the start of the clip for the first time and its end for the last.
  EXPECT_FLOAT_EQ(clip->FindEventTime(step), 0.1f);
  EXPECT_FLOAT_EQ(clip->FindLastEventTime(step), 0.6f);
  EXPECT_FLOAT_EQ(clip->FindEventTime(missing), 0.0f);
  EXPECT_FLOAT_EQ(clip->FindLastEventTime(missing), 1.0f) << "(31 - 1) / 30";
  EXPECT_EQ(clip->Events()[0].parameter, "left");
  EXPECT_FALSE(clip->Events()[1].hasParameter);

  std::vector<AnimFiredEvent> fired;
  // The arguments are the time the window ends and its length. The clip lasts 30 / 30 = 1 second,
  // so this window covers it whole, and every event comes with fraction 0 instead of a place in
  // the window.
  clip->CollectEvents(0.5f, 1.0f, fired);
  ASSERT_EQ(fired.size(), 3u) << "a window as long as the clip holds every event";
  for (const AnimFiredEvent& event : fired) EXPECT_EQ(event.fraction, 0.0f);
  EXPECT_STREQ(fired[1].parameter, "") << "no parameter is the empty text";

  fired.clear();
  // The fraction is how far into the window the event lies: the step at 0.6 gives (0.6 - 0.5) /
  // 0.2 = 0.5.
  clip->CollectEvents(0.7f, 0.2f, fired);  // from 0.5 to 0.7: the second step
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_EQ(fired[0].value, 2);
  EXPECT_NEAR(fired[0].fraction, 0.5f, 1e-5f);

  fired.clear();
  // The window starts at 0.15 - 0.3 = -0.15, which is 0.85 counted from the end. The landing at
  // 0.9 comes first with 0.05 / 0.3 = 0.17, then the step at 0.1 with 0.25 / 0.3 = 0.83.
  clip->CollectEvents(0.15f, 0.3f, fired);  // wraps: from 0.85 to the end, then 0 to 0.15
  ASSERT_EQ(fired.size(), 2u);
  EXPECT_EQ(fired[0].nameId, core_.FindName("land"));
  EXPECT_NEAR(fired[0].fraction, (0.9f - 0.85f) / 0.3f, 1e-5f);
  EXPECT_EQ(fired[1].nameId, step);
  EXPECT_NEAR(fired[1].fraction, (0.1f + 0.15f) / 0.3f, 1e-5f) << "measured on across the wrap";
}

// The frame count comes from the tracks: a clip of events only has none.
TEST_F(AnimationClipTest, ClipsOfNoOrOneFrameHaveLengthZero) {
  // The first clip asks for 10 frames but has no tracks, so its count is 0. Its event at frame 6
  // then lies beyond the end of the clip and must still be reported.
  const struct {
    const char* json;
    int32_t frames;
  } cases[] = {
      {R"({"format": "anm5", "fps": 30, "frames": 10, "tracks": [], "events": [{"frame": 6, "name": "hit"}]})", 0},
      {R"({"format": "anm5", "fps": 30, "frames": 1, "tracks": [{"bone": "head",
         "position": {"frames": [0], "values": [[0, 1, 0]]}}], "events": [{"frame": 0, "name": "hit"}]})",
       1},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.frames);
    const auto clip = Load(Build(test.json));
    ASSERT_EQ(clip->FrameCount(), test.frames);
    // The length is one frame less than the count, divided by the rate. A count of 0 would give -1
    // / 30, so it has to be held at zero.
    EXPECT_EQ(clip->Length(), 0.0f);
    EXPECT_EQ(clip->FindLastEventTime(core_.InternName("missing")), 0.0f) << "never before the clip's start";
    // Any real step covers the whole clip, so each one reports its events.
    std::vector<AnimFiredEvent> fired;
    clip->CollectEvents(0.0f, 0.1f, fired);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0].fraction, 0.0f);
  }
}

TEST_F(AnimationClipTest, BadEntityPropertiesAreLoggedAndLeftAbsent) {
  const auto clip = Load(Build(R"({"format": "anm5", "frames": 2, "tracks": [],
    "properties": {"entitypos": "1,2", "ENTITYROT": "nothing"}})"));
  // "1,2" has only two of the three numbers. The first value must read as absent and not as 1, so
  // a text that parses in part leaves nothing behind.
  EXPECT_EQ(clip->EntityPosition()[0], kAnimPropertyAbsent);
  EXPECT_EQ(clip->EntityRotation()[0], kAnimPropertyAbsent);
  const animation_test::LoggedLine* const line = log_.Find("Error parsing EntityPos in animation anims/test.anm");
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->level, 3u);
  // The log line uses one fixed spelling of the property, whatever the case of the key in the
  // file.
  EXPECT_EQ(log_.Count("Error parsing EntityRot in animation anims/test.anm"), 1u);
}

// ---- damaged files ----------------------------------------------------------------------

void PutBigEndian(std::string& out, uint32_t value) {
  // Chunk sizes go out with the highest byte first, and the cast keeps the low eight bits of each
  // shift: 300 is written as 00 00 01 2C.
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(value >> shift);
}
// Exactly four bytes are read from the id, so a zero among them is kept. The size counts the data
// only, and no padding follows data of odd length.
std::string Chunk(const char* id, const std::string& data) {
  std::string chunk(id, 4);
  PutBigEndian(chunk, static_cast<uint32_t>(data.size()));
  return chunk + data;
}
// The form's size includes the four letters of its type, so the chunks inside start at byte 12 of
// the file.
std::string Form(const std::string& chunks) { return Chunk("FORM", "ANIM" + chunks); }
// Numbers inside a chunk are copied in the byte order of the machine, low byte first on a PC,
// unlike the sizes of the chunks.
std::string U32(uint32_t value) { return std::string(reinterpret_cast<const char*>(&value), 4); }

TEST_F(AnimationClipTest, DamagedFilesFailAndLeaveTheClipEmpty) {
  const std::string walk = Build(kWalk);
  std::string cutData = walk;
  // The DATA chunk is followed by EVNT; shorten the form so DATA is cut.
  const size_t data = cutData.find("DATA");
  ASSERT_NE(data, std::string::npos);
  // The cut keeps the id and size of DATA, which take 8 bytes, and 10 bytes of its keys, while the
  // sizes written before them still claim the full length.
  std::string shortData = cutData.substr(0, data + 8 + 10);
  // keep the DATA chunk's own size claim but the bytes end early
  std::string headerOnly = Form(Chunk("SET5", cutData.substr(16, data - 16) + Chunk("DATA", std::string(10, '\0'))));

  // Each record has 56 bytes and begins with the bone name. Only four letters are copied in, and
  // the zeros already there end the name.
  std::string manyTracks(256 * 56, '\0');
  for (size_t i = 0; i < 256; ++i) std::memcpy(&manyTracks[i * 56], "head", 4);

  struct Case {
    const char* name;
    std::string bytes;
  };
  // The last case claims one event at frame 0 with a name of 1000 bytes, but only 8 bytes are
  // left. The case before it claims 65535 events and holds none.
  const Case cases[] = {
      {"not a clip form", Chunk("FORM", "MESH" + Chunk("SET5", ""))},
      {"no SET chunk", Form(Chunk("INFO", "abcd"))},
      {"an unknown sub-chunk", Form(Chunk("SET5", Chunk("WHAT", "")))},
      {"a frame rate chunk of 2 bytes", Form(Chunk("SET5", Chunk(std::string("FPS\0", 4).c_str(), "ab")))},
      {"a header of 256 tracks", Form(Chunk("SET5", Chunk("HEAD", manyTracks)))},
      {"key data shorter than the counts", headerOnly},
      {"a chunk running past the data", shortData},
      {"an event count beyond the chunk", Form(Chunk("SET5", Chunk("EVNT", std::string("\xff\xff", 2))))},
      {"an event text beyond the chunk",
       Form(Chunk("SET5", Chunk("EVNT", std::string("\x01\x00", 2) + U32(0) + U32(1000) + U32(0) + U32(0))))},
  };
  for (const Case& test : cases) {
    // A failed load must leave the clip as a new one is: no tracks, no events, no frames and the
    // default rate of 30.
    const auto clip = Load(test.bytes, false);
    EXPECT_TRUE(clip->Tracks().empty()) << test.name;
    EXPECT_TRUE(clip->Events().empty()) << test.name;
    EXPECT_EQ(clip->FrameCount(), 0) << test.name;
    EXPECT_EQ(clip->FrameRate(), 30u) << test.name;
  }
}

TEST_F(AnimationClipTest, AZeroFrameRateIsThirtyAndLongEventNamesAreCut) {
  const std::string name(300, 'n');
  // One event: its frame, the length of its name with the closing zero (301), the name, the length
  // of its parameter and its value. A parameter length of all ones means none and takes no bytes,
  // so the 7 after it is read as the value.
  std::string event = std::string("\x01\x00", 2) + U32(3) + U32(static_cast<uint32_t>(name.size() + 1)) + name +
                      std::string(1, '\0') + U32(0xFFFFFFFFu) + U32(7);
  const auto clip = Load(Form(Chunk("SET5", Chunk(std::string("FPS\0", 4).c_str(), U32(0)) + Chunk("EVNT", event))));
  EXPECT_EQ(clip->FrameRate(), 30u);
  ASSERT_EQ(clip->Events().size(), 1u);
  // The event is at frame 3, so 0.1 seconds means that the zero rate had already become 30 when
  // the event was read.
  EXPECT_FLOAT_EQ(clip->Events()[0].time, 0.1f);
  // The kept name has 254 letters, yet the value after it is still read as 7, so the reader steps
  // over all 301 bytes and not just the part it keeps.
  EXPECT_EQ(std::string(core_.NameText(clip->Events()[0].nameId)), std::string(254, 'n'));
  EXPECT_EQ(clip->Events()[0].value, 7);
}

TEST_F(AnimationClipTest, AnOlderSetChunkIsSkippedWithOneLine) {
  const std::string walk = Build(kWalk);
  const std::string set = walk.substr(12);  // the SET5 chunk
  const auto clip = Load(Form(Chunk("SET3", "x") + Chunk("SET3", "y") + set));
  EXPECT_EQ(clip->Tracks().size(), 3u) << "the first SET4 or SET5 is the clip";
  // Two SET3 chunks give a single line. The count is taken before the next load, which uses the
  // same clip name and could add a line of its own.
  EXPECT_EQ(log_.Count("Animation 'anims/test.anm' has an unsupported SET3 chunk"), 1u);
  // With no SET4 or SET5 to follow, skipping the chunk leaves nothing to load, and that is a
  // failure.
  Load(Form(Chunk("SET3", "x")), false);
}

// ---- the resource -----------------------------------------------------------------------

TEST_F(AnimationClipTest, TheLoadJobExchangesItsDataIntoTheLiveClip) {
  const std::string walk = Build(kWalk);
  // Neither the load job nor Reload is handed an animation system, so the current one is set for
  // the length of this test.
  SetCurrentAnimationSystem(&system_);
  const auto live = CountedRef<Animation>::Adopt(new Animation());
  live->SetResourceName(ResourceName::FromName("anims/walk.anm"));
  const std::unique_ptr<LoadResource> request = live->CreateLoadRequest();
  // The job is only a typed view of the request, which stays the owner and has to live until the
  // finish.
  auto* const job = static_cast<LoadAnimationResource*>(request.get());
  CBufferInputStream stream(walk.data(), walk.size());
  ASSERT_TRUE(job->LoadFrom(stream));
  EXPECT_TRUE(live->Tracks().empty()) << "nothing changes before the finish";
  EXPECT_GT(job->LoadedSize(), 0u);
  // Until here the loaded data sits in the job, so users of the live clip never see it half
  // filled. The finish moves it over in one step.
  job->Finish();
  EXPECT_EQ(live->Tracks().size(), 3u);
  EXPECT_EQ(live->FrameCount(), 31);
  EXPECT_GT(live->GetMemorySize(), sizeof(Animation));

  // A reload in place that fails leaves the clip empty.
  const std::string broken = "FORM";
  CBufferInputStream brokenStream(broken.data(), broken.size());
  // The clip held three tracks before this call, so a failed reload drops the old data instead of
  // keeping it.
  EXPECT_FALSE(live->Reload(&brokenStream));
  EXPECT_TRUE(live->Tracks().empty());
  // The first stream has been read to its end, so the good file needs a new one.
  CBufferInputStream again(walk.data(), walk.size());
  EXPECT_TRUE(live->Reload(&again));
  EXPECT_EQ(live->Tracks().size(), 3u);
  // The pointer is cleared because the system goes away with the fixture, and later tests must not
  // find it.
  SetCurrentAnimationSystem(nullptr);
}

TEST_F(AnimationClipTest, ClipsAndSkeletonsCountThemselvesInTheAnimationMemoryFigure) {
  // The system of the fixture is already part of the figure, so the checks compare against this
  // value and not against zero.
  const int64_t before = MemoryStatisticBytes(MemoryStatistic::Animations);
  {
    const auto clip = Load(Build(kWalk));
    EXPECT_EQ(MemoryStatisticBytes(MemoryStatistic::Animations) - before,
              static_cast<int64_t>(clip->GetMemorySize()));
    // A reload in place takes back what the first load counted.
    const std::string walk = Build(kWalk);
    CBufferInputStream again(walk.data(), walk.size());
    ASSERT_TRUE(clip->Reload(&again));
    EXPECT_EQ(MemoryStatisticBytes(MemoryStatistic::Animations) - before,
              static_cast<int64_t>(clip->GetMemorySize()));
    // The failed clip is released at once. If it left anything in the figure, the check after this
    // block would find it.
    Load("FORM", false);
  }
  EXPECT_EQ(MemoryStatisticBytes(MemoryStatistic::Animations), before);
  {
    AnimationSystem other;
    // A system counts itself even before it has skeletons, so its own share is taken out before
    // the skeletons are measured.
    const int64_t empty = MemoryStatisticBytes(MemoryStatistic::Animations);
    EXPECT_GT(empty, before);
    ASSERT_TRUE(other.LoadSkeletonsFromText("s.xml", "<s><skeleton name='A'/><skeleton name='B'/></s>"));
    // Neither skeleton has bones, so each adds exactly the size of its object and no more.
    EXPECT_EQ(MemoryStatisticBytes(MemoryStatistic::Animations) - empty, 2 * static_cast<int64_t>(sizeof(AnimSkeleton)));
  }
  EXPECT_EQ(MemoryStatisticBytes(MemoryStatistic::Animations), before);
}

TEST_F(AnimationClipTest, TheLoaderMakesEmptyClips) {
  const CountedRef<ResourceLoader> loader = MakeANMResourceLoader();
  ResourceObject* const made = loader->CreateResource();
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->IsKindOf(&Animation::kTypeInfo));
  EXPECT_STREQ(made->GetClassName(), "Animation");
  EXPECT_EQ(static_cast<Animation*>(made)->FrameRate(), 30u);
  // The loader returns a plain pointer that carries a reference, so the caller has to give it
  // back.
  made->Release();
}

}  // namespace
}  // namespace zrn
