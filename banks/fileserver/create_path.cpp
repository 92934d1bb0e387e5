/*
 * Creates the missing parents of a path from the outermost inwards, resolving each prefix before
 * it is made.
 */
#include "banks/fileserver/create_path.h"

#include <optional>
#include <string>

#include "platform/file_system.h"
#include "platform/path_resolver.h"

void CreatePath(RString path) {
  const std::string text = path.CStr();
  path = RString();
  // A drive and the separators after it are never created themselves.
  size_t first = text.find(':');
  first = first == std::string::npos ? 0 : first + 1;
  first = text.find_first_not_of("\\/", first);
  if (first == std::string::npos) return;
  const size_t last = text.find_last_of("\\/");
  if (last == std::string::npos || last <= first) return;
  // With C:\a\b\c.txt, first is 3 and the cuts at 4 and 6 give C:\a, then C:\a\b; a trailing
  // separator makes the last name a folder too.
  for (size_t cut = text.find_first_of("\\/", first); cut != std::string::npos && cut <= last;
       cut = text.find_first_of("\\/", cut + 1)) {
    const std::optional<std::string> folder = platform::DiskPaths().Resolve(text.substr(0, cut));
    if (folder) platform::CreateFolderPath(*folder);
  }
}
