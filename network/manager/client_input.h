#pragma once
// The client's networked input: its recording of the controlled entity's
// input, the step messages to the server and the cursor the in-game UI
// points with. A client in the server's own process sends neither: the
// server reads its player's input directly.

#include <cstdint>
#include <optional>

#include "network/manager/network_input.h"

class NetworkClient;
class NetworkObject;

// The input system until the game installs its own: nothing is pressed.
InputInterface& NoInputSystem();

class ClientInput {
 public:
  explicit ClientInput(NetworkClient& client) : client_(client), local_(NoInputSystem()) {}
  ClientInput(const ClientInput&) = delete;
  ClientInput& operator=(const ClientInput&) = delete;

  // Where the recording asks first; null restores the stand-in.
  void SetInputSystem(InputInterface* real);
  // What the controlled entity's step asks through.
  NetworkInputLocal& Local() { return local_; }

  // Right after the simulation of step `step`: the changes of the step
  // join the ring and every unacknowledged record goes to the server, at
  // once and not guaranteed. -1 when nothing went out.
  int32_t SendLocalInput(int32_t step);
  // Sends the batch as it is, outside the ring (SendLocalInput's send).
  int32_t SendBatch(const InputBatch& batch);
  // The entity's step is over.
  void ClearCurrentInput() { local_.ClearCurrent(); }
  // The player took over another entity: the ring goes too.
  void ResetLocalInput() { local_.Reset(); }
  // An action the player started. An entity's action goes to the server at
  // once as a request naming the player's person, which the server checks
  // against what the entity offers that person; any other is sent with the
  // next step. The request's send answer; 0 for one kept for the step.
  int32_t PerformAction(const InputAction& action, NetworkObject* person = nullptr);

  // The UI's cursor at the end of a frame.
  void CaptureCursor(const InputCursor& cursor);
  // In PLAYING: the cursor goes to the server, guaranteed, unless it is the
  // one last sent. -1 when nothing went out.
  int32_t SendCursorIfChanged();
  const std::optional<InputCursor>& LastCursorSent() const { return lastSent_; }

 private:
  NetworkClient& client_;
  NetworkInputLocal local_;
  InputCursor cursor_;
  std::optional<InputCursor> lastSent_;
};
