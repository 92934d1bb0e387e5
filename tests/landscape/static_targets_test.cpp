#include <gtest/gtest.h>

#include <map>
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
#include "tests/world/report_lines.h"

namespace static_targets_test {
namespace {

// The static objects by id, counting the cell uses their links take.
class CellObjects final : public ObjectLandscape {
 public:
  // Installed over the landscape a test made, which installs itself.
  void Install() { InstallObjectLandscape(this); }
  ~CellObjects() override { InstallObjectLandscape(nullptr); }
  void MoveObject(Object&, const Matrix4&) override {}
  void MoveObjectTo(Object&, const Vector3&) override {}
  float ObjectRandom(const Object&, int32_t) const override { return 0.0f; }
  Object* GetObject(int64_t id) override {
    ++lookups;
    const auto found = objects.find(id);
    if (found == objects.end()) return nullptr;
    ++uses;
    return found->second.Get();
  }
  void LinkStaticObject(Object&) override {}
  void AddCellRef(int32_t, int32_t) override { ++uses; }
  void ReleaseCellRef(int32_t, int32_t) override { --uses; }
  bool IsCellInUse(int32_t, int32_t) const override { return uses > 0; }
  bool IsCellReady(int32_t, int32_t, int32_t) override { return true; }

  std::map<int64_t, Ref<Object>> objects;
  int uses = 0;
  int lookups = 0;
};

int64_t MapId(uint32_t x, uint32_t z, uint32_t index) {
  return static_cast<int64_t>(ObjectId::MapObject(x, z, index).Value());
}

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
  EXPECT_EQ(landscape.FindStaticTarget(MapId(4, 5, 7)), nullptr);
  EXPECT_EQ(landscape.FindStaticTarget(0), nullptr);
}

TEST_F(StaticTargetsTest, AnAIEntitysTargetIsMadeOnceKeptInItsRecordAndPinsNoCell) {
  Landscape& landscape = NewLandscapeWithObjects();
  const int64_t id = MapId(7, 8, 9);
  Ref<Object> entity(new EntityAI(nullptr, aiType_.Get(), CreationRecord{0, id}));
  cells_.objects[id] = entity;
  StaticEntityRecord& record = landscape._staticEntityRecords[AddRecord(landscape, id)];

  TargetMinimal* const target = GetStaticTargetMinimal(record);
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(cells_.uses, 0) << "the cell is used only while the object is looked at";
  const int lookups = cells_.lookups;
  EXPECT_EQ(GetStaticTargetMinimal(record), target);
  EXPECT_EQ(cells_.lookups, lookups) << "the cached target asks the landscape nothing";

  // Linked by the id alone: it holds no use of the cell.
  EXPECT_EQ(target->IdExact().Tracker().GetObjectId(), id);
  EXPECT_EQ(target->IdExact().LockCount(), 0);
}

TEST_F(StaticTargetsTest, AnObjectThatIsNoAIEntityGetsNoTargetAndALineNamingItsModelAndGridCell) {
  Landscape& landscape = NewLandscapeWithObjects();
  const int64_t id = MapId(12, 34, 5);
  Ref<LODShape> rock(new LODShape);
  rock->name = "w\\rock";
  cells_.objects[id] = Ref<Object>(new ObjectPlain(rock.Get(), CreationRecord{0, id}));
  const size_t presentAt = AddRecord(landscape, id);
  const size_t missingAt = AddRecord(landscape, MapId(3, 4, 1));
  StaticEntityRecord& present = landscape._staticEntityRecords[presentAt];
  StaticEntityRecord& missing = landscape._staticEntityRecords[missingAt];

  const vorn::test::ReportLines report;
  EXPECT_EQ(GetStaticTargetMinimal(present), nullptr);
  EXPECT_EQ(GetStaticTargetMinimal(missing), nullptr);
  EXPECT_EQ(cells_.uses, 0);
  const std::vector<std::string> expected = {"No AI type for object w\\rock: 12,34, property class=''",
                                             "No AI type for object : 3,4, property class=''"};
  EXPECT_EQ(report.Lines(), expected);
}

}  // namespace
}  // namespace static_targets_test
