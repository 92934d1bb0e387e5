// Shape::LoadLevelSource: one level block of a source model ("P3DM",
// "SP3X" or "SP3D") into an empty level.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "banks/streams/input_stream.h"
#include "core/diagnostics.h"
#include "core/strings/c_string.h"
#include "models/lod_shape.h"
#include "models/model_engine_link.h"
#include "models/shape.h"
#include "models/source/source_level.h"
#include "models/source/source_level_context.h"
#include "models/source/texture_names.h"

namespace source_level {

// Turns one level block into a vertex table, a face store and their per-face properties. The whole
// block of points, normals and faces is read before the first vertex is made, because texture
// coordinates are stored relative to the range of all faces. LevelReader keeps the file's arrays,
// while the LevelReadContext carries the file faces and the offsets of the stored ones on to
// ReadLevelTags. A refused level returns -1, and a block that ends before its resolution returns
// 0.
int32_t StoredPosition(int32_t vertexCount, int32_t k) {
  // Corners A B C are stored as B A C, which reverses the winding.
  if (vertexCount == 3) return k < 2 ? 1 - k : k;
  // Corners A B C D are stored as B A D C, again the reverse winding.
  if (vertexCount == 4) return k ^ 1;
  return vertexCount - 1 - k;
}

void SetFaceVertex(Shape& level, int32_t offset, int32_t position, uint16_t vertex) {
  // Two bytes precede the indices of a face, and each index takes two: position 3 of a face at
  // offset 100 lies at byte 108.
  std::memcpy(level.Faces()->bytes.Data() + offset + 2 + 2 * position, &vertex, sizeof vertex);
}

void SetVertexPoint(Shape& level, int32_t vertex, int32_t point) { level.SetVertexPoint(vertex, point); }

}  // namespace source_level

namespace level_reader {

using source_level::FileFace;
using source_level::FileVertex;
using source_level::LevelReadContext;

// SP3D has no flags on points or faces. SP3X adds them and, like SP3D, starts each face with a
// 32-byte texture name. P3DM ends each face with zero-terminated texture and material names
// instead.
enum class Layout { P3DM, SP3X, SP3D };

// ReadFace clears these bits; the mask tested in BuildFace is their exact complement.
constexpr uint32_t kInvalidFaceFlags = 0xC00C40u;
constexpr float kFacePositionTolerance = 0.0001f;
constexpr float kFaceNormalTolerance = 0.01f;

struct Header {
  Layout layout = Layout::P3DM;
  int32_t pointCount = 0;
  int32_t normalCount = 0;
  int32_t faceCount = 0;
};

// The defaults are what SP3D points keep, since that layout stores no point flags.
struct PointRecord {
  Vector3 position;
  uint32_t clip = 0x3F;
  bool hidden = false;
};

// Returns false so that a caller can warn and refuse in one statement.
bool Failed(Shape& level) {
  level.hasLoadWarnings = true;
  return false;
}

// The "Bad object." refusal; the level's cached collision shapes go.
float RefuseBadObject(Shape& level) {
  WarningMessageF("Bad object.");
  level.SetPhysicsGeometries(nullptr, 0);
  level.hasLoadWarnings = true;
  return -1.0f;
}

// Reads a single level and is then discarded. It only borrows the level, stream and context, which
// must outlive it.
class LevelReader {
 public:
  LevelReader(Shape& level, QIStream& in, LevelReadContext& context) : level_(level), in_(in), context_(context) {}

  float Read();

 private:
  // Reads exactly n bytes; when fewer are left the read is marked short.
  void Take(void* out, size_t n) {
    // The mark is never cleared, so a run of reads can be checked once at its end with
    // StreamFailed.
    if (!ReadBytes(in_, out, n)) short_ = true;
  }
  int32_t TakeInt() {
    int32_t value;
    Take(&value, sizeof value);
    return value;
  }
  bool StreamFailed() const { return short_ || in_.IsFail(); }

