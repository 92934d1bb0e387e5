/*
 * Passes wave stream calls on to a radio stream, answering with the default format and no data
 * when there is none.
 */
#include "voice/streams/wave_radio_stream.h"

#include "voice/streams/wave_stream_ogg.h"

Ref<WaveStream> WaveRadioStream::Create(IRadioStream* radio) {
  return radio != nullptr ? Ref<WaveStream>(new WaveRadioStream(radio)) : Ref<WaveStream>();
}

WaveFormat WaveRadioStream::GetFormat() const { return radio_ != nullptr ? radio_->GetFormat() : OggDefaultFormat(); }

// The offset is ignored: two reads at the same offset return successive stretches of audio.
int32_t WaveRadioStream::GetData(void* buffer, int32_t, int32_t length) {
  if (radio_ == nullptr || !radio_->IsOpen()) return 0;
  return radio_->Read(buffer, length);
}

bool WaveRadioStream::RequestData(int32_t, int32_t, int32_t) { return radio_ != nullptr && radio_->IsOpen(); }
