/*
 * Stations are fetched through libcurl's multi interface and fed to their listeners. OpenStream
 * makes an easy handle and queues it; ThreadLoop takes it up and drives it, and RadioStreamWrite
 * pushes the arriving bytes into the stream's ring. Update, on the frame side, routes each wave to
 * its listeners and drops idle streams. One lock guards the stream list and both transfer queues,
 * and curl_multi_perform runs under it too. The list holds plain pointers, so a stream has to
 * leave it before it dies.
 */
#include "sound/radio/internet_radio_system.h"

#include <curl/curl.h>

#include <algorithm>

#include "core/clock.h"
#include "core/diagnostics.h"
#include "sound/waves/output_wave.h"
#include "voice/streams/wave_radio_stream.h"

namespace Sound {

namespace {

constexpr const char* kUserAgent = "VornServer-Radio";
constexpr const char* kRemoteProtocols = "https";
constexpr const char* kLocalProtocols = "http,https";

// The reference lives inside the function, so it is built on first use. It is null until Create
// and again after Shutdown.
Ref<InternetRadioSystem2>& Program() {
  static Ref<InternetRadioSystem2> instance;
  return instance;
}

CURLM* Multi(void* multi) {
  return static_cast<CURLM*>(multi);
}

// A station's bytes arrive here while curl_multi_perform runs, with the stream that MakeTransfer
// set as the write data. The return value is what the ring took: 1000 of 1000 bytes lets the
// transfer go on, 600 of 1000 makes libcurl end it with a write error.
size_t RadioStreamWrite(char* data, size_t size, size_t count, void* stream) {
  if (stream == nullptr) return 0;
  const size_t bytes = size * count;
  // The ring takes at most what fits; fewer bytes than offered end the
  // transfer, as does a block too large to count.
  if (bytes > static_cast<size_t>(INT32_MAX)) return 0;
  return static_cast<size_t>(
      static_cast<RadioStream2*>(stream)->Push(data, static_cast<int32_t>(bytes)));
}

}  // namespace

RadioStream2::RadioStream2(InternetRadioSystem2* system, void* transfer, std::string url)
    : OggStreamBuffer(nullptr, std::move(url)), system_(system), transfer_(transfer) {}

// The system's list does not count references, so a dying stream takes itself off it. system_ is
// null when the system went first or when OpenStream gave up on the stream, and then there is no
// list to leave.
RadioStream2::~RadioStream2() {
  if (system_ != nullptr) system_->Forget(*this);
}

void RadioStream2::AddListener(AbstractSubmix* submix) {
  if (submix == nullptr) return;
  // A submix listed twice would put its voice into sends_ twice, so a second request is ignored
  // and one RemoveListener undoes any number of adds.
  if (std::find(listeners_.begin(), listeners_.end(), submix) != listeners_.end()) return;
  listeners_.emplace_back(submix);
}

void RadioStream2::RemoveListener(AbstractSubmix* submix) {
  std::erase_if(listeners_, [submix](const Ref<AbstractSubmix>& held) { return held == submix; });
}

// The first silent call only notes the time, and later ones measure from it. Noted at 10000, the
// stream is kept at 15000, a difference of 5000, and given up at 15001. One audible call with a
// listener clears the note, so the full time starts over.
bool RadioStream2::KeepAlive(bool audible, uint32_t nowMs) {
  if (!listeners_.empty() && audible) {
    idleSinceMs_ = 0;
    return true;
  }
  if (idleSinceMs_ == 0) {
    // A clock reading 0 would look like "in use": step past it.
    idleSinceMs_ = nowMs != 0 ? nowMs : 1;
    return true;
  }
  // Unsigned subtraction gives the right span even when the millisecond counter wraps round
  // between the two readings.
  return nowMs - idleSinceMs_ <= kIdleMs;
}

void RadioStream2::SetWave(AbstractWave* wave) {
  wave_ = wave;
}

InternetRadioSystem2* InternetRadioSystem2::Instance() {
  return Program().Get();
}

// The old system is stopped and released before the new one exists, so two workers of the
// program-wide system do not run at once.
void InternetRadioSystem2::Create(InternetRadioSetup setup) {
  Shutdown();
  Program() = new InternetRadioSystem2(std::move(setup));
  InstallRadioWaveOpener(Program().Get());
}

void InternetRadioSystem2::Shutdown() {
  if (Program().IsNull()) return;
  // The opener goes first, so that remote sound names no longer reach a system that is stopping.
  InstallRadioWaveOpener(nullptr);
  Program()->Stop();
  Program() = nullptr;
}

InternetRadioSystem2::InternetRadioSystem2(InternetRadioSetup setup)
    : setup_(std::move(setup)), policy_(setup_.internetMedia) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  multi_ = curl_multi_init();
  // The multi handle has to exist before the thread starts, because ThreadLoop uses it from its
  // first wait.
  thread_.SetBody([](void* self) { static_cast<InternetRadioSystem2*>(self)->ThreadLoop(); }, this);
  thread_.Create(-1, "InternetRadioSystem2", kThreadStack, 0);
}

