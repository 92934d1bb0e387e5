// Levels and level geometry read on demand, parked idle in the model bank's
// caches and read again after memory pressure released them.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "banks/streams/data_source_stream.h"
#include "models/binarized/model_file_range.h"
#include "models/binarized/shape_ref_loadable.h"
#include "models/lod_shape.h"
#include "models/shape_bank.h"
#include "tests/models/binarized/model_bytes.h"
#include "tests/models/recording_engine_link.h"
#include "tests/support/recording_frame_functions.h"

namespace level_residency_test {

using models_test::BuildSampleModel;
using models_test::SaveModelBytes;

// The byte ranges of a model file opened for reading, in order.
struct OpenedRanges {
  // Each pair is a start and a size measured from the beginning of the whole model file, and each
  // opened buffer adds one entry. The same range read twice therefore appears twice, which lets
  // the tests tell a repeated read from a cached level.
  std::vector<std::pair<uint64_t, uint64_t>> ranges;
};

// A model file in memory that notes every range read from it.
class RecordingFilePointer final : public QFBankPointer {
 public:
  // The window, start and size, places this pointer in the whole file. The log is shared with
  // every pointer cut from this one, so reads through nested sub-ranges end up in one list.
  RecordingFilePointer(Ref<QFBankPointer> inner, uint64_t start, uint64_t size, std::shared_ptr<OpenedRanges> log)
      : inner_(std::move(inner)), start_(start), size_(size), log_(std::move(log)) {}

  Ref<IFileBuffer> OpenBuffer() const override {
    // A range is noted when it is opened, not when it is cut, so a pointer kept for later use adds
    // nothing until it is read.
    log_->ranges.emplace_back(start_, size_);
    return inner_->OpenBuffer();
  }
  RString GetName() const override { return inner_->GetName(); }
  Ref<QFBankPointer> SubRange(uint64_t offset, uint64_t size) const override {
    // The offset is clamped to the window before the subtraction, because size_ - at is unsigned
    // and would wrap. A window starting at 100 with 50 bytes, asked for offset 40 and size 20,
    // gives start 140 and size 10; offset 60 gives start 150 and size 0.
    const uint64_t at = std::min(offset, size_);
    return new RecordingFilePointer(inner_->SubRange(offset, size), start_ + at, std::min(size, size_ - at), log_);
  }

