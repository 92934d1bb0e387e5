/*
 * Checks that the debug keys follow the input device installed at the moment of asking, and that
 * the tested keys count as up while there is none. One input object is asked first without a
 * device and then with a keyboard holding two keys, so an answer kept from the first round would
 * show.
 */
#include "navmesh/world_link/navmesh_debug_keys.h"

#include <gtest/gtest.h>

#include "src/script/engine/input_device.h"

namespace navmesh_debug_keys_test {
namespace {

// A keyboard holding the keypad's 3 and the left Alt key.
class HeldKeyboard final : public zrn::InputDevice {
 public:
  uint8_t KeyState(int32_t key) const override { return key == 0x51 || key == 0x38 ? 1 : 0; }
  void ClearKey(int32_t) override {}
  int32_t MouseButton(int32_t) const override { return 0; }
  float MouseX() const override { return 0; }
  float MouseY() const override { return 0; }
  float MouseWheel() const override { return 0; }
};

TEST(DeviceNavMeshDebugInputTest, KeysAreTheDevicesAndAllUpWithoutOne) {
  DeviceNavMeshDebugInput input;
  const zrn::NavMeshDebugKey keys[] = {zrn::NavMeshDebugKey::kNumpad0, zrn::NavMeshDebugKey::kNumpad1,
                                       zrn::NavMeshDebugKey::kNumpad2, zrn::NavMeshDebugKey::kNumpad3,
                                       zrn::NavMeshDebugKey::kNumpad4, zrn::NavMeshDebugKey::kNumpad5,
                                       zrn::NavMeshDebugKey::kNumpad6, zrn::NavMeshDebugKey::kLeftAlt};
  zrn::InputDevice* const previous = zrn::GetInputDevice();
  zrn::SetInputDevice(nullptr);
  for (const zrn::NavMeshDebugKey key : keys) EXPECT_FALSE(input.IsDown(key));
  HeldKeyboard keyboard;
  zrn::SetInputDevice(&keyboard);
  for (const zrn::NavMeshDebugKey key : keys) {
    const bool held = key == zrn::NavMeshDebugKey::kNumpad3 || key == zrn::NavMeshDebugKey::kLeftAlt;
    EXPECT_EQ(input.IsDown(key), held) << NavMeshDebugKeyCode(key);
  }
  // The installed device is global and the keyboard is local to this test: left in place, the
  // pointer would outlive it. The expectations above do not end the test when they fail, so this
  // line is still reached.
  zrn::SetInputDevice(previous);
  // No world: the camera stands at the origin looking north.
  EXPECT_EQ(input.CameraPosition(), Vector3());
  EXPECT_EQ(input.CameraDirection(), Vector3(0, 0, 1));
}

}  // namespace
}  // namespace navmesh_debug_keys_test
