/*
 * Stores point and face indices with optional weights, ties named selections to their script class
 * and moves them to and from the binarized stream. Weight lists run parallel to their index lists,
 * and an empty one means full weight throughout. Section lists are derived from the faces and a
 * level by ComputeSections, so a later change to the faces does not update them until it runs
 * again.
 */
#include "models/named_selection.h"

#include <algorithm>

#include "banks/serialize_bin_stream.h"
#include "models/model_script_classes.h"
#include "models/shape.h"

namespace {

// The most a compressed block can grow by when it is decoded (LZO's long
// runs); a count whose block could not come out of the data left is refused
// before anything is allocated.
constexpr int64_t kLargestExpansion = 256;

// Below the compression threshold all the elements must be present in the data left. From the
// threshold up only the smallest possible compressed size is demanded, rounded up: if 1000
// elements of 4 bytes are compressed, at least (4000 + 255) / 256 = 16 bytes must remain.
bool BlockFits(const SerializeBinStream& stream, int32_t count, int32_t elementSize) {
  if (count < 0) return false;
  const int64_t bytes = static_cast<int64_t>(count) * elementSize;
  if (bytes < SerializeBinStream::kMinCompressedSize) return stream.CountFits(count, elementSize);
  const int64_t leastStored = (bytes + kLargestExpansion - 1) / kLargestExpansion;
  return bytes <= INT32_MAX && stream.CountFits(static_cast<int32_t>(leastStored), 1);
}

// An int32 count, then the elements as one compressed block.
template <class T>
bool TransferBlockArray(SerializeBinStream& stream, AutoArray<T>& array) {
  int32_t count = array.Size();
  stream.Transfer(count);
  if (stream.IsLoading()) {
    if (stream.GetError() != LSOK) return false;
    if (!BlockFits(stream, count, static_cast<int32_t>(sizeof(T)))) {
      stream.SetError(LSStructure);
      array.Clear();
      return false;
    }
    // An array already of the right size is reused, since the transfer below overwrites its
    // contents.
    if (count != array.Size()) {
      array.Clear();
      array.Resize(count);
    }
  }
  stream.TransferBuffer(array.Data(), count * static_cast<int32_t>(sizeof(T)), true);
  return stream.GetError() == LSOK;
}

// The block of 4-byte items that files before version 13 carry; a writer
// of such a file writes it empty.
bool TransferObsoleteBlock(SerializeBinStream& stream) {
  int32_t count = 0;
  stream.Transfer(count);
  // A save ends here, with the zero count written and no block after it.
  if (stream.IsSaving()) return true;
  if (stream.GetError() != LSOK) return false;
  if (!BlockFits(stream, count, 4)) {
    stream.SetError(LSStructure);
    return false;
  }
  stream.SkipCompressed(count * 4, true);
  return stream.GetError() == LSOK;
}

}  // namespace

IndexSelection::IndexSelection(const int16_t* indices, int32_t count) {
  if (count > 0) indices_.Copy(indices, count);
}

int32_t IndexSelection::Find(int32_t value) const {
  for (int32_t i = 0; i < indices_.Size(); ++i) {
    if (indices_[i] == value) return i;
  }
  return -1;
}

// Walks both lists once, which is why both must be sorted. Stepping past a match uses it up: [2,
// 5, 5] contains [5, 5] but not [2, 2], because the second 2 meets a 5.
bool IndexSelection::Contains(const IndexSelection& other) const {
  const int32_t n = indices_.Size();
  int32_t at = 0;
  for (const int16_t sought : other.indices_) {
    while (at < n && indices_[at] < sought) ++at;
    if (at >= n || indices_[at] != sought) return false;
    ++at;
  }
  return true;
}

Selection::Selection(const WeightedIndex* entries, int32_t count) {
  if (count <= 0) return;
  AutoArray<int16_t>& indices = indices_.Indices();
  indices.Realloc(count);
  // Weights of 255 and 254 alone leave the weight list empty, and the 254 then reads back as 255;
  // a single 100 among them makes the second loop store every weight.
  bool allFull = true;
  for (int32_t i = 0; i < count; ++i) {
    indices.Add(entries[i].index);
    if (entries[i].weight < kFullWeight) allFull = false;
  }
  if (allFull) return;
  weights_.Realloc(count);
  for (int32_t i = 0; i < count; ++i) weights_.Add(entries[i].weight);
}

void Selection::Insert(int16_t index, uint8_t weight) {
  AutoArray<int16_t>& indices = indices_.Indices();
  // The place is found before the index goes in, so both lists can use it: 7 into [3, 7, 9] gives
  // 2.
  const int32_t at = static_cast<int32_t>(std::upper_bound(indices.begin(), indices.end(), index) - indices.begin());
  indices.Insert(at, index);
  if (!weights_.Empty()) weights_.Insert(std::min(at, weights_.Size()), weight);
}

