/*
 * Defines the property classes of a game project, reads a project file into objects of those
 * classes and mounts the directories its chosen configuration lists. Constructing a
 * GameProjectManager builds the classes and fills the shared index table, which the later property
 * reads depend on. Load then parses the text, with CreateObject making each object from its class
 * name, selects the configuration and mounts its directories, in that order. The manager holds its
 * own reference to the project until another one replaces it or the manager goes.
 */
#include "src/system/game_project.h"

#include <atomic>
#include <cstring>

#include "src/system/containers/container_text.h"
#include "src/system/engine_log_outputs.h"
#include "src/system/file_system.h"
#include "src/system/log_print.h"
#include "src/system/streams.h"

namespace zrn {
namespace {

// The manager constructed last, or null once that one is destroyed.
std::atomic<GameProjectManager*> gGameProjectManager{nullptr};
// Plain data, written by the Make functions during a manager's construction, before the manager is
// published. Until then all indexes are zero and must not be used.
GameProjectIndexes gIndexes{};

bool SameIgnoringAsciiCase(std::string_view left, std::string_view right) {
  if (left.size() != right.size()) return false;
  for (size_t i = 0; i < left.size(); ++i) {
    const auto a = static_cast<unsigned char>(left[i]);
    const auto b = static_cast<unsigned char>(right[i]);
    if (a == b) continue;
    // Differing bytes match only as the two cases of one letter. "P" (0x50) and "p" (0x70) both
    // become 0x70. "@" and "`" also agree after the OR, at 0x60, but that lies below "a", so they
    // stay different. Bytes from 0x80 up match only themselves.
    if ((a | 0x20) != (b | 0x20) || (a | 0x20) < 'a' || (a | 0x20) > 'z') return false;
  }
  return true;
}

constexpr int32_t kInt = kPropertyInt;
constexpr int32_t kString = kPropertyString;
// An array's type code is the array code plus the code of its elements; the readers below build
// the same sum to step through a list.
constexpr int32_t kStringArray = kPropertyArray + kPropertyString;
constexpr int32_t kObjectArray = kPropertyArray + kPropertyObject;

// Returns the index of the new variable. Callers must store it in gIndexes, since values are read
// by index and not by name.
int32_t Add(ReflectedClass& reflected, int32_t type, const char* name, const char* defaultText,
            const char* editor, const char* range, const char* description,
            const std::vector<std::pair<std::string, int32_t>>& choices = {}) {
  return reflected.AddVariable(
      BaseVariableDef(type, name, 0, defaultText, editor, range, description, choices, 0));
}

std::unique_ptr<ReflectedClass> MakeProjectClass() {
  // CreateObject compares class names with this text, so a change here alone would leave project
  // files without a project object.
  auto reflected = std::make_unique<ReflectedClass>("GameProjectClass");
  gIndexes.configurations =
      Add(*reflected, kObjectArray, "Configurations", nullptr, "object", nullptr, nullptr);
  gIndexes.id = Add(*reflected, kString, "ID", "MarrowinBasedGame", "editbox", nullptr, "Game ID");
  gIndexes.title = Add(*reflected, kString, "TITLE", "Marrowin Based Game", "editbox", nullptr,
                       "Title to show in GUI");
  return reflected;
}

std::unique_ptr<ReflectedClass> MakeConfigClass() {
  auto reflected = std::make_unique<ReflectedClass>("GameProjectConfigClass");
  gIndexes.minCompression = Add(*reflected, kInt, "minCompression", "0", "slider", "0 9 1",
                                "Forces minimal compression for supported resources");
  gIndexes.maxCompression = Add(*reflected, kInt, "maxCompression", "9", "slider", "0 9 1",
                                "Forces maximal compression for supported resources");
  // The default "0" stands for the choice PC. This value does not decide which configuration is
  // used: SelectConfiguration goes by the object's name.
  gIndexes.platformHardware =
      Add(*reflected, kInt, "platformHardware", "0", "combobox", nullptr, "Hardware",
          {{"PC", 0}, {"APPLE", 1}, {"XBOX_ONE", 2}, {"PS4", 3}});
  gIndexes.projectId = Add(*reflected, kString, "projectId", "", "editbox", nullptr,
                           "Product ID - Hexadecimal representation");
  // The list MountFileSystems walks; its entries are read with the pathName and pathDirectory
  // indexes.
  gIndexes.fileSystem =
      Add(*reflected, kObjectArray, "FileSystem", nullptr, "object", nullptr, nullptr);
  gIndexes.imageSets =
      Add(*reflected, kStringArray, "imageSets", nullptr, "editbox", nullptr, "Image Sets");
  gIndexes.widgetStyles =
      Add(*reflected, kStringArray, "widgetStyles", nullptr, "editbox", nullptr, "Widget Styles");
  gIndexes.scriptModules =
      Add(*reflected, kObjectArray, "ScriptModules", nullptr, "object", nullptr, nullptr);
  return reflected;
}

std::unique_ptr<ReflectedClass> MakeFileSystemPathClass() {
  auto reflected = std::make_unique<ReflectedClass>("FileSystemPathClass");
  gIndexes.pathName = Add(*reflected, kString, "Name", "", "editbox", nullptr, "Path name");
  gIndexes.pathDirectory =
      Add(*reflected, kString, "Directory", "", "editbox", nullptr, "Directory path");
  return reflected;
}

std::unique_ptr<ReflectedClass> MakeScriptModulePathClass() {
  auto reflected = std::make_unique<ReflectedClass>("ScriptModulePathClass");
  gIndexes.moduleName = Add(*reflected, kString, "Name", "", "editbox", nullptr, "Module name");
  gIndexes.modulePath = Add(*reflected, kString, "Path", "", "editbox", nullptr, "Module path");
  gIndexes.moduleEntryPoint =
      Add(*reflected, kString, "EntryPoint", "", "editbox", nullptr, "Module entry point");
  return reflected;
}

}  // namespace

// Replaces the file name in the project path with the directory. "C:\games\demo\my.project" and
// "data" give "C:/games/demo/data". A project path without a separator leaves just the directory,
// relative as it stands. Separators inside the directory are not changed.
std::string GameProjectDirectoryPath(const std::string& projectPath, std::string_view directory) {
  std::string path = projectPath;
  for (char& c : path)
    if (c == '\\') c = '/';
  const size_t slash = path.rfind('/');
  path.resize(slash == std::string::npos ? 0 : slash + 1);
  if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
  path.append(directory);
  return path;
}

const TypeInfo GameProjectConfigData::kTypeInfo{"GameProjectConfigData"};
const TypeInfo GameProjectData::kTypeInfo{"GameProjectData"};

// The pointers are borrowed from the project's list and hold no reference, so they must not
// outlive the project. They are writable although the method is const, because SelectConfiguration
// sets ancestors through them.
std::vector<GameProjectConfigData*> GameProjectData::Configurations() const {
  std::vector<GameProjectConfigData*> configurations;
  const PropertyArray* const list = GetObjectArray(GameProjectPropertyIndexes().configurations);
  if (list == nullptr) return configurations;
  constexpr int32_t kCode = kPropertyArray + kPropertyObject;
  for (uint32_t i = 0; i < list->count; ++i) {
    // The array element is itself a pointer, so the element's address is read once more to reach
    // the item. A null item is skipped below.
    const Item* const item = *static_cast<const Item* const*>(PropertyArrayElement(*list, kCode, i));
    // Only configurations count, whatever else the list was given.
    if (item != nullptr && item->IsKindOf(&GameProjectConfigData::kTypeInfo))
      configurations.push_back(
          static_cast<GameProjectConfigData*>(const_cast<Item*>(item)));
  }
  return configurations;
}

// Makes the first configuration the ancestor of the others and the first one named "PC", in any
// letter case, the current one. For "Base", "PC", "pc" both later ones get "Base" as ancestor and
// "PC" is current. A lone "PC" is first and current at once. Without a "PC", current stays null
// and nothing gets mounted. Both pointers are cleared first, so the method can run again.
void GameProjectData::SelectConfiguration() {
  current_ = nullptr;
  first_ = nullptr;
  for (GameProjectConfigData* configuration : Configurations()) {
    if (first_ == nullptr) {
      first_ = configuration;
    } else if (configuration != first_) {
      configuration->SetAncestor(first_);
    }
    if (current_ == nullptr && SameIgnoringAsciiCase(configuration->Name(), "PC"))
      current_ = configuration;
  }
}

// With duplicate names the first in list order wins; null when none matches.
const GameProjectConfigData* GameProjectData::FindConfiguration(std::string_view name) const {
  for (const GameProjectConfigData* configuration : Configurations())
    if (SameIgnoringAsciiCase(configuration->Name(), name)) return configuration;
  return nullptr;
}

const GameProjectIndexes& GameProjectPropertyIndexes() {
  return gIndexes;
}

GameProjectManager::GameProjectManager() {
  for (auto* make : {&MakeProjectClass, &MakeConfigClass, &MakeFileSystemPathClass,
                     &MakeScriptModulePathClass}) {
    std::unique_ptr<ReflectedClass> reflected = make();
    // Copied before the emplace, because the pointer is moved away in that call.
    const std::string name = reflected->Name();
    classes_.emplace(name, std::move(reflected));
  }
  // Comes last, so that whoever gets the manager from GetGameProjectManager finds its classes and
  // the indexes complete.
  gGameProjectManager.store(this);
}

GameProjectManager::~GameProjectManager() {
  GameProjectManager* expected = this;
  // Clears the global pointer only while it still names this manager; a newer manager stays
  // published.
  gGameProjectManager.compare_exchange_strong(expected, nullptr);
  ReleaseProject();
}

void GameProjectManager::ReleaseProject() {
  if (project_ != nullptr) project_->Release();
  project_ = nullptr;
}

const ReflectedClass* GameProjectManager::FindClass(std::string_view name) const {
  const auto found = classes_.find(name);
  return found != classes_.end() ? found->second.get() : nullptr;
}

bool GameProjectManager::Load(const char* path) {
  // Kept as a member because MountFileSystems resolves the listed directories against it.
  path_ = path != nullptr ? path : "";
  CFileInputStream stream(path_.c_str());
  fileFound_ = stream.IsOpen();
  // A file that does not open ends the call before ReleaseProject, so a project loaded earlier
  // stays.
  if (!fileFound_) {
    LogPrint(kLogWarning, kLogChannelEngine, "Can't find game project file \"%s\"", path_.c_str());
    return false;
  }
  // The old project goes before parsing, so a null project_ afterwards means that the text created
  // no project object.
  ReleaseProject();
  // The reader asks for each object by name and class name; a missing or unknown class gives it
  // null.
  ContainerSerializeInputAdapter loader(
      [this](uint32_t, const char* name, const char* className, const ResourceName&) {
        return CreateObject(name, className);
      });
  BaseContainer::ParseText(loader, stream, path_.c_str());
  if (project_ == nullptr) return false;
  // Must come before mounting, which reads the current configuration. Directories that fail to
  // mount only log warnings, so Load still returns true.
  project_->SelectConfiguration();
  MountFileSystems();
  return true;
}

BaseContainer* GameProjectManager::CreateObject(const char* name, const char* className) {
  if (className == nullptr) return nullptr;
  const ReflectedClass* const reflected = FindClass(className);
  if (reflected == nullptr) return nullptr;
  const std::string_view objectName = name != nullptr ? name : "";
  const std::string_view kind = className;
  if (kind == "GameProjectClass") {
    // The manager keeps the project; the reader releases its own reference.
    auto* project = new GameProjectData(reflected, objectName);
    // A second project object in the same text replaces the first here, so the last one is kept.
    ReleaseProject();
    project->AddRef();
    project_ = project;
    return project;
  }
  if (kind == "GameProjectConfigClass") return new GameProjectConfigData(reflected, objectName);
  // Path and module entries need no type of their own; their properties are read through the
  // generic container by index.
  return new BaseSource(reflected, objectName);
}

void GameProjectManager::MountFileSystems() {
  if (project_ == nullptr) return;
  const GameProjectConfigData* const configuration = project_->CurrentConfiguration();
  if (configuration == nullptr) {
    LogPrint(kLogWarning, kLogChannelEngine,
             "Game project \"%s\" has no configuration \"PC\"; no project directories are mounted",
             path_.c_str());
    return;
  }
  const PropertyArray* const entries =
      configuration->GetObjectArray(GameProjectPropertyIndexes().fileSystem);
  if (entries == nullptr) return;
  // A file system set on the manager takes precedence over the engine's. With neither, each usable
  // entry ends in the warning below.
  FileSystem* const fileSystem = fileSystem_ != nullptr ? fileSystem_ : GetEngineFileSystem();
  int32_t order = kFirstMountOrder;
  constexpr int32_t kCode = kPropertyArray + kPropertyObject;
  for (uint32_t i = 0; i < entries->count; ++i) {
    const Item* const item = *static_cast<const Item* const*>(PropertyArrayElement(*entries, kCode, i));
    const auto* const entry = static_cast<const BaseContainer*>(item);
    // The order advances before any entry can be skipped, so it depends only on the place in the
    // list: the third entry gets kFirstMountOrder + 2 even when the second is null or fails.
    const int32_t entryOrder = order++;
    if (entry == nullptr) continue;
    // Tells an entry without a name from one with a name, even an empty one: the former passes
    // null to AddPath, the latter its text.
    const bool named = entry->HasProperty(GameProjectPropertyIndexes().pathName);
    const std::string name = named ? entry->GetString(GameProjectPropertyIndexes().pathName) : "";
    const char* const directory = entry->GetString(GameProjectPropertyIndexes().pathDirectory);
    const std::string path = GameProjectDirectoryPath(path_, directory);
    // Only this entry is dropped; the loop goes on with the rest.
    if (path.size() > kMaxPathLength) {
      LogPrint(kLogWarning, kLogChannelEngine,
               "Can't add filesystem directory \"%s\": the path is longer than %zu characters",
               path.c_str(), kMaxPathLength);
      continue;
    }
    if (fileSystem == nullptr ||
        !fileSystem->AddPath(path.c_str(), 1, named ? name.c_str() : nullptr, entryOrder, 0)) {
      LogPrint(kLogWarning, kLogChannelEngine, "Can't add filesystem directory \"%s\"",
               path.c_str());
      continue;
    }
    LogPrint(kLogInformation, kLogChannelEngine, "Game project directory \"%s\" mounted as \"%s\"",
             path.c_str(), named ? name.c_str() : "");
  }
}

GameProjectManager* GetGameProjectManager() {
  return gGameProjectManager.load();
}

}  // namespace zrn