 private:
  // Already cut to this window, so start_ serves only the log and the position of further
  // sub-ranges.
  Ref<QFBankPointer> inner_;
  uint64_t start_;
  uint64_t size_;
  std::shared_ptr<OpenedRanges> log_;
};

// Keeps load and unload notices in order as text, such as "level 0" and "gone 0". It is registered
// by address, so a test takes it off the model before the local handler goes out of scope.
class RecordingHandler final : public LODShapeLoadHandler {
 public:
  void LevelLoaded(LODShape*, int32_t level) override { events.push_back("level " + std::to_string(level)); }
  void LevelUnloaded(LODShape*, int32_t level) override { events.push_back("gone " + std::to_string(level)); }
  std::vector<std::string> events;
};

// A reference whose level never comes (its read failed).
class LevellessRef final : public ShapeRefManaged {
 public:
  bool IsLoaded() const override { return false; }
  // The request reports success although IsLoaded stays false, so a caller that goes by this
  // answer alone still finds no level.
  bool RequestLoading(bool) override { return true; }
  void UpdateFromGeometry(Shape&) override {}
  void DoLoad() override {}
  void Unload() override {}
  // Zero bytes means that unloading this reference can't satisfy a release request, not even one
  // for a single byte.
  uint64_t MemoryUsed() const override { return 0; }
};

// The small house read from memory while a bank of its own holds the
// idle levels; its detailed level 0 is read on demand.
class LevelResidencyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const Ref<LODShape> built = BuildSampleModel("house_small");
    ASSERT_TRUE(built);
    bytes_ = SaveModelBytes(*built);
    const Ref<QFBankPointer> memory = new MemoryFilePointer(bytes_.data(), bytes_.size(), RString("house_small.p3d"));
    // The bytes live in a member, so the buffer given by address to the memory pointer lasts for
    // the whole test.
    file_ = new RecordingFilePointer(memory, 0, bytes_.size(), opened_);
    QIStreamDataSource in;
    // The stream that parses the model uses the plain pointer, while LoadBin also gets the
    // recording one. Later reads of level 0 are opened through ranges cut from the recording
    // pointer and so reach the log.
    OpenRange(in, *memory);
    model_ = new LODShape();
    model_->name = RString("house_small.p3d");
    ASSERT_TRUE(model_->LoadBin(in, *file_));
    ASSERT_NE(model_->LevelRef(0)->AsManaged(), nullptr);
    // Emptied after loading, so that entry 0 is the first read a test causes itself.
    opened_->ranges.clear();
  }
  void TearDown() override {
    // The model goes first, while the bank it has idle entries in still exists; whatever remains
    // idle is then cleared.
    model_.Free();
    bank_.ClearCaches();
  }

  // Valid only while level 0 is managed. After MakeLevelsPermanent, AsManaged gives null, so those
  // tests go through LevelRef(0) instead.
  ShapeRefManaged& Level0() const { return *model_->LevelRef(0)->AsManaged(); }

  // Declared before model_ and therefore destroyed after it, so a model still held at that point
  // can leave the caches of a living bank.
  ShapeBank bank_;
  std::string bytes_;
  std::shared_ptr<OpenedRanges> opened_ = std::make_shared<OpenedRanges>();
  Ref<QFBankPointer> file_;
  Ref<LODShape> model_;
};

TEST_F(LevelResidencyTest, AnIdleLevelWaitsInShapeLevelsUntilMemoryPressureUnloadsIt) {
  RecordingHandler handler;
  model_->AddLoadHandler(&handler);
  ShapeRefManaged& reference = Level0();
  ASSERT_FALSE(reference.IsLoaded());

  // Lock reads at once: the level is loaded when the call returns, with exactly one range opened.
  reference.Lock();
  ASSERT_TRUE(reference.IsLoaded());
  ASSERT_EQ(opened_->ranges.size(), 1u);
  const std::pair<uint64_t, uint64_t> body = opened_->ranges[0];
  const Shape* const first = reference.GetShape();
  EXPECT_FALSE(LevelCache::Contains(reference));
  reference.Unlock();

  // Idle: listed with its memory in the current frame.
  const FramedIdleList<ShapeRefManaged>& idle = bank_.Levels().List();
  ASSERT_TRUE(LevelCache::Contains(reference));
  EXPECT_EQ(reference.StoredStamp(), idle.Frame());
  EXPECT_EQ(idle.Count(2), 1);
  EXPECT_EQ(idle.Bytes(2), reference.MemoryUsed());
  EXPECT_GT(idle.Bytes(2), 0u);

  // A new lock takes it back without reading; after two locks and unlocks
  // it is idle again, stamped with the frame it went idle in.
  bank_.Levels().OnFrame();
  reference.Lock();
  reference.Lock();
  EXPECT_FALSE(LevelCache::Contains(reference));
  EXPECT_EQ(idle.Bytes(2), 0u);
  EXPECT_EQ(reference.GetShape(), first);
  reference.Unlock();
  reference.Unlock();
  // The frame was advanced before these locks, so a stamp left over from the first unlock would
  // not match.
  EXPECT_EQ(reference.StoredStamp(), idle.Frame());
  EXPECT_EQ(opened_->ranges.size(), 1u);

  // Memory pressure unloads it and tells the handlers.
  handler.events.clear();
  // Asking for one byte is enough to unload the whole level, since it is released as a unit. The
  // result is the amount released.
  EXPECT_GT(bank_.Levels().Free(1), 0u);
  EXPECT_FALSE(reference.IsLoaded());
  EXPECT_FALSE(LevelCache::Contains(reference));
  EXPECT_EQ(handler.events, std::vector<std::string>{"gone 0"});
  EXPECT_EQ(idle.Count(2), 0);

  // The next lock reads the same bytes again.
  {
    const ShapeRefLock lock(&reference);
    ASSERT_NE(lock.GetShape(), nullptr);
    EXPECT_EQ(lock.GetShape()->proxies.Size(), 1);
  }
  ASSERT_EQ(opened_->ranges.size(), 2u);
  EXPECT_EQ(opened_->ranges[1], body);
  model_->RemoveLoadHandler(&handler);
}

