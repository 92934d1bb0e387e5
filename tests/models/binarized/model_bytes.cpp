/*
 * Writes models to bytes in memory, reads them back, builds models to try this on, and compares
 * two models through gtest. The functions chain into a round trip: a model from BuildSampleModel
 * or StripModel goes through SaveModelBytes and LoadModelBytes, and ExpectSameModel then hands
 * each pair of levels to ExpectSameLevel. The comparisons return nothing; a mismatch shows up as a
 * failure of the running test. Counts are asserted before the loops that index by them.
 */
#include <strings.h>
#include "tests/models/binarized/model_bytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "banks/streams/data_source_stream.h"
#include "banks/streams/output_stream.h"
#include "models/binarized/model_file_range.h"
#include "models/vertex_encodings.h"
#include "tools/model_builder/model_builder.h"
#include "tests/support/source_tree.h"

namespace models_test {

std::string SaveModelBytes(LODShape& model, int32_t version) {
  QOStrStream out;
  if (!model.SaveBin(out, version)) return {};
  // The length is passed along because binary data may contain zero bytes, at which a plain C
  // string would end.
  return std::string(out.GetData(), out.GetTotal());
}

Ref<LODShape> LoadModelBytes(const std::string& bytes, const char* name, bool* binarized) {
  Ref<QFBankPointer> file = new MemoryFilePointer(bytes.data(), bytes.size(), RString(name));
  QIStreamDataSource in;
  OpenRange(in, *file);
  Ref<LODShape> model = new LODShape();
  model->name = RString(name);
  // The outcome goes only to binarized; the model is returned either way. A caller that passes no
  // pointer can't tell a refused read from a good one.
  const bool read = model->LoadBin(in, *file);
  if (binarized != nullptr) *binarized = read;
  return model;
}

std::string SampleDescription(const char* file) {
  return vorn::test::ReadSourceFile(std::string("data/sample/models/") + file + ".json");
}

Ref<LODShape> BuildSampleModel(const char* file) {
  std::string error;
  const std::string name = std::string("structures\\") + file + ".p3d";
  Ref<LODShape> model = model_builder::BuildModel(SampleDescription(file), name.c_str(), error,
                                                  (vorn::test::SourceTree() / "data/sample/models").string());
  // A non-fatal check, since gtest's ASSERT macros need a function returning void. After a failed
  // build the caller still gets the reference back and must cope with null.
  EXPECT_TRUE(model) << file << ": " << error;
  return model;
}

Ref<LODShape> StripModel(std::initializer_list<int32_t> graphicalFaces, std::initializer_list<float> special) {
  Ref<LODShape> model = new LODShape();
  model->name = RString("strip.p3d");
  float resolution = 1.0f;
  const auto addStrip = [&](int32_t faces, float r) {
    Ref<Shape> level = new Shape();
    level->EnsureData();
    const UVPair scale = level->Data()->uv0.InitRange({0.0f, 0.0f}, {1.0f, 1.0f});
    // Each triangle after the first adds one vertex, so 2 faces need 4 vertices.
    const int32_t vertices = faces + 2;
    for (int32_t i = 0; i < vertices; ++i) {
      // Vertices zigzag between z = 0 and z = 1 while x grows by one every second vertex: (0,0),
      // (0,1), (1,0), (1,1) for the first four.
      const float x = static_cast<float>(i / 2);
      const float z = static_cast<float>(i % 2);
      // Dividing x by the vertex count keeps u inside the 0 to 1 range given to InitRange: with 4
      // vertices, x reaches 1 and u reaches 0.25. v is z itself, 0 or 1.
      level->AppendVertex({x, 0.0f, z}, {0.0f, 1.0f, 0.0f}, 0, scale, x / vertices, z);
    }
    FaceData& store = level->polygons.EnsureFaces();
    for (int32_t f = 0; f < faces; ++f) {
      // Face f takes vertices f to f + 2, so 2 faces give 0,1,2 and 1,2,3. Indices are 16-bit,
      // which limits a level to 65534 faces before f + 2 would wrap.
      const uint16_t face[3] = {static_cast<uint16_t>(f), static_cast<uint16_t>(f + 1), static_cast<uint16_t>(f + 2)};
      store.AddFace(face, 3);
    }
    level->polygons.CloseSection(PolyProperties());
    // Bounds and face area are computed here, after the vertices and faces are in and before the
    // level joins the model.
    level->RecalculateBounds();
    level->ComputeFaceArea();
    model->AddLevel(level.Get(), r);
  };
  for (const int32_t faces : graphicalFaces) {
    // Levels are numbered in list order: {10, 4} gives 10 faces at resolution 1 and 4 faces at
    // resolution 2.
    addStrip(faces, resolution);
    resolution += 1.0f;
  }
  for (const float r : special) addStrip(2, r);
  // Runs after the last AddLevel, so that the search and the bounds cover the complete list of
  // levels.
  model->FindSpecialLevels();
  model->CalculateMinMax(true);
  return model;
}

namespace {

template <class T>
std::vector<T> Elements(const AutoArray<T>& array) {
  // A copy in a standard vector lets EXPECT_EQ compare length, order and values at once and print
  // both sides when they differ.
  return std::vector<T>(array.begin(), array.end());
}

void ExpectNear(float a, float b, float tolerance, const std::string& where) {
  EXPECT_NEAR(a, b, tolerance) << where;
}

void ExpectSameVector(const Vector3& a, const Vector3& b, const std::string& where) {
  EXPECT_FLOAT_EQ(a.x, b.x) << where;
  EXPECT_FLOAT_EQ(a.y, b.y) << where;
  EXPECT_FLOAT_EQ(a.z, b.z) << where;
}

}  // namespace

// A failed ASSERT leaves only this function, so the caller goes on with its next level. Plain
// EXPECT failures let the remaining fields of the same level be compared too.
void ExpectSameLevel(const Shape& expected, const Shape& actual, bool exact, const std::string& where) {
  ASSERT_EQ(expected.VertexCount(), actual.VertexCount()) << where;
  EXPECT_EQ(expected.OrHints(), actual.OrHints()) << where;
  EXPECT_EQ(expected.AndHints(), actual.AndHints()) << where;
  ExpectSameVector(expected.BoxMinimum(), actual.BoxMinimum(), where + " box");
  ExpectSameVector(expected.BoxMaximum(), actual.BoxMaximum(), where + " box");
  ExpectSameVector(expected.SphereCenter(), actual.SphereCenter(), where + " sphere");
  EXPECT_FLOAT_EQ(expected.SphereRadius(), actual.SphereRadius()) << where;
  EXPECT_FLOAT_EQ(expected.faceArea, actual.faceArea) << where;
  EXPECT_EQ(expected.color, actual.color) << where;
  EXPECT_EQ(expected.colorTop, actual.colorTop) << where;
  EXPECT_EQ(expected.special, actual.special) << where;
  ASSERT_EQ(expected.textures.Size(), actual.textures.Size()) << where;
  for (int32_t i = 0; i < expected.textures.Size(); ++i) {
    // Compares pointers: both levels must hold the very same texture object, and an equal copy
    // would fail.
    EXPECT_EQ(expected.textures[i].Get(), actual.textures[i].Get()) << where << " texture " << i;
  }
  ASSERT_EQ(expected.FaceCount(), actual.FaceCount()) << where;
  if (expected.Faces() != nullptr && actual.Faces() != nullptr) {
    ASSERT_EQ(expected.Faces()->ByteLength(), actual.Faces()->ByteLength()) << where;
    // The raw bytes are compared, so the order of faces and of the indices within them must match
    // too, not just the set of triangles.
    EXPECT_EQ(0, std::memcmp(expected.Faces()->bytes.Data(), actual.Faces()->bytes.Data(),
                             static_cast<size_t>(expected.Faces()->ByteLength())))
        << where << " faces";
  }
  ASSERT_EQ(expected.Sections().Size(), actual.Sections().Size()) << where;
  for (int32_t s = 0; s < expected.Sections().Size(); ++s) {
    const ShapeSection& a = expected.Sections()[s];
    const ShapeSection& b = actual.Sections()[s];
    EXPECT_EQ(a.begin, b.begin) << where << " section " << s;
    EXPECT_EQ(a.end, b.end) << where << " section " << s;
    EXPECT_EQ(a.texture.Get(), b.texture.Get()) << where << " section " << s;
    EXPECT_EQ(a.material.Get(), b.material.Get()) << where << " section " << s;
    EXPECT_EQ(a.special, b.special) << where << " section " << s;
    EXPECT_FLOAT_EQ(a.areaOverTex[0], b.areaOverTex[0]) << where << " section " << s;
  }
  // A model read from its file turns its "component" selections into
  // convex components and lets them go; the rest must match.
  const auto kept = [](const Shape& level) {
    std::vector<const NamedSelection*> selections;
    for (const NamedSelection& selection : level.namedSelections) {
      const char* const name = selection.GetName().CStr();
      // The prefix matches in any letter case. "Component01" with a face size of 12 is left out,
      // while with a size of 3 it is still compared. The filter runs on both levels, so it doesn't
      // matter which of them still has such selections.
      if (strncasecmp(name, "component", 9) == 0 && selection.Faces().Size() > 3) continue;
      // These pointers lead into the level's own selections, so they hold only while that list
      // stays unchanged.
      selections.push_back(&selection);
    }
    return selections;
  };
  const std::vector<const NamedSelection*> expectedSelections = kept(expected);
  const std::vector<const NamedSelection*> actualSelections = kept(actual);
  ASSERT_EQ(expectedSelections.size(), actualSelections.size()) << where;
  for (size_t i = 0; i < expectedSelections.size(); ++i) {
    const NamedSelection& a = *expectedSelections[i];
    const NamedSelection& b = *actualSelections[i];
    EXPECT_STREQ(a.GetName().CStr(), b.GetName().CStr()) << where;
    EXPECT_EQ(Elements(a.Points().Indices().Indices()), Elements(b.Points().Indices().Indices())) << where << " " << a.GetName().CStr();
    EXPECT_EQ(Elements(a.Faces().Indices().Indices()), Elements(b.Faces().Indices().Indices())) << where << " " << a.GetName().CStr();
    EXPECT_EQ(Elements(a.Sections()), Elements(b.Sections())) << where << " " << a.GetName().CStr();
  }
  ASSERT_EQ(expected.properties.Size(), actual.properties.Size()) << where;
  for (int32_t i = 0; i < expected.properties.Size(); ++i) {
    EXPECT_STREQ(expected.properties[i].name.CStr(), actual.properties[i].name.CStr()) << where;
    EXPECT_STREQ(expected.properties[i].value.CStr(), actual.properties[i].value.CStr()) << where;
  }
  ASSERT_EQ(expected.proxies.Size(), actual.proxies.Size()) << where;
  for (int32_t i = 0; i < expected.proxies.Size(); ++i) {
    const ProxyObject& a = *expected.proxies[i];
    const ProxyObject& b = *actual.proxies[i];
    EXPECT_STREQ(a.name.CStr(), b.name.CStr()) << where;
    EXPECT_EQ(a.transform, b.transform) << where;
    EXPECT_EQ(a.id, b.id) << where;
    EXPECT_EQ(a.selection, b.selection) << where;
  }
  // Only the number of phases is compared, not what is in them.
  ASSERT_EQ(expected.phases.Size(), actual.phases.Size()) << where;
  const VertexTableData* const a = expected.Data();
  const VertexTableData* const b = actual.Data();
  // Either both levels have vertex data or neither does, so the null check on a below covers b as
  // well.
  ASSERT_EQ(a != nullptr, b != nullptr) << where;
  if (a == nullptr) return;
  ASSERT_EQ(a->positions.Size(), b->positions.Size()) << where;
  for (int32_t v = 0; v < a->positions.Size(); ++v) {
    ExpectSameVector(a->positions[v], b->positions[v], where + " position " + std::to_string(v));
    // Clip flags, normals and uv0 are indexed by the position count, so they must run parallel to
    // the positions.
    EXPECT_EQ(a->clipFlags[v], b->clipFlags[v]) << where << " clip flags " << v;
    if (exact) {
      EXPECT_EQ(a->normals[v], b->normals[v]) << where << " normal " << v;
      EXPECT_EQ(a->uv0.GetUV(v), b->uv0.GetUV(v)) << where << " uv " << v;
    } else {
      const Vector3 na = UnpackNormal101010(a->normals[v]);
      const Vector3 nb = UnpackNormal101010(b->normals[v]);
      // The tolerance is about 0.0039 for each component: 0.500 against 0.503 passes, 0.500
      // against 0.505 fails.
      ExpectNear(na.x, nb.x, 2.0f / 511.0f, where);
      ExpectNear(na.y, nb.y, 2.0f / 511.0f, where);
      ExpectNear(na.z, nb.z, 2.0f / 511.0f, where);
      ExpectNear(a->uv0.GetU(v), b->uv0.GetU(v), 1e-3f, where + " u");
      ExpectNear(a->uv0.GetV(v), b->uv0.GetV(v), 1e-3f, where + " v");
    }
  }
  // For the second coordinate set and the tangents only the sizes are checked; differing values
  // would pass.
  EXPECT_EQ(a->uv1.Size(), b->uv1.Size()) << where;
  EXPECT_EQ(a->tangentPairs.Size(), b->tangentPairs.Size()) << where;
}

// Levels of expected are read directly through LevelShape, so they must already be in memory.
// actual isn't const because its levels are locked and loaded on the way.
void ExpectSameModel(const LODShape& expected, LODShape& actual, bool exact) {
  ASSERT_EQ(expected.levelCount, actual.levelCount);
  EXPECT_EQ(expected.resolutions, actual.resolutions);
  ExpectSameVector(expected.minMax[0], actual.minMax[0], "minMax");
  ExpectSameVector(expected.minMax[1], actual.minMax[1], "minMax");
  ExpectSameVector(expected.boundingCenter, actual.boundingCenter, "boundingCenter");
  EXPECT_FLOAT_EQ(expected.boundingSphere, actual.boundingSphere);
  EXPECT_FLOAT_EQ(expected.mass, actual.mass);
  EXPECT_EQ(expected.geometryLevel, actual.geometryLevel);
  EXPECT_EQ(expected.memoryLevel, actual.memoryLevel);
  EXPECT_EQ(expected.roadwayLevel, actual.roadwayLevel);
  for (int32_t i = 0; i < expected.levelCount; ++i) {
    // The lock is declared before the level taken from it and lasts for the whole pass, so the
    // level is held until its comparison ends.
    const ShapeRefLock lock(actual.LevelRef(i));
    Shape* const level = lock.GetShape();
    ASSERT_NE(level, nullptr) << "level " << i;
    // Geometry has to be loaded before the comparison reads vertices and faces. A failure here
    // leaves the function, and later levels go unchecked.
    ASSERT_TRUE(level->LoadGeometry(actual.LevelRef(i))) << "level " << i;
    ExpectSameLevel(*expected.LevelShape(i), *level, exact, "level " + std::to_string(i));
  }
}

}  // namespace models_test
