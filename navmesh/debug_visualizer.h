#pragma once
// Debug drawing of the navigation mesh: a visualizer interface whose base
// draws nothing, and the mesh's visualizer, which makes each shape through a
// shape maker and keeps it until cleared. The server has no renderer: its
// maker answers every request with no shape, so nothing is kept.

#include <cstdarg>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/diagnostics.h"
#include "core/math/vector3.h"

namespace zrn {

// What the mesh's visualizer draws (the tile generator's stages 1 to 14).
enum class VisualisationType : int32_t {
  kNone = 0,
  kInputGeometry = 1,
  kHeightfield1 = 2,
  kHeightfieldAll = 8,
  kHeightfieldFiltered = 9,
  kCompactHeightfield = 10,
  kOffMeshConnections = 11,
  kHeightfieldRegions = 12,
  kContoursRaw = 13,
  kContours = 14,
  kNavmeshPolygons = 15,
  kNavmeshPolygonsFiltered = 16,
  kNavmeshPolygonsDoors = 17,
  kNavmeshRebuilding = 18,
};

// A shape's colour as components 0..1.
struct DebugColour {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 0.5f;
};

class PGDebugVisualizer {
 public:
  PGDebugVisualizer() = default;
  PGDebugVisualizer(const PGDebugVisualizer&) = delete;
  PGDebugVisualizer& operator=(const PGDebugVisualizer&) = delete;
  virtual ~PGDebugVisualizer() = default;

  virtual void BeginTile(float minX, float minZ, float maxX, float maxZ) {}
  virtual void DrawPolygon(const Vector3* points, uint32_t count, float r, float g, float b, float a) {}
  virtual void DrawLineStrip(const Vector3* points, uint32_t count, float r, float g, float b, float a) {}
  // A list of triangles, three points each.
  virtual void DrawTriangles(const Vector3* points, uint32_t triangles, float r, float g, float b, float a) {}
  virtual void DrawLines(const Vector3* points, uint32_t count, float r, float g, float b, float a) {}
  virtual void DrawCylinder(const Vector3& position, float radius, float height, float r, float g, float b,
                            float a) {}
  virtual void DrawSphere(const Vector3& position, float radius, float r, float g, float b, float a) {}
  virtual void Clear() {}
  virtual void PrintV(const char* format, va_list arguments) VORN_PRINTF(2, 0);
  void Print(const char* format, ...) VORN_PRINTF(2, 3);
};

// A shape the drawing layer keeps until its last reference goes.
class PGDebugShape {
 public:
  virtual ~PGDebugShape() = default;
};

// Makes the kept shapes; colours are 0xAARRGGBB. Null: no shape made.
class PGDebugShapeMaker {
 public:
  virtual ~PGDebugShapeMaker() = default;
  virtual std::shared_ptr<PGDebugShape> Polygon(const Vector3* points, uint32_t count, uint32_t argb) = 0;
  virtual std::shared_ptr<PGDebugShape> Lines(const Vector3* points, uint32_t count, uint32_t argb) = 0;
  virtual std::shared_ptr<PGDebugShape> LineStrip(const Vector3* points, uint32_t count, uint32_t argb) = 0;
  virtual std::shared_ptr<PGDebugShape> Cylinder(const Vector3& position, float radius, float height,
                                                 uint32_t argb) = 0;
  virtual std::shared_ptr<PGDebugShape> Marker(const Vector3& position, float radius, uint32_t argb) = 0;
};

// The maker of a process without a renderer: every answer is no shape.
PGDebugShapeMaker& NoDebugShapeMaker();

// Components 0..1 as bytes (component x 255), packed 0xAARRGGBB.
uint32_t PackDebugColour(float r, float g, float b, float a);

class NavMeshVisualizer final : public PGDebugVisualizer {
 public:
  explicit NavMeshVisualizer(PGDebugShapeMaker& maker) : maker_(maker) {}

  void DrawPolygon(const Vector3* points, uint32_t count, float r, float g, float b, float a) override;
  void DrawLineStrip(const Vector3* points, uint32_t count, float r, float g, float b, float a) override;
  // One polygon a triangle.
  void DrawTriangles(const Vector3* points, uint32_t triangles, float r, float g, float b, float a) override;
  void DrawLines(const Vector3* points, uint32_t count, float r, float g, float b, float a) override;
  void DrawCylinder(const Vector3& position, float radius, float height, float r, float g, float b,
                    float a) override;
  void DrawSphere(const Vector3& position, float radius, float r, float g, float b, float a) override;
  // Releases every kept shape.
  void Clear() override { shapes_.clear(); }
  // Formats into 1,025 bytes and writes the text to the engine log.
  void PrintV(const char* format, va_list arguments) override VORN_PRINTF(2, 0);

  VisualisationType Mode() const { return mode_; }
  void SetMode(VisualisationType mode) { mode_ = mode; }
  size_t ShapeCount() const { return shapes_.size(); }

 private:
  void Keep(std::shared_ptr<PGDebugShape> shape);

  PGDebugShapeMaker& maker_;
  VisualisationType mode_ = VisualisationType::kNone;
  std::vector<std::shared_ptr<PGDebugShape>> shapes_;
};

}  // namespace zrn
