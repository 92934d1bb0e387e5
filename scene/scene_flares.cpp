// The lens flares: the frame's sun and light flares with how visible each
// is (screen edges, terrain, objects and clouds in the way, a short time
// average for the sun), one flare's glare sprite and, through optics, its
// chain of lens ghosts; and the two time averages started again on a
// camera switch.

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "core/math/scalar.h"
#include "core/profiler/profiler.h"
#include "engine/engine.h"
#include "engine/engine_sprites.h"
#include "landscape/landscape.h"
#include "landscape/weather.h"
#include "scene/scene.h"
#include "textures/core_data.h"
#include "textures/texture.h"
#include "world/game_globals.h"
#include "world/world.h"

namespace scene_flares_detail {
namespace {

// 1 within 0.85 of the half-size from the centre, 0 beyond 1.1, linear between.
float EdgeFactor(float coordinate, float size) {
  // Keeps a size of zero or less out of the division below.
  if (size <= 0.0f) return 0.0f;
  // Distance from the centre in half-sizes: 0 in the middle, 1 at either edge. With a width of
  // 1000, x = 1000 gives 1 and a factor of 1 - 0.15 / 0.25 = 0.4, so a flare right on the edge
  // still shows in part.
  const float v = std::fabs(2.0f * coordinate / size - 1.0f);
  if (v < 0.85f) return 1.0f;
  if (v > 1.1f) return 0.0f;
  return 1.0f - (v - 0.85f) / (1.1f - 0.85f);
}

constexpr int32_t kGlareTexture = 27;
constexpr int32_t kOpticsGlareTexture = 28;
// The ghosts take consecutive texture numbers from here, one for each row of kGhosts: row 0 uses
// 29, row 14 uses 43.
constexpr int32_t kFirstGhostTexture = 29;
// The engine's own sprite flags, passed through.
constexpr uint32_t kFlareDrawFlags = 575752;
constexpr float kVisible = 0.001f;
constexpr float kGhostsVisible = 0.01f;
constexpr float kGlareSize = 0.5f;
// Indexed by the engine's postprocess setting after a clamp to 0..2, so the size and that clamp
// must change together.
constexpr std::array<float, 3> kQualitySize{1.3f, 1.3f, 1.0f};

// Position along the line from the light through the screen centre,
// intensity, size.
struct Ghost {
  // 0 is the light itself, 0.5 the screen centre, 1 the light mirrored through the centre. A
  // negative value lies beyond the light, away from the centre.
  float position;
  float intensity;
  float size;
};
// The row number also picks the texture, so inserting or reordering rows gives the moved ghosts
// other pictures.
constexpr std::array<Ghost, 15> kGhosts{{{-0.3f, 0.4f, 0.6f},
                                         {-0.15f, 0.6f, 0.3f},
                                         {0.25f, 0.25f, 0.3f},
                                         {0.275f, 0.3f, 0.7f},
                                         {0.3f, 0.3f, 0.35f},
                                         {0.45f, 0.6f, 0.2f},
                                         {0.55f, 0.4f, 0.4f},
                                         {0.6f, 0.4f, 0.5f},
                                         {0.65f, 0.5f, 0.2f},
                                         {0.7f, 0.4f, 0.6f},
                                         {0.75f, 0.4f, 0.8f},
                                         {0.825f, 0.5f, 0.4f},
                                         {0.89f, 0.5f, 0.25f},
                                         {1.0f, 0.5f, 0.5f},
                                         {1.15f, 0.3f, 0.5f}}};

// The weights add up to 1, so a grey colour gives its own level. Alpha takes no part.
float Luminance(const Color& c) {
  return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
}

// The sun's flare.
constexpr float kSunWeight = 30.0f;
constexpr float kLightWeight = 100.0f;
constexpr float kLeastFlareFactor = 0.05f;
constexpr float kDarkestSunFlare = 0.95f;
// The light must shine downwards: the sun above the horizon.
constexpr float kHighestSunLightY = 0.02f;
constexpr float kSeen = 0.01f;
// The object rays run a tenth past their target. Without a world this reach stands in for a free
// line, and being longer than the view distance it passes the sun's test.
constexpr float kObjectRayReach = 1.1f;
constexpr float kSunBrightest = 2.0f;
// The ghosts show as the view turns to the sun.
constexpr float kGhostTurn = 9.999999f;
// With the turn factor this maps the cosine between view and sun: 0.05 gives about 0, 0.1 gives
// 0.5, and 0.15 or more gives 1.
constexpr float kGhostOffset = 0.49999997f;
// The lights' flares, from a tenth of the night on.
constexpr float kLightsFromNight = 0.1f;
constexpr float kLightsFadeIn = 10.0f;
constexpr float kFaintestLight = 0.001f;
constexpr float kOcclusionStart = 0.05f;
// Together with the start this ramps from 0 at 0.05 to 1 at 0.3; 0.175 gives 0.5.
constexpr float kOcclusionRamp = 0.25f;
constexpr float kLightColourBoost = 0.1f;
constexpr float kLightBoostLimit = 4.0f;
// Floor for the daylight that a light's luminance is divided by, so full darkness does not divide
// by zero.
constexpr float kLeastMainLuminance = 0.01f;

uint32_t Byte(float value) {
  return static_cast<uint32_t>(std::clamp(std::rint(value * 255.0f), 0.0f, 255.0f));
}

// Alpha sits in the top byte, then red, green and blue. Byte limits each channel, so a value above
// 1 saturates instead of spilling into its neighbour.
uint32_t PackedSpriteColor(const Color& colour, float alpha) {
  return Byte(alpha) << 24 | Byte(colour.r) << 16 | Byte(colour.g) << 8 | Byte(colour.b);
}

}  // namespace
}  // namespace scene_flares_detail