void Selection::Assign(const Selection& other) {
  if (this == &other) return;
  indices_ = other.indices_;
  weights_ = other.weights_;
}

void Selection::Clear() {
  indices_.Indices().Clear();
  weights_.Clear();
}

NamedSelection::NamedSelection() : zrn::Instance(zrn::Instance::InstanceNoClass) {
  AttachToModelScriptClass(ModelScriptClass::Selection, *this);
}

NamedSelection::NamedSelection(const char* name, const WeightedIndex* points, int32_t pointCount,
                               const int16_t* faces, int32_t faceCount)
    : zrn::Instance(zrn::Instance::InstanceNoClass), Selection(points, pointCount), faces_(faces, faceCount) {
  InternString(name_, name != nullptr ? name : "");
  AttachToModelScriptClass(ModelScriptClass::Selection, *this);
}

// The copy starts as a classless instance and attaches itself, rather than taking over the script
// state of its source.
NamedSelection::NamedSelection(const NamedSelection& other)
    : zrn::Instance(zrn::Instance::InstanceNoClass),
      Selection(other),
      name_(other.name_),
      faces_(other.faces_),
      sections_(other.sections_),
      needSections_(other.needSections_) {
  AttachToModelScriptClass(ModelScriptClass::Selection, *this);
}

NamedSelection::~NamedSelection() {
  // Detaching comes first, while the name and lists are still intact.
  DetachFromModelScriptClass(ModelScriptClass::Selection, *this);
  sections_.Clear();
  faces_.Clear();
  name_.Release();
  Selection::Clear();
}

// The script instance is left out, so the target keeps its own attachment.
void NamedSelection::Assign(const NamedSelection& other) {
  if (this == &other) return;
  Selection::Assign(other);
  faces_.Assign(other.faces_);
  name_ = other.name_;
  sections_ = other.sections_;
  needSections_ = other.needSections_;
}

AutoArray<int32_t> NamedSelection::GetFaceOffsets(const Shape& level) const {
  const AutoArray<int32_t>& offsets = level.FaceOffsets();
  AutoArray<int32_t> result;
  result.Realloc(faces_.Size());
  for (int32_t i = 0; i < faces_.Size(); ++i) {
    // Indices are stored signed but count as unsigned, which reaches faces beyond 32767: a stored
    // -25536 is face 40000.
    const int32_t face = static_cast<uint16_t>(faces_.Indices()[i]);
    result.Add(face < offsets.Size() ? offsets[face] : -1);
  }
  return result;
}

void NamedSelection::ComputeSections(const Shape& level) {
  AutoArray<int32_t> selected = GetFaceOffsets(level);
  // The binary search below needs ascending offsets.
  std::sort(selected.begin(), selected.end());
  sections_.Clear();
  const FaceData* const faces = level.Faces();
  const PolygonStore::Sections& sections = level.Sections();
  for (int32_t s = 0; s < sections.Size(); ++s) {
    // Stays true for a section without faces to walk, which is then listed as well.
    bool all = true;
    for (int32_t offset = std::max(sections[s].begin, 0);
         offset < sections[s].end && faces != nullptr && faces->HasFaceAt(offset); offset = faces->NextFace(offset)) {
      if (!std::binary_search(selected.begin(), selected.end(), offset)) {
        all = false;
        break;
      }
    }
    if (all) sections_.Add(s);
  }
}

// Ten unweighted points and four weighted faces give 0 + 20 + 4 + 8 = 32.
int32_t NamedSelection::GetMemoryUsed() const {
  return Weights().Size() + 2 * Size() + faces_.Weights().Size() + 2 * faces_.Size();
}

// The order of the calls is the record's layout: name, faces, the old block, the flag, sections,
// then points. A failure part way leaves the fields already read changed.
void NamedSelection::SerializeBin(SerializeBinStream& stream, int32_t version) {
  stream.TransferInternedString(name_);
  if (stream.GetError() != LSOK) return;
  if (!TransferBlockArray(stream, faces_.Indices().Indices())) return;
  if (!TransferBlockArray(stream, faces_.Weights())) return;
  if (version < 13 && !TransferObsoleteBlock(stream)) return;
  uint8_t needSections = needSections_ ? 1 : 0;
  stream.TransferBinary(&needSections, 1);
  needSections_ = needSections != 0;
  if (!TransferBlockArray(stream, sections_)) return;
  if (!TransferBlockArray(stream, Indices().Indices())) return;
  TransferBlockArray(stream, Weights());
}
