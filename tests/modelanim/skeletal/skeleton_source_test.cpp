// Skeleton sources from configuration classes and from the model block.

#include "modelanim/skeletal/skeleton_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "banks/serialize_bin_stream.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "tests/config/readers/global_config_scope.h"
#include "tests/modelanim/skeletal/skeleton_fixture.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"

namespace skeleton_source_test {

using skeleton_test::ModelSkeletons;
using vorn::test::Slot;

// Keeps the stored order and the letter case of the names, so a comparison with the result checks
// both, as well as the set of bones.
std::vector<std::string> BoneNames(const SkeletonSource& source) {
  std::vector<std::string> names;
  for (const SkeletonBone& bone : source.bones) names.emplace_back(bone.name.CStr());
  return names;
}

// Takes begin and end from two separate calls, which works as long as both calls refer to the same
// sequence.
std::vector<int32_t> Parents(const SkeletonSource& source) {
  return std::vector<int32_t>(source.Parents().begin(), source.Parents().end());
}

// One configuration text and what must come of it. The text has to define a class named s, because
// the loop below builds its source under that name; helper classes such as base or t may stand
// beside it.
struct ConfigCase {
  const char* what;
  const char* classes;
  std::vector<std::string> bones;
  std::vector<int32_t> parents;
  const char* line;  // a report line expected, or null for none at all
};

TEST(SkeletonSourceFromConfiguration, BonesParentsAndReports) {
  // Bones are written as pairs of name and parent, with "" for a top-level bone. In the first case
  // five entries give the pairs (a, "") and (b, a), and the single c is dropped. In the
  // inheritance case base supplies a and b, then s adds c under b; its second b is refused, so b
  // keeps parent 0 and the parents read -1, 0, 1. In the longer cycle t may not go back to s, yet
  // t's own bone a is still read before b of s.
  const ConfigCase cases[] = {
      {"an odd entry count keeps the complete pairs",
       R"(class s { skeletonBones[] = {"a", "", "b", "a", "c"}; };)",
       {"a", "b"},
       {-1, 0},
       "Error: Bad entry count in model.cfg/CfgSkeletons/s/ skeleton"},
      {"a class inheriting itself reads nothing of its own",
       R"(class s { skeletonInherit = "S"; skeletonBones[] = {"a", ""}; };)",
       {},
       {},
       "Error: Infinite inheritance recursion in model.cfg/CfgSkeletons/s/"},
      {"child first ends parents first",
       R"(class s { skeletonBones[] = {"Hand", "ARM", "arm", ""}; };)",
       {"arm", "hand"},
       {-1, 0},
       nullptr},
      {"a two-bone cycle drops both",
       R"(class s { skeletonBones[] = {"r", "", "x", "y", "y", "x"}; };)",
       {"r"},
       {-1},
       "Skeleton s contains bones unaccessible by hierarchy chain (cycles?)"},
      {"inherited bones come first and keep their parent",
       R"(class base { skeletonBones[] = {"a", "", "b", "a"}; };
          class s { skeletonInherit = "base"; skeletonBones[] = {"c", "b", "b", ""}; };)",
       {"a", "b", "c"},
       {-1, 0, 1},
       "Warning: bone b already listed in model.cfg/CfgSkeletons/s/ skeleton"},
      {"a longer inheritance cycle stops at the class already on the chain",
       R"(class t { skeletonInherit = "s"; skeletonBones[] = {"a", ""}; };
          class s { skeletonInherit = "t"; skeletonBones[] = {"b", "a"}; };)",
       {"a", "b"},
       {-1, 0},
       "Error: Infinite inheritance recursion in model.cfg/CfgSkeletons/t/"},
      {"a self-parented bone is skipped",
       R"(class s { skeletonBones[] = {"a", "a", "b", ""}; };)",
       {"b"},
       {-1},
       "Error: bone a is parent of itself"},
      {"a parent that is no bone makes the bone top-level",
       R"(class s { skeletonBones[] = {"a", "nobody"}; };)",
       {"a"},
       {-1},
       "s: Invalid parent bone 'nobody' for 'a'"},
  };
  for (const ConfigCase& c : cases) {
    // Built anew for each case, so no class or report of one case can reach the next. The recorder
    // below exists before the model text is parsed, so reports from the parsing would be caught
    // along with those from the source.
    vorn::test::GlobalConfigScope global;
    const vorn::test::ReportLogOpen reportLog;
    vorn::test::RecordingFrameFunctions log;
    const ModelSkeletons model(c.classes);
    const SkeletonSource source(model.Classes(), RString("s"));
    EXPECT_EQ(BoneNames(source), c.bones) << c.what;
    EXPECT_EQ(Parents(source), c.parents) << c.what;
    if (c.line != nullptr) {
      // The whole list is compared, so a second report fails the case just as a missing one does.
      EXPECT_EQ(log.Texts(Slot::LstF), std::vector<std::string>{c.line}) << c.what;
    } else {
      EXPECT_TRUE(log.Texts(Slot::LstF).empty()) << c.what;
    }
    // Every parent comes before its child.
    for (int32_t bone = 0; bone < source.BoneCount(); ++bone)
      EXPECT_LT(source.ParentIndex(bone), bone) << c.what;
  }
}