// Settles whether the view goes through optics and which object the sight lines leave out. Without
// a world the default view is returned.
FlareCameraView Scene::FlareCameraViewOf(const World* world) {
  FlareCameraView view;
  if (world == nullptr) return view;
  view.world = world;
  // The new type once the transition passed its middle.
  const WorldCameraType shown =
      world->CameraTypeBlend() > 0.5f ? world->CurrentCameraType() : world->PreviousCameraType();
  const int32_t type = static_cast<int32_t>(shown);
  const Entity* const camera = world->GetCameraOn();
  // The entity viewed from decides for itself; with none, a type other than 0 counts as optics.
  view.optics = camera != nullptr ? camera->ViewsThroughOptics(type) : type != 0;
  // A script camera and an outside view see the camera entity; the World
  // keeps no view mode that would hide it there.
  const bool seesEntity = world->CameraScript() != nullptr || type != 0;
  // Set only for type 0 without a camera script, so that the entity's own model does not block a
  // line starting at its eye.
  view.ignored = seesEntity ? nullptr : camera;
  return view;
}

float Scene::DrawFlares(float deltaT) {
  return DrawFlares(deltaT, FlareCameraViewOf(GetWorld()));
}

// Returns the weighted sum of the sun's and the lights' brightness and keeps it in
// lastFlareBrightness_. The early exit leaves that value and both time averages as they were.
float Scene::DrawFlares(float deltaT, const FlareCameraView& view) {
  using namespace scene_flares_detail;
  // 1. No engine here shows a vision mode that hides the flares.
  if (landscape_ == nullptr || engine_ == nullptr) return 0.0f;
  const ProfilerScope scope("drwFl", "Scene::DrawFlares");
  float result = 0.0f;
  // 3. to 5. Without the sun both curves take a 0, so their averages decay.
  float sun = 0.0f;
  // True means both averages were already advanced inside, even if nothing was drawn; false means
  // they were not. Either way each takes one step per call, which keeps their timing right.
  if (DrawSunFlare(view, deltaT, sun)) {
    result += kSunWeight * sun;
  } else {
    flareCurve_.Advance(0.0f, deltaT);
    flareCurve2_.Advance(0.0f, deltaT);
  }
  landscape_->GetWeather().SetFlareBrightness(0.0f);
  // 6.
  const float night = mainLight_.NightFactor();
  if (night >= kLightsFromNight) {
    // Full strength comes a tenth of the night after the start: 0.15 gives 0.5, 0.2 and above give
    // 1.
    const float fade = std::min((night - kLightsFromNight) * kLightsFadeIn, 1.0f);
    for (const Light* const light : flareLights_)
      result += kLightWeight * DrawLightFlare(*light, view, fade);
  }
  // 7.
  engine_->FlushDrawQueue();
  lastFlareBrightness_ = result;
  return result;
}

