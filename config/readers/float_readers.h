#pragma once
// A number of a configuration class read with its default, as the loaders
// of tuning values (ranges, speeds, times) read them.
//
// No value that is not a finite number gets past these reads: a NaN or an
// infinity, a text that is no number, a class or an array give the default
// and one report line that names the class's path and the key. An absent
// key is a template leaving the default in place and says nothing.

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
