/*
 * Cuts the bytes of the video input into Ogg pages, hands them to their streams by serial number
 * and decodes the packets with libtheora and libvorbis. Open does this setup on the caller's
 * thread and leaves a second thread waiting. Once released, that thread runs Play for each pass,
 * with Restart in between, and ends with Close. Play decodes sound ahead of the picture and takes
 * the next picture packet when the clock has caught up. The stream, sound and input state has no
 * lock, so the thread must be joined before another thread resets it.
 */
#include "textures/video/ogg_decoder.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "core/clock.h"
#include "core/diagnostics.h"
#include "core/profiler/profiler.h"

namespace {

// libtheora's and libvorbis' frames need far more than a few KiB.
constexpr uint32_t kThreadStack = 256 * 1024;
// Pending samples above this are written out before the next packet.
constexpr int32_t kWriteAbove = 63535;

uint8_t Clamp(int32_t value) {
  return static_cast<uint8_t>(std::clamp(value, 0, 255));
}

// The bounds keep a waiting loop from spinning below 1 ms and from missing a stop request for more
// than about 100 ms.
void SleepMs(double ms) {
  std::this_thread::sleep_for(
      std::chrono::microseconds(static_cast<int64_t>(std::clamp(ms, 1.0, 100.0) * 1000.0)));
}

}  // namespace

void YCbCrToRgba(const VideoPlane (&planes)[3], int32_t width, int32_t height, uint8_t* rgba) {
  const int32_t rows = std::min(planes[0].height, height);
  // Rounded up for odd widths: 5 pixels give 3 pairs, and the bound on x keeps the last pair from
  // writing a sixth pixel.
  const int32_t pairs = (std::min(planes[0].width, width) + 1) / 2;
  for (int32_t y = 0; y < rows; ++y) {
    const uint8_t* luma = planes[0].data + static_cast<ptrdiff_t>(y) * planes[0].stride;
    const uint8_t* c1 = planes[1].data + static_cast<ptrdiff_t>(y / 2) * planes[1].stride;
    const uint8_t* c2 = planes[2].data + static_cast<ptrdiff_t>(y / 2) * planes[2].stride;
    uint8_t* out = rgba + static_cast<ptrdiff_t>(y) * width * 4;
    for (int32_t k = 0; k < pairs; ++k) {
      const int32_t u = c1[k];
      const int32_t v = c2[k];
      // Fixed point with 8 fraction bits. With both chroma samples at 128 all three sums are -4640
      // >> 8 = -19, so grey stays grey: luma 16 gives 18 - 19, clamped to 0, and luma 235 gives
      // 273 - 19 = 254.
      const int32_t first = (409 * u - 56992) >> 8;
      const int32_t second = (34784 - 208 * u - 100 * v) >> 8;
      const int32_t third = (516 * v - 70688) >> 8;
      for (int32_t x = 2 * k; x < std::min(2 * k + 2, width); ++x) {
        const int32_t l = (298 * luma[x]) >> 8;
        out[4 * x] = Clamp(l + first);
        out[4 * x + 1] = Clamp(l + second);
        out[4 * x + 2] = Clamp(l + third);
        out[4 * x + 3] = 255;
      }
    }
  }
}

int16_t VorbisSampleToPcm(float sample) {
  const double scaled = std::floor(static_cast<double>(sample) * 32767.0 + 0.5);
  // Clamped before the cast, since converting a double outside the range of int16_t is undefined;
  // a decoded sample of 1.5 becomes 32767.
  return static_cast<int16_t>(std::clamp(scaled, -32768.0, 32767.0));
}

OggDecoder::OggDecoder(std::function<uint32_t()> clockMs) : clockMs_(std::move(clockMs)) {
  thread_.SetBody([](void* self) { static_cast<OggDecoder*>(self)->ThreadMain(); }, this);
}

OggDecoder::~OggDecoder() {
  // Joins the thread first, because Close frees what it decodes with.
  Stop();
  Close();
}

uint32_t OggDecoder::ClockMs() const {
  if (clockMs_) return clockMs_();
  return static_cast<uint32_t>(GetPerformanceTime(1000.0));
}

