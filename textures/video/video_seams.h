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

class VideoBufferSource {
 public:
  virtual ~VideoBufferSource() = default;
  // The file's slot, or -1 when it does not open.
  virtual int32_t Open(const std::string& name) = 0;
  virtual void ReadAhead(int32_t index) = 0;
  // The next bytes, at most 4,096; 0 when none are there yet.
  virtual uint32_t Copy(int32_t index, void* destination) = 0;
  virtual bool IsDone(int32_t index) = 0;
  // The slot again from the start, or -1.
  virtual int32_t Rewind(int32_t index) = 0;
  virtual void Close(int32_t index) = 0;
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
