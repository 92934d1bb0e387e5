// A character's face from "CfgFaces": its head, material and texture, the
// fall-backs and their lines, a player's own face picture read only from
// that player's folder, the wounded faces of "CfgFaceWounds", and glasses.

#include <cctype>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "core/diagnostics.h"
#include "game/characters/heads/custom_face_folder.h"
#include "game/characters/heads/head_type.h"
#include "game/characters/man/man_head_object.h"
#include "models/animation_context.h"
#include "models/shape.h"
#include "modelanim/skeletal/skeleton.h"
#include "models/lod_shape.h"
#include "tests/entities/entity_support.h"
#include "tests/game/characters/man/man_type_fixture.h"
#include "tests/game/characters/man/test_man.h"
#include "tests/support/temp_dir.h"

namespace man_face_test {
namespace {

// Puts faces on test characters by name and checks the head, material and texture they end up
// with, and the lines reported when a name leads nowhere. The fixture loads character classes
// along with this text, and Make builds a character that already wears the default face of its
// face type. Head and glasses types are shared through banks and count their wearers. A test that
// needs a head model must therefore enter it before making the character, and the fixture empties
// the banks so that no type passes from one test to the next.
constexpr const char* kFaceConfig = R"(
  class CfgFaces {
    class Man {
      class Default { head = "DefaultHead"; material = "faces\default_mat.rvmat"; texture = "faces\default"; };
      class Scarred { head = "ScarredHead"; material = "faces\scar.rvmat"; texture = "faces\scar.paa"; };
      class Plain { head = ""; material = ""; texture = "faces\plain"; };
      class Headless { material = ""; texture = "faces\plain"; };
      class Custom { head = "DefaultHead"; material = ""; texture = "faces\default"; };
    };
    class Woman {};
    class Headed {
      class Default { head = "HeadedHead"; material = ""; texture = "faces\default"; };
      class Beast { head = "BeastHead"; material = ""; texture = "faces\default"; };
      class Bare { head = "ScarredHead"; material = ""; texture = "faces\default"; };
      class Scarred { head = "HeadedHead"; material = "faces\scar.rvmat"; texture = "faces\scar.paa"; };
    };
  };
  class CfgFaceWounds {
    wounds[] = {"faces\scar.paa", "faces\scar_hurt_old", "faces\plain.paa", "faces\plain_hurt",
                "faces\scar.paa", "faces\scar_hurt", "faces\default.paa"};
  };
  class CfgGlasses {
    class None { model = ""; };
    class Round { model = "glasses\round.p3d"; };
  };
  class CfgHeads {
    class ScarredHead { model = ""; };
    class BeastHead { model = "test\beast_head"; };
    class HeadedHead {
      model = "test\head";
      selectionPersonality[] = {"face", "personality"};
      selectionHeadWound = "personality";
      wounds[] = {"structures\data\head_sample_co.paa", "faces\head_hurt", "faces\head_dead"};
      class Grimaces {
        class Neutral { type = "eyes"; eyeMaxAngle = 0.5; eyelidUpStartAngle = 0.1; eyelidUpMaxAngle = 0.6;
                        eyelidDownStartAngle = 0.2; eyelidDownMaxAngle = 0.3; };
        class Dead { type = "compound"; class Items { class Neutral { mask[] = {"Head", 0.5}; }; }; };
      };
    };
  };)";

// The test's player folders below a temporary root.
class TempFaceFolders final : public CustomFaceFolders {
 public:
  // Installs itself as the folders in use and remembers the ones before, which the destructor puts
  // back. The installed pointer is this object, so it has to stay alive for as long as custom
  // faces are being set.
  explicit TempFaceFolders(std::string root) : root_(std::move(root)) { previous_ = InstallCustomFaceFolders(this); }
  ~TempFaceFolders() override { InstallCustomFaceFolders(previous_); }
  // An empty player gets an empty path and not the root, so a character without a player has no
  // folder to read from. Other names go through the same path builder that the custom face test
  // checks directly.
  std::string PlayerFolder(std::string_view playerId) const override {
    return playerId.empty() ? std::string() : PlayerFaceFolderBelow(root_, playerId);
  }
  // Kept tiny so that a file of 65 bytes is already one too large.
  uint64_t MaxFileSize() const override { return 64; }

