#pragma once
// The faces of a level in one packed byte store, and the sections that
// group runs of faces sharing texture, material and flags. A face is a
// 16-bit vertex count n followed by n 16-bit vertex indices (2 + 2n bytes),
// addressed by the byte offset of its count; sections hold the faces that
// start in [begin, end) and together cover the store in face order.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/containers/array_allocators.h"
#include "core/containers/auto_array.h"
#include "core/ref_count.h"
#include "textures/tex_material.h"
#include "textures/texture.h"

// A block of memory shared by the temporary polygon stores: made once on
// first use and never freed. One array at a time holds it; another asking
// meanwhile gets memory of its own.
class ScratchBlock {
 public:
  explicit ScratchBlock(size_t bytes);
  ScratchBlock(const ScratchBlock&) = delete;
  ScratchBlock& operator=(const ScratchBlock&) = delete;

  void* Memory() const { return memory_; }
  size_t Bytes() const { return bytes_; }
  // True when the caller now holds the block.
  bool TryTake() { return !inUse_.exchange(true, std::memory_order_acq_rel); }
  void GiveBack() { inUse_.store(false, std::memory_order_release); }
  bool InUse() const { return inUse_.load(std::memory_order_acquire); }

 private:
  void* memory_;
  size_t bytes_;
  std::atomic<bool> inUse_{false};
};

// The 64 KiB block of temporary face bytes and the 1 KiB block of their
// sections.
ScratchBlock& FaceScratchBlock();
ScratchBlock& SectionScratchBlock();

// Storage policy of an array that may take a shared scratch block while the
// block is free and the request fits; otherwise the program's memory.
class ScratchBlockAlloc : public DefaultArrayGrowth {
 public:
  static constexpr bool kStealableStorage = false;
  static constexpr bool kRelocatableState = true;

  ScratchBlockAlloc() = default;
  // A copy never shares the block.
  ScratchBlockAlloc(const ScratchBlockAlloc&) {}
  ScratchBlockAlloc& operator=(const ScratchBlockAlloc&) { return *this; }

  void UseBlock(ScratchBlock* block) { block_ = block; }
  bool IsScratch(const void* memory) const { return block_ != nullptr && memory == block_->Memory(); }

  void* Alloc(int& count, size_t elementSize);
  void Free(void* block, int capacity, size_t elementSize);
  bool ResizeInPlace(void*, int, int, size_t) { return false; }

 private:
  ScratchBlock* block_ = nullptr;
};

class FaceData : public RefCount {
 public:
  using Bytes = AutoArray<uint8_t, ScratchBlockAlloc>;

  FaceData() = default;
  // The same marker, bytes and face count in memory of its own.
  FaceData(const FaceData& other);
  FaceData& operator=(const FaceData&) = delete;

  static int32_t FaceBytes(int32_t vertexCount) { return 2 + 2 * vertexCount; }

  int32_t ByteLength() const { return bytes.Size(); }
  int16_t VertexCountAt(int32_t offset) const {
    int16_t n;
    std::memcpy(&n, bytes.Data() + offset, sizeof n);
    return n;
  }
  uint16_t VertexAt(int32_t offset, int32_t i) const {
    uint16_t vertex;
    std::memcpy(&vertex, bytes.Data() + offset + 2 + 2 * i, sizeof vertex);
    return vertex;
  }
  // The offset of the face after the one at offset; a negative count counts
  // as none, so a walk always moves on.
  int32_t NextFace(int32_t offset) const {
    const int16_t n = VertexCountAt(offset);
    return offset + FaceBytes(n > 0 ? n : 0);
  }
  // Whether a whole face record starts at offset.
  bool HasFaceAt(int32_t offset) const;

  // Appends a face and returns its offset.
  int32_t AddFace(const uint16_t* vertices, int16_t n);
  // Appends packed faces and adds to the face count.
  void Append(const uint8_t* faces, int32_t byteCount, int32_t faceCountAdded);
  // Takes over the other store's faces, leaving it empty.
  void MoveFrom(FaceData& other);
  // Appends the bytes of faces [begin, end) of another store.
  void AppendFaces(const FaceData& from, int32_t begin, int32_t end, int32_t faceCountAdded);
  void Clear();

  uint8_t marker = 0;
  Bytes bytes;
  int32_t faceCount = 0;
};

struct PolyProperties {
  Ref<Texture> texture;
  Ref<TexMaterial> material;
  // Shared with the rest and copied with it; its meaning is the texture
  // system's.
  Ref<RefCount> extraRef;
  uint32_t special = 0;
  // Face area per texture area in the first and the second UV set.
  float areaOverTex[2] = {0.0f, 0.0f};

  // Texture, material and flags: what decides whether faces share a
  // section.
  bool SameSurface(const PolyProperties& other) const {
    return texture == other.texture && material == other.material && special == other.special;
  }
};

