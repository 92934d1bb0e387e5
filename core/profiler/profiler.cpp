/*
 * Collects timed scopes per thread and streams them to a viewer, at most one frame for each
 * service pass. Scope calls reach the calling thread's record through a thread-local binding and
 * change it under that record's spin lock. ProfilerService accepts a viewer, applies its commands,
 * and then queues a frame or drops it. Nothing is recorded until the profiler is enabled and
 * recording is switched on. Where locks nest, tableLock comes first, then a record's lock or the
 * counters' lock. Scope times are 32-bit tick offsets from frameStart, which moves whenever a
 * frame is queued or dropped.
 */
#include "core/profiler/profiler.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <strings.h>

#include "core/clock.h"
#include "core/diagnostics.h"
#include "core/profiler/profiler_counters.h"
#include "core/profiler/profiler_wire.h"
#include "core/profiler/scope_tree.h"
#include "core/profiler/text_bank.h"
#include "core/profiler/viewer_link.h"
#include "core/profiler/wire_writer.h"
#include "platform/cpu.h"
#include "platform/process.h"
#include "platform/thread.h"

namespace {

constexpr size_t kMaxThreads = 512;
constexpr uint32_t kHeartbeatAfterMs = 1000;

// Ids start at 1, so the 0 in a fresh ThreadBinding matches no profiler.
std::atomic<uint64_t> gNextProfilerId{1};

// The calling thread's record in the profiler it last used. A record is freed
// only by its own thread (ProfilerThreadExit) or with its profiler, whose id
// is never reused, so a matching binding always points at a live record.
struct ThreadBinding {
  uint64_t profilerId = 0;
  ThreadRecord* record = nullptr;
};
thread_local ThreadBinding tBinding;

// Keeps the low 32 bits as a signed number, so an offset slightly before the frame's start comes
// out as a small negative value.
int32_t Low32(int64_t ticks) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(ticks))); }

}  // namespace

uint32_t ProfilerHost::ClockMs() const { return static_cast<uint32_t>(static_cast<uint64_t>(GetPerformanceTime(1000.0))); }

struct Profiler::State {
  explicit State(ProfilerSettings settingsIn)
      : settings(std::move(settingsIn)),
        id(gNextProfilerId.fetch_add(1)),
        link(settings.listenAddress, settings.basePort) {
    static const ProfilerHost programHost;
    if (settings.host == nullptr) settings.host = &programHost;
    frequency = PerformanceFrequency();
    frameStart.store(ReadPerformanceCounter());
    lastServiceMs = settings.host->ClockMs();
  }

  ThreadRecord* BoundRecord();
  ThreadRecord* RegisterCallingThread();
  void ClearAllSent();
  void QueueShortMessage(uint32_t kind, uint32_t value);
  void QueueFrame();
  void DropFrame();
  bool Flush();
  void LoseViewer();

  // Must stay declared before link: members are initialised in declaration order, and link's
  // constructor reads the address and the port from here.
  ProfilerSettings settings;
  const uint64_t id;

  // Guards threads, removed and the sentIndex of the records. A thread holding a record's lock
  // must not take this one, since the service takes them in the opposite order.
  SharedSpinLock tableLock;
  std::vector<std::unique_ptr<ThreadRecord>> threads;  // table order
  std::vector<int32_t> removed;                        // sent indices, descending

  ProfilerCounters counters;
  TextBank texts;

  std::atomic<bool> enabled{false};
  std::atomic<bool> recording{false};
  std::atomic<bool> notify{false};
  int64_t frequency = 0;
  std::atomic<int64_t> frameStart{0};
  // This and idleMs are plain integers changed by ProfilerService, so two service passes must not
  // overlap.
  uint32_t lastServiceMs = 0;
  uint32_t idleMs = 0;

  ViewerLink link;

  mutable std::mutex filterMutex;
  std::vector<std::string> filters;
};

Profiler::State& ProfilerStateOf(Profiler& profiler) { return *profiler.state_; }

Profiler::Profiler(ProfilerSettings settings) : state_(std::make_unique<State>(std::move(settings))) {}
// An enabled profiler takes its share out of the global count, so that scopes stop calling in once
// no other is enabled.
Profiler::~Profiler() {
  if (state_->enabled.load()) profiler_detail::gEnabledProfilers.fetch_sub(1);
}

