/*
 * Keeps a model level's vertices as parallel arrays sharing one index, with bounds and clip flag
 * hints cached beside them. The arrays live in a separate data object that is created on first
 * need and can be dropped. Appending grows the position, normal, first UV and clip flag arrays
 * together, then writes the new slot; the other arrays are optional and handled apart. Adding or
 * changing vertices does not refresh bounds or hints, so RecalculateBounds and UpdateHints must
 * run afterwards.
 */
#include "models/vertex_table.h"

#include <algorithm>
#include <cmath>

#include "models/model_engine_link.h"
#include "models/vertex_encodings.h"

namespace {

// Fixed parts of the memory totals. They are plain numbers rather than sizeof, so they do not
// follow a change to the types.
constexpr double kVertexTableDataBytes = 320.0;
constexpr double kVertexTableBytes = 112.0;
constexpr uint16_t kFreeVertexSlot = 0xFFFF;

template <class T>
void CompactArray(AutoArray<T>& array) {
  array.Realloc(array.Size());
}

template <class T>
void ReserveAtLeast(AutoArray<T>& array, int32_t n) {
  // Only ever raises the capacity; a smaller n leaves the array alone.
  if (array.MaxSize() < n) array.Realloc(n);
}

}  // namespace

// Multiplies capacities, not sizes, so reserved but unused room counts too.
double VertexTableData::MemoryUsed() const {
  return kVertexTableDataBytes + 12.0 * positions.MaxSize() + 4.0 * normals.Capacity() +
         4.0 * clipFlags.Capacity() + 8.0 * tangentPairs.MaxSize() + 1.0 * vertexBytes.MaxSize() +
         8.0 * uv0.Values().Capacity() + 12.0 * boneRecords.MaxSize() + 32.0 * records32.MaxSize();
}

// The copy gets its own data object but neither the vertex buffer nor the saved old clip flags.
// Arrays left out by the two switches stay empty, which AppendVertexCopy later takes as not in
// use.
VertexTable::VertexTable(const VertexTable& source, bool copyTangentsAndUV1, bool copyRecords)
    : RefCount(source),
      vertexCount_(source.vertexCount_),
      storedFlagByte_(source.storedFlagByte_),
      orHints_(source.orHints_),
      andHints_(source.andHints_),
      boxMinimum_(source.boxMinimum_),
      boxMaximum_(source.boxMaximum_),
      sphereCenter_(source.sphereCenter_),
      sphereRadius_(source.sphereRadius_) {
  const VertexTableData* const from = source.data_.Get();
  if (from == nullptr) return;
  Ref<VertexTableData> copy = new VertexTableData;
  copy->positions = from->positions;
  copy->normals = from->normals;
  copy->clipFlags = from->clipFlags;
  copy->vertexBytes = from->vertexBytes;
  copy->extraRecords = from->extraRecords;
  copy->uv0 = from->uv0;
  if (copyTangentsAndUV1) {
    copy->tangentPairs = from->tangentPairs;
    copy->uv1 = from->uv1;
  }
  if (copyRecords) {
    copy->boneRecords = from->boneRecords;
    copy->records32 = from->records32;
  }
  data_ = std::move(copy);
}

VertexTable::~VertexTable() {
  // The buffer is given this table when it detaches, so that must happen while the table is still
  // whole. The engine link is not called here.
  ReleaseVertexBuffer(false);
  oldClipFlags_.reset();
  data_.Free();
}

double VertexTable::DataMemoryUsed() const { return data_ ? data_->MemoryUsed() : 0.0; }

void VertexTable::EnsureData() {
  if (!data_) data_ = new VertexTableData;
}

// Bounds and hints keep their last values; only the arrays and the count go.
void VertexTable::ReleaseData() {
  data_.Free();
  vertexCount_ = 0;
}

void VertexTable::SetVertexBuffer(EngineVertexBuffer* buffer) { vertexBuffer_ = buffer; }

void VertexTable::ReleaseVertexBuffer(bool alsoEngine) {
  if (!vertexBuffer_) return;
  // Detaching and the engine call both need the buffer, so the table's reference is given up last.
  vertexBuffer_->DetachFromTable(*this);
  if (alsoEngine) GetModelEngineLink().ReleaseVertexBuffer(vertexBuffer_.Get());
  vertexBuffer_.Free();
}

// Sizes only the four arrays that all vertices share; tangents, the second UV set and the records
// do not follow.
void VertexTable::Resize(int32_t n) {
  if (n > 0) {
    EnsureData();
    data_->positions.Resize(n);
    data_->normals.Resize(n);
    data_->uv0.Values().Resize(n);
    data_->clipFlags.Resize(n);
  }
  vertexCount_ = n;
}

