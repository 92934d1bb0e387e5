#pragma once
// The recording driver a wave-input capture talks to: buffers are prepared
// and handed to it, and it gives each back full on a thread of its own.
//
// The server has no recording device: NullCaptureDevice refuses to open.

#include <cstdint>

#include "voice/streams/wave_format.h"

namespace Sound {

// One buffer the driver fills: `recordedBytes` is written by the driver
// before it calls the sink.
struct CaptureBuffer {
  int16_t* data = nullptr;
  int32_t lengthBytes = 0;
  int32_t recordedBytes = 0;
  int32_t index = 0;
};

class CaptureSink {
 public:
  // On the driver's thread, once per filled buffer.
  virtual void OnBufferDone(CaptureBuffer& buffer) = 0;

 protected:
  ~CaptureSink() = default;
};

class CaptureDevice {
 public:
  virtual ~CaptureDevice() = default;
  virtual bool Open(const WaveFormat& format, CaptureSink& sink) = 0;
  virtual bool Prepare(CaptureBuffer& buffer) = 0;
  virtual bool Add(CaptureBuffer& buffer) = 0;
  virtual void Start() = 0;
  virtual void Stop() = 0;
  // Gives every added buffer back and stops.
  virtual void Reset() = 0;
  virtual void Unprepare(CaptureBuffer& buffer) = 0;
  virtual void Close() = 0;
};

class NullCaptureDevice final : public CaptureDevice {
 public:
  bool Open(const WaveFormat&, CaptureSink&) override { return false; }
  bool Prepare(CaptureBuffer&) override { return false; }
  bool Add(CaptureBuffer&) override { return false; }
  void Start() override {}
  void Stop() override {}
  void Reset() override {}
  void Unprepare(CaptureBuffer&) override {}
  void Close() override {}
};

}  // namespace Sound