  bool ReadHeader(Header& header);
  bool CountsFit(const Header& header);
  void ReadPoints(const Header& header);
  void ReadNormals(const Header& header);
  bool ReadFaces(const Header& header);
  bool ReadFace(const Header& header, FileFace& face);
  void CheckTextureCoordinates(FileFace& face);
  void SetTextureRange();
  bool BuildFaces();
  bool BuildFace(int32_t fileIndex);
  Texture* FaceTexture(const FileFace& face);
  uint32_t GatherSpecialFlags(const FileFace& face, Texture* texture, TexMaterial* material, bool anyHalfPlane,
                              bool allHidden, uint32_t translated) const;
  void ExpandMultiPassMaterials();
  bool AddUnusedPoints();
  void FinishVertexTable();
  bool TooManyVertices();

  Shape& level_;
  QIStream& in_;
  LevelReadContext& context_;
  std::vector<PointRecord> points_;
  // BuildFace repairs broken normals in this array, so later faces using the same normal get the
  // repaired one.
  AutoArray<Vector3> normals_;
  UVPair uvScale_;
  // Holds null for a name that gave no texture, so each name is resolved only once.
  std::map<std::string, Ref<Texture>> texturesByName_;
  uint32_t orSpecial_ = 0;
  // Starts with all bits set, the neutral value for the AND over the faces, and stays so when
  // there are none.
  uint32_t andSpecial_ = ~0u;
  bool short_ = false;
};

bool LevelReader::ReadHeader(Header& header) {
  const uint64_t start = in_.Tell();
  char bytes[28] = {};
  // 16 bytes are the whole SP3D header and the part the two longer headers share in length, so the
  // magic can be tested before more is read.
  Take(bytes, 16);
  const bool p3dm = std::memcmp(bytes, "P3DM", 4) == 0;
  if (!StreamFailed() && (p3dm || std::memcmp(bytes, "SP3X", 4) == 0)) {
    Take(bytes + 16, 12);
    if (StreamFailed()) {
      RefuseBadObject(level_);
      return false;
    }
    int32_t fields[6];
    std::memcpy(fields, bytes + 4, sizeof fields);
    header.layout = p3dm ? Layout::P3DM : Layout::SP3X;
    const int32_t headerSize = fields[0];
    const int32_t version = fields[1];
    header.pointCount = fields[2];
    header.normalCount = fields[3];
    header.faceCount = fields[4];
    // Another version is only reported, and reading goes on with the same layout.
    if (p3dm && version != 0x100) {
      LstF("Unsupported version %x", static_cast<unsigned>(version));
      level_.hasLoadWarnings = true;
    }
    // 28 bytes have already been read, so a smaller size would seek backwards. The size counts
    // from the start of the block: 32 skips 4 further bytes.
    if (headerSize < 28 || static_cast<uint64_t>(headerSize) > in_.GetDataSize() - start) {
      RefuseBadObject(level_);
      return false;
    }
    in_.Seek(start + static_cast<uint64_t>(headerSize));
    return true;
  }
  if (!StreamFailed() && std::memcmp(bytes, "SP3D", 4) == 0) {
    header.layout = Layout::SP3D;
    std::memcpy(&header.pointCount, bytes + 4, 4);
    std::memcpy(&header.normalCount, bytes + 8, 4);
    std::memcpy(&header.faceCount, bytes + 12, 4);
    return true;
  }
  char magic[5] = {};
  std::memcpy(magic, bytes, 4);
  // Keeps the message printable. A block of fewer than 16 bytes also ends up here.
  for (char& c : magic) {
    if (c != 0 && (c < 0x20 || c > 0x7E)) c = '?';
  }
  WarningMessageF("Bad file format (%s).", magic);
  return Failed(level_);
}

// Counts are checked against the bytes left before anything is sized by
// them, so a corrupt header cannot ask for more memory than the file holds.
bool LevelReader::CountsFit(const Header& header) {
  // Negative counts must go first, because the sum is compared as an unsigned number below.
  if (header.pointCount < 0 || header.normalCount < 0 || header.faceCount < 0) return false;
  const int64_t pointBytes = header.layout == Layout::SP3D ? 12 : 16;
  // The smallest size of a face: a 4-byte count, four corners of 16 bytes and 4 bytes of flags
  // make 72. P3DM adds two empty names of one byte each (74), SP3X a 32-byte name (104), and SP3D
  // has the name but no flags (100).
  const int64_t faceBytes = header.layout == Layout::P3DM ? 74 : (header.layout == Layout::SP3X ? 104 : 100);
  // Computed in 64 bits, where the largest 32-bit counts cannot overflow.
  const int64_t needed = pointBytes * header.pointCount + 12 * int64_t{header.normalCount} +
                         faceBytes * header.faceCount;
  const uint64_t position = in_.Tell();
  const uint64_t size = in_.GetDataSize();
  // The position is compared first, so that the subtraction cannot wrap around.
  return position <= size && static_cast<uint64_t>(needed) <= size - position;
}

void LevelReader::ReadPoints(const Header& header) {
  points_.resize(static_cast<size_t>(header.pointCount));
  for (int32_t i = 0; i < header.pointCount && !StreamFailed(); ++i) {
    float xyz[3];
    Take(xyz, sizeof xyz);
    PointRecord& point = points_[static_cast<size_t>(i)];
    point.position = Vector3(xyz[0], xyz[1], xyz[2]);
    // Negating both x and z is a half turn about the y axis, so the winding of the faces does not
    // change. ReadNormals does the same to keep the normals in step.
    if (context_.mirror) {
      point.position.x = -point.position.x;
      point.position.z = -point.position.z;
    }
    if (header.layout == Layout::SP3D) continue;
    uint32_t flags = static_cast<uint32_t>(TakeInt());
    if (flags & kInvalidPointFlags) {
      if (context_.TakeMessage()) {
        LstF("Point %d: Invalid point flags %x.", i, flags);
        level_.hasLoadWarnings = true;
      }
      // One invalid bit discards the whole word, the hidden mark included, whether or not a
      // message was due.
      flags = 0;
    }
    point.clip = PointClipFlags(flags);
    point.hidden = (flags & kHiddenPointFlag) != 0;
  }
}

void LevelReader::ReadNormals(const Header& header) {
  normals_.Resize(header.normalCount);
  for (int32_t i = 0; i < header.normalCount && !StreamFailed(); ++i) {
    float xyz[3];
    Take(xyz, sizeof xyz);
    Vector3 normal(xyz[0], xyz[1], xyz[2]);
    if (context_.mirror) {
      normal.x = -normal.x;
      normal.z = -normal.z;
    }
    // The stored normal is still read, so the stream stays in step with the file.
    if (context_.kind & source_level::kKindFlatNormals) normal = Vector3(0.0f, 1.0f, 0.0f);
    normals_[i] = normal;
  }
}


// Lower case makes names that differ only in case share one entry in texturesByName_.
RString LowerName(RString name) {
  name.Lower();
  return name;
}

bool LevelReader::ReadFace(const Header& header, FileFace& face) {
  if (header.layout != Layout::P3DM) {
    // The extra byte stays zero, which terminates a name that fills all 32.
    char name[33] = {};
    Take(name, 32);
    face.texture = LowerName(RString(name));
  }
  face.vertexCount = TakeInt();
  // The file holds four corner slots even for a triangle; only the first vertexCount of them are
  // checked and used.
  for (FileVertex& vertex : face.vertices) {
    vertex.point = TakeInt();
    vertex.normal = TakeInt();
    Take(&vertex.u, 4);
    Take(&vertex.v, 4);
  }
  if (header.layout != Layout::SP3D) face.flags = static_cast<uint32_t>(TakeInt());
  if (header.layout == Layout::P3DM) {
    bool complete = true;
    face.texture = LowerName(ReadAsciiz(in_, &complete));
    // A texture name without its terminator means the data has run out, so the material is not
    // attempted.
    if (complete) face.material = LowerName(ReadAsciiz(in_, &complete));
    if (!complete) short_ = true;
  }
  if (StreamFailed()) return false;
  // Indices outside the arrays would be followed blindly by every later
  // step, so such a face refuses the level.
  if (face.vertexCount < 1 || face.vertexCount > 4) return false;
  for (int32_t k = 0; k < face.vertexCount; ++k) {
    const FileVertex& vertex = face.vertices[k];
    if (vertex.point < 0 || vertex.point >= header.pointCount) return false;
    if (vertex.normal < 0 || vertex.normal >= header.normalCount) return false;
  }
  if (face.flags & kInvalidFaceFlags) {
    face.flags &= ~kInvalidFaceFlags;
    if (context_.TakeMessage()) level_.hasLoadWarnings = true;
  }
  CheckTextureCoordinates(face);
  return true;
}

// Keeps extreme values out of the range that SetTextureRange computes. A u of 250 is kept with a
// warning; 100000 or a non-finite value sets both u and v of that corner to 0.
void LevelReader::CheckTextureCoordinates(FileFace& face) {
  bool repaired = false;
  for (int32_t k = 0; k < face.vertexCount; ++k) {
    FileVertex& vertex = face.vertices[k];
    if (context_.kind & source_level::kKindNoTextureCoordinates) vertex.u = vertex.v = 0.0f;
    const bool unusable = !std::isfinite(vertex.u) || !std::isfinite(vertex.v) ||
                          std::fabs(vertex.u) >= 100000.0f || std::fabs(vertex.v) >= 100000.0f;
    if (unusable) {
      vertex.u = vertex.v = 0.0f;
      repaired = true;
    } else if (std::fabs(vertex.u) > 100.0f || std::fabs(vertex.v) > 100.0f) {
      level_.hasLoadWarnings = true;
    }
  }
  if (repaired && context_.TakeMessage()) level_.hasLoadWarnings = true;
}

bool LevelReader::ReadFaces(const Header& header) {
  context_.fileFaces.reserve(static_cast<size_t>(header.faceCount));
  for (int32_t i = 0; i < header.faceCount; ++i) {
    FileFace face;
    if (!ReadFace(header, face)) return false;
    context_.fileFaces.push_back(std::move(face));
  }
  return true;
}

void LevelReader::SetTextureRange() {
  // The range starts inverted, so the first corner sets both ends.
  UVPair minimum{1e30f, 1e30f};
  UVPair maximum{-1e30f, -1e30f};
  for (const FileFace& face : context_.fileFaces) {
    for (int32_t k = 0; k < face.vertexCount; ++k) {
      minimum.u = std::min(minimum.u, face.vertices[k].u);
      minimum.v = std::min(minimum.v, face.vertices[k].v);
      maximum.u = std::max(maximum.u, face.vertices[k].u);
      maximum.v = std::max(maximum.v, face.vertices[k].v);
    }
  }
  // Still inverted only when there are no faces; 0 to 1 is used then.
  if (!(minimum.u <= maximum.u)) minimum.u = 0.0f, maximum.u = 1.0f;
  if (!(minimum.v <= maximum.v)) minimum.v = 0.0f, maximum.v = 1.0f;
  // BuildFaces and AddUnusedPoints pass this scale with each vertex, so it must be set before
  // either runs.
  uvScale_ = level_.Data()->uv0.InitRange(minimum, maximum);
}

// A named texture is listed in the level once per name. A face with a material but no texture gets
// null, and a face with neither gets the engine's default texture.
Texture* LevelReader::FaceTexture(const FileFace& face) {
  if (!face.texture.IsEmpty()) {
    const std::string name = face.texture.CStr();
    auto found = texturesByName_.find(name);
    if (found == texturesByName_.end()) {
      const SourceTextureRef reference(name.c_str());
      found = texturesByName_.emplace(name, reference.texture).first;
      if (reference.texture) level_.textures.Add(reference.texture);
    }
    return found->second.Get();
  }
  if (!face.material.IsEmpty()) return nullptr;
  const Ref<Texture> fallback = GetModelEngineLink().DefaultTexture();
  if (!fallback) return nullptr;
  // The default may already be listed, from an earlier face or under its own name, so the list is
  // searched before adding it.
  bool listed = false;
  for (const Ref<Texture>& texture : level_.textures) listed = listed || texture == fallback;
  if (!listed) level_.textures.Add(fallback);
  return fallback.Get();
}

bool EndsWithCaseless(const std::string& text, size_t end, const char* suffix) {
  const size_t n = std::strlen(suffix);
  // The suffix is compared just before end, not at the end of the text: in "sky_co.paa" the dot is
  // at 6, so "_co" is matched from 3. The length test stops the start from falling before the
  // text.
  return end >= n && StrNICmp(text.c_str() + end - n, suffix, static_cast<int>(n)) == 0;
}

// A ".paa" texture that is not a colour map ("_co") and not in a "\000"
// folder keeps its faces in file order.
bool KeepsInputOrder(const Texture& texture) {
  const std::string name = texture.GetName().CStr();
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || StrICmp(name.c_str() + dot, ".paa") != 0) return false;
  if (EndsWithCaseless(name, dot, "_co")) return false;
  return name.find("\\000") == std::string::npos;
}