namespace profiler_detail {
std::atomic<int> gEnabledProfilers{0};
}  // namespace profiler_detail

namespace {

// Counts the profilers that are enabled, so that scopes skip the call while
// none is.
void StoreEnabled(std::atomic<bool>& flag, bool enabled) {
  // The exchange returns the old value, so the count moves only on a real change: enabling twice
  // adds 1 once.
  if (flag.exchange(enabled) != enabled) profiler_detail::gEnabledProfilers.fetch_add(enabled ? 1 : -1);
}

}  // namespace

void Profiler::SetEnabled(bool enabled) { StoreEnabled(state_->enabled, enabled); }
bool Profiler::Enabled() const { return state_->enabled.load(); }
bool Profiler::Recording() const { return state_->recording.load(); }
uint16_t Profiler::ListeningPort() const { return state_->link.ListeningPort(); }

std::vector<std::string> Profiler::Filters() const {
  std::lock_guard lock(state_->filterMutex);
  return state_->filters;
}

// Options match without regard to case, and the last address given wins. An address option with
// nothing after the equals sign is ignored and leaves the default in place.
ProfilerSettings ProfilerSettingsFrom(const std::vector<std::string>& arguments) {
  static constexpr std::string_view kAddress = "-profilerAddress=";
  ProfilerSettings settings;
  for (const std::string& argument : arguments) {
    if (strcasecmp(argument.c_str(), "-profiler") == 0) {
      settings.listenAllowed = true;
    } else if (argument.size() > kAddress.size() &&
               strncasecmp(argument.c_str(), kAddress.data(), kAddress.size()) == 0) {
      settings.listenAddress = argument.substr(kAddress.size());
    }
  }
  return settings;
}

Profiler& TheProfiler() {
  static Profiler profiler(ProfilerSettingsFrom(platform::CommandLineArguments()));
  return profiler;
}

// Thread records.

ThreadRecord* Profiler::State::BoundRecord() {
  // The usual case takes no lock, because the binding belongs to the calling thread alone.
  if (tBinding.profilerId == id) return tBinding.record;
  // The thread last used another profiler: look for its record here.
  const platform::ThreadId self = platform::CurrentThreadId();
  SharedSpinGuard shared(tableLock);
  for (const auto& record : threads) {
    if (record->threadId == self) {
      tBinding = {id, record.get()};
      return record.get();
    }
  }
  // A miss is not remembered: a thread without a record searches the table again on its next call.
  return nullptr;
}

ThreadRecord* Profiler::State::RegisterCallingThread() {
  if (ThreadRecord* record = BoundRecord()) return record;
  const platform::ThreadId self = platform::CurrentThreadId();
  // Built before the lock is taken, so that the allocation and the name lookup do not keep other
  // threads spinning. The table needs no second search under the lock, since a thread registers
  // only itself.
  auto record = std::make_unique<ThreadRecord>(self, platform::ThreadName(self).value_or("UnknownThread"),
                                               recording.load());
  ExclusiveSpinGuard exclusive(tableLock);
  // A full table leaves the thread unregistered; it is tried again next time.
  if (threads.size() >= kMaxThreads) return nullptr;
  threads.push_back(std::move(record));
  tBinding = {id, threads.back().get()};
  return tBinding.record;
}

void ProfilerScopeBegin(Profiler& profiler, const char* tag, const char* description, bool intern) {
  Profiler::State& state = ProfilerStateOf(profiler);
  if (!state.enabled.load(std::memory_order_relaxed)) return;
  ThreadRecord* const record = state.RegisterCallingThread();
  if (record == nullptr) return;
  // A record joins a recording at the start of a scope, because ProfilerScopeEnd ignores records
  // whose flag is off. While the flag is on, state.recording is not consulted here, so scopes
  // nested in a running one keep their begin and end paired when recording is switched off.
  if (!record->recording) {
    if (!state.recording.load()) return;
    record->recording = true;
  }
  // Scopes are matched by address, so text in a reused buffer has to be interned. This is done
  // before the record is locked.
  if (intern) {
    tag = state.texts.Intern(tag);
    description = state.texts.Intern(description);
  } else if (tag == nullptr) {
    tag = "";
  }
  // With the counter at 10500 and frameStart at 10000 the scope starts at 500.
  const int32_t start = Low32(ReadPerformanceCounter() - state.frameStart.load(std::memory_order_relaxed));
  const int32_t processor = platform::CurrentProcessorNumber();
  ExclusiveSpinGuard guard(record->lock);
  record->BeginScope(tag, description, start, processor);
}

