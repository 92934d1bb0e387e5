#include "src/system/pack_file.h"

namespace zrn {

// No archive reader is present yet: nothing is an archive.
std::unique_ptr<PackFile> OpenPackArchive(VFile* file) {
  return nullptr;
}

}  // namespace zrn
