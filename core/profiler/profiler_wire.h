#pragma once
// The profiler link's wire format, shared by the server and the viewer.
// Every integer is 32-bit little-endian unless noted.
//
// Server to viewer: on connecting, the 64-bit counter frequency; then
// messages that start {total length, kWireVersion, kind}:
//   state     {16, 4, kMessageState, kStateRecording | kStateNotRecording}
//   heartbeat {16, 4, kMessageHeartbeat, 0}
//   frame     {length, 4, kMessageFrame, active byte, removed threads,
//              frame ticks, threads and their scope trees, counters}
// Viewer to server: command words. kCommandLength is followed by three more
// integers, the last a mode (kModeRecordingOn / kModeRecordingOff); any
// other non-zero word n is followed by n bytes that are ignored.

#include <cstdint>

namespace profiler_wire {

inline constexpr uint16_t kDefaultBasePort = 36521;
inline constexpr uint32_t kWireVersion = 4;

inline constexpr uint32_t kMessageFrame = 1;
inline constexpr uint32_t kMessageState = 2;
inline constexpr uint32_t kMessageHeartbeat = 3;
inline constexpr uint32_t kShortMessageLength = 16;

inline constexpr uint32_t kStateRecording = 3;
inline constexpr uint32_t kStateNotRecording = 4;

inline constexpr uint32_t kCommandLength = 16;
inline constexpr uint32_t kModeRecordingOn = 1;
inline constexpr uint32_t kModeRecordingOff = 2;

// A viewer announcing more than this many bytes to skip is not a viewer.
inline constexpr uint32_t kMaxSkippedPayload = 1u << 20;
// A frame record larger than this is not one the server writes.
inline constexpr uint32_t kMaxMessageLength = 1u << 28;

// The sample end written while a scope is open.
inline constexpr int32_t kOpenSampleEnd = -1;

}  // namespace profiler_wire
