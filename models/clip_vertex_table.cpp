/*
 * Prepares one level's vertices for a software draw and keeps the vertices that clipping adds.
 * Init fills three parallel arrays with camera-space positions, screen vertices and flags;
 * ComputeClipFlags marks what lies outside the frustum, Light writes colours, the AddInterpolated
 * calls append cut vertices, and Project turns positions into screen coordinates. Light has to
 * come before the cuts, because interpolation reads its results and a later pass would overwrite
 * the added vertices. The OR and AND hints copied from the level pick the shorter paths. Storage
 * comes from process-wide pools that the tables share.
 */
#include "models/clip_vertex_table.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <new>

#include "core/diagnostics.h"
#include "models/scene_view.h"
#include "models/shape.h"
#include "models/vertex_encodings.h"

static_assert(sizeof(Vector3) == 12 && sizeof(TLVertex) == 40, "the pools hold 1,024 entries each");

namespace {

// Bits 0 to 7 and 28 to 31, the exact complement of clip_bits::kSharedOnCut, so clearing them
// leaves the same bits that a cut vertex can inherit.
constexpr uint32_t kClipAndTopBits = 0xF00000FFu;
// Draw flag: shadows drawn in software, no longer supported.
constexpr uint32_t kSoftwareShadows = 0x40;
// Tested in the drawFlags argument, unlike the four constants below, which are tested in
// SoftwareLighting::flags. The two words are separate, so a bit of one means nothing in the other.
constexpr uint32_t kAdditiveConstantColour = 0x40000000;
constexpr uint32_t kFullIntensity = 0x80000000u;
constexpr uint32_t kDefaultColours = 0x1;
constexpr uint32_t kConstantAlpha = 1u << 21;
constexpr uint32_t kFogFaded = 1u << 19;

uint8_t Channel(float value) {
  return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

// Alpha lands in bits 24 to 31, then red, green and blue downwards; opaque red (1, 1, 0, 0) gives
// 0xFFFF0000.
uint32_t Pack(float alpha, float red, float green, float blue) {
  return static_cast<uint32_t>(Channel(alpha * 255.0f)) << 24 |
         static_cast<uint32_t>(Channel(red * 255.0f)) << 16 |
         static_cast<uint32_t>(Channel(green * 255.0f)) << 8 | Channel(blue * 255.0f);
}

uint32_t LerpPacked(uint32_t a, uint32_t b, float t) {
  // Both ends of most cut edges share one colour (unlit and uniformly lit
  // faces): the blend of equal channels is that colour, bit for bit.
  if (a == b) return a;
  uint32_t out = 0;
  // Each byte is blended on its own so that no carry reaches its neighbour. From 0x00 to 0xFF at t
  // = 0.25 the byte is 63.75, rounded to 64.
  for (int shift = 0; shift < 32; shift += 8) {
    const float first = static_cast<float>(a >> shift & 0xFFu);
    const float second = static_cast<float>(b >> shift & 0xFFu);
    out |= static_cast<uint32_t>(Channel(first + (second - first) * t)) << shift;
  }
  return out;
}

Color Times(const Color& a, const Color& b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}
Color Times(const Color& a, float s) {
  return {a.r * s, a.g * s, a.b * s, a.a * s};
}
Color Plus(const Color& a, const Color& b) {
  return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a};
}

Matrix3 FromColumns(const Vector3& x, const Vector3& y, const Vector3& z) {
  Matrix3 out;
  const Vector3 columns[3] = {x, y, z};
  for (int c = 0; c < 3; ++c) {
    out(0, c) = columns[c].x;
    out(1, c) = columns[c].y;
    out(2, c) = columns[c].z;
  }
  return out;
}

// The largest channel moved into alpha, capped so that alpha stays at most 1.
void Normalise(Color& colour, float& alpha) {
  // The product of colour and alpha is kept: (0.5, 0.25, 0) at alpha 0.8 has m = 0.5 and becomes
  // (1, 0.5, 0) at alpha 0.4. With a largest channel of 2 the cap 1 / 0.8 = 1.25 applies, so alpha
  // reaches 1 and the channel stays at 1.6 for Pack to saturate.
  float m = std::max({colour.r, colour.g, colour.b});
  if (alpha > 0.0f) m = std::min(m, 1.0f / alpha);
  // Black or fully transparent input is left as it is, which also keeps the divisions below away
  // from zero.
  if (!(alpha > 0.0f) || !(m > 0.0f)) return;
  alpha *= m;
  colour.r /= m;
  colour.g /= m;
  colour.b /= m;
}

// The processor's reciprocal square root estimate with one Newton step.
float FastReciprocalSqrt(float value) {
  // The value must be above zero: at zero the estimate is infinite and the Newton step yields NaN.
  // The one caller passes only values above 9.
  const float estimate = _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(value)));
  return estimate * (1.5f - 0.5f * value * estimate * estimate);
}

