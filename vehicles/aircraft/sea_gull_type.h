#pragma once
// The configuration type of the sea gull: its flight heights, speeds and
// move reach, how hard it accelerates and turns, its air friction per
// model axis, whether shots hit it, its two sounds and its moves
// description. Every key is required; a missing one is reported by the
// configuration and reads as 0.

#include "config/readers/sound_pars.h"
#include <cstdint>

#include "config/param_entry_ptr.h"
#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "entities/entity_type.h"
#include "modelanim/moves/moves_type.h"

class SeaGullType : public EntityType {
 public:
  explicit SeaGullType(const ParamEntryPtr& entry, int32_t variantCode = 0);

  void Load(const ParamEntryPtr& entry, const char* shapeNameOverride) override;
  // With a moves description: its moves, shared through the program's bank,
  // bound to the model's skeleton; let go again with the model.
  void InitShape() override;
  void DeinitShape() override;
  // Every bird of the world flies under its autopilot.
  Object* CreateEntity(bool flag) override;
  // The bird's states carry its moves.
  Ref<ObjectVisualState> CreateVisualState() const override;
  size_t GetMemorySize() const override { return sizeof(SeaGullType); }
  // The bird's own state-machine functions before the entity's.
  const FSMConditionFactory& GetFSMConditionFactory() const override;
  const FSMActionFactory& GetFSMActionInFactory() const override;
  const FSMActionFactory& GetFSMActionOutFactory() const override;

  // Metres above the ground.
  float minHeight = 0.0f;
  float avgHeight = 0.0f;
  float maxHeight = 0.0f;
  // m/s.
  float maxSpeed = 0.0f;
  float minSpeed = 0.0f;
  // Metres: the reach of random moves and of fleeing.
  float straightDistance = 0.0f;
  float acceleration = 0.0f;
  float turning = 0.0f;
  Vector3 airFriction2{0.0f, 0.0f, 0.0f};
  Vector3 airFriction1{0.0f, 0.0f, 0.0f};
  Vector3 airFriction0{0.0f, 0.0f, 0.0f};
  bool canBeShot = false;
  RString singSound;
  RString flySound;
  // The call and the wing beat as played: file, volume, frequency, reach.
  SoundPars singSoundPars;
  SoundPars flySoundPars;
  RString moves;
  // The moves that name gives; null without one.
  Ref<MovesTypeBase> movesType;
  // maxSpeed^2 x 0.5 / acceleration x 0.035: the distance the autopilot
  // measures its targets in.
  float brakeDistance = 0.0f;

 private:
  bool bindsSkeleton_ = false;
};

// Binds the simulation word "seagull" of both type tables to this type.
void RegisterSeaGullType();
