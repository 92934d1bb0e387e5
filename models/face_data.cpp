/*
 * Builds and reorders the packed faces of a level together with the sections that describe byte
 * ranges of them. Callers append faces first and then close a section, which claims the bytes
 * between the previous section's end and the current end of the store. Sorting relies on the same
 * step: it empties the store, copies each old range back in the new order and closes sections
 * again, so offsets and merges come from one place. Temporary stores compete for two shared
 * scratch blocks, and an array that finds its block taken or too small uses ordinary memory
 * instead.
 */
#include "models/face_data.h"

#include <algorithm>
#include <functional>

#include "core/memory/global_allocator.h"

namespace {

constexpr size_t kFaceScratchBytes = 64 * 1024;
constexpr size_t kSectionScratchBytes = 1024;
// Room for a quad: 2 + 2 * 4 = 10 bytes. A triangle needs 8, so only stores of larger faces
// outgrow the reservation.
constexpr int32_t kReservedBytesPerFace = 10;
constexpr int kLocalSections = 256;
constexpr int kLocalFaceBytes = 32 * 1024;

// Identity order of two pointers.
template <class T>
int CompareIdentity(const T* a, const T* b) {
  // std::less gives a total order even for unrelated objects, which the built-in comparison does
  // not promise. The order follows addresses, so it can differ from run to run.
  if (a == b) return 0;
  return std::less<const T*>()(a, b) ? -1 : 1;
}

// Compared instead of subtracted, since a difference such as 0x80000001 - 0 does not fit a signed
// int.
int CompareUnsigned(uint32_t a, uint32_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

// The first matching bit wins, so the order of the tests matters: 0x100080 carries the bits of
// groups 0 and 2 and lands in group 0. A section with none of the four bits gets group 1, between
// 0 and 2.
int DrawGroup(uint32_t special) {
  if (special & face_flags::kDrawGroup0) return 0;
  if (special & face_flags::kDrawGroup2) return 2;
  if (special & face_flags::kDrawGroup3) return 3;
  if (special & face_flags::kDrawGroup4) return 4;
  return 1;
}

// Gives 0 only for the same material object. Two materials with equal shaders and stage textures
// are still told apart by address, because SameSurface compares references and sorting must bring
// identical ones together. CompareMaterials dereferences both sides, so a null on either side goes
// straight to the address order.
int CompareSectionMaterials(const ShapeSection& a, const ShapeSection& b) {
  TexMaterial* const ma = a.material.Get();
  TexMaterial* const mb = b.material.Get();
  if (ma == mb) return 0;
  if (ma != nullptr && mb != nullptr) {
    const int byShaders = CompareMaterials(ma, mb);
    if (byShaders != 0) return byShaders;
  }
  return CompareIdentity(ma, mb);
}

int CompareMaterialFlagsTexture(const ShapeSection& a, const ShapeSection& b) {
  if (const int c = CompareSectionMaterials(a, b)) return c;
  if (const int c = CompareUnsigned(a.special, b.special)) return c;
  return CompareIdentity(a.texture.Get(), b.texture.Get());
}

// Sections kept in input order go after all others, among themselves by
// position; 0 when neither is such a section.
int CompareInputOrdered(const ShapeSection& a, const ShapeSection& b, bool& decided) {
  const bool aKept = (a.special & face_flags::kKeepInputOrder) != 0;
  const bool bKept = (b.special & face_flags::kKeepInputOrder) != 0;
  decided = aKept || bKept;
  // Addresses stand for positions only while both sections are elements of one array; SortSections
  // passes pointers into the unsorted array for this reason.
  if (aKept && bKept) return CompareIdentity(&a, &b);
  if (aKept) return 1;
  if (bKept) return -1;
  return 0;
}

}  // namespace

// A failed allocation leaves a size of 0, so no request for one element or more ever fits and the
// arrays fall back to ordinary memory.
ScratchBlock::ScratchBlock(size_t bytes) : memory_(MemAlloc(bytes)), bytes_(memory_ != nullptr ? bytes : 0) {}

ScratchBlock& FaceScratchBlock() {
  // The object is never deleted, so an array destroyed during program exit can still give the
  // block back.
  static ScratchBlock* const block = new ScratchBlock(kFaceScratchBytes);
  return *block;
}

ScratchBlock& SectionScratchBlock() {
  static ScratchBlock* const block = new ScratchBlock(kSectionScratchBytes);
  return *block;
}

// On success count is raised to all the block can hold, so the array sees the full capacity: 65536
// for single bytes. The size is tested before TryTake, since a request that is too big must not
// mark the block as used. A holder asking for more before it gives the block back is refused as
// well and gets its own memory.
void* ScratchBlockAlloc::Alloc(int& count, size_t elementSize) {
  if (block_ != nullptr && elementSize != 0) {
    const size_t fits = block_->Bytes() / elementSize;
    if (static_cast<size_t>(count) <= fits && block_->TryTake()) {
      count = static_cast<int>(fits);
      return block_->Memory();
    }
  }
  return MemAlloc(static_cast<size_t>(count) * elementSize);
}

// Ownership is decided by address alone, so the allocator's block must stay the same for as long
// as the array holds memory from it.
void ScratchBlockAlloc::Free(void* block, int, size_t) {
  if (IsScratch(block)) {
    block_->GiveBack();
  } else {
    MemFree(block);
  }
}

// The byte array starts with a fresh allocator that has no scratch block, so the copy can outlive
// temporary stores without keeping the block busy.
FaceData::FaceData(const FaceData& other)
    : RefCount(other), marker(other.marker), bytes(), faceCount(other.faceCount) {
  bytes.Copy(other.bytes.Data(), other.bytes.Size());
}

// The two count bytes must lie inside the store before they are read, hence two checks. A count of
// 3 at offset 0 needs 8 bytes in all. A negative count is refused here, although NextFace can step
// over it.
bool FaceData::HasFaceAt(int32_t offset) const {
  if (offset < 0 || offset + 2 > bytes.Size()) return false;
  const int16_t n = VertexCountAt(offset);
  return n >= 0 && offset + FaceBytes(n) <= bytes.Size();
}

// A negative n is stored unchanged but gets no index space, only its 2 count bytes, which is the
// same size NextFace steps over.
int32_t FaceData::AddFace(const uint16_t* vertices, int16_t n) {
  const int32_t offset = bytes.Size();
  const int32_t count = n > 0 ? n : 0;
  bytes.Resize(offset + FaceBytes(count));
  std::memcpy(bytes.Data() + offset, &n, sizeof n);
  if (count > 0) std::memcpy(bytes.Data() + offset + 2, vertices, 2 * static_cast<size_t>(count));
  ++faceCount;
  return offset;
}

// The range must lie inside the source and start and end on face boundaries. The bytes are not
// walked, so the caller has to supply the matching number of faces.
void FaceData::AppendFaces(const FaceData& from, int32_t begin, int32_t end, int32_t faceCountAdded) {
  if (end <= begin) return;
  const int32_t offset = bytes.Size();
  bytes.Resize(offset + (end - begin));
  std::memcpy(bytes.Data() + offset, from.bytes.Data() + begin, static_cast<size_t>(end - begin));
  faceCount += faceCountAdded;
}

// The source must not point into this store, since the resize may move the bytes before they are
// copied.
void FaceData::Append(const uint8_t* faces, int32_t byteCount, int32_t faceCountAdded) {
  if (byteCount <= 0) return;
  const int32_t offset = bytes.Size();
  bytes.Resize(offset + byteCount);
  std::memcpy(bytes.Data() + offset, faces, static_cast<size_t>(byteCount));
  faceCount += faceCountAdded;
}

// The marker stays behind. Without the self check the clear below would throw away the store's own
// faces.
void FaceData::MoveFrom(FaceData& other) {
  if (&other == this) return;
  bytes = std::move(other.bytes);
  other.bytes.Clear();
  faceCount = other.faceCount;
  other.faceCount = 0;
}

void FaceData::Clear() {
  bytes.Clear();
  faceCount = 0;
}

PolygonStore::PolygonStore(int32_t faceCountHint, bool permanent) { Reset(faceCountHint, permanent); }

PolygonStore::PolygonStore(const PolygonStore& other) : sections_(other.sections_) {
  if (other.faces_) faces_ = new FaceData(*other.faces_);
}

PolygonStore& PolygonStore::operator=(const PolygonStore& other) {
  if (this == &other) return *this;
  faces_ = other.faces_ ? new FaceData(*other.faces_) : nullptr;
  sections_ = other.sections_;
  return *this;
}

void PolygonStore::UseScratch(bool permanent) {
  if (faces_) faces_->bytes.GetAllocator().UseBlock(permanent ? nullptr : &FaceScratchBlock());
  sections_.GetAllocator().UseBlock(permanent ? nullptr : &SectionScratchBlock());
}

// The new face store must exist before UseScratch, and UseScratch must run before the reservation,
// or the bytes would come from ordinary memory. A hint of 100 reserves 1000 bytes, and up to 6553
// faces fit the scratch block. With a hint of 0 or less the current face store is kept.
void PolygonStore::Reset(int32_t faceCountHint, bool permanent) {
  sections_.Clear();
  if (faceCountHint > 0) faces_ = new FaceData;
  UseScratch(permanent);
  if (faceCountHint > 0) faces_->bytes.Realloc(faceCountHint * kReservedBytesPerFace);
}

FaceData& PolygonStore::EnsureFaces() {
  if (!faces_) faces_ = new FaceData;
  return *faces_;
}

// The start is not passed in but taken from the last section's end: after [0, 16), two more
// triangles bring the store to 32 bytes and the new section is [16, 32). A merge only moves the
// end, so the earlier section's extra reference and area ratios remain.
void PolygonStore::CloseSection(const PolyProperties& properties, bool noMerge) {
  const int32_t begin = sections_.Empty() ? 0 : sections_[sections_.Size() - 1].end;
  const int32_t end = faces_ ? faces_->ByteLength() : 0;
  if (end <= begin) return;
  if (!noMerge && !sections_.Empty() && sections_[sections_.Size() - 1].SameSurface(properties)) {
    sections_[sections_.Size() - 1].end = end;
    return;
  }
  ShapeSection section;
  // Only the shared properties are taken over; the bone group fields start at 0 even when the
  // caller passes a whole section.
  static_cast<PolyProperties&>(section) = properties;
  section.begin = begin;
  section.end = end;
  sections_.Add(section);
}

// Compacts in place, with kept never ahead of i, so no unread section is overwritten. Only
// neighbours merge: A A B A becomes A B A. Extending the end is enough because consecutive
// sections cover consecutive bytes.
void PolygonStore::MergeSectionsFrom(int32_t start) {
  if (start < 0) start = 0;
  if (start >= sections_.Size()) return;
  int32_t kept = start;
  for (int32_t i = start + 1; i < sections_.Size(); ++i) {
    ShapeSection& last = sections_[kept];
    if (last.SameSurface(sections_[i])) {
      last.end = sections_[i].end;
      continue;
    }
    ++kept;
    if (kept != i) sections_[kept] = sections_[i];
  }
  sections_.Resize(kept + 1);
  sections_.Realloc(sections_.Size());
}

void PolygonStore::SortSections(SectionOrder order) {
  if (!faces_ || faces_->faceCount == 0 || sections_.Empty()) return;
  AutoArray<const ShapeSection*, MemAllocLocal<const ShapeSection*, kLocalSections>> sorted;
  sorted.Realloc(sections_.Size());
  for (const ShapeSection& section : sections_) sorted.Add(&section);
  // Sorting pointers leaves the sections where they are, so orders that compare addresses see
  // input positions. Stability keeps sections that compare equal in input order.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [order](const ShapeSection* a, const ShapeSection* b) { return order(*a, *b) < 0; });

  AutoArray<int32_t, MemAllocLocal<int32_t, kLocalSections>> sortedIndices;
  sortedIndices.Realloc(sections_.Size());
  // Pointers are turned into indices because the array they point into is about to be emptied and
  // refilled.
  for (const ShapeSection* section : sorted) {
    sortedIndices.Add(static_cast<int32_t>(section - sections_.Data()));
  }
  // The old faces and sections stay readable while the new ones are made.
  AutoArray<uint8_t, MemAllocLocal<uint8_t, kLocalFaceBytes>> oldBytes;
  oldBytes.Copy(faces_->bytes.Data(), faces_->bytes.Size());
  AutoArray<ShapeSection, MemAllocLocal<ShapeSection, kLocalSections>> oldSections;
  oldSections.Realloc(sections_.Size());
  for (const ShapeSection& section : sections_) oldSections.Add(section);

  FaceData& faces = *faces_;
  const int32_t faceCount = faces.faceCount;
  faces.bytes.Resize(0);
  sections_.Resize(0);
  // Each range is clamped to the old bytes and appended, then closed at its new offsets. A section
  // with an empty range adds no bytes, so CloseSection records nothing and it disappears.
  for (const int32_t index : sortedIndices) {
    const ShapeSection& section = oldSections[index];
    const int32_t begin = std::max(section.begin, 0);
    const int32_t end = std::min(section.end, oldBytes.Size());
    if (end > begin) {
      const int32_t offset = faces.bytes.Size();
      faces.bytes.Resize(offset + (end - begin));
      std::memcpy(faces.bytes.Data() + offset, oldBytes.Data() + begin, static_cast<size_t>(end - begin));
    }
    CloseSection(section);
  }
  faces.faceCount = faceCount;
  sections_.Realloc(sections_.Size());
}

// Neither pointer may be null. A result of 0 means equal shaders and stage textures, not the same
// material.
int CompareMaterials(TexMaterial* a, TexMaterial* b) {
  a->Load();
  b->Load();
  if (a->GetVertexShaderID() != b->GetVertexShaderID())
    return a->GetVertexShaderID() < b->GetVertexShaderID() ? -1 : 1;
  if (a->GetPixelShaderID() != b->GetPixelShaderID())
    return a->GetPixelShaderID() < b->GetPixelShaderID() ? -1 : 1;
  for (int stage = 0; stage < TexMaterial::kStageCount; ++stage) {
    if (const int c = CompareIdentity(a->stages[stage].texture.Get(), b->stages[stage].texture.Get())) return c;
  }
  return 0;
}

int SectionOrderDraw(const ShapeSection& a, const ShapeSection& b) {
  bool decided = false;
  const int kept = CompareInputOrdered(a, b, decided);
  if (decided) return kept;
  if (const int c = DrawGroup(a.special) - DrawGroup(b.special)) return c < 0 ? -1 : 1;
  return CompareMaterialFlagsTexture(a, b);
}

// Never 0 for two different elements, as the address settles ties. Both must belong to the same
// array for that to mean position.
int SectionOrderBuildTail(const ShapeSection& a, const ShapeSection& b) {
  if (const int c = CompareMaterialFlagsTexture(a, b)) return c;
  return CompareIdentity(&a, &b);
}

int SectionOrderBuild(const ShapeSection& a, const ShapeSection& b) {
  bool decided = false;
  const int kept = CompareInputOrdered(a, b, decided);
  if (decided) return kept;
  return SectionOrderBuildTail(a, b);
}

// Materials are compared by address only, so this order does not load them.
int SectionOrderFlags(const ShapeSection& a, const ShapeSection& b) {
  if (const int c = CompareUnsigned(a.special, b.special)) return c;
  if (const int c = CompareIdentity(a.material.Get(), b.material.Get())) return c;
  return CompareIdentity(a.texture.Get(), b.texture.Get());
}

// Area ratios are not compared, so the first entry's values stand for every later match.
int32_t SectionBuilderTables::FindOrAddProperties(const PolyProperties& wanted) {
  for (int32_t i = 0; i < properties.Size(); ++i) {
    if (properties[i].SameSurface(wanted) && properties[i].extraRef == wanted.extraRef) return i;
  }
  return properties.Add(wanted);
}

// A triangle followed by a quad gives 0, 8, 18, so face i spans entries i to i + 1. The walk also
// ends early where no whole record is left, even if the face count promises more.
void SectionBuilderTables::BuildFaceOffsets(const FaceData& faces) {
  faceOffsets.Resize(0);
  faceOffsets.Realloc(faces.faceCount + 1);
  int32_t offset = 0;
  for (int32_t face = 0; face < faces.faceCount && faces.HasFaceAt(offset); ++face) {
    faceOffsets.Add(offset);
    offset = faces.NextFace(offset);
  }
  faceOffsets.Add(faces.ByteLength());
}

void SectionBuilderTables::CopySections(const PolygonStore& store) {
  const PolygonStore::Sections& from = store.GetSections();
  sections.Resize(0);
  sections.Realloc(from.Size());
  for (const ShapeSection& section : from) sections.Add(section);
}
