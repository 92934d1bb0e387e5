// Skeleton definitions and the program-wide bone numbering: shared
// entries across letter case, explicit and automatic indices, conflicts,
// the caps of one skeleton, the bone index variables and unreadable files.

#include "animation/animation_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/animation/animation_test_log.h"

namespace zrn {
namespace {

// The system gets a pointer to each stored value through ForEach and writes through it, so a test
// fills entries, loads a definition and then reads the results back from entries. The assignable
// flag is passed on as it stands; the fake itself does not guard a constant.
class FakeIntVariables final : public AnimScriptIntVariables {
 public:
  struct Entry {
    std::string name;
    int32_t value;
    bool assignable;
  };
  void ForEach(const std::function<void(const AnimScriptIntVariable&)>& visit) override {
    // The loop takes each entry by reference: a copy would hand out the address of a temporary
    // value, and the writes would not reach entries.
    for (Entry& entry : entries) visit({entry.name.c_str(), &entry.value, entry.assignable});
  }
  std::vector<Entry> entries;
};

// log_ is declared before system_, so the capture is running while the system is built and ends
// after the system is destroyed. Swapping the two would lose the lines logged at either end.
class AnimationSystemTest : public ::testing::Test {
 protected:
  // Parses the text directly, without a file. The name passed with it is the one that the error
  // messages quote, so the log checks below depend on it.
  bool Load(const std::string& xml) { return system_.LoadSkeletonsFromText("skeletons.anim.xml", xml); }
  // Answers -2 when the skeleton or the bone is missing, which keeps both apart from -1, the
  // globalIndex of a bone that is in the skeleton but has no global index. Hence a rejected
  // declaration is expected as -2, and a lost placement as -1.
  int32_t Global(const char* skeleton, const char* bone) const {
    const AnimSkeleton* const found = system_.FindSkeleton(skeleton);
    if (found == nullptr) return -2;
    const int32_t local = found->FindBone(bone);
    return local < 0 ? -2 : found->Bones()[static_cast<size_t>(local)].globalIndex;
  }

