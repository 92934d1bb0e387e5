#pragma once
// The camera's view of a seated person answered by the human character:
// his animated eye point, his head's turn with the moves' head bob, his
// look, his head's offset and lean, and where he sees from in the world.
// Any other person keeps the vehicles' stand-in answers.

#include "vehicles/crew_person_view.h"

class ManCrewView final : public CrewPersonView {
 public:
  std::optional<Vector3> CameraPoint(const Person& person, int32_t cameraType) const override;
  Matrix3 HeadOrientation(const Person& person, int32_t cameraType) const override;
  std::optional<Vector3> LookDirection(const Person& person) const override;
  std::optional<CrewHeadPose> HeadPose(const Person& person) const override;
  int32_t InsideViewLevel(const Person& person) const override;
  std::optional<CrewViewPoints> ViewPoints(const Person& person) const override;
};

// Installs the human character's answer (one for the program) and returns
// the previous one.
const CrewPersonView* InstallManCrewView();
