/*
 * Blurs the frame by how far the camera turned since the last frame. Render reads the earlier
 * camera from the material, stores the current one in its place, and lets ComputeRotBlur decide
 * whether the turn is fast enough and how much of it to use. The two row functions pack that
 * rotation, the projection scales and the depth limits for the shaders, which run over the grid
 * that MatRotBlur builds in CreateDeviceResources. The stored camera is the state that links one
 * frame to the next.
 */
#include "src/postprocess/rot_blur_effect.h"

#include <algorithm>
#include <cmath>

#include "core/math/matrix4.h"
#include "core/math/quaternion.h"
#include "materials/material.h"
#include "materials/material_renderer.h"
#include "materials/material_system.h"
#include "src/base_world/base_world.h"
#include "src/postprocess/effect_support.h"
#include "src/render/zrn_renderer.h"
#include "src/render/zrn_rendvertexbuffer.h"

namespace zrn {

const TypeInfo RotBlurEffect::kTypeInfo{"RotBlurEffect"};

namespace {

constexpr float kRotBlurThreshold = 0.001f;
// Floor for the frame step, so a paused frame with dt 0 does not divide by zero.
constexpr float kShortestRotBlurStep = 0.001f;
constexpr float kDegreesPerRadian = 57.29577951308232f;
// Ten rows of 17 columns with two vertices each make the 340 of kGridVertices, and one strip over
// them has 340 - 2 = 338 triangles. These counts must change together, because
// CreateDeviceResources passes the constant and not the list's size.
constexpr uint32_t kGridRows = 10;
constexpr uint32_t kGridColumns = 17;
constexpr uint32_t kGridUsage = 4;

std::array<float, 12> CameraFloats(const Matrix4& transform) {
  std::array<float, 12> out{};
  std::copy(std::begin(transform.orientation.m), std::end(transform.orientation.m), out.begin());
  out[9] = transform.position.x;
  out[10] = transform.position.y;
  out[11] = transform.position.z;
  return out;
}

// Reads the first nine floats, so it serves both the 12-float current camera and the 16-float
// stored one.
Matrix3 RotationOf(const float* floats) {
  Matrix3 rotation;
  std::copy(floats, floats + 9, rotation.m);
  return rotation;
}

}  // namespace

std::vector<float> RotBlurGrid() {
  std::vector<float> vertices;
  vertices.reserve(2 * MatRotBlur::kGridVertices);
  float top = 1.0f;
  float bottom = 0.9f;
  for (uint32_t r = 0; r < kGridRows; ++r) {
    for (uint32_t c = 0; c < kGridColumns; ++c) {
      const float x = static_cast<float>(c) / 16.0f;
      vertices.insert(vertices.end(), {x, top, x, bottom});
    }
    // The next row starts from the very same float, so neighbouring rows share their edge exactly.
    top = bottom;
    bottom -= 0.1f;
  }
  return vertices;
}

RotBlurStep ComputeRotBlur(const float (&previous)[16], const std::array<float, 12>& current,
                           float dt, float minAnglePerSec, float maxAnglePerSec) {
  RotBlurStep step;
  // A rotation cannot have a third axis of zeros, so this marks a material that FillDefaults has
  // reset and that holds no camera yet.
  if (previous[6] == 0 && previous[7] == 0 && previous[8] == 0) return step;
  Matrix3 transposed;
  // The transpose of a rotation is its inverse, so the product is the turn from the previous to
  // the current camera.
  transposed.SetTransposed(RotationOf(previous));
  const Matrix3 relative = transposed * RotationOf(current.data());
  const Quaternion q = QuaternionFromMatrix(relative);
  // Rounding can push w slightly past 1, where acos would return NaN.
  step.angle = 2.0f * std::acos(std::clamp(q.w, -1.0f, 1.0f)) * kDegreesPerRadian;
  const float rate = step.angle / std::max(dt, kShortestRotBlurStep);
  // Written as a negation so that a NaN rate also ends without a blur.
  if (!(minAnglePerSec <= rate)) return step;
  const float span = maxAnglePerSec - minAnglePerSec;
  const float t = std::min((rate - minAnglePerSec) / span, 1.0f);
  const float degrees = t * span * std::max(dt, kShortestRotBlurStep);
  step.rotation.SetRotationAxis({q.x, q.y, q.z}, degrees / kDegreesPerRadian);
  // Equal limits with a rate exactly on them divide zero by zero; the NaN passes through std::min
  // and ends here as no draw.
  step.draw = std::isfinite(degrees);
  return step;
}

std::array<float, 16> RotBlurVertexRows(const Matrix3& r, float p0, float p1, float power) {
  return {r(0, 0), r(1, 0), r(2, 0), 0, r(0, 1), r(1, 1), r(2, 1), 0,
          r(0, 2), r(1, 2), r(2, 2), 0, 1 / p0,  1 / p1,  power,   -power};
}

// For a depth d given as a fraction of depthRange, (d - first) * second is 0 at minDepth and 1 at
// maxDepth. Limits 0.5 and 2.5 with a range of 100 give 0.005 and 50, so d = 0.015 maps to 0.5.
std::array<float, 4> RotBlurPixelRow(float minDepth, float maxDepth, float depthRange) {
  return {minDepth / depthRange, depthRange / (maxDepth - minDepth), 0, 0};
}

bool RotBlurEffect::IsActive(int32_t, BaseWorld* world, void* binding, Material* material) const {
  if (!PassesCommonChecks(world, binding, material)) return false;
  float power = 0;
  return ReadFinite(*material, MatRotBlur::kPower, power) && power >= kRotBlurThreshold;
}

void RotBlurEffect::Render(int32_t context, int32_t, const PostProcessView& view, int32_t camera,
                           BaseWorld* world, void* binding, Material* material) {
  if (world == nullptr || !world->HasCamera(camera) || !AcceptsMaterial(material, world, binding))
    return;
  const WorldCamera* const record = world->Camera(camera);
  const std::array<float, 12> current = CameraFloats(world->CameraTransform(camera));
  float previous[16];
  material->GetParamMatrix(previous, MatRotBlur::kPrevious);
  const float dt = static_cast<float>(world->FrameStep());
  const RotBlurStep step = ComputeRotBlur(
      previous, current, dt, material->GetParamFloat(MatRotBlur::kMinAnglePerSec, 10),
      material->GetParamFloat(MatRotBlur::kMaxAnglePerSec, 100));
  float stored[16] = {};
  std::copy(current.begin(), current.end(), stored);
  // Stored after the old value is read and before the early return below. Otherwise slow turns
  // would add up over skipped frames and appear as one large jump.
  material->SetParamMatrix(MatRotBlur::kPrevious, stored);

  MaterialRenderer* const renderer = EffectRenderer();
  if (!step.draw || renderer == nullptr) return;
  const auto& materialClass = static_cast<const MatRotBlur&>(*material->GetClass());
  BeginPass(*renderer, context);
  renderer->SetPixelTexture(context, 0, FrameCopy());
  SetSampler(*renderer, context, 0, AddressMode::kClamp, SamplerFilterKind::kLinear);
  // Depth is point sampled so that near and far values are not averaged at object edges.
  renderer->SetPixelTexture(context, 1, view.depth);
  SetSampler(*renderer, context, 1, AddressMode::kClamp, SamplerFilterKind::kPoint);

  const PassFrame frame = FrameOf(view, renderer, context);
  float constants[24] = {};
  FillScreenConstants(constants, frame.width, frame.height, frame.viewport, frame.viewport, 1, 1,
                      nullptr);
  // The projection's horizontal and vertical scale from the camera's field.
  const float fov = record != nullptr ? record->fov : 60.0f;
  // A field of 60 degrees gives 1 / tan(30) = 1.732; at an aspect of 16:9 the horizontal scale
  // becomes 0.974.
  const float p1 = 1.0f / std::tan(fov * 0.5f / kDegreesPerRadian);
  const float aspect = frame.height > 0 ? frame.width / frame.height : 1.0f;
  const std::array<float, 16> rows = RotBlurVertexRows(
      step.rotation, p1 / aspect, p1, material->GetParamFloat(MatRotBlur::kPower, 0));
  // Copied after FillScreenConstants so that these rows stand in floats 8 to 23, the last four of
  // the six registers.
  std::copy(rows.begin(), rows.end(), constants + 8);
  renderer->SetConstants(context, 1, 2, constants, 6);
  const float depthRange = materialClass.Owner().VariableFloat(kMvDepthRange);
  const std::array<float, 4> pixel =
      RotBlurPixelRow(material->GetParamFloat(MatRotBlur::kMinDepth, 0.5f),
                      material->GetParamFloat(MatRotBlur::kMaxDepth, 2.5f), depthRange);
  renderer->SetConstants(context, 0, 0, pixel.data(), 1);
  DrawBuffer(*renderer, context, materialClass.VertexShader(), materialClass.PixelShader(),
             materialClass.Declaration(), materialClass.Grid(), MatRotBlur::kGridStride,
             MatRotBlur::kGridPrimitives);
  MarkFrameCopyStale();
}

// The rows are added in the order of the Row enum, by which the effect reads them. The unnamed
// matrix at the end is kPrevious.
MatRotBlur::MatRotBlur(IMaterialSystem& owner) : MatPostprocess(owner) {
  AddParameter(
      MaterialVarDef(kTypeFloat, 0, "Power", 4, "0.015", "slider", "0 0.09 0.001", "Blur power"));
  AddParameter(MaterialVarDef(
      kTypeFloat, 0, "MinAnglePerSec", 4, "10", "slider", "0 180 0.1",
      "Minimal angle (degree) rotation per second between frames for applying blur effect"));
  AddParameter(MaterialVarDef(kTypeFloat, 0, "MaxAnglePerSec", 4, "100", "slider", "0 180 0.1",
                              "Maximal angle (degree) rotation per second between frames"));
  AddParameter(MaterialVarDef(kTypeFloat, 0, "MinDepth", 4, "0.5", "slider", "0 5 0.05",
                              "Distance from the screen where blur effect is zero"));
  AddParameter(MaterialVarDef(kTypeFloat, 0, "MaxDepth", 4, "2.5", "slider", "0 50 0.5",
                              "Distance from the screen where blur effect is full"));
  AddParameter(MaterialVarDef(kTypeMatrix, 0, "", 0, nullptr, "editbox", nullptr, ""));
}

MatRotBlur::~MatRotBlur() {
  MatRotBlur::ReleaseResources();
  ReleaseShader(vertex_);
  ReleaseShader(pixel_);
}

int32_t MatRotBlur::CreateDeviceResources(const TiXmlElement*) {
  ReleaseResources();
  IRenderer* const device = CurrentRenderer();
  if (device == nullptr || !device->HasDevice()) return 0;
  if (MaterialRenderer* const renderer = Owner().Renderer()) {
    const MaterialVertexElement elements[] = {{"POSITION", 0, 16}};
    declaration_ = renderer->CreateVertexDeclaration(elements, 1);
  }
  const std::vector<float> vertices = RotBlurGrid();
  grid_ = device->CreateVertexBuffer(vertices.data(), kGridUsage, kGridVertices, kGridStride);
  // A buffer object can exist although its construction failed; releasing it sets grid_ to null,
  // which the return value reports as 3.
  if (grid_ != nullptr && grid_->ConstructionResult() != 0) ReleaseResources();
  return grid_ != nullptr ? 0 : 3;
}

// Clearing the pointer makes a second call harmless, as happens when the destructor follows an
// earlier release. The shaders are kept until the destructor.
void MatRotBlur::ReleaseResources() {
  if (grid_ != nullptr) grid_->Release();
  grid_ = nullptr;
}

void MatRotBlur::CreateShaders() {
  Load(vertex_, "postprocess/vs_RotBlur", 3, "OUT_TEX", "2");
  Load(pixel_, "postprocess/ps_RotBlur", 4, nullptr, nullptr);
}

void MatRotBlur::FillDefaults(Material& material) {
  MatPostprocess::FillDefaults(material);
  const float zeros[16] = {};
  material.SetParamMatrix(kPrevious, zeros);
}

}  // namespace zrn
