// Drives the profiler's viewer link with arbitrary viewer input: the input is
// a script of steps (send raw bytes, record scopes and counters, advance the
// clock, service the profiler). Whatever the viewer sends, the profiler must
// neither fail nor block, and everything it answers must decode.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/profiler/profiler.h"
#include "fuzz/support/fuzz_entry.h"
#include "platform/socket.h"
#include "tools/profiler_viewer/stream_decoder.h"

namespace profiler_link_fuzz {

namespace {

using profiler_viewer::Message;
using profiler_viewer::StreamDecoder;

uint32_t gNowMs = 0;

// The fuzzed profiler's clock stands where the input moved it.
class FuzzClockHost : public ProfilerHost {
 public:
  uint32_t ClockMs() const override { return gNowMs; }
};

Profiler& TheFuzzedProfiler() {
  static Profiler* const profiler = [] {
    ProfilerSettings settings;
    settings.listenAllowed = true;
    settings.basePort = 0;
    static const FuzzClockHost host;
    settings.host = &host;
    auto* created = new Profiler(std::move(settings));
    created->SetEnabled(true);
    if (!ProfilerStartListening(*created, 1)) std::abort();
    return created;
  }();
  return *profiler;
}

const char* const kTags[] = {"frame", "render", "sim", "net"};
constexpr int kMaxOpenScopes = 32;

class Viewer {
 public:
  bool Connect(uint16_t port) {
    return socket_.CreateTcp() && socket_.Connect("127.0.0.1", port, 2000) &&
           socket_.SetNonBlocking(true);
  }
  void Send(const uint8_t* data, size_t size) {
    while (size > 0 && open_) {
      size_t sent = 0;
      if (!socket_.Send(data, size, sent)) open_ = false;
      if (sent == 0) return;  // the profiler reads only when serviced
      data += sent;
      size -= sent;
    }
  }
  void Close() { socket_.Close(); }
  // Decodes whatever arrived; a stream that does not decode is a fault.
  void Read() {
    while (open_ && socket_.WaitReadable(0)) {
      uint8_t chunk[65536];
      size_t received = 0;
      if (!socket_.Receive(chunk, sizeof chunk, received) || received == 0) {
        open_ = false;
        return;
      }
      decoder_.Feed(chunk, received);
      Message message;
      std::string error;
      for (;;) {
        const auto result = decoder_.Next(message, error);
        if (result == StreamDecoder::Result::kError) std::abort();
        if (result == StreamDecoder::Result::kNeedMore) break;
      }
    }
  }

 private:
  platform::Socket socket_;
  StreamDecoder decoder_;
  bool open_ = true;
};

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(profiler_link_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  Profiler& profiler = TheFuzzedProfiler();
  Viewer viewer;
  if (!viewer.Connect(profiler.ListeningPort())) std::abort();
  ProfilerService(profiler);

  int openScopes = 0;
  size_t position = 0;
  while (position < size) {
    const uint8_t step = data[position++];
    switch (step % 4) {
      case 0: {
        const size_t count = std::min<size_t>(step / 4 + 1, size - position);
        viewer.Send(data + position, count);
        position += count;
        break;
      }
      case 1:
        if ((step & 0x80) != 0 && openScopes > 0) {
          ProfilerScopeEnd(profiler);
          --openScopes;
        } else if (openScopes < kMaxOpenScopes) {
          ProfilerScopeBegin(profiler, kTags[(step / 4) % 4], "fuzz", false);
          ++openScopes;
        }
        ProfilerCounter(profiler, kTags[(step / 16) % 4], static_cast<float>(step), nullptr, false);
        break;
      case 2:
        gNowMs += step;
        break;
      default:
        ProfilerService(profiler);
        viewer.Read();
        break;
    }
  }
  for (; openScopes > 0; --openScopes) ProfilerScopeEnd(profiler);
  ProfilerService(profiler);
  viewer.Read();
  viewer.Close();
  // The profiler notices the viewer left and listens again.
  for (int pass = 0; profiler.ListeningPort() == 0; ++pass) {
    if (pass == 100) std::abort();
    ProfilerService(profiler);
  }
  return 0;
}

}  // namespace profiler_link_fuzz
