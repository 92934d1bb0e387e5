/*
 * Builds small models in memory, writes them as source-form bytes and checks what the loader makes
 * of them: levels kept or dropped, masses, proxies, skinning, animations and the lines it reports.
 * Most tests describe levels, pass them through the fixture's Load and then inspect the loaded
 * model and the recorded log, both of which the fixture owns. Each Load starts a new model, while
 * log lines pile up until the log is cleared. Tests that install a process-wide link or
 * configuration source keep the previous one and put it back, so that later tests see the usual
 * state.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "config/param_file.h"
#include "modelanim/skeletal/skeleton_pivots.h"
#include "modelanim/skeletal/skeleton_source.h"
#include "models/binarized/model_file_range.h"
#include "models/convex_components.h"
#include "models/model_engine_link.h"
#include "models/model_stand_ins.h"
#include "models/resolutions.h"
#include "models/skeletal_level_bones.h"
#include "models/source/level_finish.h"
#include "models/source/model_config.h"
#include "models/vertex_encodings.h"
#include "tests/modelanim/parts/animation_type_text.h"
#include "tests/models/binarized/model_bytes.h"
#include "tests/models/source/memory_config_files.h"
#include "tests/models/source/source_level_fixture.h"

namespace {

using namespace source_test;
using model_builder::SourceContainer;
using model_builder::WriteSourceLevel;
using model_builder::WriteSourceModel;

// A level of n triangles over three points, with properties.
SourceLevel Level(float resolution, int32_t faces = 1,
                  std::vector<std::pair<std::string, std::string>> properties = {}) {
  // Every face uses the same three points, so the face count can be raised to thousands to imitate
  // a detailed level without adding points.
  SourceLevel level = Points(3);
  level.points[2] = {0.0f, 0.0f, 1.0f};
  for (int32_t i = 0; i < faces; ++i) level.faces.push_back(Face({0, 1, 2}));
  level.properties = std::move(properties);
  level.resolution = resolution;
  return level;
}

class SourceModelTest : public ::testing::Test {
 protected:
  // Mode 1 keeps the model where its file has it.
  bool Load(const std::string& bytes, int32_t autoCenterMode = 0) {
    // The assignment drops the fixture's reference to the previous model, so Shape pointers taken
    // from it must be fetched again after each Load.
    loaded = new LODShape;
    // The loader gets the same bytes twice, as a file and as a stream over them. The caller's
    // string outlives the call, so neither view dangles.
    const Ref<QFBankPointer> file = new MemoryFilePointer(bytes.data(), bytes.size(), RString("test.p3d"));
    QIStrStream in(bytes.data(), static_cast<int32_t>(bytes.size()));
    return loaded->LoadSource(in, *file, "test.p3d", false, 55, autoCenterMode);
  }
  // The order of the levels here is the order of the blocks in the container. The container kind
  // is left at the writer's default; tests about other containers build the bytes themselves.
  bool Load(const std::vector<SourceLevel>& levels, int32_t autoCenterMode = 0) {
    std::vector<std::string> blocks;
    for (const SourceLevel& level : levels) blocks.push_back(WriteSourceLevel(level));
    return Load(WriteSourceModel(blocks), autoCenterMode);
  }
  // Listing every resolution in level order lets one comparison check the count, the order and the
  // values, which is how tests see that a level was dropped.
  std::vector<float> Resolutions() const {
    std::vector<float> out;
    for (int32_t i = 0; i < loaded->LevelCount(); ++i) out.push_back(loaded->resolutions[static_cast<size_t>(i)]);
    return out;
  }

  // Members are built in this order and destroyed in reverse, so the model goes first, while the
  // log still exists, and the silencing ends last.
  const ReportLinesWhileSilenced reported;
  RecordingFrameFunctions log;
  Ref<LODShape> loaded;
};

TEST_F(SourceModelTest, ContainersOfVersionOneLoadAndLaterMajorVersionsFail) {
  ASSERT_TRUE(Load({Level(1.0f), Level(2.0f)}));
  EXPECT_EQ(Resolutions(), (std::vector<float>{1.0f, 2.0f}));

  std::string later = WriteSourceModel({WriteSourceLevel(Level(1.0f))});
  // The version sits right after the four letters of the container's tag. The high byte is the
  // major number, so 0x200 is reported as 2.00.
  const int32_t version = 0x200;
  std::memcpy(later.data() + 4, &version, 4);
  EXPECT_FALSE(Load(later));
  EXPECT_EQ(log.Texts(Slot::Warning), std::vector<std::string>{"test.p3d: Unsupported version 2.00"});
  // A failed load still leaves a usable shape behind: one level with resolution 0, not the level
  // whose block followed the refused header.
  ASSERT_EQ(loaded->LevelCount(), 1);
  EXPECT_EQ(loaded->resolutions[0], 0.0f);
}

TEST_F(SourceModelTest, UnversionedContainersTakeNoMasses) {
  SourceLevel geometry = Level(resolution_codes::kGeometry);
  geometry.masses = {1.0f, 2.0f, 3.0f};
  // The same two blocks go into both containers, so the difference between a mass of 0 and one of
  // 6 (1 + 2 + 3) comes from the container alone.
  const std::vector<std::string> blocks = {WriteSourceLevel(Level(1.0f)), WriteSourceLevel(geometry)};
  ASSERT_TRUE(Load(WriteSourceModel(blocks, SourceContainer::NLOD)));
  EXPECT_EQ(Resolutions(), (std::vector<float>{1.0f, resolution_codes::kGeometry}));
  EXPECT_EQ(loaded->mass, 0.0f);
  ASSERT_TRUE(Load(WriteSourceModel(blocks)));
  EXPECT_NEAR(loaded->mass, 6.0f, 1e-4f);
}

TEST_F(SourceModelTest, ALoneLevelBlockIsReadAsTheOldestFormWithAReport) {
  SourceLevelFormat format;
  format.layout = SourceLayout::SP3X;
  SourceLevel geometry = Level(resolution_codes::kGeometry);
  geometry.masses = {1.0f, 2.0f, 3.0f};
  // Only the first block is the model; what follows it is not read.
  ASSERT_TRUE(Load(WriteSourceModel({WriteSourceLevel(geometry, format), WriteSourceLevel(Level(3.0f), format)},
                                    SourceContainer::Oldest)));
  EXPECT_EQ(Resolutions(), std::vector<float>{resolution_codes::kGeometry});
  EXPECT_EQ(loaded->mass, 0.0f);
  EXPECT_TRUE(log.Contains(Slot::LstF, "Warning: preNLOD format in object test.p3d"));
  // The old form is only noted in the log. The load succeeds, so nothing may reach the error
  // message slot.
  EXPECT_TRUE(log.Texts(Slot::ErrorMessage).empty());
}

TEST_F(SourceModelTest, GeometryLevelsAreReadAgainAsTheirKind) {
  SourceLevel geometry = Level(resolution_codes::kGeometry);
  // Both values would survive in a visual level. A geometry level must come back with the plain up
  // normal and a zero u at every vertex, which shows that the block's own normals and coordinates
  // were not kept.
  geometry.normals[1] = {1.0f, 0.0f, 0.0f};
  geometry.faces[0].vertices[1].u = 0.7f;
  ASSERT_TRUE(Load({Level(1.0f), geometry}));
  const Shape* const level = loaded->LevelShape(1);
  ASSERT_NE(level, nullptr);
  for (int32_t v = 0; v < level->VertexCount(); ++v) {
    EXPECT_EQ(UnpackNormal101010(level->Data()->normals[v]), Vector3(0.0f, 1.0f, 0.0f)) << v;
    EXPECT_NEAR(level->Data()->uv0.GetU(v), 0.0f, 1e-5f) << v;
  }
}

TEST_F(SourceModelTest, SourceShadowVolumeLevelsAreDropped) {
  // Whole levels vanish rather than being emptied, so the geometry level moves from index 3 to
  // index 1. Code that uses level indices must look them up after the load.
  ASSERT_TRUE(Load({Level(1.0f), Level(10000.0f), Level(10005.0f), Level(resolution_codes::kGeometry)}));
  EXPECT_EQ(Resolutions(), (std::vector<float>{1.0f, resolution_codes::kGeometry}));
}

TEST_F(SourceModelTest, OtherShadowVolumeLevelsArePreparedForExtrusion) {
  SourceLevel tetrahedron = Points(4);
  tetrahedron.points[2] = {0.0f, 0.0f, 1.0f};
  tetrahedron.points[3] = {0.0f, 1.0f, 0.0f};
  // The four faces close the solid, and each edge is run in opposite directions by its two faces:
  // 0 to 1 in the second face, 1 to 0 in the first. Turning one face round would break that
  // pairing, which the last check relies on.
  for (const auto& face : {std::initializer_list<int32_t>{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}}) {
    tetrahedron.faces.push_back(Face(face));
  }
  tetrahedron.resolution = resolution_codes::kExtraShadowVolumes[0];
  ASSERT_TRUE(Load({Level(1.0f), tetrahedron}));
  ASSERT_EQ(loaded->LevelCount(), 2);
  const Shape& level = *loaded->LevelShape(1);
  // The counts fit three separate vertices for each of the 4 faces (12), and the 4 faces plus two
  // triangles for each of the 6 edges (4 + 12 = 16).
  EXPECT_EQ(level.FaceCount(), 16);
  EXPECT_EQ(level.VertexCount(), 12);
  for (const PolyProperties& face : level.faceProperties) {
    EXPECT_EQ(face.texture, nullptr);
    // The mask lets through just the two bits a prepared face may carry; any other bit left from
    // the source face fails the check.
    EXPECT_EQ(face.special & ~0x10000020u, 0u);
  }
  EXPECT_FALSE(log.Contains(Slot::LstF, "Opposite edge"));
}

TEST_F(SourceModelTest, MapTypesAreNamedWithoutRegardToCase) {
  ASSERT_TRUE(Load({Level(1.0f), Level(resolution_codes::kGeometry, 1, {{"map", "house"}})}));
  EXPECT_EQ(loaded->mapType, 4);
  ASSERT_TRUE(Load({Level(1.0f), Level(resolution_codes::kGeometry, 1, {{"map", "castle"}})}));
  // An unknown name does not fail the load. The model gets type 22 and the name is reported.
  EXPECT_EQ(loaded->mapType, 22);
  EXPECT_TRUE(log.Contains(Slot::LstF, "test.p3d: Unknown map type castle"));
}

TEST_F(SourceModelTest, ExplicitShadowBuffersNeedTheirLevels) {
  ASSERT_TRUE(Load({Level(1.0f), Level(resolution_codes::kGeometry, 1, {{"sbsource", "explicit"}})}));
  // The requested source is kept although the levels it needs are absent; the load succeeds and
  // the problem shows only as a reported line.
  EXPECT_EQ(loaded->shadowBufferSource, 3);
  EXPECT_TRUE(log.Contains(Slot::LstF, "Error: test.p3d: Explicit shadow buffer levels are required"));
}

TEST_F(SourceModelTest, TheShadowLevelIsTheFirstVisualLevelThatIsNotTooDetailed) {
  ASSERT_TRUE(Load({Level(1.0f, 5000), Level(2.0f, 3000), Level(3.0f, 800), Level(resolution_codes::kGeometry)}));
  // The levels with 5000 and 3000 faces are passed over and the one with 800 is taken, so the
  // index is 2 and not that of the least detailed of all levels.
  EXPECT_EQ(loaded->shadowLevel, 2);
  ASSERT_TRUE(Load({Level(1.0f, 5000), Level(2.0f, 2500), Level(resolution_codes::kGeometry)}));
  // With 5000 and 2500 faces no visual level qualifies. The level count, one past the last index,
  // then means that there is no shadow level, and the report names the last candidate, level 1
  // with resolution 2.
  EXPECT_EQ(loaded->shadowLevel, loaded->LevelCount());
  EXPECT_TRUE(log.Contains(Slot::LstF, "Too detailed shadow lod in test.p3d (1:2.000000 : 2500) - shadows disabled"));
  ASSERT_TRUE(Load({Level(1.0f, 1, {{"lodnoshadow", "1"}}), Level(2.0f), Level(resolution_codes::kGeometry)}));
  // Level 0 has a single face, so only its property rules it out; the search goes on to level 1.
  EXPECT_EQ(loaded->shadowLevel, 1);
}

TEST_F(SourceModelTest, UnlitAndShadowOnlyLevelsAreRemoved) {
  // Two different reasons are mixed here: the second level goes because of its property, the third
  // because of its resolution. The ordinary levels around them keep their order.
  ASSERT_TRUE(Load({Level(1.0f), Level(2.0f, 1, {{"notl", "1"}}), Level(20500.0f), Level(3.0f)}));
  EXPECT_EQ(Resolutions(), (std::vector<float>{1.0f, 3.0f}));
}

TEST_F(SourceModelTest, OcclusionPropertiesOverrideTheDefaults) {
  // Six faces would allow occlusion, as the next load shows, so a false result here can only come
  // from the property.
  ASSERT_TRUE(Load({Level(1.0f, 6), Level(resolution_codes::kGeometry, 1, {{"canbeoccluded", "0"}})}));
  EXPECT_FALSE(loaded->canBeOccluded);
  ASSERT_TRUE(Load({Level(1.0f, 6), Level(resolution_codes::kGeometry)}));
  EXPECT_TRUE(loaded->canBeOccluded);
  // One face fewer than before is enough to turn the default off: 6 faces qualify, 5 do not.
  ASSERT_TRUE(Load({Level(1.0f, 5), Level(resolution_codes::kGeometry)}));
  EXPECT_FALSE(loaded->canBeOccluded);
}

// A level with one proxy triangle per name (points 3k to 3k + 2 at
// (0,0,0), (0,0,1), (0,2,0) shifted by k along x).
SourceLevel ProxyLevel(const std::vector<std::string>& names) {
  SourceLevel level;
  for (size_t k = 0; k < names.size(); ++k) {
    const float x = static_cast<float>(k);
    level.points.push_back({x, 0.0f, 0.0f});
    level.points.push_back({x, 0.0f, 1.0f});
    level.points.push_back({x, 2.0f, 0.0f});
  }
  // One normal is added for each point, so the loop runs after all points are in place.
  for (size_t p = 0; p < level.points.size(); ++p) level.normals.push_back({0.0f, 1.0f, 0.0f});
  for (size_t k = 0; k < names.size(); ++k) {
    const auto p = static_cast<int32_t>(3 * k);
    level.faces.push_back(Face({p, p + 1, p + 2}));
  }
  for (size_t k = 0; k < names.size(); ++k) {
    // A selection holds one weight for every point and every face of the whole level, not just for
    // its own. Entry k marks points 3k to 3k + 2 and face k: for k = 1 these are points 3, 4 and 5
    // and face 1.
    model_builder::SourceSelection selection{names[k], std::vector<uint8_t>(level.points.size(), 0),
                                             std::vector<uint8_t>(names.size(), 0)};
    for (size_t p = 3 * k; p < 3 * k + 3; ++p) selection.points[p] = 1;
    selection.faces[k] = 1;
    level.selections.push_back(selection);
  }
  level.resolution = 1.0f;
  return level;
}

TEST_F(SourceModelTest, ProxyTrianglesBecomeProxiesWithTheirNameNumberAndFrame) {
  ASSERT_TRUE(Load({ProxyLevel({"proxy:data\\chair.p3d.01", "proxy:table"})}, 1));
  const Shape* const level = loaded->LevelShape(0);
  ASSERT_EQ(level->proxies.Size(), 2);
  const ProxyObject& chair = *level->proxies[0];
  // The prefix before the colon is cut off and the digits after the last dot become the number, so
  // ".01" gives 1 while ".p3d" stays in the name. A name without a number, like the second one,
  // gets -1.
  EXPECT_STREQ(chair.name.CStr(), "data\\chair.p3d");
  EXPECT_EQ(chair.id, 1);
  EXPECT_EQ(chair.selection, 0);
  EXPECT_GE(chair.section, 0);
  EXPECT_EQ(chair.transform.position, Vector3(0.0f, 0.0f, 0.0f));
  // The triangle's legs run along z with length 1 and along y with length 2. Both unit directions
  // map to themselves, so the transform takes only the directions of the legs and does not scale
  // by their lengths.
  EXPECT_NEAR(chair.transform.TransformDirection({0.0f, 0.0f, 1.0f}).z, 1.0f, 1e-5f);
  EXPECT_NEAR(chair.transform.TransformDirection({0.0f, 1.0f, 0.0f}).y, 1.0f, 1e-5f);
  EXPECT_STREQ(level->proxies[1]->name.CStr(), "table");
  EXPECT_EQ(level->proxies[1]->id, -1);
  EXPECT_NE(level->Sections()[static_cast<size_t>(chair.section)].special & 0x10000000u, 0u);
}

// The vertex's first weight names a sub-skeleton bone; the level's map
// gives the skeleton's.
TEST(VertexSkeletonBoneTest, TheFirstWeightIsMappedThroughTheSubSkeletonTable) {
  Shape level;
  EXPECT_EQ(level.VertexSkeletonBone(0), -1) << "a level without vertex data";
  level.EnsureData();
  level.Resize(6);
  level.subSkeletonToSkeleton.Add(7);
  level.subSkeletonToSkeleton.Add(9);
  // The table holds 7 and 9. Index 1 gives 9 even with two weights, because only the first one
  // counts. A count of 0 gives -1 although the index is valid, and so do index 2, one past the
  // table, and 255.
  const struct {
    uint32_t count;
    uint8_t index;
    int32_t bone;
  } cases[] = {{1, 0, 7}, {2, 1, 9}, {0, 1, -1}, {1, 255, -1}, {1, 2, -1}};
  for (const auto& c : cases) {
    VertexBoneRecord record;
    record.count = c.count;
    record.boneMapIndex = c.index;
    level.Data()->boneRecords.Add(record);
  }
  for (int32_t vertex = 0; vertex < 5; ++vertex) {
    EXPECT_EQ(level.VertexSkeletonBone(vertex), cases[vertex].bone) << vertex;
  }
  // Vertices past the records and negative indices have no weight.
  EXPECT_EQ(level.VertexSkeletonBone(5), -1);
  EXPECT_EQ(level.VertexSkeletonBone(-1), -1);
}

TEST_F(SourceModelTest, ProxiesOfASkinnedModelFollowTheBoneOfTheirFirstPoint) {
  ASSERT_TRUE(Load({ProxyLevel({"proxy:a.1", "proxy:b.2"})}, 1));
  Shape& level = *loaded->LevelShape(0);
  for (const Ref<ProxyObject>& proxy : level.proxies) EXPECT_EQ(proxy->bone, -1);
  // Point 0 (proxy a's first) weighted to sub-skeleton bone 1, points 3 to 5
  // (proxy b's) without weights.
  ASSERT_EQ(level.VertexCount(), 6);
  level.Data()->boneRecords.Resize(6);
  for (VertexBoneRecord& record : level.Data()->boneRecords) record = VertexBoneRecord{};
  // The index is read from the loaded selection instead of being taken from the source order,
  // since it must name a vertex of the loaded level.
  const int32_t first = level.namedSelections[0].Points().Indices()[0];
  level.Data()->boneRecords[first].count = 1;
  level.Data()->boneRecords[first].boneMapIndex = 1;
  // Sub-skeleton bone 1 is the second entry added here, so the expected skeleton bone is 6 and not
  // 1.
  level.subSkeletonToSkeleton.Add(4);
  level.subSkeletonToSkeleton.Add(6);

  // The load has already made proxies. The list is emptied first, so the count and the indices
  // checked below belong to this pass alone.
  level.proxies.Clear();
  level_finish::CreateProxies(*loaded, level, 1.0f);
  ASSERT_EQ(level.proxies.Size(), 2);
  EXPECT_EQ(level.proxies[0]->bone, -1) << "a model without a skeleton";

  // The weights and the table stay as they were. The presence of a skeleton source is all that
  // turns the first proxy's bone from -1 into 6, while the unweighted second proxy stays at -1.
  loaded->skeletonSource = new SkeletonSource("man");
  level.proxies.Clear();
  level_finish::CreateProxies(*loaded, level, 1.0f);
  ASSERT_EQ(level.proxies.Size(), 2);
  EXPECT_EQ(level.proxies[0]->bone, 6);
  EXPECT_EQ(level.proxies[1]->bone, -1);
  loaded->skeletonSource = nullptr;
}

// The seams a skinned model's load reaches, installed for a test that checks
// that the load says no stand-in line: a process-wide stand-in says its line
// once, so the test would pass or fail by what ran before it. The engine
// link's own answers are the dedicated server's; no model gives pivots.
class SkinnedLoadSeams : public SkeletonPivotModels {
 public:
  SkinnedLoadSeams()
      : previousPivots_(InstallSkeletonPivotModels(this)),
        previousEngine_(InstallModelEngineLink(&engine_)) {}
  // The links are restored in the reverse order of installation. This body runs before the members
  // are destroyed, so the engine link is no longer installed when it goes away.
  ~SkinnedLoadSeams() override {
    InstallModelEngineLink(previousEngine_);
    InstallSkeletonPivotModels(previousPivots_);
  }
  std::unique_ptr<SkeletonPivotModel> Load(const char*) override { return nullptr; }

 private:
  // Declared before the saved pointers because members are built in declaration order: the link
  // must be complete before the constructor installs its address.
  ModelEngineLink engine_;
  SkeletonPivotModels* previousPivots_;
  ModelEngineLink* previousEngine_;
};

TEST_F(SourceModelTest, ModelsWhoseConfigurationNamesASkeletonAreSkinned) {
  const SkinnedLoadSeams seams;
  // The skeleton classes of the model's own configuration describe it: b0
  // with its child b1, listed child first.
  models_test::MemoryFiles files;
  // The bone list is made of pairs of a bone and its parent, with an empty parent for a root. The
  // load must put b0 before B1 whatever the listing order, and must match "B1" with the selection
  // "b1" below.
  files.files = {{"test.cfg",
                  "class CfgModels { class test { skeletonName = \"source_model_test_man\"; }; };"
                  "class CfgSkeletons { class source_model_test_man { isDiscrete = 0;"
                  " skeletonBones[] = {\"B1\", \"b0\", \"b0\", \"\"}; }; };"}};
  const ModelConfigFiles* const previousFiles = InstallModelConfigFiles(&files);
  SourceLevel level = Level(1.0f);
  // The first bone covers all three points and the second only the last one, so exactly one vertex
  // ends up with two bones.
  level.selections.push_back({"b0", {1, 1, 1}, {1}});
  level.selections.push_back({"b1", {0, 0, 1}, {0}});

  const bool loadedSkinned = Load({level});
  // Restored before the first assertion, because a failing ASSERT leaves the function at once and
  // would leave a pointer to the local files installed.
  InstallModelConfigFiles(previousFiles);
  ASSERT_TRUE(loadedSkinned);
  ASSERT_NE(loaded->skeletonSource, nullptr);
  ASSERT_EQ(loaded->skeletonSource->BoneCount(), 2);
  EXPECT_EQ(loaded->skeletonSource->bones[0].name, "b0");
  EXPECT_EQ(loaded->skeletonSource->ParentIndex(1), 0);
  EXPECT_FALSE(log.Contains(Slot::LstF, "nothing behind this step yet"))
      << ::testing::PrintToString(log.Texts(Slot::LstF));
  EXPECT_EQ(loaded->animationType, 2);
  const Shape& skinned = *loaded->LevelShape(0);
  std::vector<int32_t> table(skinned.subSkeletonToSkeleton.begin(), skinned.subSkeletonToSkeleton.end());
  // The table is sorted because the order in which the level numbers its bones is not part of what
  // is tested, only which skeleton bones it holds.
  std::sort(table.begin(), table.end());
  EXPECT_EQ(table, (std::vector<int32_t>{0, 1}));
  // One record for each vertex is a precondition of the loop below, which indexes the records by
  // vertex.
  ASSERT_EQ(skinned.Data()->boneRecords.Size(), skinned.VertexCount());
  int32_t twoBones = 0;
  for (int32_t v = 0; v < skinned.VertexCount(); ++v) twoBones += skinned.Data()->boneRecords[v].count == 2 ? 1 : 0;
  EXPECT_EQ(twoBones, 1);
  EXPECT_EQ(skinned.StoredFlagByte(), 0);
  EXPECT_EQ(std::vector<int32_t>(skinned.boneList.begin(), skinned.boneList.end()), (std::vector<int32_t>{0, 1}));
  // The evaluation finds each bone's matrix entries through the tables.
  const ShapeSkeletalBones tables(skinned);
  EXPECT_EQ(tables.BoneListSize(), 2);
  // This is a round trip: a skeleton bone leads to its single entry in the sub-skeleton, and the
  // level's table must lead from that entry back to the same bone.
  for (int32_t bone = 0; bone < 2; ++bone) {
    ASSERT_NE(tables.EntriesOfBone(bone), nullptr);
    ASSERT_EQ(tables.EntriesOfBone(bone)->Size(), 1);
    EXPECT_EQ(skinned.subSkeletonToSkeleton[(*tables.EntriesOfBone(bone))[0]], bone);
  }
  // Bone 2 lies past the two bones of the list; the lookup answers null instead of an empty list.
  EXPECT_EQ(tables.EntriesOfBone(2), nullptr);
}

TEST_F(SourceModelTest, AnimationsThatMoveNoLevelAreDroppedAndTheBonesListsRenumbered) {
  ASSERT_TRUE(Load({Level(1.0f), Level(2.0f)}));
  loaded->animationHolder = std::make_unique<AnimationHolder>();
  AnimationHolder& holder = *loaded->animationHolder;
  // Each animation's bone in levels 0, 1 and 2.
  const int32_t bones[][3] = {{-1, 0, -1}, {-1, -1, 4}, {2, -1, -1}};
  const char* const names[] = {"first", "second", "third"};
  for (int32_t i = 0; i < 3; ++i) {
    Ref<AnimationType> type = animation_type_text::MakeNamed(names[i], "");
    for (int32_t level = 0; level < 3; ++level) type->MovingPart().SetBone(level, bones[i][level]);
    holder.animations.Add(std::move(type));
  }
  // Level 0: bone 0 follows the first and third, bone 1 the third alone.
  holder.levelTables.Resize(1);
  holder.levelTables[0].Resize(2);
  holder.levelTables[0][0].Add(0);
  holder.levelTables[0][0].Add(2);
  holder.levelTables[0][1].Add(2);

  // The second moves only a level past the model's two.
  loaded->RemoveUnusedAnimations();
  ASSERT_EQ(holder.animations.Size(), 2);
  EXPECT_STREQ(holder.animations[0]->Name().CStr(), "first");
  EXPECT_STREQ(holder.animations[1]->Name().CStr(), "third");
  // The lists hold indices into the animations, so removing the second one shifts the third from
  // index 2 to 1: {0, 2} becomes {0, 1} and {2} becomes {1}. Stale indices would point past the
  // two animations left.
  ASSERT_EQ(holder.levelTables[0][0].Size(), 2);
  EXPECT_EQ(holder.levelTables[0][0][0], 0);
  EXPECT_EQ(holder.levelTables[0][0][1], 1);
  ASSERT_EQ(holder.levelTables[0][1].Size(), 1);
  EXPECT_EQ(holder.levelTables[0][1][0], 1);

  // An empty animations class makes an empty holder, registered for the
  // levels, and no line.
  ParamFile configuration;
  const size_t lines = log.Texts(Slot::LstF).size();
  loaded->CreateAnimations(configuration);
  ASSERT_NE(loaded->animationHolder, nullptr);
  EXPECT_TRUE(loaded->animationHolder->animations.Empty());
  // The handler is looked up by the address of the new holder, which shows that the registration
  // belongs to it and not to the holder it replaced.
  EXPECT_TRUE(loaded->HasLoadHandler(loaded->animationHolder.get()));
  EXPECT_EQ(log.Texts(Slot::LstF).size(), lines);
}

TEST_F(SourceModelTest, BadProxiesAreReportedByBothPasses) {
  SourceLevel four = ProxyLevel({"proxy:a.1"});
  // A proxy needs exactly three points. The level's points, its normals and the selection's
  // weights must all grow together, since they are matched by index.
  four.points.push_back({5.0f, 0.0f, 0.0f});
  four.normals.push_back({0.0f, 1.0f, 0.0f});
  four.selections[0].points.push_back(1);
  ASSERT_TRUE(Load({four}));
  int bad = 0;
  for (const std::string& line : log.Texts(Slot::LstF)) {
    bad += line.find(": Bad proxy object definition proxy:a.1") != std::string::npos ? 1 : 0;
  }
  // The same definition is reported once by each of two passes over the level, so one load gives
  // two lines, and no proxy is made.
  EXPECT_EQ(bad, 2);
  EXPECT_EQ(loaded->LevelShape(0)->proxies.Size(), 0);

  log.Clear();
  SourceLevel twoFaces = ProxyLevel({"proxy:b.2", "other"});
  // The selection still has three points but now claims both faces. The "other" triangle is there
  // only to supply the second face.
  twoFaces.selections[0].faces = {1, 1};
  ASSERT_TRUE(Load({twoFaces}));
  int single = 0;
  for (const std::string& line : log.Texts(Slot::LstF)) {
    single += line == "test.p3d: Proxy object should be single face proxy:b.2" ? 1 : 0;
  }
  EXPECT_EQ(single, 2);
  // Unlike a wrong number of points, an extra face is only reported: the proxy is still made.
  EXPECT_EQ(loaded->LevelShape(0)->proxies.Size(), 1);
}

TEST_F(SourceModelTest, ALevelWithWarningsIsReportedOnce) {
  SourceLevel flagged = Level(1.0f);
  flagged.pointFlags = {0x400, 0, 0};
  ASSERT_TRUE(Load({flagged, Level(2.0f)}));
  int warnings = 0;
  // Searching backwards from position 0 can match only at the start of the line, so this counts
  // lines that begin with the text.
  for (const std::string& line : log.Texts(Slot::LstF)) warnings += line.rfind("Warnings in test.p3d:", 0) == 0 ? 1 : 0;
  EXPECT_EQ(warnings, 1);
}

TEST_F(SourceModelTest, TheSameDescriptionLoadsAlikeFromItsSourceAndBinarizedForms) {
  for (const char* sample : {"house_small", "crate", "tree", "pump"}) {
    const Ref<LODShape> built = models_test::BuildSampleModel(sample);
    ASSERT_TRUE(built) << sample;
    const std::string name = std::string("structures\\") + sample + ".p3d";
    // One built model takes two routes: saved and loaded in binarized form here, and written level
    // by level as source below. Any difference found later therefore comes from the formats or
    // their loaders.
    const Ref<LODShape> binarized = models_test::LoadModelBytes(models_test::SaveModelBytes(*built), name.c_str());
    std::vector<std::string> blocks;
    for (int32_t i = 0; i < built->LevelCount(); ++i) {
      blocks.push_back(WriteSourceLevel(model_builder::SourceLevelOf(*built, i)));
    }
    ASSERT_TRUE(Load(WriteSourceModel(blocks))) << sample;
    LODShape& source = *loaded;
    binarized->MakeLevelsPermanent();
    ASSERT_EQ(source.LevelCount(), binarized->LevelCount()) << sample;
    for (int32_t i = 0; i < source.LevelCount(); ++i) {
      EXPECT_EQ(source.resolutions[static_cast<size_t>(i)], binarized->resolutions[static_cast<size_t>(i)]) << sample;
      EXPECT_EQ(source.LevelShape(i)->proxies.Size(), binarized->LevelShape(i)->proxies.Size()) << sample << i;
      for (int32_t p = 0; p < source.LevelShape(i)->proxies.Size(); ++p) {
        const ProxyObject& a = *source.LevelShape(i)->proxies[p];
        const ProxyObject& b = *binarized->LevelShape(i)->proxies[p];
        EXPECT_STREQ(a.name.CStr(), b.name.CStr()) << sample;
        EXPECT_EQ(a.id, b.id) << sample;
        EXPECT_NEAR((a.transform.position - b.transform.position).Size(), 0.0f, 1e-3f) << sample;
      }
    }
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_NEAR(source.minMax[0][axis], binarized->minMax[0][axis], 1e-3f) << sample << axis;
      EXPECT_NEAR(source.minMax[1][axis], binarized->minMax[1][axis], 1e-3f) << sample << axis;
    }
    EXPECT_EQ(source.geometryLevel, binarized->geometryLevel) << sample;
    // The tolerance is a thousandth of the mass, so it grows with the model; for a model without
    // mass it is zero and the two must be equal.
    EXPECT_NEAR(source.mass, binarized->mass, 1e-3f * binarized->mass) << sample;
    EXPECT_EQ(source.memoryLevel, binarized->memoryLevel) << sample;
    EXPECT_EQ(source.roadwayLevel, binarized->roadwayLevel) << sample;
    EXPECT_EQ(source.fireGeometryLevel, binarized->fireGeometryLevel) << sample;
    const ConvexComponents* const a = source.GetConvexComponents(source.geometryLevel);
    const ConvexComponents* const b = binarized->GetConvexComponents(binarized->geometryLevel);
    // A missing set of components counts as -1, so a model with none differs from one with an
    // empty set, and two missing sets agree.
    EXPECT_EQ(a != nullptr ? a->Size() : -1, b != nullptr ? b->Size() : -1) << sample;
    EXPECT_STREQ(source.className.CStr(), binarized->GeometryProperty("class").CStr()) << sample;
    for (const char* point : {"door_axis_begin", "loot_floor"}) {
      EXPECT_EQ(source.HasMemoryPoint(point), binarized->HasMemoryPoint(point)) << sample << point;
      // Not every sample has both points. Once both forms agree that a point is absent, there is
      // no position to compare.
      if (!source.HasMemoryPoint(point)) continue;
      EXPECT_NEAR((source.MemoryPoint(point, nullptr) - binarized->MemoryPoint(point, nullptr)).Size(), 0.0f, 1e-3f)
          << sample << point;
    }
  }
}

TEST_F(SourceModelTest, LevelsWithoutCoordinatesHaveFlatTexelDensities) {
  ASSERT_TRUE(Load({Level(1.0f), Level(resolution_codes::kGeometry)}));
  const Shape* const geometry = loaded->LevelShape(loaded->geometryLevel);
  ASSERT_NE(geometry, nullptr);
  // Without this check a level with no sections would pass, because the loop below would test
  // nothing.
  ASSERT_FALSE(geometry->Sections().Empty());
  for (const ShapeSection& section : geometry->Sections()) EXPECT_EQ(section.areaOverTex[0], 1.0f);
}

class SecondSetLink : public ModelEngineLink {
 public:
  // The answer is the same for every material, so the outcome depends only on whether the level
  // brings a second set.
  uint32_t VertexDeclarationNeeds(TexMaterial& material) override { return 0x7 | 0x8; }
};

TEST_F(SourceModelTest, AMaterialNeedingASecondSetWarnsWhenTheLevelLacksOne) {
  SecondSetLink link;
  ModelEngineLink* const previous = InstallModelEngineLink(&link);
  SourceLevel level = Level(1.0f);
  level.faces[0].material = "test\\dual.rvmat";
  ASSERT_TRUE(Load({level}));
  EXPECT_TRUE(log.Contains(Slot::LstF, "2nd UV set needed, but not defined"));
  log.Clear();
  // The second load differs only in having the set, with one coordinate pair for each corner of
  // the triangle, and must not warn.
  level.secondUVSet = true;
  level.faces[0].secondUV = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}};
  ASSERT_TRUE(Load({level}));
  EXPECT_FALSE(log.Contains(Slot::LstF, "2nd UV set needed"));
  InstallModelEngineLink(previous);
}

class TangentNeedingLink : public ModelEngineLink {
 public:
  uint32_t VertexDeclarationNeeds(TexMaterial& material) override { return 0x27; }
  void ComputeTangentCorner(uint32_t, const Vector3*, const UVPair*, VertexTangentPair& out, int32_t,
                            int32_t) override {
    // The corners are only counted and no tangent is written: the test checks that the work is
    // asked for, one call for each of the triangle's three corners, not its result.
    ++corners;
  }
  int32_t corners = 0;
};

TEST_F(SourceModelTest, LevelsWhoseDeclarationTakesTangentsGetTangentFrames) {
  TangentNeedingLink link;
  ModelEngineLink* const previous = InstallModelEngineLink(&link);
  SourceLevel level = Level(1.0f);
  level.faces[0].material = "test\\bumpy.rvmat";
  ASSERT_TRUE(Load({level}));
  InstallModelEngineLink(previous);
  const Shape* const loadedLevel = loaded->LevelShape(0);
  EXPECT_EQ(loadedLevel->vertexDeclaration, 3u);
  EXPECT_EQ(loadedLevel->Data()->tangentPairs.Size(), loadedLevel->VertexCount());
  EXPECT_EQ(link.corners, 3);
}

TEST_F(SourceModelTest, GeometryPropertiesAreReadWithOrWithoutTheLevelLoaded) {
  ASSERT_TRUE(Load({Level(1.0f), Level(resolution_codes::kGeometry, 1, {{"Class", "House"}})}));
  // Names are matched without regard to case, and the value "House" comes back in lower case.
  EXPECT_STREQ(loaded->GeometryProperty("class").CStr(), "house");
  EXPECT_STREQ(loaded->GeometryPropertyLoaded(RString("CLASS")).CStr(), "house");
  EXPECT_TRUE(loaded->GeometryPropertyLoaded(RString("map")).IsEmpty());
  ASSERT_TRUE(Load({Level(1.0f)}));
  // A model without a geometry level answers with an empty value, just as one does whose level
  // lacks the property.
  EXPECT_TRUE(loaded->GeometryPropertyLoaded(RString("class")).IsEmpty());
}

}  // namespace