bool OggDecoder::Open(const std::string& name, int32_t& width, int32_t& height, int32_t loops) {
  Stop();
  Close();
  granule_ = -1;
  lastShownMs_ = 0;
  loops_ = loops;
  audioDone_ = videoDone_ = true;
  pendingFrames_ = 0;
  writtenFrames_ = 0;
  started_ = false;
  stopRequested_ = false;
  passes_ = 0;
  framesShown_ = 0;
  packetsDecoded_ = 0;
  name_ = name;
  VideoBufferSource* const source = GetVideoBufferSource();
  if (source != nullptr) input_ = source->Open(name, *this);
  // The streams are parsed here, before the thread exists, so the size is known when Open returns.
  if (input_ == nullptr || !InitStreams(true)) {
    Close();
    return false;
  }
  AllocateBuffers();
  paused_ = false;
  {
    // An earlier playback may have left both flags set; cleared here, they hold the new thread
    // until Start.
    const std::lock_guard lock(signalLock_);
    startSet_ = runSet_ = false;
  }
  width = width_;
  height = height_;
  // Set before the thread exists, because the thread itself sets it back to true at its end; a
  // later store here could overwrite that.
  closed_ = false;
  if (!thread_.Create(-1, "OggThread", kThreadStack, 0)) {
    closed_ = true;
    Close();
    return false;
  }
  return true;
}

void OggDecoder::Start() {
  {
    // The flags change under the lock, so the notification cannot fall between the thread's test
    // of them and its sleep.
    const std::lock_guard lock(signalLock_);
    startSet_ = runSet_ = true;
  }
  signal_.notify_all();
}

void OggDecoder::CopyFrame(uint8_t* destination) {
  // If the front changes between the load and the lock, the copy is still one whole picture. The
  // destination must hold width x height x 4 bytes; after Close the buffer is empty and nothing is
  // copied.
  const int front = front_.load();
  const std::lock_guard lock(frameLocks_[front]);
  std::memcpy(destination, frames_[front].data(), frames_[front].size() * 4);
}

void OggDecoder::SetPaused(bool paused) {
  // A pause asked for before the thread has passed its wait for Start is dropped, not remembered.
  if (!started_.load() || paused == paused_.load()) return;
  paused_ = paused;
  {
    const std::lock_guard lock(signalLock_);
    runSet_ = !paused;
  }
  signal_.notify_all();
}

void OggDecoder::RequestStop() {
  if (closed_.load()) return;
  {
    const std::lock_guard lock(signalLock_);
    if (paused_.load()) runSet_ = true;
    // The wait for Start tests startSet_ alone, so a stop before Start has to set it too; the
    // thread then skips its playback loop and closes.
    if (!started_.load()) startSet_ = true;
    stopRequested_ = true;
  }
  signal_.notify_all();
}

void OggDecoder::Stop() {
  if (!closed_.load()) RequestStop();
  // Joined even when closed_ is already true, since the thread sets that flag shortly before it
  // returns.
  thread_.Join();
}

bool OggDecoder::WaitRunning() {
  std::unique_lock lock(signalLock_);
  if (runSet_ || stopRequested_) return !Stopping();
  // The sound pauses with the picture, on this thread, which owns it.
  lock.unlock();
  if (audio_ != nullptr) audio_->Pause(true);
  // A resume or stop may have come while the lock was free; WaitForSignal tests the flags before
  // it sleeps, so neither is lost.
  lock.lock();
  WaitForSignal(lock, [&] { return runSet_ || stopRequested_.load(); });
  lock.unlock();
  if (audio_ != nullptr) audio_->Pause(false);
  return !Stopping();
}

// Release order lets a waiter that sees the new count also see what was done before it. The count
// may wrap, as waiters only compare it for a difference.
void OggDecoder::CountStep() {
  steps_.fetch_add(1, std::memory_order_acq_rel);
  steps_.notify_all();
}

// The mark is raised before the step is counted, so whoever the count wakes already finds
// WaitingForSignal true.
template <class Ready>
void OggDecoder::WaitForSignal(std::unique_lock<std::mutex>& lock, Ready ready) {
  if (ready()) return;
  waitingForSignal_.store(true, std::memory_order_release);
  CountStep();
  signal_.wait(lock, ready);
  waitingForSignal_.store(false, std::memory_order_release);
}

