#pragma once
// The game project file: which directories the engine mounts and where the
// game's script modules live. The file is a definition text of the engine's
// container format; the container reader fills objects of four reflected
// classes, the manager picks the configuration "PC" and mounts its
// directories from order -500 upwards.
//
// The container reader belongs to a later layer. Until one is installed
// the manager reports that it is not present, mounts nothing, and the
// engine starts without a project.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/zrn/generic_class.h"
#include "core/zrn/module.h"

namespace zrn {

class CInputStream;
class FileSystem;

using ReflectedClass = GenericClass<BaseVariableDef>;

// The values a project object holds, by property index of its class. A
// configuration may fall back to another object for what it does not set.
class ProjectObject : public Item {
 public:
  static const TypeInfo kTypeInfo;

  ProjectObject(const ReflectedClass& reflected, std::string_view name);
  ~ProjectObject() override;

  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || Item::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "BaseSource"; }

  const ReflectedClass& Class() const { return *class_; }

  void SetString(int32_t index, std::string_view text);
  // Takes over the object's reference.
  void AddObject(int32_t index, ProjectObject* object);
  void AddString(int32_t index, std::string_view text);

  // Its own value, else the fallback's; null when neither sets it.
  const std::string* GetString(int32_t index) const;
  const std::vector<ProjectObject*>* GetObjects(int32_t index) const;
  const std::vector<std::string>* GetStrings(int32_t index) const;
  // By property name; null when the class has no such property.
  const std::string* GetString(std::string_view name) const;

  void SetFallback(const ProjectObject* fallback) { fallback_ = fallback; }
  const ProjectObject* Fallback() const { return fallback_; }

 private:
  const ReflectedClass* class_;
  const ProjectObject* fallback_ = nullptr;
  std::map<int32_t, std::string> strings_;
  std::map<int32_t, std::vector<ProjectObject*>> objects_;
  std::map<int32_t, std::vector<std::string>> stringArrays_;
};

class GameProjectConfigData final : public ProjectObject {
 public:
  static const TypeInfo kTypeInfo;
  using ProjectObject::ProjectObject;

  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || ProjectObject::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "GameProjectConfigData"; }
};

class GameProjectData final : public ProjectObject {
 public:
  static const TypeInfo kTypeInfo;
  using ProjectObject::ProjectObject;

  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || ProjectObject::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "GameProjectData"; }

  // The first configuration becomes every later one's fallback; the current
  // one is the first named "PC" (ASCII case ignored), or none.
  void SelectConfiguration();
  // The first configuration of that name (ASCII case ignored), or null.
  const ProjectObject* FindConfiguration(std::string_view name) const;
  const ProjectObject* CurrentConfiguration() const { return current_; }
  const ProjectObject* FirstConfiguration() const { return first_; }

 private:
  const ProjectObject* current_ = nullptr;
  const ProjectObject* first_ = nullptr;
};

// The loader the container reader creates objects through.
class ContainerSerializeInputAdapter {
 public:
  // (depth, object name or null, class name, resource name or null): a new
  // object holding one reference, or null.
  using CreateCallback =
      std::function<ProjectObject*(uint32_t, const char*, const char*, const char*)>;

  explicit ContainerSerializeInputAdapter(CreateCallback create) : create_(std::move(create)) {}
  virtual ~ContainerSerializeInputAdapter() = default;

  virtual ProjectObject* CreateObject(uint32_t depth, const char* name, const char* className,
                                      const char* resourceName);

 private:
  CreateCallback create_;
};

// The container text reader: reads the whole stream, creating and filling
// objects through the loader.
class ContainerTextReader {
 public:
  virtual ~ContainerTextReader() = default;
  virtual bool ParseText(ContainerSerializeInputAdapter& loader, CInputStream& stream) = 0;
};

// Null: the reader is not present.
void SetContainerTextReader(ContainerTextReader* reader);
ContainerTextReader* GetContainerTextReader();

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
  // directories mounted on the global file system.
  bool Load(const char* path);
  // The factory given to the reader; null for other class names.
  ProjectObject* CreateObject(const char* name, const char* className);
  void MountFileSystems();
  // Mounts go to this file system instead of the global one (tests).
  void SetFileSystem(FileSystem* fileSystem) { fileSystem_ = fileSystem; }

  const ReflectedClass* FindClass(std::string_view name) const;
  const GameProjectData* Project() const { return project_; }
  const std::string& ProjectPath() const { return path_; }

 private:
  void ReleaseProject();

  std::map<std::string, std::unique_ptr<ReflectedClass>, std::less<>> classes_;
  std::string path_;
  GameProjectData* project_ = nullptr;
  FileSystem* fileSystem_ = nullptr;
};

GameProjectManager* GetGameProjectManager();

// The folder of the project file with forward slashes and one closing slash
// (nothing for a bare file name), then the directory as written.
std::string GameProjectDirectoryPath(const std::string& projectPath, std::string_view directory);

}  // namespace zrn
