#pragma once
// Processor facts of the calling thread: how many processors it may run on
// and which one it runs on now.

namespace platform {

// The number of processors in the affinity set of the calling thread (which
// is the process's set unless the thread was given its own); 0 when the
// query fails.
int AffinityProcessorCount();

// The processor the calling thread runs on now; 0 when unknown.
int CurrentProcessorNumber();
// The number of processors online in the machine; 0 when unknown.
int OnlineProcessorCount();

}  // namespace platform
