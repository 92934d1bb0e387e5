/*
 * Runs a ShapeBank over a temporary data root holding one real model file, and a ShapeNameTable by
 * itself with models made in memory. New turns a name and flags into a shared model; once
 * released, the model waits in the bank's cache, from which New or Preload takes it back until the
 * cache is freed. The name table finds models without keeping them alive, so a destroyed model
 * must leave it in time. Smaller tests cover which names may be opened, the memory estimate and
 * the hash.
 */
#include "models/shape_bank.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "models/lod_shape.h"
#include "tests/app/scoped_current_folder.h"
#include "tests/models/binarized/model_bytes.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/temp_dir.h"

namespace {

using vorn::test::Slot;

// A bank of its own over a data root holding the sample house as
// "house_small.p3d".
class ShapeBankTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const Ref<LODShape> built = models_test::BuildSampleModel("house_small");
    ASSERT_TRUE(built);
    // The stream is a temporary, destroyed at the end of this statement, so the file is written
    // out and closed before the bank opens it.
    std::ofstream(folder_.Path() / "house_small.p3d", std::ios::binary) << models_test::SaveModelBytes(*built);
  }
  void TearDown() override { bank_.ClearCaches(); }

  int32_t Cached() const { return const_cast<ShapeBank&>(bank_).Models().List().Count(2); }

  // Order matters: the current folder is set from folder_, and the members die in reverse, so the
  // bank goes first and the temporary folder last.
  const vorn::test::TempDir folder_;
  const vorn::test::ScopedCurrentFolder dataRoot_{folder_.Path()};
  ShapeBank bank_;
};

TEST_F(ShapeBankTest, OneModelPerLowerCaseNameAndFlags) {
  const Ref<LODShape> plain = bank_.New("house_small.p3d", 0);
  const Ref<LODShape> shadowed = bank_.New("house_small.p3d", shape_bank_flags::kShadow);
  ASSERT_TRUE(plain && shadowed);
  EXPECT_NE(plain.Get(), shadowed.Get());
  EXPECT_EQ(plain->levelCount, 5);
  // The same file gives two models that differ in bit 0x20 of special: set without kShadow, clear
  // with it. That is why the flags belong to the key.
  EXPECT_NE(plain->special & 0x20u, 0u);
  EXPECT_EQ(shadowed->special & 0x20u, 0u);

  const Ref<LODShape> capitals = bank_.New("House_SMALL.P3D", 0);
  EXPECT_EQ(capitals.Get(), plain.Get());
  EXPECT_EQ(bank_.Names().EntryCount(), 2);
  // The text is interned as given: capitals name nothing.
  EXPECT_EQ(bank_.FindLoadedByText("House_Small.p3d", 0), nullptr);
  EXPECT_EQ(bank_.FindLoadedByText("house_small.p3d", 2), shadowed.Get());
  // Flags must be equal, not just overlap: 3 contains the 2 that was found above, and still finds
  // nothing.
  EXPECT_EQ(bank_.FindLoadedByText("house_small.p3d", 3), nullptr);
}

TEST_F(ShapeBankTest, AReleasedModelWaitsInTheCacheAndComesBackUnchanged) {
  Ref<LODShape> model = bank_.New("house_small.p3d", 3);
  LODShape* const first = model.Get();
  model.Free();
  EXPECT_EQ(Cached(), 1);
  EXPECT_GT(bank_.Models().MemoryControlled(), sizeof(LODShape) - 1);
  // Looking without reuse leaves it cached.
  EXPECT_EQ(bank_.FindLoadedByText("house_small.p3d", 3), first);
  EXPECT_EQ(Cached(), 1);
  // New takes the model out of the cache, so both its count and its bytes go back to zero while
  // the address stays the same.
  model = bank_.New("house_small.p3d", 3);
  EXPECT_EQ(model.Get(), first);
  EXPECT_EQ(Cached(), 0);
  EXPECT_EQ(bank_.Models().MemoryControlled(), 0u);
}

