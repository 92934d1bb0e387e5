#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "banks/serialize_bin_stream.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "core/diagnostics.h"
#include "modelanim/animation_holder.h"
#include "modelanim/skeletal/skeleton_source.h"
#include "tests/support/recording_frame_functions.h"

namespace animation_holder_test {

AnimationHolder SampleHolder() {
  AnimationHolder holder;
  for (const AnimationKind kind : {AnimationKind::RotationY, AnimationKind::Generic, AnimationKind::Hide}) {
    AnimationRecord record;
    record.kind = kind;
    InternString(record.name, "door");
    InternString(record.source, "dooranim");
    record.values = {1, 2, 3, 4, 5};
    record.kindValues = {6, 7};
    record.genericVectors[1] = Vector3(1, 2, 3);
    record.levels[0].selection = 2;
    record.levels[0].axis[1] = Vector3(0, 2, 0);
    record.levels[1].selection = -1;
    holder.animations.Add(record);
  }
  holder.lists.Resize(1);
  holder.lists[0].Resize(2);
  holder.lists[0][1].Add(42);
  return holder;
}

std::string Write(AnimationHolder& holder, int32_t version, int32_t levels) {
  QOStrStream out;
  SerializeBinStream stream(out);
  EXPECT_TRUE(holder.SerializeBin(stream));
  for (int32_t level = 0; level < levels; ++level) EXPECT_TRUE(holder.SerializeLevel(stream, level, version));
  return std::string(out.GetData(), out.GetTotal());
}

TEST(AnimationHolderBlock, TheBlockAndItsLevelsReadBackExactlyAtOldAndNewVersions) {
  for (const int32_t version : {31, 53}) {
    AnimationHolder written = SampleHolder();
    const std::string bytes = Write(written, version, 2) + "TAIL";
    QIStrStream in(bytes.data(), static_cast<int32_t>(bytes.size()));
    SerializeBinStream stream(in);
    AnimationHolder read;
    ASSERT_TRUE(read.SerializeBin(stream));
    ASSERT_TRUE(read.SerializeLevel(stream, 0, version));
    ASSERT_TRUE(read.SerializeLevel(stream, 1, version));
    EXPECT_EQ(in.Tell(), bytes.size() - 4) << version;
    ASSERT_EQ(read.animations.Size(), 3);
    EXPECT_EQ(read.animations[1].kind, AnimationKind::Generic);
    EXPECT_EQ(read.animations[1].genericVectors[1], Vector3(1, 2, 3));
    EXPECT_EQ(read.animations[0].levels[0].axis[1], Vector3(0, 2, 0));
    EXPECT_EQ(read.animations[2].kindValues[0], 6);
    EXPECT_STREQ(read.animations[0].source.CStr(), "dooranim");
    EXPECT_EQ(read.lists[0][1][0], 42);
  }
}

TEST(AnimationHolderBlock, AnUnknownKindFailsTheBlockWithAMessage) {
  AnimationHolder holder = SampleHolder();
  std::string bytes = Write(holder, 53, 0);
  const int32_t unknown = 10;
  std::memcpy(bytes.data() + 4, &unknown, 4);
  vorn::test::RecordingFrameFunctions log;
  QIStrStream in(bytes.data(), static_cast<int32_t>(bytes.size()));
  SerializeBinStream stream(in);
  AnimationHolder read;
  EXPECT_FALSE(read.SerializeBin(stream));
  EXPECT_TRUE(log.Contains(vorn::test::Slot::ErrF, "Unknown animation type 10"));
}

TEST(SkeletonSourceBlock, AKnownSourceConsumesALaterBlockAndStaysAsItWas) {
  SkeletonSource source{RString("unused")};
  source.bones.Add(SkeletonBone{InternedString("pelvis"), InternedString("")});
  source.bones.Add(SkeletonBone{InternedString("spine"), InternedString("pelvis")});
  QOStrStream out;
  SerializeBinStream writer(out);
  ASSERT_TRUE(source.SerializeBin(writer, 53));
  const std::string bytes = std::string(out.GetData(), out.GetTotal());
  const std::string twice = bytes + bytes;
  QIStrStream in(twice.data(), static_cast<int32_t>(twice.size()));
  SerializeBinStream reader(in);
  Ref<SkeletonSource> first = GetSkeletonSourceBank().LoadBin("test_skeleton_block", reader, 53);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->ParentIndex(1), 0);
  Ref<SkeletonSource> second = GetSkeletonSourceBank().LoadBin("test_skeleton_block", reader, 53);
  EXPECT_EQ(second.Get(), first.Get());
  EXPECT_EQ(in.Tell(), twice.size());
}

}  // namespace animation_holder_test
