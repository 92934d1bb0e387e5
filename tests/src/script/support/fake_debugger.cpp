/*
 * Plays the debugger's end of a loopback connection: bytes come off the peer socket one whole
 * message at a time, stay raw in a payload, and are decoded afterwards by the free Parse
 * functions. A message opens with two little-endian int32 values, its type and its length, and for
 * the types other than 6 the reader finds the end of the body from the body itself. The next
 * header is therefore found only if each layout is followed to the byte. Accept has to succeed
 * before reading or sending has a peer, and messages read in full collect in received_ across
 * connections.
 */
#include "tests/src/script/support/fake_debugger.h"

#include <cstring>

namespace zrn::test {

namespace {

// Works from the last byte down, so the first byte ends up lowest whatever the host's byte order:
// 34 12 with size 2 gives 0x1234. A size above 8 would shift the high bytes out.
uint64_t Little(const uint8_t* bytes, int size) {
  uint64_t value = 0;
  for (int n = size - 1; n >= 0; --n) value = (value << 8) | bytes[n];
  return value;
}

int32_t LittleInt32(const uint8_t* bytes) {
  // Narrowed while still unsigned and only then made signed, so FF FF FF FF becomes -1.
  return static_cast<int32_t>(static_cast<uint32_t>(Little(bytes, 4)));
}

int16_t LittleInt16(const uint8_t* bytes) {
  return static_cast<int16_t>(static_cast<uint16_t>(Little(bytes, 2)));
}

std::string FieldText(const uint8_t* field, size_t size) {
  const auto* const text = reinterpret_cast<const char*>(field);
  // The length search stops at the field's end, so a text that fills the field without a
  // terminating zero is cut there.
  return std::string(text, strnlen(text, size));
}

}  // namespace

// The fixed part is 24 bytes: module at 0, line at 8, frame count at 12 and the changed flag at
// 16. A shorter payload gives the default record, with no frames.
BreakRecord ParseBreak(const DebuggerMessage& message) {
  BreakRecord record;
  const std::vector<uint8_t>& p = message.payload;
  if (p.size() < 24) return record;
  record.module = Little(p.data(), 8);
  record.line = LittleInt32(p.data() + 8);
  const int32_t frames = LittleInt32(p.data() + 12);
  record.changed = p[16] != 0;
  // The announced count is capped by the bytes present: a payload of 168 bytes holds 24 + 2 * 72,
  // so a count of 3 still gives two frames.
  for (int32_t n = 0; n < frames && 24 + (n + 1) * 72 <= static_cast<int32_t>(p.size()); ++n) {
    const uint8_t* const at = p.data() + 24 + n * 72;
    // One frame is 8 bytes of module, 4 of line, 24 of class name and 36 of function name, 72 in
    // all.
    record.frames.push_back(FrameRecord{Little(at, 8), LittleInt32(at + 8), FieldText(at + 12, 24),
                                        FieldText(at + 36, 36)});
  }
  return record;
}

// Expects the payload that Read builds for type 4. The file names vary in length, so the position
// is carried from one section to the next and the sections must be taken in this order.
ModuleRecord ParseModule(const DebuggerMessage& message) {
  ModuleRecord record;
  const std::vector<uint8_t>& p = message.payload;
  size_t at = 0;
  record.module = Little(p.data(), 8);
  const int32_t files = LittleInt32(p.data() + 8);
  const int32_t lines = LittleInt32(p.data() + 12);
  const int32_t breakpoints = LittleInt32(p.data() + 16);
  at = 20;
  for (int32_t n = 0; n < files; ++n) {
    const int32_t length = LittleInt32(p.data() + at);
    at += 4;
    // The name carries its length and no terminator, so the string is built from both.
    record.files.emplace_back(reinterpret_cast<const char*>(p.data() + at),
                              static_cast<size_t>(length));
    at += static_cast<size_t>(length);
  }
  for (int32_t n = 0; n < lines; ++n, at += 8) {
    record.lines.push_back(ModuleRecord::Line{static_cast<uint32_t>(LittleInt32(p.data() + at)),
                                              static_cast<uint16_t>(Little(p.data() + at + 4, 2)),
                                              static_cast<uint16_t>(Little(p.data() + at + 6, 2))});
  }
  for (int32_t n = 0; n < breakpoints; ++n, at += 4)
    record.breakpoints.push_back(LittleInt32(p.data() + at));
  return record;
}

// Each record is a header of six int16 values followed by its text, so a text of 5 bytes puts the
// next record 17 bytes further on.
std::vector<VariableRecord> ParseVariables(const DebuggerMessage& message) {
  std::vector<VariableRecord> records;
  const std::vector<uint8_t>& p = message.payload;
  const int32_t count = LittleInt32(p.data());
  size_t at = 4;
  for (int32_t n = 0; n < count; ++n) {
    VariableRecord record;
    record.kind = LittleInt16(p.data() + at);
    record.index = LittleInt16(p.data() + at + 2);
    record.parent = LittleInt16(p.data() + at + 4);
    record.frame = LittleInt16(p.data() + at + 6);
    // The text length sits before the expanded flag, 4 bytes from the header's end, which is where
    // Read looks for it too.
    const int16_t length = LittleInt16(p.data() + at + 8);
    record.expanded = LittleInt16(p.data() + at + 10);
    record.text.assign(reinterpret_cast<const char*>(p.data() + at + 12),
                       static_cast<size_t>(length));
    at += 12 + static_cast<size_t>(length);
    records.push_back(record);
  }
  return records;
}

CommandBytes& CommandBytes::Int32(int32_t value) {
  // Shifted as unsigned, low byte first: -2 is stored as FE FF FF FF.
  for (int n = 0; n < 4; ++n)
    bytes_.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * n)));
  return *this;
}

