#include "src/physics/bullet_debug_draw.h"

#include <cmath>

#include "src/physics/bullet_controller.h"
#include "src/physics/debug_shape_sink.h"

namespace zrn {
namespace bullet_debug_draw {

// A channel in 0..1 as a byte; the clamp comes first, as converting NaN or a
// float beyond the byte's range to an integer is undefined.
uint32_t ChannelByte(btScalar value) {
  if (!(value > 0.0f)) return 0;
  if (value >= 1.0f) return 255;
  return static_cast<uint32_t>(value * 255.0f);
}

Vector3 ToVector(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kBlue = 0xFF0000FFu;

}  // namespace bullet_debug_draw

uint32_t DebugColour(const btVector3& rgb, uint32_t alphaByte) {
  using bullet_debug_draw::ChannelByte;
  return (alphaByte & 0xFFu) << 24 | ChannelByte(rgb.x()) << 16 | ChannelByte(rgb.y()) << 8 | ChannelByte(rgb.z());
}

bool BulletDebugDraw::HasSink() const { return sink_.IsPresent(); }

void BulletDebugDraw::drawLine(const btVector3& from, const btVector3& to, const btVector3& color) {
  using bullet_debug_draw::ToVector;
  sink_.Line(ToVector(from), ToVector(to), DebugColour(color), kDebugLineFlags);
}

void BulletDebugDraw::drawTriangle(const btVector3& v0, const btVector3& v1, const btVector3& v2,
                                   const btVector3& color, btScalar alpha) {
  using bullet_debug_draw::ToVector;
  const bool translucent = alpha > 0.0f;
  const uint32_t alphaByte = translucent ? bullet_debug_draw::ChannelByte(alpha) : 255u;
  sink_.Triangle(ToVector(v0), ToVector(v1), ToVector(v2), DebugColour(color, alphaByte),
                 translucent ? kDebugTranslucentFlags : kDebugSolidFlags);
}

void BulletDebugDraw::drawContactPoint(const btVector3& pointOnB, const btVector3& normalOnB, btScalar /*distance*/,
                                       int /*lifeTime*/, const btVector3& color) {
  drawLine(pointOnB, pointOnB + 2.0f * normalOnB, color);
}

void BulletDebugDraw::reportErrorWarning(const char* /*warningString*/) {}

void BulletDebugDraw::draw3dText(const btVector3& location, const char* textString) {
  if (textString == nullptr) return;
  sink_.Text(bullet_debug_draw::ToVector(location), textString);
}

void BulletDebugDraw::drawAabb(const btVector3& from, const btVector3& to, const btVector3& color) {
  drawBox(from, to, color);
}

// The transform's own axes, its basis columns, so a rotated frame shows
// where its x, y and z point in the world.
void BulletDebugDraw::drawTransform(const btTransform& transform, btScalar orthoLen) {
  using bullet_debug_draw::ToVector;
  const btVector3& origin = transform.getOrigin();
  const btMatrix3x3& basis = transform.getBasis();
  const uint32_t colours[3] = {bullet_debug_draw::kRed, bullet_debug_draw::kGreen, bullet_debug_draw::kBlue};
  for (int axis = 0; axis < 3; ++axis) {
    sink_.Line(ToVector(origin), ToVector(origin + basis.getColumn(axis) * orthoLen), colours[axis], kDebugLineFlags);
  }
}

// A placement that is not finite places nothing, so the box is left out
// rather than drawn at the origin.
void BulletDebugDraw::drawBox(const btVector3& bbMin, const btVector3& bbMax, const btTransform& trans,
                              const btVector3& color) {
  const Matrix4 placement = FromBullet(trans);
  if (!placement.IsFinite()) return;
  using bullet_debug_draw::ToVector;
  sink_.PlacedBox(ToVector(bbMin), ToVector(bbMax), placement, DebugColour(color), kDebugSolidFlags);
}

void BulletDebugDraw::drawBox(const btVector3& bbMin, const btVector3& bbMax, const btVector3& color) {
  using bullet_debug_draw::ToVector;
  sink_.Box(ToVector(bbMin), ToVector(bbMax), DebugColour(color), kDebugSolidFlags);
}

}  // namespace zrn
