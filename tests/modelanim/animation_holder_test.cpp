// The animation holder: the order of an animations class with its bases,
// the bone lists of a bound level, removal, and the binarized record.

#include "modelanim/animation_holder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "banks/serialize_bin_stream.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "tests/modelanim/parts/animation_type_text.h"
#include "tests/modelanim/parts/parts_model_fixture.h"
#include "tests/support/recording_frame_functions.h"

namespace animation_holder_test {
namespace {

using animation_type_text::ConfigText;
using parts_test::PartsModel;
using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

// Drives an AnimationHolder from both of its sources, a config class and the binarized stream, and
// checks the order of its animations and the per-level bone lists built on them. A bone list holds
// indices into the holder's animations, so the order fixed by loading decides the numbers that
// binding stores, and removal has to renumber them. Config text goes through Load first and
// BindLevel after, once per level. The binarized record is read by SerializeBin and then by one
// SerializeBinLevel per level, from the same stream position onwards. The Names helper turns the
// holder into a list of names so that the tests can compare a whole order at once.
std::vector<std::string> Names(const AnimationHolder& holder) {
  std::vector<std::string> names;
  for (const Ref<AnimationType>& animation : holder.animations) names.emplace_back(animation->Name().CStr());
  return names;
}

// Gives the body of one hide animation class, with the selection it acts on. The tests vary the
// selection, as in door and wheel2, to tell apart entries that share a class name.
std::string Hide(const char* selection) {
  return std::string("type = \"hide\"; selection = \"") + selection + "\";";
}

TEST(AnimationHolderLoad, BaseEntriesComeFirstAndAnOverridingEntryTakesTheDerivedPlace) {
  PartsModel model;
  model.AddLevel(1.0f);
  const ConfigText text("class Base { class door {" + Hide("door") + "}; class wheel {" + Hide("wheel") +
                        "}; class lid {" + Hide("lid") + "}; };"
                        "class Middle : Base { class wheel {" + Hide("wheel2") + "}; };"
                        "class Animations : Middle { class hatch {" + Hide("hatch") + "}; class lid {" +
                        Hide("lid2") + "}; class rim { type = \"disabled\"; }; };");
  AnimationHolder holder;
  holder.Load(model, *text.File().FindEntry("Animations"));
  // Base's door; Middle's wheel in Middle's place; the derived class's own
  // entries, its lid overriding Base's.
  EXPECT_EQ(Names(holder), (std::vector<std::string>{"door", "wheel", "hatch", "lid"}));
  ASSERT_EQ(holder.levelTables.Size(), 1);
  // The class is spelled hatch, so the lookup ignores case; 2 is its place in the order door,
  // wheel, hatch, lid. The disabled rim took no place at all, hence -1 below.
  EXPECT_EQ(holder.FindAnimation("HATCH"), 2);
  EXPECT_EQ(holder.FindAnimation("rim"), -1);
}

TEST(AnimationHolderLoad, ADisabledEntryHidesTheBaseEntryOfItsNameSilently) {
  RecordingFrameFunctions log;
  PartsModel model;
  const ConfigText text("class Base { class door {" + Hide("door") + "}; class wheel {" + Hide("wheel") +
                        "}; }; class Animations : Base { class door { type = \"disabled\"; }; };");
  AnimationHolder holder;
  holder.Load(model, *text.File().FindEntry("Animations"));
  EXPECT_EQ(Names(holder), std::vector<std::string>{"wheel"});
  // Nothing is logged, because hiding a base entry with a disabled one is ordinary config use and
  // not an error.
  EXPECT_TRUE(log.Texts(Slot::ErrF).empty());
  // No animation, no level tables.
  AnimationHolder none;
  const ConfigText empty("class Animations { class door { type = \"disabled\"; }; };");
  none.Load(model, *empty.File().FindEntry("Animations"));
  EXPECT_TRUE(none.animations.Empty());
  EXPECT_TRUE(none.levelTables.Empty());
}

TEST(AnimationHolderLoad, AChainOfBaseClassesIsFollowedOnlySoDeep) {
  RecordingFrameFunctions log;
  PartsModel model;
  std::string text = "class C0 { class a0 {" + Hide("a") + "}; };";
  // Each class adds exactly one entry with a name of its own, so the number of loaded animations
  // equals the number of classes read. The chain of 81 classes is longer than the cap, and since
  // reading starts from C80 and walks towards C0, a80 survives as the last entry.
  for (int i = 1; i <= 80; ++i) {
    text += "class C" + std::to_string(i) + " : C" + std::to_string(i - 1) + " { class a" + std::to_string(i) + " {" +
            Hide("a") + "}; };";
  }
  const ConfigText config(text);
  AnimationHolder holder;
  holder.Load(model, *config.File().FindEntry("C80"));
  // The classes within the cap, the deepest ones dropped with a line.
  EXPECT_EQ(holder.animations.Size(), AnimationHolder::kMaxBaseDepth + 1);
  EXPECT_EQ(std::string(holder.animations[holder.animations.Size() - 1]->Name().CStr()), "a80");
  EXPECT_FALSE(log.Texts(Slot::ErrF).empty());
}

// A skeleton-animated model of bones "door" and "lid" whose level 0 has
// both selections and level 1 only the lid.
struct BoundModel {
  // Selections name their level by its index, so both levels are added first: 0 and 1 in the order
  // of the AddLevel calls. Bone 0 is door and bone 1 is lid, the order of the names handed to the
  // model.
  BoundModel() : model({"door", "lid"}) {
    model.AddLevel(1.0f);
    model.AddLevel(2.0f);
    model.AddSelection(0, "door", {Vector3(1, 0, 0)});
    model.AddSelection(0, "lid", {Vector3(0, 1, 0)});
    model.AddSelection(1, "lid", {Vector3(0, 1, 0)});
    model.MakeSkeleton();
  }
  PartsModel model;
};

TEST(AnimationHolderLevels, EachBonesListHoldsItsAnimationsInHolderOrder) {
  BoundModel bound;
  const ConfigText text("class Animations { class lidA {" + Hide("lid") + "}; class doorA {" + Hide("door") +
                        "}; class lidB {" + Hide("lid") + "}; class none {" + Hide("nothing") + "}; };");
  AnimationHolder holder;
  holder.Load(bound.model, *text.File().FindEntry("Animations"));
  holder.BindLevel(bound.model, 0);
  holder.BindLevel(bound.model, 1);
  ASSERT_NE(holder.BoneAnimations(0, 1), nullptr);
  // The holder's order is lidA 0, doorA 1, lidB 2, none 3. Two of them move the lid, bone 1, so
  // its list reads 0 then 2, ascending as in the holder.
  EXPECT_EQ(std::vector<int32_t>(holder.BoneAnimations(0, 1)->begin(), holder.BoneAnimations(0, 1)->end()),
            (std::vector<int32_t>{0, 2}));
  EXPECT_EQ(holder.BoneAnimations(0, 0)->Size(), 1);
  // In level 1 the door's bone is found by name in the skeleton.
  EXPECT_EQ(holder.BoneAnimations(1, 0)->Size(), 1);
  // The selection named nothing exists neither in the level nor among the bones, so the animation
  // stays in the holder unbound, with bone -1.
  EXPECT_EQ(holder.animations[3]->GetBone(0), -1);
  // Binding locks a level while reading it; a count back at zero shows that each lock was given up
  // again.
  EXPECT_EQ(bound.model.locks, 0);

  // Unbinding drops the bone lists of that one level. Level 0 keeps its lists and indices, as the
  // check on its door shows.
  holder.UnbindLevel(bound.model, 1);
  EXPECT_EQ(holder.BoneAnimations(1, 0), nullptr);
  EXPECT_NE(holder.BoneAnimations(0, 0), nullptr);
}

TEST(AnimationHolderLevels, AModelWithoutASkeletonGetsNoBoneLists) {
  BoundModel bound;
  // The skeleton is taken away before binding. The lists are kept per skeleton bone, so without
  // one there is nothing to size them by, while the animation still finds its part through the
  // level's selection.
  bound.model.skeleton.Free();
  const ConfigText text("class Animations { class lidA {" + Hide("lid") + "}; };");
  AnimationHolder holder;
  holder.Load(bound.model, *text.File().FindEntry("Animations"));
  holder.BindLevel(bound.model, 0);
  EXPECT_EQ(holder.animations[0]->GetBone(0), 1) << "the part is bound all the same";
  EXPECT_EQ(holder.BoneAnimations(0, 1), nullptr);
}

TEST(AnimationHolderLevels, RemovingAnAnimationRenumbersTheIndicesAboveIt) {
  AnimationHolder holder;
  // Five animations and hand-filled tables stand in for Load and BindLevel, so the test depends on
  // the renumbering alone. The two levels get equal tables so that a removal that touched just the
  // first level would show.
  for (const char* name : {"a", "b", "c", "d", "e"}) holder.animations.Add(animation_type_text::MakeNamed(name, ""));
  holder.levelTables.Resize(2);
  for (AutoArray<AutoArray<int32_t>>& table : holder.levelTables) {
    table.Resize(2);
    for (const int32_t index : {0, 3}) table[0].Add(index);
    for (const int32_t index : {1, 4}) table[1].Add(index);
  }
  // Index 2 goes away, so 3 becomes 2 and 4 becomes 3, while 0 and 1 stay. A stale index would
  // point one animation too far, and 4 would lie past the end of the four that remain.
  holder.RemoveAnimation(2);
  EXPECT_EQ(Names(holder), (std::vector<std::string>{"a", "b", "d", "e"}));
  for (const AutoArray<AutoArray<int32_t>>& table : holder.levelTables) {
    EXPECT_EQ(std::vector<int32_t>(table[0].begin(), table[0].end()), (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(std::vector<int32_t>(table[1].begin(), table[1].end()), (std::vector<int32_t>{1, 3}));
  }
}

// --- the binarized record ---------------------------------------------------------------------

void PutInt(std::string& bytes, int32_t value) { bytes.append(reinterpret_cast<const char*>(&value), 4); }
// Appends the four bytes of the value as they lie in memory, so the hand-written record has the
// byte order of the machine running the test.
void PutFloat(std::string& bytes, float value) { bytes.append(reinterpret_cast<const char*>(&value), 4); }

// The record of a holder of one "rotationY" named "door" on source "Door",
// bound to bone 1 in level 0 only, with one bone list, written by hand as
// the models store it; then its two per-level records.
std::string RotationRecord(int32_t version, const char* source = "Door") {
  std::string bytes;
  // One animation follows, and the next integer is its type id, 2, which the test reads back
  // through GetTypeId.
  PutInt(bytes, 1);
  PutInt(bytes, 2);
  // Appending a C string leaves out its terminator, so the zero byte that ends a stored string is
  // added by hand.
  bytes.append("door").push_back('\0');
  bytes.append(source).push_back('\0');
  for (const float value : {0.0f, 1.0f, 0.0f, 1.0f}) PutFloat(bytes, value);
  PutInt(bytes, 1);
  PutFloat(bytes, 0.0f);
  PutFloat(bytes, 1.5f);
  // One level of two bones, the second moved by animation 0.
  PutInt(bytes, 1);
  PutInt(bytes, 2);
  // Bone 0 has an empty list, written as its length 0. Bone 1 has the length 1 and then its one
  // entry, animation index 0.
  PutInt(bytes, 0);
  PutInt(bytes, 1);
  PutInt(bytes, 0);
  for (int32_t level = 0; level < 2; ++level) {
    // Level records before version 32 carry one more integer. The value 77 shows up in none of the
    // expectations; a reader that failed to skip it would take it for the bone and shift
    // everything after it.
    if (version < 32) PutInt(bytes, 77);
    // A bone of -1 marks the animation as unbound in that level, and then no floats follow. For
    // the bound level six do, the first three being the centre that the test reads back as 0.5, 0,
    // 2.
    PutInt(bytes, level == 0 ? 1 : -1);
    if (level == 0) {
      for (const float value : {0.5f, 0.0f, 2.0f, 0.0f, 1.0f, 0.0f}) PutFloat(bytes, value);
    }
  }
  return bytes;
}

TEST(AnimationHolderRecord, AStoredHolderReadsToItsTypesBindingsAndListsAndWritesTheSameBytes) {
  // The two versions lie on either side of 32, where the extra integer of the level records goes
  // away.
  for (const int32_t version : {31, 53}) {
    SCOPED_TRACE(version);
    const std::string bytes = RotationRecord(version);
    // The bytes after the record catch a reader that takes too much: the stream position must end
    // exactly at the size of the record.
    const std::string file = bytes + "TAIL";
    QIStrStream in(file.data(), static_cast<int32_t>(file.size()));
    SerializeBinStream stream(in);
    AnimationHolder read;
    // The holder record comes first because it creates the animations; the level records carry no
    // names or counts and just fill in the bindings of the animations already there, in level
    // order.
    ASSERT_TRUE(read.SerializeBin(stream));
    ASSERT_TRUE(read.SerializeBinLevel(stream, 0, version));
    ASSERT_TRUE(read.SerializeBinLevel(stream, 1, version));
    EXPECT_EQ(in.Tell(), bytes.size());
    ASSERT_EQ(read.animations.Size(), 1);
    const AnimationType& door = *read.animations[0];
    EXPECT_EQ(door.GetTypeId(), 2);
    EXPECT_STREQ(door.Source().CStr(), "door");
    EXPECT_EQ(door.SourceAddress(), AnimationAddress::Loop);
    EXPECT_EQ(door.GetBone(0), 1);
    EXPECT_EQ(door.GetBone(1), -1);
    EXPECT_EQ(door.GetCenter(1), Vector3(0.5f, 0.0f, 2.0f)) << "an unbound level has the first bound one's centre";
    ASSERT_NE(read.BoneAnimations(0, 1), nullptr);
    EXPECT_EQ((*read.BoneAnimations(0, 1))[0], 0);

    // Writing uses version 53 for both inputs, so the result is compared with the newer layout
    // even when the holder was read from version 31.
    QOStrStream out;
    SerializeBinStream writer(out);
    ASSERT_TRUE(read.SerializeBin(writer));
    ASSERT_TRUE(read.SerializeBinLevel(writer, 0, 53));
    ASSERT_TRUE(read.SerializeBinLevel(writer, 1, 53));
    // The source was stored lower case.
    EXPECT_EQ(std::string(out.GetData(), out.GetTotal()), RotationRecord(53, "door"));
  }
}

TEST(AnimationHolderRecord, AnUnknownTypeIdOrAnImpossibleCountFailsTheRecordWithAMessage) {
  RecordingFrameFunctions log;
  std::string bytes;
  PutInt(bytes, 1);
  PutInt(bytes, 10);
  // The zeros give a reader plenty of data after the type id, so the failure comes from the id 10
  // itself and not from a stream that ran out.
  bytes += std::string(64, '\0');
  QIStrStream in(bytes.data(), static_cast<int32_t>(bytes.size()));
  SerializeBinStream stream(in);
  AnimationHolder read;
  EXPECT_FALSE(read.SerializeBin(stream));
  EXPECT_NE(stream.GetError(), LSOK);
  EXPECT_EQ(log.Texts(Slot::ErrF), std::vector<std::string>{"Unknown animation type 10"});

  // Each record ends right after its count. The -1 is refused as a size, and 70000 and 3 both
  // promise animations for which no byte is left. In each case the holder must stay empty, with no
  // half-read entries.
  for (const int32_t count : {-1, 70000, 3}) {
    std::string short_record;
    PutInt(short_record, count);
    QIStrStream tiny(short_record.data(), static_cast<int32_t>(short_record.size()));
    SerializeBinStream tinyStream(tiny);
    AnimationHolder none;
    EXPECT_FALSE(none.SerializeBin(tinyStream)) << count;
    EXPECT_TRUE(none.animations.Empty());
  }
  // This line comes from the count -1, which reaches the array as a negative size.
  EXPECT_TRUE(log.Contains(Slot::ErrF, "Error: can't resize AutoArray to negative size!"));
}

}  // namespace
}  // namespace animation_holder_test
