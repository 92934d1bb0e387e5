#pragma once
// Reading material files (".emat"): one material per file, its class, the
// class's keys and the engine-wide options, texture lines and modifier
// lines, tokenized by the engine's CParser and applied at the closing brace.
//
// Files come from mods: every report names the file and line, a bad line is
// skipped rather than trusted, and the sizes below bound what one file may
// make the parse hold.

#include <cstddef>

#include "core/zrn/resource_name_ref.h"

namespace zrn {

class CInputStream;
class IMaterialSystem;
class Material;

struct MaterialFileLimits {
  static constexpr size_t kMaxFileBytes = size_t{1} << 20;
  static constexpr size_t kMaxKeys = 4096;
  static constexpr size_t kMaxModifiers = 256;
  // Names and option words of one texture line.
  static constexpr size_t kMaxTextureLineTokens = 128;
};

// The material the file describes, named by the resource name whatever its
// header says, or null. A stream above kMaxFileBytes is refused with one
// line in the engine log.
Material* ParseMaterialFile(IMaterialSystem& system, ResourceName name, CInputStream& stream);

// The material system's loader: opens the named file of the engine's file
// system and parses it; null when it does not open.
Material* LoadMaterialFile(IMaterialSystem& system, const char* name);

}  // namespace zrn
