/*
 * Checks how a Landscape finds the record of a static entity by object id, and how
 * GetStaticTargetMinimal makes a target from such a record. Records are pushed straight into the
 * landscape, while the objects they name come from a stand-alone object landscape that counts
 * lookups and cell uses. A record's id leads to the object there, and the resulting target is kept
 * in the record.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/object_id.h"
#include "entities/entity_ai.h"
#include "entities/entity_type_classes.h"
#include "entities/target_minimal.h"
#include "landscape/landscape.h"
#include "models/lod_shape.h"
#include "objects/object_landscape.h"
#include "objects/object_variants.h"
#include "tests/landscape/landscape_fixture.h"
#include "tests/objects/cell_object_landscape.h"
#include "tests/world/report_lines.h"

namespace static_targets_test {
namespace {

int64_t MapId(uint32_t x, uint32_t z, uint32_t index) { return vorn::test::MapObjectIdValue(x, z, index); }

// The static objects by id, counting the cell uses their links take;
// installed over the landscape a test made, which installs itself.
class CellObjects {
 public:
  void Install() { InstallObjectLandscape(&cells); }
  // What was installed is a pointer to a member, so it is replaced by nullptr here, in the
  // destructor's body, while cells still exists.
  ~CellObjects() { InstallObjectLandscape(nullptr); }
  vorn::test::CellObjectLandscape cells;
};

class StaticTargetsTest : public vorn::test::LandscapeFixture {
 protected:
  Landscape& NewLandscapeWithObjects() {
    Landscape& landscape = NewLandscape();
    cells_.Install();
    return landscape;
  }
  // The index of the new record: a later one may move the records.
  size_t AddRecord(Landscape& landscape, int64_t id) {
    landscape._staticEntityRecords.push_back(StaticEntityRecord{id, Ref<EntityType>(), Vector3(1, 2, 3), {}});
    return landscape._staticEntityRecords.size() - 1;
  }
  CellObjects cells_;
  Ref<EntityAIType> aiType_{new EntityAIType(ParamEntryPtr())};
};

TEST_F(StaticTargetsTest, ARecordIsFoundByItsObjectIdAndNoneForAnIdNotListed) {
  Landscape& landscape = NewLandscapeWithObjects();
  AddRecord(landscape, MapId(1, 2, 3));
  AddRecord(landscape, MapId(4, 5, 6));
  StaticEntityRecord* const found = landscape.FindStaticTarget(MapId(4, 5, 6));
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found, &landscape._staticEntityRecords[1]);
  // This id differs from a listed one in its index alone, so x and z matching is not enough.
  EXPECT_EQ(landscape.FindStaticTarget(MapId(4, 5, 7)), nullptr);
  EXPECT_EQ(landscape.FindStaticTarget(0), nullptr);
}

TEST_F(StaticTargetsTest, AnAIEntitysTargetIsMadeOnceKeptInItsRecordAndPinsNoCell) {
  Landscape& landscape = NewLandscapeWithObjects();
  const int64_t id = MapId(7, 8, 9);
  Ref<Object> entity(new EntityAI(nullptr, aiType_.Get(), CreationRecord{0, id}));
  cells_.cells.objects[id] = entity;
  StaticEntityRecord& record = landscape._staticEntityRecords[AddRecord(landscape, id)];

  // The first call looks the object up, uses its cell for that time only and stores the target in
  // the record. The second call must return the same pointer without another lookup, which is why
  // the count is saved in between.
  TargetMinimal* const target = GetStaticTargetMinimal(record);
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(cells_.cells.uses, 0) << "the cell is used only while the object is looked at";
  const int lookups = cells_.cells.lookups;
  EXPECT_EQ(GetStaticTargetMinimal(record), target);
  EXPECT_EQ(cells_.cells.lookups, lookups) << "the cached target asks the landscape nothing";

  // Linked by the id alone: it holds no use of the cell.
  EXPECT_EQ(target->IdExact().Tracker().GetObjectId(), id);
  EXPECT_EQ(target->IdExact().LockCount(), 0);
}

TEST_F(StaticTargetsTest, AnObjectThatIsNoAIEntityGetsNoTargetAndALineNamingItsModelAndGridCell) {
  Landscape& landscape = NewLandscapeWithObjects();
  const int64_t id = MapId(12, 34, 5);
  Ref<LODShape> rock(new LODShape);
  rock->name = "w\\rock";
  cells_.cells.objects[id] = Ref<Object>(new ObjectPlain(rock.Get(), CreationRecord{0, id}));
  // Both records are added before either reference is taken, since the second push_back could
  // leave a reference to the first dangling.
  const size_t presentAt = AddRecord(landscape, id);
  const size_t missingAt = AddRecord(landscape, MapId(3, 4, 1));
  StaticEntityRecord& present = landscape._staticEntityRecords[presentAt];
  StaticEntityRecord& missing = landscape._staticEntityRecords[missingAt];

  const vorn::test::ReportLines report;
  EXPECT_EQ(GetStaticTargetMinimal(present), nullptr);
  EXPECT_EQ(GetStaticTargetMinimal(missing), nullptr);
  EXPECT_EQ(cells_.cells.uses, 0);
  // The cell in each line comes from the record's id, so it is known even for the second record,
  // whose id has no object. Its model name is then empty, which leaves the space before the colon.
  const std::vector<std::string> expected = {"No AI type for object w\\rock: 12,34, property class=''",
                                             "No AI type for object : 3,4, property class=''"};
  EXPECT_EQ(report.Lines(), expected);
}

}  // namespace
}  // namespace static_targets_test
