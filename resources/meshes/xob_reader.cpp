// Reading an "XOB6" form into a mesh. Every count is checked against the
// bytes its chunk holds before anything is allocated, and every index
// against its table; any failure unloads the mesh.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/memory/global_allocator.h"
#include "resources/animation_link.h"
#include "resources/meshes/mesh_object.h"
#include "resources/meshes/xob_format.h"
#include "resources/meshes/zlib_input_stream.h"
#include "resources/resource_manager.h"
#include "src/physics/bullet_manager.h"
#include "src/physics/collision_chunk.h"
#include "src/system/engine_log.h"
#include "src/system/iff_input.h"

namespace zrn {

namespace xob_reader {

// Building the value from single bytes keeps it independent of the host's byte order and of the
// alignment of the pointer: the bytes 34 12 give 0x1234.
uint16_t LoadU16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }
uint32_t LoadU32(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
         static_cast<uint32_t>(at[3]) << 24;
}
// The bits are copied instead of read through a cast pointer, which would break the aliasing
// rules. The bytes 00 00 80 3F load as 0x3F800000, which is 1.0.
float LoadF32(const uint8_t* at) {
  const uint32_t bits = LoadU32(at);
  float value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}
Vector3 LoadVector(const uint8_t* at) { return Vector3(LoadF32(at), LoadF32(at + 4), LoadF32(at + 8)); }
Aabb LoadBox(const uint8_t* at) { return Aabb{LoadVector(at), LoadVector(at + 12)}; }

// The bytes of one chunk, read whole, and a position in them.
class ChunkBytes {
 public:
  ChunkBytes() = default;
  ~ChunkBytes() { MemFree(data_); }
  // Each object owns its block and frees it in the destructor, so a copy would free the same block
  // twice.
  ChunkBytes(const ChunkBytes&) = delete;
  ChunkBytes& operator=(const ChunkBytes&) = delete;

  // Keeps the number of bytes that were really read, not the announced size, so Take can't run
  // past what arrived. Call it once per object: it overwrites data_ and leaves position_ as it is.
  void ReadFrom(IFFInput& iff) {
    void* block = nullptr;
    uint32_t size = 0;
    const uint32_t got = iff.ReadChunkData(block, size);
    data_ = static_cast<uint8_t*>(block);
    size_ = got;
  }
  const uint8_t* Data() const { return data_; }
  size_t Size() const { return size_; }
  size_t Left() const { return size_ - position_; }
  // The next count bytes, or null (nothing taken) when fewer are left.
  const uint8_t* Take(uint64_t count) {
    // Comparing with what is left, instead of adding count to position_, can't wrap, and it keeps
    // position_ at or below size_. The 64-bit parameter lets callers pass a count times a record
    // size without losing high bits.
    if (count > Left()) return nullptr;
    const uint8_t* const at = data_ + position_;
    position_ += static_cast<size_t>(count);
    return at;
  }

 private:
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t position_ = 0;
};

// Only whether the text parses matters here; the id itself is dropped.
bool IsGuidName(const std::string& text) {
  uint64_t id = 0;
  return ParseResourceGuid(id, text.c_str()) != nullptr;
}

// The material's resource name: a name with an id in braces unchanged,
// any other with the extension "emat".
ResourceName MaterialResourceName(const std::string& text) {
  if (text.empty()) return {};
  if (IsGuidName(text)) return ResourceName::FromName(text.c_str());
  const size_t slash = text.find_last_of('/');
  const size_t dot = text.find_last_of('.');
  std::string name = text;
  // A dot starts an extension only after the last slash and not at the very start. So
  // "dir/wood.tga" becomes "dir/wood.emat", while "a.b/wood" keeps its dot and becomes
  // "a.b/wood.emat".
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash) && dot != 0) name.resize(dot);
  name += ".emat";
  return ResourceName::FromName(name.c_str());
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // The casts to unsigned char are needed because std::tolower is undefined for negative values,
  // which a plain char can hold for non-ASCII text.
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// The automatic switch factors of the levels below the last.
constexpr float kSwitchSteps[6] = {0.7f, 0.5f, 0.35f, 0.25f, 0.1f, 0.045f};

// zlib inflates at most 1032 bytes from one compressed byte.
constexpr uint64_t kMaxInflateRatio = 1032;

}  // namespace xob_reader

// The working state of one read.
class XobReader {
 public:
  explicit XobReader(MeshObject& mesh) : mesh_(mesh), data_(new VObjectComponentData()) {}
  // Runs on success and on failure alike; after a successful read FinishMesh has already handed
  // the data to the mesh.
  ~XobReader() { data_->Release(); }
  XobReader(const XobReader&) = delete;
  XobReader& operator=(const XobReader&) = delete;

