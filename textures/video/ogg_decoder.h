#pragma once
// Turns an Ogg file with a Theora video stream (and maybe a Vorbis sound
// track) into 32-bit RGBA frames for a video texture, on a thread of its
// own ("OggThread"). The picture keeps the sound's clock when the sound
// plays, else the clock given at construction (the game's).
//
// Two frame buffers with a lock each: the thread writes the back one and
// makes it the front while holding its lock; CopyFrame copies the front
// one under its lock. Start, pause and stop reach the thread through one
// condition variable and flags it reads at every step.
//
// Outside input: frames above kMaxSide, more than kMaxStreams logical
// streams, and pages and packets beyond libogg's own limits are refused.

#include <ogg/ogg.h>
#include <theora/theoradec.h>
#include <vorbis/codec.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/ref_count.h"
#include "src/system/engine_thread.h"
#include "textures/video/video_seams.h"

// A plane of 8-bit samples as the decoder hands it out.
struct VideoPlane {
  int32_t width = 0;
  int32_t height = 0;
  int32_t stride = 0;
  const uint8_t* data = nullptr;
};

// 4:2:0 luma and two chroma planes into RGBA rows of width x 4 bytes.
void YCbCrToRgba(const VideoPlane (&planes)[3], int32_t width, int32_t height, uint8_t* rgba);
// A decoded sound sample as 16 bits: floor(s x 32767 + 0.5), clamped.
int16_t VorbisSampleToPcm(float sample);

class OggDecoder final : public RefCount, public VideoDecoderControl {
 public:
  static constexpr int32_t kMaxSide = 4096;
  static constexpr size_t kMaxStreams = 64;
  static constexpr int32_t kAudioSamples = 65536;
  static constexpr int32_t kChunkBytes = 4096;

  // `clockMs`: the game clock the picture keeps without sound (empty: the
  // program's timer).
  explicit OggDecoder(std::function<uint32_t()> clockMs = {});
  ~OggDecoder() override;

  // Opens the file through the installed video source; false (and nothing
  // started) when it does not open or holds no Theora stream. The thread
  // then waits for Start.
  bool Open(const std::string& name, int32_t& width, int32_t& height, int32_t loops);
  // Playback begins.
  void Start();
  void CopyFrame(uint8_t* destination);
  void SetPaused(bool paused) override;
  void Stop() override;
  void RequestStop();

  bool IsClosed() const { return closed_.load(); }
  bool HasAudio() const { return audio_ != nullptr; }
  // Frames presented so far (each a new picture).
  uint32_t FramesShown() const { return framesShown_.load(); }
  // Passes through the file that began.
  uint32_t Passes() const { return passes_.load(); }
  // Picture packets decoded, repeats included.
  uint32_t PacketsDecoded() const { return packetsDecoded_.load(); }
  // The decoder thread's steps, for those that wait on what it does: a
  // frame shown, a wait for the clock, a wait for Start or for the pause to
  // end, and the close each move the count; WaitForStep returns once it
  // differs from `seen`. WaitingForSignal: blocked until Start, the end of
  // the pause or a stop.
  uint32_t Steps() const { return steps_.load(std::memory_order_acquire); }
  void WaitForStep(uint32_t seen) const { steps_.wait(seen, std::memory_order_acquire); }
  bool WaitingForSignal() const { return waitingForSignal_.load(std::memory_order_acquire); }

 private:
  struct Stream {
    ogg_stream_state state{};
    // 2 unknown, 1 Theora, 0 Vorbis.
    int32_t kind = 2;
    bool active = true;
    th_info theoraInfo{};
    th_comment theoraComment{};
    th_setup_info* setup = nullptr;
    vorbis_info vorbisInfo{};
    vorbis_comment vorbisComment{};
  };

  void ThreadMain();
  bool Play();
  bool InitStreams(bool readAhead);
  void ParseHeaders(bool readAhead);
  bool ReadPage(ogg_page& page, bool readAhead);
  bool ReadPacket(Stream& stream, ogg_packet& packet);
  void RoutePage(ogg_page& page);
  bool DecodeAudio();
  bool WritePending();
  void HandleTheoraData(const ogg_packet& packet, std::vector<uint32_t>& buffer, bool& fresh);
  bool Restart();
  void Close();
  void FreeStreams();
  void AllocateBuffers();
  bool WaitRunning();
  void CountStep();
  // Waits on the signal until `ready`, marked as waiting meanwhile.
  template <class Ready>
  void WaitForSignal(std::unique_lock<std::mutex>& lock, Ready ready);
  bool Stopping() const { return stopRequested_.load(); }
  uint32_t ClockMs() const;

  std::function<uint32_t()> clockMs_;
  std::map<int, std::unique_ptr<Stream>> streams_;
  ogg_sync_state sync_{};
  bool syncReady_ = false;
  Stream* video_ = nullptr;
  Stream* vorbis_ = nullptr;
  th_dec_ctx* decoder_ = nullptr;
  vorbis_dsp_state dsp_{};
  vorbis_block block_{};
  bool dspReady_ = false;
  ogg_int64_t granule_ = -1;
  std::unique_ptr<VideoAudioOutput> audio_;
  float framesPerSecond_ = 25.0f;
  uint32_t lastShownMs_ = 0;
  int32_t width_ = 0;
  int32_t height_ = 0;
  std::vector<uint32_t> frames_[2];
  std::mutex frameLocks_[2];
  std::atomic<int> front_{0};
  // The file's bytes while open.
  std::unique_ptr<VideoInput> input_;
  std::string name_;
  std::vector<int16_t> samples_;
  int32_t pendingFrames_ = 0;
  uint64_t writtenFrames_ = 0;
  bool videoDone_ = true;
  bool audioDone_ = true;
  std::atomic<bool> closed_{true};
  std::atomic<bool> paused_{false};
  std::atomic<bool> started_{false};
  std::atomic<bool> stopRequested_{false};
  std::atomic<uint32_t> framesShown_{0};
  std::atomic<uint32_t> passes_{0};
  std::atomic<uint32_t> packetsDecoded_{0};
  std::atomic<uint32_t> steps_{0};
  std::atomic<bool> waitingForSignal_{false};
  int32_t loops_ = 0;
  // The start and run signals.
  std::mutex signalLock_;
  std::condition_variable signal_;
  bool startSet_ = false;
  bool runSet_ = false;
  zrn::CThread thread_;
};