void OggDecoder::ThreadMain() {
  started_ = false;
  {
    std::unique_lock lock(signalLock_);
    WaitForSignal(lock, [&] { return startSet_; });
  }
  started_ = true;
  // With loops_ at 2 this runs Play, Restart, Play and ends; with 0 or less nothing plays.
  while (!Stopping() && loops_ > 0) {
    ++passes_;
    Play();
    --loops_;
    if (Stopping()) break;
    if (loops_ > 0 && !Restart()) break;
  }
  started_ = false;
  Close();
  stopRequested_ = true;
  // Set after Close, so that whoever sees IsClosed true knows the streams and buffers are already
  // released.
  closed_ = true;
  CountStep();
}

void OggDecoder::AllocateBuffers() {
  samples_.assign(kAudioSamples, 0);
  for (int i = 0; i < 2; ++i) {
    // Restart comes here during playback, when CopyFrame may be reading on another thread.
    const std::lock_guard lock(frameLocks_[i]);
    frames_[i].assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0);
  }
}

bool OggDecoder::ReadPage(ogg_page& page, bool readAhead) {
  if (input_ == nullptr) return false;
  for (;;) {
    const int found = ogg_sync_pageout(&sync_, &page);
    if (found == 1) return true;
    if (found < 0) continue;  // bytes skipped to the next page start
    if (Stopping()) return false;
    char* const area = ogg_sync_buffer(&sync_, kChunkBytes);
    if (area == nullptr) return false;
    if (readAhead) input_->ReadAhead();
    const uint32_t bytes = input_->Copy(area);
    // No bytes is not yet the end: the input may still be fetching, and only IsDone ends the loop.
    if (bytes == 0) {
      if (input_->IsDone()) break;
      if (!readAhead) std::this_thread::yield();
      continue;
    }
    ogg_sync_wrote(&sync_, static_cast<long>(bytes));
  }
  return ogg_sync_pageout(&sync_, &page) == 1;
}

// Packets are peeked at first and taken out only once they prove to be headers or belong to
// neither codec. The first data packet ends the parsing and stays queued, so playback starts with
// it.
void OggDecoder::ParseHeaders(bool readAhead) {
  ogg_page page;
  bool done = false;
  while (!done && ReadPage(page, readAhead)) {
    const int serial = ogg_page_serialno(&page);
    auto found = streams_.find(serial);
    if (ogg_page_bos(&page) && found == streams_.end()) {
      // Bounds the memory that a file with endless stream starts could claim.
      if (streams_.size() >= kMaxStreams) break;
      auto stream = std::make_unique<Stream>();
      ogg_stream_init(&stream->state, serial);
      // The codec is not known yet, so the structures of both are initialised; FreeStreams clears
      // both in turn.
      th_info_init(&stream->theoraInfo);
      th_comment_init(&stream->theoraComment);
      vorbis_info_init(&stream->vorbisInfo);
      vorbis_comment_init(&stream->vorbisComment);
      found = streams_.emplace(serial, std::move(stream)).first;
    }
    if (found == streams_.end()) continue;
    Stream& stream = *found->second;
    ogg_stream_pagein(&stream.state, &page);
    ogg_packet packet;
    while (!done && ogg_stream_packetpeek(&stream.state, &packet) == 1) {
      bool header = false;
      if (stream.kind != 0) {
        const int answer =
            th_decode_headerin(&stream.theoraInfo, &stream.theoraComment, &stream.setup, &packet);
        if (answer > 0) {
          stream.kind = 1;
          header = true;
        } else if (answer == 0) {
          done = true;  // the first picture: it stays in the stream
          break;
        }
      }
      if (!header && stream.kind != 1) {
        if (vorbis_synthesis_headerin(&stream.vorbisInfo, &stream.vorbisComment, &packet) == 0) {
          stream.kind = 0;
          header = true;
        } else if (stream.kind == 0) {
          done = true;
          break;
        }
      }
      if (ogg_stream_packetout(&stream.state, &packet) != 1) {
        LstF("Error parsing Theora stream headers; corrupt stream?\n");
        done = true;
      }
    }
  }
}

