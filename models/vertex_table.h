#pragma once
// The vertices of a level: the arrays its faces index, the union and the
// intersection of the vertices' clip flags, and the level's bounding box and
// sphere. The arrays live in a separate counted VertexTableData, so that a
// level can drop its geometry and keep everything else; the vertex count may
// then stay above 0 while the data is absent.

#include <cstdint>
#include <memory>

#include "core/containers/auto_array.h"
#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "models/condensed_array.h"
#include "models/uv_set.h"

class EngineVertexBuffer;

// Two packed directions of a vertex's tangent frame.
struct VertexTangentPair {
  uint32_t tangentU = 0;
  uint32_t tangentV = 0;
  constexpr bool operator==(const VertexTangentPair&) const = default;
};

// The per-vertex bone record the model animation reads.
// Four pairs of an index byte and a weight byte follow the count; pair 0's
// index is boneMapIndex.
struct VertexBoneRecord {
  uint8_t IndexAt(int i) const { return i == 0 ? boneMapIndex : rest[2 * i - 1]; }
  uint8_t WeightAt(int i) const { return rest[2 * i]; }
  void SetPair(int i, uint8_t index, uint8_t weight) {
    (i == 0 ? boneMapIndex : rest[2 * i - 1]) = index;
    rest[2 * i] = weight;
  }
  bool operator==(const VertexBoneRecord&) const = default;

  uint32_t count = 0;
  // Index into the level's sub-skeleton bone map; 255 for none.
  uint8_t boneMapIndex = 255;
  uint8_t rest[7] = {};
};
static_assert(sizeof(VertexBoneRecord) == 12);

// 32 bytes a vertex, carried unchanged (files) or appended by generated
// meshes (extra records).
struct VertexRecord32 {
  uint8_t bytes[32] = {};
};

class VertexTableData : public RefCount {
 public:
  VertexTableData() = default;
  VertexTableData(const VertexTableData&) = delete;
  VertexTableData& operator=(const VertexTableData&) = delete;

  // Bytes held: a fixed part plus every array's capacity.
  double MemoryUsed() const;

  AutoArray<Vector3> positions;
  CondensedArray<uint32_t> normals;
  CondensedArray<uint32_t> clipFlags;
  AutoArray<VertexTangentPair> tangentPairs;
  // Per-vertex bytes of generated meshes (terrain and road segments).
  AutoArray<uint8_t> vertexBytes;
  AutoArray<VertexRecord32> extraRecords;
  UVSet uv0;
  // Present when its size equals the vertex count.
  UVSet uv1;
  AutoArray<VertexBoneRecord> boneRecords;
  AutoArray<VertexRecord32> records32;
};

class VertexTable : public RefCount {
 public:
  // The clip flag bits the hints keep.
  static constexpr uint32_t kHintMask = 0x0FFFFF00u;

  VertexTable() = default;
  // A copy of the table; the arrays into new data (positions, normals, clip
  // flags, vertex bytes, extra records and the first UV set always, tangent
  // pairs and the second UV set with the first flag, the bone and 32-byte
  // records with the second). The vertex buffer is not copied.
  VertexTable(const VertexTable& source, bool copyTangentsAndUV1, bool copyRecords);
  VertexTable& operator=(const VertexTable&) = delete;
  ~VertexTable() override;

  // Memory of the data; 0 without data.
  virtual double DataMemoryUsed() const;
  // Whether the geometry is held in memory.
  virtual bool IsGeometryLocked() const { return true; }
  // After the geometry was read on demand.
  virtual void OnGeometryLoaded() {}
  virtual bool CanReleaseGeometry() const { return true; }

  int32_t VertexCount() const { return vertexCount_; }
  bool HasData() const { return data_.Get() != nullptr; }
  VertexTableData* Data() const { return data_.Get(); }
  void SetData(Ref<VertexTableData> data) { data_ = std::move(data); }
  void SetVertexCount(int32_t count) { vertexCount_ = count; }

  void EnsureData();
  // Drops the data; the vertex count becomes 0.
  void ReleaseData();
  // The buffer is told it is detached; with alsoEngine the engine releases it.
  void ReleaseVertexBuffer(bool alsoEngine);
  EngineVertexBuffer* VertexBuffer() const { return vertexBuffer_.Get(); }
  void SetVertexBuffer(EngineVertexBuffer* buffer);

  // Positions, normals, the first UV set and clip flags to n elements (for n
  // above 0); the vertex count becomes n.
  void Resize(int32_t n);
  void Reserve(int32_t n);
  void ReserveTangents(int32_t n);
  void ReserveVertexBytes(int32_t n);
  void ReserveExtraRecords(int32_t n);
  // Every array's capacity down to its size.
  void Compact();