// Stop joins the worker first, so from here on nobody else touches the multi handle. Streams that
// outlive the system are marked finished and lose their pointer to it, which keeps their
// destructors from calling back. The easy handles are then freed before the multi handle they were
// added to.
InternetRadioSystem2::~InternetRadioSystem2() {
  Stop();
  // The worker has ended: what it would have applied is done here.
  platform::ScopedLock lock(lock_);
  for (RadioStream2* stream : streams_) {
    stream->alive_.store(false, std::memory_order_release);
    stream->system_ = nullptr;
    if (stream->transfer_ != nullptr) toRemove_.push_back(stream->transfer_);
    stream->transfer_ = nullptr;
  }
  streams_.clear();
  // A transfer still waiting to be added is usually also the transfer_ of a listed stream,
  // collected above. The search keeps it from being queued, and so cleaned up, twice.
  for (void* transfer : toAdd_)
    if (std::find(toRemove_.begin(), toRemove_.end(), transfer) == toRemove_.end())
      toRemove_.push_back(transfer);
  toAdd_.clear();
  for (void* transfer : toRemove_) {
    curl_multi_remove_handle(Multi(multi_), transfer);
    curl_easy_cleanup(transfer);
  }
  toRemove_.clear();
  if (multi_ != nullptr) curl_multi_cleanup(Multi(multi_));
}

void InternetRadioSystem2::Stop() {
  // The flag is set before the wake-up, so a worker roused from its wait already sees it.
  stop_.store(true, std::memory_order_release);
  Wake();
  thread_.Join();
}

void InternetRadioSystem2::Wake() {
  // libcurl allows this call from another thread while curl_multi_poll waits. If no wait is under
  // way, the next one returns at once, so a wake-up is not lost.
  if (multi_ != nullptr) curl_multi_wakeup(Multi(multi_));
}

uint32_t InternetRadioSystem2::NowMs() const {
  if (setup_.nowMs) return setup_.nowMs();
  return static_cast<uint32_t>(GetPerformanceTime(1000.0));
}

size_t InternetRadioSystem2::StreamCount() const {
  platform::ScopedLock lock(lock_);
  return streams_.size();
}

