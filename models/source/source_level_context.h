#pragma once
// What the reader of one source level block shares with the reader of its
// tagged section: the file's faces as written, which stored face came from
// which file face, the switches of the read and the level's message budget.

#include <cstdint>
#include <vector>

#include "core/containers/auto_array.h"
#include "core/strings/rstring.h"

class Shape;

namespace source_level {

// The level kind bits a level is read with.
inline constexpr int32_t kKindFlatNormals = 1;
inline constexpr int32_t kKindNoTextureCoordinates = 2;

// The largest vertex index a level stores; a level needing more fails.
inline constexpr int32_t kMaxVertices = 32767;

struct FileVertex {
  int32_t point = 0;
  int32_t normal = 0;
  float u = 0.0f;
  float v = 0.0f;
};

struct FileFace {
  int32_t vertexCount = 0;
  FileVertex vertices[4];
  uint32_t flags = 0;
  RString texture;
  RString material;
};

// The position in a stored face of vertex k of the face as written: stored
// faces have their winding reversed, which is its own inverse.
int32_t StoredPosition(int32_t vertexCount, int32_t k);

class LevelReadContext {
 public:
  LevelReadContext(Shape& level, const char* modelName, bool mirror, int32_t version, int32_t kind,
                   AutoArray<float>& masses)
      : level(level), modelName(modelName), mirror(mirror), version(version), kind(kind), masses(masses) {}

  // True while the level may still write a budgeted message.
  bool TakeMessage() {
    if (messageBudget <= 0) return false;
    --messageBudget;
    return true;
  }
  // The byte offset of a stored face in the level's face store.
  int32_t StoredFaceOffset(int32_t storedFace) const { return storedFaceOffsets[storedFace]; }

  Shape& level;
  const char* modelName;
  const bool mirror;
  const int32_t version;
  const int32_t kind;
  AutoArray<float>& masses;
  int32_t pointCount = 0;
  std::vector<FileFace> fileFaces;
  // Per stored face (multi-pass copies included): the file face it came
  // from and its offset.
  std::vector<int32_t> storedFaceSources;
  std::vector<int32_t> storedFaceOffsets;
  int32_t messageBudget = 5;
};

// The vertex index written into a stored face.
void SetFaceVertex(Shape& level, int32_t offset, int32_t position, uint16_t vertex);

// Records a vertex's source point, growing the map with free slots.
void SetVertexPoint(Shape& level, int32_t vertex, int32_t point);

// Reads the tags after "TAGG" up to "#EndOfFile#" or the end of the data.
// False when the level has to be refused (its vertex table would overflow).
bool ReadLevelTags(class QIStream& in, LevelReadContext& context);

}  // namespace source_level
