#pragma once
// How a voice fades with distance: a piecewise linear gain over the
// distance divided by 75 m, 1 at the speaker and 0 from 75 m on.

inline constexpr float kVoiceCurveDistance = 75.0f;

float VoiceDistanceCurve(float distanceOver75);
