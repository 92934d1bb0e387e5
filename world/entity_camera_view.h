#pragma once
// The camera entity's answers to the camera type choice: the entity the
// camera is on (its camera operations when it is an AI entity), whether a
// brain commands it and that brain's person, who is the one looking.

#include "objects/object_link.h"
#include "world/camera_state.h"

class Entity;
class EntityAI;

class EntityCameraView final : public CameraViewSubject {
 public:
  // `camera` and `person` may be null; `commanded` says a brain commands
  // the camera entity.
  EntityCameraView(Entity* camera, bool commanded, Entity* person);

  bool HasBrain() const override { return commanded_; }
  bool HasEntityAI() const override { return Vehicle() != nullptr; }
  bool HasPerson() const override { return person_.Get() != nullptr; }
  bool HasInsideViewModel() const override;
  void TouchInsideViewModel() override;
  bool HasInternalView() const override;
  bool IsViewChangeBlocked() const override;
  bool ForcesGunnerView(WorldCameraType type) const override;
  bool CanBlendCameraTypes(WorldCameraType to, WorldCameraType from) const override;
  bool CanCutCameraTypes(WorldCameraType to, WorldCameraType from) const override;
  float CameraTypeTransitionSpeed(WorldCameraType to, WorldCameraType from) const override;
  void OnCameraTypeProgress(WorldCameraType to, WorldCameraType from, float progress) override;
  void OnCameraTypeCut() override;
  void PreloadView(WorldCameraType type) override;
  bool HasZoom() const override;
  void SetOpticsRefused(bool refused) override;

 private:
  EntityAI* Vehicle() const;
  Entity* Person() const;
  EntityAI* PersonAI() const;

  // Soft links: a callback may end either entity during the choice.
  ObjectLink camera_;
  ObjectLink person_;
  bool commanded_;
};