  animation_test::LogLines log_;
  AnimationSystem system_;
};

TEST_F(AnimationSystemTest, TheNumberingOfSmallDefinitions) {
  struct Case {
    const char* name;
    const char* xml;
    // skeleton, bone, expected global index (-1 unmapped, -2 not in the skeleton)
    std::vector<std::tuple<const char*, const char*, int32_t>> expected;
  };
  // The alphabetical case, traced: alpha, beta and zeta are numbered in that order after the
  // explicit x has taken 0 in A. Alpha gets 1, the lowest free in A. Beta is in B alone, where 0
  // is free. Zeta is in both, so its index must be free in both: A has used 0 and 1, B has used 0,
  // which leaves 2.
  const Case cases[] = {
      {"letter case shares one entry",
       "<s><skeleton name='A'><bone name='Spine'/></skeleton>"
       "<skeleton name='B'><bone name='root'/><bone name='spine'/></skeleton></s>",
       {{"A", "spine", 1}, {"B", "spine", 1}, {"B", "root", 0}}},
      {"an explicit index holds in every skeleton",
       "<s><skeleton name='A'><bone name='head' index='5'/></skeleton>"
       "<skeleton name='B'><bone name='head'/></skeleton></s>",
       {{"A", "head", 5}, {"B", "head", 5}}},
      {"automatic indices are the lowest free in every skeleton, alphabetically",
       "<s><skeleton name='A'><bone name='zeta'/><bone name='alpha'/><bone name='x' index='0'/></skeleton>"
       "<skeleton name='B'><bone name='beta'/><bone name='zeta'/></skeleton></s>",
       {{"A", "alpha", 1}, {"B", "beta", 0}, {"A", "zeta", 2}, {"B", "zeta", 2}, {"A", "x", 0}}},
      {"an empty index is 0",
       "<s><skeleton name='A'><bone name='b'/><bone name='a' index=''/></skeleton></s>",
       {{"A", "a", 0}, {"A", "b", 1}}},
      {"a conflicting explicit index leaves the bone out",
       "<s><skeleton name='A'><bone name='hand' index='3'/></skeleton>"
       "<skeleton name='B'><bone name='hand' index='4'/><bone name='arm'/></skeleton></s>",
       {{"A", "hand", 3}, {"B", "hand", -2}, {"B", "arm", 0}}},
      {"an index used by another bone of the skeleton leaves it unmapped",
       "<s><skeleton name='A'><bone name='one' index='2'/><bone name='two' index='2'/></skeleton></s>",
       {{"A", "one", 2}, {"A", "two", -1}}},
      {"a duplicate bone is skipped",
       "<s><skeleton name='A'><bone name='leg'/><bone name='LEG'/><bone name=''/></skeleton>"
       "<skeleton><bone name='lost'/></skeleton></s>",
       {{"A", "leg", 0}}},
      {"indices outside the map are skipped",
       "<s><skeleton name='A'><bone name='far' index='250'/><bone name='neg' index='-1'/>"
       "<bone name='huge' index='99999999999999999999'/><bone name='near' index='249'/></skeleton></s>",
       {{"A", "far", -2}, {"A", "neg", -2}, {"A", "huge", -2}, {"A", "near", 249}}},
  };
  for (const Case& test : cases) {
    // Conflicts, duplicates and out-of-range indices still count as a successful load. The cases
    // share one system_, so each load runs over the tables left by the case before it.
    ASSERT_TRUE(Load(test.xml)) << test.name;
    for (const auto& [skeleton, bone, index] : test.expected)
      EXPECT_EQ(Global(skeleton, bone), index) << test.name << ": " << skeleton << "." << bone;
    // The two directions of the mapping must agree: the global index of the bone at position b
    // leads back to b. Unmapped bones have no global index to look up and are passed over.
    for (const std::unique_ptr<AnimSkeleton>& skeleton : system_.Skeletons()) {
      for (size_t b = 0; b < skeleton->Bones().size(); ++b) {
        const int32_t global = skeleton->Bones()[b].globalIndex;
        if (global >= 0) {
          EXPECT_EQ(skeleton->LocalIndex(global), static_cast<int32_t>(b)) << test.name;
        }
      }
    }
  }
}

TEST_F(AnimationSystemTest, ContentErrorsAreLoggedWithTheirNames) {
  ASSERT_TRUE(Load("<s><skeleton name='A'><bone name='hand' index='3'/><bone name='Hand'/>"
                   "<bone name='foot' index='3'/><bone name='far' index='300'/></skeleton>"
                   "<skeleton name='B'><bone name='hand' index='4'/></skeleton></s>"));
  // The second declaration is spelled Hand, but the line quotes the lower-case name under which
  // the entry is kept.
  EXPECT_EQ(log_.Count("Skeleton A has duplicate bone hand"), 1u);
  // The 3 is the index A declared for the shared entry. It counts against B's 4 although foot
  // takes that place inside A.
  EXPECT_EQ(log_.Count("Skeleton 'B' is trying to map bone 'hand' to index '4', but it was already mapped to '3'"), 1u);
  // Explicit indices are placed in the table's order: foot before hand.
  EXPECT_EQ(log_.Count("Skeleton 'A' is trying to map bone 'hand' to index '3', but it was already used by 'foot'"), 1u);
  const animation_test::LoggedLine* const far = log_.Find("far");
  ASSERT_NE(far, nullptr);
  EXPECT_NE(far->text.find("Skeleton A"), std::string::npos);
  EXPECT_EQ(far->level, 4u);
  EXPECT_EQ(far->channel, 512u);
}

TEST_F(AnimationSystemTest, BonesPastTheMapOfOneSkeletonAreSkippedAndLogged) {
  std::string xml = "<s><skeleton name='Big'>";
  // Names b0 to b257 are two more than the 256 a skeleton takes. The last two in document order
  // are the ones dropped.
  for (int i = 0; i < 258; ++i) xml += "<bone name='b" + std::to_string(i) + "'/>";
  xml += "</skeleton></s>";
  ASSERT_TRUE(Load(xml));
  const AnimSkeleton* const big = system_.FindSkeleton("Big");
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(big->Bones().size(), kAnimSkeletonMaxBones);
  EXPECT_EQ(log_.Count("bone b256 is skipped"), 1u);
  EXPECT_EQ(log_.Count("bone b257 is skipped"), 1u);
  EXPECT_EQ(log_.Count("Cannot found free index for bone"), 6u) << "256 bones, 250 indices";
  // The six bones that found no index stay in Bones() with a negative globalIndex, so the upper
  // bound is checked just for the mapped ones.
  for (const AnimSkeletonBone& bone : big->Bones())
    if (bone.globalIndex >= 0) {
      EXPECT_LT(bone.globalIndex, kAnimGlobalBoneCount);
    }
}

TEST_F(AnimationSystemTest, LookUpsByNameAndIndex) {
  ASSERT_TRUE(Load("<s><skeleton name='A'><bone name='Pelvis'/><bone name='EntityPosition' movement='0'/>"
                   "</skeleton></s>"));
  const AnimBoneEntry* const movement = system_.FindBoneEntry("ENTITYPOSITION");
  ASSERT_NE(movement, nullptr);
  EXPECT_EQ(movement->name, "entityposition");
  EXPECT_TRUE(movement->movement) << "any value of the attribute";
  EXPECT_EQ(movement->secondIndex, -1);
  EXPECT_TRUE(system_.IsMovementBone(movement->globalIndex));
  EXPECT_FALSE(system_.IsMovementBone(system_.FindBoneIndex("pelvis")));
  EXPECT_STREQ(system_.GetBoneName(system_.FindBoneIndex("pelvis")), "pelvis");
  EXPECT_EQ(system_.FindBoneIndex("missing"), -1);
  // 200 lies within the map, which accepts indices up to 249, but no bone holds it, so the answer
  // is null rather than an empty name.
  EXPECT_EQ(system_.GetBoneName(200), nullptr);
  EXPECT_EQ(system_.FindBoneSlot("pelvis"), -1);
  EXPECT_TRUE(system_.IsKindOf(&Module::kTypeInfo));
}

TEST_F(AnimationSystemTest, BoneIndexVariablesGetTheirBonesIndices) {
  FakeIntVariables variables;
  // 77 is a value that no step of this load would produce, neither the explicit 9 nor a -1 for a
  // missing bone, so an untouched variable can be told from a written one.
  variables.entries = {{"B_Head", 77, true}, {"B_Tail", 77, true}, {"Head", 77, true},
                       {"B_Neck", 77, false}};
  // The variables must be set before the load, because loading is what fills them.
  system_.SetScriptIntVariables(&variables);
  ASSERT_TRUE(Load("<s><skeleton name='A'><bone name='neck'/><bone name='head' index='9'/></skeleton></s>"));
  EXPECT_EQ(variables.entries[0].value, 9);
  EXPECT_EQ(variables.entries[1].value, 77) << "no skeleton declares a tail";
  EXPECT_EQ(variables.entries[2].value, 77) << "only B_ names";
  EXPECT_EQ(variables.entries[3].value, 77) << "a constant keeps its value";
  EXPECT_EQ(log_.Count("Cannot set bone index variable 'B_Neck'"), 1u);
}

TEST_F(AnimationSystemTest, UnreadableDefinitionsLogBothLinesAndAnswerFalse) {
  // A good load comes first, so that the empty tables checked after the failure show that the old
  // content was dropped, not that nothing was ever there.
  ASSERT_TRUE(Load("<s><skeleton name='A'><bone name='a'/></skeleton></s>"));
  EXPECT_FALSE(Load("<s><skeleton name='A'>\n<bone name='a'></s>"));
  EXPECT_EQ(log_.Count("Can't load skeletons.anim.xml"), 1u);
  const animation_test::LoggedLine* const where = log_.Find(", line 2, column");
  ASSERT_NE(where, nullptr);
  EXPECT_EQ(where->level, 4u);
  EXPECT_TRUE(system_.Skeletons().empty()) << "the tables are left empty";
  EXPECT_EQ(system_.FindBoneIndex("a"), -1);

  // A text that stops inside a UTF-8 sequence never reaches the parser.
  EXPECT_FALSE(Load("<s><skeleton name='A'><bone name='a'/></skeleton></s>\n\xc9"));
  EXPECT_EQ(log_.Count("skeletons.anim.xml, line 2, column 1: not valid UTF-8 text"), 1u);

  // Nesting that would exhaust the parser's stack is refused before it.
  std::string deep = "<s>\n";
  // The outer s is level 1, so the 256th bone is the first at level 257. Each opening tag is 15
  // characters long, so that one starts at column 255 * 15 + 1 = 3826.
  for (int i = 0; i < 100000; ++i) deep += "<bone name='b'>";
  EXPECT_FALSE(Load(deep));
  EXPECT_EQ(
      log_.Count("skeletons.anim.xml, line 2, column 3826: elements nested deeper than 256 levels"),
      1u);
  // The log is not emptied between the loads, so the count covers all three failures so far.
  EXPECT_EQ(log_.Count("Can't load skeletons.anim.xml"), 3u);

  EXPECT_FALSE(system_.LoadSkeletons("Anims/cfg/none.xml")) << "no engine file system";
  EXPECT_EQ(log_.Count("Can't load Anims/cfg/none.xml"), 1u);
}

}  // namespace
}  // namespace zrn
