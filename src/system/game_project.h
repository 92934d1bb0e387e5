#pragma once
// The game project file: which directories the engine mounts and where the
// game's script modules live. The file is container text (containers/
// container_text.h) of four reflected classes: the project (a source), its
// configurations (property sets, each later one inheriting from the first),
// and their file system and script module entries. The manager picks the
// configuration "PC" and mounts its directories from order -500 upwards.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/zrn/generic_class.h"
#include "core/zrn/module.h"
#include "src/system/containers/base_source.h"
#include "src/system/containers/property_set.h"

namespace zrn {

class FileSystem;

// One configuration of the project.
class GameProjectConfigData final : public PropertySet {
 public:
  static const TypeInfo kTypeInfo;
  using PropertySet::PropertySet;

  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || PropertySet::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "GameProjectConfigData"; }
};

class GameProjectData final : public BaseSource {
 public:
  static const TypeInfo kTypeInfo;
  using BaseSource::BaseSource;

  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || BaseSource::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "GameProjectData"; }

  // The first configuration becomes every later one's ancestor; the current
  // one is the first named "PC" (ASCII case ignored), or none.
  void SelectConfiguration();
  // The first configuration of that name (ASCII case ignored), or null.
  const GameProjectConfigData* FindConfiguration(std::string_view name) const;
  const GameProjectConfigData* CurrentConfiguration() const { return current_; }
  const GameProjectConfigData* FirstConfiguration() const { return first_; }

 private:
  // The configurations listed, in order.
  std::vector<GameProjectConfigData*> Configurations() const;

  const GameProjectConfigData* current_ = nullptr;
  const GameProjectConfigData* first_ = nullptr;
};

// The index of each property of the four classes.
struct GameProjectIndexes {
  int32_t configurations, id, title;
  int32_t minCompression, maxCompression, platformHardware, projectId, fileSystem, imageSets,
      widgetStyles, scriptModules;
  int32_t pathName, pathDirectory;
  int32_t moduleName, modulePath, moduleEntryPoint;
};
const GameProjectIndexes& GameProjectPropertyIndexes();

class GameProjectManager {
 public:
  // The longest directory path a mount takes.
  static constexpr size_t kMaxPathLength = 259;
  static constexpr int32_t kFirstMountOrder = -500;

  GameProjectManager();
  ~GameProjectManager();
  GameProjectManager(const GameProjectManager&) = delete;
  GameProjectManager& operator=(const GameProjectManager&) = delete;

  // True when a project was read; then its configuration is chosen and its
  // directories mounted on the global file system. A file with an error
  // keeps what was read before it.
  bool Load(const char* path);
  // The factory given to the reader; null for other class names.
  BaseContainer* CreateObject(const char* name, const char* className);
  void MountFileSystems();
  // Mounts go to this file system instead of the global one (tests).
  void SetFileSystem(FileSystem* fileSystem) { fileSystem_ = fileSystem; }

  const ReflectedClass* FindClass(std::string_view name) const;
  const GameProjectData* Project() const { return project_; }
  const std::string& ProjectPath() const { return path_; }
  // Whether the last load found its file.
  bool FileFound() const { return fileFound_; }

 private:
  void ReleaseProject();

  std::map<std::string, std::unique_ptr<ReflectedClass>, std::less<>> classes_;
  std::string path_;
  bool fileFound_ = false;
  GameProjectData* project_ = nullptr;
  FileSystem* fileSystem_ = nullptr;
};

GameProjectManager* GetGameProjectManager();

// The folder of the project file with forward slashes and one closing slash
// (nothing for a bare file name), then the directory as written.
std::string GameProjectDirectoryPath(const std::string& projectPath, std::string_view directory);

}  // namespace zrn
