// The headless client's input steps: its scripted controls recorded through
// the client's networked input at the on-foot character's fixed step.

#include <algorithm>

#include "network/manager/client_input.h"
#include "network/manager/network_client.h"
#include "tools/headless_client/headless_client.h"

namespace headless_controls {
namespace {

// The shortest fixed step a character may be given.
constexpr double kShortestInputStepSeconds = 1.0 / 240.0;
// The most steps one frame sends to catch up with the clock.
constexpr int32_t kMostStepsPerFrame = 60;

}  // namespace
}  // namespace headless_controls

void HeadlessClient::SetInputStepSeconds(double seconds) {
  const double shortest = headless_controls::kShortestInputStepSeconds;
  inputStepSeconds_ = seconds >= shortest && seconds <= 1.0 ? seconds : shortest;
}

HeadlessInput& HeadlessClient::Controls() {
  controlsUsed_ = true;
  return controls_;
}

void HeadlessClient::StartStepsOfSelectedPerson() {
  // A new person's steps count from 0 with an empty ring: the server takes
  // a first step far ahead of a new entity's counter as a jump.
  if (personSelectionsStepped_ == personSelections_) return;
  personSelectionsStepped_ = personSelections_;
  client_->Input().ResetLocalInput();
  inputStep_ = 0;
}

int32_t HeadlessClient::SendInputStep() {
  if (!client_ || personSelections_ == 0) return -1;
  ClientInput& input = client_->Input();
  StartStepsOfSelectedPerson();
  input.SetInputSystem(&controls_);
  controls_.RecordStep(input.Local());
  const int32_t sent = input.SendLocalInput(inputStep_++);
  input.ClearCurrentInput();
  return sent;
}

size_t HeadlessClient::UnconfirmedInputRecords() const {
  return client_ ? client_->Input().Local().Held() : 0;
}

int32_t HeadlessClient::SendInputRecords(const InputBatch& batch) {
  if (!client_ || personSelections_ == 0) return -1;
  return client_->Input().SendBatch(batch);
}

void HeadlessClient::SendInputStepsDue() {
  namespace hc = headless_controls;
  const uint64_t now = Now();
  if (!inputClockMs_) inputClockMs_ = now;
  inputBacklogSeconds_ += static_cast<double>(now - *inputClockMs_) / 1000.0;
  inputClockMs_ = now;
  if (personSelections_ == 0) {
    inputBacklogSeconds_ = 0.0;
    return;
  }
  int32_t sent = 0;
  while (inputBacklogSeconds_ >= inputStepSeconds_ && sent < hc::kMostStepsPerFrame) {
    inputBacklogSeconds_ -= inputStepSeconds_;
    SendInputStep();
    ++sent;
  }
  inputBacklogSeconds_ = std::min(inputBacklogSeconds_, inputStepSeconds_);
}