 private:
  std::string root_;
  const CustomFaceFolders* previous_ = nullptr;
};

class ManFaceTest : public man_type_test::ManTypeTest {
 protected:
  ManFaceTest() {
    // "FacedMan" keeps the face type of its base, whose faces stand under "Man". "Woman" has no
    // faces at all, and only "HeadedMan" has a body model, which lets the tests compare its
    // skeleton with a head's.
    UseMen("class FacedMan: ManBase {}; class FacedWoman: ManBase { faceType = \"Woman\"; };"
           "class HeadedMan: ManBase { model = \"test\\headed_survivor\"; faceType = \"Headed\"; };",
           kFaceConfig);
    TheGlassesTypeBank().Clear();
  }
  // Runs before the base fixture is taken down, so the shared types are released while what the
  // base set up is still there.
  ~ManFaceTest() override {
    TheGlassesTypeBank().Clear();
    TheHeadTypeBank().Clear();
  }

  // The class is found as const, but its moves are filled in by hand before a character is made
  // from it. Repeating this for the same class does no harm, as it sets the same moves again.
  Ref<man_test::TestMan> Make(const char* className = "FacedMan") {
    ManType& type = *const_cast<ManType*>(Man(className));
    type.moveType = TheMovesTypeManBank().Get("TestMoves");
    return man_test::MakeTestMan(type);
  }
  // Gives a string and not a pointer, so that comparing it with a literal compares the text.
  static std::string Texture(const man_test::TestMan& man) { return man.FaceTextureName().CStr(); }
  static std::string Material(const man_test::TestMan& man) { return man.FaceMaterialName().CStr(); }

