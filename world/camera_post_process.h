#pragma once
// The script World's binding of a post-process effect of the newer engine
// to a material file: the path given without its ".emat", which is added.

#include <cstdint>
#include <optional>
#include <string>

namespace zrn {
class BaseWorld;
}  // namespace zrn

// The longest material path that fits, with ".emat", the resource name's
// 256 characters.
inline constexpr size_t kMaxCameraMaterialPath = 250;

// The material file of a path: the path with ".emat"; none for a path
// longer than kMaxCameraMaterialPath.
std::optional<std::string> CameraMaterialFile(const char* materialPath);

enum class CameraPostProcessResult {
  kBound,
  // The newer world refused it (and reported why), or there is none.
  kNotBound,
  // Longer than kMaxCameraMaterialPath: nothing asked of the world.
  kPathTooLong,
};

CameraPostProcessResult SetCameraPostProcessEffect(zrn::BaseWorld* world, int32_t camera, int32_t slot,
                                                   const char* effectName, const char* materialPath);
