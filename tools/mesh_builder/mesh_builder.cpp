/*
 * Turns a mesh description into the bytes of a mesh file and loads those bytes again before
 * anything reaches the disk. WriteXob gathers the names into one string table, compresses the data
 * of each level, and only then builds the head, which stores the indices and block sizes those two
 * steps yield. CheckReadBack loads the result through the resource loader and compares it with the
 * description. BuildMeshFile joins parsing, writing, checking and saving, and stops at the first
 * step that fails. WriteXob itself reports no errors, so a caller that wants a checked file has to
 * call CheckReadBack too.
 */
#include "tools/mesh_builder/mesh_builder.h"

#include <zlib.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "core/zrn/input_stream.h"
#include "resources/meshes/mesh_object.h"
#include "resources/meshes/xob_format.h"
#include "src/physics/bullet_manager.h"
#include "src/physics/collision_chunk.h"
#include "tools/mesh_builder/coll_chunk_writer.h"
#include "tools/pack_writer/iff_writer.h"

namespace mesh_builder {
namespace {

namespace xob = zrn::xob;

// Builds little-endian data through chained calls. Numbers are appended byte by byte, so the
// result depends neither on the machine's byte order nor on struct padding.
class Bytes {
 public:
  Bytes& U8(uint32_t value) {
    text_.push_back(static_cast<char>(value & 0xFF));
    return *this;
  }
  // The low byte goes first, and bits above the sixteenth are dropped because U8 masks its value:
  // 0x1234 gives 34 12, while 0x10005 is written as 5. Counts passed here must stay within 65535
  // to survive.
  Bytes& U16(uint32_t value) { return U8(value).U8(value >> 8); }
  Bytes& U32(uint32_t value) { return U16(value & 0xFFFF).U16(value >> 16); }
  // Copies the float's bits rather than converting its value, so no rounding happens on the way to
  // the file. The exact comparison of positions in CheckReadBack relies on this.
  Bytes& F32(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return U32(bits);
  }
  template <size_t N>
  Bytes& Floats(const std::array<float, N>& values) {
    for (const float value : values) F32(value);
    return *this;
  }
  Bytes& Zeros(size_t count) {
    text_.append(count, '\0');
    return *this;
  }
  Bytes& Raw(const std::string& bytes) {
    text_ += bytes;
    return *this;
  }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

class StringTable {
 public:
  // Returns the text's index and adds the text on first use, so equal names share one entry:
  // adding "a", "b", "a" returns 0, 1, 0.
  uint32_t Add(const std::string& text) {
    const auto found = index_.find(text);
    if (found != index_.end()) return found->second;
    const auto index = static_cast<uint32_t>(strings_.size());
    strings_.push_back(text);
    index_.emplace(text, index);
    return index;
  }
  // Bypasses the index, so a duplicate stays in the table as an entry of its own and a later Add
  // does not find it.
  void Append(const std::string& text) { strings_.push_back(text); }
  const std::vector<std::string>& Strings() const { return strings_; }
  // Joins the strings with a zero byte after each. With the cut, "a" and "b" give a, 0, b instead
  // of a, 0, b, 0; an empty table stays empty either way.
  std::string Bytes(bool cutLastTerminator) const {
    std::string table;
    for (const std::string& text : strings_) {
      table += text;
      table.push_back('\0');
    }
    if (cutLastTerminator && !table.empty()) table.pop_back();
    return table;
  }

