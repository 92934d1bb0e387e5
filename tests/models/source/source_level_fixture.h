#pragma once
// Reads source level blocks written by the source writer, with the report
// lines and warnings recorded.

#include <gtest/gtest.h>

#include <string>

#include "banks/streams/input_stream.h"
#include "core/diagnostics.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "tests/support/recording_frame_functions.h"
#include "tools/model_builder/source_writer.h"

namespace source_test {

using model_builder::SourceFace;
using model_builder::SourceLayout;
using model_builder::SourceLevel;
using model_builder::SourceLevelFormat;
using model_builder::SourceVertex;
using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

// A level of n points along x, each with its own upward normal, no faces.
inline SourceLevel Points(int32_t n) {
  SourceLevel level;
  for (int32_t i = 0; i < n; ++i) {
    level.points.push_back({static_cast<float>(i), 0.0f, 0.0f});
    level.normals.push_back({0.0f, 1.0f, 0.0f});
  }
  return level;
}

// A face over the points, each vertex with the point's own normal and
// coordinates (u a tenth of the point index), so faces share vertices.
inline SourceFace Face(std::initializer_list<int32_t> points, const char* texture = "data\\wall_co.paa",
                       const char* material = "") {
  SourceFace face;
  for (const int32_t point : points) face.vertices.push_back({point, point, 0.1f * static_cast<float>(point), 0.0f});
  face.texture = texture;
  face.material = material;
  return face;
}

class SourceLevelTest : public ::testing::Test {
 protected:
  SourceLevelTest() { model->name = "test.p3d"; }

  float Read(const std::string& bytes, int32_t kind = 0, int32_t version = 0x101, bool mirror = false) {
    level = new Shape;
    QIStrStream in(bytes.data(), static_cast<int32_t>(bytes.size()));
    const float resolution = level->LoadLevelSource(in, mirror, version, kind, masses, model.Get(), 0);
    endPosition = in.Tell();
    return resolution;
  }
  float Read(const SourceLevel& source, const SourceLevelFormat& format = {}, int32_t kind = 0) {
    return Read(model_builder::WriteSourceLevel(source, format), kind);
  }
  int32_t Count(Slot slot, const std::string& fragment) const {
    int32_t n = 0;
    for (const std::string& text : log.Texts(slot)) n += text.find(fragment) != std::string::npos ? 1 : 0;
    return n;
  }
  // The vertex indices of stored face i.
  std::vector<int32_t> FaceVertices(int32_t face) const {
    std::vector<int32_t> out;
    const FaceData& faces = *level->Faces();
    int32_t offset = 0;
    for (int32_t i = 0; i < face; ++i) offset = faces.NextFace(offset);
    for (int16_t k = 0; k < faces.VertexCountAt(offset); ++k) out.push_back(faces.VertexAt(offset, k));
    return out;
  }

  const ReportLinesWhileSilenced reported;
  RecordingFrameFunctions log;
  Ref<LODShape> model = new LODShape;
  AutoArray<float> masses;
  Ref<Shape> level;
  uint64_t endPosition = 0;
};

}  // namespace source_test
