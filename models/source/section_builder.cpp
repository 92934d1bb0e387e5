/*
 * Rearranges a level's faces so that faces of one surface lie together and can be described by few
 * sections. Build first tries TrySimpleGrouping, which describes the faces as they lie; if that
 * fails, CollectKinds gathers runs of faces per surface, Shape::SplitKindsBySelection may separate
 * marked selections, and Reorder sorts the runs, rewrites the face data and renumbers what refers
 * to it. Runs and kinds count in face indices, while finished sections count in byte offsets into
 * the face data. Shape::BuildSections wraps the build and then completes materials and derived
 * flags.
 */
#include "models/source/section_builder.h"

#include <algorithm>
#include <vector>

#include "models/shape.h"

namespace section_builder {

constexpr uint32_t kNoClipFlag = 0x100;

// A run of faces with its kind, sorted by the builder's order.
struct Run {
  ShapeSection section;  // begin and end as face indices
  int32_t kind = 0;
};

// The no-clip flag cancels the request to keep the order, so a face with both flags is sorted like
// the others.
bool KeptInOrder(const PolyProperties& properties) {
  return (properties.special & face_flags::kKeepInputOrder) != 0 && (properties.special & kNoClipFlag) == 0;
}

}  // namespace section_builder

int32_t SectionKind::FaceCount() const {
  int32_t n = 0;
  for (const FaceRange& range : ranges) n += range.end - range.begin;
  return n;
}

// Kinds are listed in the order their surfaces first appear. Faces with surfaces A A B A give kind
// A the ranges [0,2) and [3,4), and kind B the range [2,3).
void SectionBuilder::CollectKinds() {
  kinds_.Clear();
  const int32_t faceCount = level_.faceProperties.Size();
  int32_t begin = 0;
  while (begin < faceCount) {
    const PolyProperties& properties = level_.faceProperties[begin];
    int32_t end = begin + 1;
    while (end < faceCount && level_.faceProperties[end].SameSurface(properties)) ++end;
    int32_t kind = 0;
    while (kind < kinds_.Size() && !kinds_[kind].properties.SameSurface(properties)) ++kind;
    if (kind == kinds_.Size()) {
      SectionKind added;
      added.properties = properties;
      kinds_.Add(std::move(added));
    }
    kinds_[kind].ranges.Add({begin, end});
    begin = end;
  }
}

// Succeeds when each surface already forms one unbroken stretch and no face asks to keep its
// order: A A B passes, A B A fails at the last face. Results gather in a local list, so a failure
// leaves the level's sections as they were for Reorder.
bool SectionBuilder::TrySimpleGrouping() {
  const FaceData* const faces = level_.Faces();
  AutoArray<ShapeSection> sections;
  int32_t offset = 0;
  for (int32_t face = 0; face < level_.faceProperties.Size(); ++face) {
    if (faces == nullptr || !faces->HasFaceAt(offset)) return false;
    const PolyProperties& properties = level_.faceProperties[face];
    if (properties.special & face_flags::kKeepInputOrder) return false;
    const int32_t next = faces->NextFace(offset);
    if (!sections.Empty() && sections[sections.Size() - 1].SameSurface(properties)) {
      sections[sections.Size() - 1].end = next;
    } else {
      for (const ShapeSection& earlier : sections) {
        if (earlier.SameSurface(properties)) return false;
      }
      ShapeSection section;
      static_cast<PolyProperties&>(section) = properties;
      section.begin = offset;
      section.end = next;
      sections.Add(section);
    }
    offset = next;
  }
  PolygonStore::Sections& target = level_.Sections();
  target.Resize(0);
  for (const ShapeSection& section : sections) target.Add(section);
  return true;
}