float ViewDistance2(const Vector3& p, const SceneViewValues& view) {
  const float x = p.x * view.tanHalfWidth;
  const float y = p.y * view.tanHalfHeight;
  return x * x + y * y + p.z * p.z;
}

// An orientation of the matrix's uniform scale.
Matrix3 Rescaled(const Matrix3& orientation, const Matrix3& scaleOf) {
  Matrix3 out = orientation;
  // The cube root of the determinant's size is the mean scale: a uniform scale of 2 has
  // determinant 8 and gives 2. Taking the absolute value lets mirrored matrices through, and a
  // degenerate orientation, with own at 0, is returned unscaled.
  const float scale = std::cbrt(std::fabs(scaleOf.Determinant()));
  const float own = std::cbrt(std::fabs(out.Determinant()));
  if (own > 0.0f) {
    for (float& element : out.m) element *= scale / own;
  }
  return out;
}

// Undoes the field of view on x and y, the counterpart of the factors in ViewDistance2. A tangent
// of zero or less falls back to 1, so there is no division by zero.
Matrix3 InverseTangents(const SceneViewValues& view) {
  Matrix3 out = kIdentityMatrix3;
  out(0, 0) = view.tanHalfWidth > 0.0f ? 1.0f / view.tanHalfWidth : 1.0f;
  out(1, 1) = view.tanHalfHeight > 0.0f ? 1.0f / view.tanHalfHeight : 1.0f;
  return out;
}

// A camera-facing orientation: the model keeps facing the camera.
Matrix4 FacingMatrix(const Matrix4& matrix, const SceneViewValues& view) {
  // The model's rotation is dropped altogether; only its size and position survive.
  return Matrix4{Rescaled(InverseTangents(view), matrix.orientation), matrix.position};
}

// Upright and facing the camera: the matrix's up axis kept.
Matrix4 UprightMatrix(const Matrix4& matrix, const SceneViewValues& view) {
  Vector3 up = matrix.orientation.Up();
  up.Normalize();
  Vector3 side(1.0f, 0.0f, 0.0f);
  // Removes from the camera's x axis its part along up, leaving a perpendicular. For up (0.6, 0.8,
  // 0) this gives (0.64, -0.48, 0), normalised to (0.8, -0.6, 0), and the cross product with up
  // then gives (0, 0, 1).
  side = side - up * side.Dot(up);
  side.Normalize();
  const Matrix3 upright = FromColumns(side, up, side.Cross(up));
  const Matrix3 combined = InverseTangents(view) * upright;
  return Matrix4{Rescaled(combined, matrix.orientation), matrix.position};
}

}  // namespace

// The comparisons are strict, so a point exactly on a plane counts as inside. One point can set
// opposite sides at once: (0, 0, -1) behind the camera gets near, left, right, top and bottom, 1 +
// 4 + 8 + 16 + 32 = 61.
uint32_t PointClipFlags(const Vector3& p, const FrustumDepths& depths) {
  uint32_t flags = 0;
  if (p.z < depths.nearZ) flags |= clip_bits::kNear;
  if (p.z > depths.farZ) flags |= clip_bits::kFar;
  if (p.z < -p.x) flags |= clip_bits::kLeft;
  if (p.z < p.x) flags |= clip_bits::kRight;
  if (p.z < p.y) flags |= clip_bits::kTop;
  if (p.z < -p.y) flags |= clip_bits::kBottom;
  return flags;
}

