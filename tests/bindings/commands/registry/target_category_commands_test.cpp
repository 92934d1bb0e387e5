// Scripts name a unit's target category and set how far observers of a
// category track others, in the world's category table.

#include "bindings/commands/handlers/target_category_commands.h"

#include <gtest/gtest.h>

#include "entities/entity_world.h"
#include "tests/bindings/commands/registry/armed_unit_fixture.h"

namespace vorn::test {
namespace target_category_commands_test {
namespace {

// The text of a command that answers nothing.
constexpr const char* kNothing = "<null>";

class TargetCategoryCommandsTest : public armed_unit_fixture::ArmedUnitCommandsTest {
 protected:
  static TargetCategories& Table() { return CurrentEntityWorld().GetTargetCategories(); }
  static float LimitOf(const char* observer, const char* target) {
    // Limit takes the target before the observer, the reverse of this helper's own parameters.
    // Exchanging the two would make the one-way checks below read the wrong direction.
    return Table().Limit(Table().Find(target), Table().Find(observer));
  }
};

TEST_F(TargetCategoryCommandsTest, AUnitTakesTheCategoryItsScriptNames) {
  EXPECT_EQ(Text("unit setTargetCategory \"infected\""), kNothing);
  EXPECT_EQ(unit_->TargetCategory(), Table().Find("infected"));
  EXPECT_NE(unit_->TargetCategory(), TargetCategories::kNone);
  EXPECT_EQ(Text("unit setTargetCategory \"\""), kNothing);
  EXPECT_EQ(unit_->TargetCategory(), 0);
  EXPECT_EQ(Text("objNull setTargetCategory \"animal\""), kNothing);
  // Find looks a name up without adding it, so kNone here shows that the command on objNull left
  // the table alone.
  EXPECT_EQ(Table().Find("animal"), TargetCategories::kNone) << "no unit, nothing registered";
}

TEST_F(TargetCategoryCommandsTest, APairSetsHowFarTheFirstTracksTheSecondAndANameSetsAllItTracks) {
  EXPECT_EQ(Text("[\"player\", \"animal\"] setTargetDistanceLimit 500"), kNothing);
  EXPECT_EQ(LimitOf("player", "animal"), 500.0f);
  // A pair works one way: player as observer now has 500 for animal, while animal as observer
  // still has no limit for player.
  EXPECT_EQ(LimitOf("animal", "player"), TargetCategories::kNoLimit);
  EXPECT_EQ(Text("\"animal\" setTargetDistanceLimit 80"), kNothing);
  // A single name is the observer, so 80 holds for its targets, its own category included, and the
  // 500 that player has for animal stays.
  EXPECT_EQ(LimitOf("animal", "player"), 80.0f);
  EXPECT_EQ(LimitOf("animal", "animal"), 80.0f);
  EXPECT_EQ(LimitOf("player", "animal"), 500.0f);
}

TEST_F(TargetCategoryCommandsTest, APairThatIsNotTwoNamesIsAScriptErrorAndSetsNothing) {
  for (const char* script : {"[\"player\"] setTargetDistanceLimit 5", "[\"player\", 2] setTargetDistanceLimit 5",
                             "[\"a\", \"b\", \"c\"] setTargetDistanceLimit 5"}) {
    // The size is taken before each script, so a name registered from an array that is then
    // refused would show as growth.
    const int32_t before = Table().Size();
    EXPECT_NE(Text(script), kNothing) << script;
    EXPECT_EQ(Table().Size(), before) << script;
  }
}

}  // namespace
}  // namespace target_category_commands_test
}  // namespace vorn::test