  bool Read(IFFInput& iff, CInputStream& stream) {
    // The chunks fill the mesh in place, so a failure at any point can leave it half built; Unload
    // clears up for all the steps at once. FinishMesh runs only after the last chunk, since it
    // needs the materials and switch factors of every level.
    if (!ReadChunks(iff, stream) || !FinishMesh()) {
      mesh_.Unload();
      return false;
    }
    return true;
  }

 private:
  const char* MeshName() const { return mesh_.Name().Name() != nullptr ? mesh_.Name().Name() : ""; }
  // An index past the table gives an empty string, not an error, so callers decide what a missing
  // name means. The returned reference stays valid because strings_ is filled only by ReadHead,
  // which runs at most once.
  const std::string& String(uint32_t index) const {
    static const std::string kEmpty;
    return index < strings_.size() ? strings_[index] : kEmpty;
  }

  bool ReadChunks(IFFInput& iff, CInputStream& stream) {
    for (;;) {
      uint32_t id = 0;
      const int64_t size = iff.BeginChunk(id);
      // A negative size is taken as the end of the form and counts as success.
      if (size < 0) return true;
      // Taken right after the chunk header, so this is the position just past the chunk's data;
      // ReadLods holds its blocks to it because it reads the stream directly.
      const uint64_t end = iff.Tell() + static_cast<uint64_t>(size);
      bool ok = true;
      if (id == FourCC("HEAD")) {
        // A second HEAD fails the read: its strings, materials and levels would be appended to
        // those of the first and shift their indices.
        ok = !sawHead_ && ReadHead(iff);
        sawHead_ = true;
      } else if (id == FourCC("COLL")) {
        ok = ReadCollision(iff);
      } else if (id == FourCC("PATH")) {
        ok = ReadPaths(iff);
      } else if (id == FourCC("LODS")) {
        // A repeated LODS chunk is refused too, as it would read geometry into levels that already
        // hold it and count the bytes twice.
        ok = !sawLods_ && ReadLods(iff, stream, end);
        sawLods_ = true;
      } else {
        iff.EndChunk(true);
      }
      if (!ok) return false;
    }
  }

  // The tables have no offsets of their own, so each one starts where the previous ended and the
  // order of the Take calls is the format. It also serves the checks: bones need the strings for
  // their names, and levels need the bone count and the material list.
  bool ReadHead(IFFInput& iff) {
    using namespace xob_reader;
    ChunkBytes bytes;
    bytes.ReadFrom(iff);
    if (!iff.EndChunk(true)) return false;
    const uint8_t* const header = bytes.Take(xob::kHeaderSize);
    if (header == nullptr) return false;
    const Aabb box = LoadBox(header + xob::kHeaderBox);
    mesh_.box_ = box;
    mesh_.ownBox_ = box;
    const Vector3 diagonal = box.max - box.min;
    // Half the diagonal of the box: sides of 2, 4 and 4 give a diagonal of 6 and a radius of 3.
    mesh_.boundingRadius_ = 0.5f * std::sqrt(diagonal.Dot(diagonal));
    mesh_.lodReferenceSize_ = LoadF32(header + xob::kHeaderLodReference);
    // Kept in the mesh because ReadCollision passes them on when a later COLL chunk is read.
    for (int i = 0; i < 3; ++i) mesh_.collisionParameters_[i] = LoadF32(header + xob::kHeaderCollision + 4 * i);
    mesh_.headerSetting_ = header[xob::kHeaderSetting];
    const uint32_t materials = LoadU16(header + xob::kHeaderMaterials);
    const uint32_t bones = LoadU16(header + xob::kHeaderBones);
    const uint32_t levels = LoadU16(header + xob::kHeaderLevels);
    const uint32_t frames = header[xob::kHeaderFrames];
    const uint32_t aliases = header[xob::kHeaderAliases];
    const uint32_t weights = header[xob::kHeaderWeights];
    const uint32_t stringBytes = LoadU32(header + xob::kHeaderStrings);
    // Checked before any loop below writes per-bone or per-level storage by index.
    if (levels > kMaxMeshLevels || bones > kMaxMeshBones) return false;

    const uint8_t* const table = bytes.Take(stringBytes);
    if (table == nullptr) return false;
    SplitStrings(table, stringBytes);

    const uint8_t* const materialList = bytes.Take(2ull * materials);
    // A count of 0 still gives a non-null pointer here, since the header has been read from the
    // same block; null always means that bytes are short.
    if (materialList == nullptr) return false;
    // The indices are stored unchecked. One that lies past the string table turns into an empty
    // string, and so an empty resource name, when a part uses it.
    for (uint32_t i = 0; i < materials; ++i) materialNames_.push_back(LoadU16(materialList + 2 * i));

    if (!ReadBones(bytes, bones)) return false;

    const uint8_t* const weightList = bytes.Take(4ull * weights);
    if (weightList == nullptr) return false;
    for (uint32_t i = 0; i < weights; ++i) mesh_.weightNames_.push_back(String(LoadU32(weightList + 4 * i)));

    mesh_.levelCount_ = levels;
    for (uint32_t i = 0; i < levels; ++i) {
      mesh_.levels_.push_back(std::make_unique<MeshLOD>());
      if (!ReadLevel(bytes, *mesh_.levels_.back(), i)) return false;
    }

    const uint8_t* const frameRecords = bytes.Take(static_cast<uint64_t>(xob::kFrameSize) * frames);
    if (frameRecords == nullptr) return false;
    for (uint32_t i = 0; i < frames; ++i) {
      const uint8_t* const record = frameRecords + xob::kFrameSize * i;
      MeshFrame frame;
      // A frame's 52 bytes are six floats (24), a position (12) and a quaternion (16), the last
      // two being joined into one transform.
      for (int k = 0; k < 6; ++k) frame.values[k] = LoadF32(record + 4 * k);
      const Vector3 position = LoadVector(record + 24);
      const Quaternion rotation(LoadF32(record + 36), LoadF32(record + 40), LoadF32(record + 44), LoadF32(record + 48));
      frame.transform.SetFromQuaternionAndPosition(rotation, position);
      mesh_.frames_.push_back(frame);
    }

    const uint8_t* const aliasRecords = bytes.Take(static_cast<uint64_t>(xob::kAliasSize) * aliases);
    if (aliasRecords == nullptr) return false;
    const AnimationLink& link = GetAnimationLink();
    for (uint32_t i = 0; i < aliases; ++i) {
      const uint8_t* const record = aliasRecords + xob::kAliasSize * i;
      const uint8_t bone = record[2];
      // The bone is a plain byte, so it is checked here before it can enter the slot map.
      if (bone >= bones) return false;
      MeshBoneAlias alias;
      alias.name = String(LoadU16(record));
      alias.slot = link.FindBoneSlot(alias.name);
      // Aliases come after the bones, so an alias replaces a bone that was mapped to the same
      // slot. An alias without a slot is still kept in the list.
      if (alias.slot >= 0) MapSlot(alias.slot, bone);
      mesh_.aliases_.push_back(std::move(alias));
    }
    // Every byte must be used up: a remainder means that the counts and the data disagree, so the
    // tables read above can't be relied on.
    return bytes.Left() == 0;
  }