// Callers set both done flags to true first; each is cleared here only when its track can really
// be played. The result depends on the picture alone, as a missing sound track is no failure.
bool OggDecoder::InitStreams(bool readAhead) {
  ogg_sync_init(&sync_);
  syncReady_ = true;
  ParseHeaders(readAhead);
  for (auto& [serial, stream] : streams_) {
    // The map is ordered, so the lowest serial number of each kind wins. The rest turn inactive
    // and RoutePage drops their pages, which would otherwise pile up unread.
    if (stream->kind == 1 && video_ == nullptr && stream->setup != nullptr) {
      video_ = stream.get();
    } else if (stream->kind == 0 && vorbis_ == nullptr) {
      vorbis_ = stream.get();
    } else {
      stream->active = false;
    }
  }
  if (video_ != nullptr) {
    const th_info& info = video_->theoraInfo;
    // The size comes from the file, so it is checked before anything is allocated from it; at the
    // limit one frame buffer takes 4096 x 4096 x 4 bytes, or 64 MiB.
    const bool sized = info.frame_width > 0 && info.frame_height > 0 &&
                       info.frame_width <= static_cast<uint32_t>(kMaxSide) &&
                       info.frame_height <= static_cast<uint32_t>(kMaxSide);
    decoder_ = sized ? th_decode_alloc(&info, video_->setup) : nullptr;
    if (decoder_ == nullptr) {
      video_->active = false;
      video_ = nullptr;
    } else {
      int level = 0;
      // Level 0 turns libtheora's post-processing off.
      th_decode_ctl(decoder_, TH_DECCTL_SET_PPLEVEL, &level, sizeof level);
      videoDone_ = false;
      framesPerSecond_ = info.fps_denominator != 0 && info.fps_numerator != 0
                             ? static_cast<float>(info.fps_numerator) / info.fps_denominator
                             : 25.0f;
      // This is the coded size, which Theora keeps to multiples of 16, not the picture region
      // inside it: 1080 lines are coded as 1088.
      width_ = static_cast<int32_t>(info.frame_width);
      height_ = static_cast<int32_t>(info.frame_height);
    }
  }
  if (vorbis_ != nullptr) {
    const vorbis_info& info = vorbis_->vorbisInfo;
    bool ready = info.channels > 0 && info.rate > 0 &&
                 vorbis_synthesis_init(&dsp_, &vorbis_->vorbisInfo) == 0;
    if (ready) {
      vorbis_block_init(&dsp_, &block_);
      dspReady_ = true;
    }
    VideoAudioFactory* const factory = GetVideoAudioFactory();
    if (ready && factory != nullptr)
      audio_ = factory->Create(info.channels, static_cast<int32_t>(info.rate));
    if (audio_ != nullptr) {
      audioDone_ = false;
    } else {
      // The sound track is dropped: the picture keeps the game clock.
      if (dspReady_) {
        vorbis_block_clear(&block_);
        vorbis_dsp_clear(&dsp_);
        dspReady_ = false;
      }
      vorbis_->active = false;
      vorbis_ = nullptr;
    }
  }
  return video_ != nullptr;
}

void OggDecoder::RoutePage(ogg_page& page) {
  const auto found = streams_.find(ogg_page_serialno(&page));
  if (found != streams_.end() && found->second->active)
    ogg_stream_pagein(&found->second->state, &page);
}

// Pages met on the way go to their own streams, so a search for sound also queues pictures. False
// means the end of the file or a stop. The packet points into the stream's buffer and must be used
// before the next read.
bool OggDecoder::ReadPacket(Stream& stream, ogg_packet& packet) {
  ProfilerScope scope("rpOgg", "OggDecoder::readPacket");
  for (;;) {
    const int answer = ogg_stream_packetout(&stream.state, &packet);
    if (answer == 1) return true;
    if (answer < 0) continue;  // a hole in the data: the next packet follows
    if (Stopping()) return false;
    ogg_page page;
    if (!ReadPage(page, false)) return false;
    RoutePage(page);
  }
}

bool OggDecoder::WritePending() {
  if (pendingFrames_ == 0) return true;
  const int32_t channels = vorbis_ != nullptr ? vorbis_->vorbisInfo.channels : 1;
  // A refused write leaves the samples pending for a later try. The size is in bytes: 1,024 stereo
  // frames are 2 x 1,024 x 2 = 4,096.
  if (audio_ == nullptr ||
      !audio_->Write(samples_.data(), static_cast<size_t>(channels * pendingFrames_) * 2))
    return false;
  writtenFrames_ += static_cast<uint64_t>(pendingFrames_);
  pendingFrames_ = 0;
  return true;
}

