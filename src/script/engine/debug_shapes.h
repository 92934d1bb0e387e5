#pragma once
// The renderer's debug shapes: boxes, lines, spheres, cylinders, diamonds,
// pyramids, line strips and triangle lists drawn for debugging. A shape is a
// script instance of the scripts' "Shape" class, so scripts call its
// methods; the renderer's shape factory makes, keeps and deletes them.
// Until the renderer installs its factory no shape is made.

#include <cstdint>

#include "core/math/matrix4.h"
#include "src/script/vm/script_types.h"

namespace zrn {

class Shape : public Instance {
 public:
  // Set while the shape's transform is the identity.
  static constexpr uint32_t kIdentityTransform = 0x80000000u;
  static constexpr uint32_t kSettableFlags = 0x00FFFFFFu;

  explicit Shape(Class* cls) : Instance(cls) {}

  int32_t Color() const { return color_; }
  void SetColor(int32_t color) { color_ = color; }
  uint32_t Flags() const { return flags_; }
  void AddFlags(uint32_t flags) { flags_ |= flags & kSettableFlags; }
  const Matrix4& Transform() const { return transform_; }
  // Copies the transform and marks whether it is the identity; that answer.
  bool SetTransform(const Matrix4& transform);

  int32_t RefCount() const { return references_; }
  void AddRef() { ++references_; }

 protected:
  void InitFlags(uint32_t flags) { flags_ = flags; }

 private:
  int32_t color_ = 0;
  uint32_t flags_ = 0;
  int32_t references_ = 0;
  Matrix4 transform_ = IdentityTransform();
  static Matrix4 IdentityTransform();
};

class ShapeFactory {
 public:
  virtual ~ShapeFactory() = default;
  // Each makes a shape with no reference (a ONCE shape lives one frame), or
  // null.
  virtual Shape* CreateBBox(int32_t color, int32_t flags, const float mins[3],
                            const float maxs[3]) = 0;
  virtual Shape* CreateLine(int32_t color, int32_t flags, const float from[3],
                            const float to[3]) = 0;
  virtual Shape* CreateSphere(int32_t color, int32_t flags, const float centre[3],
                              float radius) = 0;
  virtual Shape* CreateCylinder(int32_t color, int32_t flags, const float centre[3], float radius,
                                float height) = 0;
  virtual Shape* CreateDiamond(int32_t color, int32_t flags, const float from[3],
                               const float to[3]) = 0;
  virtual Shape* CreatePyramid(int32_t color, int32_t flags, const float from[3],
                               const float to[3]) = 0;
  // points holds count points of three floats.
  virtual Shape* CreateLines(int32_t color, int32_t flags, const float* points, int32_t count) = 0;
  virtual Shape* CreateTris(int32_t color, int32_t flags, const float* points, int32_t count) = 0;
  // Whether shape is live; a deleted one is not, and must not be touched.
  virtual bool IsLive(const Shape* shape) const = 0;
  virtual void Delete(Shape* shape) = 0;
};

ShapeFactory* GetShapeFactory();
void SetShapeFactory(ShapeFactory* factory);

}  // namespace zrn
