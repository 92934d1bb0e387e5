#pragma once
// The profiler: per-thread trees of timed scopes, named float counters, and
// the link that streams one frame record per serviced frame to a remote
// viewer over TCP. Nothing is written to disk.
//
// Scopes are matched by the address of their tag, not its text: pass
// literals, or ask for the text to be interned.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// What the profiler reads from the program around it. The base object reads
// the program clock and reports the application as not active.
class ProfilerHost {
 public:
  virtual ~ProfilerHost() = default;
  // Milliseconds for the service's heartbeat timing.
  virtual uint32_t ClockMs() const;
  // The application's active flag sent in every frame record.
  virtual bool AppActive() const { return false; }
};

struct ProfilerSettings {
  // The viewer link listens only when the command line asks for it.
  bool listenAllowed = false;
  std::string listenAddress = "127.0.0.1";
  // The link listens on basePort + port choice; 0 lets the system pick.
  int basePort = 36521;
  // Outlives the profiler; null: the base object.
  const ProfilerHost* host = nullptr;
};

// Settings from the command line: "-profiler" allows the viewer link,
// "-profilerAddress=<IPv4>" chooses the address it listens on.
ProfilerSettings ProfilerSettingsFrom(const std::vector<std::string>& arguments);

// What one service pass did with the frame.
enum class ProfilerFrame { kNotRecorded, kSent, kDropped };

class Profiler {
 public:
  explicit Profiler(ProfilerSettings settings = {});
  ~Profiler();
  Profiler(const Profiler&) = delete;
  Profiler& operator=(const Profiler&) = delete;

  void SetEnabled(bool enabled);
  bool Enabled() const;
  bool Recording() const;
  // The port the link listens on now, 0 when it does not listen.
  uint16_t ListeningPort() const;
  // The filter names last set by ProfilerSetFilter.
  std::vector<std::string> Filters() const;

  struct State;

 private:
  friend State& ProfilerStateOf(Profiler& profiler);
  std::unique_ptr<State> state_;
};

// The program's profiler, with settings from the process command line.
Profiler& TheProfiler();

void ProfilerScopeBegin(Profiler& profiler, const char* tag, const char* description, bool intern);
void ProfilerScopeEnd(Profiler& profiler);
void ProfilerCounter(Profiler& profiler, const char* name, float value, const char* parentName, bool intern);
void ProfilerPinScope(Profiler& profiler);
void ProfilerUnpinScope(Profiler& profiler);
void ProfilerSetRecording(Profiler& profiler, bool on);
// Opens the listening socket on the base port plus the choice (0 or 1) and
// enables the profiler, so that the service answers a viewer; false when the
// link is not allowed or the socket cannot be opened. An address other than
// loopback gets a warning line in the report log.
bool ProfilerStartListening(Profiler& profiler, int portChoice);
ProfilerFrame ProfilerService(Profiler& profiler);
// Removes the calling thread's record; called as a thread ends.
void ProfilerThreadExit(Profiler& profiler);
void ProfilerSetFilter(Profiler& profiler, const char* text);

namespace profiler_detail {
// The profilers enabled now: while none is, a scope costs one load.
extern std::atomic<int> gEnabledProfilers;
}  // namespace profiler_detail

// Opens a scope for its lifetime. Tag and description must outlive the
// profiler's use of them (literals). A scope opened while no profiler is
// enabled is not recorded, and not closed either.
class ProfilerScope {
 public:
  ProfilerScope(const char* tag, const char* description)
      : profiler_(AnyEnabled() ? &TheProfiler() : nullptr) {
    if (profiler_ != nullptr) ProfilerScopeBegin(*profiler_, tag, description, false);
  }
  ProfilerScope(const char* tag, const char* description, Profiler& profiler)
      : profiler_(AnyEnabled() ? &profiler : nullptr) {
    if (profiler_ != nullptr) ProfilerScopeBegin(*profiler_, tag, description, false);
  }
  ~ProfilerScope() {
    if (profiler_ != nullptr) ProfilerScopeEnd(*profiler_);
  }
  ProfilerScope(const ProfilerScope&) = delete;
  ProfilerScope& operator=(const ProfilerScope&) = delete;

 private:
  static bool AnyEnabled() {
    return profiler_detail::gEnabledProfilers.load(std::memory_order_relaxed) != 0;
  }

  Profiler* profiler_;
};
