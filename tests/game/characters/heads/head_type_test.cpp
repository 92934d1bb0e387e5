// Head types from "CfgHeads": the model, the grimaces read against the head
// skeleton (kinds, visemes, compound masks and their caps), the state
// grimaces, the eye points and the skeleton check against the body.

#include <string>

#include <gtest/gtest.h>

#include "core/diagnostics.h"
#include "game/characters/heads/head_type.h"
#include "tests/config/readers/global_config_scope.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/support/recording_frame_functions.h"

namespace head_type_test {
namespace {

// Checks how a head type turns its class text into grimaces, eye points and reported lines. The
// fixture parses this text into the global configuration and empties the shared bank, a test takes
// a type from the bank by name, and OnShapeLoaded with a list of bone names then fills the
// grimaces. A null skeleton or an unload leaves the list empty. Tests address grimaces by index,
// counted after the skipped classes are taken out, so adding or moving a class here shifts the
// numbers they expect.
constexpr const char* kHeads = R"(
  class CfgHeads {
    class PlainHead { model = "heads\plain.p3d"; };
    class FacedHead {
      model = "heads\faced.p3d";
      class Grimaces {
        class Neutral { type = "rtm"; anim = "heads\neutral.rtm"; };
        class Eyes { type = "eyes"; eyeMaxAngle = 0.5; eyelidUpStartAngle = 0.1; eyelidUpMaxAngle = 0.6;
                     eyelidDownStartAngle = 0.2; eyelidDownMaxAngle = 0.3; };
        class Speak { type = "lipsync"; vizem[] = {"v0", "v1", "v2", "v3", "v4", "v5", "v6", "v7"}; };
        class Mumble { type = "lipsync"; vizem[] = {"v0", "v1"}; };
        class Silent { type = "lipsync"; };
        class Unknown { type = "morph"; };
        class Untyped { anim = "x.rtm"; };
        class NoAnim { type = "rtm"; };
        class Dead {
          type = "compound";
          class Items {
            class Neutral { mask[] = {"*", 0.5}; };
            class Eyes { mask[] = {"L_Eye", 0.8, "jaw", 0.0005, "nose", 1, "r_eye"}; };
            class Later { mask[] = {"*", 1}; };
            class Speak {};
          };
        };
        class Later { type = "rtm"; anim = "later.rtm"; };
      };
    };
  };)";

// A bone's index is its place in this list, so "l_eye" is 1 and "jaw" is 3. The mask tests ask for
// weights by these indices.
const HeadSkeletonBones kSkeleton = {"head", "l_eye", "r_eye", "jaw"};

class HeadTypeTest : public testing::Test {
 protected:
  // The bank outlives a single test. Without the clearing, Get could hand back a "FacedHead" built
  // earlier from other text instead of reading the text parsed here.
  HeadTypeTest() {
    entities_test::ParseConfig(global_.Config(), kHeads);
    TheHeadTypeBank().Clear();
  }
  ~HeadTypeTest() override { TheHeadTypeBank().Clear(); }

  // Feeds the bone names in by hand, so no model file has to be loaded before the grimaces can be
  // read.
  Ref<HeadType> Faced() {
    Ref<HeadType> type = TheHeadTypeBank().Get(RString("FacedHead"));
    type->OnShapeLoaded(&kSkeleton);
    return type;
  }
  bool Reported(vorn::test::Slot slot, const std::string& fragment) const { return recorder_.Contains(slot, fragment); }

