// Runtime skeletons: bones by name, pivots from the pivots model, proxies
// bound to bones, and one skeleton a name in the bank.

#include "modelanim/skeletal/skeleton.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "modelanim/skeletal/skeleton_pivots.h"
#include "modelanim/skeleton_link.h"
#include "tests/config/readers/global_config_scope.h"
#include "tests/modelanim/skeletal/skeleton_fixture.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"

namespace skeleton_test {

using vorn::test::Slot;

// Pivots models by name: each a memory level with points by selection.
class FakePivotModels final : public SkeletonPivotModels {
 public:
  // Has a memory level unless a test switches it off, so setting points alone is enough for a
  // usable model.
  struct Model {
    bool memoryLevel = true;
    std::map<std::string, Vector3> points;
  };
  // Puts this object in place of the installed models and remembers the former ones for the
  // destructor. previous_ is declared last, so the map and the list are already constructed when
  // the pointer is handed out.
  FakePivotModels() : previous_(InstallSkeletonPivotModels(this)) {}
  // Restores what was installed before. Nested instances must therefore end in the reverse order
  // of their creation, as locals do.
  ~FakePivotModels() override { InstallSkeletonPivotModels(previous_); }

  // Notes the name before the lookup, so a failed request is listed too. A name without an entry
  // gives null, which stands for a missing file.
  std::unique_ptr<SkeletonPivotModel> Load(const char* name) override {
    loaded.emplace_back(name);
    const auto found = models.find(name);
    if (found == models.end()) return nullptr;
    return std::make_unique<OneModel>(found->second);
  }
  std::map<std::string, Model> models;
  std::vector<std::string> loaded;

 private:
  class OneModel final : public SkeletonPivotModel {
   public:
    // Holds its own copy of the entry, so a loaded model does not depend on later changes to the
    // map.
    explicit OneModel(Model model) : model_(std::move(model)) {}
    bool HasMemoryLevel() const override { return model_.memoryLevel; }
    // Matches the selection name exactly, case included. When there is none, at keeps its former
    // value and false is returned.
    bool FindPoint(const char* selection, Vector3& at) const override {
      const auto found = model_.points.find(selection);
      if (found == model_.points.end()) return false;
      at = found->second;
      return true;
    }