CommandBytes& CommandBytes::Int64(uint64_t value) {
  for (int n = 0; n < 8; ++n) bytes_.push_back(static_cast<uint8_t>(value >> (8 * n)));
  return *this;
}

CommandBytes& CommandBytes::Zeros(size_t count) {
  bytes_.insert(bytes_.end(), count, 0);
  return *this;
}

FakeDebugger::FakeDebugger() {
  listener_.CreateTcp();
  // Port 0 lets the system pick a free port, which Port() reports after the bind.
  listener_.Bind("127.0.0.1", 0);
  listener_.Listen(4);
}

bool FakeDebugger::HasCaller() const {
  bool readable = false;
  // A zero time-out makes this a poll. A listening socket turns readable when a connection is
  // pending, and the connection stays pending for Accept.
  return listener_.Select(&readable, nullptr, nullptr, 0) && readable;
}

bool FakeDebugger::Accept() {
  if (!listener_.WaitReadable(kWaitMs)) return false;
  // The earlier peer is closed only once a new caller is there, so a time-out leaves the current
  // connection open.
  peer_.Close();
  return listener_.Accept(peer_);
}

// A stream may deliver a message in pieces, so this loops until size bytes are in. The wait limit
// applies to each piece and not to the sum, and a receive of zero bytes counts as a closed
// connection.
bool FakeDebugger::ReadExactly(void* buffer, size_t size) {
  auto* const bytes = static_cast<uint8_t*>(buffer);
  for (size_t done = 0; done < size;) {
    if (!peer_.WaitReadable(kWaitMs)) return false;
    size_t received = 0;
    if (!peer_.Receive(bytes + done, size - done, received) || received == 0) return false;
    done += received;
  }
  return true;
}

bool FakeDebugger::ReadInt32(int32_t& value) {
  uint8_t bytes[4];
  if (!ReadExactly(bytes, 4)) return false;
  value = LittleInt32(bytes);
  return true;
}