  const ReportLinesWhileSilenced reported_;
  vorn::test::TempDir folder_;
};

TEST_F(ManFaceTest, ANamedFaceSetsItsHeadMaterialAndTextureAndAnUnknownOneKeepsDefault) {
  struct Case {
    const char* face;
    const char* head;
    const char* material;
    const char* texture;
    const char* line;
  };
  // An unknown name and an empty one both end with the complete default set, but they are told
  // differently. The text names the default texture without an extension, and ".paa" is added on
  // the way.
  const Case cases[] = {
      {"Scarred", "ScarredHead", "faces\\scar.rvmat", "faces\\scar.paa", nullptr},
      {"Nobody", "DefaultHead", "faces\\default_mat.rvmat", "faces\\default.paa",
       "Error: Error during SetFace - class CfgFaces.Man.Nobody not found"},
      {"", "DefaultHead", "faces\\default_mat.rvmat", "faces\\default.paa", "No face for"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.face);
    // A new character for each row, so that a face left over from the row before cannot pass for
    // the result.
    Ref<man_test::TestMan> man = Make();
    man->SetFace(RString(c.face), RString());
    EXPECT_STREQ(man->headTypeName.CStr(), c.head);
    EXPECT_EQ(Material(*man), c.material);
    EXPECT_EQ(Texture(*man), c.texture);
    if (c.line != nullptr) {
      EXPECT_TRUE(Reported(c.line)) << c.line;
    }
  }
  EXPECT_TRUE(Reported("SetFace error: class CfgFaces.Man.Nobody not found")) << "the head's own line";
}

TEST_F(ManFaceTest, AFaceWithoutMaterialClearsItAndAFaceWithoutHeadSaysSo) {
  Ref<man_test::TestMan> man = Make();
  // Gives the character a head and a material first. Without them the next face would have nothing
  // to clear and nothing to keep, and the checks would pass for the wrong reason.
  man->SetFace(RString("Scarred"), RString());
  man->SetFace(RString("Plain"), RString());
  EXPECT_EQ(Material(*man), "") << "an empty material clears the one before";
  EXPECT_EQ(Texture(*man), "faces\\plain.paa");
  EXPECT_STREQ(man->headTypeName.CStr(), "ScarredHead") << "an empty head changes nothing";
  EXPECT_EQ(man->headType.Get(), TheHeadTypeBank().Get(RString("ScarredHead")).Get()) << "the shared head type is worn";
  // This face does name a head, so the name changes, but no class of that name stands under
  // "CfgHeads". The type becomes null instead of staying with the scarred head.
  man->SetFace(RString("Default"), RString());
  EXPECT_STREQ(man->headTypeName.CStr(), "DefaultHead");
  EXPECT_EQ(man->headType.Get(), nullptr) << "a head \"CfgHeads\" lacks has no type";
  EXPECT_FALSE(Reported("CfgHeads")) << "and asking for it warns of nothing";
  // Unlike "Plain", whose head entry is there but empty, this face lacks the entry altogether, and
  // that is what gets a line.
  man->SetFace(RString("Headless"), RString());
  EXPECT_TRUE(Reported("SetFace error: 'head' entry was not found (class CfgFaces.Man.Headless)"));
}

// The head model is the sample's head on the survivor's skeleton, worn by a
// survivor.
TEST_F(ManFaceTest, AWornHeadModelOnTheBodysSkeletonGivesItsTypeGrimacesAndEyesUntilTheLastWearerGoes) {
  // Both models are entered before the character is made, because making it puts on the default
  // face and looks for the head's model at once.
  EnterSurvivorModel("test\\headed_survivor");
  EnterSampleModel("data/sample/models/head_sample.json", "test\\head");
  Ref<man_test::TestMan> first = Make("HeadedMan");
  const Ref<HeadType> type = first->headType;
  ASSERT_TRUE(type) << "the default face's head";
  ASSERT_NE(type->HeadModel(), nullptr);
  // Counts wearers and not references: the test holds a reference of its own, yet the count is 1.
  EXPECT_EQ(type->UseCount(), 1);
  EXPECT_FALSE(Reported("Skeleton of")) << "the head's skeleton is the body's";
  // The head's own complaint, not a stand-in of another layer (those say
  // their line once a process, whichever test comes first).
  EXPECT_FALSE(Reported("Head model")) << "the head model is found";
  // "Dead" is the second grimace class, so its index is 1. The index exists only because the
  // model's skeleton was there to read the grimaces against.
  EXPECT_EQ(type->FindGrimace("dead"), 1) << "grimaces come with the model's skeleton";
  EXPECT_EQ(first->head.DefaultGrimace(), type->StateGrimace(GrimaceState::Neutral)) << "a new face rests";
  EXPECT_EQ(first->head.DefaultGrimace(), 0);
  const CompoundGrimaceItem& masked = type->Grimaces()[1].items.at(0);
  const int32_t headBone = type->HeadModel()->skeleton->FindBoneNoCase("head");
  ASSERT_GE(headBone, 0);
  EXPECT_FLOAT_EQ(masked.WeightOf(headBone), 0.5f) << "the mask names the skeleton's bone, letter case aside";
  // Bone 0 is not the head bone, and since the mask names only "Head", other bones get nothing.
  EXPECT_FLOAT_EQ(masked.WeightOf(0), 0.0f);
  EXPECT_FLOAT_EQ(type->leftEyeCenter.x, 0.035f) << "eye points from the memory level";
  EXPECT_FLOAT_EQ(type->rightPupilCenter.x, -0.035f);
  // The pupil lies 0.015 in front of the eye's centre along z. The difference is compared, so the
  // test does not depend on how far forward the eyes sit in the model.
  EXPECT_NEAR(type->rightPupilCenter.z - type->rightEyeCenter.z, 0.015f, 1e-5f);
  {
    // The inner block ends this character's life, which must bring the count back from 2 to 1
    // without any call to take the face off.
    Ref<man_test::TestMan> second = Make("HeadedMan");
    EXPECT_EQ(second->headType.Get(), type.Get());
    EXPECT_EQ(type->UseCount(), 2);
  }
  EXPECT_EQ(type->UseCount(), 1) << "a character that goes lets go of its head";
  // "Bare" uses a head whose model name is empty. Changing to it takes the last wearer from the
  // first head type, which then lets go of its model and grimaces, although the test's reference
  // keeps the type itself alive.
  first->SetFace(RString("Bare"), RString());
  EXPECT_TRUE(Reported("Error: Head model named '' not present"));
  ASSERT_TRUE(first->headType) << "a head without a model stays bound";
  EXPECT_EQ(type->UseCount(), 0);
  EXPECT_EQ(type->HeadModel(), nullptr) << "the last wearer lets the model go";
  EXPECT_TRUE(type->Grimaces().empty());
}

// The sample head's one box is its "personality" selection, textured with
// the model's own face; the head's wounds replace that texture.
TEST_F(ManFaceTest, AHeadObjectDrawsTheFaceOnThePersonalitySectionAndItsWoundedFormWhereTheHeadIsWounded) {
  EnterSurvivorModel("test\\headed_survivor");
  ASSERT_NE(EnterSampleModel("data/sample/models/head_sample.json", "test\\head"), nullptr);
  Ref<man_test::TestMan> man = Make("HeadedMan");
  // This face keeps the same head as the default one but brings a material and a texture of its
  // own, so a drawn "scar.paa" can only come from the face and not from the model.
  man->SetFace(RString("Scarred"), RString());
  const Ref<HeadType> type = man->headType;
  ASSERT_TRUE(type);
  ASSERT_NE(type->HeadModel(), nullptr);
  ASSERT_NE(type->ModelFaceTexture(), nullptr) << "the personality selection's own texture";
  EXPECT_STREQ(type->ModelFaceTexture()->GetName().CStr(), "structures\\data\\head_sample_co.paa");
  // The head lists "face" and then "personality" as names for the selection. The model has only
  // the second, so the search must go on after the first name fails. The memory level has neither
  // and answers -1.
  ASSERT_GE(type->PersonalitySection().GetSelectionIndex(0), 0) << "found by its alternative name";
  EXPECT_EQ(type->PersonalitySection().GetSelectionIndex(type->HeadModel()->memoryLevel), -1);

  struct Case {
    int32_t wound;
    const char* texture;
  };
  // The last argument of the head object picks the texture: 0 draws the face itself, 1 the first
  // wounded form and 2 the second.
  const Case cases[] = {{0, "faces\\scar.paa"}, {1, "faces\\scar_a.paa"}, {2, "faces\\scar_b.paa"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wound);
    HeadObject::FaceTextures textures;
    // Filled anew on each pass, because the textures are moved into the head object and must not
    // be used again afterwards.
    textures.face = man->face;
    textures.woundedA = LoadTexture("faces\\scar_a.paa");
    textures.woundedB = LoadTexture("faces\\scar_b.paa");
    Ref<HeadObject> head(new HeadObject(type, man->faceMaterial, std::move(textures), c.wound));
    ASSERT_EQ(head->GetShape(), type->HeadModel()) << "drawn with the head type's model";
    EXPECT_TRUE(head->IsAnimated(0, false));
    AnimationContext context;
    head->Animate(context, 0, false, nullptr);
    // The context starts without sections, so the one found here was put in by Animate, with the
    // face's texture and material in place of the model's.
    ASSERT_EQ(context.sections.Size(), 1);
    ASSERT_NE(context.sections[0].texture.Get(), nullptr);
    EXPECT_STREQ(context.sections[0].texture->GetName().CStr(), c.texture);
    ASSERT_NE(context.sections[0].material.Get(), nullptr);
    EXPECT_STREQ(context.sections[0].material->GetName().CStr(), "faces\\scar.rvmat");
  }

  // A wounded head without a wounded face shows the head's own wound.
  HeadObject::FaceTextures plain;
  // Only the face is set and both wounded forms stay null, which makes the head object turn to the
  // wounds of its head type.
  plain.face = man->face;
  Ref<HeadObject> head(new HeadObject(type, Ref<TexMaterial>(), std::move(plain), 1));
  AnimationContext context;
  head->Animate(context, 0, false, nullptr);
  ASSERT_EQ(context.sections.Size(), 1);
  // In the head's wounds the model's own texture "head_sample_co.paa" is followed by
  // "faces\head_hurt", which is the one taken for wound 1. A wound written without an extension
  // gets ".pac", whereas a face gets ".paa".
  EXPECT_STREQ(context.sections[0].texture->GetName().CStr(), "faces\\head_hurt.pac");

  // A head type without its model makes a head object that draws nothing.
  man->SetFace(RString("Bare"), RString());
  Ref<HeadObject> bare = man->CreateHeadObject();
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->GetShape(), nullptr);
  AnimationContext untouched;
  // With no shape there are no sections to change, so the call has to return with the context
  // still empty.
  bare->Animate(untouched, 0, false, nullptr);
  EXPECT_EQ(untouched.sections.Size(), 0);
}

