#pragma once
// The lift envelope of an aircraft type: the lift factors its class lists
// in "envelope", read the same way for airplanes and helicopters.
//
// The envelope never holds more than kMaxFlightEnvelopeEntries values, and
// none that is not a finite number: such a value reads as 0, since it would
// spread into every lift it takes part in.

#include <cstdint>

#include "core/containers/auto_array.h"

class ParamEntryPtr;

inline constexpr int32_t kMaxFlightEnvelopeEntries = 64;

// The envelope becomes the class's array, cut to the most entries with one
// report line. A missing key gets the configuration's report of a missing
// required value and, like a value that is no array, an empty envelope.
void ReadEnvelope(const ParamEntryPtr& typeClass, AutoArray<float>& envelope);
