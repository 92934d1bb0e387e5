/*
 * Serializes model levels into the tagged source format by appending raw bytes to strings, and
 * derives such levels from a built model. SaveSourceModel takes each level of the model through
 * SourceLevelOf, which gives a plain SourceLevel, then WriteSourceLevel, which gives its bytes,
 * and joins the blocks with WriteSourceModel before it opens the output. The writing functions
 * share no state: each appends to or returns a string, so the order of the calls is the order of
 * the fields in the file. Counts and tag sizes are written ahead of the data they describe.
 */
#include "tools/model_builder/source_writer.h"

#include <cstring>
#include <fstream>

#include "models/resolutions.h"
#include "models/shape.h"
#include "models/vertex_encodings.h"
#include "tools/model_builder/model_builder.h"

namespace model_builder {

namespace source_writer {

// Copies the value's bytes in the machine's own order. The type of the argument decides how many
// bytes are written, which is why callers cast sizes to int32_t and spell out constants as
// int32_t{1}.
template <class T>
void Put(std::string& out, T value) {
  char bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  out.append(bytes, sizeof(T));
}

void PutVector(std::string& out, const Vector3& value) {
  Put(out, value.x);
  Put(out, value.y);
  Put(out, value.z);
}

// Keeps at most size - 1 characters, so the field always ends in a zero: with a size of 32, a name
// of 40 characters is cut to 31.
void PutFixed(std::string& out, const std::string& text, size_t size) {
  std::string field = text.substr(0, size - 1);
  field.resize(size, '\0');
  out += field;
}

void PutAsciiz(std::string& out, const std::string& text) {
  out += text;
  out.push_back('\0');
}

// The layouts differ in where the texts go: P3DM puts texture and material as zero-ended strings
// after the flags, the others a 32-byte texture field in front and no material. An SP3D face has
// no flags, so it takes 32 + 4 + 4 * 16 = 100 bytes and an SP3X face 104.
void PutFace(std::string& out, const SourceFace& face, SourceLayout layout) {
  if (layout != SourceLayout::P3DM) PutFixed(out, face.texture, 32);
  Put(out, static_cast<int32_t>(face.vertices.size()));
  // Four vertex slots are written whatever the count says; a triangle's last slot is a zeroed
  // vertex.
  for (size_t k = 0; k < 4; ++k) {
    const SourceVertex vertex = k < face.vertices.size() ? face.vertices[k] : SourceVertex{};
    Put(out, vertex.point);
    Put(out, vertex.normal);
    Put(out, vertex.u);
    Put(out, vertex.v);
  }
  if (layout != SourceLayout::SP3D) Put(out, face.flags);
  if (layout == SourceLayout::P3DM) {
    PutAsciiz(out, face.texture);
    PutAsciiz(out, face.material);
  }
}

std::string Tags(const SourceLevel& level) {
  std::string out;
  for (const SourceRawTag& tag : level.rawTags) out += SourceTag(tag.name, tag.data);
  for (const SourceSelection& selection : level.selections) {
    std::string data;
    // The lengths come from the level, not from the selection, so short weight lists are filled
    // with zeros. A level of 8 points and 6 faces gives 14 bytes a selection.
    for (size_t p = 0; p < level.points.size(); ++p) {
      data.push_back(static_cast<char>(p < selection.points.size() ? selection.points[p] : 0));
    }
    for (size_t f = 0; f < level.faces.size(); ++f) {
      data.push_back(static_cast<char>(f < selection.faces.size() ? selection.faces[f] : 0));
    }
    out += SourceTag(selection.name, data);
  }
  for (const auto& [name, value] : level.properties) {
    std::string data;
    PutFixed(data, name, 64);
    PutFixed(data, value, 64);
    out += SourceTag("#Property#", data);
  }
  // No masses at all means no tag; a list that is merely short gets a tag with zeros for the
  // remaining points.
  if (!level.masses.empty()) {
    std::string data;
    for (size_t p = 0; p < level.points.size(); ++p) Put(data, p < level.masses.size() ? level.masses[p] : 0.0f);
    out += SourceTag("#Mass#", data);
  }
  if (level.secondUVSet) {
    std::string data;
    Put(data, int32_t{1});
    // Unlike the face records, this holds a pair only for the vertices a face really has: a
    // triangle and a quad give 7 pairs, 56 bytes after the leading integer.
    for (const SourceFace& face : level.faces) {
      for (size_t k = 0; k < face.vertices.size(); ++k) {
        const auto pair = k < face.secondUV.size() ? face.secondUV[k] : std::pair<float, float>{0.0f, 0.0f};
        Put(data, pair.first);
        Put(data, pair.second);
      }
    }
    out += SourceTag("#UVSet#", data);
  }
  for (const SourcePhase& phase : level.phases) {
    std::string data;
    Put(data, phase.time);
    for (size_t p = 0; p < level.points.size(); ++p) {
      // A point the phase does not give stays at its place in the level, so each phase covers
      // every point.
      PutVector(data, p < phase.points.size() ? phase.points[p] : level.points[p]);
    }
    out += SourceTag("#Animation#", data);
  }
  return out;
}

}  // namespace source_writer

std::string SourceTagHeader(const std::string& name, int32_t size) {
  std::string out;
  // A name of 63 characters still fits the fixed field with its closing zero; one of 64 would lose
  // its last character there.
  if (name.size() < 64) {
    source_writer::PutFixed(out, name, 64);
  } else {
    out.push_back('\1');
    source_writer::PutAsciiz(out, name);
  }
  source_writer::Put(out, size);
  return out;
}

// The size counts the data alone, without the header.
std::string SourceTag(const std::string& name, const std::string& data) {
  return SourceTagHeader(name, static_cast<int32_t>(data.size())) + data;
}

std::string WriteSourceLevel(const SourceLevel& level, const SourceLevelFormat& format) {
  using source_writer::Put;
  std::string out;
  const auto points = static_cast<int32_t>(level.points.size());
  const auto normals = static_cast<int32_t>(level.normals.size());
  const auto faces = static_cast<int32_t>(level.faces.size());
  if (format.layout == SourceLayout::SP3D) {
    out += "SP3D";
  } else {
    out += format.layout == SourceLayout::P3DM ? "P3DM" : "SP3X";
    Put(out, format.headerSize);
    Put(out, format.version);
  }
  Put(out, points);
  Put(out, normals);
  Put(out, faces);
  if (format.layout != SourceLayout::SP3D) {
    Put(out, uint32_t{0});
    // The fields so far make up 28 bytes: magic, header size, version, three counts and the zero
    // word, 4 bytes each. A header size of 40 adds 12 zeros.
    if (format.headerSize > 28) out.append(static_cast<size_t>(format.headerSize - 28), '\0');
  }
  for (int32_t p = 0; p < points; ++p) {
    source_writer::PutVector(out, level.points[static_cast<size_t>(p)]);
    if (format.layout != SourceLayout::SP3D) {
      Put(out, static_cast<size_t>(p) < level.pointFlags.size() ? level.pointFlags[static_cast<size_t>(p)] : 0u);
    }
  }
  for (const Vector3& normal : level.normals) source_writer::PutVector(out, normal);
  for (const SourceFace& face : level.faces) source_writer::PutFace(out, face, format.layout);
  out += "TAGG";
  out += source_writer::Tags(level);
  if (format.endOfFileTag) out += SourceTagHeader("#EndOfFile#", 0);
  if (format.resolution) Put(out, level.resolution);
  return out;
}

std::string WriteSourceModel(const std::vector<std::string>& levelBlocks, SourceContainer container) {
  std::string out;
  if (container == SourceContainer::MLOD) {
    out = "MLOD";
    source_writer::Put(out, int32_t{0x101});
  } else if (container == SourceContainer::NLOD) {
    out = "NLOD";
  }
  if (container != SourceContainer::Oldest) source_writer::Put(out, static_cast<int32_t>(levelBlocks.size()));
  for (const std::string& block : levelBlocks) out += block;
  return out;
}

// The index must be a valid level, as it is used unchecked. A level without a shape or vertex
// table comes back with its resolution alone, so it still gets a block in the file.
SourceLevel SourceLevelOf(const LODShape& model, int32_t levelIndex) {
  SourceLevel out;
  out.resolution = model.resolutions[static_cast<size_t>(levelIndex)];
  const Shape* const level = model.LevelShape(levelIndex);
  if (level == nullptr || level->Data() == nullptr) return out;
  const VertexTableData& data = *level->Data();
  const int32_t vertexCount = level->VertexCount();
  for (int32_t i = 0; i < vertexCount; ++i) {
    out.points.push_back(data.positions[i]);
    // Points and normals are added in pairs, so one vertex index serves a face corner as both its
    // point and its normal.
    out.normals.push_back(UnpackNormal101010(data.normals[i]));
  }
  if (const FaceData* const faces = level->Faces()) {
    // Two positions advance together: face numbers the faces, for faceProperties, while offset
    // walks the face data, which is what the sections' ranges are measured in.
    int32_t face = 0;
    for (int32_t offset = 0; faces->HasFaceAt(offset); offset = faces->NextFace(offset), ++face) {
      SourceFace written;
      const int16_t n = faces->VertexCountAt(offset);
      // A triangle stored as a, b, c is written b, a, c, and a quad a, b, c, d is written b, a, d,
      // c.
      for (int16_t k = 0; k < n; ++k) {
        // The reader reverses the winding it reads; the reversal is its own
        // inverse, so the file holds the stored face reversed.
        const int16_t stored = n == 3 ? (k < 2 ? 1 - k : k) : (n == 4 ? (k ^ 1) : n - 1 - k);
        const uint16_t vertex = faces->VertexAt(offset, stored);
        const UVPair uv = data.uv0.GetUV(vertex);
        written.vertices.push_back({vertex, vertex, uv.u, uv.v});
      }
      if (face < level->faceProperties.Size() && level->faceProperties[face].texture) {
        written.texture = level->faceProperties[face].texture->GetName().CStr();
      } else {
        // Without a texture of its own the face takes that of the section whose half-open range
        // holds its offset; if none does, the name stays empty.
        for (const ShapeSection& section : level->Sections()) {
          if (offset >= section.begin && offset < section.end && section.texture) {
            written.texture = section.texture->GetName().CStr();
          }
        }
      }
      out.faces.push_back(std::move(written));
    }
  }
  for (const NamedSelection& selection : level->namedSelections) {
    SourceSelection written;
    written.name = selection.GetName().CStr();
    written.points.assign(out.points.size(), 0);
    written.faces.assign(out.faces.size(), 0);
    for (int32_t i = 0; i < selection.Points().Size(); ++i) {
      const int32_t vertex = selection.Points().Indices()[i];
      if (vertex >= 0 && vertex < vertexCount) {
        // Negating within a byte turns a weight of 255 into 1, the file's full weight.
        written.points[static_cast<size_t>(vertex)] = static_cast<uint8_t>(-selection.Points().WeightAt(i));
      }
    }
    for (int32_t i = 0; i < selection.Faces().Size(); ++i) {
      const int32_t face = selection.Faces().Indices()[i];
      if (face >= 0 && face < static_cast<int32_t>(written.faces.size())) written.faces[static_cast<size_t>(face)] = 1;
    }
    out.selections.push_back(std::move(written));
  }
  for (const ShapeProperty& property : level->properties) {
    out.properties.emplace_back(property.name.CStr(), property.value.CStr());
  }
  if (ResolutionMatches(out.resolution, resolution_codes::kGeometry) && vertexCount > 0) {
    // The stored masses are used only when there is exactly one a vertex. Otherwise a model mass
    // of 100 over 8 vertices gives 12.5 each, and a model without mass leaves the list empty, so
    // no mass tag is written.
    if (model.pointMasses.Size() == vertexCount) {
      for (int32_t i = 0; i < vertexCount; ++i) out.masses.push_back(model.pointMasses[i]);
    } else if (model.mass > 0.0f) {
      // The point masses went into the model's mass when it was built; the
      // builder spreads a level's mass evenly, and so does the file.
      out.masses.assign(static_cast<size_t>(vertexCount), model.mass / static_cast<float>(vertexCount));
    }
  }
  return out;
}

bool SaveSourceModel(const LODShape& model, const char* path, std::string& error) {
  std::vector<std::string> blocks;
  for (int32_t i = 0; i < model.LevelCount(); ++i) blocks.push_back(WriteSourceLevel(SourceLevelOf(model, i)));
  const std::string bytes = WriteSourceModel(blocks);
  std::ofstream file(path, std::ios::binary);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed open leaves the stream in a failed state, so this one test covers it as well as a
  // failed write.
  if (!file) {
    error = std::string("cannot write ") + path;
    return false;
  }
  return true;
}

}  // namespace model_builder

namespace model_builder {

bool BuildSourceModelFile(const char* descriptionPath, const char* name, const char* outputPath, std::string& error) {
  const Ref<LODShape> model = BuildModelFromFile(descriptionPath, name, error);
  // A null model stops here with the error the build has already set, and no output file is
  // opened.
  return model && SaveSourceModel(*model, outputPath, error);
}

}  // namespace model_builder