  // Appends a vertex and returns its index.
  int32_t AppendVertex(const Vector3& position, const Vector3& normal, uint32_t flags, UVPair uvScale,
                       float u, float v);
  int32_t AppendVertexWithExtra(const Vector3& position, const Vector3& normal, uint32_t flags,
                                UVPair uvScale, float u, float v, const VertexRecord32* extraRecord,
                                const VertexTangentPair& tangentPair);
  // Appends an exact copy of vertex index (position, packed normal, clip
  // flags and coordinates, the second set when it covers every vertex, and
  // the tangent pair, bone record and 32-byte record when their arrays run
  // parallel to the vertices) and returns the copy's index.
  int32_t AppendVertexCopy(int32_t index);
  // Finds a vertex equal to the one given within the tolerances (merging is
  // on only when both are above 0), or stores it: at its point's own slot
  // when the vertex-to-point map has that slot free, else at the end. The
  // map holds one 16-bit point per vertex, 0xFFFF for a free slot.
  int32_t AddVertexMerged(const Vector3& position, const Vector3& normal, uint32_t flags, UVPair uvScale,
                          float u, float v, AutoArray<uint16_t>* vertexToPoint, int32_t point,
                          float positionTolerance, float normalTolerance, const UVPair* uv1,
                          UVPair uv1Scale);

  void RecalculateBounds();
  void CopyBounds(const VertexTable& other);
  void UpdateHints();
  void AndClipFlags(uint32_t mask);
  void OrClipFlags(uint32_t mask);

  // 112 bytes for the table, plus its vertex data's when asked and present.
  double MemoryUsed(bool withData) const;
  const VertexBoneRecord& BoneRecordAt(int32_t index) const { return data_->boneRecords[index]; }

  uint32_t OrHints() const { return orHints_; }
  uint32_t AndHints() const { return andHints_; }
  void SetHints(uint32_t orHints, uint32_t andHints) {
    orHints_ = orHints;
    andHints_ = andHints;
  }
  const Vector3& BoxMinimum() const { return boxMinimum_; }
  const Vector3& BoxMaximum() const { return boxMaximum_; }
  void SetBox(const Vector3& minimum, const Vector3& maximum) {
    boxMinimum_ = minimum;
    boxMaximum_ = maximum;
  }
  const Vector3& SphereCenter() const { return sphereCenter_; }
  float SphereRadius() const { return sphereRadius_; }
  void SetSphere(const Vector3& center, float radius) {
    sphereCenter_ = center;
    sphereRadius_ = radius;
  }
  uint8_t StoredFlagByte() const { return storedFlagByte_; }
  void SetStoredFlagByte(uint8_t value) { storedFlagByte_ = value; }
  uint64_t LastUsedFrame() const { return lastUsedFrame_; }
  void MarkUsed(uint64_t frame) { lastUsedFrame_ = frame; }
  // Clip flags of files older than the per-vertex form, kept until the
  // geometry is read.
  CondensedArray<uint32_t>* OldClipFlags() const { return oldClipFlags_.get(); }
  void SetOldClipFlags(std::unique_ptr<CondensedArray<uint32_t>> flags) { oldClipFlags_ = std::move(flags); }

 private:
  // Makes room for n vertices in positions, normals, UV set 0 and clip
  // flags, expanding the condensed ones first.
  void GrowVertexArrays(int32_t n);
  void StoreVertex(int32_t index, const Vector3& position, const Vector3& normal, uint32_t flags,
                   UVPair uvScale, float u, float v, const UVPair* uv1, UVPair uv1Scale);
  bool MatchesVertex(int32_t index, const Vector3& position, const Vector3& normal, uint32_t flags,
                     uint32_t uvPair, const uint32_t* uv1Pair, float positionTolerance,
                     float normalTolerance) const;

  Ref<EngineVertexBuffer> vertexBuffer_;
  uint64_t lastUsedFrame_ = 0;
  int32_t vertexCount_ = 0;
  Ref<VertexTableData> data_;
  std::unique_ptr<CondensedArray<uint32_t>> oldClipFlags_;
  uint8_t storedFlagByte_ = 0;
  uint32_t orHints_ = kHintMask;
  uint32_t andHints_ = 0;
  Vector3 boxMinimum_;
  Vector3 boxMaximum_;
  Vector3 sphereCenter_;
  float sphereRadius_ = 0.0f;
};
