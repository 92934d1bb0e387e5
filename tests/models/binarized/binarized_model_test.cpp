/*
 * Tests whole binarized models: saving to bytes, loading from memory or from disk, and reading
 * single levels later. Most tests build a sample or strip model, save it with SaveModelBytes at
 * some format version, load it with LoadModelBytes and compare the result with the model they
 * began with. Detailed levels may stay unread after the load; locking their reference reads the
 * level, and LoadGeometry then brings in its vertices and faces. The container tests damage or
 * choose header values to fix which levels are read at once and what a failed load leaves behind.
 * The last groups cover load handlers, files in a folder and the frame time that allows a shadow
 * buffer level to be read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "banks/serialize_bin_stream.h"
#include "core/diagnostics.h"
#include "banks/streams/data_source_stream.h"
#include "models/binarized/model_file_range.h"
#include "models/frame_duration_predictor.h"
#include "models/binarized/shape_ref_loadable.h"
#include "models/lod_shape.h"
#include "models/resolutions.h"
#include "tests/models/binarized/model_bytes.h"
#include "tools/model_builder/model_builder.h"
#include "tests/modelanim/parts/animation_type_text.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/app/scoped_current_folder.h"
#include "tests/support/temp_dir.h"

namespace binarized_model_test {

using models_test::BuildSampleModel;
using models_test::ExpectSameModel;
using models_test::LoadModelBytes;
using models_test::SaveModelBytes;
using models_test::StripModel;
using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

// Gives the four bytes as they lie in memory, to stand after a magic in a header made by hand.
std::string Le32(int32_t value) {
  std::string bytes(4, '\0');
  std::memcpy(bytes.data(), &value, 4);
  return bytes;
}

// A level without a reference counts as not on demand; the null test has to come first because the
// second half calls through the reference.
bool IsOnDemand(const LODShape& model, int32_t level) {
  return model.LevelRef(level) != nullptr && model.LevelRef(level)->AsManaged() != nullptr;
}

constexpr const char* kSamples[] = {"house_small", "crate", "tree", "proxy_loot"};

TEST(BinarizedModelSamples, EverySampleReadsBackEqualToTheModelItWasWrittenFrom) {
  for (const char* sample : kSamples) {
    SCOPED_TRACE(sample);
    Ref<LODShape> built = BuildSampleModel(sample);
    ASSERT_TRUE(built);
    const std::string bytes = SaveModelBytes(*built);
    ASSERT_FALSE(bytes.empty());
    bool binarized = false;
    Ref<LODShape> read = LoadModelBytes(bytes, built->name.CStr(), &binarized);
    ASSERT_TRUE(binarized);
    // The last argument asks for the strict comparison, which holds where coordinates are stored
    // in their encoded form.
    ExpectSameModel(*built, *read, true);
  }
}

TEST(BinarizedModelSamples, AGeometrySayingAutocenterZeroKeepsTheModelledOriginInTheWrittenFile) {
  // A 2 m post modelled standing on its origin.
  const auto description = [](const std::string& properties) {
    // The properties are spliced into the geometry level, since that is the level whose autocenter
    // value counts.
    return R"({"levels": [
      {"resolution": 1.0, "boxes": [{"min": [-0.5, 0, -0.5], "max": [0.5, 2, 0.5], "selection": "post"}]},
      {"resolution": "geometry", "properties": {)" +
           properties + R"(},
       "boxes": [{"min": [-0.5, 0, -0.5], "max": [0.5, 2, 0.5], "selection": "component01"}]}]})";
  };
  const struct {
    const char* name;
    std::string properties;
    float centreY;
  } cases[] = {
      {"no autocenter: centred on its box", R"("class": "house")", 1.0f},
      {"autocenter 1: centred on its box", R"("autocenter": "1")", 1.0f},
      {"autocenter 0: its origin kept", R"("autocenter": "0")", 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    const Ref<LODShape> built = model_builder::BuildModel(description(c.properties), "post.p3d", error);
    ASSERT_TRUE(built) << error;
    bool binarized = false;
    const Ref<LODShape> read = LoadModelBytes(SaveModelBytes(*built), "post.p3d", &binarized);
    ASSERT_TRUE(binarized);
    // The box runs from y = 0 to y = 2. Centred, its centre is 1 and the base lies at -1; with
    // autocenter 0 the centre stays 0 and so does the base. Both models are checked, so a loss in
    // the file shows apart from an error in the builder.
    for (const LODShape* model : {built.Get(), read.Get()}) {
      EXPECT_NEAR(model->boundingCenter.y, c.centreY, 1e-5f);
      EXPECT_NEAR(model->minMax[0].y, -c.centreY, 1e-5f) << "the base below the origin";
      EXPECT_NEAR(model->LevelShape(model->geometryLevel)->BoxMinimum().y, -c.centreY, 1e-5f);
    }
  }
}

// Follows the first level through its states: only the reference known, then the level without
// geometry, then with it. The other levels of interest are read together with the model.
TEST(BinarizedModelSamples, TheSmallHouseKeepsItsDetailedLevelOnDiskUntilLocked) {
  Ref<LODShape> built = BuildSampleModel("house_small");
  ASSERT_TRUE(built);
  Ref<LODShape> read = LoadModelBytes(SaveModelBytes(*built), "structures\\house_small.p3d");
  ASSERT_EQ(read->levelCount, 5);
  EXPECT_EQ(read->resolutions[0], 1.0f);
  ASSERT_TRUE(IsOnDemand(*read, 0));
  EXPECT_FALSE(read->LevelRef(0)->IsLoaded());
  // The face count is known from the reference alone, before any lock has read the level.
  EXPECT_EQ(read->LevelRef(0)->FaceCount(), built->LevelShape(0)->FaceCount());
  EXPECT_FALSE(IsOnDemand(*read, 1));
  EXPECT_GE(read->geometryLevel, 0);
  EXPECT_GE(read->memoryLevel, 0);
  EXPECT_GE(read->roadwayLevel, 0);
  {
    // The lock reads the level if it is not in yet, and the pointer it gives is used only inside
    // this block.
    const ShapeRefLock lock(read->LevelRef(0));
    Shape* const level = lock.GetShape();
    ASSERT_NE(level, nullptr);
    // The level is in, its geometry not yet.
    EXPECT_FALSE(level->HasData());
    EXPECT_EQ(level->Faces(), nullptr);
    ASSERT_EQ(level->proxies.Size(), 1);
    EXPECT_STREQ(level->proxies[0]->name.CStr(), "structures\\crate.p3d");
    ASSERT_TRUE(level->LoadGeometry(read->LevelRef(0)));
    EXPECT_EQ(level->FaceCount(), built->LevelShape(0)->FaceCount());
    // Geometry can be dropped and read again while the level itself stays, so it is loaded a
    // second time here.
    level->UnloadGeometry();
    EXPECT_FALSE(level->HasData());
    ASSERT_TRUE(level->LoadGeometry(read->LevelRef(0)));
    EXPECT_TRUE(level->HasData());
  }
  // Until the model bank keeps idle levels, the last unlock keeps the level.
  EXPECT_TRUE(read->LevelRef(0)->IsLoaded());
  const Shape* const memory = read->LevelShape(read->memoryLevel);
  for (const char* point : {"door_axis_begin", "door_axis_end", "loot_floor", "loot_shelf"}) {
    EXPECT_GE(memory->FindNamedSel(point), 0) << point;
  }
  // The two loot selections differ in kind: one is checked by its points, the other by its faces,
  // so both lists must survive the file.
  EXPECT_EQ(memory->namedSelections[memory->FindNamedSel("loot_floor")].Points().Size(), 3);
  EXPECT_EQ(memory->namedSelections[memory->FindNamedSel("loot_shelf")].Faces().Size(), 2);
  const Shape* const geometry = read->LevelShape(read->geometryLevel);
  // The "component" selections became the geometry's convex components,
  // which the fire and view roles share; the door selection stays.
  EXPECT_GE(geometry->FindNamedSel("door"), 0);
  EXPECT_LT(geometry->FindNamedSel("component01"), 0);
  ASSERT_TRUE(read->geometryComponents);
  EXPECT_EQ(read->geometryComponents->Size(), 8);
  // The pointers are compared, not the contents: the roles must share one object.
  EXPECT_EQ(read->fireComponents.Get(), read->geometryComponents.Get());
  EXPECT_EQ(read->viewComponents.Get(), read->geometryComponents.Get());
  // Numbers start at one and indices at zero, so component 7 is found at index 6 and component 8
  // at index 7.
  EXPECT_EQ(read->geometryComponents->FindComponent(7), 6);
  EXPECT_EQ(read->geometryComponents->FindComponent(8), 7);
  EXPECT_TRUE(read->geometryComponents->valid);
  EXPECT_STREQ(geometry->GetPropertyValue("class").CStr(), "house");
  EXPECT_STREQ(geometry->GetPropertyValue("armor").CStr(), "500");
  EXPECT_EQ(read->LevelShape(read->roadwayLevel)->FaceCount(), 2);
}

TEST(BinarizedModelSamples, TheCrateWeighsTwentyAndKeepsItsOnlyLevelWithTheModel) {
  Ref<LODShape> built = BuildSampleModel("crate");
  ASSERT_TRUE(built);
  Ref<LODShape> read = LoadModelBytes(SaveModelBytes(*built), "structures\\crate.p3d");
  EXPECT_FLOAT_EQ(read->mass, 20.0f);
  // A sole graphical level with few faces is read with the model; the strip models of 99 and 100
  // faces below show where this ends.
  EXPECT_FALSE(IsOnDemand(*read, 0));
  EXPECT_STREQ(read->LevelShape(read->geometryLevel)->GetPropertyValue("physlayer").CStr(), "item_large");
}

// Before the geometry is read, a reference from a version 50 file gives an estimate of two
// vertices per face, so 100 faces would report 200 vertices. Reading replaces the estimate, and
// callers must not size anything by the earlier number.
TEST(BinarizedModelSamples, AVersion50CopyReportsTwiceItsFacesAsVerticesUntilRead) {
  Ref<LODShape> built = BuildSampleModel("house_small");
  ASSERT_TRUE(built);
  Ref<LODShape> read = LoadModelBytes(SaveModelBytes(*built, 50), "structures\\house_small.p3d");
  ShapeRef* const reference = read->LevelRef(0);
  ASSERT_TRUE(IsOnDemand(*read, 0));
  const int32_t faces = built->LevelShape(0)->FaceCount();
  EXPECT_EQ(reference->VertexCount(), 2 * faces);
  EXPECT_FALSE(reference->IsAreaExact());
  {
    const ShapeRefLock lock(reference);
    // The reference is passed in so that it takes over the exact count and area; they are checked
    // after the lock has ended and have to last beyond it.
    ASSERT_TRUE(lock.GetShape()->LoadGeometry(reference));
  }
  EXPECT_EQ(reference->VertexCount(), built->LevelShape(0)->VertexCount());
  EXPECT_TRUE(reference->IsAreaExact());
  EXPECT_FLOAT_EQ(reference->FaceArea(), built->LevelShape(0)->faceArea);
}

TEST(BinarizedModelSamples, ATurnedLoadTurnsTheLevelWhenReadAndItsGeometryWhenRead) {
  Ref<LODShape> built = BuildSampleModel("house_small");
  ASSERT_TRUE(built);
  const std::string bytes = SaveModelBytes(*built);
  Ref<LODShape> turned = LoadModelBytes(bytes, "structures\\house_small.p3d");
  // Mirror turns the levels that are already in, and bit 0 of loadFlags makes levels read later
  // turn too. Both must be done before the lock below, which reads level 0.
  turned->Mirror();
  turned->loadFlags |= 1;
  Ref<LODShape> plain = LoadModelBytes(bytes, "structures\\house_small.p3d");
  const ShapeRefLock turnedLock(turned->LevelRef(0));
  const ShapeRefLock plainLock(plain->LevelRef(0));
  Shape* const a = plainLock.GetShape();
  Shape* const b = turnedLock.GetShape();
  ASSERT_TRUE(a != nullptr && b != nullptr);
  const Vector3 p = a->proxies[0]->transform.position;
  const Vector3 q = b->proxies[0]->transform.position;
  // The turn negates x and z and keeps y, as half a turn about the vertical axis does: (2, 1, 3)
  // becomes (-2, 1, -3).
  EXPECT_FLOAT_EQ(q.x, -p.x);
  EXPECT_FLOAT_EQ(q.y, p.y);
  EXPECT_FLOAT_EQ(q.z, -p.z);
  // Negating x swaps the ends of the box: a range of -1 to 3 becomes -3 to 1, so the new minimum
  // is the old maximum with its sign changed.
  EXPECT_FLOAT_EQ(b->BoxMinimum().x, -a->BoxMaximum().x);
  ASSERT_TRUE(a->LoadGeometry(plain->LevelRef(0)));
  // Geometry comes in a second step and has to be turned on its own; if this were left out,
  // vertices would disagree with the proxies and bounds turned earlier.
  ASSERT_TRUE(b->LoadGeometry(turned->LevelRef(0)));
  for (int32_t v = 0; v < a->VertexCount(); ++v) {
    EXPECT_FLOAT_EQ(b->Data()->positions[v].x, -a->Data()->positions[v].x);
    EXPECT_FLOAT_EQ(b->Data()->positions[v].z, -a->Data()->positions[v].z);
  }
  // Levels read with the model were turned at once.
  const Shape* const geometry = turned->LevelShape(turned->geometryLevel);
  const Shape* const plainGeometry = plain->LevelShape(plain->geometryLevel);
  EXPECT_FLOAT_EQ(geometry->Data()->positions[0].x, -plainGeometry->Data()->positions[0].x);
}

TEST(BinarizedModelSamples, TheSmallHousesMemoryPointsAreItsMemoryLevelsVertices) {
  Ref<LODShape> built = BuildSampleModel("house_small");
  ASSERT_TRUE(built);
  Ref<LODShape> read = LoadModelBytes(SaveModelBytes(*built), "structures\\house_small.p3d");
  const Shape* const memory = built->LevelShape(built->memoryLevel);
  const int32_t begin = memory->PointIndex("door_axis_begin");
  ASSERT_GE(begin, 0);
  // The expected position comes from the built model and is compared exactly, so memory points
  // must pass through the file without rounding.
  EXPECT_EQ(read->MemoryPoint("door_axis_begin", nullptr), memory->Data()->positions[begin]);
  // The name is given in capitals to show that letter case does not matter.
  EXPECT_TRUE(read->HasMemoryPoint("DOOR_AXIS_END"));
  EXPECT_FALSE(read->HasMemoryPoint("door_handle"));
  // A missing name falls back to the alternative; neither gives zero.
  EXPECT_EQ(read->MemoryPoint("door_handle", "door_axis_begin"), memory->Data()->positions[begin]);
  EXPECT_EQ(read->MemoryPoint("door_handle", "door_knob"), Vector3());
}

TEST(BinarizedModelSamples, AMemoryLevelAtIndex0GivesNoMemoryPointsThoughItHasThem) {
  Ref<LODShape> model = new LODShape();
  Ref<Shape> level = new Shape();
  level->EnsureData();
  const UVPair scale = level->Data()->uv0.InitRange({0, 0}, {1, 1});
  level->AppendVertex({1, 2, 3}, {0, 1, 0}, 0, scale, 0, 0);
  const WeightedIndex point[1] = {{0, 255}};
  level->AddNamedSel(NamedSelection("spot", point, 1, nullptr, 0));
  level->AddNamedSel(NamedSelection("empty", nullptr, 0, nullptr, 0));
  model->AddLevel(level.Get(), resolution_codes::kMemory);
  // The special level indices are set by this call, so it has to follow AddLevel.
  model->FindSpecialLevels();
  ASSERT_EQ(model->memoryLevel, 0);
  EXPECT_TRUE(model->HasMemoryPoint("spot"));
  // MemoryPoint gives zero for a memory level at index 0, while HasMemoryPoint still finds the
  // name. NamedPoint, told the level outright, returns the real position.
  EXPECT_EQ(model->MemoryPoint("spot", nullptr), Vector3());
  EXPECT_EQ(model->NamedPoint(0, "spot", nullptr), Vector3(1, 2, 3));
  RecordingFrameFunctions log;
  // A selection that exists but has no points gives -1 and an error line.
  EXPECT_EQ(level->PointIndex("empty"), -1);
  EXPECT_TRUE(log.Contains(Slot::ErrF, "No point in selection empty."));
}

// The versions whose forms differ; 53 is what production writes.
constexpr int32_t kTestVersions[] = {28, 30, 31, 32, 33, 35, 36, 37, 38, 39, 40, 42,
                                     43, 44, 45, 48, 50, 51, 52, 53};

TEST(BinarizedModelVersions, AGeneratedModelReadsBackEqualAtEveryVersion) {
  for (const int32_t version : kTestVersions) {
    SCOPED_TRACE(version);
    Ref<LODShape> built = BuildSampleModel("house_small");
    ASSERT_TRUE(built);
    const std::string bytes = SaveModelBytes(*built, version);
    ASSERT_FALSE(bytes.empty());
    bool binarized = false;
    Ref<LODShape> read = LoadModelBytes(bytes, "house.p3d", &binarized);
    ASSERT_TRUE(binarized);
    ASSERT_EQ(read->levelCount, built->levelCount);
    // From 45 on the encoded values are stored as they are, so the models are compared strictly;
    // older files get the looser comparison.
    ExpectSameModel(*built, *read, version >= 45);
  }
}

// The strip has 600 faces so that its blocks are large enough to be compressed. Versions 43 and 44
// lie on either side of the change of coder.
TEST(BinarizedModelVersions, LargeBlocksDecodeWithLzssBefore44AndLzoFrom44) {
  for (const int32_t version : {43, 44}) {
    Ref<LODShape> built = StripModel({600});
    const std::string bytes = SaveModelBytes(*built, version);
    Ref<LODShape> read = LoadModelBytes(bytes, "strip.p3d");
    // Before 45 the coordinates are stored as floats and encoded again.
    ExpectSameModel(*built, *read, false);
  }
  // The two coders store the same block differently.
  Ref<LODShape> built = StripModel({600});
  // The first 200 bytes are skipped because the version number at offset 4 would make any two
  // files differ.
  EXPECT_NE(SaveModelBytes(*built, 43).substr(200), SaveModelBytes(*built, 44).substr(200));
}

TEST(BinarizedModelContainer, AFileWithoutTheMagicIsNotBinarizedAndSaysNothing) {
  RecordingFrameFunctions log;
    const ReportLinesWhileSilenced reported;
  // Starts as true, so the test shows that the loader clears it.
  bool binarized = true;
  LoadModelBytes("MLOD" + Le32(53), "source.p3d", &binarized);
  EXPECT_FALSE(binarized);
  EXPECT_TRUE(log.Texts(Slot::LstF).empty());
  EXPECT_TRUE(log.Texts(Slot::ErrF).empty());
}

// 27 and 54 lie just below and just above the versions tested for reading. The magic is right, so
// the file still counts as binarized although the load fails.
TEST(BinarizedModelContainer, AVersionOutsideTheReadOnesFailsThatModelOnly) {
  for (const int32_t version : {27, 54}) {
    RecordingFrameFunctions log;
    const ReportLinesWhileSilenced reported;
    bool binarized = false;
    Ref<LODShape> model = LoadModelBytes("ODOL" + Le32(version), "bad.p3d", &binarized);
    EXPECT_TRUE(binarized);
    EXPECT_TRUE(log.Contains(Slot::LstF, "Bad version " + std::to_string(version) + " in p3d file 'bad.p3d'"));
    // A failed load leaves a usable model: one empty level at resolution 0, under the name that
    // was asked for.
    ASSERT_EQ(model->levelCount, 1);
    EXPECT_EQ(model->resolutions[0], 0.0f);
    EXPECT_EQ(model->LevelShape(0)->VertexCount(), 0);
    EXPECT_STREQ(model->name.CStr(), "bad.p3d");
  }
}

TEST(BinarizedModelContainer, ContainersThatDoNotFitAreABadFormat) {
  Ref<LODShape> built = StripModel({4}, {resolution_codes::kGeometry});
  const std::string good = SaveModelBytes(*built);
  ASSERT_FALSE(good.empty());
  // The level starts follow the header: find them after the resolutions.
  const auto withLevelCount = [&](int32_t count) {
    std::string bytes = good;
    // The level count follows the four bytes of magic and four of version, hence offset 8.
    std::memcpy(bytes.data() + 8, &count, 4);
    return bytes;
  };
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"33 levels", withLevelCount(33)},
      {"a negative level count", withLevelCount(-1)},
      {"a file cut in its levels", good.substr(0, good.size() - 40)},
      {"a file cut in its header", good.substr(0, 60)},
  };
  for (const Case& c : cases) {
    RecordingFrameFunctions log;
    const ReportLinesWhileSilenced reported;
    Ref<LODShape> model = LoadModelBytes(c.bytes, "cut.p3d");
    EXPECT_TRUE(log.Contains(Slot::LstF, "Bad file format in p3d file 'cut.p3d'.")) << c.what;
    // The intact model has two levels, so a count of 1 can only be the empty level that a failed
    // load puts in.
    EXPECT_EQ(model->levelCount, 1) << c.what;
  }
}

TEST(BinarizedModelContainer, OnlyTheLastOfSeveralGraphicalLevelsOrASmallOnlyOneIsReadWithTheModel) {
  struct Case {
    std::initializer_list<int32_t> faces;
    bool lastPermanent;
  };
  // A single graphical level is read with the model at 99 faces but left on disk at 100. With
  // several, the last one is read at once even with 400 faces, so that something can be drawn.
  const Case cases[] = {{{99}, true}, {{100}, false}, {{500, 400}, true}};
  for (const Case& c : cases) {
    Ref<LODShape> built = StripModel(c.faces, {resolution_codes::kGeometry});
    Ref<LODShape> read = LoadModelBytes(SaveModelBytes(*built), "strip.p3d");
    const int32_t last = static_cast<int32_t>(c.faces.size()) - 1;
    EXPECT_EQ(!IsOnDemand(*read, last), c.lastPermanent) << *c.faces.begin();
    if (last > 0) {
      EXPECT_TRUE(IsOnDemand(*read, 0));
    }
    // The geometry level follows the graphical ones and is read with the model in each case.
    EXPECT_FALSE(IsOnDemand(*read, last + 1));
  }
}

TEST(BinarizedModelContainer, AShadowLevelWithTooManyFacesMovesDownOrDisablesShadows) {
  struct Case {
    std::initializer_list<int32_t> faces;
    int32_t shadowLevel;
    bool reported;
  };
  // Each strip model ends with a geometry level.
  const Case cases[] = {{{1500, 800}, 1, false}, {{1500}, 0, false}, {{2500}, 2, true}};
  // With 1500 and 800 faces the role moves down to level 1; with 1500 alone it stays at 0. With
  // 2500 alone it becomes 2, one past the last index of a model of two levels, which means no
  // shadow level, and only this case writes the line.
  for (const Case& c : cases) {
    RecordingFrameFunctions log;
    const ReportLinesWhileSilenced reported;
    Ref<LODShape> built = StripModel(c.faces, {resolution_codes::kGeometry});
    Ref<LODShape> read = LoadModelBytes(SaveModelBytes(*built), "strip.p3d");
    EXPECT_EQ(read->shadowLevel, c.shadowLevel) << *c.faces.begin();
    EXPECT_EQ(log.Contains(Slot::LstF, "Too detailed shadow lod in strip.p3d (0:1.000000 : 2500) - shadows disabled"),
              c.reported);
  }
}

// A caller may read on in the same stream after the model, so the position left behind matters.
// Going by level order would end after the geometry level, in the middle of the file; the four
// bytes of "TAIL" show that reading stops after the last body instead.
TEST(BinarizedModelContainer, ReadingGoesOnAfterTheBodyThatStartsLast) {
  // The geometry level, the last in level order, is written first.
  Ref<LODShape> built = StripModel({200, 150}, {resolution_codes::kGeometry});
  const std::string bytes = SaveModelBytes(*built) + "TAIL";
  Ref<QFBankPointer> file = new MemoryFilePointer(bytes.data(), bytes.size(), RString("strip.p3d"));
  QIStreamDataSource in;
  OpenRange(in, *file);
  Ref<LODShape> model = new LODShape();
  ASSERT_TRUE(model->LoadBin(in, *file));
  EXPECT_EQ(model->levelCount, 3);
  EXPECT_EQ(in.Tell(), bytes.size() - 4);
}

TEST(BinarizedModelContainer, AnOldHybridShadowGeometryClearsShadowVolumes) {
  for (const int32_t version : {36, 37}) {
    Ref<LODShape> built = StripModel({4}, {resolution_codes::kGeometry});
    // Level 1 is the geometry level, as the strip has one graphical level before it.
    built->LevelShape(1)->SetProperty("shadow", "hybrid");
    // Set to true before saving, so that a false value after loading comes from the reader. It is
    // cleared at 36 and kept at 37.
    built->shadowVolumeAllowed = true;
    Ref<LODShape> read = LoadModelBytes(SaveModelBytes(*built, version), "strip.p3d");
    EXPECT_EQ(read->shadowVolumeAllowed, version >= 37) << version;
  }
}

TEST(BinarizedModelContainer, SoftwareAnimationKeepingHeightIsReportedOncePerLoad) {
  Ref<LODShape> built = StripModel({4});
  built->animationType = 1;
  // The line needs both settings, software animation and this hint bit.
  built->orHints |= 0x800;
  const std::string bytes = SaveModelBytes(*built);
  RecordingFrameFunctions log;
    const ReportLinesWhileSilenced reported;
  Ref<LODShape> read = LoadModelBytes(bytes, "strip.p3d");
  EXPECT_EQ(read->animationType, 1);
  int lines = 0;
  // The comparison binds before the addition, so each matching line adds one.
  for (const std::string& line : log.Texts(Slot::LstF)) lines += line == "SW keep height animation used for strip.p3d";
  EXPECT_EQ(lines, 1);
}

// Version 29 stands for files without stored animations, and from 30 on they must come back. The
// tail again shows that each version reads exactly as many bytes as were written.
TEST(BinarizedModelContainer, SkeletonAndAnimationsTravelWithTheModelAtEveryVersion) {
  for (const int32_t version : {29, 30, 31, 32, 40, 41, 53}) {
    Ref<LODShape> built = StripModel({4}, {resolution_codes::kGeometry});
    // The name differs in each pass, so no pass can meet the skeleton of another one by name.
    Ref<SkeletonSource> skeleton = new SkeletonSource(RString(("strip_skeleton_" + std::to_string(version)).c_str()));
    skeleton->bones.Add(SkeletonBone{InternedString("root"), InternedString("")});
    built->skeletonSource = skeleton;
    // Each level needs its own map to the skeleton; here its single entry points to bone 0.
    for (int32_t level = 0; level < built->levelCount; ++level) built->LevelShape(level)->subSkeletonToSkeleton.Add(0);
    built->animationHolder = std::make_unique<AnimationHolder>();
    Ref<AnimationType> rotation = animation_type_text::MakeType(
        "lid", R"(type = "rotation"; selection = "lid"; axis = "lid_axis"; angle0 = 0; angle1 = 1;)",
        built->AnimatedView());
    auto& part = static_cast<AnimationRotationType&>(*rotation).Part();
    // Bone and centre are set for level 1 only, so after reading level 0 must still answer -1.
    part.SetBone(1, 0);
    part.SetCenter(1, Vector3(1, 0, 0));
    built->animationHolder->animations.Add(rotation);
    const std::string bytes = SaveModelBytes(*built, version) + "TAIL";
    Ref<QFBankPointer> file = new MemoryFilePointer(bytes.data(), bytes.size(), RString("strip.p3d"));
    QIStreamDataSource in;
    OpenRange(in, *file);
    Ref<LODShape> read = new LODShape();
    // LoadBin is called directly here, so the name is set by hand.
    read->name = RString("strip.p3d");
    ASSERT_TRUE(read->LoadBin(in, *file));
    ASSERT_EQ(read->levelCount, 2) << version;
    ASSERT_TRUE(read->skeletonSource) << version;
    EXPECT_EQ(read->skeletonSource->BoneCount(), 1);
    EXPECT_EQ(read->animationType, 2);
    EXPECT_EQ(in.Tell(), bytes.size() - 4) << version;
    if (version >= 30) {
      ASSERT_TRUE(read->animationHolder) << version;
      EXPECT_EQ(read->animationHolder->animations[0]->GetCenter(1), Vector3(1, 0, 0));
      EXPECT_EQ(read->animationHolder->animations[0]->GetBone(0), -1);
      EXPECT_FALSE(read->HasLoadHandler(read->animationHolder.get())) << "a stored holder keeps its bindings";
    } else {
      EXPECT_FALSE(read->animationHolder);
    }
  }
}

// A level that fails to read must stay absent without harming its model, and a second attempt must
// not report it again.
TEST(BinarizedModelOnDemand, ALevelWhoseBodyDoesNotReadStaysAbsentAndIsReportedOnce) {
  Ref<LODShape> built = StripModel({300, 200}, {resolution_codes::kGeometry});
  std::string bytes = SaveModelBytes(*built);
  Ref<LODShape> probe = LoadModelBytes(bytes, "strip.p3d");
  ASSERT_TRUE(IsOnDemand(*probe, 0));
  // Level 0 is written last: its body ends the file. Damage its proxy count.
  int32_t start = 0;
  // Starts follow the header; the reader kept the range, so find it by
  // writing a huge count at every candidate until the level fails.
  const ShapeRefLock unused(nullptr);
  // Tries each offset from the middle of the file on and takes the first where the model still
  // loads but level 0 does not read. This avoids a fixed offset that would break with the header
  // size.
  for (size_t at = bytes.size() / 2; at + 4 < bytes.size(); ++at) {
    std::string damaged = bytes;
    const int32_t huge = 0x7FFFFFF0;
    std::memcpy(damaged.data() + at, &huge, 4);
    bool binarized = false;
    // A new log for each candidate keeps lines from earlier attempts out of the count.
    RecordingFrameFunctions log;
    const ReportLinesWhileSilenced reported;
    Ref<LODShape> model = LoadModelBytes(damaged, "strip.p3d", &binarized);
    // Here the damage hit the header or another level, so this offset says nothing about level 0.
    if (model->levelCount != 3 || !IsOnDemand(*model, 0)) continue;
    model->LevelRef(0)->Lock();
    model->LevelRef(0)->Unlock();
    // The level read in spite of the damage, so the search goes on.
    if (model->LevelRef(0)->IsLoaded()) continue;
    // The second lock tries the unreadable level again; the count below shows that only the first
    // one is reported.
    model->LevelRef(0)->Lock();
    model->LevelRef(0)->Unlock();
    int reports = 0;
    for (const std::string& line : log.Texts(Slot::LstF)) reports += line.find("of strip.p3d does not read") != std::string::npos;
    EXPECT_EQ(reports, 1);
    start = static_cast<int32_t>(at);
    break;
  }
  // Stays 0 if no offset made level 0 fail, so a search that found nothing does not pass.
  EXPECT_GT(start, 0);
}

TEST(LevelLoadRequests, AHandlerNotReadyHoldsTheLevelBackAndPresentGeometryIsReported) {
  struct Handler final : LODShapeLoadHandler {
    void LevelLoaded(LODShape*, int32_t level) override { loaded.push_back(level); }
    void LevelUnloaded(LODShape*, int32_t) override {}
    // Stands in for a handler that still waits for something of its own; its answer decides
    // whether the level may be loaded.
    bool PreloadLevel(LODShape*, int32_t, const Ref<ProxyObject>*, int32_t, bool) override {
      ++asked;
      return ready;
    }
    std::vector<int32_t> loaded;
    int asked = 0;
    bool ready = false;
  };
  RecordingFrameFunctions log;
  Handler handler;
  Ref<LODShape> built = BuildSampleModel("house_small");
  ASSERT_TRUE(built);
  Ref<LODShape> read = LoadModelBytes(SaveModelBytes(*built), "structures\\house_small.p3d");
  read->AddLoadHandler(&handler);
  ShapeRef* const reference = read->LevelRef(0);
  ASSERT_FALSE(reference->IsLoaded());
  // The request is refused although the level could be read, because the handler was asked and
  // said no.
  EXPECT_FALSE(reference->RequestLoading(true));
  EXPECT_EQ(handler.asked, 1);
  EXPECT_FALSE(reference->IsLoaded());

  handler.ready = true;
  EXPECT_TRUE(reference->RequestLoading(true));
  EXPECT_TRUE(reference->IsLoaded());
  // Counts level 0 alone, so calls for other levels do not matter. One load must give one call.
  EXPECT_EQ(std::count(handler.loaded.begin(), handler.loaded.end(), 0), 1);

  const ShapeRefLock lock(reference);
  Shape* const level = lock.GetShape();
  ASSERT_NE(level, nullptr);
  ASSERT_NE(level->loadSource, nullptr);
  ASSERT_TRUE(level->LoadGeometry(reference));
  EXPECT_FALSE(log.Contains(Slot::ErrF, "Geometry already loaded"));
  // With the geometry present the request still succeeds but writes an error line; the check
  // before it shows that the first load did not.
  EXPECT_TRUE(level->loadSource->RequestGeometry(*level));
  EXPECT_TRUE(log.Contains(Slot::ErrF, "Geometry already loaded"));
  // The handler is a local known to the model by its address, so it is taken off before the test
  // ends.
  read->RemoveLoadHandler(&handler);
}

}  // namespace binarized_model_test

namespace binarized_model_file_test {

using models_test::BuildSampleModel;
using models_test::SaveModelBytes;
using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

std::string WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  // The stream is a temporary, closed at the end of this statement, so the file is complete when
  // the path is returned. Binary mode keeps bytes that look like line ends from being changed.
  std::ofstream(path, std::ios::binary) << bytes;
  return path.string();
}

TEST(LODShapeLoadFile, AFileOnDiskReadsTurnedWhenAskedAndItsLevelsComeFromTheFileLater) {
  const vorn::test::TempDir folder;
  Ref<LODShape> built = BuildSampleModel("house_small");
  ASSERT_TRUE(built);
  WriteFile(folder.Path() / "house_small.p3d", SaveModelBytes(*built));
  // Declared after the folder and therefore destroyed before it. It must last as long as the model
  // reads, because level 0 is fetched from disk only at the lock.
  const vorn::test::ScopedCurrentFolder dataRoot(folder.Path());
  Ref<LODShape> model = new LODShape();
  // The file was written in lower case, so the load must match the name whatever its case. The
  // second argument asks for the turned model and shows up as bit 0 of loadFlags.
  ASSERT_TRUE(model->LoadFile("House_Small.p3d", true, 55, 0, 0));
  EXPECT_EQ(model->loadFlags & 1, 1);
  EXPECT_EQ(model->levelCount, 5);
  ASSERT_FALSE(model->LevelRef(0)->IsLoaded());
  const ShapeRefLock lock(model->LevelRef(0));
  Shape* const level = lock.GetShape();
  ASSERT_NE(level, nullptr);
  ASSERT_TRUE(level->LoadGeometry(model->LevelRef(0)));
  const Vector3 first = built->LevelShape(0)->Data()->positions[0];
  // Only x and y of one vertex are checked: x changes sign and y stays, which is enough to tell a
  // turned level from a plain one.
  EXPECT_FLOAT_EQ(level->Data()->positions[0].x, -first.x);
  EXPECT_FLOAT_EQ(level->Data()->positions[0].y, first.y);
}

// Three ways to fail, tried in turn on one model object. The source file carries the version bytes
// 0, 2, 0, 0, which is 0x0200 and is reported as 2.00; its length is given because the text begins
// with a zero.
TEST(LODShapeLoadFile, FilesThatAreNotModelsOrNamesTooLongFailThatModel) {
  const vorn::test::TempDir folder;
  // A source container of a version this reader does not know.
  WriteFile(folder.Path() / "source.p3d", "MLOD" + std::string("\0\2\0\0", 4) + std::string(8, '\0'));
  const vorn::test::ScopedCurrentFolder dataRoot(folder.Path());
  RecordingFrameFunctions log;
  const ReportLinesWhileSilenced reported;
  Ref<LODShape> model = new LODShape();
  // The name is lower-cased as the banks compare names.
  EXPECT_FALSE(model->LoadFile("Source.p3d", false, 55, 0, 0));
  EXPECT_TRUE(log.Contains(Slot::Warning, "source.p3d: Unsupported version 2.00"));
  EXPECT_EQ(model->levelCount, 1);

  // The version reads as 0x7F7F7F7F, far above the ones accepted, so the magic is right but the
  // load fails.
  WriteFile(folder.Path() / "bad.p3d", "ODOL" + std::string(4, '\x7f'));
  EXPECT_FALSE(model->LoadFile("bad.p3d", false, 55, 0, 0));
  EXPECT_EQ(model->levelCount, 1);

  // One character over the limit; the name is refused for its length, and no such file has to
  // exist.
  const std::string tooLong(LODShape::kMaxNameLength + 1, 'a');
  EXPECT_FALSE(model->LoadFile(tooLong.c_str(), false, 55, 0, 0));
  EXPECT_TRUE(log.Contains(Slot::Warning, "Name '" + tooLong + "' too long."));
}

}  // namespace binarized_model_file_test

namespace binarized_model_prepare_test {

using models_test::LoadModelBytes;
using models_test::SaveModelBytes;
using models_test::StripModel;

TEST(LODShapePrepare, AShadowBufferLevelIsReadAndPreparedOnlyWhenTheFrameHasTime) {
  // A model without a shadow buffer level has nothing to wait for, so the answer is true at once.
  EXPECT_TRUE(StripModel({4})->PreloadShadowBufferLevel(10.0f));
  // The level with resolution 11000 is the one found as shadow buffer level; it stays unread after
  // the load.
  Ref<LODShape> built = StripModel({200, 150}, {11000.0f, resolution_codes::kGeometry});
  const std::string bytes = SaveModelBytes(*built);
  for (const float frameTime : {0.0f, 1.0f}) {
    // Loaded anew in each pass, so that a level read in one pass cannot make the next succeed.
    Ref<LODShape> model = LoadModelBytes(bytes, "strip.p3d");
    ASSERT_GE(model->firstShadowBufferLevel, 0);
    ShapeRef* const reference = model->LevelRef(model->firstShadowBufferLevel);
    ASSERT_FALSE(reference->IsLoaded());
    // A prediction of 0 leaves no time, so the call returns false and reads nothing; with 1 the
    // level is read within the same call.
    GetFrameDurationPredictor().Reset(frameTime);
    EXPECT_EQ(model->PreloadShadowBufferLevel(10.0f), frameTime > 0.0f) << frameTime;
    EXPECT_EQ(reference->IsLoaded(), frameTime > 0.0f) << frameTime;
  }
  // The predictor is shared by the whole program, so it is set back here; otherwise the value 1
  // from the last pass would reach later tests.
  GetFrameDurationPredictor().Reset(0.0f);
}

}  // namespace binarized_model_prepare_test