// Builds the easy handle but does not start it; that happens when the worker adds it to the multi
// handle. The stream pointer goes in twice, once for RadioStreamWrite and once as the private
// value by which ReadFinishedLocked finds the stream. Null means that no handle is left to free.
void* InternetRadioSystem2::MakeTransfer(const std::string& url, RadioStream2* stream) {
  CURL* const easy = curl_easy_init();
  if (easy == nullptr) return nullptr;
  // Plain http only to this machine, which the policy has checked.
  const bool local = url.rfind("http://", 0) == 0;
  // The chain stops at the first option libcurl refuses. Redirects may lead to https only, even
  // from a local http address, since the policy judged just the first address. There is no limit
  // on total time, because a station may play for hours; instead a transfer slower than one byte a
  // second for kStallSeconds is ended.
  const bool configured =
      curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText_) == CURLE_OK &&
      curl_easy_setopt(easy, CURLOPT_URL, url.c_str()) == CURLE_OK &&
      curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, local ? kLocalProtocols : kRemoteProtocols) ==
          CURLE_OK &&
      curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, kRemoteProtocols) == CURLE_OK &&
      curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
      curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects) == CURLE_OK &&
      curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
      curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
      curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
      curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs) == CURLE_OK &&
      curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L) == CURLE_OK &&
      curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, kStallSeconds) == CURLE_OK &&
      curl_easy_setopt(easy, CURLOPT_USERAGENT, kUserAgent) == CURLE_OK &&
      curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &RadioStreamWrite) == CURLE_OK &&
      curl_easy_setopt(easy, CURLOPT_WRITEDATA, stream) == CURLE_OK &&
      curl_easy_setopt(easy, CURLOPT_PRIVATE, stream) == CURLE_OK;
  if (!configured) {
    curl_easy_cleanup(easy);
    return nullptr;
  }
  return easy;
}

Ref<RadioStream2> InternetRadioSystem2::OpenStream(const std::string& url) {
  platform::ScopedLock lock(lock_);
  // A listed station is shared before the policy or the stream cap is asked, so joining a running
  // one works even when all kMaxStreams places are taken.
  for (RadioStream2* stream : streams_)
    if (stream->Name() == url) return Ref<RadioStream2>(stream);
  if (!policy_.Allow(url)) return nullptr;
  if (streams_.size() >= kMaxStreams) {
    LstF("Internet radio: %zu stations play already; \"%.200s\" waits", kMaxStreams, url.c_str());
    return nullptr;
  }
  // The stream is made before its transfer, because the transfer's options need its address.
  Ref<RadioStream2> stream(new RadioStream2(this, nullptr, url));
  void* const transfer = MakeTransfer(url, stream.Get());
  if (transfer == nullptr) {
    // With system_ cleared, the destructor that runs on return skips Forget, which would ask for
    // the lock already held here.
    stream->system_ = nullptr;
    stream->alive_.store(false, std::memory_order_release);
    return nullptr;
  }
  stream->transfer_ = transfer;
  streams_.push_back(stream.Get());
  toAdd_.push_back(transfer);
  Wake();
  return stream;
}

bool InternetRadioSystem2::OpenWaveStream(std::string_view url, Ref<WaveStream>& stream) {
  platform::ScopedLock lock(lock_);
  for (RadioStream2* listed : streams_) {
    if (listed->Name() != url) continue;
    // A listed station whose decoder has not opened yet gives false, the same answer as an unknown
    // one, so the caller can ask again later.
    if (!listed->IsOpen()) return false;
    stream = WaveRadioStream::Create(listed);
    return !stream.IsNull();
  }
  return false;
}

// Takes the stream out of use without freeing its handle, which is left to the worker. A stream
// that has already finished has a null transfer_ and only passes through the first two steps, so
// dropping it again does no harm.
void InternetRadioSystem2::DropLocked(RadioStream2& stream) {
  stream.alive_.store(false, std::memory_order_release);
  std::erase(streams_, &stream);
  if (stream.transfer_ == nullptr) return;
  // Not yet added: it never reaches the multi handle.
  const auto queued = std::find(toAdd_.begin(), toAdd_.end(), stream.transfer_);
  if (queued != toAdd_.end()) toAdd_.erase(queued);
  // Even a transfer that was never added goes into this queue, since the easy handle still has to
  // be cleaned up.
  toRemove_.push_back(stream.transfer_);
  stream.transfer_ = nullptr;
  Wake();
}