// The first byte counts the top-level bones, and then each bone in stored order gives the number
// of its children. Here 2 stands for pelvis and extra, the next 2 for spine and legl under pelvis,
// and 1 for head under spine; head, legl and extra have none. Five bones therefore take six bytes.
TEST(SkeletonSourceFromConfiguration, HierarchyCountsChildrenInPreOrder) {
  vorn::test::GlobalConfigScope global;
  const ModelSkeletons model(
      R"(class s { skeletonBones[] = {"pelvis", "", "spine", "pelvis", "legl", "pelvis", "head", "spine", "extra", ""}; };)");
  const SkeletonSource source(model.Classes(), RString("s"));
  // The text lists legl before head, but a bone's whole subtree follows it directly, so head moves
  // up behind spine.
  EXPECT_EQ(BoneNames(source),
            (std::vector<std::string>{"pelvis", "spine", "head", "legl", "extra"}));
  EXPECT_EQ(source.Hierarchy(), (std::vector<uint8_t>{2, 2, 1, 0, 0, 0}));
}

TEST(SkeletonSourceFromConfiguration, ANodeOfMoreChildrenThanItsByteRefusesTheSkeleton) {
  vorn::test::GlobalConfigScope global;
  const vorn::test::ReportLogOpen reportLog;
  vorn::test::RecordingFrameFunctions log;
  std::string bones = R"("root", "")";
  // Adds 256 pairs that all name root as parent, one more than the 255 a byte can count.
  for (int i = 0; i < 256; ++i) bones += ", \"c" + std::to_string(i) + "\", \"root\"";
  const ModelSkeletons model("class s { skeletonBones[] = {" + bones + "}; };");
  const SkeletonSource source(model.Classes(), RString("s"));
  // The skeleton is given up as a whole: neither root nor the first 255 children remain.
  EXPECT_EQ(source.BoneCount(), 0);
  EXPECT_EQ(log.Texts(Slot::LstF),
            std::vector<std::string>{"Skeleton s: bone root has more than 255 children"});
}

