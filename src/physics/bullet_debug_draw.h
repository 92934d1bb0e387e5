#pragma once
// Bullet's debug drawer for the physics world: every line, triangle, box,
// contact point and text Bullet draws becomes a one-frame debug shape in the
// sink. Colours arrive as three floats in 0..1 and become opaque ARGB
// (each channel times 255, truncated); lines take the line flags, boxes and
// opaque triangles the solid flags, triangles with an alpha above 0 the
// translucent ones. Bullet's other shapes (spheres, arcs, two-colour lines)
// keep its own forms, which end in these.

#include <LinearMath/btIDebugDraw.h>

#include <cstdint>

namespace zrn {

class DebugShapeSink;

// rgb in 0..1 (values outside are clamped, NaN counts as 0) with the given
// alpha byte.
uint32_t DebugColour(const btVector3& rgb, uint32_t alphaByte = 255);

class BulletDebugDraw final : public btIDebugDraw {
 public:
  explicit BulletDebugDraw(DebugShapeSink& sink) : sink_(sink) {}

  using btIDebugDraw::drawLine;
  using btIDebugDraw::drawTriangle;

  void drawLine(const btVector3& from, const btVector3& to, const btVector3& color) override;
  void drawTriangle(const btVector3& v0, const btVector3& v1, const btVector3& v2, const btVector3& color,
                    btScalar alpha) override;
  void drawContactPoint(const btVector3& pointOnB, const btVector3& normalOnB, btScalar distance, int lifeTime,
                        const btVector3& color) override;
  void reportErrorWarning(const char* warningString) override;
  void draw3dText(const btVector3& location, const char* textString) override;
  void setDebugMode(int debugMode) override { debugMode_ = debugMode; }
  int getDebugMode() const override { return debugMode_; }
  // False while the sink stands for no drawing layer.
  bool HasSink() const;
  void drawAabb(const btVector3& from, const btVector3& to, const btVector3& color) override;
  void drawTransform(const btTransform& transform, btScalar orthoLen) override;
  void drawBox(const btVector3& bbMin, const btVector3& bbMax, const btTransform& trans,
               const btVector3& color) override;
  void drawBox(const btVector3& bbMin, const btVector3& bbMax, const btVector3& color) override;

 private:
  DebugShapeSink& sink_;
  int debugMode_ = 0;
};

}  // namespace zrn
