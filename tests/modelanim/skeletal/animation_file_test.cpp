// Animation files read for a skeleton: the source form, the binarized form
// both ways, and the fall-back of a file that does not read.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "banks/serialize_bin_stream.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "modelanim/skeletal/animation_rt.h"
#include "tests/modelanim/skeletal/animation_fixture.h"
#include "tests/support/fuzz_seed_writer.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"

namespace animation_file_test {

using animation_test::LoadBytes;
using animation_test::SkeletonOf;
using animation_test::SourceFile;
using animation_test::Translation;

using vorn::test::Slot;

// Animation files are built in memory, read through LoadBytes for a given skeleton, and compared
// by their phases, bone map, step and load count. For the binarized form a source animation is
// loaded first and written out by WriteBinarized or WriteVersion2, and the bytes are read back and
// held against that source. Damaged input is checked in two ways: the flag of LoadBytes tells
// whether the stream was read, while LoadFile and LoadOrFallBack have to leave a usable one-phase
// animation and a line in the log.
Vector3 Translation(const AnimationRT& animation, int32_t phase, int32_t animationBone) {
  return animation.Phase(phase)->transforms[animationBone].GetTranslation();
}

// The comparison is exact, so it suits values that come back from the stored transforms unchanged,
// such as 0, 4, 0. The 7.9 of the version 2 test is compared with a tolerance instead.
bool Same(const Vector3& a, const Vector3& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}

// The bone map has one entry per skeleton bone and gives the index of its transform in a phase, or
// -1 if the file lacks the bone. Transforms stay in the file's order without the unknown bones:
// head is 0 and pelvis is 1. Names match in any case.
TEST(SourceAnimation, HeaderStepBoneMapAndParentRelativeTransforms) {
  const Ref<Skeleton> skeleton = SkeletonOf({"pelvis", "spine", "head"}, {-1, 0, 1});
  // The file lacks spine: head becomes relative to pelvis; "Tail" is not a bone.
  SourceFile file({"HEAD", "Pelvis", "tail"});
  // The file's matrices are not relative to a parent. Head at (1, 5, 0) less pelvis at (1, 1, 0)
  // gives the (0, 4, 0) expected below.
  file.Phase(0.0f, {Translation({1, 5, 0}), Translation({1, 1, 0}), Translation({9, 9, 9})});
  const Ref<AnimationRT> animation = LoadBytes(skeleton, file.Bytes());
  EXPECT_TRUE(Same(animation->Step(), {1, 2, 3}));
  EXPECT_EQ(animation->PhaseCount(), 1);
  EXPECT_EQ(std::vector<int32_t>(animation->BoneMap().begin(), animation->BoneMap().end()),
            (std::vector<int32_t>{1, -1, 0}));
  ASSERT_EQ(animation->Phase(0)->transforms.Size(), 2);
  EXPECT_TRUE(Same(Translation(*animation, 0, 1), {1, 1, 0})) << "pelvis";
  EXPECT_TRUE(Same(Translation(*animation, 0, 0), {0, 4, 0})) << "head relative to the grandparent";
  // With a single phase there is nothing to defer, so the animation counts as loaded at once.
  EXPECT_EQ(animation->LoadCount(), 1);
}

// Three phases or fewer are read whole, while with four only the first is kept until a load is
// asked for.
TEST(SourceAnimation, OldFormatReversedAndDeferredPhases) {
  const Ref<Skeleton> skeleton = SkeletonOf({"root"}, {-1});
  {
    const vorn::test::ReportLogOpen reportLog;
    vorn::test::RecordingFrameFunctions log;
    SourceFile old({"root"}, true);
    old.Phase(0.0f, {Translation({1, 2, 3})});
    const Ref<AnimationRT> animation = LoadBytes(skeleton, old.Bytes(), true);
    EXPECT_TRUE(Same(animation->Step(), {0, 0, 2.5f}));
    EXPECT_EQ(log.Texts(Slot::LstF),
              std::vector<std::string>{"Old format used in animation anims\\test.rtm"});
    // Reversing is a half turn about the vertical axis: x and z change sign and y stays.
    EXPECT_TRUE(Same(Translation(*animation, 0, 0), {-1, 2, -3})) << "reversed";
  }
  SourceFile four({"root"});
  // The x of each phase is its number, and the times run evenly from 0 to 1.
  for (int i = 0; i < 4; ++i) four.Phase(i / 3.0f, {Translation({static_cast<float>(i), 0, 0})});
  const Ref<AnimationRT> deferred = LoadBytes(skeleton, four.Bytes());
  EXPECT_EQ(deferred->PhaseCount(), 4);
  EXPECT_EQ(deferred->StoredPhases(), 1) << "only the first phase at construction";
  EXPECT_EQ(deferred->LoadCount(), 0);
  // A phase that is not held is null, so callers have to check before they read its transforms.
  EXPECT_EQ(deferred->Phase(1), nullptr);
  SourceFile three({"root"});
  for (int i = 0; i < 3; ++i) three.Phase(i / 2.0f, {Translation({static_cast<float>(i), 0, 0})});
  const Ref<AnimationRT> resident = LoadBytes(skeleton, three.Bytes());
  EXPECT_EQ(resident->StoredPhases(), 3);
  EXPECT_TRUE(Same(Translation(*resident, 2, 0), {2, 0, 0}));
  EXPECT_EQ(std::vector<float>(resident->Times().begin(), resident->Times().end()),
            (std::vector<float>{0, 0.5f, 1}));
}

// The animation has to hold all its phases, which is why the callers load short files or old ones.
// A failed write marks the test as failed, but the bytes written so far are still returned.
std::string WriteBinarized(AnimationRT& animation) {
  QOStrStream out;
  SerializeBinStream stream(out);
  EXPECT_TRUE(animation.SerializeBin(stream));
  return std::string(out.GetData(), out.GetTotal());
}

// Source and binarized transforms can be compared exactly, since both hold the same 14-byte form
// and the blocks lose nothing.
TEST(BinarizedAnimation, OneClipReadsTheSameFromBothForms) {
  // 80 bones: each phase's block is compressed.
  std::vector<std::string> names;
  std::vector<int32_t> parents;
  for (int i = 0; i < 80; ++i) {
    names.push_back("b" + std::to_string(i));
    parents.push_back(i - 1);
  }
  const Ref<Skeleton> skeleton = SkeletonOf(names, parents);
  SourceFile file(names);
  // Three phases is the most that a source file of this form loads at once, and the writer below
  // needs them all.
  for (int phase = 0; phase < 3; ++phase) {
    std::vector<Matrix4> matrices;
    for (int bone = 0; bone < 80; ++bone) {
      Matrix4 matrix;
      // The angle depends on both bone and phase, so a transform read into the wrong place would
      // show.
      matrix.orientation.SetRotationY(0.01f * bone * (phase + 1));
      matrix.position = {0.1f * bone, 0.05f * phase, 0};
      matrices.push_back(matrix);
    }
    file.Phase(phase / 2.0f, matrices);
  }
  const Ref<AnimationRT> source = LoadBytes(skeleton, file.Bytes());
  const std::string bytes = WriteBinarized(*source);
  EXPECT_EQ(bytes.substr(0, 4), "BMTR");
  // The raw transforms alone would take 3,360 bytes, yet the whole file with its names and times
  // is smaller.
  EXPECT_LT(bytes.size(), 3u * 80u * 14u) << "the phase blocks are compressed";
  bool loaded = false;
  const Ref<AnimationRT> binarized = LoadBytes(skeleton, bytes, false, &loaded);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(binarized->Kind(), AnimationRT::FileKind::Binarized3);
  EXPECT_EQ(binarized->PhaseCount(), 3);
  EXPECT_EQ(binarized->StoredPhases(), 3);
  EXPECT_TRUE(Same(binarized->Step(), {1, 2, 3}));
  for (int32_t phase = 0; phase < 3; ++phase) {
    ASSERT_EQ(binarized->Phase(phase)->transforms.Size(), 80);
    for (int32_t bone = 0; bone < 80; ++bone) {
      EXPECT_TRUE(binarized->Phase(phase)->transforms[bone] ==
                  source->Phase(phase)->transforms[bone])
          << phase;
    }
  }
  // This also covers the fields not compared above, such as the names and times, because a change
  // in them would change the bytes.
  EXPECT_EQ(WriteBinarized(*binarized), bytes) << "written again byte for byte";
}

// Version 2 keeps the same fields with the stream's LZSS blocks.
std::string WriteVersion2(const AnimationRT& animation) {
  QOStrStream out;
  SerializeBinStream stream(out);
  // This one setting makes the stream pack its buffers with LZSS instead of LZO; the fields and
  // their order are not affected.
  stream.SetUseLzo(false);
  int32_t magic = static_cast<int32_t>(AnimationRT::kBinarizedMagic);
  int32_t version = 2;
  uint8_t reversed = 0;
  Vector3 step = animation.Step();
  int32_t phases = animation.PhaseCount();
  // A resident field of 1 has the reader load all phases at once.
  int32_t resident = 1;
  // The header holds the bone count of the first phase, and each phase repeats its own count
  // before its block.
  int32_t firstBones = animation.Phase(0)->transforms.Size();
  int32_t names = animation.BoneNames().Size();
  stream.Transfer(magic);
  stream.Transfer(version);
  stream.Transfer(reversed);
  stream.Transfer(step.x);
  stream.Transfer(step.y);
  stream.Transfer(step.z);
  stream.Transfer(phases);
  stream.Transfer(resident);
  stream.Transfer(firstBones);
  stream.Transfer(names);
  for (const RString& name : animation.BoneNames()) {
    InternedString text(name.CStr());
    stream.TransferInternedString(text);
  }
  int32_t times = animation.Times().Size();
  stream.Transfer(times);
  std::vector<float> timeValues(animation.Times().begin(), animation.Times().end());
  // The size is in bytes, four for each float.
  stream.TransferBuffer(timeValues.data(), times * 4, true);
  for (int32_t i = 0; i < phases; ++i) {
    // Phase(i) is dereferenced without a check, so the animation must hold every phase it counts.
    const AutoArray<BoneTransform>& transforms = animation.Phase(i)->transforms;
    int32_t count = transforms.Size();
    stream.Transfer(count);
    std::vector<uint8_t> bytes(static_cast<size_t>(count) * BoneTransform::kBytes);
    for (int32_t t = 0; t < count; ++t)
      transforms[t].Write(bytes.data() + t * BoneTransform::kBytes);
    stream.TransferBuffer(bytes.data(), static_cast<int32_t>(bytes.size()), true);
  }
  return std::string(out.GetData(), out.GetTotal());
}

TEST(BinarizedAnimation, VersionTwoReadsItsLzssBlocks) {
  std::vector<std::string> names;
  std::vector<int32_t> parents;
  for (int i = 0; i < 80; ++i) {
    names.push_back("b" + std::to_string(i));
    // All bones are roots, so their translations stay as the file gives them and bone 79 has x
    // near 7.9.
    parents.push_back(-1);
  }
  const Ref<Skeleton> skeleton = SkeletonOf(names, parents);
  SourceFile file(names);
  for (int phase = 0; phase < 2; ++phase) {
    std::vector<Matrix4> matrices;
    for (int bone = 0; bone < 80; ++bone)
      matrices.push_back(Translation({0.1f * bone, 1.0f * phase, 0}));
    file.Phase(static_cast<float>(phase), matrices);
  }
  const Ref<AnimationRT> source = LoadBytes(skeleton, file.Bytes());
  const std::string bytes = WriteVersion2(*source);
  // The flag starts out as the opposite of what is expected, so the check cannot pass unless
  // LoadBytes sets it.
  bool loaded = false;
  const Ref<AnimationRT> read = LoadBytes(skeleton, bytes, false, &loaded);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(read->Kind(), AnimationRT::FileKind::Binarized2);
  ASSERT_EQ(read->StoredPhases(), 2);
  EXPECT_NEAR(Translation(*read, 1, 79).x, 7.9f, 0.01f);
  for (int32_t bone = 0; bone < 80; ++bone) {
    EXPECT_TRUE(read->Phase(1)->transforms[bone] == source->Phase(1)->transforms[bone]) << bone;
  }
  // A version-2 block read as LZO does not decode.
  std::string asVersion3 = bytes;
  // The version follows the four bytes of the magic, and its low byte comes first, so this turns 2
  // into 3 and leaves the LZSS blocks as they are.
  asVersion3[4] = 3;
  bool wrongCodec = true;
  LoadBytes(skeleton, asVersion3, false, &wrongCodec);
  EXPECT_FALSE(wrongCodec);
}

// After a failed read no phases may be left, not even those of a header that was read before the
// damage was met.
TEST(BinarizedAnimation, DamagedDataFailsTheStream) {
  const Ref<Skeleton> skeleton = SkeletonOf({"root"}, {-1});
  SourceFile file({"root"});
  file.Phase(0.0f, {Translation({1, 0, 0})});
  const std::string good = WriteBinarized(*LoadBytes(skeleton, file.Bytes()));
  std::string badVersion = good;
  badVersion[4] = 4;
  std::string hugePhases = good;
  const int32_t huge = 0x7FFFFFFF;
  // The phase count lies at byte 21, after the magic (4), the version (4), the reversed flag (1)
  // and the step (12).
  std::memcpy(hugePhases.data() + 4 + 4 + 1 + 12, &huge, 4);
  // In order: a wrong magic, an unknown version, a phase count far beyond the data, and a file
  // that ends three bytes early.
  const std::string cases[] = {"NOPE" + good.substr(4), badVersion, hugePhases,
                               good.substr(0, good.size() - 3)};
  for (const std::string& bytes : cases) {
    bool loaded = true;
    const Ref<AnimationRT> animation = LoadBytes(skeleton, bytes, false, &loaded);
    EXPECT_FALSE(loaded);
    EXPECT_EQ(animation->PhaseCount(), 0);
  }
}

TEST(AnimationFile, AMissingOrDamagedFileBecomesTheIdentityAnimation) {
  const Ref<Skeleton> skeleton = SkeletonOf({"root", "arm"}, {-1, 0});
  const vorn::test::ReportLogOpen reportLog;
  vorn::test::RecordingFrameFunctions log;
  // No cache and no file opener are passed here, unlike in the cache tests.
  AnimationRT animation(skeleton, RString("anims\\no_such_animation.rtm"), false);
  animation.LoadFile();
  EXPECT_EQ(log.Texts(Slot::LstF),
            std::vector<std::string>{"Animation anims\\no_such_animation.rtm not found or empty"});
  EXPECT_EQ(animation.PhaseCount(), 1);
  EXPECT_EQ(animation.LoadCount(), 0);
  // The identity animation has no bone map; its single phase has one transform for each bone of
  // the skeleton, here two.
  EXPECT_TRUE(animation.BoneMap().Empty());
  ASSERT_EQ(animation.Phase(0)->transforms.Size(), 2);
  EXPECT_TRUE(animation.Phase(0)->transforms[1] == BoneTransform::Identity());

  const struct {
    const char* path;
    std::string bytes;
    const char* line;
  } cases[] = {
      {"anims\\damaged.rtm", "RTM_0102 and more",
       "Bad animation file format in file 'anims\\damaged.rtm'."},
      {"anims\\empty.rtm", "", "Animation anims\\empty.rtm not found or empty"},
  };
  for (const auto& c : cases) {
    log.Clear();
    AnimationRT damaged(skeleton, RString(c.path), false);
    QIStrStream in(c.bytes.data(), static_cast<int32_t>(c.bytes.size()));
    // The stream is handed over directly, so the path serves only for the log line and no such
    // file has to exist.
    damaged.LoadOrFallBack(in);
    EXPECT_EQ(log.Texts(Slot::LstF), std::vector<std::string>{c.line});
    EXPECT_EQ(damaged.PhaseCount(), 1) << c.path;
    EXPECT_EQ(damaged.Phase(0)->transforms.Size(), 2) << c.path;
  }
  // One path starts at the root, one climbs two folders after entering one, and one names a drive.
  // Each is refused and still ends as a one-phase animation.
  for (const char* refused : {"\\anims\\a.rtm", "anims\\..\\..\\a.rtm", "c:\\a.rtm"}) {
    log.Clear();
    AnimationRT outside(skeleton, RString(refused), false);
    outside.LoadFile();
    EXPECT_TRUE(log.Contains(Slot::LstF, "refused: not a relative path")) << refused;
    EXPECT_EQ(outside.PhaseCount(), 1) << refused;
  }
}

// The seeds of the animation file fuzz target: each form over the fuzz
// target's bones, written when VORN_WRITE_FUZZ_SEEDS names a folder.
TEST(AnimationFile, FuzzSeedsOfEveryForm) {
  const std::vector<std::string> names = {"pelvis", "spine", "head", "arm", "leg"};
  const Ref<Skeleton> skeleton = SkeletonOf(names, {-1, 0, 1, 1, 0});
  std::vector<std::vector<uint8_t>> seeds;
  const auto add = [&seeds](const std::string& bytes) {
    seeds.emplace_back(bytes.begin(), bytes.end());
  };
  // Both forms are written with one phase and with five, which gives four seeds.
  for (const bool old : {false, true}) {
    for (const int phases : {1, 5}) {
      // The names are mixed on purpose: Spine differs in case, tail is not a bone of the skeleton,
      // and arm and leg are missing.
      SourceFile file({"pelvis", "Spine", "head", "tail"}, old);
      for (int i = 0; i < phases; ++i) {
        file.Phase(i / 4.0f, {Translation({0, 1, 0}), Translation({0, 1.5f, 0.1f * i}),
                              Translation({0, 2, 0}), Translation({5, 5, 5})});
      }
      add(file.Bytes());
    }
  }
  // The old form reads every phase at once, so it can be written.
  SourceFile many(names, true);
  for (int i = 0; i < 300; ++i) {
    // With five bones, each of the 300 phases is a block of 70 bytes, while the times make one
    // buffer of 1,200 bytes.
    many.Phase(i / 299.0f, std::vector<Matrix4>(names.size(), Translation({0.01f * i, 0, 0})));
  }
  const std::string binarized = WriteBinarized(*LoadBytes(skeleton, many.Bytes()));
  ASSERT_EQ(binarized.substr(0, 4), "BMTR");
  add(binarized);
  // One phase is held in full after loading, so this newer form can be written as well.
  SourceFile small(names);
  small.Phase(0.0f, std::vector<Matrix4>(names.size(), Translation({1, 2, 3})));
  add(WriteBinarized(*LoadBytes(skeleton, small.Bytes())));
  vorn::test::WriteFuzzSeedsOnRequest("animation_file_fuzz", seeds);
}

}  // namespace animation_file_test
