#include "textures/texture_source.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "textures/lower_case_name.h"

namespace {

std::mutex factoriesLock;

std::map<std::string, TextureSourceFactory*, std::less<>>& Factories() {
  static std::map<std::string, TextureSourceFactory*, std::less<>> factories;
  return factories;
}

}  // namespace

TextureSourceFactory* GetTextureType(const char* name) {
  if (name == nullptr) return nullptr;
  const char* const dot = std::strrchr(name, '.');
  if (dot == nullptr) return nullptr;
  const std::string extension = LowerCaseName(dot);
  std::lock_guard guard(factoriesLock);
  const auto found = Factories().find(extension);
  return found != Factories().end() ? found->second : nullptr;
}

TextureSourceFactory* RegisterTextureSourceFactory(const char* extension,
                                                   TextureSourceFactory* factory) {
  const std::string key = LowerCaseName(extension);
  std::lock_guard guard(factoriesLock);
  std::map<std::string, TextureSourceFactory*, std::less<>>& factories = Factories();
  const auto found = factories.find(key);
  TextureSourceFactory* const previous = found != factories.end() ? found->second : nullptr;
  if (factory != nullptr) {
    factories[key] = factory;
  } else if (found != factories.end()) {
    factories.erase(found);
  }
  return previous;
}