void SectionBuilder::Reorder(bool anyNoClip) {
  std::vector<section_builder::Run> runs;
  for (int32_t kind = 0; kind < kinds_.Size(); ++kind) {
    for (const FaceRange& range : kinds_[kind].ranges) {
      if (range.end <= range.begin) continue;
      section_builder::Run run;
      static_cast<PolyProperties&>(run.section) = kinds_[kind].properties;
      run.section.begin = range.begin;
      run.section.end = range.end;
      run.kind = kind;
      runs.push_back(run);
    }
  }
  // Sorted through pointers into the runs as collected, so that the
  // order's final tie-break by position sees the collection order.
  std::vector<const section_builder::Run*> sorted;
  // Pointers are taken only once runs is complete, since a growing vector may move its elements.
  for (const section_builder::Run& run : runs) sorted.push_back(&run);
  std::stable_sort(sorted.begin(), sorted.end(), [](const section_builder::Run* a, const section_builder::Run* b) {
    return SectionOrderBuild(a->section, b->section) < 0;
  });
  // Without a no-clip face Build has cleared kKeepInputOrder everywhere, so no run could pass
  // KeptInOrder. Otherwise each unbroken stretch of kept runs is sorted once more by the tail
  // order, and runs outside it stay where the first sort put them.
  if (anyNoClip) {
    size_t start = 0;
    while (start < sorted.size()) {
      if (!section_builder::KeptInOrder(sorted[start]->section)) {
        ++start;
        continue;
      }
      size_t end = start;
      while (end < sorted.size() && section_builder::KeptInOrder(sorted[end]->section)) ++end;
      std::stable_sort(sorted.begin() + static_cast<std::ptrdiff_t>(start),
                       sorted.begin() + static_cast<std::ptrdiff_t>(end),
                       [](const section_builder::Run* a, const section_builder::Run* b) {
                         return SectionOrderBuildTail(a->section, b->section) < 0;
                       });
      start = end;
    }
  }

  const FaceData& oldFaces = *level_.Faces();
  SectionBuilderTables tables;
  // The table is indexed by face, and a run's end may equal the face count, so it needs an entry
  // past the last face as well.
  tables.BuildFaceOffsets(oldFaces);
  const int32_t faceCount = level_.faceProperties.Size();
  std::vector<int32_t> newIndex(static_cast<size_t>(faceCount), -1);
  Ref<FaceData> newFaces = new FaceData;
  newFaces->bytes.Realloc(oldFaces.ByteLength());
  AutoArray<PolyProperties> newProperties;
  newProperties.Realloc(faceCount);
  PolygonStore::Sections& sections = level_.Sections();
  sections.Resize(0);
  int32_t numbered = 0;
  int32_t lastKind = -1;
  for (const section_builder::Run* run : sorted) {
    const int32_t byteBegin = tables.faceOffsets[run->section.begin];
    const int32_t byteEnd = tables.faceOffsets[run->section.end];
    const int32_t at = newFaces->ByteLength();
    newFaces->AppendFaces(oldFaces, byteBegin, byteEnd, run->section.end - run->section.begin);
    for (int32_t face = run->section.begin; face < run->section.end; ++face) {
      // Maps old face indices to new ones: if the run [3,5) is sorted before [0,3), faces 3 and 4
      // become 0 and 1, and faces 0, 1 and 2 become 2, 3 and 4.
      newIndex[static_cast<size_t>(face)] = numbered++;
      newProperties.Add(level_.faceProperties[face]);
    }
    // Neighbouring runs are joined by kind index, not by surface, so a part split off for a
    // selection keeps its own section even beside faces of the same surface. A kind interrupted by
    // another one gets a second section.
    if (run->kind == lastKind && !sections.Empty()) {
      sections[sections.Size() - 1].end = newFaces->ByteLength();
    } else {
      ShapeSection section;
      static_cast<PolyProperties&>(section) = kinds_[run->kind].properties;
      section.begin = at;
      section.end = newFaces->ByteLength();
      sections.Add(section);
      lastKind = run->kind;
    }
  }
  // Face selections hold old indices, so each is translated with its weights and sorted again by
  // the new index. Indices outside the level are dropped.
  for (NamedSelection& selection : level_.namedSelections) {
    Selection& faces = selection.Faces();
    std::vector<WeightedIndex> renumbered;
    for (int32_t i = 0; i < faces.Size(); ++i) {
      const int32_t old = faces.Indices()[i];
      if (old < 0 || old >= faceCount) continue;
      renumbered.push_back({static_cast<int16_t>(newIndex[static_cast<size_t>(old)]), faces.WeightAt(i)});
    }
    std::stable_sort(renumbered.begin(), renumbered.end(),
                     [](const WeightedIndex& a, const WeightedIndex& b) { return a.index < b.index; });
    faces = Selection(renumbered.data(), static_cast<int32_t>(renumbered.size()));
  }
  // Replaced last, because the loops above still read the old faces and properties. Cached byte
  // offsets describe the old layout and have to go with them.
  level_.polygons.SetFaces(newFaces);
  level_.faceProperties = std::move(newProperties);
  level_.InvalidateFaceOffsets();
}

