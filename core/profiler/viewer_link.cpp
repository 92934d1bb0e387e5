/*
 * Carries bytes between the profiler and a single viewer without blocking. Accepting a viewer
 * closes the listener and resets both stream states; input is then parsed incrementally while
 * queued output drains from an offset. A reported loss leaves the viewer socket open until Reopen
 * closes it and listens again.
 */
#include "core/profiler/viewer_link.h"

#include <algorithm>

#include "core/profiler/profiler_wire.h"

namespace {

constexpr size_t kInitialOutputCapacity = 1024;
// Bounds the reading of one pass, so that a chatty viewer cannot hold the
// server loop.
constexpr size_t kReceiveChunk = 4096;
constexpr int kMaxReceivesPerPass = 16;

uint32_t ReadU32(const uint8_t* bytes) {
  return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
}

}  // namespace

bool ViewerLink::Listen(int portChoice) {
  portChoice_ = portChoice;
  // Set before anything can fail, so that Reopen retries even after an unsuccessful first attempt.
  listening_ = true;
  const int port = PortFor(portChoice);
  if (port < 0 || port > 65535) return false;
  platform::Socket listener;
  if (!listener.CreateTcp() || !listener.Bind(address_, static_cast<uint16_t>(port)) ||
      !listener.SetNonBlocking(true) || !listener.Listen(1)) {
    return false;
  }
  // Only a fully prepared socket replaces the member; a failed attempt leaves listener_ as it was.
  listener_ = std::move(listener);
  return true;
}

bool ViewerLink::AcceptWaiting() {
  if (Connected() || !listener_.IsValid() || !listener_.Accept(viewer_)) return false;
  // One viewer at a time.
  listener_.Close();
  output_.clear();
  output_.reserve(kInitialOutputCapacity);
  outputSent_ = 0;
  input_.clear();
  skip_ = 0;
  return true;
}

// Modes parsed before a loss stay in the list.
ViewerLink::Input ViewerLink::ReceiveCommands(std::vector<uint32_t>& modes) {
  bool received = false;
  uint8_t chunk[kReceiveChunk];
  for (int i = 0; i < kMaxReceivesPerPass; ++i) {
    size_t count = 0;
    if (!viewer_.Receive(chunk, sizeof chunk, count)) return Input::kLost;
    if (count == 0) break;
    received = true;
    input_.insert(input_.end(), chunk, chunk + count);
    if (!ParseCommands(modes)) return Input::kLost;
  }
  return received ? Input::kCommands : Input::kNothing;
}

bool ViewerLink::ParseCommands(std::vector<uint32_t>& modes) {
  size_t position = 0;
  for (;;) {
    const size_t available = input_.size() - position;
    // Skipping comes first because payload bytes must not be read as command words. With skip_ at
    // 10 and 4 bytes available, all 4 are consumed and 6 remain for the next read.
    if (skip_ > 0) {
      const size_t skipped = std::min<size_t>(skip_, available);
      position += skipped;
      skip_ -= static_cast<uint32_t>(skipped);
      if (skip_ > 0) break;
      continue;
    }
    if (available < 4) break;
    const uint32_t word = ReadU32(&input_[position]);
    if (word == profiler_wire::kCommandLength) {
      // An incomplete command stays in input_ until all 16 bytes are there; its mode is the fourth
      // integer, at offset 12.
      if (available < profiler_wire::kCommandLength) break;
      modes.push_back(ReadU32(&input_[position + 12]));
      position += profiler_wire::kCommandLength;
      continue;
    }
    if (word > profiler_wire::kMaxSkippedPayload) return false;
    position += 4;
    // A zero word skips nothing, so parsing resumes right after it.
    skip_ = word;
  }
  input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(position));
  return true;
}

ViewerLink::Flush ViewerLink::SendQueued() {
  while (outputSent_ < output_.size()) {
    size_t sent = 0;
    if (!viewer_.Send(output_.data() + outputSent_, output_.size() - outputSent_, sent)) return Flush::kLost;
    // outputSent_ keeps the progress, so the next call resumes at the first unsent byte.
    if (sent == 0) return Flush::kPending;
    outputSent_ += sent;
  }
  output_.clear();
  outputSent_ = 0;
  return Flush::kAllSent;
}

void ViewerLink::Reopen() {
  viewer_.Close();
  output_.clear();
  outputSent_ = 0;
  input_.clear();
  skip_ = 0;
  // A port that cannot be opened again stays closed; the next Reopen retries.
  if (listening_ && !listener_.IsValid()) static_cast<void>(Listen(portChoice_));
}
