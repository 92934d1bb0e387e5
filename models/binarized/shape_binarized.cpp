// The body of one level in a binarized model file, read and written by one
// routine. Every count and index read is checked against what the level
// holds before it is used: a body that does not fit fails with a reason.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "banks/serialize_bin_stream.h"
#include "banks/streams/input_stream.h"
#include "core/diagnostics.h"
#include "modelanim/skeletal/skeleton_source.h"
#include "models/binarized/binarized_arrays.h"
#include "models/binarized/level_vertex_data.h"
#include "models/lod_shape.h"
#include "models/resolutions.h"
#include "models/shape.h"
#include "models/vertex_encodings.h"
#include "textures/lower_case_name.h"
#include "textures/tex_material_record_memo.h"

using binarized::Failed;
using binarized::FailFormat;
using binarized::kMaxElements;

namespace {

// The clip flag bits a full read clears where no exception holds.
constexpr uint32_t kClearedOnLoad = 0x0FF00000u;
// Bit 19 lies just below the bits of kClearedOnLoad, so clearing those never removes the hint
// itself.
constexpr uint32_t kKeepFlagsHint = 1u << 19;
// The proxy record: name terminator, transform and four numbers at least.
constexpr int32_t kLeastProxyBytes = 1 + 48 + 12;
// The largest vertex count the file's 8-bit field can hold.
constexpr int32_t kMaxVerticesAFace = 255;

// The selection and section indices are taken as read here, since the arrays they point into come
// later in the body; SelectionsFit checks them once those are loaded.
void TransferProxy(SerializeBinStream& stream, ProxyObject& proxy) {
  binarized::TransferString(stream, proxy.name);
  stream.TransferMatrix4(proxy.transform);
  // The inverse is not stored in the file, so it has to be derived on each load.
  if (stream.IsLoading()) proxy.invTransform.SetInvertScaled(proxy.transform);
  stream.Transfer(proxy.id);
  stream.Transfer(proxy.selection);
  stream.Transfer(proxy.bone);
  if (stream.GetVersion() >= 40) {
    stream.Transfer(proxy.section);
  } else if (stream.IsLoading()) {
    // Before version 40 the record has no section field; -1 is the value SelectionsFit accepts as
    // no section.
    proxy.section = -1;
  }
}

// Goes by the leading number of the value, so an absent property, "0" and text that is no number
// all count as missing, while "1" does not.
bool KeyframePropertyMissing(const Shape& level) {
  const RString& value = level.GetPropertyValue("keyframe");
  return value.IsEmpty() || std::atoi(value.CStr()) == 0;
}

// The face block: count, size in memory, a 16-bit value, then the faces as
// an 8-bit vertex count and 16-bit indices.
bool TransferFaceBlock(SerializeBinStream& stream, Shape& level) {
  if (stream.IsSaving()) {
    const FaceData* const faces = level.Faces();
    int32_t count = faces != nullptr ? faces->faceCount : 0;
    // The size written is that of the memory form, with a 16-bit count per face, although the
    // faces go out with 8-bit counts. A reader gets the packed length by taking one byte per face
    // off it.
    int32_t size = faces != nullptr ? faces->ByteLength() : 0;
    stream.Transfer(count);
    stream.Transfer(size);
    uint16_t unused = 0;
    stream.TransferBinary(&unused, 2);
    for (int32_t offset = 0; faces != nullptr && offset < size; offset = faces->NextFace(offset)) {
      const int16_t n = faces->VertexCountAt(offset);
      uint8_t stored = static_cast<uint8_t>(std::clamp<int16_t>(n, 0, kMaxVerticesAFace));
      stream.TransferBinary(&stored, 1);
      // Skips the face's 16-bit count in memory and writes just its indices. The cast is needed
      // because one call serves both directions; here the bytes are the source.
      stream.TransferBinary(const_cast<uint8_t*>(faces->bytes.Data() + offset + 2), 2 * stored);
    }
    return true;
  }
  int32_t count = 0;
  int32_t size = 0;
  stream.Transfer(count);
  stream.Transfer(size);
  uint16_t unused = 0;
  stream.TransferBinary(&unused, 2);
  if (Failed(stream)) return false;
  if (count < 0 || count > kMaxElements) {
    FailFormat(stream, "face count %d outside 0 to %d", count, kMaxElements);
    return false;
  }
  // The lower bound comes first because it keeps size - count from going negative in the later
  // test. The products are taken in 64 bits so that a large count cannot wrap.
  if (size < 2 * static_cast<int64_t>(count) ||
      size > static_cast<int64_t>(count) * FaceData::FaceBytes(kMaxVerticesAFace) ||
      !stream.CountFits(size - count, 1)) {
    FailFormat(stream, "face data of %d bytes does not fit %d faces or the data left", size, count);
    return false;
  }
  // The file's faces in one read, then spread into the memory form (a
  // 16-bit count before each face's indices) and checked in one pass.
  const int32_t fileBytes = size - count;
  // The buffer starts uninitialised, so nothing may look at it until the read below is known to
  // have succeeded. The extra byte is never read.
  const std::unique_ptr<uint8_t[]> packed(new uint8_t[static_cast<size_t>(fileBytes) + 1]);
  stream.PreRead(fileBytes);
  stream.TransferBinary(packed.get(), fileBytes);
  if (Failed(stream) || stream.GetLoadStream()->IsFail()) {
    FailFormat(stream, "the faces run past the end of the data");
    return false;
  }
  Ref<FaceData> faces = new FaceData();
  faces->bytes.Resize(size);
  uint8_t* const out = faces->bytes.Data();
  // The level's vertex count must be set before the faces are read. SerializeBin transfers it
  // earlier in the body, and UnloadGeometry keeps it for a later LoadFaces.
  const uint32_t vertexCount = static_cast<uint32_t>(level.VertexCount());
  int32_t from = 0;
  int32_t at = 0;
  for (int32_t face = 0; face < count; ++face) {
    // A count byte that would lie past the packed data becomes -1, which the next test refuses
    // along with indices that overrun the source or a face that overruns the target. Both bounds
    // are settled before anything is copied.
    const int32_t n = from < fileBytes ? packed[static_cast<size_t>(from)] : -1;
    if (n < 0 || from + 1 + 2 * n > fileBytes || at + FaceData::FaceBytes(n) > size) {
      FailFormat(stream, "face %d runs past its face data", face);
      return false;
    }
    const int16_t stored = static_cast<int16_t>(n);
    std::memcpy(out + at, &stored, 2);
    const uint8_t* const indices = packed.get() + from + 1;
    uint8_t* const to = out + at + 2;
    // Index by index: faces are short, and a copy call per face costs more
    // than the face.
    uint32_t highest = 0;
    for (int32_t i = 0; i < n; ++i) {
      uint16_t index;
      // With a one-byte count before each face the indices can start at odd addresses, so they are
      // copied bytewise and not read through a 16-bit pointer.
      std::memcpy(&index, indices + 2 * i, 2);
      std::memcpy(to + 2 * i, &index, 2);
      highest = std::max<uint32_t>(highest, index);
    }
    // One comparison per face covers all its indices. A face without vertices leaves highest at 0
    // and is let through, which matters in a level with no vertices, where even 0 would be out of
    // range.
    if (n > 0 && highest >= vertexCount) {
      FailFormat(stream, "face %d names vertex %u of %u", face, highest, vertexCount);
      return false;
    }
    from += 1 + 2 * n;
    at += FaceData::FaceBytes(n);
  }
  // Both walks must end exactly at their limits. Two faces of 3 and 4 vertices take 8 + 10 = 18
  // bytes in memory and 7 + 9 = 16 packed, which is 18 less the count of 2.
  if (at != size || from != fileBytes) {
    FailFormat(stream, "%d faces take %d bytes, not the %d stated", count, at, size);
    return false;
  }
  faces->faceCount = count;
  // The level gets the faces only after every check has passed, so a refused block leaves the
  // faces it had.
  level.polygons.SetFaces(faces);
  return true;
}

// Faces vary in length, so a boundary can only be found by walking from the start. With faces at 0
// and 8 in 18 bytes, offsets 0, 8 and 18 pass and 5 or 10 do not. Without faces, 0 alone passes.
bool IsFaceBoundary(const FaceData* faces, int32_t offset) {
  const int32_t size = faces != nullptr ? faces->ByteLength() : 0;
  if (offset == size) return true;
  for (int32_t at = 0; at < size; at = faces->NextFace(at)) {
    if (at == offset) return true;
    if (at > offset) return false;
  }
  return false;
}

// Sections cover the face data in order, each on face boundaries.
bool SectionsFitFaces(SerializeBinStream& stream, const Shape& level) {
  const FaceData* const faces = level.Faces();
  const int32_t size = faces != nullptr ? faces->ByteLength() : 0;
  int32_t previousEnd = 0;
  for (int32_t s = 0; s < level.Sections().Size(); ++s) {
    const ShapeSection& section = level.Sections()[s];
    // As previousEnd starts at 0, this also refuses a negative begin. Empty sections and gaps
    // between sections pass; overlapping or reversed ones do not.
    if (section.begin < previousEnd || section.end < section.begin || section.end > size ||
        !IsFaceBoundary(faces, section.begin) || !IsFaceBoundary(faces, section.end)) {
      FailFormat(stream, "section %d [%d, %d) is not on the faces (%d bytes) in order", s, section.begin,
                 section.end, size);
      return false;
    }
    previousEnd = section.end;
  }
  return true;
}

// Indices are held signed but compared as unsigned 16-bit values: a stored -1 counts as 65535, so
// vertices above 32767 can be named and a negative value cannot slip under the limit.
bool IndicesBelow(const AutoArray<int16_t>& indices, int32_t limit) {
  return std::all_of(indices.begin(), indices.end(),
                     [limit](int16_t index) { return static_cast<uint16_t>(index) < limit; });
}

// Runs after sections, selections and proxies are all read, because each names entries of the
// others. Weights may be left out altogether, but if present there must be one per index.
bool SelectionsFit(SerializeBinStream& stream, const Shape& level) {
  for (const NamedSelection& selection : level.namedSelections) {
    const Selection& points = selection.Points();
    const Selection& faces = selection.Faces();
    const bool weightsFit = (points.Weights().Empty() || points.Weights().Size() == points.Size()) &&
                            (faces.Weights().Empty() || faces.Weights().Size() == faces.Size());
    const bool sectionsFit = std::all_of(selection.Sections().begin(), selection.Sections().end(),
                                         [&](int32_t s) { return s >= 0 && s < level.Sections().Size(); });
    if (!weightsFit || !sectionsFit || !IndicesBelow(points.Indices().Indices(), level.VertexCount()) ||
        !IndicesBelow(faces.Indices().Indices(), level.FaceCount())) {
      FailFormat(stream, "selection %s names a point, face or section the level lacks",
                 selection.GetName().CStr());
      return false;
    }
  }
  for (const Ref<ProxyObject>& proxy : level.proxies) {
    // For both fields -1 means none, and it is the lowest value allowed.
    if (proxy->selection < -1 || proxy->selection >= level.namedSelections.Size() || proxy->section < -1 ||
        proxy->section >= level.Sections().Size()) {
      FailFormat(stream, "proxy %s names a selection or section the level lacks", proxy->name.CStr());
      return false;
    }
  }
  return true;
}

// The distinct named materials of the sections, in section order.
AutoArray<Ref<TexMaterial>> SectionMaterials(const Shape& level) {
  AutoArray<Ref<TexMaterial>> materials;
  for (const ShapeSection& section : level.Sections()) {
    TexMaterial* const material = section.material.Get();
    // Unnamed materials get no table entry; a section using one stores -1 and an empty name, and
    // so reads back with no material.
    if (material == nullptr || material->GetName().IsEmpty()) continue;
    // Names are compared in lower case, so two materials that differ only in case share the first
    // one's entry.
    const std::string name = LowerCaseName(material->GetName().CStr());
    const bool known = std::any_of(materials.begin(), materials.end(), [&](const Ref<TexMaterial>& m) {
      return LowerCaseName(m->GetName().CStr()) == name;
    });
    if (!known) materials.Add(section.material);
  }
  return materials;
}

void TransferSection(ShapeSection& section, SerializeBinStream& stream, Shape& level,
                     AutoArray<Ref<TexMaterial>>& materials) {
  const bool loading = stream.IsLoading();
  // These are byte offsets into the memory form of the faces, not the packed file form, which is
  // why SectionsFitFaces can test them against the loaded face data.
  stream.Transfer(section.begin);
  stream.Transfer(section.end);
  stream.Transfer(section.boneGroup);
  stream.Transfer(section.boneGroupEnd);
  int32_t oldMaterial = 0;
  stream.Transfer(oldMaterial);
  // Saving writes 0 here. Another value in a file is logged and otherwise ignored.
  if (loading && oldMaterial != 0) {
    LstF("Old style material %d used in %s", oldMaterial, "ReportStack not available");
  }
  int16_t texture = -1;
  if (!loading) {
    for (int32_t i = 0; i < level.textures.Size(); ++i) {
      if (section.texture && level.textures[i] == section.texture) texture = static_cast<int16_t>(i);
    }
  }
  stream.TransferBinary(&texture, 2);
  stream.Transfer(section.special);
  int32_t material = -1;
  if (!loading) {
    for (int32_t i = 0; i < materials.Size(); ++i) {
      // Compares objects, not names: a section whose material shares a name with a table entry but
      // is another object keeps -1 and is stored by name below.
      if (section.material && materials[i] == section.material) material = i;
    }
  }
  stream.Transfer(material);
  if (Failed(stream)) return;
  if (loading) {
    // Only the upper end needs a check, as any negative index means no texture.
    if (texture >= level.textures.Size()) {
      FailFormat(stream, "a section names texture %d of %d", texture, level.textures.Size());
      return;
    }
    section.texture = texture >= 0 ? level.textures[texture] : Ref<Texture>();
  }
  // Whether a name follows in the bytes depends on this test, so saving and loading must decide it
  // alike. With 5 materials, index 3 picks from the table, while -1 or 7 is followed by a name
  // that is looked up in the bank.
  if (material >= 0 && material < materials.Size()) {
    if (loading) section.material = materials[material];
  } else {
    RString name = !loading && section.material ? section.material->GetName() : RString();
    binarized::TransferString(stream, name);
    if (loading) {
      section.material =
          name.IsEmpty() ? Ref<TexMaterial>() : GetMaterialBank().Request(LowerCaseName(name.CStr()).c_str());
    }
  }
  // Files made elsewhere need not carry the mark.
  if (loading) section.special |= face_flags::ThroughLitMark(section.material.Get());
  // Older versions hold a single value with no count before it, so the second is set to zero on
  // load.
  if (stream.GetVersion() < 36) {
    stream.Transfer(section.areaOverTex[0]);
    if (loading) section.areaOverTex[1] = 0.0f;
    return;
  }
  int32_t count = 2;
  stream.Transfer(count);
  // The count is checked before the loop because it bounds the writes into the section's two
  // values. A count of 0 or 1 is accepted and leaves the rest as they were.
  if (loading && (count < 0 || count > 2)) {
    FailFormat(stream, "%d area-over-texture values, at most 2", count);
    return;
  }
  for (int32_t i = 0; i < count; ++i) stream.Transfer(section.areaOverTex[i]);
}

// The level's clip flags, UV values and normals condensed where uniform.
void CondenseUniformArrays(Shape& level) {
  VertexTableData* const data = level.Data();
  if (data == nullptr) return;
  data->clipFlags.CondenseIfUniform();
  data->uv0.Values().CondenseIfUniform();
  data->uv1.Values().CondenseIfUniform();
  data->normals.CondenseIfUniform();
}

void ReadProxies(SerializeBinStream& stream, Shape& level) {
  int32_t count = 0;
  if (!binarized::ReadCount(stream, count, kMaxElements, kLeastProxyBytes, false, "proxies")) return;
  level.proxies.Clear();
  level.proxies.Realloc(count);
  // A failed read ends the loop with the half-read proxy already in the array. SerializeBin tests
  // the stream after the skeleton maps and then gives up the level.
  for (int32_t i = 0; i < count && !Failed(stream); ++i) {
    Ref<ProxyObject> proxy = new ProxyObject();
    TransferProxy(stream, *proxy);
    level.proxies.Add(proxy);
  }
}

// The count of an array of records: written from its size, or read,
// checked (each record takes at least leastBytes) and the array sized to it.
template <class Array>
bool TransferRecordCount(SerializeBinStream& stream, Array& array, int32_t leastBytes, const char* what) {
  int32_t count = array.Size();
  if (stream.IsSaving()) {
    stream.Transfer(count);
    return true;
  }
  array.Clear();
  if (!binarized::ReadCount(stream, count, kMaxElements, leastBytes, false, what)) return false;
  // Sizing the array here lets the callers run one loop for both directions: it fills fresh
  // records when loading and writes the existing ones when saving.
  array.Resize(count);
  return true;
}

void TransferSkeletonMaps(SerializeBinStream& stream, Shape& level) {
  binarized::TransferIntArray(stream, level.subSkeletonToSkeleton, kMaxElements, "bone map");
  // Each record is itself a list, and an empty one still takes the four bytes of its count.
  if (!TransferRecordCount(stream, level.skeletonToSubSkeleton, 4, "skeleton map")) return;
  for (AutoArray<int32_t>& list : level.skeletonToSubSkeleton) {
    if (Failed(stream)) return;
    binarized::TransferIntArray(stream, list, kMaxElements, "skeleton map");
  }
}

void TransferTextures(SerializeBinStream& stream, Shape& level) {
  int32_t count = level.textures.Size();
  if (stream.IsSaving()) {
    stream.Transfer(count);
    for (const Ref<Texture>& texture : level.textures) {
      RString name = texture ? texture->GetName() : RString();
      binarized::TransferString(stream, name);
    }
    return;
  }
  level.textures.Clear();
  if (!binarized::ReadCount(stream, count, kMaxElements, 1, false, "textures")) return;
  level.textures.Realloc(count);
  for (int32_t i = 0; i < count && !Failed(stream); ++i) {
    RString name;
    binarized::TransferString(stream, name);
    // An empty name still takes a slot. Sections refer to textures by position, so dropping it
    // would shift every later index.
    level.textures.Add(name.IsEmpty() ? Ref<Texture>() : LoadTexture(name.CStr()));
  }
}

void TransferMaterials(SerializeBinStream& stream, Shape& level, AutoArray<Ref<TexMaterial>>& materials,
                       const LODShape* model) {
  const char* const modelName = model != nullptr ? model->name.CStr() : "";
  if (stream.IsSaving()) {
    int32_t count = materials.Size();
    stream.Transfer(count);
    for (const Ref<TexMaterial>& material : materials) {
      RString name = material->GetName();
      binarized::TransferString(stream, name);
      material->SerializeBin(stream);
    }
    return;
  }
  int32_t count = 0;
  if (!binarized::ReadCount(stream, count, kMaxElements, 1, false, "materials")) return;
  // One memo serves all the materials of this level and is passed to each read.
  MaterialRecordMemo names;
  for (int32_t i = 0; i < count && !Failed(stream); ++i) {
    RString name;
    binarized::TransferString(stream, name);
    if (Failed(stream)) return;
    bool refused = false;
    Ref<TexMaterial> material =
        GetMaterialBank().NewFromStream(name.CStr(), stream, modelName, &refused, &names);
    // Failure is judged by this flag and not by the returned pointer. Whatever comes back is
    // added, so that the table positions match the indices in the sections.
    if (refused) {
      FailFormat(stream, "material %s does not read", name.CStr());
      return;
    }
    materials.Add(material);
  }
}

void TransferSections(SerializeBinStream& stream, Shape& level, AutoArray<Ref<TexMaterial>>& materials) {
  PolygonStore::Sections& sections = level.Sections();
  int32_t count = sections.Size();
  if (stream.IsLoading()) {
    sections.Clear();
    // A section record takes 30 bytes at least.
    if (!binarized::ReadCount(stream, count, kMaxElements, 30, false, "sections")) return;
  } else {
    stream.Transfer(count);
  }
  for (int32_t i = 0; i < count && !Failed(stream); ++i) {
    // Loading starts from a default section, while saving works on a copy, so the level's own
    // sections are not touched by a write.
    ShapeSection section = stream.IsLoading() ? ShapeSection() : sections[i];
    TransferSection(section, stream, level, materials);
    if (stream.IsLoading()) sections.Add(section);
  }
}

void TransferSelections(SerializeBinStream& stream, Shape& level) {
  // A selection record takes 22 bytes at least.
  if (!TransferRecordCount(stream, level.namedSelections, 22, "selections")) return;
  for (NamedSelection& selection : level.namedSelections) {
    if (Failed(stream)) return;
    selection.SerializeBin(stream, stream.GetVersion());
  }
  // Drops all selections if any fails, so that no partly read one stays in the level.
  if (stream.IsLoading() && Failed(stream)) level.namedSelections.Clear();
}

void TransferProperties(SerializeBinStream& stream, Shape& level) {
  // Two bytes are the least for a property: the terminators of an empty name and an empty value.
  if (!TransferRecordCount(stream, level.properties, 2, "properties")) return;
  for (ShapeProperty& property : level.properties) {
    binarized::TransferInternedString(stream, property.name);
    binarized::TransferInternedString(stream, property.value);
    if (Failed(stream)) return;
  }
}

void TransferPhases(SerializeBinStream& stream, Shape& level) {
  // The least keyframe is a time and a point count, 4 bytes each; a point below takes three 4-byte
  // floats.
  if (!TransferRecordCount(stream, level.phases, 8, "keyframes")) return;
  for (AnimationPhase& phase : level.phases) {
    stream.Transfer(phase.time);
    if (!TransferRecordCount(stream, phase.points, 12, "keyframe points")) return;
    for (Vector3& point : phase.points) binarized::TransferVector3(stream, point);
    if (Failed(stream)) return;
  }
}

void TransferBounds(SerializeBinStream& stream, Shape& level) {
  Vector3 minimum = level.BoxMinimum();
  Vector3 maximum = level.BoxMaximum();
  Vector3 center = level.SphereCenter();
  float radius = level.SphereRadius();
  binarized::TransferVector3(stream, minimum);
  binarized::TransferVector3(stream, maximum);
  binarized::TransferVector3(stream, center);
  stream.Transfer(radius);
  // The bounds pass through locals because the level gives them out and takes them back through
  // separate calls. Saving stops at the write.
  if (stream.IsLoading()) {
    level.SetBox(minimum, maximum);
    level.SetSphere(center, radius);
  }
}

// Bits 20 to 27 of the clip flags go on a full read unless the level keeps
// them: no vertices, the keep hint, or a level flagged 0x2 whose bits 8 to
// 11 are not exactly 1.
void ClearLoadedClipBits(Shape& level) {
  if (level.VertexCount() == 0 || (level.AndHints() & kKeepFlagsHint) != 0) return;
  // For a level flagged 0x2, and-hints of 0x100 give 1 here and the bits are cleared; 0x200 gives
  // 2 and they stay. A level without the flag never stops at this test.
  if ((level.special & 0x2) != 0 && ((level.AndHints() >> 8) & 0xF) != 1) return;
  // If no bit of the range is set in the or-hints, there is nothing to clear.
  if (level.FaceCount() == 0 || (level.OrHints() & kClearedOnLoad) == 0) return;
  // A flag value of 0x01300002 becomes 0x00000002. Vertices that differed only in these bits are
  // now equal, which is why the flags are condensed again afterwards.
  level.AndClipFlags(~kClearedOnLoad);
  if (level.Data() != nullptr) level.Data()->clipFlags.CondenseIfUniform();
}

}  // namespace

