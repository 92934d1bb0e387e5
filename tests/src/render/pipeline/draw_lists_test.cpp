// The drawing loop: which items each variant draws, the order of the
// material-class calls, and how instanced items form batches.

#include "src/render/pipeline/draw_lists.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace zrn {
namespace {

// Writes each call as "<class>.<operation>", with the batch size.
class RecordingClass final : public PassClass {
 public:
  // Recorders keep a reference to the caller's vector, so two of them can write into one log and
  // the order of calls across classes shows up.
  RecordingClass(std::vector<std::string>& calls, std::string name)
      : calls_(calls), name_(std::move(name)) {}
  void BeginPass(DrawContext&, uint32_t) override { Note("Begin"); }
  void EndPass(DrawContext&, uint32_t) override { Note("End"); }
  void SetMaterial(DrawContext&, uint32_t, const PipelineMaterial&, const void*) override {
    Note("Material");
  }
  void SetObject(DrawContext&, uint32_t, const PipelineInstance*) override { Note("Object"); }
  void Draw(DrawContext&, uint32_t, const PipelineMaterial&, const MeshDrawRecord&,
            int32_t) override {
    Note("Draw");
  }
  void SetBatch(DrawContext&, uint32_t, const PipelineInstance*, const PipelineMaterial&,
                const MeshDrawRecord&, const void*) override {
    Note("Batch");
  }
  void DrawInstanced(DrawContext&, uint32_t, const MeshDrawRecord&, const PipelineInstance* const*,
                     uint32_t count) override {
    Note("Instanced" + std::to_string(count));
  }

 private:
  void Note(const std::string& what) { calls_.push_back(name_ + "." + what); }
  std::vector<std::string>& calls_;
  std::string name_;
};

// GoogleTest builds a new fixture for each test, so the list, the log and the context's counters
// start fresh there. Within one test they carry over from draw to draw unless cleared.
class DrawListsTest : public ::testing::Test {
 protected:
  // Declared ahead of both recorders, which hold a reference to it, so it is destroyed after them.
  std::vector<std::string> calls_;
  RecordingClass a_{calls_, "A"};
  RecordingClass b_{calls_, "B"};
  // List items and records point into these containers. A deque keeps references to its elements
  // valid when it grows at the end, while a vector could move them and leave the pointers
  // dangling.
  std::deque<PipelineMaterial> materials_;
  std::deque<MeshDrawRecord> records_;
  std::deque<PipelineInstance> instances_;
  MeshItemSet list_;
  DrawContext context_;

