// The tagged section of a source level: named selections, point masses,
// keyframe phases, the second texture-coordinate set, properties and
// material colours. Every tag is read within the size its header declares,
// and the stream always continues at the tag's end, so a tag that does not
// fit its own layout never desynchronises the rest of the level.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "core/diagnostics.h"
#include "core/strings/c_string.h"
#include "models/shape.h"
#include "models/source/source_level.h"
#include "models/source/source_level_context.h"
#include "models/vertex_encodings.h"

namespace level_tags {

using source_level::LevelReadContext;

// The data of one tag, read field by field; reading past its end gives
// zeros and marks the cursor short.
class TagData {
 public:
  explicit TagData(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

  size_t Size() const { return bytes_.size(); }
  bool Short() const { return short_; }
  void Take(void* out, size_t n) {
    // at_ never passes the size, so the subtraction cannot wrap. If 2 bytes are left and 4 are
    // asked for, the result is zero, not a partial value, and the cursor moves to the end.
    if (n > bytes_.size() - at_) {
      std::memset(out, 0, n);
      short_ = true;
      at_ = bytes_.size();
      return;
    }
    std::memcpy(out, bytes_.data() + at_, n);
    at_ += n;
  }
  int32_t Int() {
    int32_t value;
    Take(&value, 4);
    return value;
  }
  uint32_t Unsigned() { return static_cast<uint32_t>(Int()); }
  float Float() {
    float value;
    Take(&value, 4);
    return value;
  }
  const uint8_t* Bytes() const { return bytes_.data(); }
  // A zero-terminated text in a fixed field of n bytes.
  std::string Field(size_t n) {
    // The extra byte stays zero, so a text that fills its whole field still ends. The cursor moves
    // by n however short the text is.
    std::vector<char> field(n + 1, 0);
    Take(field.data(), n);
    return std::string(field.data());
  }

 private:
  std::vector<uint8_t> bytes_;
  size_t at_ = 0;
  bool short_ = false;
};

// Only A to Z change, whatever the locale; other bytes pass through.
std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

void AddProperty(Shape& level, const std::string& name, const std::string& value) {
  ShapeProperty property;
  InternString(property.name, name.c_str());
  InternString(property.value, value.c_str());
  level.properties.Add(std::move(property));
}

bool UsableUV(float u, float v) {
  return std::isfinite(u) && std::isfinite(v) && std::fabs(u) < 100000.0f && std::fabs(v) < 100000.0f;
}

// Holds references to the context and its level, so it must not outlive them. A tag that does not
// fit is reported through hasLoadWarnings; only the second coordinate set can make Read return
// false.
class TagReader {
 public:
  explicit TagReader(LevelReadContext& context) : context_(context), level_(context.level) {}

  bool Read(const std::string& name, TagData& data);

 private:
  void ReadSelection(const std::string& name, TagData& data);
  void ReadMass(TagData& data);
  void ReadAnimation(TagData& data);
  bool ReadSecondUVSet(TagData& data);
  void ReadMaterialColours(TagData& data);
  int32_t FileFaceCount() const { return static_cast<int32_t>(context_.fileFaces.size()); }