TEST_F(LevelResidencyTest, ABufferTakesAnIdleLevelsGeometryUnlessTheModelAnimatesItOnTheProcessor) {
  for (const int32_t animationType : {0, 1}) {
    models_test::RecordingEngineLink engine;
    model_->animationType = animationType;
    const ShapeRefLock lock(&Level0());
    Shape* const level = lock.GetShape();
    ASSERT_NE(level, nullptr);
    ASSERT_TRUE(level->loadSource);
    // Any buffer the level already has is dropped, so the conversion has to fill a new one and
    // needs the geometry for it.
    level->ReleaseVertexBuffer(false);
    level->ConvertToVBuffer(3, model_.Get(), 0);
    ASSERT_NE(level->VertexBuffer(), nullptr);
    // Filling the buffer read the geometry; it stays only for processor
    // animation, waiting among the idle geometries.
    EXPECT_EQ(level->HasData(), animationType == 1) << animationType;
    EXPECT_EQ(GeometryCache::Contains(*level), animationType == 1) << animationType;
    // Only the pass with type 1 leaves geometry idle; it is released here while the level itself
    // is still locked.
    if (animationType == 1) bank_.Geometries().FreeAll();
    // Dropped while this pass's engine link still exists, and so that no buffer is carried into
    // the next pass.
    level->ReleaseVertexBuffer(false);
  }
}

TEST_F(LevelResidencyTest, AnIdleLevelsGeometryWaitsInGeometriesAndOnlyItsTwoRangesAreReadAgain) {
  const ShapeRefLock lock(&Level0());
  Shape* const level = lock.GetShape();
  ASSERT_NE(level, nullptr);
  ASSERT_TRUE(level->loadSource);
  const std::pair<uint64_t, uint64_t> body = opened_->ranges.at(0);
  EXPECT_FALSE(level->HasData());

  // The lock on the level read only its body. Locking the geometry opens two more ranges, which
  // makes three in the log.
  bank_.LockLevel(*level, &Level0());
  ASSERT_TRUE(level->HasData());
  ASSERT_NE(level->Faces(), nullptr);
  EXPECT_EQ(opened_->ranges.size(), 3u);
  // True means the level's geometry was under lock counting; a level without a load source gives
  // false here.
  EXPECT_TRUE(bank_.UnlockLevel(*level));

  // Idle geometry is counted as 32 bytes a vertex plus its face bytes.
  const FramedIdleList<Shape>& idle = bank_.Geometries().List();
  ASSERT_TRUE(GeometryCache::Contains(*level));
  // With 4 vertices this is 128 bytes plus the faces. It has to be computed now, because Faces()
  // is null once the geometry is released.
  const uint64_t size = static_cast<uint64_t>(level->VertexCount()) * 32u + level->Faces()->ByteLength();
  EXPECT_EQ(idle.Bytes(2), size);
  EXPECT_EQ(level->geometryLockCount.load(), 0);

  // Locked again it leaves the cache with nothing read.
  bank_.LockLevel(*level, &Level0());
  EXPECT_FALSE(GeometryCache::Contains(*level));
  EXPECT_EQ(opened_->ranges.size(), 3u);
  EXPECT_TRUE(bank_.UnlockLevel(*level));

  // Released, the vertices and faces go while the level stays.
  EXPECT_EQ(bank_.Geometries().Free(1), size);
  EXPECT_FALSE(level->HasData());
  EXPECT_EQ(level->Faces(), nullptr);
  // The level is still held by the lock above, so the pointer taken at the start stays valid when
  // the geometry goes.
  EXPECT_EQ(Level0().GetShape(), level);

  opened_->ranges.clear();
  bank_.LockLevel(*level, &Level0());
  EXPECT_TRUE(level->HasData());
  ASSERT_EQ(opened_->ranges.size(), 2u);
  for (const auto& [start, length] : opened_->ranges) {
    // Both ranges lie inside the level's body and are shorter than it, which shows that the whole
    // level was not read again. For a body at 1000 of 500 bytes, a range at 1100 of 200 bytes ends
    // at 1300, within the limit of 1500.
    EXPECT_GE(start, body.first);
    EXPECT_LE(start + length, body.first + body.second);
    EXPECT_LT(length, body.second);
  }
  EXPECT_NE(opened_->ranges[0], opened_->ranges[1]);
  bank_.UnlockLevel(*level);
}

