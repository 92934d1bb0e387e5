// Choosing a new unit's identity from the configuration: the index and
// weight draws, the face, glasses and voice candidates with their
// fallbacks, the report line of a bad glasses class, and the names.

#include "unitai/unit_identity.h"

#include <gtest/gtest.h>

#include <string>

#include "config/param_file.h"
#include "entities/person.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/support/recording_frame_functions.h"

namespace {

constexpr const char* kConfig =
    "class CfgFaces { class Man { class FaceA { identityTypes[] = {\"White\"}; };"
    "  class FaceB { identityTypes[] = {\"Black\"}; }; class FaceC { identityTypes[] = {\"White\", \"Old\"}; }; }; };"
    "class CfgGlasses { class None { identityTypes[] = {\"White\", 0}; };"
    "  class Odd { identityTypes[] = {\"White\", 1, \"Black\"}; };"
    "  class Specs { identityTypes[] = {\"Old\", 3, \"White\", 5}; }; };"
    "class CfgVoice { class NoScope { identityTypes[] = {\"White\"}; };"
    "  class Hidden { scope = 0; identityTypes[] = {\"White\"}; };"
    "  class Off { scope = 2; disabled = 1; identityTypes[] = {\"White\"}; };"
    "  class Male01 { scope = 2; identityTypes[] = {\"White\"}; }; };"
    "class CfgWorlds { class GenericNames { class Names { class FirstNames { a = \"John\"; b = \"Ann\"; };"
    "  class LastNames { c = \"Smith\"; }; };"
    "  class NoLast { class FirstNames { a = \"John\"; }; class LastNames {}; }; }; };";

IdentityTraits Traits(const char* faceType, const char* names, std::initializer_list<const char*> types) {
  IdentityTraits traits;
  traits.faceType = faceType;
  traits.genericNames = names;
  for (const char* type : types) traits.identityTypes.Add(type);
  return traits;
}

TEST(UnitIdentity, PickRoundsToEvenAndStaysInRange) {
  const std::pair<float, int32_t> cases[] = {{0.0f, 0}, {0.5f, 1}, {1.0f, 2}, {0.3f, 0}, {0.34f, 1}, {0.99f, 2}};
  for (const auto& [r, index] : cases) EXPECT_EQ(PickIndex(3, r), index) << r;
  EXPECT_EQ(PickIndex(1, 1.0f), 0);
}

TEST(UnitIdentity, GlassesWeightsChooseByTheDrawAndFallBackToTheFirst) {
  // A weighs 1 and B 3: A while r × 4 is at most 1.
  EXPECT_EQ(PickWeighted({1.0f, 3.0f}, 0.25f), 0);
  EXPECT_EQ(PickWeighted({1.0f, 3.0f}, 0.26f), 1);
  EXPECT_EQ(PickWeighted({1.0f, 3.0f}, 1.0f), 1);
  EXPECT_EQ(PickWeighted({0.0f, 0.0f}, 0.7f), 0);
  EXPECT_EQ(PickWeighted({}, 0.5f), -1);
}

TEST(UnitIdentity, SeededDrawsDependOnlyOnTheirSeeds) {
  EXPECT_EQ(SeededDraw(0, 1234, 100), SeededDraw(0, 1234, 100));
  const float draw = SeededDraw(7, 99, 102);
  EXPECT_GE(draw, 0.0f);
  EXPECT_LE(draw, 1.0f);
}

class UnitIdentityChoice : public testing::Test {
 protected:
  UnitIdentityChoice() : silenced_(LogsSilenced()) {
    SetLogsSilenced(false);
    entities_test::ParseConfig(config_, kConfig);
  }
  ~UnitIdentityChoice() override { SetLogsSilenced(silenced_); }
  bool Logged(const std::string& fragment) const { return recorder_.Contains(vorn::test::Slot::LstF, fragment); }

  bool silenced_;
  ParamFile config_;
  vorn::test::RecordingFrameFunctions recorder_;
};

TEST_F(UnitIdentityChoice, CandidatesAreTheClassesOfThePersonsIdentityTypes) {
  for (int32_t seed = 0; seed < 40; ++seed) {
    const AIUnitInfo identity = ChooseIdentity(config_, Traits("Man", "Names", {"White"}), seed);
    const std::string face = identity._face.CStr();
    EXPECT_TRUE(face == "FaceA" || face == "FaceC") << face;
    // "None" weighs nothing beside the five of "Specs"; "Odd" is never one.
    EXPECT_STREQ(identity._glasses.CStr(), "Specs");
    EXPECT_STREQ(identity._speaker.CStr(), "Male01");
    const std::string name = identity._name.CStr();
    EXPECT_TRUE(name == "John Smith" || name == "Ann Smith") << name;
    EXPECT_GE(identity._pitch, 0.95f);
    EXPECT_LE(identity._pitch, 1.05f);
  }
  EXPECT_TRUE(Logged("Odd.identityTypes[] - even number of items expected (pairs [name, weight])"));
}

TEST_F(UnitIdentityChoice, MissingCandidatesFallBack) {
  // No face type, no class of the identity type, no voice, no names.
  const AIUnitInfo none = ChooseIdentity(config_, Traits("", "", {"Martian"}), 5);
  EXPECT_STREQ(none._face.CStr(), "Default");
  EXPECT_STREQ(none._glasses.CStr(), "None");
  EXPECT_STREQ(none._speaker.CStr(), "");
  EXPECT_STREQ(none._name.CStr(), "");
  // Without names the face is drawn with salt 100 and, without a voice,
  // the pitch with salt 102.
  EXPECT_FLOAT_EQ(none._pitch, 0.95f + 0.1f * SeededDraw(0, 5, 102));
  const AIUnitInfo noLast = ChooseIdentity(config_, Traits("Man", "NoLast", {"Black"}), 5);
  EXPECT_STREQ(noLast._name.CStr(), "");
  EXPECT_STREQ(noLast._face.CStr(), "FaceB");
  // A type whose list is empty accepts every class with identity types.
  bool sawB = false;
  for (int32_t seed = 0; seed < 60 && !sawB; ++seed)
    sawB = std::string(ChooseIdentity(config_, Traits("Man", "", {}), seed)._face.CStr()) == "FaceB";
  EXPECT_TRUE(sawB);
}

TEST_F(UnitIdentityChoice, AVoicedIdentityTakesThePitchFromTheNextSalt) {
  const AIUnitInfo identity = ChooseIdentity(config_, Traits("Man", "Names", {"White"}), 77, 3);
  // Names move the salts to 102: face, glasses 103, voice 104, pitch 105.
  EXPECT_FLOAT_EQ(identity._pitch, 0.95f + 0.1f * SeededDraw(3, 77, 105));
}

}  // namespace
