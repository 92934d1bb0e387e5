#pragma once
// The vertex-data block of a binarized level: clip flags, texture
// coordinate sets, positions, normals, tangents and the bone and 32-byte
// records, in the forms of every file version read (before 45 the old
// float forms, converted while reading; before 50 the clip flags lie
// before the faces).

#include <cstdint>

#include "models/vertex_table.h"

class SerializeBinStream;

namespace binarized {

// Reads the block's fields after its length into the table's data, which
// it makes when there is none, and checks that every per-vertex array has
// vertexCount elements (the second UV set and the optional arrays may also
// be empty). Before version 50 the clip flags come from oldClipFlags, or,
// without them, are andHints for every vertex. False when it does not read;
// the data is then dropped.
bool ReadVertexData(SerializeBinStream& stream, VertexTable& table, int32_t vertexCount,
                    const CondensedArray<uint32_t>* oldClipFlags);
// Writes the block's fields after its length in the stream's version.
void WriteVertexData(SerializeBinStream& stream, VertexTable& table);
// Turns the data by 180 degrees about the vertical axis: positions,
// normals and, when asked, both words of every tangent pair.
void MirrorVertexData(VertexTableData& data, bool withTangents);
// Negates each 10-bit field of a packed normal.
uint32_t NegatePackedNormal(uint32_t packed);

}  // namespace binarized
