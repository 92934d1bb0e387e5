/*
 * Drives ReplaceObjects from config text to finished cells: the rules are parsed into the global
 * config, models are registered in the shape bank, objects are created in chosen cells, and after
 * the call those cells are read back. The rules and models have to be in place before the call.
 * The fixture builds the sloped world and holds the models, so a test can tell which model an
 * object has by comparing shape addresses.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "config/global_config.h"
#include "config/param_file.h"
#include "landscape/landscape.h"
#include "models/lod_shape.h"
#include "models/shape_bank.h"
#include "objects/object.h"
#include "tests/landscape/landscape_fixture.h"
#include "tests/landscape/world_parameters_fixture.h"

namespace replace_objects_test {

class ReplaceObjectsTest : public vorn::test::LandscapeFixture {
 protected:
  // The config is global, so rules left in it would carry over into a later test. The model
  // references are dropped before the base fixture is torn down.
  void TearDown() override {
    models_.clear();
    LandscapeFixture::TearDown();
    GlobalConfig().Clear();
  }
  // 8 by 8 cells of 50 m on a slope, so that the terrain height at a cell
  // centre is not the replaced object's.
  Landscape& World(const std::string& rules) {
    GlobalConfig().Clear();
    // The rules sit under the world class Test, which is why every test passes "Test" to
    // ReplaceObjects.
    world_parameters_test::ParseInto(GlobalConfig(),
                                     "class CfgWorlds { class Test { class ReplaceObjects {" + rules + "}; }; };");
    Landscape& landscape = NewLandscape();
    EXPECT_TRUE(landscape.SetDimensions(8, 8, 16, 16, 50));
    for (int z = 0; z < 16; ++z) {
      // Sixteen samples over 8 cells of 50 m lie 25 m apart, so the ground rises 2 m per 25 m
      // along either axis.
      for (int x = 0; x < 16; ++x) landscape.GetScenery().SetHeight(x, z, 2.0f * static_cast<float>(x + z));
    }
    // New ids continue from here. The tests number their own objects below 10, so the first id
    // given out by a replacement is 11.
    landscape._maxWorldObjectId = 10;
    return landscape;
  }
  // The bank's model of the name, with the bounding centre.
  LODShape& Model(const char* name, const Vector3& centre = Vector3()) {
    Ref<LODShape> model(GShapeBank().New(name, 2));
    model->boundingCenter = centre;
    // Holding a reference keeps the shape alive, so the address a test compares with GetShape()
    // stays valid.
    models_.push_back(model);
    return *model;
  }
  static Matrix4 TurnedAt(const Vector3& position) {
    Matrix4 transform;
    transform.SetIdentity();
    // A quarter turn swaps the roles of x and z, so an offset that was not turned with the object
    // shows up on the wrong axis.
    transform.orientation.SetRotationY(1.5707964f);
    transform.position = position;
    return transform;
  }
  static std::vector<Ref<Object>> CellObjects(Landscape& landscape, int x, int z) {
    const ObjectListRef list = landscape.UseObjects(x, z, 0);
    // A cell without a list reads the same as a cell with an empty one.
    return list.IsNull() ? std::vector<Ref<Object>>() : list->Objects();
  }

 private:
  std::vector<Ref<LODShape>> models_;
};

TEST_F(ReplaceObjectsTest, TwoModelsMakeTwoObjectsTheFirstWithTheOldId) {
  // Backslashes are literal in the raw string, so "rep\a.p3d" here is the same name as
  // "rep\\a.p3d" below.
  Landscape& landscape = World(R"(class One { replace = "rep\a.p3d"; with[] = {"rep\b.p3d", "rep\c.p3d"}; };)");
  LODShape& a = Model("rep\\a.p3d");
  LODShape& b = Model("rep\\b.p3d");
  LODShape& c = Model("rep\\c.p3d");
  LODShape& other = Model("rep\\other.p3d");
  // Both 120 and 130 fall in the 100 to 150 m band, which is cell 2.
  const Ref<Object> old = landscape.ObjectCreate(7, "rep\\a.p3d", 2, TurnedAt({120, 5, 130}), 2, 2, false);
  const int64_t oldId = old->GetObjectIdValue();
  landscape.ObjectCreate(8, "rep\\other.p3d", 2, TurnedAt({110, 5, 110}), 2, 2, false);
  ASSERT_EQ(&*old->GetShape(), &a);
  landscape.ReplaceObjects("Test");

  std::vector<Ref<Object>> objects = CellObjects(landscape, 2, 2);
  // The untouched object and the two replacements; the replaced one has left the list.
  ASSERT_EQ(objects.size(), 3u);
  // Looks an object up by its shape's address and gives null if the cell has none. The pointer is
  // good only while the vector holds its references.
  auto of = [&](const LODShape& model) {
    const auto found = std::find_if(objects.begin(), objects.end(),
                                    [&](const Ref<Object>& object) { return object->GetShape() == &model; });
    return found == objects.end() ? nullptr : found->Get();
  };
  ASSERT_NE(of(b), nullptr);
  ASSERT_NE(of(c), nullptr);
  EXPECT_EQ(of(a), nullptr);
  EXPECT_EQ(of(other)->CreationId(), 8);
  EXPECT_EQ(of(b)->CreationId(), 7);
  EXPECT_EQ(of(b)->GetObjectIdValue(), oldId);
  // The first replacement took over id 7, so the second needs a new one: 10 + 1.
  EXPECT_EQ(of(c)->CreationId(), 11);
  EXPECT_EQ(landscape._lastObjectId, 11);
  EXPECT_EQ(of(c)->GetObjectKind(), ObjectKind::Primary);
  // Equal bounding centres: the replaced object's transform exactly.
  EXPECT_EQ(of(b)->GetVisualState().Transform().position, Vector3(120, 5, 130));
  EXPECT_EQ(of(b)->GetVisualState().Transform().orientation.Direction(),
            TurnedAt({}).orientation.Direction());
}

TEST_F(ReplaceObjectsTest, ReplacementsStandAtTheCellCentreOrKeepTheOriginsPoint) {
  Landscape& landscape = World(R"(class Centred { replace = "rep\a.p3d"; with[] = {"rep\b.p3d"}; center = 1; };
                                  class Kept { replace = "rep\d.p3d"; with[] = {"rep\b.p3d"}; };)");
  Model("rep\\a.p3d", Vector3(0, 1, 0));
  Model("rep\\d.p3d", Vector3(1, 1, 0));
  LODShape& b = Model("rep\\b.p3d", Vector3(0, 2, 3));
  // Cell (3, 4) has its centre at (175, 225), well away from the object at (160, 230), so the two
  // possible placements cannot be confused.
  landscape.ObjectCreate(3, "rep\\a.p3d", 2, TurnedAt({160, 9, 230}), 3, 4, false);
  landscape.ObjectCreate(4, "rep\\d.p3d", 2, TurnedAt({210, 9, 60}), 4, 1, false);
  landscape.ReplaceObjects("Test");

  // Turned a quarter about y (+x to +z, +z to -x), the centre (0, 2, 3)
  // points along -x.
  const std::vector<Ref<Object>> centred = CellObjects(landscape, 3, 4);
  ASSERT_EQ(centred.size(), 1u);
  ASSERT_EQ(centred[0]->GetShape(), &b);
  const Vector3 at = centred[0]->GetVisualState().Transform().position;
  EXPECT_NEAR(at.x, 175 - 3, 1e-4);
  // The old height of 9 drops out: the ground under the cell centre counts, plus the 2 m of the
  // new model's bounding centre.
  EXPECT_NEAR(at.y, landscape.SurfaceY(175, 225) + 2, 1e-4);
  EXPECT_NEAR(at.z, 225, 1e-4);

  const std::vector<Ref<Object>> kept = CellObjects(landscape, 4, 1);
  ASSERT_EQ(kept.size(), 1u);
  // The origin stays: the position moves by the turned difference of the
  // centres, (-1, 1, 3) turned: (-3, 1, -1).
  const Vector3 moved = kept[0]->GetVisualState().Transform().position;
  EXPECT_NEAR(moved.x, 210 - 3, 1e-4);
  EXPECT_NEAR(moved.y, 9 + 1, 1e-4);
  EXPECT_NEAR(moved.z, 60 - 1, 1e-4);
}

// Each replaced model has two rules. If the later one counted, the first cell would hold b and the
// second would hold d, so both models are registered although d must not appear.
TEST_F(ReplaceObjectsTest, TheFirstRuleOfAModelAppliesAndAnEmptyListDeletes) {
  Landscape& landscape = World(R"(class Gone { replace = "rep\a.p3d"; with[] = {}; };
                                  class Late { replace = "rep\a.p3d"; with[] = {"rep\b.p3d"}; };
                                  class Swapped { replace = "rep\c.p3d"; with[] = {"rep\b.p3d"}; };
                                  class Ignored { replace = "rep\c.p3d"; with[] = {"rep\d.p3d"}; };)");
  Model("rep\\a.p3d");
  LODShape& b = Model("rep\\b.p3d");
  Model("rep\\c.p3d");
  Model("rep\\d.p3d");
  landscape.ObjectCreate(1, "rep\\a.p3d", 2, TurnedAt({10, 0, 10}), 0, 0, false);
  landscape.ObjectCreate(2, "rep\\c.p3d", 2, TurnedAt({60, 0, 10}), 1, 0, false);
  landscape.ReplaceObjects("Test");
  EXPECT_TRUE(CellObjects(landscape, 0, 0).empty());
  const std::vector<Ref<Object>> swapped = CellObjects(landscape, 1, 0);
  ASSERT_EQ(swapped.size(), 1u);
  EXPECT_EQ(swapped[0]->GetShape(), &b);
}

// A refused name costs only its own entry: b, listed after it, still replaces the object.
TEST_F(ReplaceObjectsTest, ModelsOutsideTheDataRootAreNotOpened) {
  Landscape& landscape = World(R"(class Escape { replace = "rep\a.p3d"; with[] = {"..\..\etc\b.p3d", "rep\b.p3d"}; };
                                  class Out { replace = "\\server\c.p3d"; with[] = {}; };)");
  Model("rep\\a.p3d");
  LODShape& b = Model("rep\\b.p3d");
  landscape.ObjectCreate(1, "rep\\a.p3d", 2, TurnedAt({10, 0, 10}), 0, 0, false);
  // Created after the setup, so the lines found below were written from here on.
  vorn::test::RecordingFrameFunctions recorder;
  landscape.ReplaceObjects("Test");
  const std::vector<Ref<Object>> objects = CellObjects(landscape, 0, 0);
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(objects[0]->GetShape(), &b);
  EXPECT_TRUE(recorder.Contains(vorn::test::Slot::LstF, "model ..\\..\\etc\\b.p3d refused, outside the data root"));
  EXPECT_TRUE(recorder.Contains(vorn::test::Slot::LstF, "refused, outside the data root"));
}

}  // namespace replace_objects_test
