/*
 * Opens the socket to the debugger and moves bytes over it in pieces of up to 16384 bytes. A
 * blocking connect retries, while a non-blocking one may stay pending until PollPending settles
 * it; both leave the socket blocking once connected. Receive and Discard end in ReceivePiece,
 * which either blocks or polls and broadcasts wait events. Send holds a lock of its own, so a long
 * receive does not hold up output from other threads.
 */
#include "src/script/debugger/debugger_connection.h"

#include <algorithm>

#include "platform/thread.h"
#include "src/system/engine.h"

namespace zrn {

void BroadcastScriptBreakWait() {
  if (!HasEngine()) return;
  if (Engine* const engine = GetEngine()) engine->BroadcastEvent(ScriptBreakWaitEvent{});
}

bool DebuggerConnection::CreateSocket(bool nonBlocking) {
  SocketClose(socket_);
  if (!SocketCreateTcp(socket_)) return false;
  SocketSetSendBuffer(socket_, kBufferBytes);
  SocketSetReceiveBuffer(socket_, kBufferBytes);
  if (nonBlocking) SocketSetNonBlocking(socket_, true);
  return true;
}

bool DebuggerConnection::Connect(uint32_t address, uint16_t port, bool nonBlocking) {
  connected_ = false;
  pending_ = false;
  address_ = address;
  port_ = port;
  if (nonBlocking) {
    if (!CreateSocket(true)) return false;
    const int state = SocketConnect(socket_, address, port);
    // The attempt goes on in the background: the socket stays non-blocking and connected_ stays
    // false until PollPending.
    if (state == kSocketInProgress) {
      pending_ = true;
      return true;
    }
    if (state != kSocketConnected) {
      Close();
      return false;
    }
  } else {
    bool made = false;
    for (int attempt = 0; attempt < kConnectTries && !made; ++attempt) {
      // A refused attempt leaves the socket unusable: each try gets a fresh one.
      if (CreateSocket(false) && SocketConnect(socket_, address, port) == kSocketConnected) {
        made = true;
      } else {
        // The pause follows the last failure too, so five refused tries add up to 500 ms of sleep.
        platform::SleepMs(kRetryPauseMs);
      }
    }
    if (!made) {
      Close();
      return false;
    }
  }
  SocketSetNonBlocking(socket_, false);
  connected_ = true;
  return true;
}

bool DebuggerConnection::PollPending() {
  if (!pending_) return connected_;
  bool writable = false;
  // Not writable yet is no failure: pending_ stays set and the next call looks again.
  if (!SocketSelect(socket_, nullptr, &writable, nullptr, 0) || !writable) return false;
  pending_ = false;
  // The attempt repeated on a finished connection answers its outcome.
  if (SocketConnect(socket_, address_, port_) != kSocketConnected) {
    Close();
    return false;
  }
  SocketSetNonBlocking(socket_, false);
  connected_ = true;
  return true;
}

void DebuggerConnection::Send(const std::vector<uint8_t>& message) {
  std::lock_guard<std::mutex> guard(sendLock_);
  size_t done = 0;
  while (done < message.size() && SocketIsValid(socket_)) {
    // A message of 40000 bytes goes out as 16384, 16384 and 7232 when the socket takes each piece
    // whole.
    const size_t piece = std::min(kPieceBytes, message.size() - done);
    size_t sent = 0;
    if (!SocketSend(socket_, message.data() + done, piece, sent)) return;
    if (sent == 0) {
      // The socket is non-blocking while a break polls for commands: wait
      // for room rather than leave half a message behind.
      bool writable = false;
      if (!SocketSelect(socket_, nullptr, &writable, nullptr, kSendWaitMs) || !writable) return;
      continue;
    }
    done += sent;
  }
}

bool DebuggerConnection::ReceivePiece(uint8_t* buffer, size_t size) {
  size_t got = 0;
  // In blocking mode a successful read of no bytes counts as the end of the connection; in the
  // polling mode below it means that nothing has come yet.
  if (!waitWithEvents_) {
    while (got < size) {
      size_t received = 0;
      if (!SocketReceive(socket_, buffer + got, size - got, received) || received == 0) {
        return false;
      }
      got += received;
    }
    return true;
  }
  SocketSetNonBlocking(socket_, true);
  bool alive = true;
  while (got < size) {
    size_t received = 0;
    alive = SocketReceive(socket_, buffer + got, size - got, received);
    // Raised after every attempt, so even a piece that arrives at once announces one event.
    BroadcastScriptBreakWait();
    if (!alive) break;
    got += received;
    if (got < size) platform::SleepMs(kPollPauseMs);
  }
  // Both outcomes come through here, so the socket is blocking again for whatever follows the
  // wait.
  SocketSetNonBlocking(socket_, false);
  return alive;
}

bool DebuggerConnection::Receive(void* buffer, size_t size) {
  if (!SocketIsValid(socket_)) return false;
  auto* const bytes = static_cast<uint8_t*>(buffer);
  for (size_t done = 0; done < size;) {
    const size_t piece = std::min(kPieceBytes, size - done);
    if (!ReceivePiece(bytes + done, piece)) return false;
    done += piece;
  }
  return true;
}

bool DebuggerConnection::Discard(size_t size) {
  // For size 0 the buffer is empty and the loop does not run, so the answer is true.
  std::vector<uint8_t> piece(std::min(kPieceBytes, size));
  for (size_t left = size; left > 0;) {
    const size_t now = std::min(left, piece.size());
    if (!Receive(piece.data(), now)) return false;
    left -= now;
  }
  return true;
}

bool DebuggerConnection::DataWaiting() {
  bool readable = false;
  return SocketIsValid(socket_) && SocketSelect(socket_, &readable, nullptr, nullptr, 0) &&
         readable;
}

void DebuggerConnection::Close() {
  SocketClose(socket_);
  connected_ = false;
  pending_ = false;
}

}  // namespace zrn