// The order of the transfers is the file layout, so both directions must keep it. Later parts rely
// on earlier ones: faces on the vertex count, sections on faces and materials, selections on
// sections. Without fullMode the faces are dropped and the vertex data skipped, and ranges tells
// where both lie. A false return can leave the level partly filled. The model may be null; it only
// supplies a name for the materials.
bool Shape::SerializeBin(SerializeBinStream& stream, bool fullMode, LevelBlockRanges& ranges,
                         const LODShape* model) {
  const bool loading = stream.IsLoading();
  const int32_t version = stream.GetVersion();
  if (loading) {
    hasLoadWarnings = false;
    ReadProxies(stream, *this);
  } else {
    CondenseUniformArrays(*this);
    // Saving changes the level itself: keyframes without the property are removed here, as a load
    // would discard them anyway.
    if (!phases.Empty() && KeyframePropertyMissing(*this)) phases.Clear();
    int32_t count = proxies.Size();
    stream.Transfer(count);
    for (const Ref<ProxyObject>& proxy : proxies) TransferProxy(stream, *proxy);
  }
  TransferSkeletonMaps(stream, *this);
  // The vertex count read next sizes the level, so an earlier failure has to end the read here.
  if (Failed(stream)) return false;

  if (version >= 50) {
    int32_t count = VertexCount();
    stream.Transfer(count);
    if (loading) {
      if (count < 0 || count > kMaxElements) {
        FailFormat(stream, "vertex count %d outside 0 to %d", count, kMaxElements);
        return false;
      }
      SetVertexCount(count);
    }
  } else if (loading) {
    // Before version 50 the vertex count is not stored by itself: it is the length of the clip
    // flag array. The flags are set aside until ReadVertexData takes them.
    auto flags = std::make_unique<CondensedArray<uint32_t>>();
    binarized::TransferCondensed(stream, *flags, true, kMaxElements, "clip flags");
    if (Failed(stream)) return false;
    SetVertexCount(flags->Size());
    SetOldClipFlags(std::move(flags));
  } else {
    // Writing the old layout dereferences the vertex table, so a level without one gets it first.
    EnsureData();
    binarized::TransferCondensed(stream, Data()->clipFlags, true, kMaxElements, "clip flags");
  }
  if (version >= 51) stream.Transfer(faceArea);
  uint32_t orHints = OrHints();
  uint32_t andHints = AndHints();
  stream.Transfer(orHints);
  stream.Transfer(andHints);
  if (loading) SetHints(orHints, andHints);
  TransferBounds(stream, *this);
  TransferTextures(stream, *this);
  // One list serves both the material table and the sections, whose indices are positions in it.
  // Saving gathers it from the sections, loading fills it from the file.
  AutoArray<Ref<TexMaterial>> materials;
  if (!loading) materials = SectionMaterials(*this);
  TransferMaterials(stream, *this, materials, model);
  binarized::TransferCounted(stream, pointToVertex, true, kMaxElements, "point map");
  binarized::TransferCounted(stream, vertexToPoint, true, kMaxElements, "vertex map");
  if (Failed(stream)) return false;

  // The range starts at the face count, so a stream placed here can be given to LoadFaces.
  ranges.faceStart = static_cast<int32_t>(loading ? stream.GetLoadStream()->Tell() : stream.ReportFileNotWriteable());
  if (!TransferFaceBlock(stream, *this)) return false;
  ranges.faceEnd = static_cast<int32_t>(loading ? stream.GetLoadStream()->Tell() : stream.ReportFileNotWriteable());

  TransferSections(stream, *this, materials);
  // The sections could not be checked earlier than this, and the selections read next are in turn
  // checked against them.
  if (Failed(stream) || (loading && !SectionsFitFaces(stream, *this))) return false;
  if (loading) vertexDeclarationChosen = false;
  TransferSelections(stream, *this);
  TransferProperties(stream, *this);
  if (Failed(stream) || (loading && !SelectionsFit(stream, *this))) return false;
  TransferPhases(stream, *this);
  if (Failed(stream)) return false;
  // The level still loads without its keyframes; the warning flag records that something was
  // dropped.
  if (loading && !phases.Empty() && KeyframePropertyMissing(*this)) {
    LstF("Keyframe animation, no keyframe property");
    phases.Clear();
    hasLoadWarnings = true;
  }
  stream.Transfer(colorTop);
  stream.Transfer(color);
  stream.Transfer(special);
  if (loading) facePlanesValid = true;
  uint8_t flagByte = StoredFlagByte();
  stream.TransferBinary(&flagByte, 1);
  if (loading) SetStoredFlagByte(flagByte);
  if (Failed(stream)) return false;

  if (!loading) {
    ranges.vertexStart = stream.WritePlaceholder();
    binarized::WriteVertexData(stream, *this);
    ranges.vertexEnd = stream.ReportFileNotWriteable();
    // The stored length includes its own four bytes: a block from 1000 to 1204 stores 204 and
    // holds 200 bytes of vertex data. The loading side counts the same way.
    stream.PatchValue(ranges.vertexStart, ranges.vertexEnd - ranges.vertexStart);
    return !Failed(stream);
  }
  QIStream& in = *stream.GetLoadStream();
  ranges.vertexStart = static_cast<int32_t>(in.Tell());
  int32_t length = 0;
  stream.Transfer(length);
  // A length below 4 could not even hold its own field, and testing that first keeps length - 4
  // from going negative.
  if (Failed(stream) || length < 4 || !stream.CountFits(length - 4, 1)) {
    FailFormat(stream, "vertex data of %d bytes runs past the end of the data", length);
    return false;
  }
  ranges.vertexEnd = ranges.vertexStart + length;
  if (!fullMode) {
    // The faces had to be read even in this mode, because the section and selection checks need
    // them. Any old clip flags stay with the level for the later read of its vertices.
    polygons.SetFaces(nullptr);
    // Moves past the vertex data, so that whatever follows this level in the stream is read from
    // the right place.
    stream.SeekG(ranges.vertexEnd);
    return true;
  }
  stream.PreRead(length - 4);
  if (!binarized::ReadVertexData(stream, *this, VertexCount(), OldClipFlags())) return false;
  // The vertex data must use up exactly the stated length; otherwise the next level would start at
  // the wrong byte.
  if (static_cast<int64_t>(in.Tell()) != ranges.vertexEnd) {
    FailFormat(stream, "vertex data ends at %d, not at %d", static_cast<int32_t>(in.Tell()), ranges.vertexEnd);
    return false;
  }
  SetOldClipFlags(nullptr);
  // Needs the hints, the special value, the faces and the vertex flags in place, so it comes last
  // of the steps that use them.
  ClearLoadedClipBits(*this);
  if (VertexCount() == 0) ReleaseData();
  return true;
}

