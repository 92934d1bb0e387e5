/*
 * Serves model levels in two stages: the constructor takes a small record from the model's stream,
 * DoLoad later reads the level's body, and the geometry source attached there fetches vertices and
 * faces when asked. Lock and Unlock drive this through the bank hooks, which hear only of the
 * count leaving zero or returning to it. DoLoad and LoadGeometry each apply the model's mirroring
 * and re-centring to their own share of the data, so box, proxies and vertices end up in the same
 * space.
 */
#include "models/binarized/shape_ref_loadable.h"

#include "banks/serialize_bin_stream.h"
#include "banks/streams/data_source_stream.h"
#include "core/containers/framed_idle_list.h"
#include "core/diagnostics.h"
#include "core/profiler/profiler.h"
#include "models/binarized/binarized_arrays.h"
#include "models/binarized/level_vertex_data.h"
#include "models/binarized/model_file_range.h"
#include "models/lod_shape.h"
#include "models/model_engine_link.h"
#include "models/shape_bank_hooks.h"
#include "models/resolutions.h"
#include "models/vertex_encodings.h"

namespace {

// Moves a level read on demand by the model's re-centring since the file
// was written.
void ApplyCenterShift(Shape& level, const Vector3& shift) {
  if (shift == Vector3()) return;
  level.SetBox(level.BoxMinimum() + shift, level.BoxMaximum() + shift);
  level.SetSphere(level.SphereCenter() + shift, level.SphereRadius());
  for (const Ref<ProxyObject>& proxy : level.proxies) {
    proxy->transform.position = proxy->transform.position + shift;
    // The inverse is derived from the transform, so it has to be computed again once the position
    // moves; otherwise it would still lead back from the old place.
    proxy->invTransform.SetInvertScaled(proxy->transform);
  }
}

// Holds a model's count raised for a scope, so that a handler letting its
// last reference go meanwhile does not destroy it under the caller. A model
// nobody holds yet (being read) is left alone.
class RaisedCount {
 public:
  explicit RaisedCount(LODShape* model) : model_(model != nullptr && model->RefCounter() > 0 ? model : nullptr) {
    if (model_ != nullptr) model_->AddRef();
  }
  RaisedCount(const RaisedCount&) = delete;
  RaisedCount& operator=(const RaisedCount&) = delete;
  ~RaisedCount() {
    if (model_ != nullptr) model_->Release();
  }

 private:
  LODShape* model_;
};

}  // namespace

ShapeRefManaged::~ShapeRefManaged() {
  if (FramedIdleList<ShapeRefManaged>::Contains(*this)) GetShapeBankHooks().RemoveLevelRef(*this);
}

void ShapeRefManaged::Lock() {
  if (GetModelEngineLink().KeepsEveryLevelResident()) return;
  // fetch_add returns the count before the addition, so only the caller that took it from 0 to 1
  // goes on to the bank. While a RaisedLock is held the count is already above zero, and a Lock
  // and Unlock pair made meanwhile stays a matter of counting.
  if (lockCount_.fetch_add(1, std::memory_order_acq_rel) == 0) OnFirstLock();
}

void ShapeRefManaged::Unlock() {
  if (GetModelEngineLink().KeepsEveryLevelResident()) return;
  // After two locks the first Unlock sees 2 and only counts; the second sees 1, meaning the count
  // is now 0, and hands the level over.
  if (lockCount_.fetch_sub(1, std::memory_order_acq_rel) == 1) OnLastUnlock();
}

bool ShapeRefManaged::IsLocked() const {
  return LockCount() > 0 || GetModelEngineLink().KeepsEveryLevelResident();
}

void ShapeRefManaged::OnFirstLock() { GetShapeBankHooks().LevelRefLocked(*this); }

void ShapeRefManaged::OnLastUnlock() { GetShapeBankHooks().LevelRefUnlocked(*this); }