// Made on first use and never deleted, as are the two pools below, so a table destroyed during
// program exit still finds its block. At 12 bytes a position this one holds 12,288 bytes.
ScratchBlock& ClipPositionPool() {
  static ScratchBlock* const pool =
      new ScratchBlock(ClipVertexTable::kPoolVertices * sizeof(Vector3));
  return *pool;
}

ScratchBlock& ClipVertexPool() {
  static ScratchBlock* const pool =
      new ScratchBlock(ClipVertexTable::kPoolVertices * sizeof(TLVertex));
  return *pool;
}

ScratchBlock& ClipFlagPool() {
  static ScratchBlock* const pool =
      new ScratchBlock(ClipVertexTable::kPoolVertices * sizeof(uint32_t));
  return *pool;
}

ClipVertexTable::ClipVertexTable() {
  positions_.GetAllocator().UseBlock(&ClipPositionPool());
  vertices_.GetAllocator().UseBlock(&ClipVertexPool());
  clipFlags_.GetAllocator().UseBlock(&ClipFlagPool());
}

// True as soon as one of the three arrays sits in its pool; the arrays obtain and outgrow their
// pools independently.
bool ClipVertexTable::HoldsPools() const {
  return positions_.GetAllocator().IsScratch(positions_.Data()) ||
         vertices_.GetAllocator().IsScratch(vertices_.Data()) ||
         clipFlags_.GetAllocator().IsScratch(clipFlags_.Data());
}

namespace {

// A pool stays with the array that holds it: taking it again costs an
// interlocked exchange, which a table emptied once per face would pay on
// every face. Memory of the heap goes back at once.
template <typename Array>
void EmptyKeepingPool(Array& array) {
  if (array.GetAllocator().IsScratch(array.Data()))
    array.Resize(0);
  else
    array.Clear();
}

}  // namespace

// The OR and AND flags are left alone here; Init replaces them.
void ClipVertexTable::Clear() {
  EmptyKeepingPool(positions_);
  EmptyKeepingPool(vertices_);
  EmptyKeepingPool(clipFlags_);
}

int32_t ClipVertexTable::AddVertex() {
  const int32_t index = Count();
  // The limit is checked before any array grows, so a refused vertex leaves all three unchanged.
  // The index is the length of the positions, and names the same vertex in the other arrays as
  // long as all three are equally long.
  if (index >= kMaxVertices) return -1;
  // One slot on each array, value-initialised in place: every cut adds a
  // vertex, so this runs as often as the clipping itself.
  new (positions_.AddUnconstructed(1)) Vector3();
  new (vertices_.AddUnconstructed(1)) TLVertex();
  new (clipFlags_.AddUnconstructed(1)) uint32_t(0);
  return index;
}

int32_t ClipVertexTable::Append(const Vector3& position, uint32_t clipFlags,
                                const TLVertex& vertex) {
  const int32_t index = Count();
  if (index >= kMaxVertices) return -1;
  new (positions_.AddUnconstructed(1)) Vector3(position);
  new (vertices_.AddUnconstructed(1)) TLVertex(vertex);
  new (clipFlags_.AddUnconstructed(1)) uint32_t(clipFlags);
  return index;
}

// Both coordinate pairs get the same values, and the colours stay at the TLVertex defaults, white
// diffuse and opaque black specular.
int32_t ClipVertexTable::AddVertex(const Vector3& position, uint32_t clipFlags, float u, float v) {
  TLVertex vertex;
  vertex.u0 = vertex.u1 = u;
  vertex.v0 = vertex.v1 = v;
  return Append(position, clipFlags, vertex);
}

