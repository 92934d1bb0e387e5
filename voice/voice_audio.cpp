/*
 * Gives the deviceless audio its clock: performance time scaled to whole milliseconds.
 */
#include "voice/voice_audio.h"

#include "core/clock.h"

uint32_t NoVoiceAudio::NowMs() const { return static_cast<uint32_t>(GetPerformanceTime(1000.0)); }
