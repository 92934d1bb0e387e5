/*
 * Answers material look-ups by whether a file exists. Both sources turn the name into a file name,
 * look under their own lock for the pair of file and flags, and ask the file system only when the
 * map has no entry. What is found stays in the map and is shared by later calls. A miss is not
 * stored, so the next request for that name checks the file again.
 */
#include "resources/server_materials.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "resources/material_link.h"
#include "src/base_world/particles/particle_seams.h"
#include "src/system/file_system.h"

namespace zrn {
namespace server_materials {

// A name without a file part names a folder, never a material.
bool MaterialFileExists(const std::string& file) {
  if (file.empty() || file.back() == '/' || file.back() == '\\') return false;
  FileSystem* const files = GetEngineFileSystem();
  return files != nullptr && files->FileExist(file.c_str(), kFindIncludeArchives, -1);
}

// Meshes ask once per component they load, on the loader thread too.
class FileMaterials final : public MaterialLink {
 public:
  CountedRef<MaterialHandle> FindMaterial(std::string_view name,
                                          uint32_t requestFlags) const override {
    const std::string file = MaterialFileName(name);
    // Held across the file check and the insertion, so that two threads asking for the same
    // material get one handle.
    const std::lock_guard<std::mutex> hold(lock_);
    // The completed file name is the key, so "rock" and "rock.emat" share an entry, while the same
    // file with other flags gets a handle of its own.
    const auto key = std::make_pair(file, requestFlags);
    if (const auto found = materials_.find(key); found != materials_.end()) return found->second;
    if (!MaterialFileExists(file)) return {};
    // The map keeps a counted reference of its own and the caller gets a copy, so the handle
    // outlasts its callers' releases.
    return materials_
        .emplace(key, CountedRef<MaterialHandle>::Adopt(new MaterialHandle(file, requestFlags)))
        .first->second;
  }
  CountedRef<MaterialHandle> PlaceholderMaterial(std::string_view name, uint32_t requestFlags,
                                                 bool& made) const override {
    // Placeholders are left to the default link and do not enter the map, so a file that appears
    // later can still be found.
    return NoMaterialLink().PlaceholderMaterial(name, requestFlags, made);
  }

 private:
  mutable std::mutex lock_;
  mutable std::map<std::pair<std::string, uint32_t>, CountedRef<MaterialHandle>> materials_;
};

// A particle material of one frame: a server has no texture to tile.
class UntiledParticleMaterial final : public ParticleMaterial {
 public:
  uint32_t TilesAcross() const override { return 1; }
  uint32_t TilesDown() const override { return 1; }
  // Only counts uses: the shared_ptr owns the object, and a count of zero frees nothing.
  void Acquire() override { uses_.fetch_add(1, std::memory_order_relaxed); }
  void Release() override { uses_.fetch_sub(1, std::memory_order_relaxed); }

 private:
  std::atomic<int32_t> uses_{0};
};

class FileParticleMaterials final : public ParticleMaterialSource {
 public:
  std::shared_ptr<ParticleMaterial> GetMaterial(const char* name, uint32_t creationFlags) override {
    const std::string file = MaterialFileName(name != nullptr ? name : "");
    const std::lock_guard<std::mutex> hold(lock_);
    const auto key = std::make_pair(file, creationFlags);
    if (const auto found = materials_.find(key); found != materials_.end()) return found->second;
    if (!MaterialFileExists(file)) return nullptr;
    return materials_.emplace(key, std::make_shared<UntiledParticleMaterial>()).first->second;
  }

 private:
  std::mutex lock_;
  std::map<std::pair<std::string, uint32_t>, std::shared_ptr<ParticleMaterial>> materials_;
};

}  // namespace server_materials

std::string MaterialFileName(std::string_view name) {
  std::string file(name);
  const size_t part = file.find_last_of("/\\");
  // The search starts behind the last separator, so a dot in a folder name is no extension:
  // "v1.2/rock" becomes "v1.2/rock.emat", while "v1.2/rock.tga" stays as it is.
  const size_t dot = file.find('.', part == std::string::npos ? 0 : part + 1);
  if (dot == std::string::npos && !file.empty()) file += ".emat";
  return file;
}

const MaterialLink& ServerMaterialLink() {
  static const server_materials::FileMaterials link;
  return link;
}

ParticleMaterialSource& ServerParticleMaterials() {
  static server_materials::FileParticleMaterials source;
  return source;
}

}  // namespace zrn