  // Cuts the table at each NUL and keeps empty strings, because the position in the list is the
  // index other records use. The bytes "a", NUL, NUL, "bc", NUL give "a", "" and "bc"; bytes after
  // the last NUL make no string.
  void SplitStrings(const uint8_t* table, uint32_t size) {
    uint32_t start = 0;
    for (uint32_t i = 0; i < size; ++i) {
      if (table[i] != 0) continue;
      strings_.emplace_back(reinterpret_cast<const char*>(table + start), i - start);
      start = i + 1;
    }
  }

  // A slot of the animation system's map points at a mesh bone; slots
  // below 0 or past the map leave it alone.
  void MapSlot(int32_t slot, uint32_t bone) {
    if (slot < 0 || slot >= static_cast<int32_t>(kSharedBoneCount)) return;
    const auto at = static_cast<uint32_t>(slot);
    // Growing the map marks the skipped slots as unmapped. With a length of 2 and slot 5, entries
    // 2 to 4 get kNoMeshBone and the length becomes 6. Without the fill they would stay 0, which
    // is a real bone index.
    if (at >= mapLength_) {
      std::fill(map_ + mapLength_, map_ + at, kNoMeshBone);
      mapLength_ = at + 1;
    }
    // The last call for a slot wins.
    map_[at] = static_cast<uint8_t>(bone);
  }