TEST_F(ShapeBankTest, ReleasingMemoryDestroysCachedModelsAndTheirNames) {
  EXPECT_EQ(bank_.Models().Free(1u << 30), 0u);
  Ref<LODShape> a = bank_.New("house_small.p3d", 0);
  Ref<LODShape> b = bank_.New("house_small.p3d", 2);
  a.Free();
  b.Free();
  const size_t total = bank_.Models().MemoryControlled();
  // Asking for one byte more than the cache holds empties it, and the answer is what was really
  // freed: total, not total + 1.
  EXPECT_EQ(bank_.Models().Free(total + 1), total);
  EXPECT_EQ(Cached(), 0);
  EXPECT_EQ(bank_.Names().EntryCount(), 0);
  EXPECT_EQ(bank_.Names().BucketCount(), ShapeNameTable::kInitialBuckets);
  EXPECT_EQ(bank_.FindLoadedByText("house_small.p3d", 0), nullptr);

  // ClearCaches does the same at shutdown; a held model stays.
  const Ref<LODShape> held = bank_.New("house_small.p3d", 0);
  Ref<LODShape> released = bank_.New("house_small.p3d", 2);
  released.Free();
  bank_.ClearCaches();
  EXPECT_EQ(Cached(), 0);
  EXPECT_EQ(bank_.FindLoadedByText("house_small.p3d", 0), held.Get());
  EXPECT_EQ(bank_.FindLoadedByText("house_small.p3d", 2), nullptr);
}

TEST_F(ShapeBankTest, NamesOutsideTheDataRootAreRefusedAsFilesThatDoNotOpen) {
  // Outside the data root but present: a refusal must not read it.
  const std::filesystem::path outside = folder_.Path() / "outside";
  std::filesystem::create_directory(outside);
  std::filesystem::copy_file(folder_.Path() / "house_small.p3d", outside / "house_small.p3d");
  // Names are now resolved from outside/.., which is the data root itself, so
  // "outside/../../house_small.p3d" climbs one folder above it.
  const vorn::test::ScopedCurrentFolder inner(outside / "..");
  for (const std::string& name :
       {(outside / "house_small.p3d").string(), std::string("c:\\house_small.p3d"), std::string("..\\house_small.p3d"),
        std::string("outside/../../house_small.p3d"), std::string("\\house_small.p3d")}) {
    RecordingFrameFunctions log;
    const Ref<LODShape> model = bank_.New(name.c_str(), 0);
    ASSERT_TRUE(model) << name;
    EXPECT_EQ(model->levelCount, 0) << name;
    std::string lowered = name;
    for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_TRUE(log.Contains(Slot::ErrorMessageLevel, "Cannot open object " + lowered)) << name;
  }
  const Ref<LODShape> inside = bank_.New("outside/house_small.p3d", 0);
  EXPECT_EQ(inside->levelCount, 5);
}

TEST_F(ShapeBankTest, PreloadAnswersAModelAlreadyInTheBankAndAnEmptyOneForAFileThatIsNot) {
  RecordingFrameFunctions log;
  const ReportLinesWhileSilenced reported;
  Ref<LODShape> released = bank_.New("house_small.p3d", 2);
  LODShape* const first = released.Get();
  released.Free();
  ASSERT_EQ(Cached(), 1);
  Ref<LODShape> out;
  EXPECT_TRUE(bank_.Preload(10, "HOUSE_SMALL.P3D", 2, out));
  EXPECT_EQ(out.Get(), first);
  EXPECT_EQ(Cached(), 0);

  // A missing file is answered with true as well; that nothing was loaded shows in the zero levels
  // of the model handed out.
  EXPECT_TRUE(bank_.Preload(10, "missing.p3d", 0, out));
  EXPECT_TRUE(log.Contains(Slot::LstF, "LODShape::Preload: shape 'missing.p3d' not found"));
  ASSERT_TRUE(out);
  EXPECT_EQ(out->levelCount, 0);
  // The empty model is entered like any other: asked again it is the same.
  EXPECT_EQ(bank_.New("missing.p3d", 0), out.Get());
}

