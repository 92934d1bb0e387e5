#pragma once
// Writes models in the source (authoring) form: level blocks of points with
// their flags, normals and faces naming texture and material, each followed
// by its tagged section ("TAGG": named selections, properties, point masses,
// the second coordinate set, keyframe phases, "#EndOfFile#") and its
// resolution, inside an "MLOD" container. Production writes "P3DM"
// version 0x100 with its 28-byte header; the other layouts, header sizes,
// versions and containers are for tests of the reader.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "models/lod_shape.h"

namespace model_builder {

struct SourceVertex {
  int32_t point = 0;
  int32_t normal = 0;
  float u = 0.0f;
  float v = 0.0f;
};

struct SourceFace {
  // As written: the reader stores faces with their winding reversed.
  std::vector<SourceVertex> vertices;
  uint32_t flags = 0;
  std::string texture;
  std::string material;
  // The second coordinate set of each vertex, when the level has one.
  std::vector<std::pair<float, float>> secondUV;
};

struct SourceSelection {
  std::string name;
  // One weight byte a point (0: not in it; 1: full weight) and one byte a
  // face (non-zero: in it).
  std::vector<uint8_t> points;
  std::vector<uint8_t> faces;
};

struct SourcePhase {
  float time = 0.0f;
  std::vector<Vector3> points;
};

// A tag written as given, before the level's own tags.
struct SourceRawTag {
  std::string name;
  std::string data;
};

struct SourceLevel {
  std::vector<Vector3> points;
  // Per point; missing entries are 0.
  std::vector<uint32_t> pointFlags;
  std::vector<Vector3> normals;
  std::vector<SourceFace> faces;
  std::vector<SourceRawTag> rawTags;
  std::vector<SourceSelection> selections;
  std::vector<std::pair<std::string, std::string>> properties;
  std::vector<float> masses;
  bool secondUVSet = false;
  std::vector<SourcePhase> phases;
  float resolution = 0.0f;
};

enum class SourceLayout { P3DM, SP3X, SP3D };

struct SourceLevelFormat {
  SourceLayout layout = SourceLayout::P3DM;
  // "P3DM" and "SP3X": bytes from the block start to the first point (at
  // least 28; the rest of a larger header is zeros).
  int32_t headerSize = 28;
  int32_t version = 0x100;
  bool endOfFileTag = true;
  bool resolution = true;
};

// One level block with its tags and resolution.
std::string WriteSourceLevel(const SourceLevel& level, const SourceLevelFormat& format = {});
// A tag header: the 64-byte form for names below 64 characters, the long
// form (a byte 1, the name, a zero) for longer ones; then the size.
std::string SourceTagHeader(const std::string& name, int32_t size);
std::string SourceTag(const std::string& name, const std::string& data);
// "MLOD": magic, version 0x101, level count, blocks. "NLOD": magic, level
// count, blocks (no version: the reader takes their masses as absent).
// Oldest: no container at all, the blocks as they are (the reader takes
// the first as the model's only level).
enum class SourceContainer { MLOD, NLOD, Oldest };

std::string WriteSourceModel(const std::vector<std::string>& levelBlocks,
                             SourceContainer container = SourceContainer::MLOD);

// The source level of a built model's level: one point a vertex, faces in
// file winding with their textures, the selections, properties and, for the
// geometry level, the model's point masses.
SourceLevel SourceLevelOf(const LODShape& model, int32_t levelIndex);
// The source file of a built model.
bool SaveSourceModel(const LODShape& model, const char* path, std::string& error);
// Reads the description file, builds the model named name and writes its
// source file.
bool BuildSourceModelFile(const char* descriptionPath, const char* name, const char* outputPath, std::string& error);

}  // namespace model_builder
