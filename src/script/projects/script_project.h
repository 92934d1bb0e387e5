#pragma once
// Script projects: the sources of one script module and how to compile them
// below a parent module. A root project compiles into the script context
// itself; every other project compiles a child module of its parent
// project's module. A project's file list can be kept in an XML project
// file (".sproj").

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "src/system/cparser.h"

class TiXmlElement;

namespace zrn {

class ScriptContext;
class ScriptModule;
class ScriptProject;
class ScriptProjectManager;

class ScriptProjectItem {
 public:
  ScriptProjectItem() = default;
  explicit ScriptProjectItem(std::string path) : path_(std::move(path)) {}
  virtual ~ScriptProjectItem() = default;
  ScriptProjectItem(const ScriptProjectItem&) = delete;
  ScriptProjectItem& operator=(const ScriptProjectItem&) = delete;

  const std::string& Path() const { return path_; }
  void SetPath(std::string path) { path_ = std::move(path); }
  // The project that lists the item; null for a root project.
  ScriptProject* Parent() const { return parent_; }
  void SetParent(ScriptProject* parent) { parent_ = parent; }

 private:
  std::string path_;
  ScriptProject* parent_ = nullptr;
};

// One source file or source directory of a project.
class ScriptProjectFile : public ScriptProjectItem {
 public:
  using ScriptProjectItem::ScriptProjectItem;
  // Sets the element's "path" attribute.
  virtual void Write(TiXmlElement& element) const;
};

class ScriptProject : public ScriptProjectItem {
 public:
  static constexpr uint32_t kDefaultMemorySize = 0x100000;

  // Keeps the first compile error for the error box and logs every error.
  class FirstErrorHandler final : public CParseErrorHandler {
   public:
    void OnError(int kind, const char* file, int line, const char* message) override;
    void Reset();
    bool HasError() const { return !message_.empty(); }
    const std::string& File() const { return file_; }
    const std::string& Message() const { return message_; }
    int32_t Line() const { return line_; }

   private:
    bool first_ = true;
    std::string file_;
    std::string message_;
    int32_t line_ = 0;
  };

  explicit ScriptProject(std::string path);
  ~ScriptProject() override;

  // Deletes every child project and every file.
  virtual void Clear();
  // Appends the "file" entries of element that the project does not list.
  virtual void ReadFiles(const TiXmlElement& element);
  // A "file" element per entry when the first entry is a ".c" file; none
  // for a project of directories.
  virtual void WriteFiles(TiXmlElement& element) const;
  // The script context a root project compiles into, with a reference for
  // the caller: the engine's global context when it exists, else a new one
  // that becomes the global context. A context is deleted by its owner,
  // not by its references: the engine owns its own, and the caller of a
  // compile that made one owns that one.
  virtual ScriptContext* CreateContext();
  // Derived projects add defines, classes and enums before the compile and
  // bind natives and classes after it.
  virtual void OnBeforeCompile(ScriptModule& module, ScriptContext& context) {}
  virtual void OnAfterCompile(ScriptModule& module, ScriptContext& context, int32_t flag) {}
  virtual ScriptModule* Build(ScriptModule* parent) { return Compile(parent, nullptr, 1); }
  virtual bool ShouldSave() const { return true; }
  // Adds a "project" element for this project below parent, saves the
  // project's own file when it should, then writes the child projects.
  virtual TiXmlElement* WriteProjectNode(TiXmlElement& parent);
  virtual void AddFile(const char* path);
  // The error box: 0 compiles again, anything else gives up.
  virtual int32_t OnCompileError(const FirstErrorHandler& handler);

  // The compiled module (for a root project the context), with a reference
  // for the caller; null when the compile failed. With an override handler
  // errors go there and a failure gives up at once.
  ScriptModule* Compile(ScriptModule* parent, CParseErrorHandler* override, int32_t flag);

  // Reads the project's own file; false, changing nothing, when it is
  // missing, empty, not XML or has no "project" root.
  bool Load();
  // The same for a project file's text.
  bool LoadText(const std::string& text);
  bool Save();

  ScriptProjectFile* FindFile(const char* path) const;
  // The path of file n; empty when there is none.
  std::string GetFilePath(size_t n) const;
  // The file name of the path without its extension.
  std::string GetModuleName() const;

  const std::vector<std::unique_ptr<ScriptProject>>& Children() const { return children_; }
  const std::vector<std::unique_ptr<ScriptProjectFile>>& Files() const { return files_; }
  size_t AddedFileCount() const { return addedFiles_; }
  void AddChild(std::unique_ptr<ScriptProject> child) { children_.push_back(std::move(child)); }

  const std::string& EntryPoint() const { return entryPoint_; }
  void SetEntryPoint(std::string name) { entryPoint_ = std::move(name); }
  uint32_t MemorySize() const { return memorySize_; }
  void SetMemorySize(uint32_t size) { memorySize_ = size; }

 private:
  std::unique_ptr<ScriptProjectFile> NewFile(const char* path) const;

  std::vector<std::unique_ptr<ScriptProject>> children_;
  std::vector<std::unique_ptr<ScriptProjectFile>> files_;
  std::string entryPoint_;
  uint32_t memorySize_ = kDefaultMemorySize;
  size_t addedFiles_ = 0;
};

}  // namespace zrn