 private:
  std::vector<std::string> strings_;
  std::map<std::string, uint32_t> index_;
};

// A negative override means none. Zero is a real override and writes a count of 0 even when the
// part has positions.
uint32_t VertexCount(const PartDescription& part) {
  return part.vertexCountOverride >= 0 ? static_cast<uint32_t>(part.vertexCountOverride)
                                       : static_cast<uint32_t>(part.positions.size());
}

// Three indices make a triangle, so the 36 indices of a box give 12; an incomplete last triangle
// is not counted.
uint32_t TriangleCount(const PartDescription& part) {
  return part.triangleCountOverride >= 0 ? static_cast<uint32_t>(part.triangleCountOverride)
                                         : static_cast<uint32_t>(part.positionIndices.size() / 3);
}

// Lays out the uncompressed block of a level, part after part: both index lists, then the arrays
// that the bits in streams switch on, then the weight groups. No sizes or separators are stored
// here, so a reader depends on the counts and stream bits in the part's head record; change the
// two together.
std::string LevelData(const LevelDescription& level) {
  Bytes data;
  for (const PartDescription& part : level.parts) {
    for (const uint16_t index : part.positionIndices) data.U16(index);
    for (const uint16_t index : part.renderIndices) data.U16(index);
    const bool skin = (part.streams & 0x10) != 0;
    if ((part.streams & 0x01) != 0)
      for (size_t i = 0; i < part.positions.size(); ++i) {
        // With skin data a 4-byte record index follows each position, which makes the stride 16
        // bytes instead of 12. A position without an entry gets 0, so the stride stays even when
        // the list is short.
        data.Floats(part.positions[i]);
        if (skin) data.U32(i < part.positionSkinRecords.size() ? part.positionSkinRecords[i] : 0);
      }
    if ((part.streams & 0x02) != 0)
      for (const uint32_t normal : part.normals) data.U32(normal);
    if ((part.streams & 0x04) != 0 && part.texCoordSets > 0)
      for (const uint16_t value : part.texCoords) data.U16(value);
    if ((part.streams & 0x08) != 0)
      for (const auto& record : part.vertexRecords) data.U32(record[0]).U32(record[1]).U32(record[2]);
    if (skin)
      for (const SkinRecord& record : part.skinRecords) {
        for (const uint8_t bone : record.bones) data.U8(bone);
        data.Floats(record.weights);
      }
    // Filler that can be recognised: byte i holds the low eight bits of i * 7 + id, so group 3
    // starts 3, 10, 17. An item is 20 bytes.
    for (const WeightGroupDescription& group : part.weightGroups)
      for (uint32_t i = 0; i < group.itemCount * 20; ++i) data.U8(i * 7 + group.id);
  }
  return data.Text();
}

std::string Compress(const std::string& data) {
  // compressBound gives the worst-case size, so the buffer is large enough for the data; compress2
  // then puts the real length into size, and the resize below drops the rest.
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
            static_cast<uLong>(data.size()), Z_BEST_COMPRESSION);
  out.resize(size);
  return out;
}

// Makes a four-character tag, padded with spaces or cut: "AB" becomes "AB" and two spaces, "ABCDE"
// becomes "ABCD". The fifth byte ends it as a C string.
void Tag(const std::string& text, char (&tag)[5]) {
  std::memset(tag, ' ', 4);
  std::memcpy(tag, text.data(), std::min<size_t>(text.size(), 4));
  tag[4] = '\0';
}

// The string table in the order the writer fills it, and each record's index.
struct NamedIndices {
  StringTable strings;
  // This list and the four after it run parallel to the mesh's lists: materials[i] is the table
  // index of the name mesh.materials[i].
  std::vector<uint32_t> materials;
  std::vector<uint32_t> bones;
  std::vector<uint32_t> weights;
  std::vector<uint32_t> aliases;
  std::vector<uint32_t> paths;
  // These records already contain string indices, so they are valid only together with the table
  // above.
  zrn::test::CollChunkWriter collision;
};

// Fills the table in a fixed order and keeps the index of each name. The same mesh gives the same
// indices again, which lets CheckReadBack rebuild the collision records on its own. Both arguments
// must belong together, and named should start out empty.
void CollectStrings(const MeshDescription& mesh, NamedIndices& named) {
  StringTable& strings = named.strings;
  for (const std::string& name : mesh.materials) named.materials.push_back(strings.Add(name));
  for (const BoneDescription& bone : mesh.bones) named.bones.push_back(strings.Add(bone.name));
  for (const std::string& name : mesh.weightNames) named.weights.push_back(strings.Add(name));
  for (const AliasDescription& alias : mesh.aliases) named.aliases.push_back(strings.Add(alias.name));
  for (const PathDescription& path : mesh.paths) named.paths.push_back(strings.Add(path.name));
  for (const CollisionBoxDescription& box : mesh.collisionBoxes) {
    const float position[3] = {box.position[0], box.position[1], box.position[2]};
    // A box record is the 60-byte header followed by three size floats, 72 bytes in all. The name
    // and material are stored as 16-bit table indices.
    named.collision
        .Header(3, static_cast<uint16_t>(strings.Add(box.name)), static_cast<uint16_t>(strings.Add(box.material)), 0,
                position)
        .Float(box.size[0])
        .Float(box.size[1])
        .Float(box.size[2]);
  }
  // Comes last so that the extra strings take indices after the names and shift none of them.
  for (const std::string& text : mesh.extraStrings) strings.Append(text);
}

}  // namespace

std::string WriteXob(const MeshDescription& mesh) {
  NamedIndices named;
  CollectStrings(mesh, named);
  const StringTable& strings = named.strings;
  const std::vector<uint32_t>& materialNames = named.materials;
  const std::vector<uint32_t>& boneNames = named.bones;
  const std::vector<uint32_t>& weightNames = named.weights;
  const std::vector<uint32_t>& aliasNames = named.aliases;
  const std::vector<uint32_t>& pathNames = named.paths;
  const zrn::test::CollChunkWriter& collision = named.collision;
  const std::string table = strings.Bytes(mesh.cutLastTerminator);

  // The blocks are made before the head because each level record there states the compressed size
  // of its block.
  std::vector<std::string> blocks;
  for (const LevelDescription& level : mesh.levels) {
    std::string block = Compress(LevelData(level));
    // The cut is limited to the block's length, since a larger one would wrap the unsigned
    // subtraction. The head later records the shortened size, so the blocks of the other levels
    // still line up.
    block.resize(block.size() - std::min<size_t>(level.cutBlock, block.size()));
    blocks.push_back(std::move(block));
  }

  Bytes head;
  // The fixed fields up to the string table take 60 bytes. The counts of frames, aliases and
  // weight names are single bytes, so 256 of them would be written as 0.
  head.U32(0).Floats(mesh.box).Floats(mesh.collisionParameters).F32(mesh.lodReferenceSize);
  head.U16(static_cast<uint32_t>(mesh.materials.size()))
      .U16(static_cast<uint32_t>(mesh.bones.size()))
      .U16(static_cast<uint32_t>(mesh.levels.size()));
  head.U8(mesh.setting).U8(0).U8(static_cast<uint32_t>(mesh.frames.size()));
  head.U8(static_cast<uint32_t>(mesh.aliases.size())).U8(static_cast<uint32_t>(mesh.weightNames.size())).U8(0);
  head.U32(static_cast<uint32_t>(table.size())).Raw(table);
  for (const uint32_t name : materialNames) head.U16(name);
  for (size_t i = 0; i < mesh.bones.size(); ++i) {
    const BoneDescription& bone = mesh.bones[i];
    // Bones store their name index in 32 bits while materials above use 16. A bone record is 36
    // bytes: name, position, rotation and the two links.
    head.U32(boneNames[i]).Floats(bone.position).Floats(bone.rotation).U16(bone.next).U16(bone.child);
  }
  for (const uint32_t name : weightNames) head.U32(name);
  for (size_t l = 0; l < mesh.levels.size(); ++l) {
    const LevelDescription& level = mesh.levels[l];
    head.U16(static_cast<uint32_t>(level.parts.size()))
        .U16(static_cast<uint32_t>(level.reserved1.size()))
        .U16(static_cast<uint32_t>(level.reserved2.size()))
        .U16(0)
        .F32(level.switchFactor)
        .U16(0)
        .U16(static_cast<uint32_t>(level.boneBoxes.size()))
        .U32(level.value)
        .U32(static_cast<uint32_t>(blocks[l].size()));
    for (const PartDescription& part : level.parts) {
      // The fixed part of this record is 72 bytes; one byte per listed bone and eight per weight
      // group follow. The vertex and triangle counts go through the overrides, while the other
      // counts are the arrays' real sizes.
      head.U32(0).U16(part.flags).U8(part.streams).U8(0).Floats(part.box).Floats(part.axis).F32(part.axisValue);
      head.U16(TriangleCount(part))
          .U16(VertexCount(part))
          .U16(static_cast<uint32_t>(part.vertexRecords.size()))
          .U16(static_cast<uint32_t>(part.skinRecords.size()))
          .U16(0);
      head.U8(part.texCoordSets).U8(0).U16(part.value).U16(part.material);
      head.U8(static_cast<uint32_t>(part.boneList.size())).U8(part.bonesPerVertex);
      head.U8(static_cast<uint32_t>(part.weightGroups.size())).Zeros(5);
      for (const uint8_t bone : part.boneList) head.U8(bone);
      for (const WeightGroupDescription& group : part.weightGroups) head.U32(group.id).U32(group.itemCount);
    }
    // A level without parts gets no reserved values after its record, though its two counts are
    // still written above.
    if (!level.parts.empty()) {
      for (const uint16_t value : level.reserved1) head.U16(value);
      for (const uint16_t value : level.reserved2) head.U16(value);
    }
    for (const BoneBoxDescription& box : level.boneBoxes) head.U16(box.bone).U16(box.material).Floats(box.box);
  }
  for (const FrameDescription& frame : mesh.frames) head.Floats(frame.values).Floats(frame.position).Floats(frame.rotation);
  for (size_t i = 0; i < mesh.aliases.size(); ++i) head.U16(aliasNames[i]).U8(mesh.aliases[i].bone).U8(0);

  char formType[5];
  Tag(mesh.formType, formType);
  zrn::tools::IffWriter writer(formType);
  writer.BeginChunk("HEAD").Bytes(head.Text()).EndChunk();
  if (!mesh.collisionBoxes.empty()) {
    // Chunk returns the bare records without a chunk header, so they are wrapped again here for
    // this file.
    const std::vector<uint8_t> records = collision.Chunk();
    writer.BeginChunk("COLL").Bytes(std::string(records.begin(), records.end())).EndChunk();
  }
  if (!mesh.paths.empty()) {
    Bytes paths;
    for (size_t i = 0; i < mesh.paths.size(); ++i) {
      const PathDescription& path = mesh.paths[i];
      // Four counts come ahead of the arrays, in the order in which the arrays follow, so each
      // path's length can be worked out from its own record.
      paths.U32(pathNames[i])
          .U16(static_cast<uint32_t>(path.values.size()))
          .U16(static_cast<uint32_t>(path.points.size()))
          .U16(static_cast<uint32_t>(path.links.size()))
          .U16(static_cast<uint32_t>(path.entries.size()))
          .U32(path.value1)
          .U32(path.value2);
      for (const uint16_t value : path.values) paths.U16(value);
      for (const auto& point : path.points) paths.Floats(point);
      for (const auto& link : path.links)
        for (const uint16_t value : link) paths.U16(value);
      for (const auto& entry : path.entries) paths.U16(entry.first[0]).U16(entry.first[1]).U32(entry.second);
    }
    writer.BeginChunk("PATH").Bytes(paths.Text()).EndChunk();
  }
  for (const auto& [tagText, payload] : mesh.extraChunks) {
    char tag[5];
    Tag(tagText, tag);
    writer.BeginChunk(tag).Bytes(payload).EndChunk();
  }
  if (!mesh.levels.empty()) {
    std::string lods;
    // The blocks are stored last level first, while the level records in the head run from level 0
    // up: three levels give blocks 2, 1, 0. The test happens before the decrement, so the unsigned
    // counter ends the loop at 0 without being used after it wraps.
    for (size_t l = mesh.levels.size(); l-- > 0;) lods += blocks[l];
    writer.BeginChunk("LODS").Bytes(lods).EndChunk();
  }
  return writer.Finish();
}

PartDescription BoxPart(float halfX, float halfY, float halfZ, uint16_t material) {
  PartDescription part;
  part.material = material;
  part.box = {-halfX, -halfY, -halfZ, halfX, halfY, halfZ};
  for (int i = 0; i < 8; ++i) {
    // The bits of i choose the signs: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 is binary
    // 101 and lies at +x, -y, +z.
    part.positions.push_back({(i & 1) != 0 ? halfX : -halfX, (i & 2) != 0 ? halfY : -halfY,
                              (i & 4) != 0 ? halfZ : -halfZ});
    // The factor has bits 0, 10 and 20 set, so i is repeated at those three places; as i is at
    // most 7, the copies cannot overlap. Corner 5 gives 0x00501405.
    part.normals.push_back(static_cast<uint32_t>(i) * 0x00100401u);
    part.texCoords.push_back(static_cast<uint16_t>((i & 1) * 0xFFFF));
    part.texCoords.push_back(static_cast<uint16_t>(((i >> 1) & 1) * 0xFFFF));
    part.vertexRecords.push_back({static_cast<uint32_t>(i), 0, 0});
  }
  // Two triangles a side, in the order -z, +z, -y, +y, -x, +x. The corners run counter-clockwise
  // seen from outside, for positive half sizes. Renumbering the corners above would break this
  // table.
  static constexpr uint16_t kFaces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                                             {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
  for (const auto& face : kFaces)
    for (const uint16_t corner : face) {
      // Both lists get the same index because the box has one render vertex for each position.
      part.positionIndices.push_back(corner);
      part.renderIndices.push_back(corner);
    }
  return part;
}

// The text in difference doubles as the state: later stages run only while it is empty. The counts
// are compared first, because the loops below index the description with the loaded mesh's
// numbers.
std::string CheckReadBack(const MeshDescription& mesh, const std::string& file) {
  zrn::MeshObject* const loaded = static_cast<zrn::MeshObject*>(zrn::XOBResourceLoader().CreateResource());
  zrn::CBufferInputStream stream(file.data(), file.size());
  std::ostringstream difference;
  if (!loaded->LoadFromStream(stream)) {
    difference << "the file does not load";
  } else if (loaded->BoneCount() != mesh.bones.size()) {
    difference << "bones: " << loaded->BoneCount() << " read, " << mesh.bones.size() << " described";
  } else if (loaded->LevelCount() != mesh.levels.size()) {
    difference << "levels: " << loaded->LevelCount() << " read";
  } else if (loaded->Paths().size() != mesh.paths.size() || loaded->Frames().size() != mesh.frames.size() ||
             loaded->WeightNames().size() != mesh.weightNames.size() || loaded->Aliases().size() != mesh.aliases.size()) {
    difference << "paths, frames, weight names or aliases differ";
  }
  for (uint32_t b = 0; difference.str().empty() && b < loaded->BoneCount(); ++b) {
    const BoneDescription& bone = mesh.bones[b];
    // The description marks a missing link with kNone, the loaded mesh with -1, so one is
    // translated before comparing.
    const int32_t next = bone.next == kNone ? -1 : bone.next;
    const int32_t child = bone.child == kNone ? -1 : bone.child;
    if (loaded->GetBoneNext(b) != next || loaded->GetBoneChild(b) != child) difference << "bone " << b << " links differ";
  }
  for (uint32_t l = 0; difference.str().empty() && l < loaded->LevelCount(); ++l) {
    const LevelDescription& level = mesh.levels[l];
    const zrn::MeshLOD& read = *loaded->Level(l);
    if (read.parts.size() != level.parts.size() || read.boneBoxes.size() != level.boneBoxes.size()) {
      difference << "level " << l << ": parts or bone boxes differ";
      break;
    }
    for (size_t p = 0; p < read.parts.size(); ++p) {
      const zrn::MeshPart& part = read.parts[p];
      const PartDescription& described = level.parts[p];
      if (part.positionIndices != described.positionIndices || part.renderIndices != described.renderIndices) {
        difference << "level " << l << " part " << p << ": indices differ";
        break;
      }
      if (part.positions.size() != described.positions.size()) {
        difference << "level " << l << " part " << p << ": positions differ";
        break;
      }
      // The sizes were found equal just above, so v is valid in both lists. The comparison is
      // exact; a NaN in the description counts as a difference because it never equals itself.
      for (size_t v = 0; v < part.positions.size(); ++v)
        if (part.positions[v].x != described.positions[v][0] || part.positions[v].y != described.positions[v][1] ||
            part.positions[v].z != described.positions[v][2])
          difference << "level " << l << " part " << p << ": position " << v << " differs";
    }
  }
  if (difference.str().empty() && !mesh.collisionBoxes.empty()) {
    zrn::BulletManager physics;
    // Rebuilds the table and records from the mesh rather than taking them from the file;
    // CollectStrings yields the same bytes that WriteXob stored. What is compared is the number of
    // boxes, not their sizes or places.
    NamedIndices named;
    CollectStrings(mesh, named);
    const std::vector<uint8_t> records = named.collision.Chunk();
    const Ref<zrn::BulletObjectGeometry> geometry = zrn::LoadCollisionChunk(
        physics, "check", records.data(), records.size(), named.strings.Strings(), Vector3());
    if (!geometry || geometry->PartCount() != static_cast<int32_t>(mesh.collisionBoxes.size()))
      difference << "the collision boxes do not read back";
  }
  // The function has a single exit so that the loaded object is released after a failure too. An
  // early return added above would leak it.
  loaded->Release();
  return difference.str();
}

bool BuildMeshFile(const std::string& descriptionPath, const std::string& outputPath, std::string& error) {
  std::ifstream input(descriptionPath, std::ios::binary);
  if (!input) {
    error = "cannot read " + descriptionPath;
    return false;
  }
  std::stringstream text;
  text << input.rdbuf();
  // The skeleton path is taken relative to this folder: "data/crate.json" gives "data", a bare
  // "crate.json" gives ".". Only a forward slash separates folders here.
  const size_t slash = descriptionPath.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : descriptionPath.substr(0, slash);
  MeshDescription mesh;
  if (!ParseMeshDescription(text.str(), folder, mesh, error)) {
    error = descriptionPath + ": " + error;
    return false;
  }
  const std::string file = WriteXob(mesh);
  const std::string difference = CheckReadBack(mesh, file);
  if (!difference.empty()) {
    error = descriptionPath + ": the file would read back differently: " + difference;
    return false;
  }
  // Opening truncates the target, so it happens after the check: a refused description leaves an
  // existing output file as it was.
  std::ofstream output(outputPath, std::ios::binary | std::ios::trunc);
  output.write(file.data(), static_cast<std::streamsize>(file.size()));
  if (!output) {
    error = "cannot write " + outputPath;
    return false;
  }
  return true;
}

}  // namespace mesh_builder
