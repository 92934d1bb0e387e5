#pragma once
// Debug shapes: small pieces of world-space geometry (boxes, lines, spheres,
// cylinders, circles, crosses, diamonds, pyramids, triangle lists, polygons)
// that AI, navigation, physics and scripts make to show what they do.
//
// A shape lives in the collection of the engine world that was current when
// it was made; one flagged ONCE is meant for one frame and goes at the
// world's next flush with the ONCE mask. Shapes are reference counted: the
// creator gets one reference, and the collection holds another on ONCE
// shapes. A clone shares its source's geometry by reference count (a line
// keeps its two points in itself, and its clone copies them), so the
// source may go first. Nothing here draws; the stored kinds, flags, colours
// and mesh records are a drawer's input. A collection may be used from
// several threads: its section guards the slot table and the count.
//
// Scripts hold shapes by pointer and may still call a method on a shape
// that went (a ONCE shape after its frame, a destroyed one): the script
// machine reads such a receiver before a native can refuse it. So a shape
// is never destroyed: when it goes it is retired (out of its collection,
// its geometry released) and kept for the next shape made, and the natives
// ask the collection whether it still holds the shape.

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

#include "core/math/matrix4.h"
#include "core/math/vector3.h"
#include "core/spin_lock.h"
#include "src/script/vm/script_types.h"

namespace zrn {

class ShapeCollection;

// The flags of a shape; the low ones are the scripts' ShapeFlags.
inline constexpr uint32_t kShapeNoZBuffer = 1;
inline constexpr uint32_t kShapeNoZWrite = 2;
// The create colour is the wire colour instead of the fill colour.
inline constexpr uint32_t kShapeWireframe = 4;
inline constexpr uint32_t kShapeTransparent = 8;
inline constexpr uint32_t kShapeDoubleSide = 16;
// One frame: the collection holds a reference until its flush with this mask.
inline constexpr uint32_t kShapeOnce = 32;
inline constexpr uint32_t kShapeNoOutline = 64;
inline constexpr uint32_t kShapeNoCull = 256;
inline constexpr uint32_t kShapeVisible = 512;
// Make the shape outside any collection.
inline constexpr uint32_t kShapeOutside = 0x100000;
// Generic mesh vertices carry normals, colours.
inline constexpr uint32_t kShapeMeshNormals = 0x200000;
inline constexpr uint32_t kShapeMeshColors = 0x400000;
// The collection holds a reference on the shape.
inline constexpr uint32_t kShapeCollectionHeld = 0x8000000;
// The collection's placeholder: it takes no geometry.
inline constexpr uint32_t kShapePlaceholder = 0x10000000;
// The geometry is shared with the shape it was copied from.
inline constexpr uint32_t kShapeSharedGeometry = 0x40000000;
inline constexpr uint32_t kShapeIdentity = 0x80000000u;
// What SetFlags may change.
inline constexpr uint32_t kShapeSettableFlags = 0x00FFFFFF;

// The frame flush's mask.
inline constexpr uint32_t kShapeFlushMask = kShapeOnce;
// A collection never holds more; then it hands out its placeholder.
inline constexpr int32_t kMaxShapes = 0x1FFFF;
// The most points one create call stores (a point block's 16-bit count).
inline constexpr int32_t kMaxShapePoints = 0xFFFF;
// The most triangles a mesh record describes.
inline constexpr int32_t kMaxShapeMeshTriangles = 0x1FFFF;

enum class ShapeKind : uint8_t {
  kNone = 0,
  kSolidBox = 1,
  kLineStrip = 2,
  kTriangleList = 6,
  kPolygon = 7,
  kMesh = 8,
  kLineList = 14,
};

// What a drawer would make a mesh of: counts only, no vertex data.
struct ShapeMesh {
  int32_t indexCount = 0;  // triangles x 3
  int32_t vertexCount = 0;
  int32_t vertexSize = 0;  // bytes: 12 for a position, +12 normals, +4 colours
};

// The geometry of a shape and of its clones.
class ShapeGeometry;
// What a shape other than a plain line has besides: its bounds, transform
// and geometry.
struct ShapeBody;

class Shape final : public Instance {
 public:
  // Every create operation returns a new reference or null; a full
  // collection hands out a reference to its placeholder. Colours are ARGB.
  // A null collection means the current one (see CurrentShapeCollection).
  static Shape* CreateBBox(const Vector3& minimum, const Vector3& maximum, uint32_t color,
                           uint32_t flags, ShapeCollection* collection = nullptr);
  static Shape* CreateLine(const Vector3& a, const Vector3& b, uint32_t color, uint32_t flags,
                           ShapeCollection* collection = nullptr);
  // A line strip through the points; more than kMaxShapePoints: null.
  static Shape* CreateLines(std::span<const Vector3> points, uint32_t color, uint32_t flags,
                            ShapeCollection* collection = nullptr);
  // Three points a triangle.
  static Shape* CreateTris(std::span<const Vector3> points, int32_t triangles, uint32_t color,
                           uint32_t flags, ShapeCollection* collection = nullptr);
  // A closed outline: the points and the first again.
  static Shape* CreatePolygon(std::span<const Vector3> points, uint32_t color, uint32_t flags,
                              ShapeCollection* collection = nullptr);
  static Shape* CreateSphere(const Vector3& centre, float radius, uint32_t color, uint32_t flags,
                             ShapeCollection* collection = nullptr);
  static Shape* CreateCylinder(const Vector3& centre, float radius, float halfLength,
                               uint32_t color, uint32_t flags,
                               ShapeCollection* collection = nullptr);
  static Shape* CreateCircle(const Vector3& centre, float radius, uint32_t color, uint32_t flags,
                             ShapeCollection* collection = nullptr);
  static Shape* CreateCross(const Vector3& centre, float halfSize, uint32_t color, uint32_t flags,
                            ShapeCollection* collection = nullptr);
  static Shape* CreateDiamond(const Vector3& minimum, const Vector3& maximum, uint32_t color,
                              uint32_t flags, ShapeCollection* collection = nullptr);
  static Shape* CreatePyramid(const Vector3& minimum, const Vector3& maximum, uint32_t color,
                              uint32_t flags, ShapeCollection* collection = nullptr);
  static Shape* CreateMesh(int32_t vertices, int32_t triangles, uint32_t color, uint32_t flags,
                           ShapeCollection* collection = nullptr);
  // A new shape in the current collection sharing source's geometry.
  static Shape* Clone(const Shape& source, uint32_t extraFlags);