bool OggDecoder::DecodeAudio() {
  ProfilerScope scope("vorbs", "OggDecoder::play");
  ogg_packet packet;
  if (!ReadPacket(*vorbis_, packet)) return false;
  if (vorbis_synthesis(&block_, &packet) == 0) vorbis_synthesis_blockin(&dsp_, &block_);
  const int32_t channels = vorbis_->vorbisInfo.channels;
  float** pcm = nullptr;
  int frames = 0;
  while ((frames = vorbis_synthesis_pcmout(&dsp_, &pcm)) > 0) {
    // Counted in frames, one sample per channel: stereo has room for 65536 / 2 = 32768 in all.
    const int32_t room = kAudioSamples / channels - pendingFrames_;
    const int32_t take = std::min(frames, room);
    if (take <= 0) {
      // When the output takes nothing, the rest stays inside libvorbis and the next call picks it
      // up.
      if (!WritePending()) break;
      continue;
    }
    for (int32_t i = 0; i < take; ++i) {
      for (int32_t c = 0; c < channels; ++c) {
        samples_[static_cast<size_t>((pendingFrames_ + i) * channels + c)] =
            VorbisSampleToPcm(pcm[c][i]);
      }
    }
    pendingFrames_ += take;
    WritePending();
    // Tells libvorbis how much was taken; without it the same samples would come back on the next
    // turn.
    vorbis_synthesis_read(&dsp_, take);
  }
  return true;
}

void OggDecoder::HandleTheoraData(const ogg_packet& packet, std::vector<uint32_t>& buffer,
                                  bool& fresh) {
  ProfilerScope scope("tdHnd", "OggDecoder::handleTheoraData");
  fresh = false;
  ogg_packet copy = packet;
  // A repeated frame moves granule_ as well, so Play's timing goes on although the picture stays.
  const int answer = th_decode_packetin(decoder_, &copy, &granule_);
  // A repeated frame (or a packet that does not decode) keeps the picture.
  if (answer != 0) return;
  th_ycbcr_buffer planes;
  if (th_decode_ycbcr_out(decoder_, planes) != 0) return;
  ProfilerScope yuv("tdYuv", "OggDecoder::handleTheoraData");
  VideoPlane converted[3];
  for (int i = 0; i < 3; ++i)
    converted[i] = VideoPlane{planes[i].width, planes[i].height, planes[i].stride, planes[i].data};
  YCbCrToRgba(converted, width_, height_, reinterpret_cast<uint8_t*>(buffer.data()));
  fresh = true;
}