  LevelReadContext& context_;
  Shape& level_;
};

void TagReader::ReadSelection(const std::string& name, TagData& data) {
  // One byte for each point is followed by one for each face of the file: 100 points and 60 faces
  // need exactly 160 bytes. The sum is made in 64 bits so it cannot overflow.
  const int64_t expected = int64_t{context_.pointCount} + FileFaceCount();
  if (static_cast<int64_t>(data.Size()) != expected) {
    level_.hasLoadWarnings = true;
    LstF("Invalid named selection %s", name.c_str());
    return;
  }
  // Selections with these names are dropped, but only after the size check, so a malformed one
  // still raises the warning.
  if (name[0] == '-' || name[0] == '.') return;
  const uint8_t* const pointBytes = data.Bytes();
  const uint8_t* const faceBytes = pointBytes + context_.pointCount;
  std::vector<WeightedIndex> vertices;
  // The tag speaks of points while the level stores vertices, so every vertex made from a selected
  // point gets that point's weight.
  for (int32_t vertex = 0; vertex < level_.VertexCount(); ++vertex) {
    const uint16_t point = vertex < level_.vertexToPoint.Size() ? level_.vertexToPoint[vertex] : 0xFFFF;
    if (point >= context_.pointCount) continue;
    const uint8_t weight = pointBytes[point];
    // The weight is negated within a byte: 1 in the file becomes 255 and 255 becomes 1, while 0
    // means not selected.
    if (weight != 0) vertices.push_back({static_cast<int16_t>(vertex), static_cast<uint8_t>(-weight)});
  }
  std::vector<int16_t> faces;
  for (size_t face = 0; face < context_.storedFaceSources.size(); ++face) {
    // The face bytes follow the file's order, so each stored face looks up its place in the file
    // first.
    if (faceBytes[context_.storedFaceSources[face]] != 0) faces.push_back(static_cast<int16_t>(face));
  }
  level_.AddNamedSel(NamedSelection(name.c_str(), vertices.data(), static_cast<int32_t>(vertices.size()),
                                    faces.data(), static_cast<int32_t>(faces.size())));
}

void TagReader::ReadMass(TagData& data) {
  // For version 0 the tag is skipped without a warning.
  if (context_.version == 0) return;
  if (static_cast<int64_t>(data.Size()) != 4 * int64_t{context_.pointCount}) {
    level_.hasLoadWarnings = true;
    return;
  }
  context_.masses.Resize(context_.pointCount);
  for (int32_t i = 0; i < context_.pointCount; ++i) context_.masses[i] = data.Float();
}

void TagReader::ReadAnimation(TagData& data) {
  // A time and three floats for each point: 10 points need 124 bytes. With the size checked here,
  // the reads below cannot run short.
  if (static_cast<int64_t>(data.Size()) != 4 + 12 * int64_t{context_.pointCount}) {
    level_.hasLoadWarnings = true;
    return;
  }
  AnimationPhase phase;
  phase.time = data.Float();
  std::vector<Vector3> points(static_cast<size_t>(context_.pointCount));
  for (Vector3& point : points) {
    point.x = data.Float();
    point.y = data.Float();
    point.z = data.Float();
    // Negating both x and z is a half turn about the y axis, not a reflection.
    if (context_.mirror) {
      point.x = -point.x;
      point.z = -point.z;
    }
  }
  phase.points.Resize(level_.VertexCount());
  for (int32_t vertex = 0; vertex < level_.VertexCount(); ++vertex) {
    const uint16_t point = vertex < level_.vertexToPoint.Size() ? level_.vertexToPoint[vertex] : 0xFFFF;
    // The phase holds one position for each vertex, not for each point. A vertex without a valid
    // point keeps its position from the level.
    phase.points[vertex] = point < points.size() ? points[point] : level_.Data()->positions[vertex];
  }
  level_.AddPhase(phase);
}

bool TagReader::ReadSecondUVSet(TagData& data) {
  // Only set 1 is stored here. Set 0 and negative numbers are passed over silently, higher ones
  // with a message.
  const int32_t set = data.Int();
  if (set > 1) LstF("Warning: Unsupported UVSet %d", set);
  if (set != 1) return true;
  const bool dropped = (context_.kind & source_level::kKindNoTextureCoordinates) != 0;
  if (dropped) {
    LstF("Warning: special LOD contains 2nd UV set.");
    level_.hasLoadWarnings = true;
  }
  if (level_.Faces() == nullptr || level_.Data() == nullptr) return true;
  FaceData& faces = *level_.Faces();
  const int32_t vertexCount = level_.VertexCount();
  // The file gives a pair for each face corner, but a vertex can hold only one. perVertex keeps
  // the last pair seen for a vertex, perFace what each corner asked for, and the second pass
  // splits vertices where the two differ.
  std::vector<UVPair> perVertex(static_cast<size_t>(vertexCount));
  std::vector<std::array<UVPair, 4>> perFace(context_.fileFaces.size());
  for (int32_t j = 0; j < FileFaceCount(); ++j) {
    const int32_t offset = context_.StoredFaceOffset(j);
    const int32_t n = faces.VertexCountAt(offset);
    bool repaired = false;
    for (int32_t k = 0; k < n; ++k) {
      UVPair pair{data.Float(), data.Float()};
      if (!UsableUV(pair.u, pair.v)) {
        pair = {0.0f, 0.0f};
        repaired = true;
      }
      // The pairs come in the file's corner order, which StoredPosition turns into the place
      // within the stored face.
      const uint16_t vertex = faces.VertexAt(offset, source_level::StoredPosition(n, k));
      perVertex[vertex] = pair;
      for (int32_t p = 0; p < n; ++p) {
        // A face that uses the same vertex twice gets the later pair at both corners.
        if (faces.VertexAt(offset, p) == vertex) perFace[static_cast<size_t>(j)][static_cast<size_t>(p)] = pair;
      }
    }
    if (repaired && context_.TakeMessage()) level_.hasLoadWarnings = true;
  }
  UVPair minimum{0.0f, 0.0f};
  UVPair maximum{0.0f, 0.0f};
  if (!perVertex.empty()) minimum = maximum = perVertex[0];
  for (const UVPair& pair : perVertex) {
    minimum.u = std::min(minimum.u, pair.u);
    minimum.v = std::min(minimum.v, pair.v);
    maximum.u = std::max(maximum.u, pair.u);
    maximum.v = std::max(maximum.v, pair.v);
  }
  VertexTableData& table = *level_.Data();
  // The range must be set before the values are appended, since they are encoded with its scale. A
  // vertex that no face uses gets the pair (0, 0).
  const UVPair scale1 = table.uv1.InitRange(minimum, maximum);
  table.uv1.Values().Clear();
  for (const UVPair& pair : perVertex) table.uv1.Append(scale1, pair.u, pair.v);
  const UVPair scale0 = table.uv0.Scale();

  for (int32_t j = 0; j < FileFaceCount(); ++j) {
    const int32_t offset = context_.StoredFaceOffset(j);
    const int32_t n = faces.VertexCountAt(offset);
    for (int32_t p = 0; p < n; ++p) {
      const uint16_t vertex = faces.VertexAt(offset, p);
      const UVPair pair = perFace[static_cast<size_t>(j)][static_cast<size_t>(p)];
      // If two faces share a vertex with u of 0.25 and then 0.75, perVertex holds 0.75. The second
      // face keeps the vertex, and the first is moved to one with 0.25.
      if (pair == perVertex[vertex]) continue;
      const VertexTableData& source = *level_.Data();
      // These values are copied out before the call below, because adding a vertex can move the
      // arrays they are read from.
      const Vector3 position = source.positions[vertex];
      const Vector3 normal = UnpackNormal101010(source.normals[vertex]);
      const uint32_t clip = source.clipFlags[vertex];
      const UVPair uv0 = source.uv0.GetUV(vertex);
      const int32_t before = level_.VertexCount();
      const int32_t index = level_.AddVertexMerged(position, normal, clip, scale0, uv0.u, uv0.v, nullptr, -1,
                                                   0.0001f, 0.01f, &pair, scale1);
      // Reaching the limit returns false, which also ends the reading of all further tags.
      if (index >= source_level::kMaxVertices) {
        WarningMessageF("Error: %s: Too many vertices", context_.modelName);
        level_.hasLoadWarnings = true;
        return false;
      }
      // A newly made vertex needs the point and the selections of the one it was split from. The
      // point also lets later selection and animation tags reach it.
      if (level_.VertexCount() > before) {
        const uint16_t point = vertex < level_.vertexToPoint.Size() ? level_.vertexToPoint[vertex] : 0xFFFF;
        source_level::SetVertexPoint(level_, index, point);
        for (NamedSelection& selection : level_.namedSelections) {
          const int32_t at = selection.Points().Indices().Find(vertex);
          if (at >= 0) selection.Points().Insert(static_cast<int16_t>(index), selection.Points().WeightAt(at));
        }
      }
      source_level::SetFaceVertex(level_, offset, p, static_cast<uint16_t>(index));
    }
  }
  // A dropped set is emptied only now, so the vertices split for it remain. Otherwise, values
  // beyond 50 either way only cause a message and the set is kept.
  if (dropped) {
    level_.Data()->uv1 = UVSet();
  } else if (!(minimum.u >= -50.0f) || !(minimum.v >= -50.0f) || maximum.u > 50.0f || maximum.v > 50.0f) {
    LstF("Warning: Suspicious values in the UV set 1 (minU=%f, minV=%f, maxU=%f, maxV=%f). The UV set may appear "
         "broken because of the compression.",
         minimum.u, minimum.v, maximum.u, maximum.v);
  }
  return true;
}

void TagReader::ReadMaterialColours(TagData& data) {
  // Four packed colours in this fixed order become properties of eight hex digits each. If the tag
  // is too short, the missing ones read as 00000000.
  static const char* const kNames[4] = {"__ambient", "__diffuse", "__specular", "__emissive"};
  for (const char* name : kNames) {
    char value[16];
    std::snprintf(value, sizeof value, "%08x", data.Unsigned());
    AddProperty(level_, name, value);
  }
}

// Names starting with # are matched without regard to case, and unknown ones are ignored. The name
// must not be empty, which the caller ensures.
bool TagReader::Read(const std::string& name, TagData& data) {
  if (StrICmp(name.c_str(), "#Mass#") == 0) {
    ReadMass(data);
  } else if (StrICmp(name.c_str(), "#Animation#") == 0) {
    ReadAnimation(data);
  } else if (StrICmp(name.c_str(), "#UVSet#") == 0) {
    return ReadSecondUVSet(data);
  } else if (StrICmp(name.c_str(), "#Property#") == 0) {
    const std::string key = Lower(data.Field(64));
    const std::string value = Lower(data.Field(64));
    AddProperty(level_, key, value);
  } else if (StrICmp(name.c_str(), "#MaterialIndex#") == 0) {
    ReadMaterialColours(data);
  } else if (name[0] != '#') {
    ReadSelection(name, data);
  }
  return true;
}

}  // namespace level_tags

// Returns true at the end tag, when no further header can be read, and when a tag overruns the
// file; false comes only from the tag reader.
bool source_level::ReadLevelTags(QIStream& in, LevelReadContext& context) {
  level_tags::TagReader reader(context);
  for (;;) {
    RString name;
    int32_t size = 0;
    if (!ReadTagHeader(in, name, size)) return true;
    if (StrICmp(name.CStr(), "#EndOfFile#") == 0) return true;
    const uint64_t position = in.Tell();
    const uint64_t total = in.GetDataSize();
    // A negative size is ruled out before the unsigned cast, and the position before the
    // subtraction, so neither can wrap. With 1200 bytes in all and the position at 900, a size of
    // 500 exceeds the 300 left.
    if (size < 0 || position > total || static_cast<uint64_t>(size) > total - position) {
      // The tag claims more than the file holds: nothing after it can be
      // trusted, so the section ends here.
      context.level.hasLoadWarnings = true;
      in.Seek(total);
      return true;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (size > 0) in.Read(bytes.data(), bytes.size());
    level_tags::TagData data(std::move(bytes));
    const std::string text = name.CStr();
    // The tag's bytes are already consumed here, so a tag without a name is simply passed over.
    if (text.empty()) continue;
    if (!reader.Read(text, data)) return false;
  }
}