void ProfilerScopeEnd(Profiler& profiler) {
  Profiler::State& state = ProfilerStateOf(profiler);
  if (!state.enabled.load(std::memory_order_relaxed)) return;
  // Looks up without registering: an end must not create a record for a thread that has begun
  // nothing here.
  ThreadRecord* const record = state.BoundRecord();
  if (record == nullptr || !record->recording) return;
  // Read before locking, so that waiting for the service to release the record is not charged to
  // the scope. frameStart is loaded later; if it moved from 1000 to 1200 meanwhile, a counter of
  // 1150 gives -50.
  const int64_t counter = ReadPerformanceCounter();
  ExclusiveSpinGuard guard(record->lock);
  record->EndScope(Low32(counter - state.frameStart.load(std::memory_order_relaxed)), state.recording.load());
}

void ProfilerPinScope(Profiler& profiler) {
  Profiler::State& state = ProfilerStateOf(profiler);
  if (!state.enabled.load()) return;
  if (ThreadRecord* const record = state.BoundRecord()) {
    ExclusiveSpinGuard guard(record->lock);
    record->Pin();
  }
}

void ProfilerUnpinScope(Profiler& profiler) {
  Profiler::State& state = ProfilerStateOf(profiler);
  if (!state.enabled.load()) return;
  if (ThreadRecord* const record = state.BoundRecord()) {
    ExclusiveSpinGuard guard(record->lock);
    record->Unpin();
  }
}

void ProfilerCounter(Profiler& profiler, const char* name, float value, const char* parentName, bool intern) {
  Profiler::State& state = ProfilerStateOf(profiler);
  // A counter has no matching end to wait for, so the global flag decides alone, without the
  // per-record flag that scopes use.
  if (!state.enabled.load(std::memory_order_relaxed) || !state.recording.load(std::memory_order_relaxed)) return;
  if (intern) {
    name = state.texts.Intern(name);
    // A null parent stays null, because it means top level; a null name is replaced by an empty
    // one.
    if (parentName != nullptr) parentName = state.texts.Intern(parentName);
  } else if (name == nullptr) {
    name = "";
  }
  state.counters.Set(name, value, parentName);
}

void ProfilerThreadExit(Profiler& profiler) {
  Profiler::State& state = ProfilerStateOf(profiler);
  ThreadRecord* const record = state.BoundRecord();
  if (record == nullptr) return;
  // Declared outside the block, so that the record is destroyed after tableLock has been released.
  std::unique_ptr<ThreadRecord> leaving;
  {
    ExclusiveSpinGuard exclusive(state.tableLock);
    const auto found = std::find_if(state.threads.begin(), state.threads.end(),
                                    [record](const auto& entry) { return entry.get() == record; });
    if (found == state.threads.end()) return;
    // Only a record that was part of a queued frame has an index to report. Descending order lets
    // a reader erase entries one by one: with 5 and 2 gone, erasing 5 first leaves 2 where it was.
    if (record->sentIndex >= 0) {
      state.removed.push_back(record->sentIndex);
      std::sort(state.removed.begin(), state.removed.end(), std::greater<>());
    }
    leaving = std::move(*found);
    state.threads.erase(found);
  }
  // The profiler's id still matches, so a binding left in place would lead the next scope on this
  // thread to a freed record. Cleared, it makes that scope register again.
  tBinding = {};
}

void ProfilerSetFilter(Profiler& profiler, const char* text) {
  Profiler::State& state = ProfilerStateOf(profiler);
  std::vector<std::string> names;
  const std::string all = text != nullptr ? text : "";
  size_t start = 0;
  // The <= keeps the empty name after a trailing comma: "a, b," gives "a", "b" and "". Null or
  // empty text gives no names and so clears the list.
  while (!all.empty() && start <= all.size()) {
    size_t end = all.find(',', start);
    if (end == std::string::npos) end = all.size();
    // Trims spaces and control characters from both ends. Comparing as unsigned char keeps bytes
    // above 127, which could otherwise be negative and be cut off.
    size_t first = start;
    size_t last = end;
    while (first < last && static_cast<unsigned char>(all[first]) <= 32) ++first;
    while (last > first && static_cast<unsigned char>(all[last - 1]) <= 32) --last;
    names.push_back(all.substr(first, last - first));
    start = end + 1;
  }
  std::lock_guard lock(state.filterMutex);
  state.filters = std::move(names);
}