  bool ReadBones(xob_reader::ChunkBytes& bytes, uint32_t count) {
    using namespace xob_reader;
    const uint8_t* const records = bytes.Take(static_cast<uint64_t>(xob::kBoneSize) * count);
    if (records == nullptr) return false;
    // Makes the bones_ and poses_ entries that the loop fills by index.
    mesh_.AllocateBones(count);
    const AnimationLink& link = GetAnimationLink();
    for (uint32_t j = 0; j < count; ++j) {
      const uint8_t* const record = records + xob::kBoneSize * j;
      MeshBone& bone = mesh_.bones_[j];
      const uint16_t next = LoadU16(record + 32);
      const uint16_t child = LoadU16(record + 34);
      // Links may point forward to bones not read yet, so they are compared with the count and not
      // with j.
      if ((next != xob::kNone && next >= count) || (child != xob::kNone && child >= count)) return false;
      bone.next = next == xob::kNone ? -1 : next;
      bone.child = child == xob::kNone ? -1 : child;
      mesh_.poses_[j].position = LoadVector(record + 4);
      mesh_.poses_[j].rotation =
          Quaternion(LoadF32(record + 16), LoadF32(record + 20), LoadF32(record + 24), LoadF32(record + 28));
      const std::string& name = String(LoadU32(record));
      AnimationLinkBone entry;
      // Pose and links are stored by now, so a bone without a name or unknown to the animation
      // link still takes its place in the hierarchy; it only gets no name and no shared index.
      if (name.empty() || !link.FindBoneEntry(name, entry)) continue;
      MapSlot(entry.secondIndex, j);
      bone.name = name;
      if (entry.globalIndex >= 0 && entry.globalIndex < static_cast<int32_t>(kSharedBoneCount)) {
        const auto shared = static_cast<uint32_t>(entry.globalIndex);
        const int32_t earlier = mesh_.sharedTable_[shared];
        // Two bones with one shared index are logged but don't fail the read; the later bone takes
        // the table entry.
        if (earlier >= 0)
          EngineLog(kLogError, kResourceLogChannel, "Bone '%s' mapped over '%s' in model '%s'", name.c_str(),
                    mesh_.bones_[static_cast<size_t>(earlier)].name.c_str(), MeshName());
        mesh_.sharedTable_[shared] = static_cast<int32_t>(j);
        mesh_.sharedMask_.set(shared);
        bone.sharedIndex = entry.globalIndex;
      }
      // Reached only by bones the animation link knows; if several match, the last one is kept.
      if (EqualsNoCase(name, "Layer1")) mesh_.rootMotionBone_ = static_cast<int32_t>(j);
    }
    // Indices in range can still form a loop or give one bone two parents, which can only be
    // judged once all the links are read.
    return mesh_.HierarchyIsTree();
  }

  bool ReadLevel(xob_reader::ChunkBytes& bytes, MeshLOD& level, uint32_t index) {
    using namespace xob_reader;
    const uint8_t* const header = bytes.Take(xob::kLevelHeaderSize);
    if (header == nullptr) return false;
    level.levelValue = LoadU32(header + xob::kLevelValue);
    level.compressedSize = LoadU32(header + xob::kLevelBlockSize);
    const float factor = LoadF32(header + xob::kLevelSwitchFactor);
    mesh_.switchFactors_[index] = factor;
    // One usable factor in any level keeps the file's whole set; if all are zero or NaN,
    // FinishMesh computes them instead.
    if (factor != 0 && !std::isnan(factor)) anySwitchFactor_ = true;
    const uint32_t partCount = LoadU16(header + xob::kLevelParts);
    // Every part record is at least this long: no more parts than bytes allow.
    if (static_cast<uint64_t>(partCount) * xob::kPartRecordSize > bytes.Left()) return false;
    if (partCount > 0) {
      level.parts.resize(partCount);
      AddMeshGeometryBytes(152 * static_cast<int64_t>(partCount));
    }
    uint64_t inflated = 0;
    for (MeshPart& part : level.parts)
      if (!ReadPart(bytes, level, part, inflated)) return false;
    // Refuses part counts that the compressed block could never fill, before LoadLodGeometry reads
    // any geometry. A block of 1000 bytes may claim at most 1000 * 1032 + 64 = 1032064 bytes.
    if (inflated > level.compressedSize * kMaxInflateRatio + 64) return false;
    if (partCount > 0) {
      // The contents aren't used, but they must be stepped over to reach the bone boxes: counts of
      // 3 and 1 skip 8 bytes. A level without parts has no such lists, whatever its header says.
      const uint64_t reserved =
          2ull * LoadU16(header + xob::kLevelReserved1) + 2ull * LoadU16(header + xob::kLevelReserved2);
      if (bytes.Take(reserved) == nullptr) return false;
    }
    const uint32_t boxCount = LoadU16(header + xob::kLevelBoneBoxes);
    if (boxCount > 0) {
      const uint8_t* const records = bytes.Take(static_cast<uint64_t>(xob::kBoneBoxSize) * boxCount);
      if (records == nullptr) return false;
      // Makes FinishMesh compute the bind matrices.
      anyBoneBoxes_ = true;
      level.boneBoxes.resize(boxCount);
      AddMeshGeometryBytes(32 * static_cast<int64_t>(boxCount));
      for (uint32_t i = 0; i < boxCount; ++i) {
        const uint8_t* const record = records + xob::kBoneBoxSize * i;
        MeshBoneBox& box = level.boneBoxes[i];
        box.bone = LoadU16(record);
        // Unlike the material below, the bone has no "none" value: 0xFFFF fails here like any
        // other index past the bones.
        if (box.bone >= mesh_.BoneCount()) return false;
        const uint16_t material = LoadU16(record + 2);
        box.material = material == xob::kNone ? -1 : material;
        box.box = LoadBox(record + 4);
      }
    }
    return true;
  }