// Special flag bits of faces and sections.
namespace face_flags {
inline constexpr uint32_t kDrawGroup4 = 0x10;
inline constexpr uint32_t kDrawGroup2 = 0x80;
inline constexpr uint32_t kDoubleSided = 0x1000;
inline constexpr uint32_t kWrapBoth = 0x2000;
inline constexpr uint32_t kClampU = 0x4000;
inline constexpr uint32_t kClampV = 0x8000;
inline constexpr uint32_t kWrapMask = kWrapBoth | kClampU | kClampV;
inline constexpr uint32_t kKeepInputOrder = 0x20000;
inline constexpr uint32_t kDrawGroup3 = 0x40000;
inline constexpr uint32_t kDrawGroup0 = 0x100000;
// A section whose faces are not there (an animation hid its selection).
inline constexpr uint32_t kHidden = 0x400000;
inline constexpr uint32_t kNoArea = 0x10000000;
// A face whose material's shader lets light through it (leaves, hair).
inline constexpr uint32_t kThroughLit = 0x20000000;

// The through-lit mark a face of that material gets: kThroughLit or 0.
inline uint32_t ThroughLitMark(TexMaterial* material) {
  return material != nullptr && material->IsThroughLit() ? kThroughLit : 0;
}
}  // namespace face_flags

struct ShapeSection : PolyProperties {
  int32_t begin = 0;
  int32_t end = 0;
  int32_t boneGroup = 0;
  int32_t boneGroupEnd = 0;
};

// A comparison of two sections: negative, zero or positive.
using SectionOrder = int (*)(const ShapeSection& a, const ShapeSection& b);

// The faces and sections of a level.
class PolygonStore {
 public:
  using Sections = AutoArray<ShapeSection, ScratchBlockAlloc>;

  PolygonStore() = default;
  // With a hint above 0 a new face store with room for 10 bytes a face; a
  // store that is not permanent takes its memory from the shared scratch
  // blocks while they are free.
  PolygonStore(int32_t faceCountHint, bool permanent);
  // A deep copy: new face bytes, sections element by element.
  PolygonStore(const PolygonStore& other);
  PolygonStore& operator=(const PolygonStore& other);

  void Reset(int32_t faceCountHint, bool permanent);

  FaceData* Faces() const { return faces_.Get(); }
  void SetFaces(Ref<FaceData> faces) { faces_ = std::move(faces); }
  // Makes an empty face store when there is none.
  FaceData& EnsureFaces();
  int32_t FaceCount() const { return faces_ ? faces_->faceCount : 0; }
  Sections& GetSections() { return sections_; }
  const Sections& GetSections() const { return sections_; }

  // Records the faces appended since the last section as a section (nothing
  // when none were), merged into the last one when it shares texture,
  // material and flags unless noMerge is set.
  void CloseSection(const PolyProperties& properties, bool noMerge = false);
  // Merges the sections from start on into each other where they share
  // texture, material and flags; never into section start - 1.
  void MergeSectionsFrom(int32_t start);
  // Sorts the sections and rebuilds the face bytes in the sorted order,
  // merging neighbours that share texture, material and flags.
  void SortSections(SectionOrder order);
  void AddSection(const ShapeSection& section) { sections_.Add(section); }
  // Takes over the other store's faces (its face store object), leaving it
  // without; the sections stay each store's own.
  void MoveFrom(PolygonStore& other) {
    faces_ = std::move(other.faces_);
    other.faces_.Free();
  }

 private:
  void UseScratch(bool permanent);

  Ref<FaceData> faces_;
  Sections sections_;
};

// Materials by vertex shader, pixel shader, then the textures of their
// stages by identity.
int CompareMaterials(TexMaterial* a, TexMaterial* b);
// The drawing order: sections kept in input order last, the others by draw
// group, material, flags and texture.
int SectionOrderDraw(const ShapeSection& a, const ShapeSection& b);
// The section builder's order: sections kept in input order last, the
// others by material, flags, texture and position.
int SectionOrderBuild(const ShapeSection& a, const ShapeSection& b);
// The second half of the builder's order (material, flags, texture,
// position), for runs of sections kept in input order.
int SectionOrderBuildTail(const ShapeSection& a, const ShapeSection& b);
// By flags, material and texture identity.
int SectionOrderFlags(const ShapeSection& a, const ShapeSection& b);

// What the section builder keeps beside a level: the distinct face
// properties, the offset of every face with a final entry at the byte
// length, and the level's sections.
struct SectionBuilderTables {
  // The index of properties equal in texture, material, extra reference and
  // flags, appended when there is none.
  int32_t FindOrAddProperties(const PolyProperties& properties);
  void BuildFaceOffsets(const FaceData& faces);
  void CopySections(const PolygonStore& store);

  AutoArray<PolyProperties> properties;
  AutoArray<int32_t> faceOffsets;
  AutoArray<ShapeSection> sections;
};