// The fields are read in the order WriteSummary puts them, under the same version checks. A change
// to one side alone would shift everything read after it.
ShapeRefLoadable::ShapeRefLoadable(Ref<QFBankPointer> range, LODShape* model, int32_t level,
                                   SerializeBinStream& stream, int32_t version, bool lzo)
    : range_(std::move(range)), version_(version), lzo_(lzo), model_(model), level_(level) {
  stream.Transfer(summary_.faceCount);
  stream.Transfer(summary_.color);
  stream.Transfer(summary_.special);
  stream.Transfer(summary_.orHints);
  if (version >= 39) {
    stream.TransferBinary(&summary_.hasBoneMap, 1);
  } else {
    // Without the stored byte, a model with a skeleton source is assumed to have a bone map until
    // DoLoad sees the level itself.
    summary_.hasBoneMap = model != nullptr && model->skeletonSource ? 1 : 0;
  }
  if (version >= 51) {
    stream.Transfer(summary_.vertexCount);
    stream.Transfer(summary_.faceArea);
    summary_.areaExact = 1;
  }
  // Checked before the face count is doubled below. A rejected record is reset to zeros, so the
  // getters do not answer with its counts.
  if (summary_.faceCount < 0 || summary_.faceCount > binarized::kMaxElements || summary_.vertexCount < 0 ||
      summary_.vertexCount > binarized::kMaxElements) {
    binarized::FailFormat(stream, "level %d's summary has %d faces and %d vertices", level, summary_.faceCount,
                          summary_.vertexCount);
    summary_ = LevelSummary();
    return;
  }
  if (version < 51) {
    // An estimate for records without these fields: 500 faces and a mean radius of 3 give 1000
    // vertices and an area of 9. The cleared areaExact lets UpdateFromGeometry replace both later.
    summary_.vertexCount = 2 * summary_.faceCount;
    const float radius = model != nullptr ? model->meanRadius : 0.0f;
    summary_.faceArea = radius * radius;
    summary_.areaExact = 0;
  }
}

void ShapeRefLoadable::WriteSummary(SerializeBinStream& stream, const Shape& level) {
  int32_t faceCount = level.FaceCount();
  uint32_t color = level.color;
  uint32_t special = level.special;
  uint32_t orHints = level.OrHints();
  stream.Transfer(faceCount);
  stream.Transfer(color);
  stream.Transfer(special);
  stream.Transfer(orHints);
  const int32_t version = stream.GetVersion();
  if (version >= 39) {
    uint8_t hasBoneMap = level.subSkeletonToSkeleton.Empty() ? 0 : 1;
    stream.TransferBinary(&hasBoneMap, 1);
  }
  if (version >= 51) {
    int32_t vertexCount = level.VertexCount();
    float faceArea = level.faceArea;
    stream.Transfer(vertexCount);
    stream.Transfer(faceArea);
  }
}

void ShapeRefLoadable::ReportFailure(const char* what, const char* reason) {
  const float resolution = model_ != nullptr ? model_->resolutions[level_] : 0.0f;
  LstF("The %s of level %s of %s does not read (%s); it stays absent", what, ResolutionName(resolution),
       model_ != nullptr ? model_->name.CStr() : "", reason);
}

