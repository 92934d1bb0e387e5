/*
 * Fires for the client's own person in two ways: by recording a held trigger into one input step,
 * or by sending a fire request directly. Both start from OwnPerson and return -1 when no person
 * has been selected. The direct requests also need the remote objects of the person and of any
 * vehicle, while the input path needs only the client and the person's id.
 */
#include "tools/headless_client/headless_client.h"

#include "network/manager/client_input.h"
#include "network/manager/client_requests.h"
#include "network/manager/network_client.h"

namespace headless_fire {
namespace {

// "DefaultAction" of the game's input action table: the trigger.
constexpr int32_t kDefaultAction = 34;

// An input system whose trigger is held and nothing else pressed.
class TriggerHeld final : public InputInterface {
 public:
  float Analog(int32_t action) override { return action == kDefaultAction ? 1.0f : 0.0f; }
  // Pressed in this step.
  uint8_t Keyed(int32_t action, uint8_t variant) override { return action == kDefaultAction && variant == 0 ? 1 : 0; }
  uint8_t Digital(int32_t action) override { return action == kDefaultAction ? 1 : 0; }
  float QuantizedAnalog(int32_t action) override { return Analog(action); }
};

}  // namespace
}  // namespace headless_fire

// The step number is the caller's and inputStep_ is left alone, so steps sent here do not advance
// the count SendInputStep uses. TriggerHeld keeps no history, so its trigger reads as newly
// pressed at each call.
int32_t HeadlessClient::FireFromInput(int32_t step) {
  if (!client_ || !OwnPerson()) return -1;
  headless_fire::TriggerHeld trigger;
  ClientInput& input = client_->Input();
  input.SetInputSystem(&trigger);
  // The step reads the trigger as the character's control step would.
  input.Local().Digital(headless_fire::kDefaultAction);
  input.Local().Analog(headless_fire::kDefaultAction);
  input.Local().Keyed(headless_fire::kDefaultAction, 0);
  const int32_t sent = input.SendLocalInput(step);
  input.ClearCurrentInput();
  // The trigger lives on this stack frame, so the pointer must be cleared before returning.
  // SendInputStep installs controls_ again on each step.
  input.SetInputSystem(nullptr);
  return sent;
}

int32_t HeadlessClient::FireWeapon(const FiredShot& shot) {
  const std::optional<NetworkId> person = OwnPerson();
  RemoteObjects::Entry* const own = person ? RemoteObject(*person) : nullptr;
  // A found entry also proves that client_ is set, because RemoteObject returns null without it;
  // Requests dereferences client_ unchecked.
  if (own == nullptr) return -1;
  return Requests().SendFireWeapon(own->object.Get(), own->object.Get(), nullptr, shot);
}

int32_t HeadlessClient::FireVehicleWeapon(const NetworkId& vehicle, const FiredShot& shot) {
  const std::optional<NetworkId> person = OwnPerson();
  RemoteObjects::Entry* const own = person ? RemoteObject(*person) : nullptr;
  RemoteObjects::Entry* const shooter = RemoteObject(vehicle);
  if (own == nullptr || shooter == nullptr) return -1;
  // The vehicle is the first object and the person the second; FireWeapon passes the person as
  // both.
  return Requests().SendFireWeapon(shooter->object.Get(), own->object.Get(), nullptr, shot);
}
