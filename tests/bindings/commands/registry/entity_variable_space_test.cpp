// An entity's script variables in its network record: a script's change
// marks the entity for an update, and the record carries the variables of
// the type's synchronised list, read back into the entity on a receiver.

#include "bindings/commands/handlers/entity_variable_space.h"

#include <gtest/gtest.h>

#include "network/messages/variables_difference.h"
#include "network/messages/variables_record.h"
#include "tests/bindings/commands/registry/world_queries_fixture.h"

namespace vorn::test {
namespace {

class EntityVariableSpaceTest : public WorldQueriesTest {
 protected:
  void SetUp() override {
    WorldQueriesTest::SetUp();
    InstallEntityVariableSpace();
  }
  void TearDown() override {
    InstallNetworkVariableSpaceFinder(nullptr);
    WorldQueriesTest::TearDown();
  }
};

TEST_F(EntityVariableSpaceTest, AScriptsChangeMarksTheEntityForItsGeneralUpdate) {
  const Ref<QueryEntity> chest = PlaceEntity("chest", "Chest", OnGround(210, 100));
  chest->ClearDirty(NMCUpdateGeneric);
  Run("chest setVariable [\"Opened\", 5]");
  EXPECT_NE(chest->DirtyMask() & (1u << NMCUpdateGeneric), 0u);
  EXPECT_EQ(Run("chest getVariable \"opened\"").GetScalar(), 5.0f);
}

TEST_F(EntityVariableSpaceTest, TheRecordCarriesOnlyTheTypesSynchronisedVariables) {
  const Ref<QueryEntity> chest = PlaceEntity("chest", "Chest", OnGround(210, 100));
  Run("chest setVariable [\"Opened\", 5]; chest setVariable [\"secret\", 7]");
  NetworkVariables record;
  CaptureVariables(record, chest.Get());
  ASSERT_EQ(record.variables.Size(), 1);
  EXPECT_EQ(FindVariable(record, "opened").scalar, 5.0f);

  // A type without the list sends none.
  const Ref<QueryEntity> crate = PlaceEntity("crate", "Crate", OnGround(220, 100));
  Run("crate setVariable [\"opened\", 5]");
  CaptureVariables(record, crate.Get());
  EXPECT_EQ(record.variables.Size(), 0);
}

TEST_F(EntityVariableSpaceTest, AReceivedRecordSetsTheEntitysVariables) {
  const Ref<QueryEntity> sender = PlaceEntity("sender", "Chest", OnGround(210, 100));
  const Ref<QueryEntity> receiver = PlaceEntity("receiver", "Chest", OnGround(220, 100));
  Run("sender setVariable [\"opened\", [1, \"two\"]]");
  NetworkVariables record;
  CaptureVariables(record, sender.Get());
  ApplyVariables(record, *receiver, RemoteVariableReadOptions());
  const GameValue received = Run("receiver getVariable \"opened\"");
  ASSERT_EQ(received.GetType(), GameArray);
  ASSERT_EQ(received.GetArray().Size(), 2);
  EXPECT_EQ(received.GetArray()[0].GetScalar(), 1.0f);
  EXPECT_STREQ(received.GetArray()[1].GetString().CStr(), "two");
}

}  // namespace
}  // namespace vorn::test