int32_t ClipVertexTable::AddInterpolated(int32_t a, int32_t b, float t) {
  // Made before the append, which may move the arrays.
  const float s = 1.0f - t;
  const TLVertex& first = vertices_[a];
  const TLVertex& second = vertices_[b];
  TLVertex made;
  made.u0 = first.u0 * s + second.u0 * t;
  made.v0 = first.v0 * s + second.v0 * t;
  made.u1 = first.u1 * s + second.u1 * t;
  made.v1 = first.v1 * s + second.v1 * t;
  made.diffuse = LerpPacked(first.diffuse, second.diffuse, t);
  made.specular = LerpPacked(first.specular, second.specular, t);
  // The mask starts at bit 8, so the new vertex begins with no clip bits: ends flagged 0x10013F
  // and 0x100102 give 0x100100. Screen position and rhw stay 0 until Project fills them.
  return Append(positions_[a] * s + positions_[b] * t,
                clipFlags_[a] & clipFlags_[b] & clip_bits::kSharedOnCut, made);
}

int32_t ClipVertexTable::AddInterpolatedWithFlags(int32_t a, int32_t b, float t,
                                                  const FrustumDepths& depths) {
  const int32_t index = AddInterpolated(a, b, t);
  // A full table answers -1, which must not be used as an index. All six planes are tested here,
  // whatever mask ComputeClipFlags was given.
  if (index >= 0) clipFlags_[index] |= PointClipFlags(positions_[index], depths);
  return index;
}

void ClipVertexTable::Init(const AutoArray<Vector3>* animated, const Shape& level,
                           const Matrix4& modelToCamera, const SceneViewValues& view) {
  Clear();
  orFlags_ = level.OrHints();
  andFlags_ = level.AndHints();
  const VertexTableData* const data = level.Data();
  // A level without vertex data leaves the table empty, though its hints have already been taken
  // over.
  if (data == nullptr) return;
  const AutoArray<Vector3>& source =
      animated != nullptr && animated->Size() > 0 ? *animated : data->positions;
  const int32_t count = std::min(source.Size(), kMaxVertices);
  // Flags and screen vertices follow the level's flag count, positions follow the source's count.
  // The two can differ, which is why later passes take the smaller size or test the index.
  const int32_t flagged = std::min(data->clipFlags.Size(), kMaxVertices);
  clipFlags_.Resize(flagged);
  for (int32_t i = 0; i < flagged; ++i) clipFlags_[i] = data->clipFlags[i];
  vertices_.Resize(flagged);
  positions_.Resize(count);
  const uint32_t mode = orFlags_ & clip_bits::kPositionMask;
  // The hints are an OR over the level, so zero here means that no vertex asks for a special mode
  // and one matrix serves them all.
  if (mode == 0) {
    for (int32_t i = 0; i < count; ++i) positions_[i] = modelToCamera.TransformPoint(source[i]);
    return;
  }
  ErrF("Obsolete");
  const Matrix4 facing = FacingMatrix(modelToCamera, view);
  const Matrix4 upright = UprightMatrix(modelToCamera, view);
  for (int32_t i = 0; i < count; ++i) {
    // A vertex without flags of its own takes the level's combined mode. If both mode bits are
    // set, neither comparison matches and the plain matrix is used.
    const uint32_t own = i < flagged ? clipFlags_[i] & clip_bits::kPositionMask : mode;
    const Matrix4& matrix = own == clip_bits::kPositionUpright  ? upright
                            : own == clip_bits::kPositionFacing ? facing
                                                                : modelToCamera;
    positions_[i] = matrix.TransformPoint(source[i]);
  }
}

// An OR of 0 tells the caller that no tested plane is crossed, and a non-zero AND that every
// vertex lies outside one common plane.
uint32_t ClipVertexTable::ComputeClipFlags(const FrustumDepths& depths, uint32_t mask,
                                           uint32_t& andOut) {
  const int32_t count = std::min(Count(), clipFlags_.Size());
  if (mask == 0) {
    for (int32_t i = 0; i < count; ++i) clipFlags_[i] &= ~kClipAndTopBits;
    andOut = 0;
    return 0;
  }
  uint32_t orAll = 0;
  uint32_t andAll = clip_bits::kAll;
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t current = clipFlags_[i];
    // A bit survives only if the vertex already carried it, so repeated calls can narrow the set
    // but never bring a bit back. With mask 0x3F, flags 0x10B and a point outside right and top
    // (0x18), f is 0x08 and the stored flags become 0x108.
    const uint32_t f = PointClipFlags(positions_[i], depths) & mask & current;
    clipFlags_[i] = (current & clip_bits::kSharedOnCut) | f;
    orAll |= f;
    andAll &= f;
  }
  // With no vertices andAll would still be 0x3F and read as wholly outside, so 0 is given out.
  andOut = count > 0 ? andAll : 0;
  return orAll;
}

