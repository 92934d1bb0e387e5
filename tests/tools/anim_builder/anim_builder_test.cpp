// The animation builder: every file form reads back as the poses its
// description gives, descriptions and bone sets that do not fit are
// refused with the field at fault, and the sample animations read for
// the human skeleton.

#include "tools/anim_builder/anim_builder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "modelanim/skeletal/animation_files.h"
#include "modelanim/skeletal/animation_rt.h"
#include "tools/anim_builder/skeleton_description.h"
#include "tests/support/fuzz_seed_writer.h"

namespace anim_builder_test {

namespace fs = std::filesystem;

// Two bones: an arm at (1, 0, 0) under a root at the origin.
constexpr const char* kArmSkeleton = R"({"name": "arm_skeleton", "bones": [
  {"name": "root", "parent": "", "position": [0, 0, 0]},
  {"name": "arm", "parent": "root", "position": [1, 0, 0]}]})";

// Each test gets a fresh fixture, but the folder behind it has a fixed name under the test temp
// directory and is not removed afterwards. The constructor therefore accepts a folder that already
// exists and rewrites arm.json each time. Files a test adds, such as fuzz.json, can still be there
// on the next run, so no test may write missing.json, whose absence one refusal case relies on.
class AnimBuilderTest : public ::testing::Test {
 protected:
  AnimBuilderTest() : folder_(fs::path(testing::TempDir()) / "anim_builder_test") {
    fs::create_directories(folder_);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before a test can build from it.
    std::ofstream(folder_ / "arm.json") << kArmSkeleton;
  }
  // Passing the fixture folder as the base lets a description name its skeleton as plain arm.json.
  // An empty result means the description was refused, with the reason in error.
  std::string Build(const std::string& json, std::string& error) {
    return anim_builder::BuildAnimation(json, folder_.string(), error);
  }

  fs::path folder_;
};

// Loads built bytes through an in-memory stream and hands back the animation ready for pose
// queries. The animation is given the address of the opener, so callers declare the bytes, then
// the file, then the animation: locals are destroyed in reverse, and the animation goes first.
Ref<AnimationRT> Read(const Ref<Skeleton>& skeleton, const std::string& bytes, const AnimationFileOpener& file) {
  Ref<AnimationRT> animation =
      new AnimationRT(skeleton, RString("anims\\built.rtm"), false, false, nullptr, &file);
  QIStrStream in(bytes.data(), static_cast<int32_t>(bytes.size()));
  // An ASSERT would not compile here, because it returns without a value and this function returns
  // one. A failed load is recorded and the function carries on.
  EXPECT_TRUE(animation->Load(in));
  animation->Lock(true);
  return animation;
}

// One description is built in four formats and checked against the same poses, so a difference
// between formats shows up as a failure under that format's trace. Only the format name and the
// step vary between rounds.
TEST_F(AnimBuilderTest, EveryFormReadsBackAsTheDescribedPoses) {
  skeleton_description::BoneSet bones;
  std::string error;
  ASSERT_TRUE(skeleton_description::ReadSkeleton(kArmSkeleton, bones, error)) << error;
  const Ref<Skeleton> skeleton =
      new Skeleton(InternedString("arm_skeleton"), skeleton_description::MakeSource(bones));
  // The step along x is 0 for rtm0100 because that format refuses a step with an x part, as the
  // refusal test below shows. The other three carry 0.5 to prove that x survives.
  const struct {
    const char* format;
    AnimationRT::FileKind kind;
    float stepX;
  } cases[] = {{"rtm0101", AnimationRT::FileKind::Source, 0.5f},
               {"rtm0100", AnimationRT::FileKind::SourceOld, 0.0f},
               {"bmtr3", AnimationRT::FileKind::Binarized3, 0.5f},
               {"bmtr2", AnimationRT::FileKind::Binarized2, 0.5f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    // The text spells out 0.5 itself and does not print stepX, so a row with any other non-zero
    // step would need this line changed too.
    const std::string step = c.stepX != 0.0f ? "[0.5, 0, 2]" : "[0, 0, 2]";
    // The arm turns a quarter about y at its rest position half-way; the
    // root rises by 1 at the end. Five phases: the middle one is a key.
    const std::string json = std::string(R"({"format": ")") + c.format +
                             R"(", "skeleton": "arm.json", "step": )" + step + R"(, "phases": 5,
      "keys": [{"time": 0, "bones": {}},
               {"time": 0.5, "bones": {"arm": {"turn": [0, 90, 0]}}},
               {"time": 1, "bones": {"root": {"move": [0, 1, 0]}}}]})";
    const std::string bytes = Build(json, error);
    // Stops the whole test, not just this round, since the lines below have nothing to read from
    // empty bytes.
    ASSERT_FALSE(bytes.empty()) << error;
    const AnimationBytesFile file(bytes.data(), bytes.size());
    const Ref<AnimationRT> animation = Read(skeleton, bytes, file);
    EXPECT_EQ(animation->Kind(), c.kind);
    // Five phases lie at times 0, 0.25, 0.5, 0.75 and 1, so the key at 0.5 is stored as a phase of
    // its own and the turned arm is not blurred by sampling.
    EXPECT_EQ(animation->PhaseCount(), 5);
    EXPECT_EQ(animation->StoredPhases(), 5);
    EXPECT_FLOAT_EQ(animation->Step().x, c.stepX);
    EXPECT_FLOAT_EQ(animation->Step().z, 2.0f);
    // Half-way: a point 1 along x from the arm's pivot turns onto z.
    const Matrix4 arm = animation->GetBoneMatrix(0.5f, 1);
    // The matrix takes points of the rest pose to the animated pose. The point (2, 0, 0) is (1, 0,
    // 0) away from the arm's pivot at (1, 0, 0); the quarter turn makes that offset (0, 0, 1), and
    // adding the pivot back gives (1, 0, 1).
    const Vector3 tip = arm.TransformPoint({2, 0, 0});
    EXPECT_NEAR(tip.x, 1.0f, 2e-3f);
    // The sign matters as much as the size: a positive turn about y must carry x onto positive z,
    // and a turn the other way would give -1.
    EXPECT_NEAR(tip.z, 1.0f, 2e-3f);
    // At the end the root carries the arm up.
    EXPECT_NEAR(animation->GetBoneMatrix(1.0f, 1).position.y, 1.0f, 2e-3f);
    // A bone that a key leaves out is at rest in that key. The root is therefore at height 0 at
    // time 0.5 and at 1 at the end, which gives 0.5 here; a root rising from time 0 onwards would
    // already be at 0.75.
    EXPECT_NEAR(animation->GetBoneMatrix(0.75f, 0).position.y, 0.5f, 2e-3f) << "between keys";
  }
}

