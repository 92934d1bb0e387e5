#pragma once
// Source models name their textures by the artists' image files (".tga",
// ".png"); the banks hold the converted textures (".paa"). Every texture
// name read from a source file passes through ConvertTextureName before the
// texture bank is asked for it. Beside it sits the file make hook, through
// which a missing derived file could be built on request; this program
// cannot build files, so it only says so.

#include <string>

#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "textures/texture.h"

// The name with a ".tga" or ".png" extension (exact case) of its file part
// replaced by ".paa"; any other name unchanged. The file part follows the
// last backslash, or a drive prefix "X:" when there is none. Names of 1,024
// characters or more are left as they are: they never name a bank file.
std::string ConvertTextureName(const char* name);

// A texture as a source file names it, with the bank's texture of the
// converted name (none for an empty name).
struct SourceTextureRef {
  explicit SourceTextureRef(const char* name);

  RString sourceName;
  Ref<Texture> texture;
};

class FileMakeFunctions {
 public:
  virtual ~FileMakeFunctions() = default;
  // Builds the file when it can; -1 when it cannot (always here, with a
  // level-3 warning naming the file asked for).
  virtual int Make(const char* fileName);
};

// The program's one make hook.
FileMakeFunctions& GetFileMakeFunctions();
