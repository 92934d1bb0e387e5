// What the human type reads of its configuration class: the graph binding,
// the command tunings with their defaults, the bone attachments and the
// table of items in hands with its index.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <numbers>
#include <random>
#include <string>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_file.h"
#include "game/characters/human/human_item_behaviour.h"
#include "game/characters/human/human_type.h"
#include "tests/animation/animation_test_log.h"
#include "tests/game/characters/animphys/anim_phys_test_scene.h"

namespace human_type_test {
namespace {

class HumanTypeConfigTest : public ::testing::Test {
 protected:
  // The class "Human" of the text, read.
  void Read(const std::string& body) {
    // Base carries a VornPlayer with a look-at speed of 5. A body without a VornPlayer inherits
    // it, while a body with one hides all of it, since classes are not merged member by member
    // here.
    const std::string text = "class Base { class VornPlayer { class CommandLookAt { HeadDirFilterSpeed = 5; }; }; };\n"
                             "class Human: Base {\n" + body + "\n};\n";
    // The stream is given a pointer and a length into the text, which stays alive until the parse
    // is over.
    auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
    QIPreprocessedStream in(std::move(memory));
    ASSERT_EQ(file_.ParseStream(in), LSOK) << text;
    const ParamEntryPtr human = file_.FindEntry("Human");
    ASSERT_TRUE(human);
    // The parsed file is a member of the fixture, so the entries outlive this call for as long as
    // the configuration does.
    config_.Read(*human);
  }

  zrn::animation_test::LogLines log_;
  ParamFile file_;
  HumanTypeConfig config_;
};

// One value is given and the rest must come from defaults. The default sprint angle of 0.80285 is
// 46 degrees in radians: 46 times pi over 180.
TEST_F(HumanTypeConfigTest, TheMoveTuningDefaultsWithTheSprintAngleInRadians) {
  Read("class VornPlayer { class CommandMoveDir { DirFilterSpeed = 4; }; };");
  ASSERT_TRUE(config_.MoveDir().has_value());
  EXPECT_FLOAT_EQ(config_.MoveDir()->runSpringTimeout, 0.1f);
  EXPECT_FLOAT_EQ(config_.MoveDir()->runSpringMaxChange, 3.0f);
  EXPECT_FLOAT_EQ(config_.MoveDir()->dirFilterTimeout, 0.1f);
  EXPECT_FLOAT_EQ(config_.MoveDir()->dirFilterSpeed, 4.0f);
  EXPECT_NEAR(config_.MoveDir()->maxSprintAngle, 0.80285f, 1e-5f);
  EXPECT_FALSE(config_.LookAt().has_value()) << "the class's own VornPlayer hides the base's";
  EXPECT_EQ(config_.AgentType(), nullptr);
}

// The 90 in the text is read as degrees and stored as pi / 2. The empty CommandLookAt still counts
// as present, so it yields a tuning made of defaults, where a missing class yields no tuning at
// all.
TEST_F(HumanTypeConfigTest, TheLookAtTuningAndAnAngleGivenInDegrees) {
  Read("class VornPlayer { class CommandMoveDir { MaxSprintAngle = 90; }; class CommandLookAt {}; };");
  EXPECT_NEAR(config_.MoveDir()->maxSprintAngle, std::numbers::pi_v<float> / 2.0f, 1e-6f);
  ASSERT_TRUE(config_.LookAt().has_value());
  EXPECT_FLOAT_EQ(config_.LookAt()->headDirFilterTimeout, 0.2f);
  EXPECT_FLOAT_EQ(config_.LookAt()->headDirFilterSpeed, std::numbers::pi_v<float>);
}

// The speed of 5 can only come from Base, and Base has no CommandMoveDir, so that tuning stays
// empty instead of taking defaults.
TEST_F(HumanTypeConfigTest, AnInheritedVornPlayerClassIsRead) {
  Read("");
  ASSERT_TRUE(config_.LookAt().has_value());
  EXPECT_FLOAT_EQ(config_.LookAt()->headDirFilterSpeed, 5.0f);
  EXPECT_FALSE(config_.MoveDir().has_value());
}

TEST_F(HumanTypeConfigTest, AttachmentsPairInOrderAndUnevenArraysAddNone) {
  Read("class VornPlayer { class P3DAttachments { P3DProxies[] = {\"hand\", \"back\"}; "
       "BoneNames[] = {\"RightHand\", \"Spine3\"}; }; };");
  ASSERT_EQ(config_.Attachments().size(), 2u);
  EXPECT_EQ(config_.Attachments()[1].proxyBone, "back");
  EXPECT_EQ(config_.Attachments()[1].graphBone, "Spine3");
  // A fresh configuration is used because config_ already holds two attachments, which would hide
  // whether the uneven arrays added any.
  HumanTypeConfig uneven;
  ParamFile file;
  const std::string text = "class H { class VornPlayer { class P3DAttachments { P3DProxies[] = {\"a\"}; "
                           "BoneNames[] = {\"b\", \"c\"}; }; }; };";
  QIPreprocessedStream in(std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size())));
  ASSERT_EQ(file.ParseStream(in), LSOK);
  uneven.Read(*file.FindEntry("H"));
  // One proxy against two bone names: the arrays are refused as a whole, and the first pair is not
  // saved although both of its names exist. The refusal is logged.
  EXPECT_TRUE(uneven.Attachments().empty());
  const zrn::animation_test::LoggedLine* const line = log_.Find(
      "VornPlayer cfg error: P3D Bone Attachments (P3DAttachments[], P3DProxies[] fields missing/not a same size");
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->level, 4u);
  EXPECT_EQ(line->channel, 1u);
}

