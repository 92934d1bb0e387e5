// The World's exact targets: one per listed entity, handed out when a saved
// reference to a target is resolved, and its target-category table cleared
// with the World.

#include <gtest/gtest.h>

#include <string>

#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "config/param_archive.h"
#include "entities/entity_world.h"
#include "entities/target_minimal.h"
#include "tests/world/test_entity.h"
#include "tests/world/world_fixture.h"
#include "world/world.h"

namespace vorn::test {
namespace {

// Returns the reference as archive text, which the tests search for its keys or feed back through
// LoadRef.
std::string SaveRef(const Target& target) {
  ParamArchiveSave archive(1);
  EXPECT_EQ(target.SaveRef(archive), LSOK);
  QOStrStream out;
  EXPECT_TRUE(archive.SaveStream(out));
  return std::string(out.GetData(), out.GetTotal());
}

// Resolves the text against the current World, as none is passed in, so the entity must already be
// listed there. The check on the parse keeps malformed text from passing as a reference that
// merely resolves to null.
Ref<Target> LoadRef(const std::string& text) {
  QIStrStream in(text.data(), static_cast<int32_t>(text.size()));
  ParamArchiveLoad archive;
  EXPECT_TRUE(archive.LoadStream(in));
  archive.SetPass(1);
  return Target::LoadRef(archive);
}

class WorldTargetsTest : public ::testing::Test {
 protected:
  WorldTargetsTest() : world_(nullptr, false, &seams_.clock) {}

  // Declared before the World, which keeps a pointer to its clock: members are built in this order
  // and destroyed in reverse.
  WorldSeams seams_;
  World world_;
};

TEST_F(WorldTargetsTest, TwoReferencesToOneEntityResolveToItsOneExactTarget) {
  const Ref<TestEntity> entity(new TestEntity(17));
  world_.AddVehicle(*entity);
  TargetMinimal& target = MinimalTargetOf(*entity);
  EXPECT_EQ(&MinimalTargetOf(*entity), &target);
  EXPECT_TRUE(target.IsExact());

  const std::string saved = SaveRef(target);
  EXPECT_NE(saved.find("targetType=\"minimal\""), std::string::npos) << saved;
  EXPECT_NE(saved.find("id=17"), std::string::npos) << saved;
  const Ref<Target> first = LoadRef(saved);
  const Ref<Target> second = LoadRef(saved);
  // Compares addresses: both loads hand out the entity's existing target and not an equal copy.
  EXPECT_EQ(first.Get(), &target);
  EXPECT_EQ(second.Get(), &target);
}

TEST_F(WorldTargetsTest, AReferenceTheWorldCannotResolveIsNull) {
  const Ref<TestEntity> entity(new TestEntity(21));
  world_.AddVehicle(*entity);
  const std::string saved = SaveRef(MinimalTargetOf(*entity));
  struct Case {
    const char* what;
    std::string text;
  };
  // Entity 21 is listed throughout, so the rows with id=21 fail on the kind alone, which is
  // compared with its case. The last row has the right kind and fails on the id alone.
  const Case cases[] = {
      {"no target type (a group)", "id=21;\n"},
      {"another kind", "targetType=\"group\";\nid=21;\n"},
      {"a kind differing in case", "targetType=\"Minimal\";\nid=21;\n"},
      {"no id", "targetType=\"minimal\";\n"},
      {"an id nobody holds", "targetType=\"minimal\";\nid=22;\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(LoadRef(c.text), nullptr) << c.what;

  // Once the entity has left the World its id names nothing.
  entity->SetDelete();
  // The test still holds a Ref, so the entity itself lives on; the reference stops resolving
  // because the World no longer lists it.
  world_.CleanUpDistributed(world_.Vehicles());
  EXPECT_EQ(LoadRef(saved), nullptr);
}

TEST_F(WorldTargetsTest, ATargetOfAGoneEntityIsSavedWithNoId) {
  Ref<TargetMinimal> target;
  {
    // The only lasting Ref to the entity ends with this block. The target outlives it through its
    // own Ref and does not keep the entity alive.
    const Ref<TestEntity> entity(new TestEntity(30));
    target = &MinimalTargetOf(*entity);
  }
  EXPECT_EQ(target->IdExact().Get(), nullptr);
  const std::string saved = SaveRef(*target);
  EXPECT_EQ(saved.find("id="), std::string::npos) << "the default -1 is not written: " << saved;
}

TEST_F(WorldTargetsTest, TheCategoryTableHoldsOnlyTheEmptyCategoryAfterAReset) {
  TargetCategories& table = CurrentEntityWorld().GetTargetCategories();
  // Setting a limit also adds names not yet known: the empty category plus these two makes three.
  table.SetLimit("player", "vehicle", 500.0f);
  ASSERT_EQ(table.Size(), 3);
  world_.Reset();
  EXPECT_EQ(table.Size(), 1);
  EXPECT_STREQ(table.Name(0), "");
  EXPECT_EQ(table.Find("player"), TargetCategories::kNone);
}

}  // namespace
}  // namespace vorn::test