TEST_F(LevelResidencyTest, ALevelWithoutALoadSourceIsNeverCountedNorCached) {
  Shape* const permanent = model_->LevelShape(1);
  ASSERT_NE(permanent, nullptr);
  ASSERT_FALSE(permanent->loadSource);
  // Without a load source the lock is refused and the count stays 0, so LockLevel and UnlockLevel
  // may still be called in pairs but have nothing to count.
  EXPECT_FALSE(permanent->LockGeometry());
  bank_.LockLevel(*permanent, model_->LevelRef(1));
  EXPECT_FALSE(bank_.UnlockLevel(*permanent));
  EXPECT_EQ(permanent->geometryLockCount.load(), 0);
  EXPECT_FALSE(GeometryCache::Contains(*permanent));
  EXPECT_EQ(bank_.Geometries().List().Count(2), 0);
}

TEST_F(LevelResidencyTest, AReferenceHoldingNoLevelLeavesTheCacheAndTheReleasePassGoesOn) {
  // The test keeps its own reference, so the object outlives its removal from the cache and its
  // address can be compared below.
  const Ref<LevellessRef> levelless = new LevellessRef;
  levelless->Lock();
  levelless->Unlock();
  Level0().Lock();
  Level0().Unlock();
  ASSERT_EQ(bank_.Levels().List().Count(2), 2);
  // It went idle first, so it is the oldest entry and the release pass meets it before level 0.
  EXPECT_EQ(bank_.Levels().List().Oldest(), levelless.Get());

  // The levelless entry reports zero bytes, so a positive result can only come from level 0. A
  // pass that stopped at the first entry would return 0 and leave level 0 loaded.
  EXPECT_GT(bank_.Levels().Free(1), 0u);
  EXPECT_FALSE(Level0().IsLoaded());
  EXPECT_EQ(bank_.Levels().List().Count(2), 0);
  EXPECT_EQ(bank_.Levels().Free(1), 0u);
}

TEST_F(LevelResidencyTest, DestroyingAModelTakesItsIdleLevelsAndGeometryOutOfTheCaches) {
  {
    const ShapeRefLock lock(&Level0());
    // Declared after the lock and so destroyed before it: the geometry goes idle first, while the
    // level is still locked.
    const GeometryHold hold(lock.GetShape(), &Level0());
    ASSERT_TRUE(lock.GetShape()->HasData());
  }
  ASSERT_EQ(bank_.Levels().List().Count(2), 1);
  ASSERT_EQ(bank_.Geometries().List().Count(2), 1);
  // Level0() can't be used from here on, since it reads through model_; only the bank's own lists
  // and totals are checked.
  model_.Free();
  EXPECT_EQ(bank_.Levels().List().Count(2), 0);
  EXPECT_EQ(bank_.Geometries().List().Count(2), 0);
  EXPECT_EQ(bank_.Levels().MemoryControlled(), 0u);
  EXPECT_EQ(bank_.Geometries().MemoryControlled(), 0u);
}

