#include "src/script/projects/script_project_manager.h"

#include <strings.h>
#include <tinyxml.h>

#include <atomic>

namespace zrn {

namespace {

std::atomic<ScriptProjectManager*> gManager{nullptr};

ScriptProject* FindBelow(const ScriptProject& project, const char* path) {
  for (const std::unique_ptr<ScriptProject>& child : project.Children()) {
    if (strcasecmp(child->Path().c_str(), path) == 0) return child.get();
    if (ScriptProject* const found = FindBelow(*child, path)) return found;
  }
  return nullptr;
}

}  // namespace

ScriptProjectManager::ScriptProjectManager() {
  gManager.store(this, std::memory_order_release);
}

ScriptProjectManager::~ScriptProjectManager() {
  roots_.clear();
  ScriptProjectManager* self = this;
  gManager.compare_exchange_strong(self, nullptr);
}

ScriptProjectManager* ScriptProjectManager::Current() {
  return gManager.load(std::memory_order_acquire);
}

void ScriptProjectManager::Clear() {
  roots_.clear();
  reserved_ = 0;
}

std::unique_ptr<ScriptProject> ScriptProjectManager::NewProject(const char* path) {
  return std::make_unique<ScriptProject>(path != nullptr ? path : "");
}

std::unique_ptr<ScriptProjectFile> ScriptProjectManager::NewFile(const char* path) {
  return std::make_unique<ScriptProjectFile>(path != nullptr ? path : "");
}

std::unique_ptr<ScriptProject> ScriptProjectManager::CreateProject(const char* projectPath,
                                                                   const char* sourcePath,
                                                                   const char* entryPoint,
                                                                   uint32_t memorySize) {
  std::unique_ptr<ScriptProject> project = NewProject(projectPath);
  project->SetMemorySize(memorySize);
  project->AddFile(sourcePath);
  project->SetEntryPoint(entryPoint != nullptr ? entryPoint : "");
  return project;
}

ScriptProject* ScriptProjectManager::AddProject(std::unique_ptr<ScriptProject> project,
                                                ScriptProject* parent) {
  ScriptProject* const added = project.get();
  added->SetParent(parent);
  if (parent != nullptr) {
    parent->AddChild(std::move(project));
  } else {
    roots_.push_back(std::move(project));
  }
  return added;
}

ScriptProject* ScriptProjectManager::FindProject(const char* path) const {
  if (path == nullptr) return nullptr;
  for (const std::unique_ptr<ScriptProject>& root : roots_) {
    if (root->Path() == path) return root.get();
    if (ScriptProject* const found = FindBelow(*root, path)) return found;
  }
  return nullptr;
}

ScriptProject* ScriptProjectManager::LoadProjectNode(const TiXmlElement& element,
                                                     ScriptProject* parent) {
  const char* const path = element.Attribute("path");
  if (path == nullptr || path[0] == '\0') return nullptr;
  ScriptProject* project = FindProject(path);
  if (project == nullptr) project = AddProject(NewProject(path), parent);
  project->Load();
  for (const TiXmlElement* child = element.FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement()) {
    if (strcasecmp(child->Value(), "project") == 0) LoadProjectNode(*child, project);
  }
  return project;
}

}  // namespace zrn