   private:
    Model model_;
  };
  SkeletonPivotModels* previous_;
};

// A source of the arm chain (shoulder, arm, hand) and a loose bone, with
// the pivots parameters of the text.
Ref<SkeletonSource> ArmSource(vorn::test::GlobalConfigScope& global,
                              const std::string& parameters) {
  // The parameter class must be called arm like the skeleton class below, because the source looks
  // up both by its one name.
  ParseInto(global.Config(), "class CfgSkeletonParameters { class arm { " + parameters + " }; };");
  // The tests rely on the order this gives: shoulder 0, arm 1, hand 2, loose 3. isDiscrete = 0
  // makes the skeleton a weighted one, which the proxy test needs for its report.
  const ModelSkeletons model(
      R"(class arm { isDiscrete = 0; skeletonBones[] = {"shoulder", "", "arm", "shoulder", "hand", "arm", "loose", ""}; };)");
  // The parsed model ends with this function while the source lives on, so the source must not
  // need the classes after its construction.
  return new SkeletonSource(model.Classes(), RString("arm"));
}

// Exact comparison is enough, since the expected pivots are small whole numbers that a float holds
// exactly.
bool Same(const Vector3& a, const Vector3& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}

TEST(SkeletonPivots, ABoneWithoutAPointTakesItsParentsPivotATopLevelOneZero) {
  vorn::test::GlobalConfigScope global;
  FakePivotModels models;
  // Gives points to shoulder and hand but not to arm and loose. The doubled backslash here is the
  // same text as the single one in the raw configuration string below, and the two must match for
  // the model to be found.
  models.models["anims\\arm_pivots.p3d"].points = {{"shoulder", Vector3(1, 2, 3)},
                                                   {"hand", Vector3(0, 0, 5)}};
  const Skeleton skeleton(
      InternedString("arm"),
      ArmSource(global, R"(pivotsModel = "anims\arm_pivots.p3d"; weaponBone = "HAND";)"));
  ASSERT_EQ(skeleton.Pivots().Size(), 4);
  EXPECT_TRUE(Same(skeleton.Pivots()[0], Vector3(1, 2, 3)));
  EXPECT_TRUE(Same(skeleton.Pivots()[1], Vector3(1, 2, 3))) << "arm takes the shoulder's";
  EXPECT_TRUE(Same(skeleton.Pivots()[2], Vector3(0, 0, 5)));
  EXPECT_TRUE(Same(skeleton.Pivots()[3], Vector3(0, 0, 0))) << "a top-level bone without a point";
  // HAND in the parameters finds the bone hand, so the case of the weapon bone does not matter.
  EXPECT_EQ(skeleton.WeaponBoneIndex(), 2);
  EXPECT_FALSE(skeleton.IsDiscrete());
}

// A model without a memory level is reported, while a missing model and an empty path stay silent
// in LstF. In all three cases the skeleton keeps its four bones and merely has no pivots.
TEST(SkeletonPivots, WithoutModelMemoryLevelOrParametersThereAreNone) {
  struct Case {
    const char* parameters;
    bool modelThere;
    bool memoryLevel;
    const char* line;
  } cases[] = {
      {R"(pivotsModel = "anims\arm_pivots.p3d";)", true, false,
       "Missing Memory level in skeleton pivots file anims\\arm_pivots.p3d."},
      {R"(pivotsModel = "anims\arm_pivots.p3d";)", false, false, nullptr},
      {R"(pivotsModel = "";)", true, true, nullptr},
  };
  for (const Case& c : cases) {
    vorn::test::GlobalConfigScope global;
    FakePivotModels models;
    if (c.modelThere) models.models["anims\\arm_pivots.p3d"].memoryLevel = c.memoryLevel;
    // Made before the recorder, so reports from reading the configuration are not counted against
    // the skeleton.
    const Ref<SkeletonSource> source = ArmSource(global, c.parameters);
    const vorn::test::ReportLogOpen reportLog;
    vorn::test::RecordingFrameFunctions log;
    const Skeleton skeleton(InternedString("arm"), source);
    EXPECT_TRUE(skeleton.Pivots().Empty()) << c.parameters;
    EXPECT_EQ(skeleton.BoneCount(), 4) << c.parameters;
    if (c.line != nullptr) {
      EXPECT_EQ(log.Texts(Slot::LstF), std::vector<std::string>{c.line}) << c.parameters;
    } else {
      EXPECT_TRUE(log.Texts(Slot::LstF).empty()) << c.parameters;
    }
  }
}

TEST(SkeletonBones, ByInternedIdentityWithoutCaseAndByIndex) {
  vorn::test::GlobalConfigScope global;
  const Skeleton skeleton(InternedString("arm"), ArmSource(global, ""));
  // FindBone compares the identity of the interned text, not its letters. The next line passes
  // equal letters in a separate string and gets -1, so callers have to intern a name first or use
  // FindBoneNoCase.
  EXPECT_EQ(skeleton.FindBone(InternedString("hand")), 2);
  EXPECT_EQ(skeleton.FindBone(RString("hand")), -1) << "a text that is not interned";
  EXPECT_EQ(skeleton.FindBoneNoCase("HaNd"), 2);
  EXPECT_EQ(skeleton.FindBoneNoCase("foot"), -1);
  EXPECT_STREQ(skeleton.GetBoneName(1).CStr(), "arm");
  // An index below zero or equal to the bone count gives an empty name, so the -1 of a failed
  // search can be passed on directly.
  EXPECT_STREQ(skeleton.GetBoneName(-1).CStr(), "");
  EXPECT_STREQ(skeleton.GetBoneName(skeleton.BoneCount()).CStr(), "");
  const Skeleton unnamed;
  EXPECT_TRUE(unnamed.IsDiscrete());
  EXPECT_EQ(unnamed.BoneCount(), 0);
}

// Proxies with their own vertices; bone selections by lower-case name.
class FakeProxyLevel final : public SkeletonProxyLevel {
 public:
  int32_t ProxyCount() const override { return static_cast<int32_t>(proxies.size()); }
  // Indexes without a check: bones must have as many entries as proxies before a level is handed
  // to a skeleton.
  int32_t ProxyBone(int32_t proxy) const override { return bones[static_cast<size_t>(proxy)]; }
  void SetProxyBone(int32_t proxy, int32_t bone) override {
    bones[static_cast<size_t>(proxy)] = bone;
  }
  std::vector<int32_t> ProxyVertices(int32_t proxy) const override {
    return proxies[static_cast<size_t>(proxy)];
  }
  // Returns false and leaves vertices alone when the level has no selection of that name.
  bool BoneVertices(const char* bone, std::vector<int32_t>& vertices) const override {
    const auto found = selections.find(bone);
    if (found == selections.end()) return false;
    vertices = found->second;
    return true;
  }
  std::vector<std::vector<int32_t>> proxies;
  std::vector<int32_t> bones;
  std::map<std::string, std::vector<int32_t>> selections;
};

// A bone counts for a proxy when all its vertices are among the proxy's. For the first proxy {1,
// 2, 3}, arm {2} and hand {1, 3} qualify, shoulder does not because of its vertex 5, and hand wins
// with the higher index 2. No bone lies inside {7} or {4}, so those proxies get -1.
TEST(SkeletonProxyBones, AProxyKeepsTheHighestBoneInsideItsSelection) {
  vorn::test::GlobalConfigScope global;
  const Skeleton skeleton(InternedString("arm"), ArmSource(global, ""));
  FakeProxyLevel level;
  level.proxies = {{1, 2, 3}, {7}, {4}};
  // 9 is not an index of this four-bone skeleton, so a proxy that was passed over would be
  // noticed.
  level.bones = {9, 9, 9};
  // arm (1) and hand (2) both lie inside the first proxy; hand is higher.
  level.selections = {{"shoulder", {1, 5}}, {"arm", {2}}, {"hand", {1, 3}}, {"loose", {8}}};
  const vorn::test::ReportLogOpen reportLog;
  vorn::test::RecordingFrameFunctions log;
  skeleton.AssignProxyBones(level);
  EXPECT_EQ(level.bones, (std::vector<int32_t>{2, -1, -1}));
  // There is one report for the whole level, not one for each of the three proxies.
  EXPECT_EQ(log.Texts(Slot::ErrF), std::vector<std::string>{"No weigting supported"})
      << "a weighted skeleton";
  skeleton.ResetProxyBones(level);
  EXPECT_EQ(level.bones, (std::vector<int32_t>{-1, -1, -1}));
}

TEST(SkeletonBank, OneSkeletonANameBuiltFromTheSourceBank) {
  vorn::test::GlobalConfigScope global;
  ParseInto(
      global.Config(),
      R"(class CfgSkeletons { class bank_skeleton { isDiscrete = 1; skeletonBones[] = {"a", ""}; }; };)");
  // A bank of the test's own, yet the sources still go to the process-wide source bank. That is
  // why the skeleton name differs from the one used in the source bank's test.
  SkeletonBank bank;
  const Ref<Skeleton> first = bank.New("bank_skeleton");
  ASSERT_TRUE(first);
  EXPECT_EQ(bank.New("bank_skeleton").Get(), first.Get());
  EXPECT_EQ(first->BoneCount(), 1);
  EXPECT_TRUE(first->IsInitialized());
  // The skeleton holds the very object that the source bank lists under the name, not a second
  // reading of the configuration.
  EXPECT_EQ(first->GetSource().Get(), GetSkeletonSourceBank().Find("bank_skeleton").Get());
  EXPECT_EQ(&GetSkeletonBank(), &GetSkeletonBank())
      << "the runtime's bank answers without installing one";
}

}  // namespace skeleton_test
