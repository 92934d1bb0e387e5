// The lens flares: one flare's glare sprite and, through optics, its chain
// of lens ghosts; how far a point shows from the screen's edges; and the
// two time averages started again on a camera switch.

#include <algorithm>
#include <array>
#include <cmath>

#include "core/math/scalar.h"
#include "engine/engine.h"
#include "engine/engine_sprites.h"
#include "scene/scene.h"
#include "textures/core_data.h"
#include "textures/texture.h"

namespace scene_flares_detail {
namespace {

// 1 within 0.85 of the half-size from the centre, 0 beyond 1.1, linear between.
float EdgeFactor(float coordinate, float size) {
  if (size <= 0.0f) return 0.0f;
  const float v = std::fabs(2.0f * coordinate / size - 1.0f);
  if (v < 0.85f) return 1.0f;
  if (v > 1.1f) return 0.0f;
  return 1.0f - (v - 0.85f) / (1.1f - 0.85f);
}

constexpr int32_t kGlareTexture = 27;
constexpr int32_t kOpticsGlareTexture = 28;
constexpr int32_t kFirstGhostTexture = 29;
// The engine's own sprite flags, passed through.
constexpr uint32_t kFlareDrawFlags = 575752;
constexpr float kVisible = 0.001f;
constexpr float kGhostsVisible = 0.01f;
constexpr float kGlareSize = 0.5f;
constexpr std::array<float, 3> kQualitySize{1.3f, 1.3f, 1.0f};

// Position along the line from the light through the screen centre,
// intensity, size.
struct Ghost {
  float position;
  float intensity;
  float size;
};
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

float Luminance(const Color& c) {
  return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
}

uint32_t Byte(float value) {
  return static_cast<uint32_t>(std::clamp(std::rint(value * 255.0f), 0.0f, 255.0f));
}

uint32_t PackedSpriteColor(const Color& colour, float alpha) {
  return Byte(alpha) << 24 | Byte(colour.r) << 16 | Byte(colour.g) << 8 | Byte(colour.b);
}

}  // namespace
}  // namespace scene_flares_detail

float Scene::DrawFlare(const Color& colour, float screenX, float screenY, bool optics,
                       float intensity, float ghostIntensity) {
  using namespace scene_flares_detail;
  if (engine_ == nullptr) return 0.0f;
  const Color& scale = engine_->ModulateColor();
  const Color c(colour.r * scale.r, colour.g * scale.g, colour.b * scale.b, colour.a * scale.a);
  const float brightness = Luminance(c) * c.a * 0.9f;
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
      if (texture == nullptr) continue;
      const Ghost& ghost = kGhosts[row];
      const float q = ghostIntensity * 0.9f * ghost.intensity;
      const Color tinted(c.r * q, c.g * q, c.b * q, c.a);
      EngineSprite drawn;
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

float Scene::ScreenEdgeFade(const Vector3& point, float& x, float& y) const {
  if (!ProjectToScreen(point, x, y) || engine_ == nullptr) return 0.0f;
  using scene_flares_detail::EdgeFactor;
  return EdgeFactor(x, static_cast<float>(engine_->WidthBB())) *
         EdgeFactor(y, static_cast<float>(engine_->HeightBB()));
}

void Scene::ResetFlareCurves() {
  flareCurve_.Reset();
  flareCurve2_.Reset();
}