// Recording and the viewer link.

void Profiler::State::ClearAllSent() {
  {
    // Held for the whole walk, so that no thread can register or free its record while the loop
    // runs.
    ExclusiveSpinGuard exclusive(tableLock);
    for (const auto& record : threads) {
      ExclusiveSpinGuard guard(record->lock);
      record->ClearSent();
    }
  }
  counters.ClearSent();
}

void ProfilerSetRecording(Profiler& profiler, bool on) {
  Profiler::State& state = ProfilerStateOf(profiler);
  state.recording.store(on);
  state.ClearAllSent();
  // The viewer hears of the change from the next idle service pass. Setting the same value again
  // still repeats the names and the state message.
  state.notify.store(true);
}

namespace {

bool IsLoopbackAddress(const std::string& address) {
  // Compares text and resolves nothing, so another host name for the local machine still gets the
  // warning.
  return address.rfind("127.", 0) == 0 || address == "::1" || strcasecmp(address.c_str(), "localhost") == 0;
}

}  // namespace

bool ProfilerStartListening(Profiler& profiler, int portChoice) {
  Profiler::State& state = ProfilerStateOf(profiler);
  if (!state.settings.listenAllowed) return false;
  if (!state.link.Listen(portChoice)) {
    // Asked for on the command line, its absence must not pass unnoticed.
    LstF("Warning: the profiler cannot listen on %s port %d (taken or not an address of this "
         "machine); the server runs without it.",
         state.link.Address().c_str(), state.link.PortFor(portChoice));
    return false;
  }
  // A listener that nobody services would take viewers and never answer.
  StoreEnabled(state.enabled, true);
  if (!IsLoopbackAddress(state.settings.listenAddress)) {
    LstF("Warning: the profiler listens on %s port %u, which other machines can reach; "
         "it sends what the server does to whoever connects.",
         state.settings.listenAddress.c_str(), static_cast<unsigned>(state.link.ListeningPort()));
  }
  return true;
}

// Only appends to the link's output; the bytes leave when Flush runs.
void Profiler::State::QueueShortMessage(uint32_t kind, uint32_t value) {
  WireWriter writer(link.Output());
  writer.U32(profiler_wire::kShortMessageLength);
  writer.U32(profiler_wire::kWireVersion);
  writer.U32(kind);
  writer.U32(value);
}

void Profiler::State::QueueFrame() {
  WireWriter writer(link.Output());
  const size_t lengthAt = writer.Position();
  // Holds the place of the length, which is patched in at the end and counts its own four bytes: a
  // record from position 16 to 116 has length 100.
  writer.U32(0);
  writer.U32(profiler_wire::kWireVersion);
  writer.U32(profiler_wire::kMessageFrame);
  writer.U8(settings.host->AppActive() ? 1 : 0);

  ExclusiveSpinGuard exclusive(tableLock);
  writer.U32(static_cast<uint32_t>(removed.size()));
  // These indices refer to the table of the previous frame, so they go out before the loop below
  // renumbers the records. If thread 1 of four has left, 1 is listed here and the old thread 2
  // becomes 1.
  for (const int32_t index : removed) writer.I32(index);
  removed.clear();

  const int64_t now = ReadPerformanceCounter();
  const uint32_t frameLength = static_cast<uint32_t>(Low32(now - frameStart.load()));
  // The same reading ends this frame and starts the next, so no ticks fall between them.
  frameStart.store(now);
  writer.U32(frameLength);

  writer.U32(static_cast<uint32_t>(threads.size()));
  for (size_t index = 0; index < threads.size(); ++index) {
    ThreadRecord& record = *threads[index];
    record.sentIndex = static_cast<int32_t>(index);
    ExclusiveSpinGuard guard(record.lock);
    record.WriteFrame(writer, frameLength);
  }
  counters.Write(writer);
  writer.Patch32(lengthAt, static_cast<uint32_t>(writer.Position() - lengthAt));
}

