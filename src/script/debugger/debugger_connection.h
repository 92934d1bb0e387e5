#pragma once
// The debugger link's TCP connection: connecting to the debugger (the
// program is the client), whole messages sent in pieces, and the receive
// that waits for every requested byte. While it waits, the socket polls
// every 10 ms and each attempt is announced with a ScriptBreakWaitEvent.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "src/system/sockets.h"

namespace zrn {

class DebuggerConnection {
 public:
  static constexpr size_t kPieceBytes = 16384;
  static constexpr int kBufferBytes = 65536;
  static constexpr int kConnectTries = 5;
  static constexpr uint32_t kRetryPauseMs = 100;
  static constexpr uint32_t kPollPauseMs = 10;
  static constexpr int kSendWaitMs = 5000;

  DebuggerConnection() = default;
  ~DebuggerConnection() { Close(); }
  DebuggerConnection(const DebuggerConnection&) = delete;
  DebuggerConnection& operator=(const DebuggerConnection&) = delete;

  // address in network byte order. Blocking: up to kConnectTries attempts
  // kRetryPauseMs apart. Non-blocking: one attempt that may leave the
  // connection pending. False when no attempt connected or is pending.
  bool Connect(uint32_t address, uint16_t port, bool nonBlocking);
  bool Connected() const { return connected_; }
  bool Pending() const { return pending_; }
  // Finishes a pending connection once the socket is writable, without
  // waiting; true when connected.
  bool PollPending();

  // Sends the whole message under one lock, so that lines printed from other
  // threads never split it; a failure ends the send quietly.
  void Send(const std::vector<uint8_t>& message);
  // Reads exactly size bytes; false when the connection closed or failed,
  // whatever had arrived before.
  bool Receive(void* buffer, size_t size);
  // Reads and drops size bytes in pieces.
  bool Discard(size_t size);
  // Whether data waits on the socket, without waiting.
  bool DataWaiting();

  void SetWaitWithEvents(bool on) { waitWithEvents_ = on; }
  bool WaitWithEvents() const { return waitWithEvents_; }
  void Close();

 private:
  bool CreateSocket(bool nonBlocking);
  bool ReceivePiece(uint8_t* buffer, size_t size);

  SocketHandle socket_;
  uint32_t address_ = 0;
  uint16_t port_ = 0;
  std::mutex sendLock_;
  bool connected_ = false;
  bool pending_ = false;
  bool waitWithEvents_ = true;
};

// Hands a ScriptBreakWaitEvent to the engine's listeners (nothing without an
// engine).
void BroadcastScriptBreakWait();

}  // namespace zrn