TEST(ShapeBankNameTest, ContainedNames) {
  struct Case {
    const char* name;
    bool contained;
  };
  // A name is refused for a leading slash of either kind, a colon after a drive letter, or a part
  // that is exactly two dots. In "a..b\..c.p3d" the parts are "a..b" and "..c.p3d", so it passes;
  // "a\.." is refused although it climbs no higher than the root.
  for (const Case& c : {Case{"structures\\house_small.p3d", true}, Case{"a..b\\..c.p3d", true},
                        Case{"house.p3d", true}, Case{"..", false}, Case{"a\\..", false},
                        Case{"a/../b.p3d", false}, Case{"/etc/model.p3d", false}, Case{"\\model.p3d", false},
                        Case{"d:model.p3d", false}, Case{"structures\\..\\..\\x.p3d", false}}) {
    EXPECT_EQ(IsContainedModelName(c.name), c.contained) << c.name;
  }
}

TEST_F(ShapeBankTest, AModelWithoutANameNeverEntersTheTable) {
  RecordingFrameFunctions log;
  // One character over the limit: the model is made but its name is left empty, and without a name
  // it gets neither an entry nor a place in the cache.
  const std::string tooLong(LODShape::kMaxNameLength + 1, 'a');
  Ref<LODShape> model = bank_.New(tooLong.c_str(), 0);
  ASSERT_TRUE(model);
  EXPECT_TRUE(model->name.IsEmpty());
  EXPECT_EQ(bank_.Names().EntryCount(), 0);
  // Gone with its last reference, and no dead entry is scanned later.
  model.Free();
  EXPECT_EQ(Cached(), 0);
  const Ref<LODShape> other = bank_.New(tooLong.c_str(), 0);
  EXPECT_EQ(bank_.FindLoadedByText(tooLong.c_str(), 0), nullptr);
  EXPECT_FALSE(log.Contains(Slot::ErrF, "Null shape in the hash table"));
}

TEST(ModelCacheEstimateTest, ComponentSetsCountOnceHoweverManyRolesShareThem) {
  Ref<LODShape> house = models_test::BuildSampleModel("house_small");
  ASSERT_TRUE(house && house->geometryComponents);
  // A level in several roles shares one set.
  house->fireComponents = house->geometryComponents;
  house->viewComponents = house->geometryComponents;
  const uint64_t with = ModelCache::MemoryEstimate(*house);
  // Taken before the model lets go of them, so that their sizes can still be asked when the
  // estimate no longer contains them.
  const Ref<ConvexComponents> set = house->geometryComponents;
  const AutoArray<OccluderEdge> outline = house->viewOccluders;
  house->geometryComponents.Free();
  house->fireComponents.Free();
  house->viewComponents.Free();
  house->viewOccluders.Clear();
  const uint64_t without = ModelCache::MemoryEstimate(*house);
  EXPECT_EQ(with - without, static_cast<uint64_t>(set->MemorySize()) + sizeof(OccluderEdge) * outline.MaxSize());
}

TEST_F(ShapeBankTest, OptimizeChoosesTheVertexBufferKindFromTheAnimationType) {
  const Ref<LODShape> model = bank_.New("house_small.p3d", 0);
  // One model goes through all the cases, so Optimize must choose anew each time and not keep the
  // kind it finds. Type 7 falls back to 3, the kind of type 0.
  for (const auto& [animation, kind] : std::vector<std::pair<int32_t, int32_t>>{{0, 3}, {1, 1}, {2, 5}, {7, 3}}) {
    model->animationType = animation;
    bank_.Optimize();
    EXPECT_EQ(model->vertexBufferKind, kind) << animation;
  }
}

// Models entered under made-up keys, as the bank enters them.
class NameTableTest : public ::testing::Test {
 protected:
  LODShape* Model(int i, int32_t flags = 0) {
    Ref<LODShape> model = new LODShape;
    model->bankName = InternedString(("m" + std::to_string(i) + ".p3d").c_str());
    model->bankFlags = flags;
    held_.push_back(model);
    return model.Get();
  }
  std::vector<Ref<LODShape>> held_;
  ShapeNameTable table_;
};