uint32_t LevelReader::GatherSpecialFlags(const FileFace& face, Texture* texture, TexMaterial* material,
                                         bool anyHalfPlane, bool allHidden, uint32_t translated) const {
  uint32_t special = translated;
  if (anyHalfPlane) special |= 0x12;
  // An alpha-shader material decides alone; the texture's own marks are looked at only without
  // one.
  if (material != nullptr && material->IsAlphaShader()) {
    special |= 0x200;
  } else if (texture != nullptr) {
    // Two bits at once: 0x100, and the 0x20000 that KeepsInputOrder also leads to.
    if (texture->HasAlpha()) special |= 0x20100;
    if (texture->IsTransparent()) special |= 0x200;
    if (texture->AnimatedParent() != nullptr) special |= 0x10000;
    if (KeepsInputOrder(*texture)) special |= 0x20000;
  }
  special |= face_flags::ThroughLitMark(material);
  if (allHidden) special |= 0x400000;
  if (context_.kind & source_level::kKindNoTextureCoordinates) special = (special & ~0xC000u) | 0x2000;
  (void)face;
  return special;
}

bool LevelReader::TooManyVertices() {
  WarningMessageF("Error: %s: Too many vertices", context_.modelName);
  return Failed(level_);
}

// Makes one stored face from one file face: merges its corners into the vertex table, then adds
// properties, offset and source index. Returns false only when the vertex limit is reached.
bool LevelReader::BuildFace(int32_t fileIndex) {
  FileFace& face = context_.fileFaces[static_cast<size_t>(fileIndex)];
  Texture* const texture = FaceTexture(face);

  uint32_t clipAddition = 0;
  uint32_t translated = 0;
  if (face.flags & 0xFF3FF3BFu) {
    // The lowest of these three bits wins. The values sit in bits 20 to 27 of the clip word: 200,
    // 201 and 203.
    if (face.flags & 0x1u) {
      clipAddition = 0xC800000;
    } else if (face.flags & 0x2u) {
      clipAddition = 0xC900000;
    } else if (face.flags & 0x4u) {
      clipAddition = 0xCB00000;
    }
    // A number in the top seven bits of the flags replaces the choice above: 0x0A000000 >> 25 is
    // 5, giving 0x500000.
    if (face.flags >> 25) clipAddition = (face.flags >> 25) << 20;
    if (face.flags & 0x8u) translated |= 0x40;
    if (face.flags & 0x10u) translated |= 0x20;
    // Bits 8 and 9 move to bits 26 and 27, the ones FinishVertexTable keeps when all faces have
    // them.
    translated |= ((face.flags >> 8) & 3u) << 26;
  }

  uint16_t indices[4];
  uint32_t smallestUserValue = ~0u;
  bool anyHalfPlane = false;
  bool allHidden = true;
  bool normalRepaired = false;
  for (int32_t k = 0; k < face.vertexCount; ++k) {
    const FileVertex& slot = face.vertices[k];
    const PointRecord& point = points_[static_cast<size_t>(slot.point)];
    uint32_t clip = point.clip;
    if (clipAddition != 0) {
      const uint32_t existing = clip & 0xFF00000u;
      if (existing != 0) {
        // The face's value replaces the point's, but a point value of 200 adds 20 to it and 201
        // adds 40: a point with 200 in a face with 203 ends at 223.
        uint32_t replacement = clipAddition;
        if (existing == 0xC800000u) {
          replacement += 20u << 20;
        } else if (existing == 0xC900000u) {
          replacement += 40u << 20;
        }
        clip = (clip & ~0xFF00000u) | (replacement & 0xFF00000u);
      } else {
        clip |= clipAddition;
      }
    }
    // Bit 0x2 goes when exactly one of 0x4000 and 0x8000 is set; with both or neither it stays.
    if ((clip & 0xC000u) == 0x4000u || (clip & 0xC000u) == 0x8000u) clip &= ~0x2u;
    smallestUserValue = std::min(smallestUserValue, (clip >> 20) & 0xFFu);
    // One such corner is enough to mark the face, while the hidden mark needs all of them.
    anyHalfPlane = anyHalfPlane || (clip & 0xF00u) == 0x100u;
    allHidden = allHidden && point.hidden;

    Vector3& normal = normals_[slot.normal];
    const bool broken = !std::isfinite(normal.x) || !std::isfinite(normal.y) || !std::isfinite(normal.z) ||
                        std::fabs(normal.x) >= 1.5f || std::fabs(normal.y) >= 1.5f || std::fabs(normal.z) >= 1.5f;
    if (broken) {
      normal = Vector3(0.0f, 1.0f, 0.0f);
      normalRepaired = true;
    } else if (normal.SquaredSize() < 0.0100000007f) {
      normalRepaired = true;
    }

    const int32_t index = level_.AddVertexMerged(point.position, normal, clip, uvScale_, slot.u, slot.v,
                                                 &level_.vertexToPoint, slot.point, kFacePositionTolerance,
                                                 kFaceNormalTolerance, nullptr, {});
    // Indices are narrowed to 16 bits below, and 0xFFFF in pointToVertex means that a point has no
    // vertex, so the limit is tested first.
    if (index >= source_level::kMaxVertices) return TooManyVertices();
    source_level::SetVertexPoint(level_, index, slot.point);
    // A point split into several vertices keeps the last one here. The entry also tells
    // AddUnusedPoints that the point is in use.
    level_.pointToVertex[slot.point] = static_cast<uint16_t>(index);
    indices[k] = static_cast<uint16_t>(index);
  }
  if (normalRepaired && context_.TakeMessage()) level_.hasLoadWarnings = true;
  // Warns when all corners carry a nonzero value in bits 20 to 27; a single corner with 0 is
  // enough to avoid it.
  if (face.vertexCount == 0 || smallestUserValue != 0) level_.hasLoadWarnings = true;

  uint16_t stored[4];
  for (int32_t k = 0; k < face.vertexCount; ++k) stored[source_level::StoredPosition(face.vertexCount, k)] = indices[k];

  Ref<TexMaterial> material;
  if (!face.material.IsEmpty()) material = GetMaterialBank().Request(face.material.CStr());

  PolyProperties properties;
  properties.texture = texture;
  properties.material = material;
  properties.special = GatherSpecialFlags(face, texture, material.Get(), anyHalfPlane, allHidden, translated);
  orSpecial_ |= properties.special;
  andSpecial_ &= properties.special;
  // Properties, offset and source index are added together, so one stored face has the same index
  // in all three arrays. ExpandMultiPassMaterials relies on this.
  level_.faceProperties.Add(properties);
  const int32_t offset = level_.Faces()->AddFace(stored, static_cast<int16_t>(face.vertexCount));
  context_.storedFaceOffsets.push_back(offset);
  context_.storedFaceSources.push_back(fileIndex);
  return true;
}

