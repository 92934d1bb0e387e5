#pragma once
// The bytes of an "XOB6" mesh file, shared by the reader and the writer of
// tools/mesh_builder. An IFF form ("FORM", big-endian length, "XOB6") of
// chunks: "HEAD" (first), "COLL", "PATH" and "LODS"; other chunks are
// skipped. Chunk lengths are big-endian, everything inside a chunk
// little-endian; a uint16 index of 0xFFFF means none.
//
// HEAD: the 60-byte header, the string table (T bytes of NUL-terminated
// strings: as many strings as NUL bytes), M uint16 material name indices,
// B 36-byte bones, W uint32 weight name indices, L levels (a 24-byte
// header, P 72-byte part records each followed by its bone list and its
// 8-byte weight group headers, then, when P > 0, the two reserved uint16
// lists, then X 28-byte bone boxes), F 52-byte frames and A 4-byte bone
// aliases.
// LODS: one zlib block per level, the coarsest first; a block holds, for
// each part of its level: position indices and render indices (3 uint16
// a triangle each), then by stream flag positions (12 bytes, or 16 with
// skin data), normals (uint32), texture coordinates (2 uint16 a vertex and
// set), vertex records (12 bytes), skin records (16 bytes), then each
// weight group's 20-byte items.
// PATH: records of a 20-byte header and four arrays, until the chunk ends.

#include <cstddef>
#include <cstdint>

namespace zrn::xob {

inline constexpr char kFormType[5] = "XOB6";
inline constexpr size_t kHeaderSize = 60;
inline constexpr size_t kBoneSize = 36;
inline constexpr size_t kLevelHeaderSize = 24;
inline constexpr size_t kPartRecordSize = 72;
inline constexpr size_t kWeightGroupHeaderSize = 8;
inline constexpr size_t kBoneBoxSize = 28;
inline constexpr size_t kFrameSize = 52;
inline constexpr size_t kAliasSize = 4;
inline constexpr size_t kPathHeaderSize = 20;
inline constexpr size_t kWeightItemSize = 20;
inline constexpr size_t kVertexRecordSize = 12;
inline constexpr size_t kSkinRecordSize = 16;
inline constexpr uint16_t kNone = 0xFFFF;

// Header offsets.
inline constexpr size_t kHeaderBox = 4;
inline constexpr size_t kHeaderCollision = 28;
inline constexpr size_t kHeaderLodReference = 40;
inline constexpr size_t kHeaderMaterials = 44;
inline constexpr size_t kHeaderBones = 46;
inline constexpr size_t kHeaderLevels = 48;
inline constexpr size_t kHeaderSetting = 50;
inline constexpr size_t kHeaderFrames = 52;
inline constexpr size_t kHeaderAliases = 53;
inline constexpr size_t kHeaderWeights = 54;
inline constexpr size_t kHeaderStrings = 56;

// Part record offsets.
inline constexpr size_t kPartFlags = 4;
inline constexpr size_t kPartStreams = 6;
inline constexpr size_t kPartBox = 8;
inline constexpr size_t kPartAxis = 32;
inline constexpr size_t kPartAxisValue = 44;
inline constexpr size_t kPartTriangles = 48;
inline constexpr size_t kPartVertices = 50;
inline constexpr size_t kPartVertexRecords = 52;
inline constexpr size_t kPartSkinRecords = 54;
inline constexpr size_t kPartTexSets = 58;
inline constexpr size_t kPartValue = 60;
inline constexpr size_t kPartMaterial = 62;
inline constexpr size_t kPartBoneList = 64;
inline constexpr size_t kPartBonesPerVertex = 65;
inline constexpr size_t kPartWeightGroups = 66;

// Part flags.
inline constexpr uint16_t kPartHasAxis = 0x1;
inline constexpr uint16_t kPartNoCpuGeometry = 0x8;

// Level header offsets.
inline constexpr size_t kLevelParts = 0;
inline constexpr size_t kLevelReserved1 = 2;
inline constexpr size_t kLevelReserved2 = 4;
inline constexpr size_t kLevelSwitchFactor = 8;
inline constexpr size_t kLevelBoneBoxes = 14;
inline constexpr size_t kLevelValue = 16;
inline constexpr size_t kLevelBlockSize = 20;

}  // namespace zrn::xob