// The array is flat, a class name followed by its instance, so six strings make three entries. The
// second "Rifle" is stored too, but the search by name returns the first, hence "rifle.asi".
TEST_F(HumanTypeConfigTest, TheItemTableTakesPairsAndAnOddArrayFails) {
  Read("itemClassToAnimInstance[] = {\"Rifle\", \"rifle.asi\", \"Pistol\", \"pistol.asi\", \"Rifle\", \"other.asi\"};");
  const HumanItemBehaviourTable& items = config_.Items();
  ASSERT_EQ(items.Entries().size(), 3u) << "the second entry of a class still takes its place";
  ASSERT_NE(items.FindClass("Rifle"), nullptr);
  EXPECT_EQ(items.FindClass("Rifle")->animInstance, "rifle.asi");
  // The array gives only a name and an instance, so the stance mask shows the default behaviour of
  // an entry.
  EXPECT_EQ(items.FindClass("Pistol")->behaviour.m_iStanceMask, 255);
  EXPECT_EQ(items.FindClass("rifle"), nullptr) << "class names compare in exact case";
  // Nothing has been logged up to here, so the single line counted at the end belongs to the odd
  // array.
  EXPECT_EQ(log_.Count("error parsing"), 0u);

  HumanTypeConfig odd;
  ParamFile file;
  const std::string text = "class H { itemClassToAnimInstance[] = {\"Rifle\", \"rifle.asi\", \"Pistol\"}; };";
  QIPreprocessedStream in(std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size())));
  ASSERT_EQ(file.ParseStream(in), LSOK);
  odd.Read(*file.FindEntry("H"));
  // Three strings leave "Pistol" without an instance. The complete "Rifle" pair before it is
  // discarded as well, so a faulty table is never half loaded.
  EXPECT_TRUE(odd.Items().Entries().empty());
  EXPECT_EQ(log_.Count("VornPlayer cfg error: error parsing itemClassToAnimInstance table"), 1u);
}

TEST(HumanItemBehaviourTableTest, TheNearestListedClassOrTheDefault) {
  HumanItemBehaviourTable table;
  HumanItemBehaviorCfg rifle;
  rifle.m_iStanceMask = 3;
  table.Add("RifleCore", "rifle.asi", rifle);
  HumanItemBehaviorCfg fallback;
  fallback.m_iPerItemCameraUserData = 7;
  table.SetDefault("hands.asi", fallback);
  // The names run from the item's own class to its bases, and the first one listed in the table
  // wins. "M4A1" is not listed, so the search goes on to "RifleCore".
  const std::vector<std::string> m4 = {"M4A1", "RifleCore", "Weapon_Base"};
  EXPECT_EQ(table.Find(m4).animInstance, "rifle.asi");
  EXPECT_EQ(table.Find(m4).behaviour.m_iStanceMask, 3);
  const std::vector<std::string> apple = {"Apple", "Edible_Base"};
  EXPECT_EQ(table.Find(apple).animInstance, "hands.asi");
  EXPECT_EQ(table.Find(apple).behaviour.m_iPerItemCameraUserData, 7);
  // The default entry belongs to no class, so its class name is empty; a caller can tell by it
  // that nothing matched.
  EXPECT_EQ(table.Find(apple).itemClass, "");
  table.Reset();
  EXPECT_TRUE(table.Entries().empty());
  EXPECT_EQ(table.Find(m4).animInstance, "hands.asi") << "a reset keeps the default entry";
  // A null instance name is accepted and stored as an empty string.
  table.SetDefault(nullptr, HumanItemBehaviorCfg{});
  EXPECT_EQ(table.Default().animInstance, "");
}