void ShapeRefLoadable::DoLoad() {
  ProfilerScope scope("ShapeRefLoadable_DoLoad", "ShapeRefLoadable::DoLoad");
  if (GetShape() != nullptr || failed_ || !range_) return;
  Ref<Shape> level = new Shape();
  QIStreamDataSource in;
  OpenRange(in, *range_);
  SerializeBinStream stream(in);
  binarized::ReadContext context;
  stream.SetContext(&context);
  stream.SetVersion(version_);
  stream.SetUseLzo(lzo_);
  LevelBlockRanges ranges;
  bool read = false;
  {
    ProfilerScope serialize("ShapeRefLoadable_DoLoad_SerializeBin", "Shape::SerializeBin");
    read = !in.IsFail() && level->SerializeBin(stream, false, ranges, model_) && stream.GetError() == LSOK;
  }
  if (!read) {
    failed_ = true;
    ReportFailure("body", context.reason.IsEmpty() ? "bad data" : context.reason.CStr());
    return;
  }
  // The offsets SerializeBin noted are relative to this level's range: a vertex block from 200 to
  // 1000 becomes a subrange at 200 of 800 bytes. The source opens streams of its own later, so it
  // needs the version and the compression flag too.
  level->SetLoadSource(std::make_unique<ShapeLoadSourceQFStreamB>(
      range_->SubRange(static_cast<uint64_t>(ranges.vertexStart),
                       static_cast<uint64_t>(ranges.vertexEnd - ranges.vertexStart)),
      range_->SubRange(static_cast<uint64_t>(ranges.faceStart), static_cast<uint64_t>(ranges.faceEnd - ranges.faceStart)),
      model_, version_, lzo_));
  TakeLevel(level.Get());
  if (model_ != nullptr) {
    const RaisedCount keepModel(model_);
    // A handler that locks and unlocks the level while being told of it could otherwise bring the
    // count back to 0 and have the bank park it midway. Locals go in reverse order, so this count
    // drops before the model's.
    const RaisedLock keepLevel(*this);
    if ((model_->loadFlags & 1) != 0) level->Mirror();
    if (version_ < 52) model_->CalculateVisualMinMax();
    // Comes after mirroring, as in LoadGeometry. With a centre of (0,1,0) at load and (0,3,0) now,
    // box, sphere and proxies move by (0,-2,0).
    ApplyCenterShift(*level, model_->boundingCenterLoaded - model_->boundingCenter);
    model_->OnLevelLoaded(level_);
  }
  // Replaces the constructor's assumption with what the level really holds.
  if (version_ < 39) summary_.hasBoneMap = level->subSkeletonToSkeleton.Empty() ? 0 : 1;
}

void ShapeRefLoadable::Unload() {
  Shape* const level = GetShape();
  if (level == nullptr) return;
  if (model_ != nullptr) {
    const RaisedCount keepModel(model_);
    const RaisedLock keepLevel(*this);
    // The model is told while GetShape still returns the level; it is let go only after this
    // scope.
    model_->OnLevelUnloaded(level_);
  }
  TakeLevel(nullptr);
}

uint64_t ShapeRefLoadable::MemoryUsed() const {
  const Shape* const level = GetShape();
  return level != nullptr ? level->MemoryUsed(true) : 0;
}

bool ShapeRefLoadable::RequestLoading(bool loadNow) {
  ProfilerScope scope("slReq", "ShapeRefLoadable::RequestLoading");
  if (!range_) return true;
  QIStreamDataSource in;
  OpenRange(in, *range_);
  if (!in.PreloadBuffer(nullptr, nullptr, 10, 0, in.GetDataSize())) return false;
  if (model_ != nullptr && !model_->loadHandlers.Empty()) {
    ProfilerScope preload("slPre", "ShapeRefLoadable::RequestLoading proxies");
    // The proxies are the body's first field; a summary read of a scratch
    // level yields them checked.
    SerializeBinStream stream(in);
    stream.SetVersion(version_);
    stream.SetUseLzo(lzo_);
    Ref<Shape> probe = new Shape();
    LevelBlockRanges unused;
    probe->SerializeBin(stream, false, unused, model_);
    const AutoArray<Ref<ProxyObject>>& proxies = probe->proxies;
    for (LODShapeLoadHandler* handler : model_->loadHandlers) {
      ProfilerScope handlerScope("slPrx", "LODShapeLoadHandler::PreloadLevel");
      // A handler that is not ready ends the call, and the next request starts again with the
      // first handler, so a handler can be asked more than once for the same level.
      if (!handler->PreloadLevel(model_, level_, proxies.Data(), proxies.Size(), true)) return false;
    }
  }
  // With no locks held, this pair makes the bank read the level and then park it as idle, leaving
  // the count at 0. On a locked level it is skipped, since parking would expose a level in use to
  // unloading.
  if (loadNow && LockCount() == 0) {
    OnFirstLock();
    OnLastUnlock();
  }
  return true;
}