void VertexTable::Reserve(int32_t n) {
  EnsureData();
  VertexTableData& data = *data_;
  ReserveAtLeast(data.positions, n);
  data.normals.Reserve(n);
  data.uv0.Values().Reserve(n);
  data.clipFlags.Reserve(n);
  // Optional arrays get room only when already in use, so an unused one stays without storage. The
  // three methods below reserve them regardless, but do nothing when there is no data object.
  if (!data.tangentPairs.Empty()) ReserveAtLeast(data.tangentPairs, n);
  if (!data.vertexBytes.Empty()) ReserveAtLeast(data.vertexBytes, n);
  if (!data.extraRecords.Empty()) ReserveAtLeast(data.extraRecords, n);
}

void VertexTable::ReserveTangents(int32_t n) {
  if (data_) ReserveAtLeast(data_->tangentPairs, n);
}

void VertexTable::ReserveVertexBytes(int32_t n) {
  if (data_) ReserveAtLeast(data_->vertexBytes, n);
}

void VertexTable::ReserveExtraRecords(int32_t n) {
  if (data_) ReserveAtLeast(data_->extraRecords, n);
}

void VertexTable::Compact() {
  if (!data_) return;
  VertexTableData& data = *data_;
  CompactArray(data.positions);
  data.normals.Compact();
  data.clipFlags.Compact();
  CompactArray(data.tangentPairs);
  CompactArray(data.vertexBytes);
  CompactArray(data.extraRecords);
  data.uv0.Values().Compact();
  if (data.uv1.Size() > 0) data.uv1.Values().Compact();
  CompactArray(data.boneRecords);
  CompactArray(data.records32);
}

// Needs the data object to exist. The condensed arrays are expanded before resizing because the
// callers then write single elements through Plain, which a condensed array does not offer.
// Calling it with the current size just expands them.
void VertexTable::GrowVertexArrays(int32_t n) {
  VertexTableData& data = *data_;
  data.clipFlags.Expand();
  data.normals.Expand();
  data.uv0.Values().Expand();
  data.positions.Resize(n);
  data.normals.Resize(n);
  data.uv0.Values().Resize(n);
  data.clipFlags.Resize(n);
}

// Writes into a slot that must already exist. Each scale must belong to the current range of its
// UV set, or the coordinates decode wrongly.
void VertexTable::StoreVertex(int32_t index, const Vector3& position, const Vector3& normal, uint32_t flags,
                              UVPair uvScale, float u, float v, const UVPair* uv1, UVPair uv1Scale) {
  VertexTableData& data = *data_;
  data.positions[index] = position;
  data.normals.Plain(index) = PackNormal101010(normal);
  data.uv0.Set(index, uvScale, u, v);
  data.clipFlags.Plain(index) = flags;
  if (uv1 != nullptr) {
    CondensedArray<uint32_t>& values = data.uv1.Values();
    values.Expand();
    // The second set is not grown with the others, so it catches up with the positions the first
    // time a vertex brings a second pair.
    if (values.Size() < data.positions.Size()) values.Resize(data.positions.Size());
    data.uv1.Set(index, uv1Scale, uv1->u, uv1->v);
  }
}

int32_t VertexTable::AppendVertex(const Vector3& position, const Vector3& normal, uint32_t flags,
                                  UVPair uvScale, float u, float v) {
  EnsureData();
  const int32_t index = data_->positions.Size();
  GrowVertexArrays(index + 1);
  StoreVertex(index, position, normal, flags, uvScale, u, v, nullptr, {});
  vertexCount_ = index + 1;
  return index;
}

int32_t VertexTable::AppendVertexCopy(int32_t index) {
  VertexTableData& data = *data_;
  const int32_t count = data.positions.Size();
  // An optional array counts as in use when it is as long as the vertex list; a shorter or empty
  // one is left alone, as an added element would land at the wrong index.
  const bool secondSet = data.uv1.Size() == count;
  const bool tangents = data.tangentPairs.Size() == count;
  const bool bones = data.boneRecords.Size() == count;
  const bool records = data.records32.Size() == count;
  // Values are read before growing, since growth may move the storage. They are copied in packed
  // form, so the duplicate matches its source bit for bit, with no second rounding.
  const Vector3 position = data.positions[index];
  const uint32_t normal = data.normals[index];
  const uint32_t flags = data.clipFlags[index];
  const uint32_t uv = data.uv0.Values()[index];
  GrowVertexArrays(count + 1);
  data.positions[count] = position;
  data.normals.Plain(count) = normal;
  data.clipFlags.Plain(count) = flags;
  data.uv0.Values().Plain(count) = uv;
  if (secondSet) {
    CondensedArray<uint32_t>& values = data.uv1.Values();
    const uint32_t second = values[index];
    values.Expand();
    values.Add(second);
  }
  // The temporary copy keeps the value alive if Add moves the array it comes from.
  if (tangents) data.tangentPairs.Add(VertexTangentPair(data.tangentPairs[index]));
  if (bones) data.boneRecords.Add(VertexBoneRecord(data.boneRecords[index]));
  if (records) data.records32.Add(VertexRecord32(data.records32[index]));
  vertexCount_ = count + 1;
  return count;
}

