#pragma once
// The profiler's end of the viewer link: a listening socket that takes one
// viewer at a time, the queued output, and the viewer's command stream. Every
// socket operation is non-blocking. Command words may arrive split across
// reads, so received bytes and the count of bytes still to be skipped carry
// over from one pass to the next.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/socket.h"

class ViewerLink {
 public:
  ViewerLink(std::string address, int basePort) : address_(std::move(address)), basePort_(basePort) {}

  // Remembers the port choice and opens the listening socket.
  [[nodiscard]] bool Listen(int portChoice);
  // The port a port choice listens on; 0 lets the system pick.
  int PortFor(int portChoice) const { return basePort_ == 0 ? 0 : basePort_ + portChoice; }
  const std::string& Address() const { return address_; }
  uint16_t ListeningPort() const { return listener_.LocalPort(); }
  bool Connected() const { return viewer_.IsValid(); }
  // Accepts a waiting viewer and stops listening; the output starts empty.
  bool AcceptWaiting();

  enum class Input { kNothing, kCommands, kLost };
  // Reads what the viewer sent and appends the modes of complete recording
  // commands. kLost when the connection failed or the viewer announced an
  // absurd amount of data.
  Input ReceiveCommands(std::vector<uint32_t>& modes);

  std::vector<uint8_t>& Output() { return output_; }
  enum class Flush { kAllSent, kPending, kLost };
  // Sends as much queued output as the socket takes.
  Flush SendQueued();

  // Drops the viewer and listens again.
  void Reopen();

 private:
  [[nodiscard]] bool ParseCommands(std::vector<uint32_t>& modes);

  const std::string address_;
  const int basePort_;
  int portChoice_ = 0;
  bool listening_ = false;
  platform::Socket listener_;
  platform::Socket viewer_;
  std::vector<uint8_t> output_;
  size_t outputSent_ = 0;
  std::vector<uint8_t> input_;
  uint32_t skip_ = 0;
};