// False means the sun is out of the question now, and then neither the averages nor brightness are
// touched. True means both averages moved on and brightness was written, possibly as 0.
bool Scene::DrawSunFlare(const FlareCameraView& view, float deltaT, float& brightness) {
  using namespace scene_flares_detail;
  Weather& weather = landscape_->GetWeather();
  const float through = weather.FlareFactor();
  const float night = mainLight_.NightFactor();
  const Vector3 light = mainLight_.MainLightSource();
  if (!(through > kLeastFlareFactor && night < kDarkestSunFlare && light.y < kHighestSunLightY))
    return false;
  // 1.
  const float strength = through * (1.0f - night);
  const Color& first = mainLight_.DiffuseColor();
  Color colour(first.r * strength, first.g * strength, first.b * strength, first.a * strength);
  const float viewDistance = TheGameGlobals().visibility.currentViewDistance;
  const Vector3 eye = camera_.Position();
  // The light vector points the way the light travels, so the sun lies along its opposite.
  const Vector3 towardsSun = -light;
  const Vector3 sunPoint = eye + towardsSun * viewDistance;
  // 2. and 3.
  float screenX = 0.0f;
  float screenY = 0.0f;
  float edge = ScreenEdgeFade(sunPoint, screenX, screenY);
  float ghosts = 0.0f;
  // Through optics the rays are needed even with the sun off the screen, because the ghosts depend
  // on the turn of the view and not on the edge fade.
  if (edge > kSeen || view.optics) {
    float seen = 0.0f;
    const float ground = landscape_->IntersectWithGroundOrWater(nullptr, eye, towardsSun, 0.0f,
                                                                std::numeric_limits<float>::max());
    // Ground hit beyond the view distance does not hide the sun. The tests are nested so that the
    // object ray and the collision line are skipped once the ground blocks.
    if (ground >= viewDistance) {
      const float reach = kObjectRayReach * viewDistance;
      const float objects = view.world != nullptr
                                ? view.world->InsideViewRayTest(eye, towardsSun, 0.0f, reach)
                                : reach;
      if (objects >= viewDistance && SightLineClear(eye, sunPoint, view.ignored)) seen = 1.0f;
    }
    if (seen > kLeastFlareFactor) {
      const float facing = towardsSun.Dot(camera_.Orientation().Direction());
      ghosts = std::clamp(kGhostTurn * facing - kGhostOffset, 0.0f, 1.0f);
    }
    // seen is 0 or 1 here; the average below turns the jump into a gradual change.
    edge *= seen;
  }
  // 4.
  edge = flareCurve_.Advance(edge, deltaT);
  ghosts = flareCurve2_.Advance(ghosts, deltaT);
  const bool ghostsShow = view.optics && ghosts > 0.0f;
  // 5.
  float shown = 0.0f;
  if (edge > kSeen || ghostsShow) {
    const float cover = landscape_->CloudCover(eye, towardsSun);
    const float diffuse = weather.CloudDiffuse();
    // Cloud cover dims by the part the clouds do not let through: cover 0.5 with diffuse 0.2
    // leaves 1 - 0.8 * 0.5 = 0.6 of the edge value.
    shown = std::min(edge * (1.0f - (1.0f - diffuse) * cover), kSunBrightest);
    if (!view.optics) shown = std::min(shown, kSunBrightest * mainLight_.ReflectionBright().a);
  }
  // 6.
  brightness = 0.0f;
  // Ghosts can show while the glare itself is at 0, so they open this branch too.
  if (shown > kSeen || ghostsShow) {
    colour.a = shown;
    // shown goes in both as alpha and as intensity, so the returned brightness falls with its
    // square.
    brightness = DrawFlare(colour, screenX, screenY, view.optics, shown, ghosts);
  }
  return true;
}