TEST_F(ManFaceTest, AHeadOnAnotherSkeletonThanTheBodyIsReportedAndStaysBound) {
  EnterSurvivorModel("test\\headed_survivor");
  // Enters a house under the name of the beast's head, which gives that head a model whose
  // skeleton is not the body's.
  EnterSampleModel("data/sample/models/house_small.json", "test\\beast_head");
  Ref<man_test::TestMan> man = Make("HeadedMan");
  man->SetFace(RString("Beast"), RString());
  EXPECT_TRUE(Reported("Error: Skeleton of the head test\\beast_head.p3d doesn't match the skeleton of the "
                       "corresponding body test\\headed_survivor.p3d"));
  EXPECT_TRUE(Reported("Error: Skeleton of some head doesn't match the skeleton of the corresponding body"));
  // The mismatch is only told: the head type stays on the character and its model stays loaded.
  ASSERT_TRUE(man->headType);
  EXPECT_NE(man->headType->HeadModel(), nullptr);
}

TEST_F(ManFaceTest, AFaceTypeWithoutDefaultChangesNothing) {
  Ref<man_test::TestMan> man = Make("FacedWoman");
  // "Scarred" does exist under "Man", but only the character's own face type is searched. As the
  // default is missing there, both lines name "Default" and not the face asked for, and the
  // texture stays empty.
  man->SetFace(RString("Scarred"), RString());
  EXPECT_TRUE(Reported("Error: Error during SetFace - class CfgFaces.Woman.Default not found"));
  EXPECT_TRUE(Reported("SetFace error: class CfgFaces.Woman.Default not found"));
  EXPECT_EQ(Texture(*man), "");
}