void ShapeRefLoadable::UpdateFromGeometry(Shape& level) {
  if (version_ >= 51) return;
  // The first geometry load computes the area and stores it with the true vertex count; later
  // loads of the same level take the stored area back instead of computing it again.
  if (summary_.areaExact != 0) {
    level.faceArea = summary_.faceArea;
    return;
  }
  level.ComputeFaceArea();
  summary_.vertexCount = level.VertexCount();
  summary_.faceArea = level.faceArea;
  summary_.areaExact = 1;
  if (model_ != nullptr) model_->UpdateLodDensityRatio();
}

bool ShapeLoadSourceQFStreamB::LoadGeometry(Shape& level) {
  if (failed_ || !vertexRange_ || !faceRange_) return false;
  // Kept from before the read, because the failure path releases the data and has to restore this
  // count.
  const int32_t vertexCount = level.VertexCount();
  binarized::ReadContext context;
  bool read = false;
  {
    QIStreamDataSource in;
    OpenRange(in, *vertexRange_);
    SerializeBinStream stream(in);
    stream.SetContext(&context);
    stream.SetVersion(version_);
    stream.SetUseLzo(lzo_);
    int32_t length = 0;
    // The block starts with a length; reading it moves the stream on to the vertex data, and the
    // value itself is not used.
    stream.Transfer(length);
    read = !in.IsFail() && stream.GetError() == LSOK &&
           (level.HasData() || binarized::ReadVertexData(stream, level, vertexCount, level.OldClipFlags())) &&
           stream.GetError() == LSOK;
  }
  // Faces already present are kept, just as existing vertex data is above, so only the missing
  // half is read.
  if (read && level.Faces() == nullptr) {
    QIStreamDataSource in;
    OpenRange(in, *faceRange_);
    SerializeBinStream stream(in);
    stream.SetContext(&context);
    stream.SetVersion(version_);
    stream.SetUseLzo(lzo_);
    read = !in.IsFail() && level.LoadFaces(stream) && stream.GetError() == LSOK;
  }
  // A failure in either half drops both, so the level is not left with vertices but no faces.
  if (!read) {
    failed_ = true;
    level.ReleaseData();
    level.SetVertexCount(vertexCount);
    level.polygons.SetFaces(nullptr);
    LstF("The geometry of level %s of %s does not read (%s); it stays absent",
         model_ != nullptr ? model_->GetLevelName(&level) : "?", model_ != nullptr ? model_->name.CStr() : "",
         context.reason.IsEmpty() ? "bad data" : context.reason.CStr());
    return false;
  }
  VertexTableData& data = *level.Data();
  if (model_ != nullptr && vertexCount > 0) {
    if ((model_->loadFlags & 1) != 0) binarized::MirrorVertexData(data, data.tangentPairs.Size() == vertexCount);
    const Vector3 shift = model_->boundingCenter - model_->boundingCenterLoaded;
    if (!(shift == Vector3())) {
      // Subtracting current minus loaded equals DoLoad's adding loaded minus current: centres
      // (0,1,0) then (0,3,0) give a shift of (0,2,0), and vertices move by (0,-2,0) like the box.
      for (Vector3& position : data.positions) position = position - shift;
    }
  }
  if (vertexCount == 0) level.ReleaseData();
  // ReadVertexData took these flags as input; with the vertices in place they are no longer
  // needed.
  level.SetOldClipFlags(nullptr);
  level.OnGeometryLoaded();
  return true;
}

bool ShapeLoadSourceQFStreamB::RequestGeometry(Shape& level) {
  if (level.HasData()) {
    ErrF("Geometry already loaded");
    return true;
  }
  if (!vertexRange_ || !faceRange_) return true;
  QIStreamDataSource vertices;
  OpenRange(vertices, *vertexRange_);
  // The face range is opened only once the vertex range has been preloaded, so a caller may have
  // to ask several times before both are in.
  if (!vertices.PreloadBuffer(nullptr, nullptr, 10, 0, vertices.GetDataSize())) return false;
  QIStreamDataSource faces;
  OpenRange(faces, *faceRange_);
  return faces.PreloadBuffer(nullptr, nullptr, 10, 0, faces.GetDataSize());
}