TEST_F(NameTableTest, GrowsPastSixteenEntriesABucketAndReplacesARepeatedKey) {
  // 15 buckets times 16 make 240 entries, which still fit. Replacing m7 adds none, and the 241st
  // grows the table to 2 * 15 + 1 = 31.
  for (int i = 0; i < 240; ++i) table_.Add(Model(i));
  EXPECT_EQ(table_.BucketCount(), 15);
  LODShape* const replacement = Model(7);
  table_.Add(replacement);
  EXPECT_EQ(table_.EntryCount(), 240);
  EXPECT_EQ(table_.Find(InternedString("m7.p3d"), 0), replacement);
  table_.Add(Model(240));
  EXPECT_EQ(table_.BucketCount(), 31);
  EXPECT_EQ(table_.EntryCount(), 241);
  for (int i = 0; i <= 240; ++i) {
    ASSERT_NE(table_.Find(InternedString(("m" + std::to_string(i) + ".p3d").c_str()), 0), nullptr) << i;
  }
  EXPECT_EQ(table_.Find(InternedString("m7.p3d"), 1), nullptr);
}

TEST_F(NameTableTest, CompactingKeepsFifteenBucketsUpTo255Entries) {
  // Each table is first blown up to 127 buckets so that Compact has something to shrink. 255
  // entries go back to 15 buckets, although adding a 241st had grown the table to 31: the two
  // limits differ.
  for (const auto& [entries, buckets] : std::vector<std::pair<int, int32_t>>{{0, 15}, {255, 15}, {256, 31}, {600, 63}}) {
    ShapeNameTable table;
    for (int i = 0; i < entries; ++i) table.Add(Model(i));
    table.Rehash(127);
    table.Compact();
    EXPECT_EQ(table.BucketCount(), buckets) << entries;
    EXPECT_EQ(table.EntryCount(), entries);
  }
}

TEST_F(NameTableTest, RemovingTakesOnlyThatModelsEntryAndTheLastResetsTheTable) {
  LODShape* const a = Model(1);
  LODShape* const b = Model(2, 2);
  table_.Add(a);
  table_.Add(b);
  // Widened by hand, as otherwise a reset to 15 after the last removal could not be told from a
  // table that never changed.
  table_.Rehash(31);
  // A model under the same key that the table does not hold removes nothing.
  EXPECT_FALSE(table_.Remove(a->bankName, 0, Model(1)));
  EXPECT_TRUE(table_.Remove(a->bankName, 0, a));
  EXPECT_EQ(table_.Find(a->bankName, 0), nullptr);
  EXPECT_EQ(table_.BucketCount(), 31);
  EXPECT_TRUE(table_.Remove(b->bankName, 2, b));
  EXPECT_EQ(table_.EntryCount(), 0);
  EXPECT_EQ(table_.BucketCount(), 15);
}

TEST_F(NameTableTest, ADeadEntryIsReportedAndNeverMatches) {
  RecordingFrameFunctions log;
  table_.Add(Model(1));
  held_.clear();
  EXPECT_EQ(table_.Find(InternedString("m1.p3d"), 0), nullptr);
  EXPECT_TRUE(log.Contains(Slot::ErrF, "Null shape in the hash table"));
}

TEST(NameTableHashTest, HashIsTimesThirtyThreePlusEachByte) {
  EXPECT_EQ(ShapeNameTable::Hash(""), 0u);
  EXPECT_EQ(ShapeNameTable::Hash(nullptr), 0u);
  // Worked out: 'a' gives 0 * 33 + 97 = 97, then 'b' gives 97 * 33 + 98 = 3299.
  EXPECT_EQ(ShapeNameTable::Hash("ab"), 97u * 33u + 98u);
  // The byte counts as unsigned; as a signed char it would add -1 instead of 255.
  EXPECT_EQ(ShapeNameTable::Hash("\xff"), 255u);
}

}  // namespace