  // Reads one record with its bone list and weight group headers, and places the part behind the
  // earlier ones through the running totals in level. The parts must therefore be read in file
  // order. No geometry is read here; the counts set now tell LoadLodGeometry's reads what to
  // expect.
  bool ReadPart(xob_reader::ChunkBytes& bytes, MeshLOD& level, MeshPart& part, uint64_t& inflated) {
    using namespace xob_reader;
    const uint8_t* const record = bytes.Take(xob::kPartRecordSize);
    if (record == nullptr) return false;
    const uint16_t partFlags = LoadU16(record + xob::kPartFlags);
    part.streamFlags = record[xob::kPartStreams];
    part.box = LoadBox(record + xob::kPartBox);
    if ((partFlags & xob::kPartHasAxis) != 0) {
      part.axis = std::make_unique<MeshAxisFrame>();
      const Vector3 axis = LoadVector(record + xob::kPartAxis);
      // The first axis is the record's direction.
      const Vector3 first = axis.Normalized();
      // The helper must not be nearly parallel to the first axis, or the cross product would
      // shrink towards zero and have no usable direction. Y is taken unless the axis itself is
      // close to Y, then X.
      const Vector3 helper = std::fabs(first.y) < 0.9f ? Vector3(0, 1, 0) : Vector3(1, 0, 0);
      // Normalized because helper and first needn't be at right angles. The third axis needs no
      // such step, being the product of two perpendicular unit vectors. A direction of (0, 0, 1)
      // gives (1, 0, 0) as second and (0, 1, 0) as third.
      const Vector3 second = helper.Cross(first).Normalized();
      const Vector3 third = first.Cross(second);
      part.axis->transform.orientation.SetColumn(0, first);
      part.axis->transform.orientation.SetColumn(1, second);
      part.axis->transform.orientation.SetColumn(2, third);
      part.axis->transform.position = (part.box.min + part.box.max) * 0.5f;
      part.axis->value = LoadF32(record + xob::kPartAxisValue);
      part.state |= MeshPart::kHasAxis;
    }
    if ((partFlags & xob::kPartNoCpuGeometry) != 0) part.state |= MeshPart::kNoCpuGeometry;
    part.triangleCount = LoadU16(record + xob::kPartTriangles);
    part.vertexCount = LoadU16(record + xob::kPartVertices);
    part.vertexRecordCount = LoadU16(record + xob::kPartVertexRecords);
    part.skinRecordCount = LoadU16(record + xob::kPartSkinRecords);
    part.texCoordSets = record[xob::kPartTexSets];
    part.partValue = LoadU16(record + xob::kPartValue);
    part.bonesPerVertex = record[xob::kPartBonesPerVertex];
    if (part.bonesPerVertex > 4) return false;
    part.boneListLength = record[xob::kPartBoneList];
    part.skinned = part.skinRecordCount != 0 ? 1 : 0;
    // Skinning blends one to four bones a vertex.
    if (part.skinned == 1 && part.bonesPerVertex == 0) return false;
    level.boneListTotal = static_cast<uint16_t>(level.boneListTotal + part.boneListLength);
    // Indices of all parts are numbered in one run: parts of 10 and 20 triangles start at 0 and 30
    // and leave a total of 90.
    part.firstIndex = level.indexTotal;
    level.indexTotal += 3 * part.triangleCount;
    const uint32_t strideA = part.GetVertexStrideA();
    const uint32_t strideB = part.GetVertexStrideB();
    // Rounds the start up to a multiple of this part's stride, so that it falls on a whole vertex
    // even when earlier parts have another stride. With 40 bytes used and a stride of 12 the part
    // starts at 48, and 10 vertices end at 168. The B stream below works the same way with its own
    // record count.
    part.offsetA = (level.bytesA + strideA - 1) / strideA * strideA;
    level.bytesA = part.offsetA + strideA * part.vertexCount;
    part.offsetB = (level.bytesB + strideB - 1) / strideB * strideB;
    level.bytesB = part.offsetB + strideB * part.vertexRecordCount;
    if (part.boneListLength > 0) {
      const uint8_t* const list = bytes.Take(part.boneListLength);
      if (list == nullptr) return false;
      part.boneList.assign(list, list + part.boneListLength);
      for (const uint8_t bone : part.boneList)
        if (bone >= mesh_.BoneCount()) return false;
    }
    level.bonesPerVertex = std::max(level.bonesPerVertex, part.bonesPerVertex);
    const uint32_t groups = record[xob::kPartWeightGroups];
    if (groups > 0) {
      const uint8_t* const headers = bytes.Take(static_cast<uint64_t>(xob::kWeightGroupHeaderSize) * groups);
      if (headers == nullptr) return false;
      // Filled before GeometryBytes is called at the end of this method.
      part.weightGroups.resize(groups);
      for (uint32_t i = 0; i < groups; ++i) {
        part.weightGroups[i].id = static_cast<int32_t>(LoadU32(headers + 8 * i));
        part.weightGroups[i].itemCount = LoadU32(headers + 8 * i + 4);
      }
    }
    const uint16_t material = LoadU16(record + xob::kPartMaterial);
    if (material == xob::kNone) {
      part.materialSlot = -1;
    } else {
      if (material >= materialNames_.size()) return false;
      // The flags tell the material what the part needs: a skinned part with two texture
      // coordinate sets asks for 0x800 | 4 | 0x100 = 0x904.
      uint32_t requestFlags = 0x800;
      if (part.skinned == 1) requestFlags |= 4;
      if (part.texCoordSets > 1) requestFlags |= 0x100;
      const ResourceName name = MaterialResourceName(String(materialNames_[material]));
      const int32_t slot = data_->Assignments().FindOrAdd(name, requestFlags);
      // materialSlot is an int16_t in which -1 means no material, so a slot that would turn
      // negative in the cast fails the read.
      if (slot > 32767) return false;
      part.materialSlot = static_cast<int16_t>(slot);
    }
    const uint64_t bytesOfPart = part.GeometryBytes();
    inflated += bytesOfPart;
    // The level's 32-bit total stops at UINT32_MAX instead of wrapping: with 10 left, a part of 50
    // bytes adds 10. The 64-bit sum in inflated stays exact for the ratio test in ReadLevel.
    level.geometryBytes += static_cast<uint32_t>(std::min<uint64_t>(bytesOfPart, UINT32_MAX - level.geometryBytes));
    return true;
  }

