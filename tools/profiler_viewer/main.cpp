// A command-line viewer for the server's profiler link: connects, switches
// recording on, prints the frames it receives and exits after a number of
// frames or when nothing arrives in time.

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "core/profiler/profiler_wire.h"
#include "tools/profiler_viewer/frame_printer.h"
#include "tools/profiler_viewer/viewer_client.h"

namespace {

// The defaults hold for options not given. The numbers are long to suit strtol; the limits in
// ParseOptions make the casts in main lossless.
struct Options {
  std::string address = "127.0.0.1";
  long port = profiler_wire::kDefaultBasePort + 1;
  long frames = 10;
  long timeoutMs = 5000;
  bool record = true;
};

void Usage() {
  std::cerr << "usage: profiler_viewer [--address A] [--port P] [--frames N] [--timeout-ms T] [--no-record]\n";
}

// strtol stops at the first character it cannot use, so "12x" fails the end test and an empty text
// leaves end at text. A number too big for long saturates and then falls outside the limits used
// here. value is overwritten even when the result is false.
bool ParseNumber(const char* text, long minimum, long maximum, long& value) {
  char* end = nullptr;
  value = std::strtol(text, &end, 10);
  return end != text && *end == '\0' && value >= minimum && value <= maximum;
}

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--no-record") {
      options.record = false;
      continue;
    }
    // --no-record is handled above and may come last; from here on an option takes the next
    // argument as its value.
    if (i + 1 >= argc) return false;
    const char* value = argv[++i];
    if (option == "--address") {
      options.address = value;
    } else if (option == "--port") {
      if (!ParseNumber(value, 1, 65535, options.port)) return false;
    } else if (option == "--frames") {
      // Zero is allowed and makes main skip its read loop.
      if (!ParseNumber(value, 0, 1000000, options.frames)) return false;
    } else if (option == "--timeout-ms") {
      if (!ParseNumber(value, 1, 3600000, options.timeoutMs)) return false;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    Usage();
    return 2;
  }
  profiler_viewer::ViewerClient client;
  const auto timeout = static_cast<uint32_t>(options.timeoutMs);
  if (!client.Connect(options.address, static_cast<uint16_t>(options.port), timeout)) {
    std::cerr << "cannot connect to " << options.address << ":" << options.port << "\n";
    return 1;
  }
  if (options.record && !client.SendMode(profiler_wire::kModeRecordingOn)) {
    std::cerr << "cannot send the recording command\n";
    return 1;
  }
  uint64_t frequency = 0;
  long frames = 0;
  // Only frames count towards the limit. The timeout starts afresh for each message, so heartbeats
  // alone keep the loop running.
  while (frames < options.frames) {
    profiler_viewer::Message message;
    switch (client.Next(message, timeout)) {
      case profiler_viewer::ViewerClient::Read::kMessage:
        break;
      case profiler_viewer::ViewerClient::Read::kTimeout:
        std::cerr << "no data within " << options.timeoutMs << " ms\n";
        return 1;
      case profiler_viewer::ViewerClient::Read::kClosed:
        std::cerr << "the server closed the link\n";
        return 1;
      case profiler_viewer::ViewerClient::Read::kError:
        std::cerr << "bad data: " << client.LastError() << "\n";
        return 1;
    }
    // The frequency has to outlive its message: later frames need it to turn ticks into
    // microseconds.
    if (message.kind == profiler_viewer::Message::Kind::kGreeting) frequency = message.frequency;
    if (message.kind == profiler_viewer::Message::Kind::kFrame) ++frames;
    profiler_viewer::PrintMessage(std::cout, message, frequency);
    std::cout.flush();
  }
  // Undoes the recording command sent above. The frames are already printed, so the result does
  // not change the exit code.
  if (options.record) client.SendMode(profiler_wire::kModeRecordingOff);
  return 0;
}