// Works on one light without any time average, so its flare appears and goes at once. Every
// rejected case returns 0, and the caller applies the weight.
float Scene::DrawLightFlare(const Light& light, const FlareCameraView& view, float fade) {
  using namespace scene_flares_detail;
  const Vector3 eye = camera_.Position();
  const Vector3 direction = camera_.Orientation().Direction();
  const Vector3 position = light.GetFlarePosition();
  const Vector3 away = eye - position;
  // Behind the camera; on its depth plane still counts.
  if (away.Dot(direction) > 0.0f) return 0.0f;
  const float intensity = fade * light.GetIntensityAt(eye, direction);
  if (intensity < kFaintestLight) return 0.0f;
  const float distance = away.Size();
  // A light exactly at the eye has no direction; leaving here avoids dividing by zero.
  if (!(distance > 0.0f)) return 0.0f;
  const Vector3 towards = away * (-1.0f / distance);
  const float reach = kObjectRayReach * distance;
  const float ground = landscape_->IntersectWithGroundOrWater(nullptr, eye, towards, 0.0f, reach);
  const float objects =
      view.world != nullptr ? view.world->InsideViewRayTest(eye, towards, 0.0f, reach) : reach;
  if (!(ground > kOcclusionStart && objects > kOcclusionStart)) return 0.0f;
  const float nearest = std::min(ground, objects);
  const float visible = std::clamp((nearest - kOcclusionStart) / kOcclusionRamp, 0.0f, 1.0f);
  const float shown = visible * intensity;
  // This costlier line test comes last, once the cheaper tests have let the light through.
  if (!SightLineClear(eye, position, view.ignored)) return 0.0f;
  // A light brighter than the daylight around it glares more.
  Color colour = light.GetDiffuse();
  const float luminance = Luminance(colour);
  const float daylight = std::max(kLeastMainLuminance, 0.5f * Luminance(mainLight_.DiffuseColor()) +
                                                           Luminance(mainLight_.AmbientColor()));
  float alpha = shown;
  if (luminance > daylight) {
    // Alpha grows with the contrast, at most fourfold. The colour follows a tenth of the way:
    // shown 0.5 at three times the daylight gives alpha 1.5 and a boost of 1.05. An alpha below 1
    // darkens the colour slightly.
    alpha = shown * std::min(kLightBoostLimit, luminance / daylight);
    const float boost = 1.0f + (alpha - 1.0f) * kLightColourBoost;
    colour = Color(colour.r * boost, colour.g * boost, colour.b * boost, colour.a);
  }
  colour.a = alpha;
  float screenX = 0.0f;
  float screenY = 0.0f;
  ProjectToScreen(position, screenX, screenY);
  // Lights pass no optics and no ghost intensity, so they get the plain glare texture and no
  // ghosts.
  return DrawFlare(colour, screenX, screenY, false, shown, 0.0f);
}

// One hit is enough to block the line; there is no partial cover.
bool Scene::SightLineClear(const Vector3& from, const Vector3& to, const Object* ignored) const {
  CollisionBuffer hits;
  const Landscape::FilterIgnoreOne filter(ignored);
  landscape_->ObjectCollisionLine(0.0f, hits, filter, from, to, 0.0f, IntersectionLevel::View,
                                  IntersectionLevel::Geom, 0);
  return hits.Size() == 0;
}

