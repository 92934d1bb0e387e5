/*
 * Makes and keeps debug shapes: reference-counted records of points or mesh sizes with colours,
 * bounds and a transform. A Create function gets a blank shape from the pool through Begin, which
 * normally enters it in a ShapeCollection, and then fills it in. The last Release runs Retire,
 * which takes the shape out of its collection, frees its body and gives it back to the pool. Pool
 * and collection each have their own lock; code that holds a collection's lock must clear a
 * shape's collection_ before retiring it, because Retire would otherwise take that lock again.
 */
#include "src/render/debug_shapes.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <memory>
#include <mutex>
#include <new>

#include "core/profiler/profiler.h"
#include "src/base_world/world_shape_hooks.h"
#include "src/system/engine_log.h"

namespace zrn {

// Points inline after the header, or a mesh record; shared by clones.
class ShapeGeometry {
 public:
  // Header and points share one block, so the points need no pointer of their own. The count is
  // narrowed to 16 bits; the Create functions that take a caller's points check it against
  // kMaxShapePoints first. The object starts with one reference, the caller's.
  static ShapeGeometry* WithPoints(std::span<const Vector3> points) {
    void* const memory = ::operator new(sizeof(ShapeGeometry) + points.size() * sizeof(Vector3));
    auto* const geometry = new (memory) ShapeGeometry();
    geometry->count_ = static_cast<uint16_t>(points.size());
    std::copy(points.begin(), points.end(), geometry->PointsStart());
    return geometry;
  }
  static ShapeGeometry* WithMesh(const ShapeMesh& mesh) {
    auto* const geometry = new (::operator new(sizeof(ShapeGeometry))) ShapeGeometry();
    geometry->mesh_ = mesh;
    return geometry;
  }

  void AddRef() { references_.fetch_add(1, std::memory_order_relaxed); }
  void Release() {
    // Only the thread that takes the count from 1 to 0 goes on; the acquire-release order lets it
    // see what other holders did before they let go.
    if (references_.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    // The memory came raw from ::operator new and can be larger than the type, so destruction and
    // deallocation are separate steps.
    this->~ShapeGeometry();
    ::operator delete(this);
  }
  std::span<const Vector3> Points() const { return {PointsStart(), count_}; }
  const ShapeMesh& Mesh() const { return mesh_; }

 private:
  ShapeGeometry() = default;
  Vector3* PointsStart() { return reinterpret_cast<Vector3*>(this + 1); }
  const Vector3* PointsStart() const { return reinterpret_cast<const Vector3*>(this + 1); }

  std::atomic<int32_t> references_{1};
  uint16_t count_ = 0;
  ShapeMesh mesh_;
};
// The points start right behind the header, at this + 1, so its size must leave them aligned.
static_assert(sizeof(ShapeGeometry) % alignof(Vector3) == 0);

// The shapes ever made: new ones in chunks, retired ones kept for reuse and
// never destroyed, so the pool's size is the most shapes alive at once.
// Each thread keeps a few free shapes of its own and trades them with the
// pool in batches, so that making and retiring a shape takes no lock.
class ShapePool {
 public:
  Shape* Take() {
    Cache& cache = LocalCache();
    if (cache.shapes.empty()) Fill(cache);
    Shape* const shape = cache.shapes.back();
    cache.shapes.pop_back();
    return shape;
  }
  // At 512 cached shapes half go back and 256 stay, so a thread that makes and retires shapes
  // around this mark does not take the lock each time.
  void Give(Shape* shape) {
    Cache& cache = LocalCache();
    cache.shapes.push_back(shape);
    if (cache.shapes.size() >= 2 * kBatch) Spill(cache, kBatch);
  }

