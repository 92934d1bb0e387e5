#pragma once
// The owner of the tree of script projects. The manager registers itself as
// the process's project manager while it lives; projects and their XML
// readers reach it there.

#include <cstdint>
#include <memory>
#include <vector>

#include "src/script/projects/script_project.h"

class TiXmlElement;

namespace zrn {

class ScriptProjectManager {
 public:
  ScriptProjectManager();
  virtual ~ScriptProjectManager();
  ScriptProjectManager(const ScriptProjectManager&) = delete;
  ScriptProjectManager& operator=(const ScriptProjectManager&) = delete;

  // The registered manager, or null.
  static ScriptProjectManager* Current();

  // Deletes every project.
  virtual void Clear();
  // The game's manager builds its projects here.
  virtual void SetupProjects() {}
  // The project of element's "path" (found in the tree or made and added
  // below parent), its own file loaded, then its nested "project" elements;
  // null for an element without a path.
  virtual ScriptProject* LoadProjectNode(const TiXmlElement& element, ScriptProject* parent);
  virtual std::unique_ptr<ScriptProject> NewProject(const char* path);
  virtual std::unique_ptr<ScriptProjectFile> NewFile(const char* path);

  // A project with its memory size, its source path added and its entry
  // point; not yet in the tree.
  std::unique_ptr<ScriptProject> CreateProject(const char* projectPath, const char* sourcePath,
                                               const char* entryPoint, uint32_t memorySize);
  // Appends the project below parent, or to the root projects; the project
  // now belongs to the tree.
  ScriptProject* AddProject(std::unique_ptr<ScriptProject> project, ScriptProject* parent);
  // Root projects compared exactly, their descendants depth first ignoring
  // ASCII case.
  ScriptProject* FindProject(const char* path) const;

  const std::vector<std::unique_ptr<ScriptProject>>& Roots() const { return roots_; }

 private:
  std::vector<std::unique_ptr<ScriptProject>> roots_;
  uint32_t reserved_ = 0;
};

}  // namespace zrn