TEST_F(ManFaceTest, WoundedFacesPairWithTheFaceAndALaterPairWins) {
  struct Case {
    const char* face;
    const char* wounded;
  };
  // "faces\default.paa" is the odd last name: it has no wounded form.
  for (const Case c : {Case{"Scarred", "faces\\scar_hurt.pac"}, Case{"Plain", "faces\\plain_hurt.pac"},
                       Case{"Default", ""}}) {
    SCOPED_TRACE(c.face);
    Ref<man_test::TestMan> man = Make();
    man->SetFace(RString(c.face), RString());
    // A null texture is turned into an empty string, so that a face without a wounded form can be
    // compared in the same table.
    const std::string a = man->woundedFaceA ? man->woundedFaceA->GetName().CStr() : "";
    const std::string b = man->woundedFaceB ? man->woundedFaceB->GetName().CStr() : "";
    EXPECT_EQ(a, c.wounded);
    EXPECT_EQ(b, c.wounded);
  }
}

TEST_F(ManFaceTest, ACustomFaceIsReadOnlyFromThePlayersOwnFolder) {
  // Declared before the characters, so the temporary folders are in use for every SetFace below
  // and the former ones return only when the test ends.
  const TempFaceFolders folders(folder_.Path().string());
  std::string players = (folder_.Path() / "players").string();
  // The texture bank knows its textures by lower-cased names.
  for (char& c : players) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  folder_.Write("players/bob/face.jpg", "jpg");
  // This player has both kinds of picture, which shows that "face.paa" is taken before "face.jpg".
  // The other player has only the second and falls back to it.
  folder_.Write("players/alice/face.paa", "paa");
  folder_.Write("players/alice/face.jpg", "jpg");
  folder_.Write("players/big/face.paa", std::string(65, 'x'));
  // What a player named "../bob" might hope to read.
  struct Case {
    const char* player;
    std::string texture;
    const char* line;
  };
  // "Alice" finds the folder "alice", so the name is put in lower case first. "../bob" is turned
  // into a single folder name that does not exist, and the file of "big" is one byte over the
  // limit. The refused ones get the texture written in the class "Custom".
  const Case cases[] = {
      {"Alice", players + "/alice/face.paa", nullptr},
      {"bob", players + "/bob/face.jpg", nullptr},
      {"../bob", "faces\\default.paa", "SetFace error: custom face texture not found in"},
      {"big", "faces\\default.paa", "SetFace error: custom face texture not found in"},
      {"", "faces\\default.paa", "SetFace error: custom face texture not found in"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.player);
    Ref<man_test::TestMan> man = Make();
    man->SetFace(RString("custom"), RString(c.player));
    EXPECT_EQ(Texture(*man), c.texture);
    if (c.line != nullptr) {
      EXPECT_TRUE(Reported(c.line)) << c.line;
    }
  }
  // Dots and slashes in a name are written as percent codes, so the name stays one folder below
  // "players" and cannot step upwards. The slash already at the end of the root is not doubled.
  EXPECT_EQ(PlayerFaceFolderBelow("/root/", "../bob"), "/root/players/%2e%2e%2fbob/");
}

