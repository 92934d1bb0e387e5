/*
 * Checks how BindSkin turns a level's bone selections into a bone record for each vertex, a table
 * of the bones in use and a window of that table for each section. A case adds vertices and faces
 * through the fixture, closes them into sections and calls Bind, which writes the gathered weights
 * as named selections before binding, so vertices have to be added first. A record holds a
 * position in the table, and the table gives the skeleton's bone, a path that BoneOf follows.
 * Warnings are read back from the recorded log.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "models/skin_binding.h"
#include "models/source/model_config.h"
#include "modelanim/skeletal/skeleton_source.h"
#include "tests/models/level_builder.h"
#include "tests/models/source/memory_config_files.h"
#include "tests/support/recording_frame_functions.h"

namespace {

using models_test::LevelBuilder;
using models_test::MemoryFiles;
using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

// A skeleton of bones named "b0", "b1", ... with the given parents.
Ref<SkeletonSource> SourceOfParents(const std::vector<int32_t>& parents, bool discrete = false) {
  Ref<SkeletonSource> source = new SkeletonSource(RString("man"));
  source->isDiscrete = discrete ? 1 : 0;
  // A negative parent leaves the bone a root. {-1, 0, -1} gives b0 as a root, b1 under b0 and b2
  // as a second root.
  for (size_t i = 0; i < parents.size(); ++i) {
    SkeletonBone bone;
    InternString(bone.name, ("b" + std::to_string(i)).c_str());
    if (parents[i] >= 0) InternString(bone.parent, ("b" + std::to_string(parents[i])).c_str());
    source->bones.Add(bone);
  }
  return source;
}

// With no parents, no ancestor is involved and a bone's index is all that tells it from the
// others.
Ref<SkeletonSource> FlatSkeleton(int32_t bones) { return SourceOfParents(std::vector<int32_t>(static_cast<size_t>(bones), -1)); }


class SkinBindingTest : public ::testing::Test {
 protected:
  // The builder is tied to the first level. A test that puts a new Shape in level needs a
  // LevelBuilder of its own.
  SkinBindingTest() : builder(*level) { model->name = "man.p3d"; }

  // A vertex weighted to each (bone, weight) given.
  int32_t Vertex(std::initializer_list<std::pair<int32_t, uint8_t>> bones) {
    // The x coordinate counts up, so no two vertices share a position.
    const int32_t vertex = builder.Vertex({static_cast<float>(next_++), 0.0f, 0.0f});
    // Weights are kept by bone until Bind, since a selection lists the points of one bone. A
    // vertex on two bones enters two lists.
    for (const auto& [bone, weight] : bones) members_[bone].push_back({static_cast<int16_t>(vertex), weight});
    return vertex;
  }
  // A triangle of three new vertices, each on one bone of the list.
  void Triangle(int32_t a, int32_t b, int32_t c) {
    const auto u = static_cast<uint16_t>(Vertex({{a, 255}}));
    const auto v = static_cast<uint16_t>(Vertex({{b, 255}}));
    const auto w = static_cast<uint16_t>(Vertex({{c, 255}}));
    builder.Face({u, v, w}, PolyProperties{});
  }
  void Close(uint32_t special = 0) {
    PolyProperties properties;
    properties.special = special;
    // Only faces added since the last Close take the new properties. Earlier sections keep theirs,
    // and a different special value is what starts a new section.
    for (int32_t i = closedFaces_; i < level->FaceCount(); ++i) level->faceProperties[i] = properties;
    closedFaces_ = level->FaceCount();
    builder.Close(properties, true);
  }
  // The bones' selections, then the binding.
  void Bind(const SkeletonSource& source, const ModelConfig* config = nullptr, int32_t maxBones = 55) {
    // The map runs in bone order, so selections are added from the lowest bone up. Each index must
    // exist in the source, which supplies the selection's name.
    for (const auto& [bone, points] : members_) {
      level->AddNamedSel(NamedSelection(source.bones[bone].name.CStr(), points.data(),
                                        static_cast<int32_t>(points.size()), nullptr, 0));
    }
    level->BindSkin(source, false, maxBones, model.Get(), 1.0f, config);
  }
  const VertexBoneRecord& Record(int32_t vertex) const { return level->Data()->boneRecords[vertex]; }
  // The skeleton bone pair i of the vertex names.
  int32_t BoneOf(int32_t vertex, int i = 0) const {
    // Two steps: the record's index is a position in the whole table, not one relative to the
    // section's window, and the table entry there is the skeleton's bone.
    return level->subSkeletonToSkeleton[Record(vertex).IndexAt(i)];
  }
  std::vector<int32_t> Table() const {
    return std::vector<int32_t>(level->subSkeletonToSkeleton.begin(), level->subSkeletonToSkeleton.end());
  }
  int32_t Count(const std::string& fragment, Slot slot = Slot::LstF) const {
    int32_t n = 0;
    // Counts log lines that contain the fragment, so a line with it twice still counts once.
    for (const std::string& text : log.Texts(slot)) n += text.find(fragment) != std::string::npos ? 1 : 0;
    return n;
  }

  const ReportLinesWhileSilenced reported;
  RecordingFrameFunctions log;
  Ref<LODShape> model = new LODShape;
  // Declared before builder because members are initialised in this order and the builder's
  // initialiser dereferences it.
  Ref<Shape> level = new Shape;
  LevelBuilder builder;

 private:
  int32_t next_ = 0;
  int32_t closedFaces_ = 0;
  std::map<int32_t, std::vector<WeightedIndex>> members_;
};

TEST_F(SkinBindingTest, AVertexKeepsItsFourHeaviestBonesWithWeightsSummingTo255) {
  struct Case {
    std::vector<uint8_t> weights;  // of bones 0 to 4
    const char* removed;
    std::vector<int32_t> kept;
  };
  const Case cases[] = {
      // Bone 4 comes first, bone 0's 255 last and pushes out the 50.
      {{255, 200, 150, 100, 50}, "removed b4", {3, 2, 1, 0}},
      // The last one collected is the lightest and is dropped itself.
      {{10, 200, 150, 100, 50}, "removed b0", {4, 3, 2, 1}},
  };
  for (const Case& c : cases) {
    level = new Shape;
    LevelBuilder local(*level);
    log.Clear();
    const auto vertex = static_cast<uint16_t>(local.Vertex({0.0f, 0.0f, 0.0f}));
    // One vertex used three times is enough for a face, so every weight in the case falls on
    // vertex 0.
    local.Face({vertex, vertex, vertex}, PolyProperties{});
    local.Close(PolyProperties{});
    for (int32_t bone = 0; bone < 5; ++bone) {
      const WeightedIndex point{0, c.weights[static_cast<size_t>(bone)]};
      level->AddNamedSel(NamedSelection(("b" + std::to_string(bone)).c_str(), &point, 1, nullptr, 0));
    }
    const Ref<SkeletonSource> source = FlatSkeleton(5);
    AutoArray<VertexBoneList> weights;
    // One list for each vertex of the level, emptied before collecting.
    weights.Resize(1);
    weights[0] = VertexBoneList{};
    level->CollectBoneWeights(*source, weights, model.Get());
    EXPECT_EQ(Count(std::string("too many bones (more than 4) on vertex 0, ") + c.removed), 1) << c.removed;
    ASSERT_EQ(weights[0].count, 4);
    int32_t sum = 0;
    std::vector<int32_t> bones;
    for (int32_t i = 0; i < 4; ++i) {
      sum += weights[0].weights[i];
      bones.push_back(weights[0].bones[i]);
    }
    // Which bones stay matters here and their order does not, so both sides are sorted.
    std::sort(bones.begin(), bones.end());
    std::vector<int32_t> kept = c.kept;
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(bones, kept);
    // The kept weights are scaled after the lightest is dropped: 255 + 200 + 150 + 100 = 705 in
    // the first case and 500 in the second both come down to 255.
    EXPECT_EQ(sum, 255);
    // Collecting weights alone leaves the flag byte at 0. Tests that run the whole binding find 1.
    EXPECT_EQ(level->StoredFlagByte(), 0);
  }
}

TEST_F(SkinBindingTest, WeightsFarFromAWholeAreReportedAndScaled) {
  // 64 + 64 = 128 of 255, reported as 50 percent. The vertex at 255 brings no message.
  const int32_t half = Vertex({{0, 64}, {1, 64}});
  const int32_t whole = Vertex({{0, 255}});
  builder.Face({static_cast<uint16_t>(half), static_cast<uint16_t>(whole), static_cast<uint16_t>(whole)},
               PolyProperties{});
  builder.Close(PolyProperties{});
  const Ref<SkeletonSource> source = FlatSkeleton(2);
  Bind(*source);
  EXPECT_EQ(log.Texts(Slot::LstF),
            std::vector<std::string>{"Warning: man.p3d:Error, vertex: 0, sum of weights is 50, should be 100 "});
  EXPECT_EQ(Record(half).WeightAt(0) + Record(half).WeightAt(1), 255);
  EXPECT_EQ(Record(half).count, 2u);
  EXPECT_EQ(Record(whole).WeightAt(0), 255);
}

TEST_F(SkinBindingTest, NormalisingMakesTheWeightsSumTo255) {
  struct Case {
    std::vector<uint8_t> in;
    std::vector<uint8_t> out;
  };
  // Every weight but the first is scaled by 255 / sum and rounded, and the first takes the rest.
  // For {50, 100, 150} the sum is 300: 100 becomes 85, 150 becomes 127.5 and so 128, and the first
  // gets 255 - 85 - 128 = 42.
  const Case cases[] = {
      {{100}, {255}},
      {{100, 155}, {100, 155}},
      {{64, 64}, {127, 128}},
      {{50, 100, 150}, {42, 85, 128}},
      // The others round up past 255: the first is held at 0.
      {{0, 1, 1}, {0, 128, 128}},
  };
  for (const Case& c : cases) {
    VertexBoneList list;
    // All go in under bone 0. Entries of one bone are not merged, so the list keeps the length of
    // its input.
    for (const uint8_t weight : c.in) list.Add(0, weight);
    NormalizeBoneWeights(list);
    EXPECT_EQ(std::vector<uint8_t>(list.weights, list.weights + list.count), c.out);
  }
  // A sum of zero cannot be scaled. It is reported, and to the error slot instead of the list slot
  // that the other messages use.
  VertexBoneList zero;
  zero.Add(0, 0);
  zero.Add(1, 0);
  NormalizeBoneWeights(zero);
  EXPECT_EQ(log.Texts(Slot::ErrF), std::vector<std::string>{"Sum zero"});
}

TEST_F(SkinBindingTest, ASectionOfTooManyBonesSplitsWhereTheFirstBoneTooManyEnters) {
  // Faces 0 to 59 each of three vertices on bone f.
  for (int32_t f = 0; f < 60; ++f) Triangle(f, f, f);
  Close();
  const Ref<SkeletonSource> source = FlatSkeleton(60);
  Bind(*source);
  ASSERT_EQ(level->Sections().Size(), 2);
  const ShapeSection& first = level->Sections()[0];
  const ShapeSection& second = level->Sections()[1];
  // Faces 0 to 54 use 55 bones, the default limit. Face 55 brings the 56th, so the section is cut
  // in front of it.
  EXPECT_EQ(first.end, level->FaceOffsets()[55]);
  EXPECT_EQ(second.begin, level->FaceOffsets()[55]);
  EXPECT_EQ(first.boneGroup, 0);
  EXPECT_EQ(first.boneGroupEnd, 55);
  // The second window takes the first start that holds it.
  EXPECT_EQ(second.boneGroup, 5);
  // A length and not a position: the window runs from 5 to 59. Read as an end, 55 would leave out
  // bones 55 to 59, the very ones this section uses.
  EXPECT_EQ(second.boneGroupEnd, 55);
  EXPECT_EQ(level->subSkeletonToSkeleton.Size(), 60);
  // Vertices were added three to a face and face f uses bone f, so vertex / 3 is the bone.
  for (int32_t vertex = 0; vertex < level->VertexCount(); ++vertex) EXPECT_EQ(BoneOf(vertex), vertex / 3) << vertex;
  EXPECT_EQ(level->StoredFlagByte(), 1);
}

TEST_F(SkinBindingTest, OverlappingSectionsShareOneWindow) {
  Triangle(0, 1, 1);
  Close(0);
  Triangle(1, 2, 2);
  Close(0x1000);
  const Ref<SkeletonSource> source = FlatSkeleton(3);
  Bind(*source);
  ASSERT_EQ(level->Sections().Size(), 2);
  EXPECT_EQ(Table(), (std::vector<int32_t>{0, 1, 2}));
  // The sections need bones 0, 1 and 1, 2. Together that is three, well within the limit, so one
  // window serves both and bone 1 needs only one place.
  for (const ShapeSection& section : level->Sections()) {
    EXPECT_EQ(section.boneGroup, 0);
    EXPECT_EQ(section.boneGroupEnd, 3);
  }
}

TEST_F(SkinBindingTest, AVertexTwoWindowsSeeDifferentlyIsDuplicatedOnceAndReused) {
  // Section A: bones 0 to 53 and the shared vertex on bone 0 (window 0).
  const auto shared = static_cast<uint16_t>(Vertex({{0, 255}}));
  // 18 triangles cover bones 0 to 53. With bone 54 on the next face the section uses exactly 55
  // bones and fills its window.
  for (int32_t f = 0; f < 18; ++f) Triangle(3 * f, 3 * f + 1, 3 * f + 2);
  builder.Face({shared, shared, static_cast<uint16_t>(Vertex({{54, 255}}))}, PolyProperties{});
  Close(0);
  // Section B: bone 0 with bones 55 to 60 fits no window holding 0 at
  // position 0.
  builder.Face({shared, static_cast<uint16_t>(Vertex({{55, 255}})), static_cast<uint16_t>(Vertex({{56, 255}}))},
               PolyProperties{});
  Triangle(57, 58, 59);
  Triangle(60, 60, 60);
  Close(0x1000);
  // Section C: back in window 0.
  builder.Face({shared, static_cast<uint16_t>(Vertex({{1, 255}})), shared}, PolyProperties{});
  Close(0x2000);
  const int32_t before = level->VertexCount();
  const Ref<SkeletonSource> source = FlatSkeleton(61);
  Bind(*source);
  ASSERT_EQ(level->Sections().Size(), 3);
  EXPECT_EQ(level->Sections()[0].boneGroup, 0);
  EXPECT_NE(level->Sections()[1].boneGroup, 0);
  EXPECT_EQ(level->Sections()[2].boneGroup, 0);
  // Bone 0 needs a second place in the table near bones 55 to 60, but a record holds one position
  // for it. The shared vertex is therefore copied, once, for the window of section B.
  EXPECT_EQ(level->VertexCount(), before + 1);
  // Copies are appended, so the first one has the old vertex count as its index.
  const int32_t copy = before;
  // The shared vertex, the first vertex of triangle 0 and the copy: a duplicated vertex also joins
  // the selections of its original.
  EXPECT_EQ(level->namedSelections[level->FindNamedSel("b0")].Points().Size(), 3);
  // Section B's face takes the copy, section C the original.
  const FaceData& faces = *level->Faces();
  const int32_t bFace = level->Sections()[1].begin;
  const int32_t cFace = level->Sections()[2].begin;
  EXPECT_EQ(faces.VertexAt(bFace, 0), copy);
  EXPECT_EQ(faces.VertexAt(cFace, 0), shared);
  EXPECT_EQ(faces.VertexAt(cFace, 2), shared);
  EXPECT_EQ(BoneOf(shared), 0);
  EXPECT_EQ(BoneOf(copy), 0);
  // Both records lead to bone 0, but through different places in the table.
  EXPECT_NE(Record(shared).IndexAt(0), Record(copy).IndexAt(0));
}

TEST_F(SkinBindingTest, BonesOnlyPointsFollowStillGetAPlace) {
  Triangle(0, 0, 0);
  Close();
  // Added after Close and used by no face, so no section asks for bone 2.
  const int32_t memoryPoint = Vertex({{2, 255}});
  const Ref<SkeletonSource> source = FlatSkeleton(3);
  Bind(*source);
  // Bone 2 is appended behind the sections' bones, and the unused bone 1 gets no place. Position 1
  // therefore means bone 2.
  EXPECT_EQ(Table(), (std::vector<int32_t>{0, 2}));
  EXPECT_EQ(Record(memoryPoint).IndexAt(0), 1);
  EXPECT_EQ(level->VertexSkeletonBone(memoryPoint), 2);
}

TEST_F(SkinBindingTest, ADiscreteSkeletonKeepsAVertexWithTheBoneCollectedFirst) {
  // b1 is b0's child, b2 unrelated; vertices 0 and 1 are in b0 and b1,
  // vertex 2 in b1 and b2 (b2 collected first).
  const int32_t a = Vertex({{0, 255}, {1, 255}});
  const int32_t b = Vertex({{0, 255}, {1, 255}});
  const int32_t c = Vertex({{1, 255}, {2, 255}});
  builder.Face({static_cast<uint16_t>(a), static_cast<uint16_t>(b), static_cast<uint16_t>(c)}, PolyProperties{});
  Close();
  // Sharing with the parent is a warning and sharing with an unrelated bone an error. In both
  // cases the bone collected first stays as the vertex's only one: b1 for the first two vertices,
  // b2 for the third.
  const Ref<SkeletonSource> source = SourceOfParents({-1, 0, -1}, true);
  Bind(*source);
  // Reported once for the run of vertices of one bone.
  EXPECT_EQ(Count("Warning: man.p3d:Error, vertices of bone b1 are shared with parent bone b0"), 1);
  EXPECT_EQ(Count("Error: man.p3d:Error, vertices of bone b2 are shared with bone b1"), 1);
  EXPECT_EQ(BoneOf(a), 1);
  EXPECT_EQ(Record(a).count, 1u);
  EXPECT_EQ(BoneOf(c), 2);
  EXPECT_EQ(level->StoredFlagByte(), 1);
}

TEST_F(SkinBindingTest, UsedBonesAndTheirAncestorsAreListedDepthFirst) {
  // b0 root of b1 and b2; b3 under b1; b4 under b2; b5 a second root.
  const Ref<SkeletonSource> source = SourceOfParents({-1, 0, 0, 1, 2, -1});
  level->subSkeletonToSkeleton.Add(5);
  // The order in the table has no effect on the result: 5 comes before 3 here, yet the list starts
  // from the first root.
  level->subSkeletonToSkeleton.Add(3);
  level->MarkUsedBones(*source);
  // Bone 3 brings in its ancestors 1 and 0, and bone 5 stands alone. Bones 2 and 4 lead to no used
  // bone and stay out.
  EXPECT_EQ(std::vector<int32_t>(level->boneList.begin(), level->boneList.end()), (std::vector<int32_t>{0, 1, 3, 5}));
  // This fits a count of listed roots, 2, followed by the listed children of each bone in the
  // list: one for b0, one for b1, none for b3 and b5. The unused b2 is not counted under b0.
  EXPECT_EQ(std::vector<int32_t>(level->boneTable.begin(), level->boneTable.end()),
            (std::vector<int32_t>{2, 1, 1, 0, 0}));
}

TEST_F(SkinBindingTest, ABoneOutsideTheWindowIsReportedAndLeftNamingTheSkeletonBone) {
  level->skeletonToSubSkeleton.Resize(3);
  // Bone 2 has two places in the table, as a bone needed by two windows would. The range 10 to 64
  // holds neither 4 nor 70, while 0 to 54 holds 4.
  level->skeletonToSubSkeleton[2].Add(4);
  level->skeletonToSubSkeleton[2].Add(70);
  VertexBoneList list;
  list.Add(2, 255);
  const VertexBoneRecord converted = ToSubSkeletonWeights(list, *level, 10, 64);
  EXPECT_EQ(log.Texts(Slot::LstF),
            (std::vector<std::string>{"Bone in range 10 ... 64 not found in subskeleton:", "- 4", "- 70"}));
  EXPECT_EQ(converted.IndexAt(0), 2);
  EXPECT_EQ(ToSubSkeletonWeights(list, *level, 0, 54).IndexAt(0), 4);
}

TEST_F(SkinBindingTest, BonesOfAGroupTravelTogether) {
  Triangle(1, 1, 1);
  Close();
  MemoryFiles files;
  // Names match whatever their case, a name without a bone adds nothing, and the bare "b0" between
  // the groups does not disturb them.
  files.files = {{"man.cfg", "class CfgSkeletons { class man { BoneGroups[] = {{\"B2\", \"b3\", \"nobone\"}, "
                                       "\"b0\", {\"b1\", \"b3\"}}; }; };"}};
  const ModelConfig config("man.p3d", nullptr, files);
  const Ref<SkeletonSource> source = FlatSkeleton(4);
  Bind(*source, &config);
  // b1 brings in b3 from its group. b3 is also in the group of b2, but membership is not followed
  // further, so b2 stays out.
  EXPECT_EQ(Table(), (std::vector<int32_t>{1, 3}));

  // The second round needs a level that is not bound yet. It calls BindSkin itself because Bind
  // would add the b1 points gathered for the first level.
  level = new Shape;
  LevelBuilder local(*level);
  const auto vertex = static_cast<uint16_t>(local.Vertex({0.0f, 0.0f, 0.0f}));
  local.Face({vertex, vertex, vertex}, PolyProperties{});
  local.Close(PolyProperties{});
  const WeightedIndex point{0, 255};
  level->AddNamedSel(NamedSelection("b2", &point, 1, nullptr, 0));
  level->BindSkin(*source, false, 55, model.Get(), 1.0f, &config);
  EXPECT_EQ(Table(), (std::vector<int32_t>{2, 3}));
}

TEST_F(SkinBindingTest, AFaceOfMoreBonesThanAWindowHoldsIsReportedAndKeptAlone) {
  Triangle(0, 1, 2);
  Triangle(3, 4, 5);
  Triangle(6, 7, 8);
  Close();
  const Ref<SkeletonSource> source = FlatSkeleton(9);
  Bind(*source, nullptr, 2);
  // With a limit of 2, all three faces are too large, but the message comes once.
  EXPECT_EQ(Count("a face needs 3 bones, more than the 2 a section can hold"), 1);
  ASSERT_EQ(level->Sections().Size(), 3);
  // Every face got a section of its own, and its vertices still lead to their own bones despite
  // the limit.
  for (int32_t vertex = 0; vertex < 9; ++vertex) EXPECT_EQ(BoneOf(vertex), vertex) << vertex;
}

}  // namespace