int32_t VertexTable::AppendVertexWithExtra(const Vector3& position, const Vector3& normal, uint32_t flags,
                                           UVPair uvScale, float u, float v,
                                           const VertexRecord32* extraRecord,
                                           const VertexTangentPair& tangentPair) {
  const int32_t index = AppendVertex(position, normal, flags, uvScale, u, v);
  // Add puts the pair at the end of its own array, so it lines up with the returned index only if
  // all earlier vertices have a pair too. The same holds for extra records, added only when one is
  // passed.
  data_->tangentPairs.Add(tangentPair);
  if (extraRecord != nullptr) data_->extraRecords.Add(*extraRecord);
  return index;
}

// Flags and UV pairs must be equal as stored, so two coordinates that round to the same step count
// as equal. Position and normal use squared distances, which saves a square root. The stored
// normal carries rounding: 0.5 comes back as about 0.501, so a very small normal tolerance can
// reject the very normal that was stored.
bool VertexTable::MatchesVertex(int32_t index, const Vector3& position, const Vector3& normal, uint32_t flags,
                                uint32_t uvPair, const uint32_t* uv1Pair, float positionTolerance,
                                float normalTolerance) const {
  const VertexTableData& data = *data_;
  if (data.clipFlags[index] != flags) return false;
  if ((data.positions[index] - position).SquaredSize() > positionTolerance * positionTolerance) return false;
  if ((UnpackNormal101010(data.normals[index]) - normal).SquaredSize() > normalTolerance * normalTolerance) {
    return false;
  }
  if (data.uv0.Values()[index] != uvPair) return false;
  if (uv1Pair != nullptr) {
    if (index >= data.uv1.Size() || data.uv1.Values()[index] != *uv1Pair) return false;
  }
  return true;
}

// Tries three ways in turn: the slot whose index is the point itself, if new or free; an existing
// matching vertex; a new vertex at the end. Merging needs both tolerances above 0. The map is
// never given a point here: new entries are only marked free, so until the caller fills one in,
// another call for that point overwrites the vertex.
int32_t VertexTable::AddVertexMerged(const Vector3& position, const Vector3& normal, uint32_t flags,
                                     UVPair uvScale, float u, float v, AutoArray<uint16_t>* vertexToPoint,
                                     int32_t point, float positionTolerance, float normalTolerance,
                                     const UVPair* uv1, UVPair uv1Scale) {
  EnsureData();
  const bool merging = positionTolerance > 0.0f && normalTolerance > 0.0f;
  if (vertexToPoint != nullptr && point >= 0) {
    // With 3 vertices, a map of 3 and point 5, the arrays and map grow to 6, the vertex goes to
    // slot 5, and entries 3 to 5 are marked free. Points 3 and 4 can then claim their own slots
    // later.
    if (point >= vertexCount_) {
      GrowVertexArrays(point + 1);
      const int32_t oldMapSize = vertexToPoint->Size();
      if (oldMapSize < point + 1) {
        vertexToPoint->Resize(point + 1);
        for (int32_t i = oldMapSize; i <= point; ++i) (*vertexToPoint)[i] = kFreeVertexSlot;
      }
      vertexCount_ = point + 1;
      StoreVertex(point, position, normal, flags, uvScale, u, v, uv1, uv1Scale);
      return point;
    }
    // Entries from 0x8000 up turn negative in the cast, so they count as free, 0xFFFF among them.
    if (point < vertexToPoint->Size() && static_cast<int16_t>((*vertexToPoint)[point]) < 0) {
      GrowVertexArrays(vertexCount_);
      StoreVertex(point, position, normal, flags, uvScale, u, v, uv1, uv1Scale);
      return point;
    }
  }
  if (merging) {
    // Encoded once before the loop, so candidates are compared as packed words.
    const uint32_t uvPair = data_->uv0.Encode(uvScale, u, v);
    uint32_t uv1Pair = 0;
    if (uv1 != nullptr) uv1Pair = data_->uv1.Encode(uv1Scale, uv1->u, uv1->v);
    const int32_t candidates = std::min(vertexCount_, data_->positions.Size());
    for (int32_t i = 0; i < candidates; ++i) {
      if (vertexToPoint != nullptr) {
        // With a map, only vertices recorded for this same point may merge; one beyond the map's
        // end is passed over.
        if (i >= vertexToPoint->Size() || (*vertexToPoint)[i] != static_cast<uint16_t>(point)) continue;
      }
      if (MatchesVertex(i, position, normal, flags, uvPair, uv1 != nullptr ? &uv1Pair : nullptr,
                        positionTolerance, normalTolerance)) {
        return i;
      }
    }
  }
  const int32_t index = data_->positions.Size();
  GrowVertexArrays(index + 1);
  vertexCount_ = index + 1;
  StoreVertex(index, position, normal, flags, uvScale, u, v, uv1, uv1Scale);
  return index;
}