TEST_F(ManFaceTest, ACustomFaceDoesNotFollowALinkOutOfTheFolder) {
  const TempFaceFolders folders(folder_.Path().string());
  const std::filesystem::path outside = folder_.Write("secret/face.paa", "paa");
  // Making a link does not create the folders above it, so they have to be there first.
  std::filesystem::create_directories(folder_.Path() / "players" / "eve");
  // The target is a small file well under the size limit and the link has the expected name, so
  // being a link that leads elsewhere is the one thing that can make the default appear.
  std::filesystem::create_symlink(outside, folder_.Path() / "players" / "eve" / "face.paa");
  Ref<man_test::TestMan> man = Make();
  man->SetFace(RString("custom"), RString("eve"));
  EXPECT_EQ(Texture(*man), "faces\\default.paa");
}

TEST_F(ManFaceTest, GlassesAreSharedByNameAndAnEmptyNameWearsNone) {
  Ref<man_test::TestMan> first = Make();
  Ref<man_test::TestMan> second = Make();
  first->SetGlasses(RString("Round"));
  second->SetGlasses(RString("Round"));
  ASSERT_TRUE(first->glassesType);
  EXPECT_EQ(first->glassesType.Get(), second->glassesType.Get());
  EXPECT_STREQ(first->glassesType->Model().CStr(), "glasses\\round.p3d");
  // Both characters point to one type, and its count tells how many of them wear it.
  EXPECT_EQ(first->glassesType->UseCount(), 2);
  // An empty name is reported and leads to the class "None", so the character still has a glasses
  // type, one with an empty model name, and the pointer is not null.
  second->SetGlasses(RString());
  EXPECT_TRUE(Reported("No glasses for"));
  EXPECT_STREQ(second->glassesType->Name().CStr(), "None");
  EXPECT_TRUE(second->glassesType->Model().IsEmpty());
  EXPECT_EQ(first->glassesType->UseCount(), 1) << "the glasses taken off lose their wearer";
}

TEST_F(ManFaceTest, AFaceRestoredByNameIsTheNamedTextureAndMaterial) {
  Ref<man_test::TestMan> man = Make();
  // Sets the texture straight from a file name, without looking for a face class, and the material
  // is set in the same way on its own.
  man->SetFaceTextureByName(RString("faces\\scar.paa"));
  man->SetFaceMaterialByName(RString("faces\\scar.rvmat"));
  EXPECT_EQ(Texture(*man), "faces\\scar.paa");
  EXPECT_EQ(Material(*man), "faces\\scar.rvmat");
  // An empty name takes the texture off and does not bring back the default face.
  man->SetFaceTextureByName(RString());
  EXPECT_EQ(Texture(*man), "");
}

}  // namespace
}  // namespace man_face_test