TEST_F(LevelResidencyTest, ClearingTheCachesReleasesGeometryThenLevels) {
  {
    const ShapeRefLock lock(&Level0());
    const GeometryHold hold(lock.GetShape(), &Level0());
  }
  bank_.ClearCaches();
  EXPECT_FALSE(Level0().IsLoaded());
  EXPECT_EQ(bank_.Levels().List().Count(2), 0);
  EXPECT_EQ(bank_.Geometries().List().Count(2), 0);
}

TEST_F(LevelResidencyTest, LevelsMadePermanentLeaveTheCachesAndKeepTheirGeometry) {
  {
    // Leaves both the level and its geometry idle, so that the conversion has to take entries out
    // of both caches.
    const ShapeRefLock lock(&Level0());
    const GeometryHold hold(lock.GetShape(), &Level0());
  }
  ASSERT_TRUE(model_->levelsOnDemand);
  // Taken while the reference is still managed, to compare with the permanent level afterwards.
  const int32_t faces = Level0().FaceCount();
  model_->MakeLevelsPermanent();
  EXPECT_FALSE(model_->levelsOnDemand);
  // Fetched anew, because the conversion puts a plain reference in place of the managed one; a
  // reference taken earlier would not be the one in the slot.
  ShapeRef* const reference = model_->LevelRef(0);
  ASSERT_NE(reference, nullptr);
  EXPECT_EQ(reference->AsManaged(), nullptr);
  Shape* const level = reference->GetShape();
  ASSERT_NE(level, nullptr);
  EXPECT_FALSE(level->loadSource);
  EXPECT_TRUE(level->HasData());
  EXPECT_EQ(level->FaceCount(), faces);
  EXPECT_EQ(level->permanentRef, reference);
  EXPECT_EQ(bank_.Levels().List().Count(2), 0);
  EXPECT_EQ(bank_.Geometries().List().Count(2), 0);
  // Memory pressure has nothing of the model left to release.
  EXPECT_EQ(bank_.Geometries().FreeAll() + bank_.Levels().FreeAll(), 0u);
  EXPECT_TRUE(level->HasData());
}

TEST_F(LevelResidencyTest, ALevelWhoseReadFailedLeavesItsSlotEmptyAndTheOthersAreMadePermanent) {
  // Replaces the model's own level 1 with one that can't be loaded. The conversion empties that
  // slot instead of closing the gap, so levels 0 and 2 keep their indices and callers must expect
  // a null reference.
  model_->levels[1] = new LevellessRef;
  model_->MakeLevelsPermanent();
  EXPECT_EQ(model_->LevelRef(1), nullptr);
  ASSERT_NE(model_->LevelShape(0), nullptr);
  EXPECT_EQ(model_->LevelRef(0)->AsManaged(), nullptr);
  EXPECT_NE(model_->LevelShape(2), nullptr);
  EXPECT_EQ(bank_.Levels().List().Count(2), 0);
}

TEST_F(LevelResidencyTest, KeptInTheBankALevelMadePermanentStillLetsItsGeometryGo) {
  // With true the level keeps its load source, so its geometry can be released and read again.
  // With the default argument the source is dropped and the geometry stays.
  model_->MakeLevelsPermanent(true);
  Shape* const level = model_->LevelShape(0);
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(model_->LevelRef(0)->AsManaged(), nullptr);
  ASSERT_TRUE(level->loadSource);
  {
    // The hold also accepts a reference that isn't managed; when it ends, the geometry goes idle
    // as it does for a level on demand.
    const GeometryHold hold(level, model_->LevelRef(0));
    EXPECT_TRUE(level->HasData());
  }
  EXPECT_GT(bank_.Geometries().Free(1), 0u);
  EXPECT_FALSE(level->HasData());
}

}  // namespace level_residency_test
