/*
 * Thin layer over the dl functions: a handle from OpenLibrary serves the lookups until
 * CloseLibrary, and a null handle is accepted throughout.
 */
#include "platform/dynamic_library.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>

namespace platform {

LibraryHandle OpenLibrary(const char* path) {
  // A name without a slash would make the loader search the library path.
  bool hasSlash = false;
  for (const char* c = path; *c != '\0'; ++c) hasSlash |= *c == '/';
  if (!hasSlash) return nullptr;
  // RTLD_LOCAL keeps the library's symbols from resolving references in libraries loaded later.
  return dlopen(path, RTLD_NOW | RTLD_LOCAL);
}

void* FindLibrarySymbol(LibraryHandle library, const char* name) {
  return library == nullptr ? nullptr : dlsym(library, name);
}

void CloseLibrary(LibraryHandle library) {
  if (library != nullptr) dlclose(library);
}

bool LibraryFilePath(LibraryHandle library, char* buffer, unsigned long size) {
  if (library == nullptr || buffer == nullptr || size == 0) return false;
  link_map* map = nullptr;
  if (dlinfo(library, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr || map->l_name == nullptr) return false;
  const size_t length = std::strlen(map->l_name);
  // The terminating zero must fit too: a path of 10 characters needs a size of at least 11.
  if (length == 0 || length >= size) return false;
  std::memcpy(buffer, map->l_name, length + 1);
  return true;
}

const char* LastLibraryError() {
  // dlerror clears the message it returns, so a second call in a row gives "".
  const char* error = dlerror();
  return error == nullptr ? "" : error;
}

}  // namespace platform
