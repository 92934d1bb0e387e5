/*
 * Checks an attachment that takes its place from a vehicle's transform: its model-space position
 * and direction are carried into the world on each frame call. The attachment registers itself
 * with the world as a frame listener when built and leaves the list on detaching. It follows the
 * vehicle only while that vehicle exists and hangs on no other; otherwise it keeps its last frame.
 * Saving writes the vehicle and the placement, and loading takes two passes before the vehicle is
 * known and the frame is set.
 */
#include "entities/attached_on_vehicle.h"

#include <gtest/gtest.h>

#include "config/class_db.h"
#include "config/param_archive.h"
#include "config/param_class.h"
#include "tests/entities/entity_support.h"

namespace {

using entities_test::EntityTest;
using entities_test::MakeProbe;
using entities_test::ProbeEntity;

// A quarter turn about Y keeps the axes apart, so an offset that was added without being rotated
// would land at a different point and fail the checks.
Matrix4 TurnedQuarterAt(const Vector3& position) {
  Matrix4 transform = kIdentityMatrix4;
  transform.orientation.SetRotationY(1.5707964f);
  transform.position = position;
  return transform;
}

TEST_F(EntityTest, AnAttachmentFollowsARootVehicleAndStopsWhenItHangsOrGoes) {
  Ref<ProbeEntity> vehicle = MakeProbe();
  vehicle->CurrentState().SetTransform(TurnedQuarterAt(Vector3(10.0f, 0.0f, 0.0f)));
  AttachedOnVehicle light(vehicle.Get(), Vector3(0.0f, 1.0f, 2.0f), Vector3(0.0f, 0.0f, 5.0f), true);
  EXPECT_TRUE(light.Registered());
  EXPECT_EQ(world_.listeners, (std::vector<EntityFrameListener*>{&light}));
  EXPECT_FLOAT_EQ(light.ModelDirection().Size(), 1.0f);
  light.OnFrame();
  const Vector3 expected = TurnedQuarterAt(Vector3(10.0f, 0.0f, 0.0f)).TransformPoint(Vector3(0.0f, 1.0f, 2.0f));
  EXPECT_NEAR((light.Frame().Position() - expected).Size(), 0.0f, 1e-5f);
  // The target equals the point: the world target is the new position.
  EXPECT_EQ(light.WorldTarget(), light.Frame().Position());
  const Vector3 turned = TurnedQuarterAt(Vector3()).orientation * Vector3(0.0f, 0.0f, 1.0f);
  EXPECT_NEAR((light.Frame().Orientation().Direction() - turned).Size(), 0.0f, 1e-5f);

  // A vehicle that hangs on another does not move its attachments.
  const Ref<ProbeEntity> carrier = MakeProbe();
  vehicle->SetCarriedBy(carrier.Get());
  vehicle->CurrentState().SetPosition(Vector3(50.0f, 0.0f, 0.0f));
  light.OnFrame();
  EXPECT_NEAR((light.Frame().Position() - expected).Size(), 0.0f, 1e-5f);
  // With the carried state cleared, the vehicle would move its light again, so the unchanged frame
  // below can only come from the vehicle being gone.
  vehicle->ClearHierState();
  vehicle.Free();
  light.OnFrame();
  EXPECT_NEAR((light.Frame().Position() - expected).Size(), 0.0f, 1e-5f);

  light.DetachFromVehicle();
  EXPECT_FALSE(light.Registered());
  EXPECT_TRUE(world_.listeners.empty());
}

TEST_F(EntityTest, AnAttachmentKeepsItsOwnScaleAndAimsAtItsTarget) {
  const Ref<ProbeEntity> vehicle = MakeProbe();
  AttachedOnVehicle reflector(vehicle.Get(), Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f), true);
  reflector.Frame().SetScale(2.0f);
  reflector.SetModelTarget(Vector3(1.0f, 0.0f, 10.0f));
  // The transform is handed in directly and the vehicle itself was never moved, so the checks
  // below depend on the argument alone.
  reflector.UpdatePosition(TurnedQuarterAt(Vector3()));
  EXPECT_NEAR(reflector.Frame().Scale(), 2.0f, 1e-5f);
  const Vector3 target = TurnedQuarterAt(Vector3()).TransformPoint(Vector3(1.0f, 0.0f, 10.0f));
  EXPECT_NEAR((reflector.WorldTarget() - target).Size(), 0.0f, 1e-4f);
}

TEST_F(EntityTest, AnAttachmentSavesItsVehicleAndPlacementAndIsPlacedAfterLoading) {
  const Ref<ProbeEntity> vehicle = MakeProbe();
  vehicle->SetId(41);
  vehicle->CurrentState().SetTransform(TurnedQuarterAt(Vector3(3.0f, 0.0f, 0.0f)));
  AttachedOnVehicle saved(vehicle.Get(), Vector3(0.0f, 0.0f, 1.0f), Vector3(1.0f, 0.0f, 0.0f), true);
  ParamArchiveSave archive(1);
  ASSERT_EQ(saved.SerializeAttachment(archive), LSOK);
  const auto* const entry = dynamic_cast<const ParamClassEntry*>(archive.GetCurrentClass());
  ParamClass& root = *entry->GetEntry()->GetClassInterface();
  EXPECT_TRUE(root.FindEntry("Entity"));
  EXPECT_TRUE(root.FindEntry("pos"));
  EXPECT_TRUE(root.FindEntry("dir"));

  entities_test::OneObjectWorld objects;
  objects.known = vehicle.Get();
  InstallObjectWorld(&objects);
  AttachedOnVehicle loaded(nullptr, Vector3(), Vector3(0.0f, 0.0f, 1.0f), true);
  // The load reads the very class the save filled, and the root also stands as its own owner in
  // the entry pointer.
  ParamArchiveLoadEntry load(std::make_unique<ParamClassEntry>(ParamEntryPtr(&root, &root)));
  ASSERT_EQ(loaded.SerializeAttachment(load), LSOK);
  load.SetPass(2);
  ASSERT_EQ(loaded.SerializeAttachment(load), LSOK);
  // The world object is a local, so its pointer is taken out before the function ends and leaves
  // it dangling.
  InstallObjectWorld(nullptr);
  EXPECT_EQ(loaded.Vehicle(), vehicle.Get());
  EXPECT_EQ(loaded.ModelPosition(), Vector3(0.0f, 0.0f, 1.0f));
  // No frame call was made on the loaded attachment, so a match here shows that loading itself
  // placed it.
  const Vector3 expected = TurnedQuarterAt(Vector3(3.0f, 0.0f, 0.0f)).TransformPoint(Vector3(0.0f, 0.0f, 1.0f));
  EXPECT_NEAR((loaded.Frame().Position() - expected).Size(), 0.0f, 1e-5f);
}

}  // namespace