// Returns true when both tracks have ended and false on a stop. Each wait goes back to the top of
// the loop, so sound is refilled and pauses are noticed while a picture is not yet due.
bool OggDecoder::Play() {
  ProfilerScope scope("plOgg", "OggDecoder::play");
  for (;;) {
    if (audioDone_ && videoDone_) {
      if (audio_ != nullptr) audio_->Stop();
      return true;
    }
    if (!WaitRunning()) return false;
    if (audioDone_ && pendingFrames_ > 0) WritePending();
    if (vorbis_ != nullptr && !audioDone_) {
      const int32_t channels = vorbis_->vorbisInfo.channels;
      const bool room = channels * pendingFrames_ <= kWriteAbove || WritePending();
      if (room && !DecodeAudio()) audioDone_ = true;
      if (Stopping()) return false;
    }
    if (video_ == nullptr || videoDone_) continue;
    // The time of the last decoded picture; -1 before the first one lies behind any clock, so that
    // packet is decoded at once.
    const double shown = granule_ >= 0 ? th_granule_time(decoder_, granule_) : -1.0;
    // Sound that is decoded but not yet heard still leads; after it has drained, the remaining
    // pictures follow ClockMs.
    const bool audioPlaying =
        audio_ != nullptr && (!audioDone_ || pendingFrames_ > 0 || !audio_->Drained());
    if (audioPlaying) {
      const double rate = vorbis_ != nullptr ? vorbis_->vorbisInfo.rate : 0.0;
      const uint64_t played = audio_->PlayedFrames();
      const double clock = rate > 0.0 ? static_cast<double>(played) / rate : 0.0;
      if (shown >= clock) {
        if (shown > clock) {
          const double bufferedMs =
              rate > 0.0 ? static_cast<double>(writtenFrames_ - std::min(writtenFrames_, played)) *
                               1000.0 / rate
                         : 0.0;
          CountStep();
          // Half of the smaller of the buffered sound and the picture's lead, so the loop is back
          // before either runs out: 200 ms buffered and a lead of 40 ms give 20 ms. The inner
          // minimum keeps the unsigned difference from wrapping.
          SleepMs(std::min(bufferedMs, (shown - clock) * 1000.0) / 2.0);
        } else {
          CountStep();
          SleepMs(1.0);
        }
        continue;
      }
    } else {
      const uint32_t frameMs = static_cast<uint32_t>(std::lround(1000.0 / framesPerSecond_));
      // Unsigned, so the difference stays right when the millisecond count wraps. At 25 frames a
      // second frameMs is 40, and 10 ms after the last picture the sleep is 15 ms.
      const uint32_t since = ClockMs() - lastShownMs_;
      if (lastShownMs_ != 0 && since < frameMs) {
        CountStep();
        SleepMs((frameMs - since) / 2.0);
        continue;
      }
    }
    ogg_packet packet;
    if (!ReadPacket(*video_, packet)) {
      videoDone_ = true;
      continue;
    }
    lastShownMs_ = ClockMs();
    // Zero stands for no picture yet, so a clock that reads 0 is stored as 1.
    if (lastShownMs_ == 0) lastShownMs_ = 1;
    const int back = 1 - front_.load();
    const std::lock_guard lock(frameLocks_[back]);
    bool fresh = false;
    HandleTheoraData(packet, frames_[back], fresh);
    ++packetsDecoded_;
    if (fresh) {
      // Switched only for a new picture and with the back buffer still locked, so a repeat leaves
      // viewers on the current front.
      front_ = back;
      ++framesShown_;
      CountStep();
    }
  }
}

// The decoding states go before the stream infos they were built from. Handles and flags are reset
// on the way, so a second call finds nothing to free.
void OggDecoder::FreeStreams() {
  if (decoder_ != nullptr) th_decode_free(decoder_);
  decoder_ = nullptr;
  if (dspReady_) {
    vorbis_block_clear(&block_);
    vorbis_dsp_clear(&dsp_);
    dspReady_ = false;
  }
  for (auto& [serial, stream] : streams_) {
    ogg_stream_clear(&stream->state);
    if (stream->setup != nullptr) th_setup_free(stream->setup);
    th_info_clear(&stream->theoraInfo);
    th_comment_clear(&stream->theoraComment);
    vorbis_info_clear(&stream->vorbisInfo);
    vorbis_comment_clear(&stream->vorbisComment);
  }
  streams_.clear();
  video_ = nullptr;
  vorbis_ = nullptr;
}

bool OggDecoder::Restart() {
  // Nothing is carried into the next pass: the headers are read again from the start of the file
  // and new decoders are built from them.
  FreeStreams();
  if (audio_ != nullptr) audio_->Stop();
  audio_.reset();
  if (syncReady_) ogg_sync_clear(&sync_);
  syncReady_ = false;
  if (input_ == nullptr || !input_->Rewind()) {
    stopRequested_ = true;
    return false;
  }
  granule_ = -1;
  lastShownMs_ = 0;
  front_ = 0;
  audioDone_ = videoDone_ = true;
  // These counts belong to the sound output just released.
  pendingFrames_ = 0;
  writtenFrames_ = 0;
  InitStreams(false);
  AllocateBuffers();
  return true;
}

// Runs on the decoder thread at its end, or on the owner's thread when no decoder thread is
// running. Calling it again does no harm.
void OggDecoder::Close() {
  input_.reset();
  FreeStreams();
  if (audio_ != nullptr) audio_->Stop();
  audio_.reset();
  samples_.clear();
  for (int i = 0; i < 2; ++i) {
    const std::lock_guard lock(frameLocks_[i]);
    frames_[i].clear();
  }
  if (syncReady_) ogg_sync_clear(&sync_);
  syncReady_ = false;
}
