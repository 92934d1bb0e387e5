#pragma once
// What a video decoder reaches above this layer: the open video files'
// bytes, which the World reads ahead, and the sound system's wave that
// plays the sound track. Both are installed by the layers that own them;
// without a source no video opens, without audio the sound track is
// dropped and the picture keeps the game clock.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// What the owner of a video's bytes asks of its decoder (the World pauses
// every video with the game and stops them when it resets). Called on the
// main thread, until the decoder's input is destroyed.
class VideoDecoderControl {
 public:
  virtual void SetPaused(bool paused) = 0;
  // Ends the decoder's thread and waits for it.
  virtual void Stop() = 0;

 protected:
  ~VideoDecoderControl() = default;
};

// One open video file as its decoder reads it. ReadAhead belongs to the
// main thread (the decoder reads its headers there while it opens); Copy,
// IsDone and Rewind belong to the decoder's own thread once that runs.
// Destroying the input closes the file.
class VideoInput {
 public:
  virtual ~VideoInput() = default;
  virtual void ReadAhead() = 0;
  // The next bytes, at most 4,096; 0 when none are there yet.
  virtual uint32_t Copy(void* destination) = 0;
  // Nothing more will ever come.
  virtual bool IsDone() = 0;
  // The file again from its start (its bytes may follow later); false
  // when it cannot be read again.
  virtual bool Rewind() = 0;
};

class VideoBufferSource {
 public:
  virtual ~VideoBufferSource() = default;
  // Null when the file does not open.
  virtual std::unique_ptr<VideoInput> Open(const std::string& name,
                                           VideoDecoderControl& decoder) = 0;
};

// The wave a video's sound track plays through.
class VideoAudioOutput {
 public:
  virtual ~VideoAudioOutput() = default;
  // 16-bit interleaved samples; false when it cannot take them now.
  virtual bool Write(const void* samples, size_t bytes) = 0;
  virtual uint64_t PlayedFrames() = 0;
  // Nothing left to play.
  virtual bool Drained() = 0;
  virtual void Pause(bool paused) = 0;
  virtual void Stop() = 0;
};

class VideoAudioFactory {
 public:
  // Null when no wave can be made.
  virtual std::unique_ptr<VideoAudioOutput> Create(int32_t channels, int32_t sampleRate) = 0;

 protected:
  ~VideoAudioFactory() = default;
};

// Null removes them.
void InstallVideoBufferSource(VideoBufferSource* source);
VideoBufferSource* GetVideoBufferSource();
void InstallVideoAudioFactory(VideoAudioFactory* factory);
VideoAudioFactory* GetVideoAudioFactory();
