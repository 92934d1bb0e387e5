#pragma once
// The viewer's end of the profiler link: connects, switches recording and
// reads decoded messages, never waiting longer than asked.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/socket.h"
#include "tools/profiler_viewer/stream_decoder.h"

namespace profiler_viewer {

class ViewerClient {
 public:
  // A receive buffer size (bytes) applied before connecting; 0 keeps the default.
  bool Connect(const std::string& address, uint16_t port, uint32_t timeoutMs, int receiveBuffer = 0);
  bool Connected() const { return socket_.IsValid(); }
  void Close() { socket_.Close(); }

  // The 16-byte recording command with the given mode (1 on, 2 off).
  bool SendMode(uint32_t mode);
  bool SendBytes(const std::vector<uint8_t>& bytes);

  enum class Read { kMessage, kTimeout, kClosed, kError };
  // The next message, waiting at most timeoutMs for its bytes.
  Read Next(Message& message, uint32_t timeoutMs);
  const std::string& LastError() const { return error_; }

 private:
  platform::Socket socket_;
  StreamDecoder decoder_;
  std::string error_;
};

}  // namespace profiler_viewer