void ClipVertexTable::Light(const SoftwareLighting& lighting, const Shape& level,
                            uint32_t drawFlags, const Matrix4& objectTransform,
                            const SceneViewValues& view, const SceneView* fog) {
  if (vertices_.Size() == 0) return;
  if ((drawFlags & kSoftwareShadows) != 0 || (orFlags_ & clip_bits::kLightingBits) != 0) {
    if ((drawFlags & kSoftwareShadows) != 0) {
      ErrF("SW TL shadows no longer supported");
      return;
    }
    const uint32_t orMode = orFlags_ & clip_bits::kLightingModeMask;
    const uint32_t andMode = andFlags_ & clip_bits::kLightingModeMask;
    // The OR and AND of the modes are equal only when all vertices agree. Any other lighting bits
    // are reported and then lit by the general path.
    if (orMode == andMode && orMode == clip_bits::kLightingDistanceFaded) {
      LightDistanceFaded(lighting, drawFlags, view);
      return;
    }
    ErrF("Mixed SW ligting - obsolete");
  }
  LightGeneral(lighting, level, objectTransform, view, fog);
}

void ClipVertexTable::LightGeneral(const SoftwareLighting& lighting, const Shape& level,
                                   const Matrix4& objectTransform, const SceneViewValues& view,
                                   const SceneView* fog) {
  const bool full = (lighting.flags & kFullIntensity) != 0;
  // Full intensity implies the default white material and also overrides the caller's light
  // intensity.
  const bool defaults = full || (lighting.flags & kDefaultColours) != 0;
  const float intensity = full ? 1.0f : lighting.lightIntensity;
  const Color white(1.0f, 1.0f, 1.0f, 1.0f);
  const Color materialDiffuse = defaults ? white : lighting.diffuse;
  const Color materialAmbient = defaults ? white : lighting.ambient;
  const Color diffuse = Times(Times(view.lightDiffuse, materialDiffuse), intensity);
  const Color ambient = Plus(Times(materialAmbient, lighting.engineLight), view.lightAmbient);
  // Towards the light, in model space.
  Vector3 toLight = objectTransform.orientation.Transform(view.lightDirection * -1.0f);
  toLight.Normalize();
  const VertexTableData* const data = level.Data();
  const int32_t count = vertices_.Size();
  for (int32_t i = 0; i < count; ++i) {
    // A vertex without a stored normal is lit as if it faced straight up its y axis.
    const Vector3 normal = data != nullptr && i < data->normals.Size()
                               ? UnpackNormal101010(data->normals[i])
                               : Vector3(0, 1, 0);
    // Faces turned away from the light receive the ambient part only, never negative light.
    const float b = std::max(0.0f, normal.Dot(toLight));
    Color colour = Plus(Times(diffuse, b), ambient);
    float alpha = (lighting.flags & kConstantAlpha) != 0 ? view.constantColor.a : 1.0f;
    if ((lighting.flags & kFogFaded) != 0 && fog != nullptr && i < Count())
      alpha *= 1.0f - static_cast<float>(fog->FogAt(ViewDistance2(positions_[i], view))) / 255.0f;
    Normalise(colour, alpha);
    TLVertex& vertex = vertices_[i];
    vertex.diffuse = Pack(1.0f, colour.r, colour.g, colour.b);
    vertex.specular = 0xFF000000u;
    // Vertices beyond the level's coordinates get 0, so running this after cuts would wipe the
    // interpolated values.
    const float u = data != nullptr && i < data->uv0.Size() ? data->uv0.GetU(i) : 0.0f;
    const float v = data != nullptr && i < data->uv0.Size() ? data->uv0.GetV(i) : 0.0f;
    vertex.u0 = vertex.u1 = u;
    vertex.v0 = vertex.v1 = v;
  }
}