  PipelineMaterial& Material(PassClass& passClass, uint32_t flags = 0, uint8_t classFlags = 0) {
    PipelineMaterial& material = materials_.emplace_back();
    material.passClass = &passClass;
    material.flags = flags;
    material.classFlags = classFlags;
    return material;
  }
  MeshDrawRecord& Record(PipelineMaterial& material, uint32_t maxInstances = 1,
                         int32_t sortValue = 0) {
    MeshDrawRecord& record = records_.emplace_back();
    record.material = &material;
    record.maxInstances = maxInstances;
    record.sortValue = sortValue;
    return record;
  }
  const PipelineInstance& Instance(uint32_t batchKey = 0) {
    // The size is read before the element is appended, so the second field counts 0, 1, 2 and so
    // on. Each call gives a distinct object, even for an equal batch key.
    return instances_.emplace_back(PipelineInstance{batchKey, instances_.size(), nullptr});
  }
  void Add(const MeshDrawRecord& record, const PipelineInstance& instance) {
    // Only the addresses are stored, so both arguments must outlive the draw; the deques above see
    // to that.
    list_.Push(MeshItem{&record, &instance, 0});
  }
  void Draw(DrawVariant variant = DrawVariant::kGeneric) {
    DrawItemList(context_, variant, 4, list_, nullptr);
  }
};

TEST_F(DrawListsTest, InstancedItemsFormBatchesOfAtMost1024) {
  // The record allows 2000 instances, more than the 1500 added, so the split must come from the
  // general limit: 1024 first, then 1500 - 1024 = 476.
  MeshDrawRecord& record = Record(Material(a_, PipelineMaterial::kInstanced), 2000);
  for (int i = 0; i < 1500; ++i) Add(record, Instance(7));
  Draw();
  EXPECT_EQ(calls_, (std::vector<std::string>{"A.Begin", "A.Batch", "A.Instanced1024", "A.Batch",
                                              "A.Instanced476", "A.End"}));
  // A batch counts as one draw call, however many instances it holds.
  EXPECT_EQ(context_.drawCalls, 2u);
}

TEST_F(DrawListsTest, ABatchEndsAtAnotherRecordBatchKeyOrItsRecordsMaximum) {
  // Both records share this material, so a change of material cannot be what ends a batch here.
  PipelineMaterial& instanced = Material(a_, PipelineMaterial::kInstanced);
  MeshDrawRecord& small = Record(instanced, 2);
  MeshDrawRecord& other = Record(instanced, 10);
  Add(small, Instance(1));
  Add(small, Instance(1));
  Add(small, Instance(1));  // the maximum of 2 reached
  Add(small, Instance(2));  // another batch key
  Add(other, Instance(2));  // another record
  Draw();
  // The five items give batches of 2, 1, 1 and 1. The last two have equal batch keys and differ
  // only by record.
  EXPECT_EQ(calls_, (std::vector<std::string>{"A.Begin", "A.Batch", "A.Instanced2", "A.Batch",
                                              "A.Instanced1", "A.Batch", "A.Instanced1", "A.Batch",
                                              "A.Instanced1", "A.End"}));
}

TEST_F(DrawListsTest, ANonInstancedItemEndsABatchButNotItsClass) {
  MeshDrawRecord& single = Record(Material(a_));
  MeshDrawRecord& instanced = Record(Material(a_, PipelineMaterial::kInstanced), 100);
  // The same instance and record are used before and after the batch, so the repeated Object and
  // Material calls can only come from the batch in between.
  const PipelineInstance& one = Instance();
  Add(single, one);
  Add(instanced, Instance());
  Add(instanced, Instance());
  Add(single, one);
  Draw();
  EXPECT_EQ(calls_,
            (std::vector<std::string>{"A.Begin", "A.Object", "A.Material", "A.Draw", "A.Batch",
                                      "A.Instanced2", "A.Object", "A.Material", "A.Draw", "A.End"}))
      << "after a batch the object and material are set again, the class is not begun again";
}

TEST_F(DrawListsTest, ClassesObjectsAndMaterialsAreSetOnlyWhenTheyChange) {
  PipelineMaterial& first = Material(a_);
  MeshDrawRecord& record = Record(first, 1, 10);
  // Shares its material with the record above and differs only in sort value, which is enough to
  // have the material set again.
  MeshDrawRecord& resorted = Record(first, 1, 11);
  MeshDrawRecord& ofB = Record(Material(b_));
  const PipelineInstance& one = Instance();
  const PipelineInstance& two = Instance();
  Add(record, one);
  Add(record, one);    // nothing changes: only the draw
  Add(resorted, one);  // the sort value changes: the material again
  Add(record, two);    // the object changes
  Add(ofB, two);       // the class changes: B needs the object too
  Draw();
  EXPECT_EQ(calls_, (std::vector<std::string>{"A.Begin", "A.Object", "A.Material", "A.Draw",
                                              "A.Draw", "A.Material", "A.Draw", "A.Object",
                                              "A.Material", "A.Draw", "A.End", "B.Begin",
                                              "B.Object", "B.Material", "B.Draw", "B.End"}));
  EXPECT_EQ(context_.drawCalls, 5u);
  // Set for the first item, for sort value 11, for the second object (whose record also goes back
  // to sort value 10) and for class B. The repeated item adds a draw but no material change.
  EXPECT_EQ(context_.materialChanges, 4u);
}

TEST_F(DrawListsTest, EachVariantDrawsOnlyItsItemsAndAListOfRejectsCallsNothing) {
  struct Case {
    DrawVariant variant;
    uint32_t flags;
    uint8_t classFlags;
  } const cases[] = {
      {DrawVariant::kLayerDepthTested, 0, PipelineMaterial::kDepthTestedLayer},
      {DrawVariant::kDepthPrePass, PipelineMaterial::kDepthPrePass, 0},
      {DrawVariant::kShadowCaster, PipelineMaterial::kCastsShadows, 0},
  };
  for (const Case& c : cases) {
    // Items of the previous case must go, or its accepted item would still be in the list.
    list_.Clear();
    calls_.clear();
    const PipelineInstance& instance = Instance();
    Add(Record(Material(a_)), instance);
    Add(Record(Material(b_, PipelineMaterial::kInstanced)), instance);
    Draw(c.variant);
    // Not even Begin is expected: a class is begun only once an item of it is accepted.
    EXPECT_TRUE(calls_.empty()) << static_cast<int>(c.variant);
    // Joins the two rejected items, so the calls below also show that those are skipped without
    // ending up in the log.
    Add(Record(Material(b_, c.flags, c.classFlags)), instance);
    Draw(c.variant);
    EXPECT_EQ(calls_,
              (std::vector<std::string>{"B.Begin", "B.Object", "B.Material", "B.Draw", "B.End"}))
        << static_cast<int>(c.variant);
  }
  list_.Clear();
  calls_.clear();
  Add(Record(Material(a_)), Instance());
  Draw(DrawVariant::kLayerMain);
  Draw(DrawVariant::kGeneric);
  // Two draws of one item, with five calls each: Begin, Object, Material, Draw and End.
  EXPECT_EQ(calls_.size(), 10u) << "the main and generic variants draw every item";
}

TEST_F(DrawListsTest, LayerVariantsGrabTheSceneColourForMaterialsThatReadIt) {
  int grabs = 0;
  // The callback gets the address of the local counter as its owner, so the counter must live as
  // long as draws use this context.
  context_.sceneColour = SceneColourGrab{[](void* owner) { ++*static_cast<int*>(owner); }, &grabs};
  constexpr uint32_t kReads = PipelineMaterial::kSceneColourA | PipelineMaterial::kSceneColourB;
  Add(Record(Material(a_, kReads)), Instance());
  Add(Record(Material(a_, PipelineMaterial::kSceneColourA)), Instance());
  struct Case {
    DrawVariant variant;
    // Two items read the scene colour, yet one grab per draw is expected. Neither material has the
    // kDepthTestedLayer class flag, so the depth-tested variant grabs even though it accepts
    // neither item.
    int grabs;
  } const cases[] = {{DrawVariant::kLayerMain, 1},
                     {DrawVariant::kLayerDepthTested, 1},
                     {DrawVariant::kGeneric, 0},
                     {DrawVariant::kDepthPrePass, 0}};
  for (const Case& c : cases) {
    grabs = 0;
    Draw(c.variant);
    EXPECT_EQ(grabs, c.grabs) << static_cast<int>(c.variant);
  }
}

TEST_F(DrawListsTest, OnlyTheContextsRangeIsDrawn) {
  const MeshDrawRecord& record = Record(Material(a_));
  for (int i = 0; i < 5; ++i) Add(record, Instance());
  // Items 3 and 4 of the five remain, as the end is still at its default.
  context_.first = 3;
  Draw();
  EXPECT_EQ(context_.drawCalls, 2u);
  context_.first = 1;
  // The end is exclusive, so only item 1 is drawn. The counter adds up over draws: 2 + 1 = 3.
  context_.end = 2;
  Draw();
  EXPECT_EQ(context_.drawCalls, 3u);
  // A start past the five items, with the largest possible end, must draw nothing and begin no
  // class.
  context_.first = 9;
  context_.end = UINT32_MAX;
  calls_.clear();
  Draw();
  EXPECT_TRUE(calls_.empty());
}

}  // namespace
}  // namespace zrn
