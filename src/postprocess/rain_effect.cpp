/*
 * Draws rain in three steps over the frame: ripples on the ground, distant rain on a cube and
 * close drops as small quads. RainEffect::Render first advances the ripple simulation, then gets
 * the sun mask and a quarter-size copy of the frame, moves the distant scroll on and gives each
 * step its own constants, textures and shaders. The scroll, the last eye position and the
 * simulator live on in the effect from frame to frame. MatRain holds what the draws read: the
 * parameter rows, the shaders and the drop and cube geometry, which CreateDeviceResources builds.
 * Each step reuses the same constant registers and texture slots, so their order and rebinding
 * matter.
 */
#include "src/postprocess/rain_effect.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "materials/material.h"
#include "materials/material_renderer.h"
#include "materials/material_system.h"
#include "materials/super_shader.h"
#include "src/base_world/base_world.h"
#include "src/postprocess/effect_support.h"
#include "src/postprocess/god_rays_effect.h"
#include "src/postprocess/rain_ripples.h"
#include "src/postprocess/screen_blur_effects.h"
#include "src/render/zrn_renderer.h"
#include "src/render/zrn_rendrendertarget.h"
#include "src/render/zrn_rendvertexbuffer.h"

namespace zrn {

const TypeInfo RainEffect::kTypeInfo{"RainEffect"};

namespace {

constexpr float kLeastRainDensity = 0.05f;
// The density at which the ripple simulation gets a rate of 1; a density of 1 gives it 2.
constexpr float kRippleRateDensity = 0.5f;
constexpr float kWindScale = 9.16f;
// Upper limit of the time one frame may add to the ripples and the scroll, so that a long stall
// doesn't make the rain jump: a frame step of 0.5 counts as 0.1.
constexpr double kLongestRainStep = 0.1;
// Whole-number division drops the remainder: a 1920 x 1080 viewport gives a 480 x 270 target, a
// width of 1918 gives 479.
constexpr uint32_t kRainDivisor = 4;
constexpr uint32_t kRippleLayerFirstSlot = 6;
constexpr uint32_t kDistantTriangles = 12;
constexpr uint32_t kDistantVertexCount = 8;
constexpr int16_t kSnormOne = 32767;
// One phase for each corner of a drop, kept in the fourth position component. As snorm16 values
// they are about 0, 0.3, 0.6 and 0.9.
constexpr std::array<int16_t, 4> kDropPhases = {0, 9830, 19660, 29490};
// The drop indices 0, 1, 2, 3, 2, 1 rely on this order: corners 1 and 2 are the ends of the
// diagonal that both triangles share.
constexpr std::array<std::array<int16_t, 2>, 4> kDropCorners = {{{-kSnormOne, -kSnormOne},
                                                                 {kSnormOne, -kSnormOne},
                                                                 {-kSnormOne, kSnormOne},
                                                                 {kSnormOne, kSnormOne}}};
// Two triangles a face, over corners numbered by bits: 1 is +x, 2 is +y, 4 is +z. The first six
// indices thus cover the -z face. The winding is the same throughout, with the edges' cross
// product pointing into the cube, so a changed face must keep that turn.
constexpr std::array<uint16_t, 36> kDistantCubeIndices = {0, 1, 2, 3, 2, 1, 1, 5, 3, 7, 3, 5,
                                                          2, 3, 6, 7, 6, 3, 5, 4, 7, 6, 7, 4,
                                                          4, 0, 6, 2, 6, 0, 1, 0, 5, 4, 5, 0};

// The length of a vector, 0 when its square is not a normal float.
float GuardedLength(const Vector3& v) {
  const float squared = v.x * v.x + v.y * v.y + v.z * v.z;
  // min() is the smallest positive normal float here, not the most negative value. A NaN square
  // fails the comparison as well and gives 0.
  return squared > std::numeric_limits<float>::min() ? std::sqrt(squared) : 0.0f;
}

// A vector too short to measure becomes zero instead of being divided by 0, so callers get no
// infinity or NaN from it.
Vector3 Normalised(const Vector3& v) {
  const float length = GuardedLength(v);
  return length > 0 ? v * (1.0f / length) : Vector3{0, 0, 0};
}

Texture* TextureOf(Material& material, uint32_t row) {
  const TextureEntry* const entry = material.GetParamTexture(row, nullptr, nullptr);
  return entry != nullptr ? entry->texture : nullptr;
}

Texture* VariableTextureOf(uint32_t index) {
  IMaterialSystem* const system = IMaterialSystem::Current();
  return system != nullptr ? system->VariableTexture(index) : nullptr;
}

}  // namespace

bool RainDensityActive(float density) {
  return density > kLeastRainDensity;
}

uint32_t CloseRainTriangles(float density) {
  const float d = std::clamp(density, 0.0f, 1.0f);
  // Truncating before doubling keeps the count even, so a drop is never drawn as half a quad:
  // density 0.5 gives 8191.5, then 8191 drops and 16382 triangles. Densities above 1 stay at
  // 32766.
  return 2u * static_cast<uint32_t>(std::trunc(d * static_cast<float>(MatRain::kDropCount)));
}

float RainDivergenceBlend(float windSpeed, float speedForMax) {
  // No speed of maximum divergence: any wind reaches it, none stays at the
  // minimum (0 / 0 would make the constants NaN).
  if (!(speedForMax > 0)) return windSpeed > 0 ? 1.0f : 0.0f;
  // With 10 as the speed of maximum divergence, a wind of 5 gives 0.5 and a wind of 25 is held at
  // 1.
  return std::clamp(windSpeed / speedForMax, 0.0f, 1.0f);
}

int16_t RainDropCoordinate(uint32_t draw) {
  // Maps 0 to 32767 onto -1 to 1: draw 0 gives -32767, 16384 gives 1 and 32767 gives 32767. The
  // clamp holds larger draws at the top end, and -32768 is never returned.
  const float value = (static_cast<float>(draw) / 32767.0f - 0.5f) * 2.0f;
  return static_cast<int16_t>(std::lround(std::clamp(value, -1.0f, 1.0f) * kSnormOne));
}

RainEffect::RainEffect() : ripples_(std::make_unique<RainRipplesSimulator>()) {
  InitQuad(kQuadDeclaration | kQuadBuffer);
  ripples_->Init();
}

// Defined here because the header only forward-declares RainRipplesSimulator, and unique_ptr needs
// the complete type to delete it.
RainEffect::~RainEffect() = default;

bool RainEffect::IsActive(int32_t, BaseWorld* world, void* binding, Material* material) const {
  // The density is read only once the common checks have passed. Despite being const, this method
  // has a side effect: each inactive answer hands the sun mask back.
  const bool active = PassesCommonChecks(world, binding, material) &&
                      RainDensityActive(material->GetParamFloat(MatRain::kRainDensity, 1));
  if (!active) GiveSunMaskBack();
  return active;
}

void RainEffect::AdvanceFall(float distantSpeed, float speedFactor, float dt, const Vector3& fall,
                             const Vector3& eyePos, float windSpeed) {
  fallOffset_ += distantSpeed * speedFactor * dt;
  const Vector3 delta = eyePos - previousEyePos_;
  // The camera's move is projected on the fall direction, so sideways moves add nothing, and in
  // still air the whole term is 0. The time term above works regardless: speed 24, factor 1 and a
  // step of 0.1 add 2.4.
  fallOffset_ += (fall.x * delta.x + fall.y * delta.y + fall.z * delta.z) * windSpeed;
  // Stored after the delta is taken; the other way round the delta would always be 0.
  previousEyePos_ = eyePos;
}

void RainEffect::Render(int32_t context, int32_t, const PostProcessView& view, int32_t,
                        BaseWorld* world, void* binding, Material* material) {
  if (!AcceptsMaterial(material, world, binding) || SunMask() == nullptr) return;
  const auto& shaders = static_cast<const MatRain&>(*material->GetClass());
  const float density = material->GetParamFloat(MatRain::kRainDensity, 1);
  // The shaders get this limited density, while the ripple simulation below gets the raw one, so a
  // density of 5 still raises the ripple rate to 10.
  const float d = std::clamp(density, 0.0f, 1.0f);
  // Without a world the step is 0: neither the ripples nor the timed scroll moves on.
  const float dt =
      world != nullptr ? static_cast<float>(std::min(world->FrameStep(), kLongestRainStep)) : 0.0f;
  const float totalTime = world != nullptr ? world->Time() : 0.0f;
  // The view's wind and rain vector are the pipeline's; without them the
  // rain falls straight down in still air.
  const float windSpeed = 0.0f;
  const Vector3 windDirection{1, 0, 0};
  const Vector3 rain{0, -1, 0};
  const Vector3 wind = windDirection * (windSpeed / kWindScale);
  // Runs before the exits below, so the simulation keeps its pace in frames where the renderer,
  // the mask or the frame copy is not available.
  ripples_->Advance(dt, density / kRippleRateDensity);

  // The mask's material has to be in place before GetTexture is asked for the mask further down.
  SunMask()->SetMaterial(material->GetParamResource(MatRain::kSunMaskMat));
  MaterialRenderer* const renderer = EffectRenderer();
  if (renderer == nullptr) return;
  Texture* const frameCopy = FrameCopy();
  const PassFrame frame = FrameOf(view, renderer, context);
  const auto width = static_cast<uint32_t>(frame.viewport.w);
  const auto height = static_cast<uint32_t>(frame.viewport.h);
  RenderTarget* const sunMask = SunMask()->GetTexture(width, height);
  // Both textures feed the draws below. Leaving here comes before BeginPass and before the quarter
  // target is acquired.
  if (sunMask == nullptr || frameCopy == nullptr) return;
  Texture* const rainMask = VariableTextureOf(kMvWhiteTexture);

  BeginPass(*renderer, context);
  // Held until the end of the method, because the distant rain and the close drops both sample it
  // after the downsize has filled it.
  HeldTarget quarter(AcquireTarget(frameCopy->Format(), width / kRainDivisor, height / kRainDivisor,
                                   width, height, 0));
  BindScreenTriangles(*renderer, context, shaders.SharedDeclaration());
  Downsize(
      *renderer, context, shaders, frameCopy, quarter.Get(), kRainDivisor, frame.viewport,
      {0, 0, static_cast<float>(width / kRainDivisor), static_cast<float>(height / kRainDivisor)},
      0, true, nullptr);

  const float rainLength = GuardedLength(rain);
  // n points against the fall: rain of (0, -1, 0) gives n = (0, 1, 0). From it follow a = (1, 0,
  // 0) and b = a x n = (0, 0, 1), so the three form a right-angled frame around the rain that both
  // rain vertex shaders receive.
  const Vector3 n = rainLength > 0 ? rain * (-1.0f / rainLength) : Vector3{0, 0, 0};
  const Vector3 a = Normalised({n.y, -n.x, 0});
  const Vector3 b =
      Normalised({a.y * n.z - a.z * n.y, a.z * n.x - a.x * n.z, a.x * n.y - a.y * n.x});
  // With a rain length of 1 and the row's default of 0.02 the factor is 1.02, which makes the
  // default close speed 4.5 x 1.02 = 4.59. The distant scroll uses the same factor.
  const float speedFactor = 1 + rainLength * material->GetParamFloat(MatRain::kWindAffectsSpeed, 0);
  const float closeSpeed = material->GetParamFloat(MatRain::kSpeed, 4.5f) * speedFactor;
  const Vector3 eye = view.camera != nullptr ? view.camera->transform.position : Vector3{0, 0, 0};
  // Must run once a frame: each call adds to the scroll and replaces the stored eye position.
  AdvanceFall(material->GetParamFloat(MatRain::kDistantSpeed, 24), speedFactor, dt, n, eye,
              windSpeed);
  const float t = RainDivergenceBlend(
      windSpeed, material->GetParamFloat(MatRain::kWindSpeedForMaxDivergence, 10));
  // A linear mix of the two limits: with the defaults, t = 0 gives 0.005, t = 0.5 gives 0.0175 and
  // t = 1 gives 0.03.
  const float divergence = (1 - t) * material->GetParamFloat(MatRain::kMinDivergence, 0.005f) +
                           t * material->GetParamFloat(MatRain::kMaxDivergence, 0.03f);
  const float dropDistance = material->GetParamFloat(MatRain::kDropDistance, 10);
  const float fogginess = material->GetParamFloat(MatRain::kRainFogginess, 0.5f);
  const float sunVisible = material->GetParamFloat(MatRain::kSunVisible, 1);

  // Ripples on the ground.
  ripples_->RenderLayers(*renderer, context, renderer->OutputWidth(), renderer->OutputHeight(),
                         TextureOf(*material, MatRain::kRipplesMap));
  float screen[36] = {};
  FillScreenConstants(screen, frame.width, frame.height, frame.viewport, frame.viewport, 1, 1,
                      nullptr);
  // The last argument counts registers of four floats, so 28 of the 36 values are sent. The first
  // eight are used again for the distant rain.
  renderer->SetConstants(context, 1, 2, screen, 7);
  const std::array<float, 16> ripplePixels = {
      1 / frame.viewport.w,
      1 / frame.viewport.h,
      1,
      totalTime,
      eye.x,
      eye.y,
      eye.z,
      view.camera != nullptr ? 1 / view.camera->farPlane : 0,
      material->GetParamFloat(MatRain::kRipplesBlend, 50),
      material->GetParamFloat(MatRain::kRipplesDist, 100),
      view.camera != nullptr ? view.camera->nearPlane : 0,
      d,
      wind.x,
      wind.y,
      wind.z,
      0};
  // Without a camera the eye is the origin, and the near plane and the reciprocal of the far plane
  // are 0, which avoids reading or dividing by a plane that isn't there.
  renderer->SetConstants(context, 0, 0, ripplePixels.data(), 4);
  renderer->SetPixelTexture(context, 0, frameCopy);
  SetSampler(*renderer, context, 0, AddressMode::kClamp, SamplerFilterKind::kPoint);
  renderer->SetPixelTexture(context, 1, view.depth);
  SetSampler(*renderer, context, 1, AddressMode::kClamp, SamplerFilterKind::kPoint);
  renderer->SetPixelTexture(context, 2, TextureOf(*material, MatRain::kMovableMap));
  SetSampler(*renderer, context, 2, AddressMode::kClamp, SamplerFilterKind::kLinear);
  renderer->SetPixelTexture(context, 3, TextureOf(*material, MatRain::kMovableNoiseMap));
  SetSampler(*renderer, context, 3, AddressMode::kClamp, SamplerFilterKind::kLinear);
  renderer->SetPixelTexture(context, 5, rainMask);
  SetSampler(*renderer, context, 5, AddressMode::kClamp, SamplerFilterKind::kPoint);
  // The layers start at slot 6, just above the highest slot bound by hand for this draw.
  ripples_->BindLayers(*renderer, context, kRippleLayerFirstSlot);
  RendererShader* const ripplePixel = Variant(shaders.RipplesFamily(), {});
  // A null shader skips this draw alone; the layers are still released and the other two steps
  // still run.
  if (shaders.Shader(MatRain::kRipplesVertex) != nullptr && ripplePixel != nullptr) {
    renderer->SetShaders(context, shaders.Shader(MatRain::kRipplesVertex), ripplePixel);
    renderer->DrawQuad(context);
  }
  // Comes after the draw, which samples the layers.
  ripples_->ReleaseLayers();

  // Distant rain: the cube around the camera.
  const float distantVertex[20] = {screen[0], screen[1],    screen[2], screen[3], screen[4],
                                   screen[5], screen[6],    screen[7], n.x,       n.y,
                                   n.z,       dropDistance, a.x,       a.y,       a.z,
                                   0,         b.x,          b.y,       b.z,       0};
  // Overwrites the ripple step's vertex constants. The five registers are the two screen ones, n
  // with the drop distance as its fourth value, then a and b.
  renderer->SetConstants(context, 1, 2, distantVertex, 5);
  const float distantPixel[16] = {
      totalTime,
      0,
      0,
      1,
      dropDistance,
      3.0f,
      fogginess,
      d,
      1,
      1,
      1,
      material->GetParamFloat(MatRain::kGodRayIntensityFar, 1.2f) * sunVisible,
      eye.x,
      eye.y,
      eye.z,
      fallOffset_};
  // The last value is the scroll that AdvanceFall has already moved on for this frame. The sun's
  // visibility scales the god ray term, so 0.5 turns the default 1.2 into 0.6 and 0 removes it.
  renderer->SetConstants(context, 0, 0, distantPixel, 4);
  renderer->SetPixelTexture(context, 1, quarter.Get());
  SetSampler(*renderer, context, 1, AddressMode::kClamp, SamplerFilterKind::kTrilinear);
  renderer->SetPixelTexture(context, 2, TextureOf(*material, MatRain::kDistantTex));
  SetSampler(*renderer, context, 2, AddressMode::kClamp, SamplerFilterKind::kTrilinear);
  renderer->SetPixelTexture(context, 5, sunMask);
  SetSampler(*renderer, context, 5, AddressMode::kClampV, SamplerFilterKind::kLinear);
  // Set for the cube draw and put back to 0 after the shader test, so the state is reset even when
  // the draw is skipped.
  renderer->SetRasterValues(context, renderer->DepthModeState(DepthMode::kTestWrite), 0);
  if (shaders.Shader(MatRain::kDistantVertex) != nullptr &&
      shaders.Shader(MatRain::kDistantPixel) != nullptr) {
    renderer->SetShaders(context, shaders.Shader(MatRain::kDistantVertex),
                         shaders.Shader(MatRain::kDistantPixel));
    MaterialGeometry cube;
    cube.primitiveType = 4;
    // Counts triangles, not indices: 12 triangles use the 36 cube indices.
    cube.elementCount = kDistantTriangles;
    renderer->Draw(context, cube, true);
  }
  renderer->SetRasterValues(context, 0, 0);

  // Close drops.
  const float closeVertex[16] = {totalTime,
                                 divergence,
                                 material->GetParamFloat(MatRain::kDropSizeX, 0.003f),
                                 material->GetParamFloat(MatRain::kDropSizeY, 0.075f),
                                 n.x,
                                 n.y,
                                 n.z,
                                 dropDistance,
                                 a.x,
                                 a.y,
                                 a.z,
                                 dropDistance > 0 ? 1 / dropDistance : 0,
                                 b.x,
                                 b.y,
                                 b.z,
                                 closeSpeed};
  // The reciprocal of the drop distance in the third register is 0.1 at the default of 10, and 0
  // when the distance is not positive, which keeps an infinity out of the shader.
  renderer->SetConstants(context, 1, 2, closeVertex, 4);
  // The line breaks don't follow the registers. Read in fours, the values are (1, fogginess, god
  // rays, 0), (1, 1, 1, 0) and (1, 1, 1, 1).
  const float closePixel[12] = {
      1, fogginess, material->GetParamFloat(MatRain::kGodRayIntensityNear, 1.5f) * sunVisible,
      0, 1,         1,
      1, 0,         1,
      1, 1,         1};
  renderer->SetConstants(context, 0, 0, closePixel, 3);
  // Slots 0 to 3 are bound afresh, because the earlier steps left other textures there, such as
  // the full-size frame copy in slot 0.
  renderer->SetPixelTexture(context, 0, quarter.Get());
  SetSampler(*renderer, context, 0, AddressMode::kClamp, SamplerFilterKind::kTrilinear);
  renderer->SetPixelTexture(context, 1, TextureOf(*material, MatRain::kDropRefractionTex));
  SetSampler(*renderer, context, 1, AddressMode::kClamp, SamplerFilterKind::kTrilinear);
  renderer->SetPixelTexture(context, 2, view.depth);
  SetSampler(*renderer, context, 2, AddressMode::kClamp, SamplerFilterKind::kPoint);
  renderer->SetPixelTexture(context, 3, sunMask);
  SetSampler(*renderer, context, 3, AddressMode::kClampV, SamplerFilterKind::kLinear);
  renderer->SetRasterValues(context, renderer->DepthModeState(DepthMode::kTestWrite), 0);
  if (shaders.Shader(MatRain::kRainVertex) != nullptr &&
      shaders.Shader(MatRain::kRainPixel) != nullptr) {
    renderer->SetShaders(context, shaders.Shader(MatRain::kRainVertex),
                         shaders.Shader(MatRain::kRainPixel));
    MaterialGeometry drops;
    drops.primitiveType = 4;
    // A lower density takes a shorter run from the start of the drop list. Since the drops lie at
    // random points in the cube, any such run is spread through all of it and the rain thins out
    // evenly.
    drops.elementCount = CloseRainTriangles(density);
    renderer->Draw(context, drops, true);
  }
  renderer->SetRasterValues(context, 0, 0);
  // Comes after the last draw: the frame now contains rain that the copy lacks, so a later user
  // must not take the copy as current.
  MarkFrameCopyStale();
}

MatRain::MatRain(IMaterialSystem& owner) : MatPostprocess(owner), maskDownsize_(owner) {
  // The helper takes the range before the default value, while MaterialVarDef wants the default
  // first. Both are strings, so a mix-up would compile.
  const auto floatRow = [this](const char* name, const char* range, const char* value,
                               const char* tooltip) {
    AddParameter(MaterialVarDef(1, 0, name, 4, value, "slider", range, tooltip));
  };
  const auto textureRow = [this](const char* name, const char* tooltip) {
    AddParameter(MaterialVarDef(9, 16, name, 0, "", "texture", nullptr, tooltip));
  };
  // The calls follow the Row enum: 16 float rows from 0 to 15, six texture rows from 16 to 21,
  // then the mask material at 22. Inserting a row in one place alone would shift the later
  // lookups.
  floatRow("DropDistance", "0 100 0.005", "10", "Drops render distance");
  floatRow("DropSizeX", "0 100 0.001", "0.003", "Drops horizontal size");
  floatRow("DropSizeY", "0 100 0.001", "0.075", "Drops vertical size");
  floatRow("RainFogginess", "0 5 0.001", "0.5", "Rain Fog intensity");
  // The slider goes to 5, but the drop count and the density sent to the shaders stop growing at
  // 1. Above that only the ripple rate still rises.
  floatRow("RainDensity", "0 5 0.001", "1.0", "Rain Density");
  floatRow("SunVisible", "0 1 0.001", "1", "Visibility of Sun through clouds. Driven by Engine.");
  floatRow("GodRayIntensityNear", "0 50 0.001", "1.5",
           "Intensity of god ray light scattering for particle close rain");
  floatRow("GodRayIntensityFar", "0 50 0.001", "1.2",
           "Intensity of god ray light scattering for distant rain");
  floatRow("RipplesBlend", "0 250 0.001", "50.0", "Smoothness of fading out ripples via distance");
  floatRow("RipplesDist", "0 250 0.001", "100.0", "Maximum distance for rendering ripples");
  floatRow("Speed", "0 50 0.001", "4.5", "Rain speed");
  floatRow("DistantSpeed", "0 100 0.001", "24.0", "Distant rain speed");
  floatRow("WindAffectsSpeed", "0 10 0.001", "0.02",
           "How likely wind speed affects also rain speed.");
  floatRow("MinDivergence", "0 1 0.001", "0.005", "Rain divergence when no wind");
  floatRow("MaxDivergence", "0 1 0.001", "0.03", "Rain divergence when strong wind");
  floatRow("WindSpeedForMaxDivergence", "0 100 0.1", "10.0",
           "Speed of wind when max rain divergence culminates");
  textureRow("DropRefractionTex", "Drop refraction texture for rain effect");
  textureRow("DistantTex", "Distant 2D texture mask for rain effect");
  textureRow("RotationNoiseMap", "Rotation Noise texture");
  textureRow("RipplesMap", "Encoded Ripples texture");
  textureRow("MovableMap", "Movable layer normal texture");
  textureRow("MovableNoiseMap", "Movable noise displacement for movable layer normal texture");
  AddParameter(
      MaterialVarDef(15, 0, "SunMaskMat", 0, "", "editbox", "emat", "Sun Mask material name"));
}

MatRain::~MatRain() {
  for (RendererShader*& shader : shaders_) ReleaseShader(shader);
  if (ripples_ != nullptr) ripples_->Release();
  ReleaseBuffers();
}

// Reached from the destructor, ReleaseResources and CreateDeviceResources. Each pointer is nulled
// after its release, so a second run finds nothing left to release.
void MatRain::ReleaseBuffers() {
  // Loops over the addresses of the members, so that the null is written to the members and not to
  // copies of them.
  for (VertexBuffer** buffer : {&dropBuffer_, &distantBuffer_}) {
    if (*buffer != nullptr) (*buffer)->Release();
    *buffer = nullptr;
  }
  for (IndexBuffer** buffer : {&dropIndexBuffer_, &distantIndexBuffer_}) {
    if (*buffer != nullptr) (*buffer)->Release();
    *buffer = nullptr;
  }
}

int32_t MatRain::CreateDeviceResources(const TiXmlElement*) {
  if (MaterialRenderer* const renderer = Owner().Renderer()) {
    const MaterialVertexElement drop[] = {{"POSITION", 0, 13}, {"TEXCOORD", 0, 37}};
    dropDeclaration_ = renderer->CreateVertexDeclaration(drop, 2);
    // Takes just the first element, POSITION, since a cube vertex is four int16 values without a
    // corner.
    distantDeclaration_ = renderer->CreateVertexDeclaration(drop, 1);
  }
  // Cleared first, so that a repeated call rebuilds the geometry instead of appending to it.
  dropVertices_.clear();
  dropVertices_.reserve(kDropVertices);
  // Taken by reference: the three draws for each drop move the shared sequence on, and the layout
  // of the drops depends on where that sequence stood.
  uint32_t& state = SharedRandomState();
  for (uint32_t i = 0; i < kDropCount; ++i) {
    // Three separate statements fix the order of the draws; as arguments of one call their order
    // would be unspecified.
    const int16_t x = RainDropCoordinate(NextRandom15(state));
    const int16_t y = RainDropCoordinate(NextRandom15(state));
    const int16_t z = RainDropCoordinate(NextRandom15(state));
    // The four vertices of a drop share one point and differ only in phase and corner.
    for (uint32_t k = 0; k < 4; ++k)
      dropVertices_.push_back({{x, y, z, kDropPhases[k]}, kDropCorners[k]});
  }
  dropIndices_.clear();
  dropIndices_.reserve(6 * kDropCount);
  for (uint32_t i = 0; i < kDropCount; ++i) {
    // 16383 drops are the most that fit here: the highest index is 4 x 16383 - 1 = 65531. One more
    // drop would reach 65535, which index buffers of 16 bits can reserve as the strip cut value.
    const auto first = static_cast<uint16_t>(4 * i);
    // Two triangles a drop; drop 1 gets 4, 5, 6, 7, 6, 5.
    for (const uint16_t offset : {0, 1, 2, 3, 2, 1})
      dropIndices_.push_back(static_cast<uint16_t>(first + offset));
  }
  distantVertices_.clear();
  for (int16_t k = 0; k < 8; ++k) {
    // Splits k into its bits, which become the signs of z, y and x: k = 5 gives i = 1, j = 0, l =
    // 1 and so the corner (+1, -1, +1). The cube's index table depends on this numbering.
    const int16_t i = k / 4;
    const int16_t j = (k / 2) % 2;
    const int16_t l = k % 2;
    distantVertices_.push_back({static_cast<int16_t>((2 * l - 1) * kSnormOne),
                                static_cast<int16_t>((2 * j - 1) * kSnormOne),
                                static_cast<int16_t>((2 * i - 1) * kSnormOne), 0});
  }
  distantIndices_.assign(kDistantCubeIndices.begin(), kDistantCubeIndices.end());
  // Old buffers go before new ones are stored, or their references would be lost. Without a device
  // the pointers stay null, the vectors remain filled and the result is still 0.
  ReleaseBuffers();
  if (IRenderer* const device = CurrentRenderer()) {
    dropBuffer_ =
        device->CreateVertexBuffer(dropVertices_.data(), 0, kDropVertices, sizeof(DropVertex));
    dropIndexBuffer_ = device->CreateIndexBuffer(dropIndices_.data(), IndexBuffer::kFormat16, 0,
                                                 static_cast<uint32_t>(dropIndices_.size()));
    distantBuffer_ = device->CreateVertexBuffer(distantVertices_.data(), 0, kDistantVertexCount,
                                                sizeof(distantVertices_[0]));
    distantIndexBuffer_ =
        device->CreateIndexBuffer(distantIndices_.data(), IndexBuffer::kFormat16, 0,
                                  static_cast<uint32_t>(distantIndices_.size()));
  }
  return 0;
}

void MatRain::CreateShaders() {
  LoadSharedShaders(kSharedDeclaration | kSharedDownsize | kSharedFilter | kSharedScreenSpace);
  // The define list ends with a null pointer, as does the dimension list below.
  static const char* const kMaskDefines[] = {"RAIN_MASK_DOWNSAMPLE", nullptr};
  maskDownsize_.Create("postprocess/ps_RainMaskDownsample", 4, kMaskDefines);
  Load(shaders_[kRainVertex], "postprocess/vs_Rain", 3, "OUT_TEX", "4");
  Load(shaders_[kDistantVertex], "postprocess/vs_RainDistant", 3, "OUT_TEX", "4");
  Load(shaders_[kRipplesVertex], "postprocess/vs_RainRipples", 3, "OUT_TEX", "3");
  Load(shaders_[kScreenVertex], "postprocess/vs_Screenspace2", 3, "OUT_TEX", "1");
  Load(shaders_[kLayerVertex], "postprocess/vs_RainRipplesLayer", 3, "OUT_TEX", "2");
  Load(shaders_[kRainPixel], "postprocess/ps_Rain", 4, nullptr, nullptr);
  Load(shaders_[kDistantPixel], "postprocess/ps_RainDistant", 4, nullptr, nullptr);
  Load(shaders_[kMaskDownsizePixel], "postprocess/ps_RainMaskDownsample", 4, nullptr, nullptr);
  Load(shaders_[kLayerPixel], "postprocess/ps_RainRipplesLayer", 4, nullptr, nullptr);
  static const char* const kRippleDimensions[] = {"MSAA[5]", nullptr};
  ISuperShader* const made =
      Owner().CreateSuperShader("postprocess/ps_RainRipples", 4, kRippleDimensions, nullptr);
  // The previous family is released only after the new one has been requested, and it is replaced
  // even when that request returned null.
  if (ripples_ != nullptr) ripples_->Release();
  ripples_ = made;
  if (ripples_ != nullptr) ripples_->Precompile();
}

void MatRain::FillDefaults(Material& material) {
  MatPostprocess::FillDefaults(material);
  const auto fill = [&](uint32_t row, uint32_t variable) {
    // A row that already has a value keeps it, so the defaults never replace a texture chosen for
    // the material.
    if (material.Value(row) != nullptr) return;
    if (Texture* const texture = Owner().VariableTexture(variable)) {
      texture->AddRef();
      material.SetParamTexture(row, texture, 0);
    }
  };
  // The two rows that hold normals get the identity normal texture; the four others get black. The
  // mask material row is left as it is.
  fill(kDropRefractionTex, kMvIdentNormalTexture);
  fill(kMovableMap, kMvIdentNormalTexture);
  fill(kDistantTex, kMvBlackTexture);
  fill(kRotationNoiseMap, kMvBlackTexture);
  fill(kRipplesMap, kMvBlackTexture);
  fill(kMovableNoiseMap, kMvBlackTexture);
}

}  // namespace zrn