// The stream must stand at the face count, where ranges.faceStart pointed. Faces already present
// are kept and the stream is not read. Indices are checked again, sections are not.
bool Shape::LoadFaces(SerializeBinStream& stream) {
  if (Faces() != nullptr) return true;
  return TransferFaceBlock(stream, *this);
}

// Only pointToVertex is examined, and both maps go together. {0, 1, 2} is dropped in either mode;
// {0, 2, 1} survives only with keepWhenNotIdentity. If pointToVertex is empty, vertexToPoint is
// left as it is.
void Shape::DropIdentityPointMaps(bool keepWhenNotIdentity) {
  if (pointToVertex.Empty()) return;
  bool identity = true;
  for (int32_t i = 0; i < pointToVertex.Size() && identity; ++i) identity = pointToVertex[i] == i;
  if (keepWhenNotIdentity && !identity) return;
  pointToVertex.Clear();
  vertexToPoint.Clear();
}

// Takes ownership of the source. A level without vertices has nothing to load later, so it keeps
// none and any earlier one is dropped too.
void Shape::SetLoadSource(std::unique_ptr<ShapeLoadSource> source) {
  if (VertexCount() == 0) {
    DropLoadSource();
    return;
  }
  loadSource = std::move(source);
}

void Shape::DropLoadSource() {
  loadSource.reset();
  // Without a source UnloadGeometry returns early, so there is nothing left for the lock count to
  // hold.
  geometryLockCount.store(0, std::memory_order_release);
}

