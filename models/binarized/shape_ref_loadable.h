#pragma once
// The references of levels read on demand from a binarized model file. A
// managed reference counts its locks; a loadable one knows the level's
// byte range and a summary of it (face and vertex counts, face area,
// colour, flags), answers from the summary while the level is absent and
// reads the level on the first lock. The level's geometry is a second
// tier, read from its own two ranges through the level's load source.
//
// A range that does not read leaves the level (or its geometry) absent; the
// failure is reported once, naming the model and the level, and the range
// is never read again.

#include <atomic>
#include <cstdint>

#include "banks/bank.h"
#include "core/links/link_bidir_frame_store.h"
#include "models/shape.h"
#include "models/shape_ref.h"

class LODShape;
class SerializeBinStream;

// A level reference whose level may come and go. The model bank keeps an
// unlocked one among its idle levels (through the list link), from which
// memory pressure unloads it.
class ShapeRefManaged : public ShapeRef, public LinkBidirWithFrameStoreT<FrameStoreTraits> {
 public:
  ShapeRefManaged() : ShapeRef(nullptr) {}
  // Leaves the bank's idle levels.
  ~ShapeRefManaged() override;

  // Unless the engine keeps every level resident (then every level counts
  // as locked and nothing is counted), the first lock and the last unlock
  // go to the model bank.
  void Lock() override;
  void Unlock() override;
  bool IsLocked() const override;
  ShapeRefManaged* AsManaged() override { return this; }

  // The bank takes the reference out of its idle levels, or reads the level
  // when absent.
  virtual void OnFirstLock();
  // The bank parks the reference among its idle levels.
  virtual void OnLastUnlock();
  virtual void DoLoad() = 0;
  // Tells the model the level goes, then releases it.
  virtual void Unload() = 0;
  virtual uint64_t MemoryUsed() const = 0;

  int32_t LockCount() const { return lockCount_.load(std::memory_order_acquire); }

 protected:
  // Holds the level for a scope without the bank hearing of it.
  class RaisedLock {
   public:
    explicit RaisedLock(ShapeRefManaged& reference) : reference_(reference) {
      reference_.lockCount_.fetch_add(1, std::memory_order_acq_rel);
    }
    RaisedLock(const RaisedLock&) = delete;
    RaisedLock& operator=(const RaisedLock&) = delete;
    ~RaisedLock() { reference_.lockCount_.fetch_sub(1, std::memory_order_acq_rel); }

   private:
    ShapeRefManaged& reference_;
  };

 private:
  std::atomic<int32_t> lockCount_{0};
};

// What a model file says of a level read on demand.
struct LevelSummary {
  int32_t faceCount = 0;
  int32_t vertexCount = 0;
  float faceArea = 0.0f;
  uint32_t color = 0;
  uint32_t special = 0;
  uint32_t orHints = 0;
  uint8_t hasBoneMap = 0;
  uint8_t areaExact = 0;
};

class ShapeRefLoadable final : public ShapeRefManaged {
 public:
  // Reads the level's summary record from the stream (which fails when it
  // does not read).
  ShapeRefLoadable(Ref<QFBankPointer> range, LODShape* model, int32_t level, SerializeBinStream& stream,
                   int32_t version, bool lzo);
  // Writes a loaded level's summary record in the stream's version.
  static void WriteSummary(SerializeBinStream& stream, const Shape& level);

  bool IsAreaExact() const override { return summary_.areaExact != 0; }
  int32_t VertexCount() const override { return summary_.vertexCount; }
  float FaceArea() const override { return summary_.faceArea; }
  int32_t FaceCount() const override { return summary_.faceCount; }
  uint32_t SpecialFlags() const override { return summary_.special; }
  uint32_t OrHints() const override { return summary_.orHints; }
  PackedColor Color() const override { return PackedColor(summary_.color); }
  bool HasBoneMap() const override { return summary_.hasBoneMap != 0; }
  bool IsLoaded() const override { return GetShape() != nullptr; }
  bool RequestLoading(bool loadNow) override;
  void UpdateFromGeometry(Shape& level) override;

  void DoLoad() override;
  void Unload() override;
  uint64_t MemoryUsed() const override;

  const LevelSummary& Summary() const { return summary_; }
  // The range did not read and is not tried again.
  bool HasFailed() const { return failed_; }

 private:
  void ReportFailure(const char* what, const char* reason);

  LevelSummary summary_;
  Ref<QFBankPointer> range_;
  int32_t version_;
  bool lzo_;
  bool failed_ = false;
  LODShape* model_;
  int32_t level_;
};

// The geometry of an on-demand level: its vertex-data and face ranges.
class ShapeLoadSourceQFStreamB final : public ShapeLoadSource {
 public:
  ShapeLoadSourceQFStreamB(Ref<QFBankPointer> vertexRange, Ref<QFBankPointer> faceRange, LODShape* model,
                           int32_t version, bool lzo)
      : vertexRange_(std::move(vertexRange)),
        faceRange_(std::move(faceRange)),
        model_(model),
        version_(version),
        lzo_(lzo) {}

  bool LoadGeometry(Shape& level) override;
  bool RequestGeometry(Shape& level) override;
  RString SourceName() const override { return vertexRange_ ? vertexRange_->GetName() : RString("<null>"); }

 private:
  Ref<QFBankPointer> vertexRange_;
  Ref<QFBankPointer> faceRange_;
  LODShape* model_;
  int32_t version_;
  bool lzo_;
  bool failed_ = false;
};