void InternetRadioSystem2::Forget(RadioStream2& stream) {
  platform::ScopedLock lock(lock_);
  DropLocked(stream);
}

void InternetRadioSystem2::Update(bool audible) {
  const uint32_t now = NowMs();
  platform::ScopedLock lock(lock_);
  // Dropping changes the list: walk a copy.
  const std::vector<RadioStream2*> listed = streams_;
  for (RadioStream2* stream : listed) {
    if (!stream->KeepAlive(audible, now)) {
      DropLocked(*stream);
      continue;
    }
    if (!stream->IsAlive() || stream->wave_.IsNull()) continue;
    // The voices are collected afresh on each call, so listeners that came or went since the last
    // frame count at once. A submix without a source voice is left out.
    stream->sends_.clear();
    for (const Ref<AbstractSubmix>& listener : stream->listeners_)
      if (OutputVoice* const voice = listener->GetSourceVoice()) stream->sends_.push_back(voice);
    // Every wave the sound system makes is an output wave; the routing
    // changes only when the listeners do.
    static_cast<OutputWave*>(stream->wave_.Get())->SetCustomOutputList(stream->sends_);
  }
}

void InternetRadioSystem2::ApplyQueuedLocked() {
  // Removals go first, before curl_multi_perform in the same locked pass, so the write callback is
  // not run for a stream that DropLocked has let go of.
  for (void* transfer : toRemove_) {
    curl_multi_remove_handle(Multi(multi_), transfer);
    curl_easy_cleanup(transfer);
  }
  toRemove_.clear();
  for (void* transfer : toAdd_) curl_multi_add_handle(Multi(multi_), transfer);
  toAdd_.clear();
}

void InternetRadioSystem2::ReadFinishedLocked() {
  int left = 0;
  while (CURLMsg* const message = curl_multi_info_read(Multi(multi_), &left)) {
    if (message->msg != CURLMSG_DONE) continue;
    // The handle is copied out because the message is no longer valid once the transfer leaves the
    // multi handle.
    CURL* const easy = message->easy_handle;
    RadioStream2* stream = nullptr;
    curl_easy_getinfo(easy, CURLINFO_PRIVATE, &stream);
    // The stream is marked finished only if it still owns this transfer. Clearing transfer_ then
    // keeps a later DropLocked from queuing a handle that is freed just below.
    if (stream != nullptr && stream->transfer_ == easy) {
      stream->alive_.store(false, std::memory_order_release);
      std::erase(streams_, stream);
      stream->transfer_ = nullptr;
    }
    curl_multi_remove_handle(Multi(multi_), easy);
    curl_easy_cleanup(easy);
  }
}

void InternetRadioSystem2::ThreadLoop() {
  bool callAgain = false;
  while (!stop_.load(std::memory_order_acquire)) {
    // The wait happens outside the lock, so the main thread can queue work meanwhile. It ends on
    // network activity, on Wake or after kWaitMs, and is skipped when libcurl asked to be called
    // again at once.
    if (!callAgain) curl_multi_poll(Multi(multi_), nullptr, 0, kWaitMs, nullptr);
    if (stop_.load(std::memory_order_acquire)) break;
    platform::ScopedLock lock(lock_);
    ApplyQueuedLocked();
    callAgain = curl_multi_perform(Multi(multi_), &running_) == CURLM_CALL_MULTI_PERFORM;
    // A transfer that has just ended leaves none running: its message is
    // read all the same, so that its stream is marked finished.
    ReadFinishedLocked();
    CountPass();
  }
  // Ended is stored before the last count, so whoever wakes on that count finds the flag set and
  // does not wait for a further pass.
  workerEnded_.store(true, std::memory_order_release);
  CountPass();
}

void InternetRadioSystem2::CountPass() {
  passes_.fetch_add(1, std::memory_order_acq_rel);
  passes_.notify_all();
}

}  // namespace Sound