void VertexTable::RecalculateBounds() {
  // The count and the position array are set separately, so the smaller one limits the loops. No
  // vertices gives a zero box and sphere.
  const int32_t n = data_ ? std::min(vertexCount_, data_->positions.Size()) : 0;
  if (n <= 0) {
    boxMinimum_ = boxMaximum_ = sphereCenter_ = Vector3();
    sphereRadius_ = 0.0f;
    return;
  }
  const AutoArray<Vector3>& positions = data_->positions;
  Vector3 minimum = positions[0];
  Vector3 maximum = positions[0];
  for (int32_t i = 1; i < n; ++i) {
    for (int axis = 0; axis < 3; ++axis) {
      minimum[axis] = std::min(minimum[axis], positions[i][axis]);
      maximum[axis] = std::max(maximum[axis], positions[i][axis]);
    }
  }
  boxMinimum_ = minimum;
  boxMaximum_ = maximum;
  // The sphere sits at the box centre and reaches the farthest vertex, so it encloses them all but
  // need not be the smallest. Points at x = 0 and x = 2 give centre 1 and radius 1.
  sphereCenter_ = (minimum + maximum) * 0.5f;
  float largest = 0.0f;
  for (int32_t i = 0; i < n; ++i) largest = std::max(largest, (positions[i] - sphereCenter_).SquaredSize());
  sphereRadius_ = std::sqrt(largest);
}

void VertexTable::CopyBounds(const VertexTable& other) {
  boxMinimum_ = other.boxMinimum_;
  boxMaximum_ = other.boxMaximum_;
  sphereCenter_ = other.sphereCenter_;
  sphereRadius_ = other.sphereRadius_;
}

// A bit in andHints_ is set in all vertices, one only in orHints_ in some: words 3 and 1 give 3
// for the union and 1 for the intersection, before masking. With no words the union is 0 and the
// intersection is the whole hint mask.
void VertexTable::UpdateHints() {
  uint32_t unionFlags = 0;
  uint32_t intersection = ~0u;
  if (data_) {
    const CondensedArray<uint32_t>& flags = data_->clipFlags;
    if (flags.IsCondensed()) {
      unionFlags = intersection = flags.CondensedValue();
    } else {
      for (const uint32_t word : flags.PlainArray()) {
        unionFlags |= word;
        intersection &= word;
      }
    }
  }
  orHints_ = unionFlags & kHintMask;
  andHints_ = intersection & kHintMask;
}

namespace {

template <class Apply>
void ApplyToClipFlags(VertexTableData* data, Apply apply) {
  if (data == nullptr) return;
  CondensedArray<uint32_t>& flags = data->clipFlags;
  if (flags.IsCondensed()) {
    // One application covers all vertices, and the array stays condensed.
    flags.SetCondensed(apply(flags.CondensedValue()), flags.CondensedCount());
  } else {
    for (uint32_t& word : flags.PlainArray()) word = apply(word);
  }
}

}  // namespace

void VertexTable::AndClipFlags(uint32_t mask) {
  const uint32_t newOr = orHints_ & mask;
  const uint32_t newAnd = andHints_ & mask;
  if (newOr == orHints_ && newAnd == andHints_) return;
  // Masking the hints gives what a rescan would, since (a | b) & m equals (a & m) | (b & m); this
  // relies on the hints being current.
  orHints_ = newOr & kHintMask;
  andHints_ = newAnd & kHintMask;
  ApplyToClipFlags(data_.Get(), [mask](uint32_t word) { return word & mask; });
}

void VertexTable::OrClipFlags(uint32_t mask) {
  const uint32_t newOr = orHints_ | mask;
  const uint32_t newAnd = andHints_ | mask;
  // With current hints, nothing changes only when all vertices already carry the whole mask, so
  // the words need no pass.
  if (newOr == orHints_ && newAnd == andHints_) return;
  orHints_ = newOr & kHintMask;
  andHints_ = newAnd & kHintMask;
  ApplyToClipFlags(data_.Get(), [mask](uint32_t word) { return word | mask; });
}

double VertexTable::MemoryUsed(bool withData) const {
  // The qualified name calls this class's own version, even from an object of a derived class that
  // overrides it.
  return kVertexTableBytes + (withData ? VertexTable::DataMemoryUsed() : 0.0);
}
