#pragma once
// A number of a configuration class read with its default, as the loaders
// of tuning values (ranges, speeds, times) and of values with a meaning
// (counts, capacities, masses, sizes) read them.
//
// No value that is not a finite number gets past these reads: a NaN or an
// infinity, a text that is no number, a class or an array give the default
// and one report line that names the class's path and the key. An absent
// key is a template leaving the default in place and says nothing. The
// bounded reads take the default for a value outside their bounds too,
// with a line naming the value as written and what is used instead.

#include <cstdint>

class ParamEntry;
class ParamEntryPtr;

// Integers read as floats, a text that is a number as a whole as that
// number, an expression as its evaluator answers.
float FloatOr(const ParamEntry& owner, const char* key, float fallback);
// The same through a lookup's pair; a null pair (no such class) gives the
// default without a line.
float FloatOr(const ParamEntryPtr& owner, const char* key, float fallback);
// A number read as above, clamped into [lowest, highest]: the reads of a
// duration or a range whose larger values are a typing slip.
float FloatOr(const ParamEntry& owner, const char* key, float fallback, float lowest,
              float highest);

// The key of the class read as a float within [lowest, highest]: any other
// value gives the fallback and its line; an absent key gives the fallback
// without a line.
float FloatWithin(const ParamEntry& owner, const char* key, float fallback, float lowest,
                  float highest);
// The same for an integer: a value beyond 32 bits or the bounds, or one that
// is no finite number, gives the fallback; a fraction is cut off.
int32_t IntWithin(const ParamEntry& owner, const char* key, int32_t fallback, int32_t lowest,
                  int32_t highest);
// The same for the owner's member already found under the key (by a lookup
// that reports a missing key itself).
float FloatWithin(const ParamEntry& owner, const ParamEntry& member, const char* key,
                  float fallback, float lowest, float highest);
int32_t IntWithin(const ParamEntry& owner, const ParamEntry& member, const char* key,
                  int32_t fallback, int32_t lowest, int32_t highest);