 private:
  static constexpr size_t kChunk = 256;
  static constexpr size_t kBatch = 256;
  struct Storage {
    alignas(Shape) unsigned char bytes[sizeof(Shape)];
  };
  struct Cache {
    ShapePool* pool = nullptr;
    std::vector<Shape*> shapes;
    // A thread's free shapes go back to the pool with the thread.
    ~Cache() {
      if (pool != nullptr) pool->Spill(*this, shapes.size());
    }
  };
  Cache& LocalCache() {
    // One cache per thread, not per pool object, which fits the single pool of TheShapePool. The
    // reserve covers the most it holds, 512, so Give does not reallocate.
    thread_local Cache cache;
    if (cache.pool == nullptr) {
      cache.pool = this;
      cache.shapes.reserve(2 * kBatch);
    }
    return cache;
  }
  void Fill(Cache& cache) {
    const std::lock_guard<std::mutex> lock(lock_);
    // Refill adds 256, so a full batch is there afterwards: 100 free become 356, of which 100
    // stay.
    if (free_.size() < kBatch) Refill();
    cache.shapes.insert(cache.shapes.end(), free_.end() - kBatch, free_.end());
    free_.resize(free_.size() - kBatch);
  }
  void Spill(Cache& cache, size_t count) {
    const std::lock_guard<std::mutex> lock(lock_);
    free_.insert(free_.end(), cache.shapes.end() - static_cast<std::ptrdiff_t>(count),
                 cache.shapes.end());
    cache.shapes.resize(cache.shapes.size() - count);
  }
  // Needs lock_ held. Runs from the chunk's last element to its first, so the first one ends up at
  // the back, where shapes are taken.
  void Refill() {
    chunks_.push_back(std::make_unique<Storage[]>(kChunk));
    for (size_t i = kChunk; i-- > 0;) free_.push_back(new (chunks_.back()[i].bytes) Shape());
  }
  std::mutex lock_;
  std::vector<Shape*> free_;
  std::vector<std::unique_ptr<Storage[]>> chunks_;
};

namespace {

// Never destroyed: a shape may be retired after the program's statics go.
ShapePool& TheShapePool() {
  static ShapePool* const pool = new ShapePool();
  return *pool;
}

std::atomic<ShapeCollection*> gCurrentCollection{nullptr};

constexpr float kTwoPi = 6.2831853071795864f;

Matrix4 IdentityMatrix() {
  Matrix4 identity;
  identity.SetIdentity();
  return identity;
}

Vector3 MinOf(const Vector3& a, const Vector3& b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
}
Vector3 MaxOf(const Vector3& a, const Vector3& b) {
  return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}

// The eight corners of a box: bit 0 picks x, bit 1 y, bit 2 z of the maximum.
Vector3 BoxCorner(const Vector3& a, const Vector3& b, int bits) {
  return {(bits & 1) != 0 ? b.x : a.x, (bits & 2) != 0 ? b.y : a.y, (bits & 4) != 0 ? b.z : a.z};
}

std::vector<Vector3> BoxTriangles(const Vector3& a, const Vector3& b) {
  // Each face by its four corners in turn; two triangles a face.
  static constexpr int kFaces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1},
                                       {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
  std::vector<Vector3> points;
  points.reserve(36);
  for (const auto& face : kFaces) {
    for (const int corner : {face[0], face[1], face[2], face[0], face[2], face[3]})
      points.push_back(BoxCorner(a, b, corner));
  }
  return points;
}

// The four corners of a horizontal rectangle of the box at height y.
std::array<Vector3, 4> BoxRing(const Vector3& a, const Vector3& b, float y) {
  return {Vector3{a.x, y, a.z}, Vector3{b.x, y, a.z}, Vector3{b.x, y, b.z}, Vector3{a.x, y, b.z}};
}

// Eight triangles, 24 points: each side of the middle ring gets one up to the top and one down to
// the bottom. The lower one takes its edge as q, p so that its winding agrees with the upper one.
std::vector<Vector3> DiamondTriangles(const Vector3& a, const Vector3& b) {
  const float middle = (a.y + b.y) * 0.5f;
  const Vector3 top{(a.x + b.x) * 0.5f, b.y, (a.z + b.z) * 0.5f};
  const Vector3 bottom{top.x, a.y, top.z};
  const std::array<Vector3, 4> ring = BoxRing(a, b, middle);
  std::vector<Vector3> points;
  points.reserve(24);
  for (int i = 0; i < 4; ++i) {
    const Vector3& p = ring[i];
    const Vector3& q = ring[(i + 1) % 4];
    points.insert(points.end(), {p, q, top, q, p, bottom});
  }
  return points;
}

// Four sides and two base triangles give 18 points. The base runs against the ring's order, so
// that its winding agrees with the sides.
std::vector<Vector3> PyramidTriangles(const Vector3& a, const Vector3& b) {
  const Vector3 apex{(a.x + b.x) * 0.5f, b.y, (a.z + b.z) * 0.5f};
  const std::array<Vector3, 4> base = BoxRing(a, b, a.y);
  std::vector<Vector3> points;
  points.reserve(18);
  for (int i = 0; i < 4; ++i) points.insert(points.end(), {base[i], base[(i + 1) % 4], apex});
  points.insert(points.end(), {base[0], base[2], base[1], base[0], base[3], base[2]});
  return points;
}

}  // namespace

// The part of a shape that needs the heap; a line at the identity has none. The bounds start
// inside out, so the first point merged by MinOf and MaxOf becomes both.
struct ShapeBody {
  Vector3 minimum{FLT_MAX, FLT_MAX, FLT_MAX};
  Vector3 maximum{-FLT_MAX, -FLT_MAX, -FLT_MAX};
  Matrix4 transform = IdentityMatrix();
  // Shared by clones.
  ShapeGeometry* geometry = nullptr;
};

// --- shapes ---------------------------------------------------------------------------

Shape::Shape() : Instance(InstanceNoClass) {}

// The pool hands out blank shapes, so only the count is set. No other thread can see the shape
// yet, so a relaxed store is enough.
Shape* Shape::Fresh() {
  Shape* const shape = TheShapePool().Take();
  shape->references_.store(1, std::memory_order_relaxed);
  return shape;
}

// Leaves the collection first, while slot_ and collection_ still name its place, then drops its
// share of the geometry, which clones may still hold. The other fields go back to blank values
// because Fresh sets only the count; a value left over would show up in the next shape made.
void Shape::Retire() {
  if (collection_ != nullptr) collection_->Remove(*this);
  if (body_ != nullptr) {
    if (body_->geometry != nullptr) body_->geometry->Release();
    delete body_;
    body_ = nullptr;
  }
  inlineCount_ = 0;
  references_.store(0, std::memory_order_relaxed);
  flags_ = kShapeIdentity | kShapeVisible;
  kind_ = ShapeKind::kNone;
  fillColor_ = 0;
  wireColor_ = 0x7F7F7F7F;
  slot_ = -1;
  TheShapePool().Give(this);
}

void Shape::Release() {
  // The only reference left cannot gain another: no atomic step needed.
  if (references_.load(std::memory_order_acquire) == 1 ||
      references_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    Retire();
  }
}

// The count grows by about 25.13 per unit of radius, kept between 8 and 24: 0.5 gives 12.57, cut
// to 12, and 1 gives 24. The first test is negated so that NaN, which fails such a comparison,
// ends at 8.
int32_t Shape::Segments(float radius) {
  const float exact = radius * kTwoPi * 32.0f / 8.0f;
  // Compared as a float first: a huge or non-finite radius must not
  // overflow the integer.
  if (!(exact >= 8.0f)) return 8;
  if (exact >= 24.0f) return 24;
  return static_cast<int32_t>(exact);
}

// An identity matrix allocates no body, so a plain line stays small; a body already there is still
// written, to replace an older transform. Returns whether the matrix was the identity.
bool Shape::SetMatrix(const Matrix4& transform) {
  const bool identity = transform == IdentityMatrix();
  if (identity) {
    if (body_ != nullptr) body_->transform = transform;
    flags_ |= kShapeIdentity;
  } else {
    Body().transform = transform;
    flags_ &= ~kShapeIdentity;
  }
  return identity;
}

const Matrix4& Shape::Transform() const {
  static const Matrix4 identity = IdentityMatrix();
  return body_ != nullptr ? body_->transform : identity;
}

// Inline points are measured on each call, since no bounds are stored for them. A shape with
// neither inline points nor a body gives FLT_MAX, the empty box that Maximum completes with
// -FLT_MAX.
Vector3 Shape::Minimum() const {
  if (inlineCount_ > 0) {
    Vector3 minimum = inlinePoints_[0];
    for (uint8_t i = 1; i < inlineCount_; ++i) minimum = MinOf(minimum, inlinePoints_[i]);
    return minimum;
  }
  return body_ != nullptr ? body_->minimum : Vector3{FLT_MAX, FLT_MAX, FLT_MAX};
}

Vector3 Shape::Maximum() const {
  if (inlineCount_ > 0) {
    Vector3 maximum = inlinePoints_[0];
    for (uint8_t i = 1; i < inlineCount_; ++i) maximum = MaxOf(maximum, inlinePoints_[i]);
    return maximum;
  }
  return body_ != nullptr ? body_->maximum : Vector3{-FLT_MAX, -FLT_MAX, -FLT_MAX};
}

// Makes the body on first need and moves inline points into shareable geometry, so a shape with a
// body has inlineCount_ 0. The count is cleared last, because Minimum and Maximum read the inline
// points only while it is above 0.
ShapeBody& Shape::Body() {
  if (body_ != nullptr) return *body_;
  body_ = new ShapeBody();
  if (inlineCount_ > 0) {
    const std::span<const Vector3> points{inlinePoints_.data(), inlineCount_};
    body_->minimum = Minimum();
    body_->maximum = Maximum();
    body_->geometry = ShapeGeometry::WithPoints(points);
    inlineCount_ = 0;
  }
  return *body_;
}

ShapeGeometry* Shape::Geometry() const {
  return body_ != nullptr ? body_->geometry : nullptr;
}

std::span<const Vector3> Shape::Points() const {
  if (kind_ == ShapeKind::kMesh) return {};
  if (inlineCount_ > 0) return {inlinePoints_.data(), inlineCount_};
  const ShapeGeometry* const geometry = Geometry();
  return geometry != nullptr ? geometry->Points() : std::span<const Vector3>{};
}

ShapeMesh Shape::Mesh() const {
  const ShapeGeometry* const geometry = Geometry();
  return geometry != nullptr && kind_ == ShapeKind::kMesh ? geometry->Mesh() : ShapeMesh{};
}

// With kShapeOutside the shape joins no collection and the caller holds the sole reference.
// Otherwise it goes to the given collection, or to the current one when none is given; with
// neither the result is null. A full collection returns its placeholder, so callers ask
// TakesGeometry before they write.
Shape* Shape::Begin(uint32_t flags, ShapeCollection* collection) {
  if ((flags & kShapeOutside) != 0) {
    Shape* const shape = Fresh();
    shape->flags_ |= flags & ~(kShapeOutside | kShapeCollectionHeld | kShapePlaceholder);
    return shape;
  }
  if (collection == nullptr) collection = CurrentShapeCollection();
  if (collection == nullptr) return nullptr;
  Shape* const shape = Fresh();
  shape->flags_ |= flags & ~(kShapeOutside | kShapeCollectionHeld | kShapePlaceholder);
  return collection->Adopt(shape);
}

void Shape::SetCreateColor(uint32_t color) {
  if ((flags_ & kShapeWireframe) != 0) {
    wireColor_ = color;
  } else {
    fillColor_ = color;
  }
}

void Shape::SetBounds(const Vector3& minimum, const Vector3& maximum) {
  ShapeBody& body = Body();
  body.minimum = minimum;
  body.maximum = maximum;
}

void Shape::Widen(std::span<const Vector3> points) {
  // Inline points are their own bounds.
  if (points.empty() || inlineCount_ > 0) return;
  ShapeBody& body = Body();
  for (const Vector3& point : points) {
    body.minimum = MinOf(body.minimum, point);
    body.maximum = MaxOf(body.maximum, point);
  }
}

// Small lists go into the shape itself and cost no allocation while there is no body. Otherwise
// the pointer is assigned without releasing an earlier geometry, so this is for a shape that has
// none yet.
void Shape::SetPoints(ShapeKind kind, std::span<const Vector3> points) {
  kind_ = kind;
  if (points.size() <= inlinePoints_.size() && body_ == nullptr) {
    // Element by element: a copy call costs more than the two points.
    for (size_t i = 0; i < points.size(); ++i) inlinePoints_[i] = points[i];
    inlineCount_ = static_cast<uint8_t>(points.size());
    return;
  }
  Body().geometry = ShapeGeometry::WithPoints(points);
}

void Shape::SetMeshRecord(int32_t indices, int32_t vertices, int32_t vertexSize) {
  kind_ = ShapeKind::kMesh;
  Body().geometry = ShapeGeometry::WithMesh({indices, vertices, vertexSize});
}

Shape* Shape::CreateInBox(ShapeKind kind, std::span<const Vector3> triangles,
                          const Vector3& minimum, const Vector3& maximum, uint32_t color,
                          uint32_t flags, ShapeCollection* collection) {
  Shape* const shape = Begin(flags, collection);
  if (!TakesGeometry(shape)) return shape;
  shape->SetPoints(kind, triangles);
  shape->SetBounds(minimum, maximum);
  shape->SetCreateColor(color);
  return shape;
}

Shape* Shape::CreateBBox(const Vector3& minimum, const Vector3& maximum, uint32_t color,
                         uint32_t flags, ShapeCollection* collection) {
  return CreateInBox(ShapeKind::kSolidBox, BoxTriangles(minimum, maximum), minimum, maximum, color,
                     flags, collection);
}

Shape* Shape::CreateLine(const Vector3& a, const Vector3& b, uint32_t color, uint32_t flags,
                         ShapeCollection* collection) {
  Shape* const shape = Begin(flags, collection);
  if (!TakesGeometry(shape)) return shape;
  const Vector3 points[2] = {a, b};
  shape->SetPoints(ShapeKind::kLineStrip, points);
  shape->SetCreateColor(color);
  return shape;
}

Shape* Shape::CreateLines(std::span<const Vector3> points, uint32_t color, uint32_t flags,
                          ShapeCollection* collection) {
  // Tested before Begin, so a refused list takes no shape from the pool.
  if (points.size() > static_cast<size_t>(kMaxShapePoints)) {
    EngineLog(kLogError, 0, "Error: debug shape with too many points (%zu, at most %d)",
              points.size(), kMaxShapePoints);
    return nullptr;
  }
  Shape* const shape = Begin(flags, collection);
  if (!TakesGeometry(shape)) return shape;
  shape->SetPoints(ShapeKind::kLineStrip, points);
  shape->Widen(points);
  shape->SetCreateColor(color);
  return shape;
}

Shape* Shape::CreateTris(std::span<const Vector3> points, int32_t triangles, uint32_t color,
                         uint32_t flags, ShapeCollection* collection) {
  // Widened to 64 bits before the multiplication: a billion triangles need 3e9 points, too many
  // for a signed 32-bit int. A negative count becomes 0. Surplus points are ignored: 3 triangles
  // over 10 points use 9.
  const int64_t count = 3 * static_cast<int64_t>(std::max(triangles, 0));
  if (count > kMaxShapePoints || static_cast<size_t>(count) > points.size()) {
    EngineLog(
        kLogError, 0,
        "Error: debug shape triangle list of %d triangles over %zu points (at most %d points)",
        triangles, points.size(), kMaxShapePoints);
    return nullptr;
  }
  Shape* const shape = Begin(flags, collection);
  if (!TakesGeometry(shape)) return shape;
  const std::span<const Vector3> used = points.first(static_cast<size_t>(count));
  shape->SetPoints(ShapeKind::kTriangleList, used);
  shape->Widen(used);
  shape->SetCreateColor(color);
  return shape;
}

Shape* Shape::CreatePolygon(std::span<const Vector3> points, uint32_t color, uint32_t flags,
                            ShapeCollection* collection) {
  // The outline stores one point more than it is given.
  if (points.size() >= static_cast<size_t>(kMaxShapePoints)) {
    EngineLog(kLogError, 0, "Error: debug shape polygon with too many vertices (%zu, at most %d)",
              points.size(), kMaxShapePoints - 1);
    return nullptr;
  }
  Shape* const shape = Begin(flags, collection);
  if (!TakesGeometry(shape)) return shape;
  shape->fillColor_ = color;
  // The shape exists by now, so with too few points it is returned with its colour but no
  // geometry.
  if (points.size() < 3) {
    EngineLog(kLogError, 0, "Error: debug shape polygon with invalid number of vertices (%d)",
              static_cast<int>(points.size()));
    return shape;
  }
  std::vector<Vector3> closed(points.begin(), points.end());
  closed.push_back(points.front());
  shape->SetPoints(ShapeKind::kPolygon, closed);
  shape->Widen(closed);
  return shape;
}

Shape* Shape::CreateDiamond(const Vector3& minimum, const Vector3& maximum, uint32_t color,
                            uint32_t flags, ShapeCollection* collection) {
  return CreateInBox(ShapeKind::kTriangleList, DiamondTriangles(minimum, maximum), minimum, maximum,
                     color, flags, collection);
}

Shape* Shape::CreatePyramid(const Vector3& minimum, const Vector3& maximum, uint32_t color,
                            uint32_t flags, ShapeCollection* collection) {
  return CreateInBox(ShapeKind::kTriangleList, PyramidTriangles(minimum, maximum), minimum, maximum,
                     color, flags, collection);
}

// A ring in the xz plane, stored as separate line pairs: radius 1 gives 24 segments and 48 points.
Shape* Shape::CreateCircle(const Vector3& centre, float radius, uint32_t color, uint32_t flags,
                           ShapeCollection* collection) {
  Shape* const shape = Begin(flags, collection);
  if (!TakesGeometry(shape)) return shape;
  const int32_t segments = Segments(radius);
  std::vector<Vector3> points;
  points.reserve(2 * static_cast<size_t>(segments));
  Vector3 previous = centre + Vector3{radius, 0, 0};
  for (int32_t i = 1; i <= segments; ++i) {
    const float angle = static_cast<float>(i) * kTwoPi / static_cast<float>(segments);
    const Vector3 next = centre + Vector3{radius * std::cos(angle), 0, radius * std::sin(angle)};
    points.push_back(previous);
    points.push_back(next);
    previous = next;
  }
  shape->SetPoints(ShapeKind::kLineList, points);
  shape->Widen(points);
  shape->SetCreateColor(color);
  return shape;
}

Shape* Shape::CreateCross(const Vector3& centre, float halfSize, uint32_t color, uint32_t flags,
                          ShapeCollection* collection) {
  Shape* const shape = Begin(flags, collection);
  if (!TakesGeometry(shape)) return shape;
  const Vector3 points[6] = {centre - Vector3{halfSize, 0, 0}, centre + Vector3{halfSize, 0, 0},
                             centre - Vector3{0, halfSize, 0}, centre + Vector3{0, halfSize, 0},
                             centre - Vector3{0, 0, halfSize}, centre + Vector3{0, 0, halfSize}};
  shape->SetPoints(ShapeKind::kLineList, points);
  shape->Widen(points);
  shape->SetCreateColor(color);
  return shape;
}

// Only the sizes of a mesh of s by s cells are recorded: radius 1 gives s = 24, 3456 indices and
// 625 vertices. The centre goes into the transform, so the bounds are those of a sphere at the
// origin.
Shape* Shape::CreateSphere(const Vector3& centre, float radius, uint32_t color, uint32_t flags,
                           ShapeCollection* collection) {
  Shape* const shape = Begin(flags, collection);
  if (!TakesGeometry(shape)) return shape;
  const int32_t s = Segments(radius);
  shape->SetMeshRecord(3 * 2 * s * s, (s + 1) * (s + 1), 12);
  Matrix4 transform;
  transform.SetTranslation(centre);
  shape->SetMatrix(transform);
  shape->SetBounds({-radius, -radius, -radius}, {radius, radius, radius});
  shape->SetCreateColor(color);
  return shape;
}

// Four triangles a segment, and two vertices a segment plus two: s = 8 gives 96 indices and 18
// vertices. Unlike CreateSphere this sets no transform, so the centre is in the bounds; the length
// runs along z.
Shape* Shape::CreateCylinder(const Vector3& centre, float radius, float halfLength, uint32_t color,
                             uint32_t flags, ShapeCollection* collection) {
  Shape* const shape = Begin(flags, collection);
  if (!TakesGeometry(shape)) return shape;
  const int32_t s = Segments(radius);
  shape->SetMeshRecord(3 * 4 * s, 2 * s + 2, 12);
  shape->SetBounds(centre - Vector3{radius, radius, halfLength},
                   centre + Vector3{radius, radius, halfLength});
  shape->SetCreateColor(color);
  return shape;
}

// Records counts and vertex size only: with normals and colours a vertex takes 12 + 12 + 4 = 28
// bytes. No bounds are set, so they stay the empty box of a new body.
Shape* Shape::CreateMesh(int32_t vertices, int32_t triangles, uint32_t color, uint32_t flags,
                         ShapeCollection* collection) {
  if (vertices <= 0 || triangles <= 0) return nullptr;
  if (triangles > kMaxShapeMeshTriangles) {
    EngineLog(kLogError, 0, "Error: debug shape mesh with too many triangles (%d, at most %d)",
              triangles, kMaxShapeMeshTriangles);
    return nullptr;
  }
  Shape* const shape = Begin(flags, collection);
  if (!TakesGeometry(shape)) return shape;
  const int32_t size =
      12 + ((flags & kShapeMeshNormals) != 0 ? 12 : 0) + ((flags & kShapeMeshColors) != 0 ? 4 : 0);
  shape->SetMeshRecord(3 * triangles, vertices, size);
  shape->SetCreateColor(color);
  return shape;
}

// The clone goes into the current collection, even when the source was made outside of one, and is
// null when there is none. Geometry is shared by reference and inline points are copied, but the
// transform is not: the clone starts at the identity.
Shape* Shape::Clone(const Shape& source, uint32_t extraFlags) {
  Shape* const shape = Begin((extraFlags | source.flags_) & ~kShapeOutside, nullptr);
  if (!TakesGeometry(shape)) return shape;
  shape->flags_ |= kShapeSharedGeometry;
  shape->kind_ = source.kind_;
  shape->inlinePoints_ = source.inlinePoints_;
  shape->inlineCount_ = source.inlineCount_;
  if (source.body_ != nullptr) {
    ShapeBody& body = shape->Body();
    body.minimum = source.body_->minimum;
    body.maximum = source.body_->maximum;
    body.geometry = source.body_->geometry;
    if (body.geometry != nullptr) body.geometry->AddRef();
  }
  shape->fillColor_ = source.fillColor_;
  shape->wireColor_ = source.wireColor_;
  return shape;
}

// --- collections ----------------------------------------------------------------------

ShapeCollection::ShapeCollection()
    : placeholder_(Shape::Begin(kShapeOutside | kShapePlaceholder, nullptr)) {
  // Begin strips this bit from its flags, so it is set here.
  placeholder_->flags_ |= kShapePlaceholder;
  // The free list runs through nextFree: 0, 1 and on to 255, then -1 for its end.
  slots_.resize(256);
  for (size_t i = 0; i < slots_.size(); ++i)
    slots_[i].nextFree = i + 1 < slots_.size() ? static_cast<int32_t>(i + 1) : -1;
  firstFree_ = 0;
}

ShapeCollection::~ShapeCollection() {
  {
    const std::lock_guard<SpinLock> lock(section_);
    placeholder_->Release();
    // A kept shape nobody destroyed is worth a line: its maker forgot it.
    if (count_ > 0)
      EngineLog(kLogWarning, 0, "Debug shapes: %d left when their world went", count_);
    // Every shape still here goes with its world, whoever holds it.
    for (Slot& slot : slots_) {
      if (slot.shape == nullptr) continue;
      Shape* const shape = slot.shape;
      slot.shape = nullptr;
      // Cleared first, or Retire would call Remove, which takes the lock already held here.
      shape->collection_ = nullptr;
      shape->Retire();
    }
    count_ = 0;
  }
  ShapeCollection* self = this;
  // Clears the current collection only if it is still this one; another may have been set since.
  gCurrentCollection.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

// Called with the lock held and the free list empty, since it overwrites firstFree_: 256 slots
// become 512, and the new chain starts at 256.
void ShapeCollection::Grow() {
  const size_t old = slots_.size();
  slots_.resize(old * 2);
  for (size_t i = old; i < slots_.size(); ++i)
    slots_[i].nextFree = i + 1 < slots_.size() ? static_cast<int32_t>(i + 1) : -1;
  firstFree_ = static_cast<int32_t>(old);
}

// At the limit the shape goes back to the pool and the caller gets a counted reference to the
// placeholder, so a later Release balances as for another shape.
Shape* ShapeCollection::Adopt(Shape* shape) {
  const std::lock_guard<SpinLock> lock(section_);
  if (count_ >= kMaxShapes) {
    shape->Retire();
    placeholder_->AddRef();
    return placeholder_;
  }
  if (firstFree_ < 0) Grow();
  const int32_t index = firstFree_;
  Slot& slot = slots_[static_cast<size_t>(index)];
  firstFree_ = slot.nextFree;
  slot.shape = shape;
  slot.nextFree = -1;
  shape->collection_ = this;
  shape->slot_ = index;
  ++count_;
  // A fresh shape nobody else sees yet: its count is set, not stepped.
  if ((shape->flags_ & kShapeOnce) != 0) {
    // One reference for the caller and one for the collection, so the shape lives on after the
    // caller lets go, until it is flushed. Without kShapeOnce the slot holds no reference, and the
    // caller's last Release empties it through Retire.
    shape->references_.store(2, std::memory_order_relaxed);
    shape->flags_ |= kShapeCollectionHeld;
  }
  return shape;
}

// Needs section_ held. The slot must point back at the shape, so a stale index changes nothing.
// The shape is unlinked before the Release, which may retire it at once: with collection_ null,
// Retire does not lock again. After a true result the shape may already be back in the pool.
bool ShapeCollection::RemoveLocked(Shape& shape) {
  const int32_t index = shape.slot_;
  if (shape.collection_ != this || index < 0 || static_cast<size_t>(index) >= slots_.size() ||
      slots_[static_cast<size_t>(index)].shape != &shape) {
    return false;
  }
  Slot& slot = slots_[static_cast<size_t>(index)];
  slot.shape = nullptr;
  slot.nextFree = firstFree_;
  firstFree_ = index;
  --count_;
  shape.collection_ = nullptr;
  shape.slot_ = -1;
  if ((shape.flags_ & kShapeCollectionHeld) != 0) {
    shape.flags_ &= ~kShapeCollectionHeld;
    shape.Release();
  }
  return true;
}

bool ShapeCollection::Remove(Shape& shape) {
  const std::lock_guard<SpinLock> lock(section_);
  return RemoveLocked(shape);
}

void ShapeCollection::FlushShapes(uint32_t mask) {
  const ProfilerScope scope("FlushShapes", "zrn::ShapeCollection::FlushShapes");
  const std::lock_guard<SpinLock> lock(section_);
  int32_t seen = 0;
  // Copied because RemoveLocked lowers count_; the loop ends once that many shapes were seen,
  // without walking the empty slots behind them.
  const int32_t live = count_;
  for (size_t i = 0; i < slots_.size() && seen < live; ++i) {
    Shape* const shape = slots_[i].shape;
    if (shape == nullptr) continue;
    ++seen;
    // A shape the collection holds no reference to is only taken out; it lives on with its holder.
    if ((shape->flags_ & mask) != 0) RemoveLocked(*shape);
  }
}

bool ShapeCollection::Holds(const Shape* shape) const {
  if (shape == nullptr) return false;
  const std::lock_guard<SpinLock> lock(section_);
  // Compares pointers without reading the shape, so the pointer may be to one already retired.
  return std::any_of(slots_.begin(), slots_.end(),
                     [shape](const Slot& slot) { return slot.shape == shape; });
}

int32_t ShapeCollection::Count() const {
  const std::lock_guard<SpinLock> lock(section_);
  return count_;
}

int32_t ShapeCollection::Capacity() const {
  const std::lock_guard<SpinLock> lock(section_);
  return static_cast<int32_t>(slots_.size());
}

ShapeCollection* CurrentShapeCollection() {
  return gCurrentCollection.load(std::memory_order_acquire);
}

// The pointer is not owned. The release store pairs with the acquire load above, so a reader also
// sees the collection as it was built.
void SetCurrentShapeCollection(ShapeCollection* collection) {
  gCurrentCollection.store(collection, std::memory_order_release);
}

namespace {

ShapeCollection* CreateWorldShapes() {
  return new ShapeCollection();
}
void DestroyWorldShapes(ShapeCollection* collection) {
  delete collection;
}
const WorldShapeHooks kWorldShapeHooks{&CreateWorldShapes, &DestroyWorldShapes,
                                       &SetCurrentShapeCollection};

}  // namespace

// The table is passed by address and has static storage, so the pointer stays valid after this
// call.
void InstallWorldShapeCollections() {
  InstallWorldShapeHooks(&kWorldShapeHooks);
}

}  // namespace zrn