// Looks up three names: one in the model's own classes, one that is in the global configuration
// alone, and one in neither. The two classes differ in bone name and isDiscrete, so a lookup that
// ended in the wrong place would show in both.
TEST(SkeletonSourceFromConfiguration, WhereTheClassComesFrom) {
  vorn::test::GlobalConfigScope global;
  skeleton_test::ParseInto(
      global.Config(),
      R"(class CfgSkeletons { class old { isDiscrete = 0; skeletonBones[] = {"a", ""}; }; };)");
  const vorn::test::ReportLogOpen reportLog;
  vorn::test::RecordingFrameFunctions log;
  const ModelSkeletons model(R"(class own { isDiscrete = 1; skeletonBones[] = {"b", ""}; };)");

  const SkeletonSource own(model.Classes(), RString("own"));
  EXPECT_EQ(BoneNames(own), std::vector<std::string>{"b"});
  EXPECT_EQ(own.isDiscrete, 1);
  EXPECT_TRUE(log.Texts(Slot::LstF).empty());

  // The model has no class old, so the lookup falls back to the global CfgSkeletons. It succeeds,
  // but reports that the class should move.
  const SkeletonSource old(model.Classes(), RString("old"));
  EXPECT_EQ(BoneNames(old), std::vector<std::string>{"a"});
  EXPECT_EQ(old.isDiscrete, 0);
  EXPECT_EQ(log.Texts(Slot::LstF),
            std::vector<std::string>{"Obsolete CfgSkeletons for old, move to model.cfg"});

  // Without this the report about old would still be recorded, and the check for no calls below
  // would fail.
  log.Clear();
  // A name with a leading dollar sign that is in neither configuration gives an empty skeleton
  // without a report.
  const SkeletonSource dollar(model.Classes(), RString("$unlisted"));
  EXPECT_EQ(dollar.BoneCount(), 0);
  // Looks at the calls of every recorded slot, not just the LstF texts checked above.
  EXPECT_TRUE(log.Calls().empty());
}

// The bones come from the model's classes, while the pivots path and the weapon bone come from the
// class of the same name in the global CfgSkeletonParameters. The weapon bone ends in lower case,
// as bone names read from configuration do.
TEST(SkeletonSourceParameters, PivotsModelAndWeaponBone) {
  struct Case {
    const char* parameters;
    const char* pivots;
    const char* weapon;
    // True for paths that start at a root, climb out with ".." or name a drive. A refused path
    // reads back as empty, and so does an empty one, so the report is what tells the two apart.
    bool refused;
  } cases[] = {
      {R"(pivotsModel = "anims\man_pivots.p3d"; weaponBone = "RightHand";)",
       "anims\\man_pivots.p3d", "righthand", false},
      {R"(pivotsModel = "";)", "", "", false},
      {R"(pivotsModel = "\abs\pivots.p3d";)", "", "", true},
      {R"(pivotsModel = "anims\..\..\pivots.p3d";)", "", "", true},
      {R"(pivotsModel = "c:\pivots.p3d";)", "", "", true},
  };
  for (const Case& c : cases) {
    vorn::test::GlobalConfigScope global;
    skeleton_test::ParseInto(
        global.Config(),
        std::string("class CfgSkeletonParameters { class s { ") + c.parameters + " }; };");
    const vorn::test::ReportLogOpen reportLog;
    vorn::test::RecordingFrameFunctions log;
    const ModelSkeletons model(R"(class s { skeletonBones[] = {"a", ""}; };)");
    const SkeletonSource source(model.Classes(), RString("s"));
    EXPECT_STREQ(source.PivotsModel().CStr(), c.pivots) << c.parameters;
    EXPECT_STREQ(source.WeaponBone().CStr(), c.weapon) << c.parameters;
    EXPECT_EQ(log.Contains(Slot::LstF, "refused"), c.refused) << c.parameters;
  }
}