TEST_F(AnimBuilderTest, ADescriptionThatDoesNotFitIsRefusedNamingTheField) {
  // The less obvious rows are times that go backwards (0.5, then 0.2), a bone the skeleton lacks,
  // a step along x in rtm0100 and a negative resident count. The field column holds the path into
  // the description, with list positions counted from 0.
  const struct {
    const char* json;
    const char* field;
  } cases[] = {
      {R"({"format": "rtm9", "skeleton": "arm.json", "keys": [{"time": 0}]})", "format"},
      {R"({"format": "rtm0101", "keys": [{"time": 0}]})", "skeleton"},
      {R"({"format": "rtm0101", "skeleton": "missing.json", "keys": [{"time": 0}]})", "skeleton"},
      {R"({"format": "rtm0101", "skeleton": "arm.json", "keys": []})", "keys"},
      {R"({"format": "rtm0101", "skeleton": "arm.json", "keys": [{"time": 0.5}, {"time": 0.2}]})",
       "keys[1].time"},
      {R"({"format": "rtm0101", "skeleton": "arm.json", "keys": [{"time": 0, "bones": {"leg": {}}}]})",
       "keys[0].bones.leg"},
      {R"({"format": "rtm0101", "skeleton": "arm.json", "phases": 0, "keys": [{"time": 0}]})", "phases"},
      {R"({"format": "rtm0100", "skeleton": "arm.json", "step": [1, 0, 0], "keys": [{"time": 0}]})",
       "step"},
      {R"({"format": "bmtr3", "skeleton": "arm.json", "resident": -1, "keys": [{"time": 0}]})",
       "resident"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    // Fresh for each case, so text left by an earlier refusal cannot satisfy the check below.
    std::string error;
    EXPECT_TRUE(Build(c.json, error).empty());
    // Searching backwards from position 0 can only match at the very start, so this tests that the
    // message begins with the field. It is a plain prefix test: an expected "keys" would also
    // accept a message about "keys[1].time".
    EXPECT_EQ(error.rfind(c.field, 0), 0u) << error;
  }
}

TEST(SkeletonDescription, ABoneSetThatDoesNotFitIsRefusedNamingTheBone) {
  // The first row has a parent that does exist but is listed after its child, so the order of the
  // bones counts. The others are a repeated name, a capital letter in a bone name, a position of
  // two numbers, an empty bone list and a missing skeleton name. Leaving out "parent" is not an
  // error in itself; the fuzz skeleton below does it for its pelvis.
  const struct {
    const char* json;
    const char* field;
  } cases[] = {
      {R"({"name": "s", "bones": [{"name": "a", "parent": "b", "position": [0, 0, 0]},
                                   {"name": "b", "parent": "", "position": [0, 0, 0]}]})",
       "bones[0].parent"},
      {R"({"name": "s", "bones": [{"name": "a", "position": [0, 0, 0]},
                                   {"name": "a", "position": [0, 0, 0]}]})",
       "bones[1].name"},
      {R"({"name": "s", "bones": [{"name": "Arm", "position": [0, 0, 0]}]})", "bones[0].name"},
      {R"({"name": "s", "bones": [{"name": "a", "position": [0, 0]}]})", "bones[0].position"},
      {R"({"name": "s", "bones": []})", "bones"},
      {R"({"bones": [{"name": "a", "position": [0, 0, 0]}]})", "name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    skeleton_description::BoneSet bones;
    std::string error;
    EXPECT_FALSE(skeleton_description::ReadSkeleton(c.json, bones, error));
    EXPECT_EQ(error.rfind(c.field, 0), 0u) << error;
  }
}

