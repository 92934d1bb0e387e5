#pragma once
// Writes "XOB6" mesh files (resources/meshes/xob_format.h) from a
// description: in code for the tests, benchmarks and fuzz seeds, or from a
// JSON text for the sample's files. The writer writes what the description
// says, bad indices included, so tests can make broken files; BuildMeshFile
// refuses a description whose file would read back differently.

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace mesh_builder {

inline constexpr uint16_t kNone = 0xFFFF;

struct BoneDescription {
  std::string name;
  std::array<float, 3> position{};  // relative to the parent
  std::array<float, 4> rotation{0, 0, 0, 1};
  uint16_t next = kNone;
  uint16_t child = kNone;
};

struct SkinRecord {
  std::array<uint8_t, 4> bones{};  // into the part's bone list
  std::array<float, 3> weights{1, 0, 0};
};

struct WeightGroupDescription {
  uint32_t id = 0;
  uint32_t itemCount = 0;  // 20 bytes each, written as a pattern
};

struct PartDescription {
  uint16_t flags = 0;
  uint8_t streams = 0x01 | 0x02 | 0x04 | 0x08;
  std::array<float, 6> box{};
  std::array<float, 3> axis{1, 0, 0};
  float axisValue = 0;
  // Three a triangle each.
  std::vector<uint16_t> positionIndices;
  std::vector<uint16_t> renderIndices;
  std::vector<std::array<float, 3>> positions;
  std::vector<uint32_t> positionSkinRecords;  // one a position, with skin data
  std::vector<uint32_t> normals;
  uint8_t texCoordSets = 1;
  std::vector<uint16_t> texCoords;  // 2 a vertex and set
  std::vector<std::array<uint32_t, 3>> vertexRecords;
  std::vector<SkinRecord> skinRecords;
  std::vector<uint8_t> boneList;
  uint8_t bonesPerVertex = 0;
  uint16_t value = kNone;
  uint16_t material = kNone;  // into the mesh's material list
  std::vector<WeightGroupDescription> weightGroups;
  // Counts written in place of the arrays' own sizes, for broken files.
  int32_t vertexCountOverride = -1;
  int32_t triangleCountOverride = -1;
};

struct BoneBoxDescription {
  uint16_t bone = 0;
  uint16_t material = kNone;
  std::array<float, 6> box{};
};

struct LevelDescription {
  std::vector<PartDescription> parts;
  float switchFactor = 0;
  uint32_t value = 0;
  std::vector<uint16_t> reserved1;
  std::vector<uint16_t> reserved2;
  std::vector<BoneBoxDescription> boneBoxes;
  // Bytes the block loses at its end, for broken files.
  uint32_t cutBlock = 0;
};

struct FrameDescription {
  std::array<float, 6> values{};
  std::array<float, 3> position{};
  std::array<float, 4> rotation{0, 0, 0, 1};
};

struct AliasDescription {
  std::string name;
  uint8_t bone = 0;
};

struct PathDescription {
  std::string name;
  std::vector<uint16_t> values;
  std::vector<std::array<float, 4>> points;
  std::vector<std::array<uint16_t, 4>> links;
  std::vector<std::pair<std::array<uint16_t, 2>, uint32_t>> entries;
  uint32_t value1 = 0;
  uint32_t value2 = 0;
};

// A box record of the "COLL" chunk.
struct CollisionBoxDescription {
  std::string name;
  std::string material;
  std::array<float, 3> position{};
  std::array<float, 3> size{1, 1, 1};
};

struct MeshDescription {
  std::string formType = "XOB6";
  std::array<float, 6> box{};
  std::array<float, 3> collisionParameters{};
  float lodReferenceSize = 0;
  uint8_t setting = 1;
  std::vector<std::string> materials;
  std::vector<BoneDescription> bones;
  std::vector<std::string> weightNames;
  std::vector<LevelDescription> levels;
  std::vector<FrameDescription> frames;
  std::vector<AliasDescription> aliases;
  std::vector<PathDescription> paths;
  std::vector<CollisionBoxDescription> collisionBoxes;
  // Chunks written between "HEAD" and "LODS": tag and payload.
  std::vector<std::pair<std::string, std::string>> extraChunks;
  // Extra strings at the end of the table, and whether its last string
  // loses its terminator.
  std::vector<std::string> extraStrings;
  bool cutLastTerminator = false;
};

// The file's bytes.
std::string WriteXob(const MeshDescription& mesh);

// A box part of the given size centred at the origin (8 positions, 12
// triangles), with normals, one texture coordinate set and vertex records.
PartDescription BoxPart(float halfX, float halfY, float halfZ, uint16_t material);

// The description of a JSON text; bone files named by "skeleton" are read
// relative to baseFolder. False with a message on a bad text.
bool ParseMeshDescription(const std::string& json, const std::string& baseFolder, MeshDescription& mesh,
                          std::string& error);

// Empty when the file reads back as described; the first difference else.
std::string CheckReadBack(const MeshDescription& mesh, const std::string& file);

// Reads the description, writes the file when it reads back as described.
bool BuildMeshFile(const std::string& descriptionPath, const std::string& outputPath, std::string& error);

}  // namespace mesh_builder
