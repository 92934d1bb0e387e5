#pragma once
// The post-process effects of the older drawing interface that the view
// from a turret asks for: the effect names, and the list of effects this
// World created through the engine, refreshed while the turret keeps
// asking and dropped one a frame once it stops. An engine that draws
// nothing creates no effect, so on the server every creation fails.

#include <cstdint>
#include <vector>

#include "core/strings/rstring.h"
#include "core/time.h"

class Engine;
class Entity;

// The effect type of a name, compared case-insensitively: "RadialBlur" 1,
// "ChromAberration" 2, "WetDistortion" 3, "ColorCorrections" 4,
// "DynamicBlur" 5, "FilmGrain" 7, "GodRays" 8, "Rain" 9, "ColorGrading" 10;
// 0 for any other name (type 6 has none).
int32_t PostEffectTypeByName(const char* name);

// What a turret's configuration asks of one effect.
struct PostEffectRequest {
  RString name;
  int32_t priority = 0;
  // Handed to the engine as they are.
  std::vector<float> parameters;
};

struct TurretPostEffectEntry {
  RString name;
  // -1: the engine made none.
  int32_t handle = -1;
  // When the effect was made or last refreshed.
  Time stamp;
  bool active = false;
};

// The effect's handle from the engine, or -1 for a name with no type or
// without an engine.
int32_t CreatePostEffect(Engine* engine, const char* name, int32_t priority);

class TurretPostEffects {
 public:
  // A refreshed effect is refreshed again no sooner than this, and one no
  // longer refreshed is dropped this long after its last refresh.
  static constexpr float kRefreshPeriod = 0.1f;
  static constexpr float kLifetime = 0.5f;

  // The list brought in line with this frame's requests: new names made
  // (the walk stops at the first that cannot be made, with a report
  // line), listed ones refreshed, and at most one stale entry dropped.
  void Apply(Engine* engine, const std::vector<PostEffectRequest>& requests, Time now);
  // Every entry's effect destroyed (entries without one too) and the list
  // emptied.
  void Clear(Engine* engine);
  // Each entry whose state differs is switched.
  void SetActive(Engine* engine, bool on);

  const std::vector<TurretPostEffectEntry>& Entries() const { return entries_; }

 private:
  std::vector<TurretPostEffectEntry> entries_;
};

// What the camera entity's seat answers about the turret's post effects.
enum class TurretPostEffectAnswer {
  // No brain, or the brain sits in no vehicle: the list is cleared.
  kNotInVehicle,
  // No person, or the vehicle has no turret for it: the list stays.
  kNoTurret,
  // The query failed or the turret asks for none: every effect off.
  kNoRequests,
  kRequests,
};

// The crewed-vehicle layer's answer for the camera entity; the stand-in
// knows no vehicles.
class TurretPostEffectSource {
 public:
  virtual ~TurretPostEffectSource() = default;
  virtual TurretPostEffectAnswer Query(Entity* cameraEntity, std::vector<PostEffectRequest>& requests) {
    return TurretPostEffectAnswer::kNotInVehicle;
  }
};
TurretPostEffectSource& TheTurretPostEffectSource();
// Installing null puts the stand-in back; returns the previous one.
TurretPostEffectSource* InstallTurretPostEffectSource(TurretPostEffectSource* source);