bool LevelReader::BuildFaces() {
  for (int32_t i = 0; i < static_cast<int32_t>(context_.fileFaces.size()); ++i) {
    if (!BuildFace(i)) return false;
  }
  return true;
}

// Gives a face one more stored copy for each further pass of its material, with the same vertices
// and that pass as its material.
void LevelReader::ExpandMultiPassMaterials() {
  // A chain that returns to an earlier pass is cut there.
  constexpr int32_t kMaxPasses = 16;
  // Fixed before the loop, so the copies appended below are not expanded in turn.
  const int32_t storedCount = static_cast<int32_t>(context_.storedFaceOffsets.size());
  for (int32_t face = 0; face < storedCount; ++face) {
    // Taken by value, because the Add calls below may move the array. It also holds the reference
    // that keeps the first pass alive.
    const PolyProperties base = level_.faceProperties[face];
    TexMaterial* pass = base.material.Get();
    if (pass == nullptr) continue;
    pass->Load();
    int32_t passes = 1;
    TexMaterial* last = pass;
    while (pass->nextPass && passes < kMaxPasses) {
      pass = pass->nextPass.Get();
      pass->Load();
      ++passes;
      last = pass;
      PolyProperties copy = base;
      copy.material = pass;
      // The through-lit mark belongs to each pass and is worked out anew; the other flags come
      // from the first one.
      copy.special = (base.special & ~face_flags::kThroughLit) | face_flags::ThroughLitMark(pass);
      const int32_t offset = context_.storedFaceOffsets[static_cast<size_t>(face)];
      FaceData& faces = *level_.Faces();
      const int16_t n = faces.VertexCountAt(offset);
      // The indices are copied out first, because AddFace appends to the very store they are read
      // from.
      uint16_t vertices[4];
      for (int16_t k = 0; k < n; ++k) vertices[k] = faces.VertexAt(offset, k);
      level_.faceProperties.Add(copy);
      context_.storedFaceOffsets.push_back(faces.AddFace(vertices, n));
      // The copy points back to the same file face as its original.
      context_.storedFaceSources.push_back(context_.storedFaceSources[static_cast<size_t>(face)]);
    }
    // Two passes are accepted silently; a third one logs the name of the last material in the
    // chain.
    if (passes > 2) {
      LstF("More than 2-pass material used - %s (%d passes)", last->GetName().CStr(), passes);
      level_.hasLoadWarnings = true;
    }
  }
}