// No source means the geometry is permanent, which counts as success. The reference is updated
// only when this call did the loading; if vertices and faces are already there, it is left alone.
bool Shape::LoadGeometry(ShapeRef* reference) {
  if (!loadSource) return true;
  if (IsGeometryLoaded() && Faces() != nullptr) return true;
  if (!loadSource->LoadGeometry(*this)) return false;
  if (reference != nullptr) {
    // Keeps the lock count above zero for as long as the reference works from the geometry.
    geometryLockCount.fetch_add(1, std::memory_order_acq_rel);
    reference->UpdateFromGeometry(*this);
    geometryLockCount.fetch_sub(1, std::memory_order_acq_rel);
  }
  return true;
}

bool Shape::RequestGeometry() {
  if (!loadSource) {
    LstF("Cannot request geometry - no source (%d vertices, %d loaded)", VertexCount(), VertexCount());
    ErrF("Cannot request geometry");
    // Gives the same answer as LoadGeometry does without a source, after logging the call.
    return true;
  }
  return loadSource->RequestGeometry(*this);
}

void Shape::MakeGeometryPermanent(ShapeRef* reference) {
  if (!loadSource) return;
  // Must come before the source is dropped, since loading goes through it. Afterwards
  // UnloadGeometry has no effect on this level.
  LoadGeometry(reference);
  DropLoadSource();
}