// Writes a source filled by hand and compares the bytes, then reads it back at three versions. The
// block holds names and no indices, so parents and hierarchy have to be worked out again after
// reading. Names keep their case here: Pelvis stays Pelvis.
TEST(SkeletonSourceBlock, TheBlockKeepsItsBytesAndReadsBackWithParentsAndHierarchy) {
  SkeletonSource source{RString("unused")};
  source.isDiscrete = 0;
  source.bones.Add(SkeletonBone{InternedString("Pelvis"), InternedString("")});
  source.bones.Add(SkeletonBone{InternedString("spine"), InternedString("Pelvis")});
  source.extra = InternedString("x");
  QOStrStream out;
  SerializeBinStream writer(out);
  ASSERT_TRUE(source.SerializeBin(writer, 53));
  const std::string bytes(out.GetData(), out.GetTotal());
  // The length must be given because the text starts with a zero byte and would otherwise end at
  // once. It adds up as 1 for isDiscrete, 4 for the count, 7 + 1 for Pelvis and its empty parent,
  // 6 + 7 for spine and its parent, and 2 for x: 28.
  const std::string expected("\x00\x02\x00\x00\x00Pelvis\x00\x00spine\x00Pelvis\x00x\x00", 28);
  EXPECT_EQ(bytes, expected);

  for (const int32_t version : {22, 40, 53}) {
    QOStrStream versioned;
    SerializeBinStream versionWriter(versioned);
    ASSERT_TRUE(source.SerializeBin(versionWriter, version));
    QIStrStream in(versioned.GetData(), static_cast<int32_t>(versioned.GetTotal()));
    SerializeBinStream reader(in);
    SkeletonSource read{RString("read")};
    ASSERT_TRUE(read.SerializeBin(reader, version)) << version;
    // Version 22 does not carry the flag, so the reader is left with 1 although the writer held 0.
    EXPECT_EQ(read.isDiscrete, version > 22 ? 0 : 1) << version;
    EXPECT_EQ(BoneNames(read), (std::vector<std::string>{"Pelvis", "spine"})) << version;
    EXPECT_EQ(Parents(read), (std::vector<int32_t>{-1, 0})) << version;
    EXPECT_EQ(read.Hierarchy(), (std::vector<uint8_t>{1, 1, 0})) << version;
    EXPECT_EQ(std::vector<int32_t>(read.HierarchyBones().begin(), read.HierarchyBones().end()),
              (std::vector<int32_t>{0, 1}))
        << version;
    // The reader must stop exactly at the end of the block, or whatever followed it in a stream
    // would be read from the wrong place.
    EXPECT_EQ(in.Tell(), versioned.GetTotal()) << version;
  }
}

TEST(SkeletonSourceBlock, ABoneCountBeyondTheBytesLeftFailsTheStream) {
  // Claims 65535 bones with three bytes left after the count. The literal is split before the a,
  // since a is a hexadecimal digit and would otherwise become part of the preceding escape.
  const std::string bytes(
      "\x01\xff\xff\x00\x00"
      "a\x00\x00",
      8);
  QIStrStream in(bytes.data(), static_cast<int32_t>(bytes.size()));
  SerializeBinStream reader(in);
  SkeletonSource read{RString("read")};
  EXPECT_FALSE(read.SerializeBin(reader, 53));
  EXPECT_NE(reader.GetError(), LSOK);
  EXPECT_EQ(read.BoneCount(), 0);
}

// The bank is shared by the whole process, so the skeleton name must not be used by another test.
// Keeping first alive makes the second request independent of whether the bank itself holds on to
// the source.
TEST(SkeletonSourceBank, OneSourceANameAndTheConfigurationReadOnce) {
  vorn::test::GlobalConfigScope global;
  const ModelSkeletons model(R"(class bank_test_skeleton { skeletonBones[] = {"a", ""}; };)");
  const Ref<SkeletonSource> first =
      GetSkeletonSourceBank().New(model.Classes(), "bank_test_skeleton");
  const ModelSkeletons other(
      R"(class bank_test_skeleton { skeletonBones[] = {"z", "", "y", "z"}; };)");
  const Ref<SkeletonSource> second =
      GetSkeletonSourceBank().New(other.Classes(), "bank_test_skeleton");
  EXPECT_EQ(first.Get(), second.Get());
  // The second request offered z and y under the same name, but the source built from the first
  // classes is returned and the new ones have no effect.
  EXPECT_EQ(BoneNames(*second), std::vector<std::string>{"a"});
  EXPECT_EQ(GetSkeletonSourceBank().Find("Bank_test_skeleton"), nullptr)
      << "names are compared exactly";
}

}  // namespace skeleton_source_test
