/*
 * Turns one in-memory description of a world into the bytes of a source-form file. The two writers
 * share the description and the helpers for transforms and fixed-size names, but each has its own
 * field order, which is the format itself: moving a line changes what a reader finds. Values are
 * copied into locals before they are handed to the stream, since the description is const. The
 * writers do little checking, so the caller must fill the grids to match the sizes.
 */
#pragma once
// Writers of worlds in source form for the tests: the "OPRW" version 3
// layout and each version of the older family, from one description.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "banks/serialize_bin_stream.h"
#include "banks/streams/output_stream.h"
#include "core/math/matrix4.h"

namespace vorn::test {

struct SourceWorldObject {
  // Written from version 4 of the older family and in the "OPRW" layout; earlier versions have no
  // place for it.
  int32_t fileId = 0;
  std::string model;
  Matrix4 transform{};
  // Version 2: the position in land cells, the height above the terrain
  // and the heading in degrees.
  float cellX = 0, heightOffset = 0, cellZ = 0, heading = 0;
};

struct SourceWorld {
  // Versions up to 4 write only terrainRange, so there both ranges must be equal.
  int landRange = 4;
  int terrainRange = 8;
  // Width of a land cell in metres. Only versions 5 to 8 store it.
  float landGrid = 50;
  // terrainRange * terrainRange heights, rows by z.
  std::vector<float> heights;
  // landRange * landRange texture indices, rows by z.
  std::vector<int16_t> texIndex;
  // Versions up to 5 hold at most 512 names of 32 bytes; anything beyond that is dropped.
  std::vector<std::string> textures;
  std::vector<SourceWorldObject> objects;
  // Version 3 only.
  std::vector<int32_t> cellFlags;
  // One byte for each land cell; cells without a value are written as 0.
  std::vector<uint8_t> envValues;
  // The table that the model indices of the objects point into.
  std::vector<std::string> models;
  std::vector<Vector3> mounts;
};

// Twelve floats, 48 bytes: the three columns of the orientation, then the position.
inline void WriteTransform(SerializeBinStream& out, const Matrix4& transform) {
  for (int column = 0; column < 3; ++column) {
    Vector3 axis = transform.orientation.Column(column);
    out.Transfer(axis.x);
    out.Transfer(axis.y);
    out.Transfer(axis.z);
  }
  Vector3 position = transform.position;
  out.Transfer(position.x);
  out.Transfer(position.y);
  out.Transfer(position.z);
}

// Writes exactly size bytes, filled up with zeros. Longer text is cut, and text of size bytes or
// more has no closing zero.
inline void WritePadded(SerializeBinStream& out, const std::string& text, size_t size) {
  std::vector<char> bytes(size, 0);
  std::memcpy(bytes.data(), text.data(), std::min(size, text.size()));
  out.TransferBinary(bytes.data(), static_cast<int32_t>(size));
}

// Copies what was written so far, so the result outlives the stream.
inline std::vector<char> Bytes(const QOStrStream& out) {
  return std::vector<char>(out.GetData(), out.GetData() + out.Tell());
}

// An older-family file of the version (2 to 8).
inline std::vector<char> WriteOlderWorld(const SourceWorld& world, int version) {
  QOStrStream stream;
  SerializeBinStream out(stream);
  // The version is the first character: version 6 gives "6WWQ". This works for one digit only.
  char magic[4] = {static_cast<char>('0' + version), 'W', 'W', 'Q'};
  out.TransferBinary(magic, 4);
  int32_t land = world.landRange;
  int32_t terrain = world.terrainRange;
  if (version <= 4) {
    // There is one grid here, so its size stands for both land and terrain.
    out.Transfer(terrain);
    out.Transfer(terrain);
  } else {
    out.Transfer(land);
    out.Transfer(land);
    out.Transfer(terrain);
    out.Transfer(terrain);
    float grid = world.landGrid;
    out.Transfer(grid);
  }
  for (float height : world.heights) {
    if (version == 8) {
      out.Transfer(height);
    } else {
      // The cast cuts towards zero, so half a step is added away from zero first: 0.585 / 0.045
      // may come out just below 13 and would otherwise be stored as 12. Sixteen bits reach about
      // 1474 m up or down.
      int16_t stored = static_cast<int16_t>(height / 0.045f + (height >= 0 ? 0.5f : -0.5f));
      out.Transfer(stored);
    }
  }
  for (int16_t index : world.texIndex) out.Transfer(index);
  if (version <= 5) {
    // The table has 512 entries whatever the world uses; unused ones are all zeros.
    for (size_t i = 0; i < 512; ++i) WritePadded(out, i < world.textures.size() ? world.textures[i] : "", 32);
  } else {
    int32_t count = static_cast<int32_t>(world.textures.size());
    out.Transfer(count);
    for (const std::string& name : world.textures) {
      int32_t length = static_cast<int32_t>(name.size());
      out.Transfer(length);
      // An empty name consists of its length alone, without the extra number that version 7 adds
      // after a name.
      if (length == 0) continue;
      out.TransferBinary(const_cast<char*>(name.data()), length);
      if (version >= 7) {
        int32_t ignored = 0;
        out.Transfer(ignored);
      }
    }
  }
  for (const SourceWorldObject& object : world.objects) {
    SourceWorldObject copy = object;
    if (version >= 6) {
      WriteTransform(out, copy.transform);
      int32_t length = static_cast<int32_t>(copy.model.size());
      out.Transfer(copy.fileId);
      // A length of 0 with no name after it is how an empty name is written in these versions.
      out.Transfer(length);
      out.TransferBinary(copy.model.data(), length);
    } else if (version >= 3) {
      WriteTransform(out, copy.transform);
      if (version >= 4) {
        out.Transfer(copy.fileId);
        WritePadded(out, copy.model, 76);
      } else {
        // Version 3 gives the name the 4 bytes that version 4 uses for the id, so a record has 128
        // bytes in both.
        WritePadded(out, copy.model, 80);
      }
    } else {
      out.Transfer(copy.cellX);
      out.Transfer(copy.heightOffset);
      out.Transfer(copy.cellZ);
      out.Transfer(copy.heading);
      // Four floats and 48 bytes of name make a record of 64 bytes.
      WritePadded(out, copy.model, 48);
    }
  }
  return Bytes(stream);
}

// An "OPRW" file of version 3; objects name models by their index in
// world.models through their fileId's order in the list.
inline std::vector<char> WriteSourceOprw(const SourceWorld& world, const std::vector<int32_t>& modelIndexes) {
  QOStrStream stream;
  SerializeBinStream out(stream);
  int32_t magic = 0x5750524F;
  int32_t version = 3;
  out.Transfer(magic);
  out.Transfer(version);
  int32_t land = world.landRange;
  int32_t terrain = world.terrainRange;
  out.Transfer(land);
  out.Transfer(land);
  out.Transfer(terrain);
  out.Transfer(terrain);
  const int cells = land * land;
  std::vector<int32_t> flags = world.cellFlags;
  // Short or empty lists are filled up with zeros, so a test may leave them out.
  flags.resize(static_cast<size_t>(cells));
  out.TransferBuffer(flags.data(), 4 * cells, true);
  std::vector<uint8_t> env = world.envValues;
  env.resize(static_cast<size_t>(cells));
  out.TransferBuffer(env.data(), cells, true);
  int32_t mounts = static_cast<int32_t>(world.mounts.size());
  out.Transfer(mounts);
  for (Vector3 mount : world.mounts) {
    out.Transfer(mount.x);
    out.Transfer(mount.y);
    out.Transfer(mount.z);
  }
  std::vector<int16_t> texIndex = world.texIndex;
  texIndex.resize(static_cast<size_t>(cells));
  out.TransferBuffer(texIndex.data(), 2 * cells, true);
  // A block of one int for each land cell that carries nothing from the description. It must stay
  // between the texture indices and the heights to keep the later fields in place.
  std::vector<int32_t> discarded(static_cast<size_t>(cells), 0x11111111);
  out.TransferBuffer(discarded.data(), 4 * cells, true);
  std::vector<float> heights = world.heights;
  // Unlike the cell grids this one is not resized, so it must already hold terrain * terrain
  // values.
  out.TransferBuffer(heights.data(), 4 * terrain * terrain, true);
  int32_t textures = static_cast<int32_t>(world.textures.size());
  out.Transfer(textures);
  for (const std::string& name : world.textures) {
    // The size includes the closing zero, which marks the end of the name; a further byte follows
    // for textures but not for models.
    out.TransferBinary(const_cast<char*>(name.c_str()), static_cast<int32_t>(name.size() + 1));
    uint8_t ignored = 0;
    out.Transfer(ignored);
  }
  int32_t models = static_cast<int32_t>(world.models.size());
  out.Transfer(models);
  for (const std::string& name : world.models) {
    out.TransferBinary(const_cast<char*>(name.c_str()), static_cast<int32_t>(name.size() + 1));
  }
  for (size_t i = 0; i < world.objects.size(); ++i) {
    SourceWorldObject copy = world.objects[i];
    // modelIndexes needs an entry for each object, in the same order.
    int32_t model = modelIndexes[i];
    out.Transfer(copy.fileId);
    out.Transfer(model);
    WriteTransform(out, copy.transform);
  }
  // Stands where the next record's id would be and ends the list, so -1 cannot serve as an
  // object's id.
  int32_t end = -1;
  out.Transfer(end);
  return Bytes(stream);
}

}  // namespace vorn::test