  bool ReadCollision(IFFInput& iff) {
    BulletManager* const physics = dynamic_cast<BulletManager*>(GetPhysicsManager());
    // Without a Bullet physics manager the chunk is skipped and the mesh loads without collision
    // geometry; that is no error.
    if (physics == nullptr) {
      iff.EndChunk(true);
      return true;
    }
    xob_reader::ChunkBytes bytes;
    bytes.ReadFrom(iff);
    if (!iff.EndChunk(true)) return false;
    const float* const parameters = mesh_.collisionParameters_;
    // The strings and the three parameters come from HEAD, so COLL relies on that chunk having
    // been read first.
    Ref<BulletObjectGeometry> geometry =
        LoadCollisionChunk(*physics, MeshName(), bytes.Data(), bytes.Size(), strings_,
                           Vector3(parameters[0], parameters[1], parameters[2]));
    if (!geometry) return false;
    mesh_.collision_ = geometry.Get();
    return true;
  }

  bool ReadPaths(IFFInput& iff) {
    using namespace xob_reader;
    ChunkBytes bytes;
    bytes.ReadFrom(iff);
    if (!iff.EndChunk(true)) return false;
    while (bytes.Left() > 0) {
      const uint8_t* const header = bytes.Take(xob::kPathHeaderSize);
      if (header == nullptr) return false;
      auto path = std::make_unique<MeshPath>();
      const uint32_t nameIndex = LoadU32(header);
      // An index past the table isn't an error: the path is kept without a name, and hasName tells
      // it from a path whose name is an empty string.
      path->hasName = nameIndex < strings_.size();
      if (path->hasName) path->name = strings_[nameIndex];
      const uint32_t valueCount = LoadU16(header + 4);
      const uint32_t pointCount = LoadU16(header + 6);
      const uint32_t linkCount = LoadU16(header + 8);
      const uint32_t entryCount = LoadU16(header + 10);
      path->value1 = LoadU32(header + 12);
      path->value2 = LoadU32(header + 16);
      const uint8_t* const values = bytes.Take(2ull * valueCount);
      // Each Take depends on the one before, so after a short array nothing later is taken and the
      // single test of entries covers all four. With 3 values, 2 points, 1 link and no entries a
      // record is 20 + 6 + 32 + 8 = 66 bytes long.
      const uint8_t* const points = values != nullptr ? bytes.Take(16ull * pointCount) : nullptr;
      const uint8_t* const links = points != nullptr ? bytes.Take(8ull * linkCount) : nullptr;
      const uint8_t* const entries = links != nullptr ? bytes.Take(8ull * entryCount) : nullptr;
      if (entries == nullptr) return false;
      for (uint32_t i = 0; i < valueCount; ++i) path->values.push_back(LoadU16(values + 2 * i));
      for (uint32_t i = 0; i < pointCount; ++i) {
        const uint8_t* const at = points + 16 * i;
        const std::array<float, 4> point = {LoadF32(at), LoadF32(at + 4), LoadF32(at + 8), LoadF32(at + 12)};
        path->points.push_back(point);
        // The fourth float is stored with the point but plays no part in the box.
        const Vector3 p(point[0], point[1], point[2]);
        path->box.min = Vector3(std::min(path->box.min.x, p.x), std::min(path->box.min.y, p.y),
                                std::min(path->box.min.z, p.z));
        path->box.max = Vector3(std::max(path->box.max.x, p.x), std::max(path->box.max.y, p.y),
                                std::max(path->box.max.z, p.z));
      }
      for (uint32_t i = 0; i < linkCount; ++i) {
        const uint8_t* const at = links + 8 * i;
        path->links.push_back({LoadU16(at), LoadU16(at + 2), LoadU16(at + 4), LoadU16(at + 6)});
      }
      for (uint32_t i = 0; i < entryCount; ++i) {
        const uint8_t* const at = entries + 8 * i;
        path->entries.push_back(MeshPathEntry{LoadU16(at), LoadU16(at + 2), LoadU32(at + 4)});
      }
      // Counted only now, when all four arrays are filled.
      AddMeshGeometryBytes(path->CountedBytes());
      mesh_.paths_.push_back(std::move(path));
    }
    return true;
  }