void SectionBuilder::Build(bool keepSelectionSections) {
  bool anyMarked = false;
  for (const NamedSelection& selection : level_.namedSelections) anyMarked = anyMarked || selection.NeedsSections();
  bool anyNoClip = false;
  for (const PolyProperties& properties : level_.faceProperties) {
    anyNoClip = anyNoClip || (properties.special & section_builder::kNoClipFlag) != 0;
  }
  // Keeping the input order matters only beside no-clip faces. The flag has to be cleared before
  // the grouping, as TrySimpleGrouping refuses a level with any such face.
  if (!anyNoClip) {
    for (PolyProperties& properties : level_.faceProperties) properties.special &= ~face_flags::kKeepInputOrder;
  }
  if (level_.Faces() == nullptr || level_.faceProperties.Size() != level_.FaceCount()) return;
  // A marked selection rules out the simple path, which knows nothing of selections.
  if (!anyMarked && TrySimpleGrouping()) return;
  CollectKinds();
  if (keepSelectionSections) {
    for (const NamedSelection& selection : level_.namedSelections) {
      if (selection.NeedsSections() && selection.Faces().Size() > 0) Shape::SplitKindsBySelection(*this, selection);
    }
  }
  Reorder(anyNoClip);
}

// Cuts each kind into the faces inside and outside the selection. With the range [0,10) and
// selected faces 2, 3 and 6, moved gets [2,4) and [6,7), kept gets [0,2), and appended gets [4,6)
// and [7,10). The appended pieces follow the first pieces of all the kind's ranges.
void Shape::SplitKindsBySelection(SectionBuilder& builder, const NamedSelection& selection) {
  AutoArray<SectionKind>& kinds = builder.Kinds();
  std::vector<int32_t> faces;
  for (int32_t i = 0; i < selection.Faces().Size(); ++i) faces.push_back(selection.Faces().Indices()[i]);
  // binary_search below relies on this order.
  std::sort(faces.begin(), faces.end());
  const auto inSelection = [&](int32_t face) { return std::binary_search(faces.begin(), faces.end(), face); };
  // The count is fixed beforehand so that kinds added by the loop are not split again.
  const int32_t kindCount = kinds.Size();
  for (int32_t k = 0; k < kindCount; ++k) {
    SectionKind moved;
    moved.properties = kinds[k].properties;
    AutoArray<FaceRange> kept;
    AutoArray<FaceRange> appended;
    for (const FaceRange& range : kinds[k].ranges) {
      bool first = true;
      int32_t face = range.begin;
      while (face < range.end) {
        const bool member = inSelection(face);
        int32_t end = face + 1;
        while (end < range.end && inSelection(end) == member) ++end;
        if (member) {
          moved.ranges.Add({face, end});
        } else if (first) {
          kept.Add({face, end});
          first = false;
        } else {
          appended.Add({face, end});
        }
        face = end;
      }
    }
    for (const FaceRange& range : appended) kept.Add(range);
    if (moved.ranges.Empty()) continue;
    kinds[k].ranges = std::move(kept);
    // A kind lying wholly inside the selection stays in its place instead of leaving an empty kind
    // behind.
    if (!kinds[k].ranges.Empty()) {
      kinds.Add(std::move(moved));
    } else {
      kinds[k].ranges = std::move(moved.ranges);
    }
  }
}

void Shape::BuildSections(const LODShape* model, bool keepSelectionSections) {
  SectionBuilder(model, *this).Build(keepSelectionSections);
  facesUnsorted = false;
  for (ShapeSection& section : Sections()) {
    // Sections without a material get one made from their texture before the shader and flag
    // updates run.
    if (!section.material)
      section.material = GetMaterialBank().LoadTextureToMaterial(section.texture.Get());
  }
  vertexDeclarationChosen = false;
  UpdateShadersSupported();
  UpdateMaterialEngineFlags();
}

void Shape::BuildSelectionSections(const LODShape* model) {
  (void)model;
  ComputeSelectionSections();
}