void Profiler::State::DropFrame() {
  const int32_t processor = platform::CurrentProcessorNumber();
  ExclusiveSpinGuard exclusive(tableLock);
  // Moves the origin as a sent frame would. The removed list and the sent indices stay untouched,
  // so departures are reported with the next frame that is queued.
  frameStart.store(ReadPerformanceCounter());
  for (const auto& record : threads) {
    ExclusiveSpinGuard guard(record->lock);
    record->DropSamples(processor);
  }
}

void Profiler::State::LoseViewer() {
  link.Reopen();
  // A new viewer knows no names yet.
  ClearAllSent();
}

// Sends queued output; true when all of it went out.
bool Profiler::State::Flush() {
  switch (link.SendQueued()) {
    case ViewerLink::Flush::kAllSent:
      return true;
    case ViewerLink::Flush::kPending:
      return false;
    case ViewerLink::Flush::kLost:
      LoseViewer();
      return false;
  }
  return false;
}

ProfilerFrame ProfilerService(Profiler& profiler) {
  Profiler::State& state = ProfilerStateOf(profiler);
  if (!state.enabled.load()) return ProfilerFrame::kNotRecorded;
  const uint32_t now = state.settings.host->ClockMs();
  // Unsigned subtraction stays right when the 32-bit clock wraps: 5 - 0xFFFFFFFB is 10.
  const uint32_t elapsed = now - state.lastServiceMs;
  state.lastServiceMs = now;

  if (state.link.AcceptWaiting()) {
    WireWriter greeting(state.link.Output());
    // The tick frequency comes first, as the frames that follow carry times in ticks.
    greeting.U64(static_cast<uint64_t>(state.frequency));
    // The greeting's state message tells the state: no second one is due.
    state.notify.store(false);
    state.QueueShortMessage(profiler_wire::kMessageState, state.recording.load()
                                                               ? profiler_wire::kStateRecording
                                                               : profiler_wire::kStateNotRecording);
  }

  // Stays false without a viewer, so a recording with nobody connected drops its frames.
  bool idle = false;
  if (state.link.Connected()) {
    std::vector<uint32_t> modes;
    const ViewerLink::Input input = state.link.ReceiveCommands(modes);
    if (input == ViewerLink::Input::kLost) {
      state.LoseViewer();
    } else {
      // Commands apply in list order, so on followed by off ends off. The pass that switches
      // recording on is not idle and drops its own frame; a later idle pass sends the state
      // message ahead of the first frame.
      for (const uint32_t mode : modes) {
        if (mode == profiler_wire::kModeRecordingOn) ProfilerSetRecording(profiler, true);
        if (mode == profiler_wire::kModeRecordingOff) ProfilerSetRecording(profiler, false);
      }
      // A pass that took commands is not idle; queued output goes out anyway.
      const bool allSent = state.Flush();
      idle = allSent && input == ViewerLink::Input::kNothing;
    }
  }

  if (idle && state.notify.load()) {
    // Cleared before the recording flag is read. A change made in between sets notify again and
    // costs at most a repeated message; in the opposite order it could be lost.
    state.notify.store(false);
    state.QueueShortMessage(profiler_wire::kMessageState, state.recording.load()
                                                               ? profiler_wire::kStateRecording
                                                               : profiler_wire::kStateNotRecording);
    idle = state.Flush();
  }

  // Time adds up in busy passes too, and sending a frame does not reset it. With idle passes 400
  // ms apart the third reaches 1200 and sends the heartbeat.
  state.idleMs += elapsed;
  if (idle && state.idleMs > kHeartbeatAfterMs) {
    state.idleMs = 0;
    state.QueueShortMessage(profiler_wire::kMessageHeartbeat, 0);
    idle = state.Flush();
  }

  if (!state.recording.load()) return ProfilerFrame::kNotRecorded;
  if (!idle) {
    // The viewer cannot take more now: drop the frame rather than queue it.
    state.DropFrame();
    return ProfilerFrame::kDropped;
  }
  // Reached only when all earlier output has gone, so frames do not pile up behind a slow viewer.
  state.QueueFrame();
  // The result is not needed: what remains of the frame is sent by later passes, so kSent means
  // queued rather than delivered.
  state.Flush();
  return ProfilerFrame::kSent;
}