// Points that no face uses get a vertex too, with a zero normal and zero texture coordinates, so
// that every file point leads to a vertex afterwards.
bool LevelReader::AddUnusedPoints() {
  for (int32_t p = 0; p < static_cast<int32_t>(points_.size()); ++p) {
    if (level_.pointToVertex[p] != 0xFFFF) continue;
    const PointRecord& point = points_[static_cast<size_t>(p)];
    const int32_t index = level_.AddVertexMerged(point.position, Vector3(0.0f, 0.0f, 0.0f), point.clip, uvScale_,
                                                 0.0f, 0.0f, &level_.vertexToPoint, p, kFacePositionTolerance,
                                                 kFaceNormalTolerance, nullptr, {});
    if (index >= source_level::kMaxVertices) return TooManyVertices();
    source_level::SetVertexPoint(level_, index, p);
    level_.pointToVertex[p] = static_cast<uint16_t>(index);
  }
  return true;
}

void LevelReader::FinishVertexTable() {
  level_.vertexToPoint.Resize(level_.VertexCount());
  level_.UpdateHints();
  // These bits are set when at least one face has them, the ones below only when all do. Faces
  // with 0x220 and 0x20 give 0x200 here and 0x20 below.
  level_.special = orSpecial_ & 0x10302u;
  // Without faces andSpecial_ still has all bits set and would mark an empty level.
  if (level_.FaceCount() > 0) level_.special |= andSpecial_ & 0xC000020u;
}

