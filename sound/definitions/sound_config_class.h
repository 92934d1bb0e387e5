#pragma once
// How a sound configuration object finds the class it loads from: a text
// entry names a class of a root class of the configuration ("CfgSoundCurves",
// "CfgDistanceFilters", "CfgSound3DProcessors"), any class entry is read
// itself.

#include "config/param_entry_ptr.h"

class InternedString;

namespace Sound {

// The class the entry stands for; for a text, the text interned into name
// and the found class kept locked by holder. Null when the root or the
// named class does not exist, or the entry is neither a text nor a class.
const ParamEntry* SoundConfigClass(const ParamEntry& entry, const char* root, InternedString& name,
                                   ParamEntryPtr& holder);

}  // namespace Sound