void ClipVertexTable::LightDistanceFaded(const SoftwareLighting& lighting, uint32_t drawFlags,
                                         const SceneViewValues& view) {
  // Scales the fade to the screen: twice the width of 640, or half the tangent, doubles alpha at
  // the same distance.
  const float k = view.constantColor.a * (static_cast<float>(lighting.screenWidth) / 640.0f) *
                  (view.tanHalfWidth > 0.0f ? 1.0f / view.tanHalfWidth : 1.0f);
  const Color base = Times(Times(view.lightDiffuse, 0.5f), lighting.engineLight);
  const Color additive = (drawFlags & kAdditiveConstantColour) != 0
                             ? Times(Times(view.constantColor, 0.5f), lighting.engineLight)
                             : Color(0.0f, 0.0f, 0.0f, 0.0f);
  const int32_t count = std::min(vertices_.Size(), Count());
  for (int32_t i = 0; i < count; ++i) {
    const float s = ViewDistance2(positions_[i], view);
    // The branches meet at distance 3, where 100 / 3 = 33.33; nearer vertices keep that value, so
    // the root never sees zero. With k = 0.1 and distance 20, f is 5 and alpha 0.5.
    const float f = s > 9.0f ? 100.0f * FastReciprocalSqrt(s) : 33.333332f;
    float alpha = std::clamp(k * f, 0.0f, 1.0f);
    // Built anew for each vertex because Normalise changes it in place by an amount that depends
    // on that vertex's alpha.
    Color colour = Plus(additive, Times(base, view.constantColor));
    Normalise(colour, alpha);
    TLVertex& vertex = vertices_[i];
    vertex.diffuse = Pack(alpha, colour.r, colour.g, colour.b);
    vertex.specular = 0xFF000000u;
    vertex.u1 = vertex.u0;
    vertex.v1 = vertex.v0;
  }
}

void ClipVertexTable::Project(const SceneViewValues& view, const SoftwareScreen& screen,
                              uint32_t mask) {
  // The bias shrinks depth by millionths: a bias of 100 multiplies it by 0.9999.
  const float u = 1.0f - static_cast<float>(screen.depthBias) * 0.000001f;
  const Matrix4& p = view.screenProjection;
  float depthScale = p.orientation(2, 2);
  float depthOffset = p.position.z;
  if (screen.depthBias > 0) {
    depthScale = depthScale * screen.depthMaximum + screen.depthMinimum;
    depthOffset = depthOffset * screen.depthMaximum;
  }
  const bool clipping = (mask & clip_bits::kAll) != 0;
  const int32_t count = std::min({Count(), vertices_.Size(), clipFlags_.Size()});
  for (int32_t i = 0; i < count; ++i) {
    TLVertex& vertex = vertices_[i];
    // Vertices still flagged outside get placeholder values, which skips the division for points
    // at or behind the near plane. With mask 0 the flags are ignored, so every position must then
    // have a non-zero z.
    if (clipping && (clipFlags_[i] & clip_bits::kAll) != 0) {
      vertex.x = vertex.y = 0.5f;
      vertex.z = vertex.rhw = 1.0f;
      continue;
    }
    const Vector3& position = positions_[i];
    const float w = 1.0f / position.z;
    vertex.x = std::clamp(position.x * p.orientation(0, 0) * w + p.orientation(0, 2),
                          static_cast<float>(screen.left), static_cast<float>(screen.width));
    vertex.y = std::clamp(position.y * p.orientation(1, 1) * w + p.orientation(1, 2),
                          static_cast<float>(screen.top), static_cast<float>(screen.height));
    // Depth is linear in 1 / z: with offset -1.25, scale 1.25 and no bias, z = 1 gives 0 and z = 5
    // gives 1.
    vertex.z = (w * depthOffset + depthScale) * u;
    vertex.rhw = w;
  }
}