// Keeps the shipped samples in step with the builder and the human skeleton: a sample that stops
// building, or that misses one of the skeleton's bones, fails here under its own file name.
TEST(SampleAnimations, EachBuildsAndReadsForTheHumanSkeleton) {
  const fs::path folder = VORN_SAMPLE_ANIM_FOLDER;
  skeleton_description::BoneSet bones;
  std::string error;
  ASSERT_TRUE(skeleton_description::ReadSkeletonFile(
      (folder / ".." / "models" / "human_skeleton.json").string(), bones, error))
      << error;
  const Ref<Skeleton> skeleton =
      new Skeleton(InternedString("human_skeleton"), skeleton_description::MakeSource(bones));
  ASSERT_EQ(skeleton->BoneCount(), static_cast<int32_t>(bones.bones.size()));
  int built = 0;
  // The iteration order is unspecified and subfolders are not entered, so the checks treat each
  // file on its own.
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() != ".json") continue;
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream in(entry.path());
    // The extra parentheses around the first argument keep this from being parsed as the
    // declaration of a function.
    const std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string bytes = anim_builder::BuildAnimation(json, folder.string(), error);
    ASSERT_FALSE(bytes.empty()) << error;
    const AnimationBytesFile file(bytes.data(), bytes.size());
    const Ref<AnimationRT> animation = Read(skeleton, bytes, file);
    EXPECT_GE(animation->PhaseCount(), 2);
    for (const int32_t entryOfBone : animation->BoneMap()) EXPECT_GE(entryOfBone, 0) << "every bone animated";
    ++built;
  }
  // Without a lower bound, an empty or wrong folder would let the test pass with no animation read
  // at all. Removing samples below six means lowering this number.
  EXPECT_GE(built, 6);
}

// Seeds of the animation file fuzz target in every form the builder
// writes, over the target's five bones; written beside the animation
// file tests' own seeds when VORN_WRITE_FUZZ_SEEDS names a folder.
TEST_F(AnimBuilderTest, FuzzSeedsOfEveryForm) {
  // Written into the fixture folder because Build looks up the skeleton name there.
  std::ofstream(folder_ / "fuzz.json") << R"({"name": "fuzz_skeleton", "bones": [
    {"name": "pelvis", "position": [0, 1, 0]}, {"name": "spine", "parent": "pelvis", "position": [0, 1.2, 0]},
    {"name": "head", "parent": "spine", "position": [0, 1.6, 0]}, {"name": "arm", "parent": "spine", "position": [0.2, 1.4, 0]},
    {"name": "leg", "parent": "pelvis", "position": [0.1, 0.9, 0]}]})";
  std::vector<std::vector<uint8_t>> seeds;
  // Each fragment supplies the format and the phase count, and for the two bmtr forms a resident
  // count as well. The shared keys are appended to it below, so a fragment must not end in a
  // comma.
  for (const char* form : {R"("format": "rtm0101", "phases": 5)", R"("format": "rtm0100", "phases": 2)",
                           R"("format": "bmtr3", "phases": 20, "resident": 0)",
                           R"("format": "bmtr2", "phases": 300, "resident": 1)"}) {
    std::string error;
    const std::string bytes = Build(std::string("{") + form + R"(, "skeleton": "fuzz.json",
      "keys": [{"time": 0, "bones": {"arm": {"turn": [0, 0, 40]}}},
               {"time": 1, "bones": {"leg": {"turn": [30, 0, 0]}, "pelvis": {"move": [0, 0.1, 0]}}}]})",
                                    error);
    ASSERT_FALSE(bytes.empty()) << error;
    seeds.emplace_back(bytes.begin(), bytes.end());
  }
  // Reached only when the four forms have built, so the test checks the builder even when no seeds
  // are asked for.
  vorn::test::WriteFuzzSeedsOnRequest("animation_file_fuzz", seeds, 6);
}

}  // namespace anim_builder_test