  bool ReadLods(IFFInput& iff, CInputStream& stream, uint64_t end) {
    const uint32_t levels = static_cast<uint32_t>(mesh_.levels_.size());
    if (levels == 0) {
      iff.EndChunk(true);
      return true;
    }
    const uint32_t last = levels - 1;
    // The detail setting is the finest level to load, held to the levels that exist. With 4 levels
    // a setting of 1 loads levels 3, 2 and 1; a setting of 9 loads only level 3.
    const uint32_t first = std::min<uint32_t>(static_cast<uint32_t>(std::max(CurrentModelDetail(), 0)), last);
    // Both ends start at the coarsest level; LoadLodGeometry widens the range as it goes.
    mesh_.firstLoaded_ = static_cast<uint16_t>(last);
    mesh_.lastLoaded_ = static_cast<uint16_t>(last);
    const uint64_t streamEnd = stream.Tell() + stream.Remaining();
    // Counts down from last to first inclusive. Testing before the decrement lets the unsigned
    // index stop correctly when first is 0.
    for (uint32_t i = last + 1; i-- > first;) {
      const uint64_t start = stream.Tell();
      const uint32_t size = mesh_.levels_[i]->compressedSize;
      // The block must fit both the chunk and the stream. The sums are 64-bit, so a huge
      // compressed size can't wrap past the test.
      if (start + size > end || start + size > streamEnd) return false;
      if (!LoadLodGeometry(stream, i, size)) return false;
      // The next block is found from the declared size, wherever the inflater left the stream.
      stream.Seek(start + size);
    }
    const bool exact = iff.EndChunk(true);
    // The result of EndChunk only counts for a mesh with one level; with more, the loop may stop
    // early and leave the finer blocks unread.
    return exact || last != 0;
  }

  // Inflates one block into the parts of its level. The level counts as busy throughout, on the
  // failing path too, and loaded is set only after every part has been read, so a partly filled
  // level is never marked as loaded.
  bool LoadLodGeometry(CInputStream& stream, uint32_t index, uint32_t size) {
    MeshLOD& level = *mesh_.levels_[index];
    level.busy.fetch_add(1);
    mesh_.firstLoaded_ = std::min<uint16_t>(mesh_.firstLoaded_, static_cast<uint16_t>(index));
    mesh_.lastLoaded_ = std::max<uint16_t>(mesh_.lastLoaded_, static_cast<uint16_t>(index));
    bool ok = true;
    {
      if (inflater_ == nullptr) inflater_ = std::make_unique<ZLibInflateState>();
      ZLibInputStream block(*inflater_, stream, size);
      for (MeshPart& part : level.parts) {
        if (!part.ReadGeometry(block, MeshName())) {
          ok = false;
          break;
        }
      }
      // The parts may have had all their bytes while the stream itself reports an error, so it is
      // asked once more at the end.
      if (ok && block.Failed()) ok = false;
    }
    if (ok) {
      level.loaded = true;
      AddMeshGeometryBytes(level.geometryBytes);
    } else {
      // Releases all parts, also those read before the one that failed.
      for (MeshPart& part : level.parts) part.ReleaseGeometry();
    }
    level.busy.fetch_sub(1);
    return ok;
  }