TEST(HumanItemBehaviourIndexTest, AgreesWithAPlainMapOverManyInserts) {
  HumanItemBehaviourIndex index;
  std::map<std::string, int32_t> plain;
  // The fixed seed makes each run insert the same names, so a failure can be repeated.
  std::mt19937 random(266);
  for (int32_t i = 0; i < 600; ++i) {
    std::string name;
    const int length = 1 + static_cast<int>(random() % 6);
    // Bytes above 127 hash as negative values; few letters give duplicates.
    for (int c = 0; c < length; ++c) name.push_back(static_cast<char>(random() % 3 == 0 ? 200 + random() % 40 : 'a' + random() % 4));
    // The map reports whether the name was new, and the index must answer the same. A repeated
    // name is refused and keeps its first position, which the loop over the map checks later.
    const bool fresh = plain.emplace(name, i).second;
    EXPECT_EQ(index.Insert(name, i), fresh) << name;
  }
  EXPECT_EQ(index.Used(), plain.size());
  // At least one slot must remain free, however many names go in.
  EXPECT_LT(index.Used(), index.Size());
  for (const auto& [name, position] : plain) EXPECT_EQ(index.Find(name), position) << name;
  // Nine characters long, while the generated names have at most six, so it cannot have been
  // inserted by chance.
  EXPECT_EQ(index.Find("not there"), -1);
  index.Clear();
  EXPECT_EQ(index.Find(plain.begin()->first), -1);
  EXPECT_EQ(index.Used(), 0u);
}

// Each step multiplies the hash by 37 and adds the next byte, so "ab" gives 97 * 37 + 98 = 3687.
// The byte 0xff counts as -1 and wraps to the largest 32-bit value; taken as unsigned it would
// give 255 and put names into other slots.
TEST(HumanItemBehaviourIndexTest, TheHashTakesBytesAsSigned) {
  EXPECT_EQ(HumanItemClassHash(""), 0u);
  EXPECT_EQ(HumanItemClassHash("a"), 97u);
  EXPECT_EQ(HumanItemClassHash("ab"), 98u + 97u * 37u);
  EXPECT_EQ(HumanItemClassHash("\xff"), 0xFFFFFFFFu);
  HumanItemBehaviourIndex index;
  ASSERT_TRUE(index.Insert("x", 0));
  EXPECT_EQ(index.Size(), 8u) << "the first table has 8 slots";
  // With "x" this makes five entries. That is past half of 8, so the table has grown, but below
  // half of 16, so it must have grown only once.
  for (int i = 0; i < 4; ++i) index.Insert(std::string(1, static_cast<char>('a' + i)), i + 1);
  EXPECT_EQ(index.Size(), 16u) << "half full, it doubles";
}

TEST(HumanTypeAgentTest, TheGraphBindingLoadsTheAgentType) {
  zrn::animation_test::LogLines log;
  // Not named again below, but it has to be alive while the configurations load the graph and the
  // mesh.
  gamelib::anim_phys_test::AnimPhysSampleScene scene;
  ParamFile file;
  const std::string text = "class H { class ZRNAnimSys { graphName = \"player.agr\"; startNode = \"Player\"; "
                           "defaultInstance = \"Anims/human/player.asi\"; meshObject = \"meshes/figure.xob\"; }; };"
                           "class Broken { class ZRNAnimSys { graphName = \"none.agr\"; }; };";
  QIPreprocessedStream in(std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size())));
  ASSERT_EQ(file.ParseStream(in), LSOK);
  HumanTypeConfig config;
  config.Read(*file.FindEntry("H"));
  ASSERT_NE(config.AgentType(), nullptr);
  EXPECT_TRUE(config.AgentType()->CanMakeAgents());
  EXPECT_EQ(config.AgentType()->MeshObjectName(), "meshes/figure.xob");
  HumanTypeConfig broken;
  broken.Read(*file.FindEntry("Broken"));
  // A binding whose graph cannot be found still produces an agent type, but one that makes no
  // agents. A caller must therefore ask CanMakeAgents and not only test for null, which is what a
  // class without a ZRNAnimSys gives.
  ASSERT_NE(broken.AgentType(), nullptr);
  EXPECT_FALSE(broken.AgentType()->CanMakeAgents());
  EXPECT_EQ(log.Count("AnimPhysAgentType: graph none.agr doesn't exist"), 1u);
}

}  // namespace
}  // namespace human_type_test
