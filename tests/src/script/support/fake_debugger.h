#pragma once
// A script debugger on a loopback socket for the link's tests: it listens on
// a port the system chooses, accepts the program's connection and reads the
// program's messages whole, and sends commands. Every wait is bounded, so a
// link that goes quiet fails the test instead of hanging it.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/socket.h"

namespace zrn::test {

struct DebuggerMessage {
  int32_t type = 0;
  int32_t length = 0;
  std::vector<uint8_t> payload;
};

struct FrameRecord {
  uint64_t module = 0;
  int32_t line = 0;
  std::string className;
  std::string function;
};

struct BreakRecord {
  uint64_t module = 0;
  int32_t line = 0;
  bool changed = false;
  std::vector<FrameRecord> frames;
};

struct ModuleRecord {
  uint64_t module = 0;
  std::vector<std::string> files;
  struct Line {
    uint32_t offset;
    uint16_t line;
    uint16_t file;
  };
  std::vector<Line> lines;
  std::vector<int32_t> breakpoints;
};

struct VariableRecord {
  int16_t kind = 0;
  int16_t index = 0;
  int16_t parent = 0;
  int16_t frame = 0;
  int16_t expanded = 0;
  std::string text;
};

BreakRecord ParseBreak(const DebuggerMessage& message);
ModuleRecord ParseModule(const DebuggerMessage& message);
std::vector<VariableRecord> ParseVariables(const DebuggerMessage& message);

// Little-endian payload building for commands.
class CommandBytes {
 public:
  CommandBytes& Int32(int32_t value);
  CommandBytes& Int64(uint64_t value);
  CommandBytes& Zeros(size_t count);
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

class FakeDebugger {
 public:
  static constexpr uint32_t kWaitMs = 20000;

  FakeDebugger();
  uint16_t Port() const { return listener_.LocalPort(); }
  // Whether a connection waits to be accepted, without waiting.
  bool HasCaller() const;

  bool Accept();
  // The next message, whole; false on time-out, a closed connection or an
  // unknown message type.
  bool Read(DebuggerMessage& message);
  // Reads until a message of that type; the ones before it are kept.
  bool ReadUntil(int32_t type, DebuggerMessage& message);
  void Command(int32_t code, const std::vector<uint8_t>& payload = {});
  void CommandWithLength(int32_t code, int32_t length, const std::vector<uint8_t>& payload);
  void Hangup() { peer_.Close(); }

  // Every message read, in order.
  const std::vector<DebuggerMessage>& Received() const { return received_; }
  std::vector<int32_t> ReceivedTypes() const;

 private:
  bool ReadExactly(void* buffer, size_t size);
  bool ReadInt32(int32_t& value);
  void Append(std::vector<uint8_t>& payload, const void* data, size_t size) const;

  platform::Socket listener_;
  platform::Socket peer_;
  std::vector<DebuggerMessage> received_;
};

}  // namespace zrn::test
