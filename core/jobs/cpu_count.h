#pragma once
// The number of usable processors, which sizes the job and micro-job workers.

#include <string>
#include <vector>

// The largest processor count the job manager works with.
inline constexpr int kMaxCpuCount = 31;

// The processors to use given the override and the number of processors in
// the process's affinity set: the override when it is positive; otherwise
// the affinity count (0 when unknown), halved when above 7, at most 31.
int CpuCountFrom(int overrideCount, int affinityProcessorCount);

// The value of the "cpucount" option among the arguments (written
// "-cpucount=N", any case), clamped to 0..31; 0 when absent or not a number.
int CpuCountOptionFrom(const std::vector<std::string>& arguments);

// The processor-count override. Until it is set it is read once from the
// process command line.
int CpuCountOverride();
void SetCpuCountOverride(int count);

// The usable processors of this process (override, then affinity).
int GetCpuCount();
