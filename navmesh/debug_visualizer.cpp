/*
 * Turns drawing calls into kept shapes and printed text into engine log lines. A draw method of
 * the mesh's visualizer packs the float colour into one word, asks its maker for a shape and
 * passes the answer to Keep, which holds it until Clear. The maker is held by reference, so it
 * must outlive the visualizer. Text takes another path: Print forwards to the virtual PrintV,
 * which discards it in the base and logs it in the mesh's visualizer.
 */
#include "navmesh/debug_visualizer.h"

#include <cstdio>

#include "src/system/engine_log.h"

namespace zrn {

namespace {

// The debug visualizer's log channel.
constexpr uint32_t kDebugVisualizerLogChannel = 32;
// Room for 1,024 characters and the terminating zero.
constexpr size_t kDebugVisualizerTextCapacity = 1025;

class NullDebugShapeMaker final : public PGDebugShapeMaker {
 public:
  std::shared_ptr<PGDebugShape> Polygon(const Vector3*, uint32_t, uint32_t) override { return nullptr; }
  std::shared_ptr<PGDebugShape> Lines(const Vector3*, uint32_t, uint32_t) override { return nullptr; }
  std::shared_ptr<PGDebugShape> LineStrip(const Vector3*, uint32_t, uint32_t) override { return nullptr; }
  std::shared_ptr<PGDebugShape> Cylinder(const Vector3&, float, float, uint32_t) override { return nullptr; }
  std::shared_ptr<PGDebugShape> Marker(const Vector3&, float, uint32_t) override { return nullptr; }
};

// The negated comparison also sends NaN to 0, which a plain "<= 0" test would let through to an
// undefined cast. The product is truncated, so 0.5 gives 127.
uint32_t DebugColourByte(float component) {
  if (!(component > 0.0f)) return 0;
  if (component >= 1.0f) return 255;
  return static_cast<uint32_t>(component * 255.0f);
}

}  // namespace

PGDebugShapeMaker& NoDebugShapeMaker() {
  // Built on the first call and kept until the process exits, so the reference stays valid for
  // visualizers that hold it.
  static NullDebugShapeMaker maker;
  return maker;
}

uint32_t PackDebugColour(float r, float g, float b, float a) {
  return DebugColourByte(a) << 24 | DebugColourByte(r) << 16 | DebugColourByte(g) << 8 | DebugColourByte(b);
}

void PGDebugVisualizer::PrintV(const char*, va_list) {}

void PGDebugVisualizer::Print(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  PrintV(format, arguments);
  va_end(arguments);
}

void NavMeshVisualizer::Keep(std::shared_ptr<PGDebugShape> shape) {
  // Null is dropped here, so ShapeCount counts real shapes only.
  if (shape != nullptr) shapes_.push_back(std::move(shape));
}

void NavMeshVisualizer::DrawPolygon(const Vector3* points, uint32_t count, float r, float g, float b, float a) {
  Keep(maker_.Polygon(points, count, PackDebugColour(r, g, b, a)));
}

void NavMeshVisualizer::DrawLineStrip(const Vector3* points, uint32_t count, float r, float g, float b, float a) {
  Keep(maker_.LineStrip(points, count, PackDebugColour(r, g, b, a)));
}

void NavMeshVisualizer::DrawTriangles(const Vector3* points, uint32_t triangles, float r, float g, float b,
                                      float a) {
  const uint32_t argb = PackDebugColour(r, g, b, a);
  // Triangle t starts at point 3 * t; corners are not shared between triangles.
  for (uint32_t t = 0; t < triangles; ++t) Keep(maker_.Polygon(points + 3 * t, 3, argb));
}

void NavMeshVisualizer::DrawLines(const Vector3* points, uint32_t count, float r, float g, float b, float a) {
  Keep(maker_.Lines(points, count, PackDebugColour(r, g, b, a)));
}

void NavMeshVisualizer::DrawCylinder(const Vector3& position, float radius, float height, float r, float g,
                                     float b, float a) {
  Keep(maker_.Cylinder(position, radius, height, PackDebugColour(r, g, b, a)));
}

void NavMeshVisualizer::DrawSphere(const Vector3& position, float radius, float r, float g, float b, float a) {
  Keep(maker_.Marker(position, radius, PackDebugColour(r, g, b, a)));
}

void NavMeshVisualizer::PrintV(const char* format, va_list arguments) {
  char text[kDebugVisualizerTextCapacity];
  std::vsnprintf(text, sizeof(text), format, arguments);
  // The text goes through "%s" because a percent sign left in it would otherwise be read as a
  // format again. Longer text has already been cut by vsnprintf.
  EngineLog(kLogNever, kDebugVisualizerLogChannel, "%s", text);
}

}  // namespace zrn
