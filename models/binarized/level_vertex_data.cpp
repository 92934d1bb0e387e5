/*
 * Reads and writes the vertex block of one level, and turns or negates its packed directions.
 * ReadVertexData and WriteVertexData walk the same fields in the same order and branch on the same
 * version numbers, so a change to one needs its match in the other. Old layouts pass through
 * temporary float arrays, and the table holds the packed form whatever the version. A read that
 * fails, or whose arrays differ in size, leaves the table without data.
 */
#include "models/binarized/level_vertex_data.h"

#include <algorithm>
#include <limits>

#include "banks/serialize_bin_stream.h"
#include "models/binarized/binarized_arrays.h"
#include "models/vertex_encodings.h"

namespace binarized {

namespace {

// Two directions of an old tangent frame, as floats.
struct OldTangentPair {
  Vector3 u;
  Vector3 v;
};
// The transfer templates move these types as raw bytes, so their sizes are part of the file
// format; padding or a new member would shift all that follows.
static_assert(sizeof(OldTangentPair) == 24);
static_assert(sizeof(Vector3) == 12);
static_assert(sizeof(UVPair) == 8);

constexpr int32_t kMaxUVSets = 2;

// The range goes first, as the values are encoded against it. When reading, a fresh set takes the
// range and replaces the old one, so no earlier values are left. The scale from SetRange matters
// only for appending and is ignored here.
void TransferUVSet(SerializeBinStream& stream, UVSet& set, int32_t limit) {
  UVPair minimum = set.Minimum();
  UVPair maximum = set.Maximum();
  stream.Transfer(minimum.u);
  stream.Transfer(minimum.v);
  stream.Transfer(maximum.u);
  stream.Transfer(maximum.v);
  if (stream.IsLoading()) {
    UVSet fresh;
    UVPair scale;
    fresh.SetRange(scale, minimum, maximum);
    set = fresh;
  }
  TransferCondensed(stream, set.Values(), true, limit, "texture coordinates");
}

// Old sets stored their coordinates as float pairs.
void ReadOldUVSet(SerializeBinStream& stream, UVSet& set, int32_t limit) {
  CondensedArray<UVPair> pairs;
  TransferCondensed(stream, pairs, true, limit, "texture coordinates");
  if (Failed(stream)) return;
  set = UVSet();
  if (pairs.IsCondensed()) {
    set.InitCondensed(pairs.CondensedValue(), pairs.Size());
    return;
  }
  const AutoArray<UVPair>& plain = pairs.PlainArray();
  // Leaves before the search: with no pairs the bounds would stay inverted.
  if (plain.Empty()) return;
  // Both bounds start at the far end, so the first pair replaces them. The maximum starts at minus
  // max() because the min() of a float type is the smallest positive normal number. Pairs (0.25,
  // 2) and (0.75, 0) give the corners (0.25, 0) and (0.75, 2).
  UVPair minimum{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
  UVPair maximum{-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()};
  for (const UVPair& pair : plain) {
    minimum.u = std::min(minimum.u, pair.u);
    minimum.v = std::min(minimum.v, pair.v);
    maximum.u = std::max(maximum.u, pair.u);
    maximum.v = std::max(maximum.v, pair.v);
  }
  const UVPair scale = set.InitRange(minimum, maximum);
  set.Values().PlainArray().Realloc(plain.Size());
  for (const UVPair& pair : plain) set.Append(scale, pair.u, pair.v);
}

void WriteOldUVSet(SerializeBinStream& stream, const UVSet& set) {
  CondensedArray<UVPair> pairs;
  // Kept condensed by hand, since TransferCondensed does not look for uniform values itself.
  if (set.Values().IsCondensed()) {
    pairs.SetCondensed(set.GetUV(0), set.Size());
  } else {
    for (int i = 0; i < set.Size(); ++i) pairs.Add(set.GetUV(i));
  }
  TransferCondensed(stream, pairs, true, kMaxElements, "texture coordinates");
}

uint32_t PackTangent(const Vector3& v) { return PackNormal101010(v); }

// A per-vertex array must have one element a vertex; optional ones may be
// empty.
bool SizeMatches(SerializeBinStream& stream, int32_t size, int32_t vertexCount, bool optional, const char* what) {
  if (size == vertexCount || (optional && size == 0)) return true;
  FailFormat(stream, "%s: %d elements for %d vertices", what, size, vertexCount);
  return false;
}

}  // namespace

// The three fields are signed and the top two bits are kept as they are. Field 0x001 becomes -1,
// stored as 0x3FF. The range is -512 to 511, so -512 has no opposite and becomes 511; a second
// call then gives -511, the one case where two calls do not restore the field.
uint32_t NegatePackedNormal(uint32_t packed) {
  uint32_t result = packed & 0xC0000000u;
  for (int shift = 0; shift < 30; shift += 10) {
    const uint32_t field = (packed >> shift) & 0x3FFu;
    // Moving the field to the top of the word and back as a signed value spreads its sign bit:
    // 0x3FF becomes -1.
    const int32_t value = static_cast<int32_t>(field << 22) >> 22;
    const int32_t negated = std::min(-value, 511);
    result |= (static_cast<uint32_t>(negated) & 0x3FFu) << shift;
  }
  return result;
}

// Negating two axes is a rotation, not a reflection, so the winding of the faces stays valid. A
// condensed normal array stays condensed, with its single value turned. Texture coordinates, clip
// flags and both kinds of records are left alone.
void MirrorVertexData(VertexTableData& data, bool withTangents) {
  for (Vector3& position : data.positions) {
    position.x = -position.x;
    position.z = -position.z;
  }
  if (data.normals.IsCondensed()) {
    data.normals.SetCondensed(MirrorPackedNormal(data.normals.CondensedValue()), data.normals.Size());
  } else {
    for (uint32_t& normal : data.normals.PlainArray()) normal = MirrorPackedNormal(normal);
  }
  if (!withTangents) return;
  for (VertexTangentPair& pair : data.tangentPairs) {
    pair.tangentU = MirrorPackedNormal(pair.tangentU);
    pair.tangentV = MirrorPackedNormal(pair.tangentV);
  }
}

// A failure in the middle does not return at once: later transfers meet the failed stream, and one
// test after the last field decides. Only the set counts, which steer a further read, are tested
// on the way.
bool ReadVertexData(SerializeBinStream& stream, VertexTable& table, int32_t vertexCount,
                    const CondensedArray<uint32_t>* oldClipFlags) {
  const int32_t version = stream.GetVersion();
  table.EnsureData();
  VertexTableData& data = *table.Data();
  if (version >= 50) {
    TransferCondensed(stream, data.clipFlags, true, kMaxElements, "clip flags");
  } else if (oldClipFlags != nullptr) {
    data.clipFlags = *oldClipFlags;
  } else {
    data.clipFlags.SetCondensed(table.AndHints(), vertexCount);
  }
  // Stays 1 before version 35, where the file has no count and one set.
  int32_t setCount = 1;
  if (version >= 45) {
    TransferUVSet(stream, data.uv0, kMaxElements);
    stream.Transfer(setCount);
    if (!Failed(stream) && (setCount < 0 || setCount > kMaxUVSets)) {
      FailFormat(stream, "%d texture coordinate sets, at most %d", setCount, kMaxUVSets);
    }
    // Emptied first, since the table may come in with older data and a count of 0 or 1 reads
    // nothing into it.
    data.uv1 = UVSet();
    if (setCount == 2 && !Failed(stream)) TransferUVSet(stream, data.uv1, kMaxElements);
  } else {
    ReadOldUVSet(stream, data.uv0, kMaxElements);
    data.uv1 = UVSet();
    if (version >= 35) {
      stream.Transfer(setCount);
      if (!Failed(stream) && (setCount < 0 || setCount > kMaxUVSets)) {
        FailFormat(stream, "%d texture coordinate sets, at most %d", setCount, kMaxUVSets);
      }
      if (setCount == 2 && !Failed(stream)) ReadOldUVSet(stream, data.uv1, kMaxElements);
    }
  }
  TransferCounted(stream, data.positions, true, kMaxElements, "positions");
  if (version >= 45) {
    TransferCondensed(stream, data.normals, true, kMaxElements, "normals");
    TransferCounted(stream, data.tangentPairs, true, kMaxElements, "tangents");
    // Version 45 alone needs this: older files store floats, and newer ones the sign used in
    // memory.
    if (version == 45 && !Failed(stream)) {
      if (data.normals.IsCondensed()) {
        data.normals.SetCondensed(NegatePackedNormal(data.normals.CondensedValue()), data.normals.Size());
      } else {
        for (uint32_t& normal : data.normals.PlainArray()) normal = NegatePackedNormal(normal);
      }
      for (VertexTangentPair& pair : data.tangentPairs) {
        pair.tangentU = NegatePackedNormal(pair.tangentU);
        pair.tangentV = NegatePackedNormal(pair.tangentV);
      }
    }
  } else {
    CondensedArray<Vector3> oldNormals;
    TransferCondensed(stream, oldNormals, true, kMaxElements, "normals");
    data.normals.Clear();
    if (oldNormals.IsCondensed()) {
      data.normals.SetCondensed(PackNormal101010(oldNormals.CondensedValue()), oldNormals.Size());
    } else {
      for (const Vector3& normal : oldNormals.PlainArray()) data.normals.Add(PackNormal101010(normal));
    }
    data.tangentPairs.Clear();
    // Before version 29 there are no tangents; the array stays empty, which the size check below
    // accepts.
    if (version >= 29) {
      AutoArray<OldTangentPair> oldTangents;
      TransferCounted(stream, oldTangents, true, kMaxElements, "tangents");
      data.tangentPairs.Realloc(oldTangents.Size());
      for (const OldTangentPair& pair : oldTangents) {
        data.tangentPairs.Add(VertexTangentPair{PackTangent(pair.u), PackTangent(pair.v)});
      }
    }
  }
  TransferCounted(stream, data.boneRecords, true, kMaxElements, "bone records");
  TransferCounted(stream, data.records32, true, kMaxElements, "vertex records");
  if (Failed(stream)) {
    // The partly filled data is dropped, but the table is still told its vertex count.
    table.ReleaseData();
    table.SetVertexCount(vertexCount);
    return false;
  }
  // Positions are checked against vertexCount first and the others against the positions, so all
  // are tied to the same number. The chain stops at the first mismatch, and that array is the one
  // named in the reason.
  const int32_t n = data.positions.Size();
  const bool sizesMatch = SizeMatches(stream, n, vertexCount, false, "positions") &&
                          SizeMatches(stream, data.normals.Size(), n, false, "normals") &&
                          SizeMatches(stream, data.clipFlags.Size(), n, false, "clip flags") &&
                          SizeMatches(stream, data.uv0.Size(), n, false, "texture coordinates") &&
                          SizeMatches(stream, data.uv1.Size(), n, true, "second texture coordinates") &&
                          SizeMatches(stream, data.tangentPairs.Size(), n, true, "tangents") &&
                          SizeMatches(stream, data.boneRecords.Size(), n, true, "bone records") &&
                          SizeMatches(stream, data.records32.Size(), n, true, "vertex records");
  if (!sizesMatch) {
    table.ReleaseData();
    table.SetVertexCount(vertexCount);
    return false;
  }
  return true;
}

void WriteVertexData(SerializeBinStream& stream, VertexTable& table) {
  const int32_t version = stream.GetVersion();
  table.EnsureData();
  VertexTableData& data = *table.Data();
  const int32_t n = table.VertexCount();
  if (version >= 50) TransferCondensed(stream, data.clipFlags, true, kMaxElements, "clip flags");
  // Without the n > 0 test an empty level would compare 0 with 0 and write two sets. A second set
  // of any other size than the vertex count is left out.
  const bool secondSet = n > 0 && data.uv1.Size() == n;
  int32_t setCount = secondSet ? 2 : 1;
  if (version >= 45) {
    TransferUVSet(stream, data.uv0, kMaxElements);
    stream.Transfer(setCount);
    if (secondSet) TransferUVSet(stream, data.uv1, kMaxElements);
  } else {
    WriteOldUVSet(stream, data.uv0);
    if (version >= 35) {
      stream.Transfer(setCount);
      if (secondSet) WriteOldUVSet(stream, data.uv1);
    }
  }
  TransferCounted(stream, data.positions, true, kMaxElements, "positions");
  if (version >= 45) {
    if (version == 45) {
      // That version stored its normals and tangents with the other sign.
      CondensedArray<uint32_t> normals;
      // Negated into copies, so the table keeps its own sign after a save.
      if (data.normals.IsCondensed()) {
        normals.SetCondensed(NegatePackedNormal(data.normals.CondensedValue()), data.normals.Size());
      } else {
        for (const uint32_t normal : data.normals.PlainArray()) normals.Add(NegatePackedNormal(normal));
      }
      AutoArray<VertexTangentPair> tangents;
      for (const VertexTangentPair& pair : data.tangentPairs) {
        tangents.Add(VertexTangentPair{NegatePackedNormal(pair.tangentU), NegatePackedNormal(pair.tangentV)});
      }
      TransferCondensed(stream, normals, true, kMaxElements, "normals");
      TransferCounted(stream, tangents, true, kMaxElements, "tangents");
    } else {
      TransferCondensed(stream, data.normals, true, kMaxElements, "normals");
      TransferCounted(stream, data.tangentPairs, true, kMaxElements, "tangents");
    }
  } else {
    // These floats come from 10-bit fields, so saving to an old version gives no more precision
    // than the packed form holds.
    CondensedArray<Vector3> oldNormals;
    if (data.normals.IsCondensed()) {
      oldNormals.SetCondensed(UnpackNormal101010(data.normals.CondensedValue()), data.normals.Size());
    } else {
      for (const uint32_t normal : data.normals.PlainArray()) oldNormals.Add(UnpackNormal101010(normal));
    }
    TransferCondensed(stream, oldNormals, true, kMaxElements, "normals");
    if (version >= 29) {
      AutoArray<OldTangentPair> oldTangents;
      for (const VertexTangentPair& pair : data.tangentPairs) {
        oldTangents.Add(OldTangentPair{UnpackNormal101010(pair.tangentU), UnpackNormal101010(pair.tangentV)});
      }
      TransferCounted(stream, oldTangents, true, kMaxElements, "tangents");
    }
  }
  TransferCounted(stream, data.boneRecords, true, kMaxElements, "bone records");
  TransferCounted(stream, data.records32, true, kMaxElements, "vertex records");
}

}  // namespace binarized
