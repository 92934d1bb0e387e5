/*
 * Checks how a landscape hands out object ids and builds objects from them. The fixture makes a
 * fresh grid of 8 by 8 cells, 50 m a side, for each test and undoes the global state afterwards.
 * The tests go from the bare id calls to the creation calls, then read the grid directly to see
 * that the new object was filed in the expected cell. A static id carries its cell and index and
 * is negative as a signed number, while other ids are plain positive numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "core/object_id.h"
#include "landscape/landscape.h"
#include "landscape/plain_static_object.h"
#include "landscape/static_object_factory.h"
#include "models/shape_bank.h"
#include "objects/object_visual_state.h"
#include "core/diagnostics.h"
#include "src/base_world/base_world.h"
#include "tests/support/recording_frame_functions.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

class ObjectCreateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The log switch is global, so its old value is kept before it is changed and TearDown can put
    // it back for later tests.
    silenced_ = LogsSilenced();
    SetLogsSilenced(false);
    handle_ = CreateLandscape(nullptr, nullptr);
    landscape_ = handle_.get();
    ASSERT_TRUE(landscape_->SetDimensions(8, 8, 8, 8, 50.0f));
  }
  void TearDown() override {
    InstallStaticObjectFactory(nullptr);
    // The world is told to forget the landscape while the pointer is still valid, so this must
    // come before the handle is reset.
    zrn::ForgetWorld(landscape_);
    // The objects give their models back to the bank, whose cache is
    // then emptied.
    handle_.reset();
    GShapeBank().ClearCaches();
    SetLogsSilenced(silenced_);
  }
  bool silenced_ = true;
  LandscapeHandle handle_;
  // Does not own the landscape: it points into handle_ and dangles once that is reset.
  Landscape* landscape_ = nullptr;
};

Matrix4 PlacedAt(const Vector3& position) {
  Matrix4 transform;
  transform.SetIdentity();
  transform.SetTranslation(position);
  return transform;
}

TEST_F(ObjectCreateTest, AStaticIdNamesItsCellAndACollisionStepsTheIndex) {
  const int64_t first = landscape_->MakeStaticObjectId(5, 3, 7);
  const ObjectId id(static_cast<uint64_t>(first));
  EXPECT_LT(first, 0);
  EXPECT_EQ(id.GridX(), 3u);
  EXPECT_EQ(id.GridZ(), 7u);
  EXPECT_EQ(id.Index(), 5u);
  EXPECT_STREQ(id.GetDebugName().CStr(), "Obj-3,7:5");

  // Ids are only taken by filed objects: the same file id again is free.
  EXPECT_EQ(landscape_->MakeStaticObjectId(5, 3, 7), first);
  const Ref<Object> object(new PlainStaticObject(nullptr, {5, first}));
  landscape_->AddObjectToCell(*object, 3, 7, false);
  // Index 5 of cell (3, 7) is now taken, so the same request yields 216, which is 211 further on.
  const int64_t second = landscape_->MakeStaticObjectId(5, 3, 7);
  EXPECT_EQ(ObjectId(static_cast<uint64_t>(second)).Index(), 216u);
  // Another cell is not affected, and the index keeps the low 23 bits.
  EXPECT_EQ(ObjectId(static_cast<uint64_t>(landscape_->MakeStaticObjectId(5, 4, 7))).Index(), 5u);
  // 0x800005 is bit 23 plus 5. Cutting it to 23 bits leaves 5, so the extra bit cannot spill into
  // the grid x stored above the index.
  EXPECT_EQ(ObjectId(static_cast<uint64_t>(landscape_->MakeStaticObjectId(0x800005, 4, 7))).Index(), 5u);
}

TEST_F(ObjectCreateTest, ACellBeyondTheIdRangeIsReportedAndGetsNoStaticId) {
  RecordingFrameFunctions recorder;
  // 0x100000 is 1048576, one past the largest cell number. The answer is then the file id plus
  // one, 9 + 1 = 10, which is positive and so not a static id.
  EXPECT_EQ(landscape_->MakeStaticObjectId(9, 0x100000, 2), 10);
  EXPECT_TRUE(recorder.Contains(Slot::ErrorMessage, "LandGrid reference exceeded the range [1048575, 1048575]"));
}

TEST_F(ObjectCreateTest, ObjectCreateMakesAStaticWorldObjectInTheCell) {
  // The position agrees with the cell passed in: 160 / 50 gives 3 and 210 / 50 gives 4.
  const Ref<Object> object =
      landscape_->ObjectCreate(12, "data\\missing_model.p3d", 2, PlacedAt(Vector3(160, 3, 210)), 3, 4, false);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->GetObjectKind(), ObjectKind::Primary);
  EXPECT_EQ(object->CreationId(), 12);
  const ObjectId id(static_cast<uint64_t>(object->GetObjectIdValue()));
  EXPECT_EQ(id.GridX(), 3u);
  EXPECT_EQ(id.GridZ(), 4u);
  EXPECT_EQ(id.Index(), 12u);
  EXPECT_FLOAT_EQ(object->GetVisualState().Position().y, 3.0f);
  const ObjectListFull* const list = landscape_->_objectGrid.Get(3, 4);
  ASSERT_NE(list, nullptr);
  EXPECT_GE(list->Find(*object), 0);
  EXPECT_EQ(landscape_->GetObject(object->GetObjectIdValue()), object.Get());
}

// Sets a kind other than Primary on purpose, so that the test below can tell whether creation
// overrides what the factory chose.
Ref<Object> MakeRoad(LODShape* shape, int32_t fileId, int64_t objectId) {
  Ref<Object> object(new PlainStaticObject(shape, {fileId, objectId}));
  object->SetKind(ObjectKind::Effect);
  return object;
}

TEST_F(ObjectCreateTest, AClassOfAnotherKindBecomesAPrimaryObjectAndTheWorldObjectFindsItsCell) {
  InstallStaticObjectFactory(&MakeRoad);
  const Ref<Object> object = landscape_->CreateWorldObject(3, "data\\missing_model.p3d", PlacedAt(Vector3(-20, 0, 390)), false);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->GetObjectKind(), ObjectKind::Primary);
  // x = -20 lies before the grid and is held to column 0; z = 390 gives 390 / 50 = 7.8, so row 7.
  EXPECT_EQ(landscape_->GetObjectCell(*object), std::make_pair(0, 7));
}

TEST_F(ObjectCreateTest, AnObjectAtAPositionTakesTheNextIdAndItsHeading) {
  // A known counter makes the numbers predictable: the creation id becomes 41 and the object id is
  // one more, 42.
  landscape_->_lastObjectId = 40;
  const Ref<Object> object = landscape_->CreateObjectAt(120, 5, 80, 90, "data\\missing_model.p3d");
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(landscape_->_lastObjectId, 41);
  EXPECT_EQ(object->CreationId(), 41);
  EXPECT_EQ(object->GetObjectIdValue(), 42);
  // The sign of the heading is left open below: the absolute value accepts a direction along
  // either +x or -x.
  const Matrix4 transform = object->GetVisualState().Transform();
  // A quarter turn about the vertical axis.
  EXPECT_NEAR(std::abs(transform.orientation.Direction().x), 1.0f, 1e-5f);
  // The cell follows from the position: 120 / 50 gives 2 and 80 / 50 gives 1.
  const ObjectListFull* const list = landscape_->_objectGrid.Get(2, 1);
  ASSERT_NE(list, nullptr);
  EXPECT_GE(list->Find(*object), 0);
}

}  // namespace
