#pragma once
// The processor benchmark behind the settings file's "3D_Performance", and
// the thread-dependent settings that follow from the processor count.

#include <cstdint>

// Transforms 100,000 points in 20 rounds and scores the 18 timed ones:
// round(1,500,000 / elapsed milliseconds). Runs at the caller's priority.
int MeasureCpuPerformance();
// The score of a run that took this many milliseconds (at least 1 counts).
int CpuPerformanceScore(int64_t elapsedMilliseconds);

// The value of "cpucount" as the job system's processor count: 0 (not
// given) stays 0, anything else is limited to 1..31.
int ClampProcessorCountOption(int value);

// The thread-dependent part of the game settings record.
struct ProcessorSettings {
  // Set when the operator chose the drawing mode himself.
  bool explicitMark = false;
  // Terrain and ground clutter drawn in parallel.
  bool parallelDrawing = false;
  // 1 with a single processor, else 2.
  int32_t workerMode = 0;
};

// Recomputes the thread-dependent settings for the processor count.
void ApplyProcessorCount(ProcessorSettings& settings, int processorCount);
ProcessorSettings& TheProcessorSettings();
