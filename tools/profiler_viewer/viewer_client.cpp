/*
 * Joins a socket to a StreamDecoder: Connect starts both afresh, the send methods write straight
 * to the socket, and Next moves received bytes into the decoder until it yields a message.
 */
#include "tools/profiler_viewer/viewer_client.h"

#include <chrono>

#include "core/profiler/profiler_wire.h"

namespace profiler_viewer {

bool ViewerClient::Connect(const std::string& address, uint16_t port, uint32_t timeoutMs, int receiveBuffer) {
  // A fresh decoder expects a greeting first and holds no bytes or names from an earlier link.
  decoder_ = StreamDecoder();
  if (!socket_.CreateTcp()) return false;
  if (receiveBuffer > 0) socket_.SetReceiveBufferSize(receiveBuffer);
  if (!socket_.Connect(address, port, timeoutMs)) {
    socket_.Close();
    return false;
  }
  return true;
}

bool ViewerClient::SendMode(uint32_t mode) {
  std::vector<uint8_t> bytes;
  // Four 32-bit words go out low byte first: a mode of 1 ends the command as 01 00 00 00.
  for (const uint32_t word : {profiler_wire::kCommandLength, 0u, 0u, mode}) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(word >> shift));
  }
  return SendBytes(bytes);
}

bool ViewerClient::SendBytes(const std::vector<uint8_t>& bytes) {
  size_t offset = 0;
  while (offset < bytes.size()) {
    size_t sent = 0;
    if (!socket_.Send(bytes.data() + offset, bytes.size() - offset, sent)) return false;
    offset += sent;
  }
  return true;
}

ViewerClient::Read ViewerClient::Next(Message& message, uint32_t timeoutMs) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // The decoder is asked before the socket because one receive can bring several messages; those
    // still buffered come back without waiting, even with a timeout of 0.
    switch (decoder_.Next(message, error_)) {
      case StreamDecoder::Result::kMessage:
        return Read::kMessage;
      case StreamDecoder::Result::kError:
        return Read::kError;
      case StreamDecoder::Result::kNeedMore:
        break;
    }
    // The deadline is fixed once, so many small receives cannot stretch the wait. After a timeout
    // the bytes of an unfinished message stay in the decoder for the next call.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0 || !socket_.WaitReadable(static_cast<uint32_t>(left))) return Read::kTimeout;
    uint8_t chunk[65536];
    size_t received = 0;
    if (!socket_.Receive(chunk, sizeof chunk, received)) return Read::kClosed;
    decoder_.Feed(chunk, received);
  }
}

}  // namespace profiler_viewer
