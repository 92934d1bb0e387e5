#pragma once
// The wind's one-dimensional gradient noise, in [0, 1].

float GradientNoise1D(float x);