void Shape::UnloadGeometry() {
  if (!CanReleaseGeometry() || !loadSource) return;
  ClearPhysicsGeometries();
  // The count is carried across the release, because an unloaded level still reports its vertices
  // and LoadFaces checks indices against it.
  const int32_t count = VertexCount();
  ReleaseData();
  SetVertexCount(count);
  polygons.SetFaces(nullptr);
}

// Negates x and z and leaves y, so (1, 2, 3) becomes (-1, 2, -3). That is a half turn about the y
// axis, not a reflection.
void Shape::Mirror() {
  if (VertexTableData* const data = Data()) binarized::MirrorVertexData(*data, true);
  Vector3 minimum = BoxMinimum();
  Vector3 maximum = BoxMaximum();
  // Negation swaps which corner is the lower: x from -1 to 4 becomes -4 to 1. The corners
  // therefore have to be handled as a pair.
  MirrorBox(minimum, maximum);
  SetBox(minimum, maximum);
  const Vector3 center = SphereCenter();
  SetSphere({-center.x, center.y, -center.z}, SphereRadius());
  // Turns the three axes as well as the position, so that a proxy changes direction along with its
  // place.
  const auto turn = [](Matrix4& m) {
    for (int column = 0; column < 3; ++column) {
      Vector3 axis = m.orientation.Column(column);
      axis.x = -axis.x;
      axis.z = -axis.z;
      m.orientation.SetColumn(column, axis);
    }
    m.position.x = -m.position.x;
    m.position.z = -m.position.z;
  };
  for (const Ref<ProxyObject>& proxy : proxies) {
    turn(proxy->transform);
    turn(proxy->invTransform);
  }
  for (AnimationPhase& phase : phases) {
    for (Vector3& point : phase.points) {
      point.x = -point.x;
      point.z = -point.z;
    }
  }
  // A turn about the origin leaves a plane's distance from it unchanged, so the normal is all that
  // has to follow.
  for (FacePlane& plane : facePlanes) {
    plane.normal.x = -plane.normal.x;
    plane.normal.z = -plane.normal.z;
  }
}