  // Members are built before the constructor body runs and destroyed after the destructor body, so
  // the configuration scope and the recorder are in place for the parsing and for both clearings
  // of the bank.
  vorn::test::GlobalConfigScope global_;
  const ReportLinesWhileSilenced reported_;
  vorn::test::RecordingFrameFunctions recorder_;
};

TEST_F(HeadTypeTest, GrimacesAreReadInOrderAndUnknownOrIncompleteOnesAreSkipped) {
  const Ref<HeadType> type = Faced();
  EXPECT_STREQ(type->Model().CStr(), "heads\\faced.p3d");
  std::vector<std::string> names;
  for (const Grimace& grimace : type->Grimaces()) names.push_back(grimace.name);
  // Three of the ten classes drop out: "Unknown" has a type that is not known, "Untyped" has none
  // and "NoAnim" is an "rtm" without a file. "Dead", the ninth class, therefore lands at index 5.
  // Names are kept in lower case.
  EXPECT_EQ(names, (std::vector<std::string>{"neutral", "eyes", "speak", "mumble", "silent", "dead", "later"}));
  EXPECT_EQ(type->FindGrimace("SPEAK"), 2);
  EXPECT_EQ(type->FindGrimace("nobody"), -1);
  EXPECT_EQ(type->Grimaces()[0].animation, "heads\\neutral.rtm");
  EXPECT_FLOAT_EQ(type->Grimaces()[1].eyes.eyelidUpMaxAngle, 0.6f);
  EXPECT_FLOAT_EQ(type->Grimaces()[1].eyes.eyelidDownStartAngle, 0.2f);
  EXPECT_EQ(type->StateGrimace(GrimaceState::Neutral), 0);
  EXPECT_EQ(type->StateGrimace(GrimaceState::Dead), 5);
  EXPECT_EQ(type->StateGrimace(GrimaceState::Combat), -1) << "a missing state grimace stays -1";
}

TEST_F(HeadTypeTest, ALipsyncGrimaceKeepsItsVisemesOnlyWhenThereAreExactlyEight) {
  const Ref<HeadType> type = Faced();
  EXPECT_EQ(type->Grimaces()[2].visemes.size(), 8u);
  EXPECT_EQ(type->Grimaces()[2].visemes[7], "v7");
  // Index 3 is "Mumble" with two visemes and index 4 is "Silent" with no array. Both stay in the
  // list as grimaces and only their visemes are left out.
  EXPECT_TRUE(type->Grimaces()[3].visemes.empty());
  EXPECT_TRUE(type->Grimaces()[4].visemes.empty());
  EXPECT_TRUE(Reported(vorn::test::Slot::LstF, "Error: Grimace mumble doesn't have 8 vizems defined"));
  EXPECT_TRUE(Reported(vorn::test::Slot::ErrF, "Error: Some grimace doesn't have specified number of vizems defined"));
  EXPECT_FALSE(Reported(vorn::test::Slot::LstF, "Grimace silent")) << "no array, no line";
}

TEST_F(HeadTypeTest, ACompoundMaskWeighsNamedBonesOrEveryBoneForAStar) {
  const Ref<HeadType> type = Faced();
  const Grimace& dead = type->Grimaces()[5];
  // "Dead" lists four items. "Later" is read after "Dead" and so is not yet in the list when the
  // item looks for it, and "Speak" has no mask, which leaves "Neutral" and "Eyes".
  ASSERT_EQ(dead.items.size(), 2u) << "a later grimace and an item without a mask are skipped";
  const CompoundGrimaceItem& all = dead.items[0];
  EXPECT_EQ(all.grimace, 0);
  for (int32_t bone = 0; bone < static_cast<int32_t>(kSkeleton.size()); ++bone) EXPECT_FLOAT_EQ(all.WeightOf(bone), 0.5f);
  const CompoundGrimaceItem& eyes = dead.items[1];
  EXPECT_EQ(eyes.grimace, 1);
  struct Case {
    int32_t bone;
    float weight;
  };
  // l_eye by its upper-case name; jaw under the least weight; nose is not a
  // bone; the odd "r_eye" has no weight.
  for (const Case c : {Case{0, 0.0f}, Case{1, 0.8f}, Case{2, 0.0f}, Case{3, 0.0f}}) {
    SCOPED_TRACE(c.bone);
    EXPECT_FLOAT_EQ(eyes.WeightOf(c.bone), c.weight);
  }
  // Pairs that are passed over leave no entry at all: of the names in the mask only "L_Eye" with
  // 0.8 is stored, and WeightOf answers zero for a bone without an entry.
  EXPECT_EQ(eyes.weights.size(), 1u);
}

TEST_F(HeadTypeTest, AHeadWithoutSkeletonGetsNoGrimacesAndTheBankSharesTypes) {
  const Ref<HeadType> type = TheHeadTypeBank().Get(RString("FacedHead"));
  type->OnShapeLoaded(nullptr);
  EXPECT_TRUE(type->Grimaces().empty());
  EXPECT_EQ(type->StateGrimace(GrimaceState::Neutral), -1);
  EXPECT_EQ(TheHeadTypeBank().Get(RString("FacedHead")).Get(), type.Get());
  // The list is already empty at this point, so the bones are given once more to let the unload
  // have something to clear.
  type->OnShapeLoaded(&kSkeleton);
  type->OnShapeUnloaded();
  EXPECT_TRUE(type->Grimaces().empty());
}

TEST_F(HeadTypeTest, GrimaceListsAndMasksAreCapped) {
  std::string grimaces;
  // Together with "First" and "Mix" this makes six classes more than the cap. Those two stand
  // first in the text, so they are among the ones kept.
  for (int i = 0; i < HeadType::kMaxGrimaces + 4; ++i) {
    grimaces += "class G" + std::to_string(i) + " { type = \"rtm\"; anim = \"a.rtm\"; };";
  }
  std::string mask = "\"head\", 1";
  // The filler names are not bones of the skeleton, yet they use up the cap: "head" is the first
  // name and is weighed, while "jaw" comes after all the fillers and is never reached.
  for (int i = 0; i < HeadType::kMaxMaskBones + 4; ++i) mask += ", \"b" + std::to_string(i) + "\", 1";
  mask += ", \"jaw\", 1";
  entities_test::ParseConfig(global_.Config(),
                             "class CfgHeads { class Many { model = \"m.p3d\"; class Grimaces { class First { type = \"rtm\"; "
                             "anim = \"a.rtm\"; }; class Mix { type = \"compound\"; class Items { class First { mask[] = {" +
                                 mask + "}; }; }; }; " + grimaces + " }; }; };");
  const Ref<HeadType> type = TheHeadTypeBank().Get(RString("Many"));
  type->OnShapeLoaded(&kSkeleton);
  EXPECT_EQ(type->Grimaces().size(), static_cast<size_t>(HeadType::kMaxGrimaces));
  EXPECT_TRUE(Reported(vorn::test::Slot::LstF, "Error: Head Many has more than 256 grimaces"));
  const CompoundGrimaceItem& item = type->Grimaces()[1].items.at(0);
  EXPECT_FLOAT_EQ(item.WeightOf(0), 1.0f);
  EXPECT_FLOAT_EQ(item.WeightOf(3), 0.0f) << "a bone past the cap is ignored";
  EXPECT_TRUE(Reported(vorn::test::Slot::LstF, "masks more than 256 bones"));
}

TEST_F(HeadTypeTest, EyePointsComeFromTheMemoryLevelAndAMissingOneIsZero) {
  const Ref<HeadType> type = Faced();
  // The type asks this function for each point by name. Only two names are answered here, and the
  // points that get no value must end up as zero vectors.
  type->OnMemoryLevelLoaded([](const char* name) -> std::optional<Vector3> {
    if (std::string_view(name) == "l_eye_center") return Vector3(0.03f, 1.6f, 0.1f);
    if (std::string_view(name) == "r_pupila_center") return Vector3(-0.03f, 1.6f, 0.11f);
    return std::nullopt;
  });
  EXPECT_FLOAT_EQ(type->leftEyeCenter.x, 0.03f);
  EXPECT_FLOAT_EQ(type->rightPupilCenter.z, 0.11f);
  EXPECT_FLOAT_EQ(type->rightEyeCenter.y, 0.0f);
  EXPECT_FLOAT_EQ(type->leftPupilCenter.x, 0.0f);
}

TEST_F(HeadTypeTest, AHeadOnAnotherSkeletonThanItsBodyIsTold) {
  EXPECT_TRUE(HeadSkeletonMatchesBody(RString("heads\\a.p3d"), "ManSkeleton", RString("body.p3d"), "manskeleton"));
  // This has to be checked before the mismatch below, because the line reported there would be
  // found by the same search.
  EXPECT_FALSE(Reported(vorn::test::Slot::LstF, "Skeleton of the head"));
  EXPECT_FALSE(HeadSkeletonMatchesBody(RString("heads\\a.p3d"), "BeastSkeleton", RString("body.p3d"), "ManSkeleton"));
  EXPECT_TRUE(Reported(vorn::test::Slot::LstF,
                       "Error: Skeleton of the head heads\\a.p3d doesn't match the skeleton of the corresponding body body.p3d"));
}

}  // namespace
}  // namespace head_type_test
