#pragma once
// Internet radio: every station asked for is downloaded once, on a worker
// thread of its own, however many radios listen; each download fills an
// Ogg stream buffer that one wave decodes, and that wave is sent into the
// submixes of every radio tuned to it. A stream nobody hears is dropped
// five seconds later; a finished or dropped one is started afresh by the
// next radio that asks.
//
// Only the worker calls the transfer library's multi interface: the main
// thread queues the transfers to add and to remove under the lock and
// wakes the worker, which applies them between its waits. The write
// callback runs on the worker under the lock.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/ref_count.h"
#include "platform/sync.h"
#include "sound/definitions/abstract_submix.h"
#include "sound/definitions/abstract_wave.h"
#include "sound/radio/radio_url_policy.h"
#include "src/system/engine_thread.h"
#include "voice/streams/ogg_stream_buffer.h"
#include "voice/streams/radio_wave_opener.h"

namespace Sound {

class InternetRadioSystem2;
class OutputVoice;

class InternetRadioSystem : public RefCount {
 public:
  virtual size_t GetMemoryUsed() const { return 0; }
  // A wave stream of a listed station whose decoder has opened.
  virtual bool OpenWaveStream(std::string_view url, Ref<WaveStream>& stream) = 0;
};

class RadioStream2 final : public OggStreamBuffer {
 public:
  static constexpr uint32_t kIdleMs = 5000;

  // Listed once each, with a reference.
  void AddListener(AbstractSubmix* submix);
  void RemoveListener(AbstractSubmix* submix);
  // False once nobody has heard it for kIdleMs (or sound was not audible
  // that long).
  bool KeepAlive(bool audible, uint32_t nowMs);
  // The wave that plays the stream (its user sets it).
  void SetWave(AbstractWave* wave);
  // True while its transfer runs.
  bool IsAlive() const { return alive_.load(std::memory_order_acquire); }
  const std::vector<OutputVoice*>& Sends() const { return sends_; }
  size_t ListenerCount() const { return listeners_.size(); }

 private:
  friend class InternetRadioSystem2;

  RadioStream2(InternetRadioSystem2* system, void* transfer, std::string url);
  ~RadioStream2() override;

  // Null once the system has gone.
  InternetRadioSystem2* system_;
  // The transfer's handle while it is listed.
  void* transfer_;
  uint32_t idleSinceMs_ = 0;
  Ref<AbstractWave> wave_;
  std::vector<OutputVoice*> sends_;
  std::vector<Ref<AbstractSubmix>> listeners_;
  std::atomic<bool> alive_{true};
};

struct InternetRadioSetup {
  // The server configuration's "internetMedia".
  bool internetMedia = false;
  // Milliseconds of the radio's idle clock. Empty: the program's timer.
  std::function<uint32_t()> nowMs;
};

class InternetRadioSystem2 final : public InternetRadioSystem, public RadioWaveOpener {
 public:
  static constexpr uint32_t kThreadStack = 0x8000;
  static constexpr size_t kMaxStreams = 8;
  static constexpr int32_t kWaitMs = 100;
  static constexpr long kConnectTimeoutMs = 10000;
  static constexpr long kStallSeconds = 30;
  static constexpr long kMaxRedirects = 3;

  // The program-wide system: made (replacing one before) and installed as
  // the remote sound names' opener; Shutdown stops it and lets it go.
  static void Create(InternetRadioSetup setup = {});
  static void Shutdown();
  // Null before Create and after Shutdown.
  static InternetRadioSystem2* Instance();

  explicit InternetRadioSystem2(InternetRadioSetup setup);
  ~InternetRadioSystem2() override;

  // The stream of the station (the name compared exactly), started when
  // not yet downloading; null when refused, at the stream cap, or when the
  // transfer cannot be made. The caller holds its own reference.
  Ref<RadioStream2> OpenStream(const std::string& url);
  bool OpenWaveStream(std::string_view url, Ref<WaveStream>& stream) override;
  // Once a frame: drops the streams past their idle time and sends each
  // live stream's wave into its listeners' submixes.
  void Update(bool audible);
  // Sets the stop flag and waits for the worker.
  void Stop();

  size_t StreamCount() const;
  bool InternetMedia() const { return policy_.InternetMedia(); }
  bool IsRunning() const { return !thread_.HasThreadEnded(); }
  // The worker's passes, for those that wait on what it does: each pass
  // (at least one every kWaitMs while it runs) and its end move the count.
  // WaitForPass returns true once the count differs from `seen`, false
  // at once when the worker has ended.
  uint32_t Passes() const { return passes_.load(std::memory_order_acquire); }
  bool WaitForPass(uint32_t seen) const {
    if (workerEnded_.load(std::memory_order_acquire)) return false;
    passes_.wait(seen, std::memory_order_acquire);
    return true;
  }

 private:
  friend class RadioStream2;

  void CountPass();

  void ThreadLoop();
  // Worker side, under the lock.
  void ApplyQueuedLocked();
  void ReadFinishedLocked();
  // Main side, under the lock: the stream leaves the list and its
  // transfer is queued for removal.
  void DropLocked(RadioStream2& stream);
  void Forget(RadioStream2& stream);
  void* MakeTransfer(const std::string& url, RadioStream2* stream);
  uint32_t NowMs() const;
  void Wake();

  InternetRadioSetup setup_;
  RadioUrlPolicy policy_;
  mutable platform::CriticalSection lock_;
  std::vector<RadioStream2*> streams_;
  // Transfers the worker adds to and removes from the multi handle next.
  std::vector<void*> toAdd_;
  std::vector<void*> toRemove_;
  std::atomic<bool> stop_{false};
  std::atomic<uint32_t> passes_{0};
  // Set before the worker's last pass is counted.
  std::atomic<bool> workerEnded_{false};
  char errorText_[256] = {};
  int running_ = 0;
  void* multi_ = nullptr;
  zrn::CThread thread_;
};

}  // namespace Sound