  bool FinishMesh() {
    // Bind matrices are only computed here when some level has bone boxes.
    if (mesh_.BoneCount() > 0 && anyBoneBoxes_ && !mesh_.ComputeBindMatrices()) return false;
    if (mapLength_ > 0) mesh_.sharedSlotMap_.assign(map_, map_ + mapLength_);
    if (!anySwitchFactor_) ComputeSwitchFactors();
    // Must follow the reading of all levels, which collects the material assignments, and come
    // before the loop and FindAiTransparency, which both use the resolved materials.
    data_->ResolveMaterials(MeshName());
    int32_t renderOrder = -1;
    bool anyMaterial = false;
    for (const CountedRef<MaterialHandle>& material : data_->Materials()) {
      if (!material) continue;
      // The first material replaces the -1 instead of being compared with it, so sort values of -5
      // and -3 give -3. The -1 stays only when no material was resolved.
      renderOrder = anyMaterial ? std::max(renderOrder, material->SortValue()) : material->SortValue();
      anyMaterial = true;
    }
    mesh_.SetRenderOrder(renderOrder);
    FindAiTransparency();
    mesh_.AddComponentData(*data_);
    return true;
  }

  void ComputeSwitchFactors() {
    const uint32_t levels = static_cast<uint32_t>(mesh_.levels_.size());
    std::fill(std::begin(mesh_.switchFactors_), std::end(mesh_.switchFactors_), 0.0f);
    if (levels <= 1) return;
    const float reference = std::clamp(mesh_.lodReferenceSize_, 32.0f, 400.0f);
    // Maps a reference size of 32 to 400 onto a scale of 0.075 to 1.5, as 0.0027173914 is about
    // 1/368. A size of 216 gives 0.5 * 1.425 + 0.075 = 0.7875.
    const float scale = std::clamp((reference - 32.0f) * 0.0027173914f * 1.425f + 0.075f, 0.075f, 1.5f);
    for (uint32_t i = 0; i + 1 < levels; ++i) {
      // Spreads the levels over the six steps, the last but one always getting the smallest. With
      // 4 levels, levels 0, 1 and 2 use steps 0, 2 and 5; at a scale of 0.7875 their factors are
      // about 0.551, 0.276 and 0.035, and level 3 keeps 0.
      const uint32_t step = i == levels - 2 ? 5 : std::min<uint32_t>(6 * i / (levels - 1), 5);
      mesh_.switchFactors_[i] = scale * xob_reader::kSwitchSteps[step];
    }
  }

  void FindAiTransparency() {
    if (mesh_.levels_.empty()) return;
    std::vector<AiTransparencyVolume> found;
    // Needs only the part records from HEAD, so it also works when the detail setting left the
    // geometry of level 0 unread.
    for (const MeshPart& part : mesh_.levels_[0]->parts) {
      if (part.materialSlot < 0) continue;
      const auto slot = static_cast<size_t>(part.materialSlot);
      if (slot >= data_->Materials().size() || !data_->Materials()[slot]) continue;
      float value = 0;
      if (!data_->Materials()[slot]->FindParameter("ai_transparency", value) || value == 0) continue;
      const Vector3 half = (part.box.max - part.box.min) * 0.5f;
      // A flat box is left out because the inverse half sizes below would divide by zero. A box of
      // 2 by 4 by 8 gives (1, 0.5, 0.25).
      if (half.x == 0 || half.y == 0 || half.z == 0) continue;
      found.push_back(AiTransparencyVolume{(part.box.min + part.box.max) * 0.5f,
                                           Vector3(1.0f / half.x, 1.0f / half.y, 1.0f / half.z)});
    }
    if (!found.empty()) mesh_.aiVolumes_ = std::move(found);
  }

  MeshObject& mesh_;
  // Collects the material assignments while parts are read, and is attached to the mesh as the
  // last step of FinishMesh.
  VObjectComponentData* const data_;
  // Only the first mapLength_ entries have meaning; the zeros behind them are not bone indices.
  uint8_t map_[kSharedBoneCount] = {};
  uint32_t mapLength_ = 0;
  std::vector<std::string> strings_;
  // String table indices in file order; a part's material number is a position in this list.
  std::vector<uint16_t> materialNames_;
  bool anyBoneBoxes_ = false;
  bool anySwitchFactor_ = false;
  bool sawHead_ = false;
  bool sawLods_ = false;
  // One inflate state for the blocks of the file, made for the first.
  std::unique_ptr<ZLibInflateState> inflater_;
};

bool MeshObject::LoadFromStream(CInputStream& stream) {
  IFFInput iff;
  char formType[4] = {};
  if (!iff.Open(&stream, formType)) return false;
  // formType has no terminating NUL, so exactly four bytes are compared. Up to here the mesh is
  // untouched.
  if (std::memcmp(formType, xob::kFormType, 4) != 0) return false;
  XobReader reader(*this);
  // The reader gets the stream besides the IFF wrapper around it because the LODS blocks are
  // inflated straight from the stream; both share its position.
  return reader.Read(iff, stream);
}

}  // namespace zrn