// Runs the steps in file order. Tags come after the vertices and faces are built, and the
// resolution is the last thing read.
float LevelReader::Read() {
  level_.hasLoadWarnings = false;
  level_.polygons = PolygonStore();
  Header header;
  if (!ReadHeader(header)) return -1.0f;
  if (!CountsFit(header)) return RefuseBadObject(level_);
  if (header.faceCount > 0) level_.polygons.Reset(header.faceCount, true);
  level_.ReleaseData();
  level_.EnsureData();
  level_.faceProperties.Clear();
  level_.textures.Clear();
  level_.vertexToPoint.Clear();
  level_.pointToVertex.Resize(header.pointCount);
  // Must be done before BuildFaces, since AddUnusedPoints later treats an entry still at 0xFFFF as
  // an unused point.
  for (uint16_t& entry : level_.pointToVertex) entry = 0xFFFF;
  context_.pointCount = header.pointCount;

  ReadPoints(header);
  ReadNormals(header);
  // The point and normal loops stop quietly on a short read, so this one test covers both.
  if (StreamFailed() || !ReadFaces(header)) return RefuseBadObject(level_);
  SetTextureRange();
  // Too many vertices has already been reported by then, so -1 is returned without the "Bad
  // object." message.
  if (!BuildFaces()) return -1.0f;
  ExpandMultiPassMaterials();
  if (!AddUnusedPoints()) return -1.0f;
  FinishVertexTable();

  level_.RecalculateFacePlanes(true);
  level_.RecalculateBounds();
  level_.ComputeColors();

  char tagg[4] = {};
  Take(tagg, sizeof tagg);
  if (StreamFailed()) {
    WarningMessageF("Error loading tag");
    level_.hasLoadWarnings = true;
    return -1.0f;
  }
  if (std::memcmp(tagg, "TAGG", 4) != 0) {
    WarningMessageF("Bad format");
    level_.hasLoadWarnings = true;
    return -1.0f;
  }
  if (!source_level::ReadLevelTags(in_, context_)) return -1.0f;

  if (!level_.phases.Empty()) {
    const RString& keyframe = level_.GetPropertyValue("keyframe");
    // A missing, empty or non-numeric property reads as 0 and warns; the level still loads.
    if (std::atoi(keyframe.CStr()) == 0) {
      LstF("Key frame animation, no 'keyframe' property");
      level_.hasLoadWarnings = true;
    }
  }
  if (context_.kind == 0) level_.SortVertices();
  level_.vertexToPoint.Resize(level_.VertexCount());
  level_.Compact();

  float resolution = 0.0f;
  const uint64_t position = in_.Tell();
  // Fewer than four bytes left means no resolution was stored, which gives 0 and is not an error.
  if (position > in_.GetDataSize() || in_.GetDataSize() - position < sizeof resolution) return 0.0f;
  Take(&resolution, sizeof resolution);
  return StreamFailed() ? 0.0f : resolution;
}

}  // namespace level_reader

float Shape::LoadLevelSource(QIStream& in, bool mirror, int32_t version, int32_t kind, AutoArray<float>& masses,
                             const LODShape* model, int32_t levelIndex) {
  (void)levelIndex;
  // The context lives for this one call. Without a model, messages carry an empty name.
  source_level::LevelReadContext context(*this, model != nullptr ? model->name.CStr() : "", mirror, version, kind,
                                         masses);
  return level_reader::LevelReader(*this, in, context).Read();
}
