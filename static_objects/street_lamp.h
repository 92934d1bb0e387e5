#pragma once
// A lamp post the map places: a switchable cone light hung at the model's
// memory point "light", shining down. Its state is OFF, ON or AUTO (lit
// while the time of day is before 0.3 or after 0.7); a broken bulb or a
// lamp damaged by 0.3 or more stays dark. The light exists only while the
// lamp is lit. Lamps step rarely, each at its own moment.

#include <cstddef>
#include <cstdint>

#include "core/math/matrix4.h"
#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "entities/entity.h"
#include "entities/lights/light_reflector.h"

struct EnumName;
class StreetLampType;

enum class LightState : int32_t { kOff = 0, kOn = 1, kAuto = 2 };

// The names "OFF", "ON" and "AUTO", as saving and the scripts use them.
const EnumName* LightStateNames();

class StreetLamp final : public Entity {
 public:
  static constexpr float kSimulationPeriod = 12.1256f;

  StreetLamp(LODShape* shape, StreetLampType* type, const CreationRecord& record);
  ~StreetLamp() override;

  // Back to AUTO, stepping in the next frame.
  void ResetToInitialState() override;
  // After a reset: the lamp looks at the clock again.
  void Refresh() override;
  void Simulate(float deltaT, int32_t listIndex) override;
  LSError Serialize(ParamArchive& archive) override;
  // A lamp moved to its place looks at its light again.
  void SetTransform(const Matrix4& transform) override;
  bool IsInActiveArea(int32_t) override { return true; }
  size_t MemorySize() const override { return sizeof(StreetLamp); }

  // Whether the lamp should shine now; sets the pilot light.
  void UpdateLightState();
  // Makes the light when the lamp shines and has none, releases it when
  // the lamp is dark; a light that exists is not moved.
  void UpdateLight(const Matrix4& frame);
  // The scripts' switch: the state, then the light at once, unless the
  // lamp stands within 10 m of the world's origin (not in a landscape).
  void SwitchLight(LightState state);
  // Sets the state and decides again whether the lamp shines; the light
  // follows on the next UpdateLight.
  void SetLightState(LightState state);

  LightState GetLightState() const { return lightState_; }
  bool PilotLight() const { return pilotLight_; }
  LightReflector* Light() const { return light_.Get(); }
  const Vector3& LightPoint() const { return lightPoint_; }

 private:
  const StreetLampType* LampType() const;
  void Update();

  LightState lightState_ = LightState::kAuto;
  bool pilotLight_ = true;
  Ref<LightReflector> light_;
  Vector3 lightPoint_;
};