// Draws at the given screen position without judging visibility; callers must have put that into
// the alpha and the intensities.
float Scene::DrawFlare(const Color& colour, float screenX, float screenY, bool optics,
                       float intensity, float ghostIntensity) {
  using namespace scene_flares_detail;
  if (engine_ == nullptr) return 0.0f;
  const Color& scale = engine_->ModulateColor();
  const Color c(colour.r * scale.r, colour.g * scale.g, colour.b * scale.b, colour.a * scale.a);
  const float brightness = Luminance(c) * c.a * 0.9f;
  // Too faint to draw, unless ghosts are due: those have their own intensity and do not need a
  // visible glare.
  if (!(brightness > kVisible || (optics && ghostIntensity > 0.0f))) return brightness;
  const Color sprite(c.r * intensity, c.g * intensity, c.b * intensity, c.a * intensity);
  const float result = brightness * intensity;
  const int32_t quality = std::clamp(engine_->GetPostprocessEffects(), 0, 2);
  const float size =
      Interpolate(result, 0.0f, 1.0f, 0.5f, 1.0f) * kQualitySize[static_cast<size_t>(quality)];
  const Matrix4& screen = camera_.ScreenProjection();
  const float scaleX = camera_.InvLeft() * screen.orientation(0, 0) * 0.1f;
  const float scaleY = camera_.InvTop() * screen.orientation(1, 1) * -0.1f;
  if (result >= kVisible) {
    if (const Texture* const glare = CoreTexture(optics ? kOpticsGlareTexture : kGlareTexture)) {
      EngineSprite drawn;
      drawn.x = screenX;
      drawn.y = screenY;
      // Sizes are relative to a 64-texel texture, so one 128 wide draws twice as wide.
      drawn.halfWidth = static_cast<float>(glare->Width()) / 64.0f * kGlareSize * scaleX * size;
      drawn.halfHeight = static_cast<float>(glare->Height()) / 64.0f * kGlareSize * scaleY * size;
      drawn.color = PackedSpriteColor(sprite, c.a * 0.9f);
      drawn.texture = glare;
      drawn.flags = kFlareDrawFlags;
      engine_->DrawInstancedSprites(0, &drawn, 1, sprite);
    }
  }
  if (optics && ghostIntensity > kGhostsVisible) {
    const float centreX = 0.5f * static_cast<float>(engine_->WidthBB());
    const float centreY = 0.5f * static_cast<float>(engine_->HeightBB());
    for (size_t row = 0; row < kGhosts.size(); ++row) {
      const Texture* const texture = CoreTexture(kFirstGhostTexture + static_cast<int32_t>(row));
      // Skips just this ghost; the other rows keep their own textures.
      if (texture == nullptr) continue;
      const Ghost& ghost = kGhosts[row];
      const float q = ghostIntensity * 0.9f * ghost.intensity;
      const Color tinted(c.r * q, c.g * q, c.b * q, c.a);
      EngineSprite drawn;
      // The factor 2 makes position 0.5 land on the centre. With the light at x = 200 and the
      // centre at 500, position 1 gives 800 and -0.3 gives 20.
      drawn.x = screenX + (centreX - screenX) * 2.0f * ghost.position;
      drawn.y = screenY + (centreY - screenY) * 2.0f * ghost.position;
      drawn.z = 2.0f * ghost.position;
      drawn.halfWidth = static_cast<float>(texture->Width()) / 64.0f * ghost.size * scaleX;
      drawn.halfHeight = static_cast<float>(texture->Height()) / 64.0f * ghost.size * scaleY;
      drawn.color = PackedSpriteColor(tinted, c.a * 0.9f);
      drawn.texture = texture;
      drawn.flags = kFlareDrawFlags;
      engine_->DrawInstancedSprites(0, &drawn, 1, tinted);
    }
  }
  engine_->FlushDrawQueue();
  return result;
}

// Multiplies the two axes, so a corner fades twice: 0.4 * 0.4 = 0.16. A point that cannot be
// projected counts as fully faded.
float Scene::ScreenEdgeFade(const Vector3& point, float& x, float& y) const {
  if (!ProjectToScreen(point, x, y) || engine_ == nullptr) return 0.0f;
  using scene_flares_detail::EdgeFactor;
  return EdgeFactor(x, static_cast<float>(engine_->WidthBB())) *
         EdgeFactor(y, static_cast<float>(engine_->HeightBB()));
}

// Both are reset together, so neither the glare nor the ghosts carry over from the view before.
void Scene::ResetFlareCurves() {
  flareCurve_.Reset();
  flareCurve2_.Reset();
}
