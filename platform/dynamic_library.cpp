#include "platform/dynamic_library.h"

#include <dlfcn.h>

namespace platform {

LibraryHandle OpenLibrary(const char* path) {
  // A name without a slash would make the loader search the library path.
  bool hasSlash = false;
  for (const char* c = path; *c != '\0'; ++c) hasSlash |= *c == '/';
  if (!hasSlash) return nullptr;
  return dlopen(path, RTLD_NOW | RTLD_LOCAL);
}

void* FindLibrarySymbol(LibraryHandle library, const char* name) {
  return library == nullptr ? nullptr : dlsym(library, name);
}

void CloseLibrary(LibraryHandle library) {
  if (library != nullptr) dlclose(library);
}

const char* LastLibraryError() {
  const char* error = dlerror();
  return error == nullptr ? "" : error;
}

}  // namespace platform