  // Line segments of a circle or sphere of that radius: 8 to 24.
  static int32_t Segments(float radius);

  void AddRef() { references_.fetch_add(1, std::memory_order_relaxed); }
  void Release() override;
  int32_t RefCount() const { return references_.load(std::memory_order_relaxed); }

  void SetColor(uint32_t color) { fillColor_ = color; }
  void SetFlags(uint32_t flags) { flags_ |= flags & kShapeSettableFlags; }
  // Whether the matrix is the identity, which the flags record.
  bool SetMatrix(const Matrix4& transform);

  uint32_t Flags() const { return flags_; }
  ShapeKind Kind() const { return kind_; }
  // Empty (the float maximum, its negation) for a shape without geometry.
  Vector3 Minimum() const;
  Vector3 Maximum() const;
  uint32_t FillColor() const { return fillColor_; }
  uint32_t WireColor() const { return wireColor_; }
  const Matrix4& Transform() const;
  std::span<const Vector3> Points() const;
  // All zero unless the kind is a mesh.
  ShapeMesh Mesh() const;
  ShapeCollection* Collection() const { return collection_; }
  int32_t Slot() const { return slot_; }

 private:
  friend class ShapeCollection;
  friend class ShapePool;

  Shape();
  ~Shape() override = default;
  // The next shape to make: a retired one, or a new one.
  static Shape* Fresh();
  // Out of its collection, its geometry released, kept for reuse.
  void Retire();

  // A new shape with one reference; the placeholder when the collection
  // is full; null without a collection.
  static Shape* Begin(uint32_t flags, ShapeCollection* collection);
  static bool TakesGeometry(const Shape* shape) {
    return shape != nullptr && (shape->flags_ & kShapePlaceholder) == 0;
  }
  // A shape of the triangles, bounded by the box they were made to fill.
  static Shape* CreateInBox(ShapeKind kind, std::span<const Vector3> triangles,
                            const Vector3& minimum, const Vector3& maximum, uint32_t color,
                            uint32_t flags, ShapeCollection* collection);
  void SetPoints(ShapeKind kind, std::span<const Vector3> points);
  void SetMeshRecord(int32_t indices, int32_t vertices, int32_t vertexSize);
  void SetCreateColor(uint32_t color);
  void SetBounds(const Vector3& minimum, const Vector3& maximum);
  void Widen(std::span<const Vector3> points);
  // The body, made on first need; a line's two points move into it.
  ShapeBody& Body();
  ShapeGeometry* Geometry() const;

  // A plain line, the shape a debug drawer makes most, is this record
  // alone: its two points inline and its bounds those of the points. Every
  // other shape keeps a body of its own.
  std::atomic<int32_t> references_{1};
  uint32_t flags_ = kShapeIdentity | kShapeVisible;
  int32_t slot_ = -1;
  ShapeKind kind_ = ShapeKind::kNone;
  uint8_t inlineCount_ = 0;
  ShapeCollection* collection_ = nullptr;
  uint32_t fillColor_ = 0;
  uint32_t wireColor_ = 0x7F7F7F7F;
  ShapeBody* body_ = nullptr;
  std::array<Vector3, 2> inlinePoints_{};
};

// The debug shapes of one engine world.
class ShapeCollection {
 public:
  ShapeCollection();
  ~ShapeCollection();
  ShapeCollection(const ShapeCollection&) = delete;
  ShapeCollection& operator=(const ShapeCollection&) = delete;

  // Removes every shape whose flags share a bit with mask.
  void FlushShapes(uint32_t mask);
  // Whether shape is one of this collection's live shapes; shape is only
  // compared, never read, so a pointer to a shape gone is safe to ask with.
  bool Holds(const Shape* shape) const;
  // Takes shape out; false when its slot no longer holds it.
  bool Remove(Shape& shape);

  int32_t Count() const;
  int32_t Capacity() const;
  const Shape& Placeholder() const { return *placeholder_; }

 private:
  friend class Shape;
  // Enters a new shape holding one reference; the placeholder instead,
  // and shape destroyed, when the collection is full.
  Shape* Adopt(Shape* shape);
  bool RemoveLocked(Shape& shape);
  void Grow();

  // Held for a few steps per shape; a flush or a Holds holds it longer.
  mutable SpinLock section_;
  int32_t count_ = 0;
  // A live slot holds its shape, a free one the index of the next free
  // slot (-1 ends the list).
  struct Slot {
    Shape* shape = nullptr;
    int32_t nextFree = -1;
  };
  std::vector<Slot> slots_;
  int32_t firstFree_ = -1;
  Shape* placeholder_;
};

// The collection of the world last made current; null when none.
ShapeCollection* CurrentShapeCollection();
void SetCurrentShapeCollection(ShapeCollection* collection);

// Lets every engine world made from now on own a collection, made current
// with the world.
void InstallWorldShapeCollections();

}  // namespace zrn