void FakeDebugger::Append(std::vector<uint8_t>& payload, const void* data, size_t size) const {
  const auto* const bytes = static_cast<const uint8_t*>(data);
  payload.insert(payload.end(), bytes, bytes + size);
}

bool FakeDebugger::Read(DebuggerMessage& message) {
  message = DebuggerMessage{};
  if (!ReadInt32(message.type) || !ReadInt32(message.length)) return false;
  std::vector<uint8_t>& p = message.payload;
  auto take = [&](size_t size) {
    // The position is noted before the resize and the pointer formed after it, because growing the
    // vector can move its bytes.
    const size_t at = p.size();
    p.resize(at + size);
    return ReadExactly(p.data() + at, size);
  };
  auto takeInt32 = [&](int32_t& value) {
    if (!take(4)) return false;
    // The value is read back from the payload, where it stays, so the Parse functions find the
    // counts at their usual offsets.
    value = LittleInt32(p.data() + p.size() - 4);
    return true;
  };
  bool ok = true;
  switch (message.type) {
    case 1:
      ok = take(4);
      break;
    case 2:
      break;
    case 4: {
      int32_t files = 0;
      int32_t lines = 0;
      int32_t breakpoints = 0;
      ok = take(8) && takeInt32(files) && takeInt32(lines) && takeInt32(breakpoints);
      for (int32_t n = 0; ok && n < files; ++n) {
        int32_t length = 0;
        ok = takeInt32(length) && take(static_cast<size_t>(length));
      }
      // The two tables have fixed entry sizes and are taken in one read: 2 lines and 3 breakpoints
      // are 28 bytes.
      ok = ok && take(static_cast<size_t>(lines) * 8 + static_cast<size_t>(breakpoints) * 4);
      break;
    }
    case 6:
      // This body is measured by the header's length, and 24 is the fixed part that ParseBreak
      // needs.
      ok = message.length >= 24 && take(static_cast<size_t>(message.length));
      break;
    case 7: {
      int32_t count = 0;
      ok = takeInt32(count);
      for (int32_t n = 0; ok && n < count; ++n) {
        ok = take(12);
        // The last four bytes of the 12-byte header are the text length and the expanded flag, so
        // the length starts 4 bytes before the end.
        if (ok) ok = take(static_cast<size_t>(LittleInt16(p.data() + p.size() - 4)));
      }
      break;
    }
    case 18: {
      int32_t length = 0;
      ok = takeInt32(length) && take(static_cast<size_t>(length));
      break;
    }
    default:
      // The extent of an unknown body can't be told, so nothing after it could be read in step.
      ok = false;
  }
  // A message cut short is not kept, though the caller's message holds what had arrived.
  if (ok) received_.push_back(message);
  return ok;
}

bool FakeDebugger::ReadUntil(int32_t type, DebuggerMessage& message) {
  while (Read(message)) {
    if (message.type == type) return true;
  }
  return false;
}

void FakeDebugger::Command(int32_t code, const std::vector<uint8_t>& payload) {
  CommandWithLength(code, static_cast<int32_t>(payload.size()), payload);
}

// The length goes into the header as given, so it may differ from the number of payload bytes that
// follow.
void FakeDebugger::CommandWithLength(int32_t code, int32_t length,
                                     const std::vector<uint8_t>& payload) {
  CommandBytes header;
  header.Int32(code).Int32(length);
  std::vector<uint8_t> bytes = header.Bytes();
  bytes.insert(bytes.end(), payload.begin(), payload.end());
  size_t done = 0;
  while (done < bytes.size()) {
    size_t sent = 0;
    // A send may take only part of the bytes, hence the loop. A failed one ends the command
    // without a report.
    if (!peer_.Send(bytes.data() + done, bytes.size() - done, sent)) return;
    done += sent;
  }
}

std::vector<int32_t> FakeDebugger::ReceivedTypes() const {
  std::vector<int32_t> types;
  for (const DebuggerMessage& message : received_) types.push_back(message.type);
  return types;
}

}  // namespace zrn::test
