/*
 * Turns the player's input into messages to the server. Step input runs from the local recording
 * into a batch and out as one immediate message, while the captured cursor waits in a field until
 * a send finds it different from the last one sent. An action either joins that recording for the
 * next step or leaves alone as a text request. Step messages need a client with no server in its
 * process; the cursor send needs the playing state.
 */
#include "network/manager/client_input.h"

#include "network/formats/network_message.h"
#include "network/formats/network_message_registry.h"
#include "network/manager/action_request_text.h"
#include "network/manager/client_requests.h"
#include "network/manager/network_client.h"
#include "network/messages/object_message_items.h"

namespace {

constexpr int32_t kInputActionsType = 10;
constexpr int32_t kInputCursorType = 11;

class NothingPressed final : public InputInterface {
 public:
  float Analog(int32_t) override { return 0.0f; }
  uint8_t Keyed(int32_t, uint8_t) override { return 0; }
  uint8_t Digital(int32_t) override { return 0; }
  float QuantizedAnalog(int32_t) override { return 0.0f; }
};

}  // namespace

InputInterface& NoInputSystem() {
  static NothingPressed nothing;
  return nothing;
}

void ClientInput::SetInputSystem(InputInterface* real) {
  local_.SetReal(real != nullptr ? *real : NoInputSystem());
}

int32_t ClientInput::SendLocalInput(int32_t step) {
  // Checked before BuildBatch, so a client with a server in its process leaves the recording
  // untouched; SendBatch checks again because it can be called directly.
  if (client_.HasLocalServer()) return -1;
  return SendBatch(local_.BuildBatch(step));
}

int32_t ClientInput::SendBatch(const InputBatch& batch) {
  if (client_.HasLocalServer()) return -1;
  NetworkMessageRef message = CreateNetworkMessage(kInputActionsType);
  if (message == nullptr) return -1;
  auto* const data = static_cast<NetworkInputMessageData*>(MessageItemField(
      *message, kInputActionsType, "inputData", NetworkDataType::NetworkInputMessageData));
  if (data == nullptr) return -1;
  *data = EncodeInputBatch(batch);
  // Each message repeats every unacknowledged record, so a lost one costs
  // nothing: it leaves at once, outside the queues.
  return client_.DXSendMsg(kServerPlayerId, *message, kInputActionsType,
                           network_send_flag::kCounted);
}

int32_t ClientInput::PerformAction(const InputAction& action, NetworkObject* person) {
  // The action's type alone picks the path, so person goes unused for an action that waits for the
  // step.
  if (!IsEntityRequestActionType(action.type)) {
    local_.SetAction(action);
    return 0;
  }
  return ClientRequests(client_).AskForPlayerAction(WriteActionRequestText(action), person);
}

void ClientInput::CaptureCursor(const InputCursor& cursor) {
  if (client_.HasLocalServer()) return;
  cursor_ = cursor;
}

int32_t ClientInput::SendCursorIfChanged() {
  if (client_.ClientState() != client_state::kPlaying) return -1;
  // Until a first send succeeds lastSent_ is empty, so even a default cursor goes out.
  if (lastSent_ && cursor_.SameAs(*lastSent_)) return -1;
  NetworkMessageRef message = CreateNetworkMessage(kInputCursorType);
  if (message == nullptr) return -1;
  if (auto* object = static_cast<NetworkRef*>(
          MessageItemField(*message, kInputCursorType, "object", NetworkDataType::Ref))) {
    *object = cursor_.object.ToRef();
  }
  SetMessageStringItem(*message, kInputCursorType, "surface", cursor_.surface.c_str());
  SetMessageIntegerItem(*message, kInputCursorType, "componentIndex", cursor_.componentIndex);
  SetMessageVectorItem(*message, kInputCursorType, "position", cursor_.position);
  const int32_t result = client_.SendMessage(kServerPlayerId, *message, kInputCursorType,
                                             network_send_flag::kGuaranteed);
  // Only a send that succeeded is remembered; after a failure the same cursor is tried again on
  // the next call.
  if (result >= 0) lastSent_ = cursor_;
  return result;
}
