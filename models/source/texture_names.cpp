/*
 * Turns the image name a source model gives into the bank's name and loads the texture under it.
 * SourceTextureRef keeps the name as given and passes only the converted one to LoadTexture.
 */
#include "models/source/texture_names.h"

#include <cstring>

#include "core/diagnostics.h"

namespace texture_names {

// The longest name the conversion takes; longer ones are not bank paths.
constexpr size_t kMaxConvertedLength = 1023;

// Where the file part of a path starts.
size_t FilePartStart(const std::string& path) {
  const size_t backslash = path.rfind('\\');
  if (backslash != std::string::npos) return backslash + 1;
  // Without a backslash, "c:skin.tga" has its file part at 2, after the drive prefix.
  if (path.size() >= 2 && path[1] == ':') return 2;
  return 0;
}

}  // namespace texture_names

std::string ConvertTextureName(const char* name) {
  std::string path = name != nullptr ? name : "";
  if (path.size() > texture_names::kMaxConvertedLength) return path;
  const size_t fileStart = texture_names::FilePartStart(path);
  const size_t dot = path.rfind('.');
  // A dot before the file part belongs to a folder: in "a.tga\skin" the last dot is at 1 and the
  // file part starts at 6, so the name stays.
  if (dot == std::string::npos || dot < fileStart) return path;
  const std::string extension = path.substr(dot);
  if (extension != ".tga" && extension != ".png") return path;
  path.replace(dot, std::string::npos, ".paa");
  return path;
}

SourceTextureRef::SourceTextureRef(const char* name) : sourceName(name) {
  if (name != nullptr && name[0] != 0) texture = LoadTexture(ConvertTextureName(name).c_str());
}

int FileMakeFunctions::Make(const char* fileName) {
  ErrorMessageLevelF(3, "Make not available (requested by '%s')", fileName != nullptr ? fileName : "");
  return -1;
}

FileMakeFunctions& GetFileMakeFunctions() {
  static FileMakeFunctions functions;
  return functions;
}
