// The frame's face budget over the entries whose levels are chosen freely:
// nearer entries keep the base factor, farther ones are scaled towards the
// budget's factor, never below the coarsest levels' cost nor a hundredth.

#include "scene/draw_budget.h"

#include <gtest/gtest.h>

#include <vector>

#include "models/lod_shape.h"
#include "models/shape.h"
#include "scene/sort_object.h"
#include "tests/models/level_builder.h"

namespace draw_budget_test {

Ref<LODShape> ModelOfFaces(const std::vector<int32_t>& faces) {
  Ref<LODShape> model = new LODShape;
  for (size_t i = 0; i < faces.size(); ++i) {
    Ref<Shape> level = new Shape;
    models_test::LevelBuilder build(*level);
    for (int32_t f = 0; f < faces[i]; ++f) build.UpwardTriangle();
    build.Close(models_test::Surface(nullptr));
    model->AddLevel(level.Get(), static_cast<float>(i + 1));
  }
  model->FindSpecialLevels();
  return model;
}

struct Placed {
  float depth;
  float distance;
};

class DrawBudgetTest : public ::testing::Test {
 protected:
  std::vector<SortObject*> Entries(const LODShape& model, const std::vector<Placed>& placed,
                                   float area) {
    std::vector<SortObject*> entries;
    for (const Placed& p : placed) {
      Ref<SortObject> entry = new SortObject;
      entry->shape = const_cast<LODShape*>(&model);
      entry->depth = p.depth;
      entry->distance2 = p.distance * p.distance;
      entry->area = area;
      kept_.push_back(entry);
      entries.push_back(entry.Get());
    }
    return entries;
  }
  // The scales in the order the entries were made.
  std::vector<float> Scales() const {
    std::vector<float> scales;
    for (const Ref<SortObject>& entry : kept_) scales.push_back(entry->lodScale);
    return scales;
  }

 private:
  std::vector<Ref<SortObject>> kept_;
};

void ExpectScales(const std::vector<float>& actual, const std::vector<float>& expected,
                  const char* what) {
  ASSERT_EQ(actual.size(), expected.size()) << what;
  for (size_t i = 0; i < actual.size(); ++i)
    EXPECT_NEAR(actual[i], expected[i], 1e-4f) << what << " entry " << i;
}

TEST_F(DrawBudgetTest, NearerThanTheFirstKeepsScaleOneFartherThanTheLastTakesTheBudgetsFactor) {
  const Ref<LODShape> model = ModelOfFaces({1000, 100});
  // By depth the nearest is at 10 m and the last at 30 m; one entry lies
  // nearer than the first, one farther than the last.
  std::vector<SortObject*> entries =
      Entries(*model, {{1, 10}, {1.5f, 5}, {2, 20}, {2.5f, 50}, {3, 30}}, 10000.0f);
  // 5,000 faces wanted, 1,500 allowed over 50,000 of area: factor 0.03.
  ScaleToFaceBudget(entries, 1500.0f, 0, 0);
  ExpectScales(Scales(), {1.0f, 1.0f, 0.55f, 0.1f, 0.1f}, "budget factor");
  EXPECT_NEAR(entries.back()->area, 1000.0f, 0.1f) << "the area is scaled too";
}

TEST_F(DrawBudgetTest, TheScaleNeverGoesBelowTheCoarsestLevelsCostNorAHundredth) {
  {
    const Ref<LODShape> model = ModelOfFaces({1000, 100});
    std::vector<SortObject*> entries = Entries(*model, {{1, 10}, {2, 30}}, 10000.0f);
    // The coarsest levels cost 200 over 20,000: factor 0.01.
    ScaleToFaceBudget(entries, 100.0f, 0, 0);
    EXPECT_NEAR(entries[0]->lodScale, 1.0f, 1e-6f);
    EXPECT_NEAR(entries[1]->lodScale, 0.01f / 0.3f, 1e-5f) << "minimum cost";
  }
  {
    const Ref<LODShape> model = ModelOfFaces({1000, 1});
    std::vector<SortObject*> entries = Entries(*model, {{1, 10}, {2, 30}}, 100000.0f);
    ScaleToFaceBudget(entries, 0.0f, 0, 0);
    EXPECT_NEAR(entries[0]->lodScale, 1.0f, 1e-6f);
    EXPECT_NEAR(entries[1]->lodScale, 0.01f, 1e-6f);
  }
}

TEST_F(DrawBudgetTest, WithinTheBudgetOrWithFewerThanTwoEntriesNothingIsScaled) {
  const Ref<LODShape> model = ModelOfFaces({1000, 100});
  {
    std::vector<SortObject*> entries = Entries(*model, {{1, 10}, {2, 30}}, 10000.0f);
    ScaleToFaceBudget(entries, 300000.0f, 324, 5000);
    for (const SortObject* entry : entries) EXPECT_EQ(entry->lodScale, 1.0f);
  }
  {
    std::vector<SortObject*> entries = Entries(*model, {{1, 10}}, 10000.0f);
    ScaleToFaceBudget(entries, 10.0f, 0, 0);
    EXPECT_EQ(entries[0]->lodScale, 1.0f);
    EXPECT_EQ(entries[0]->area, 10000.0f);
  }
  {
    // The terrain and the fixed levels leave too little.
    std::vector<SortObject*> entries = Entries(*model, {{1, 10}, {2, 30}}, 10000.0f);
    ScaleToFaceBudget(entries, 300000.0f, 200000, 99000);
    EXPECT_LT(entries[1]->lodScale, 1.0f);
  }
}

}  // namespace draw_budget_test
