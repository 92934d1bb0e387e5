#pragma once
// The .ptc particle effect file. Two forms, one reader: a file whose first
// nine bytes are "EffectDef" is container text with an "EffectDef" object
// at its root; any other is the older keyword form, one statement a line,
// with curves as lists of points, converted on reading into the same
// containers.
//
// Files come from mods: a file above 16 MiB is refused, an effect holds at
// most 1,024 emitters, a curve at most 32 points (a longer one refuses the
// file), #include is refused, and errors name the file and line. An error
// inside the keyword form ends the reading and the part read so far is the
// result.

#include <cstdint>

#include "src/base_world/particles/particle_classes.h"

namespace zrn {

class CInputStream;
class CParseErrorHandler;
class ParticleSystem;

inline constexpr uint64_t kMaxParticleFileBytes = 16ull << 20;
inline constexpr uint32_t kMaxParticleFileEmitors = 1024;

// The effect's "EffectDef" container, or null. Errors go to the handler
// when one is given, else to the engine log.
ContainerPtr ReadParticleEffectFile(ParticleSystem& system, CInputStream& stream,
                                    const char* fileName = "",
                                    CParseErrorHandler* errors = nullptr);

}  // namespace zrn
