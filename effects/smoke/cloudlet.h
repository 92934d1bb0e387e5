#pragma once
// One puff of smoke, dust or fire: a fading sprite of the World's cloudlets
// array that rises or sinks with its vertical acceleration between two
// speed bounds, is slowed sideways by friction, grows from nothing to its
// size and takes its colour from a colour table over its colour time.

#include <cstdint>

#include "core/math/color.h"
#include "core/ref_count.h"
#include "effects/smoke/cloudlet_type.h"
#include "effects/smoke/smoke.h"

class LODShape;

// The special flags a cloudlet's model is drawn with.
inline constexpr uint32_t kCloudletShapeFlags = 0x2a0100;

// The horizontal damping of a cloudlet: the speed moves toward 0 by
// |friction| x deltaT, whatever its sign, and stops at 0. Puffs that burst
// outward in every direction then slow alike on every side.
float DampCloudletSpeed(float speed, float friction, float deltaT);

class Cloudlet : public Smoke {
 public:
  // The World's "#smoke" type; the shape (may be null) gets the cloudlet
  // flags.
  Cloudlet(LODShape* shape, float animationPeriod, float timeToLive);

  // Growth, speed, scale, position and colour, then the fade envelope.
  void Simulate(float deltaT, int32_t level) override;
  // Cloudlets are never saved: the World's cloudlets array is not archived.
  LSError Serialize(ParamArchive& archive) override { return LSOK; }
  const Color& GetColor() const override { return color_; }
  size_t MemorySize() const override { return sizeof(Cloudlet); }

  void SetColorTable(float colorT, float colorSpeed, Ref<CloudletTTable> table);

  float size = 1.0f;
  float grow = 0.0f;
  float growUp = 0.0f;
  float growUpTime = 0.0f;
  float invGrowUp = 1.0f;
  float accY = -0.8f;
  float minYSpeed = 0.0f;
  float maxYSpeed = 5.0f;
  float frictionX = 0.0f;
  float frictionZ = 0.0f;
  Color colorCoef{1.0f, 1.0f, 1.0f, 1.0f};

  // The fade values a cloudlet source sets at creation.
  void SetFade(float fadeIn, float fadeOut);
  float ColorT() const { return colorT_; }
  float ColorSpeed() const { return colorSpeed_; }
  const Ref<CloudletTTable>& ColorTable() const { return colorTable_; }
  // Half the current scale.
  float VisualRadius() const;

 private:
  float colorT_ = 0.0f;
  float colorSpeed_ = 0.0f;
  Ref<CloudletTTable> colorTable_;
  Color color_{1.0f, 1.0f, 1.0f, 1.0f};
};
