#include "src/script/projects/script_project.h"

#include <strings.h>
#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "banks/outside_xml.h"
#include "src/script/host/quillon_script_context.h"
#include "src/script/projects/script_project_manager.h"
#include "src/system/engine_log.h"
#include "src/system/file_access.h"
#include "src/system/file_system.h"
#include "src/system/static_buffer.h"

namespace zrn {

namespace {

bool EqualIgnoringCase(const std::string& a, const char* b) {
  return b != nullptr && strcasecmp(a.c_str(), b) == 0;
}

bool EndsWith(const std::string& text, const char* suffix) {
  const size_t length = std::strlen(suffix);
  return text.size() >= length && text.compare(text.size() - length, length, suffix) == 0;
}

}  // namespace

void ScriptProjectFile::Write(TiXmlElement& element) const {
  element.SetAttribute("path", Path().c_str());
}

void ScriptProject::FirstErrorHandler::Reset() {
  first_ = true;
  file_.clear();
  message_.clear();
  line_ = 0;
}

void ScriptProject::FirstErrorHandler::OnError(int kind, const char* file, int line,
                                               const char* message) {
  if (first_ && kind == kError) {
    first_ = false;
    file_ = file != nullptr ? file : "";
    message_ = message != nullptr ? message : "";
    line_ = line;
  }
  EngineLog(kLogInformation, kLogChannelScript, "%s(%d): %s: %s", file != nullptr ? file : "",
           line, kind == kError ? "error" : "warning", message != nullptr ? message : "");
}

ScriptProject::ScriptProject(std::string path) : ScriptProjectItem(std::move(path)) {}

ScriptProject::~ScriptProject() = default;

void ScriptProject::Clear() {
  children_.clear();
  files_.clear();
  addedFiles_ = 0;
}

std::unique_ptr<ScriptProjectFile> ScriptProject::NewFile(const char* path) const {
  if (ScriptProjectManager* const manager = ScriptProjectManager::Current())
    return manager->NewFile(path);
  return std::make_unique<ScriptProjectFile>(path);
}

ScriptProjectFile* ScriptProject::FindFile(const char* path) const {
  for (const std::unique_ptr<ScriptProjectFile>& file : files_) {
    if (file->Path().c_str() == path || EqualIgnoringCase(file->Path(), path)) return file.get();
  }
  return nullptr;
}

std::string ScriptProject::GetFilePath(size_t n) const {
  return n < files_.size() ? files_[n]->Path() : std::string();
}

std::string ScriptProject::GetModuleName() const {
  const std::string& path = Path();
  const size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

void ScriptProject::AddFile(const char* path) {
  if (path == nullptr || path[0] == '\0') return;
  const auto found =
      std::find_if(files_.begin(), files_.end(), [path](const auto& file) {
        return EqualIgnoringCase(file->Path(), path);
      });
  const auto position = static_cast<size_t>(found - files_.begin());
  if (found != files_.end() && position < addedFiles_) return;
  std::unique_ptr<ScriptProjectFile> entry;
  if (found != files_.end()) {
    // A file read from the project file joins the added block at its end.
    entry = std::move(*found);
    files_.erase(found);
  } else {
    entry = NewFile(path);
  }
  entry->SetParent(this);
  files_.insert(files_.begin() + static_cast<std::ptrdiff_t>(addedFiles_), std::move(entry));
  ++addedFiles_;
}

void ScriptProject::ReadFiles(const TiXmlElement& element) {
  for (const TiXmlElement* child = element.FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement()) {
    if (strcasecmp(child->Value(), "file") != 0) continue;
    const char* const path = child->Attribute("path");
    // An entry without a path names nothing to compile.
    if (path == nullptr || path[0] == '\0' || FindFile(path) != nullptr) continue;
    std::unique_ptr<ScriptProjectFile> entry = NewFile(path);
    entry->SetParent(this);
    files_.push_back(std::move(entry));
  }
}

void ScriptProject::WriteFiles(TiXmlElement& element) const {
  if (files_.empty() || !EndsWith(files_.front()->Path(), ".c")) return;
  for (const std::unique_ptr<ScriptProjectFile>& file : files_) {
    auto* const entry = new TiXmlElement("file");
    element.LinkEndChild(entry);
    file->Write(*entry);
  }
}

bool ScriptProject::Load() {
  FileSystem* const fileSystem = GetEngineFileSystem();
  if (fileSystem == nullptr || Path().empty()) return false;
  void* buffer = nullptr;
  uint32_t size = 0;
  if (!fileSystem->LoadFile(Path().c_str(), &buffer, &size, true)) return false;
  const std::string text(static_cast<const char*>(buffer), size);
  fileSystem->FreeFileBuffer(buffer);
  return LoadText(text);
}

bool ScriptProject::LoadText(const std::string& text) {
  std::string problem;
  TiXmlDocument document;
  if (const std::optional<outside_xml::Fault> fault = outside_xml::Parse(document, text)) {
    problem = outside_xml::Describe({}, *fault);
  } else if (const TiXmlElement* const root = document.FirstChildElement();
             root == nullptr || std::strcmp(root->Value(), "project") != 0) {
    problem = "no \"project\" element";
  }
  if (!problem.empty()) {
    EngineLog(kLogWarning, kLogChannelScript, "Cannot read the script project \"%s\": %s",
              Path().c_str(), problem.c_str());
    return false;
  }
  ReadFiles(*document.FirstChildElement());
  return true;
}

bool ScriptProject::Save() {
  FileSystem* const fileSystem = GetEngineFileSystem();
  if (fileSystem == nullptr || Path().empty()) return false;
  TiXmlDocument document;
  document.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
  auto* const root = new TiXmlElement("project");
  document.LinkEndChild(root);
  WriteFiles(*root);
  TiXmlPrinter printer;
  document.Accept(&printer);
  // Whole-file saving takes only "$name:" paths; a project file may be
  // named relative to the data folders.
  VFile* const file = fileSystem->OpenFile(Path().c_str(), kFileOpenWrite);
  if (file == nullptr) return false;
  const auto size = static_cast<uint32_t>(printer.Size());
  const bool written = file->Write(printer.CStr(), size) == size;
  file->Close();
  return written;
}

TiXmlElement* ScriptProject::WriteProjectNode(TiXmlElement& parent) {
  auto* const element = new TiXmlElement("project");
  parent.LinkEndChild(element);
  element->SetAttribute("path", Path().c_str());
  if (ShouldSave() && !Save())
    EngineLog(kLogWarning, kLogChannelScript, "Cannot write the script project \"%s\"",
             Path().c_str());
  for (const std::unique_ptr<ScriptProject>& child : children_) child->WriteProjectNode(*element);
  return element;
}

ScriptContext* ScriptProject::CreateContext() {
  if (QuillonScriptContext* const global = QuillonScriptContext::Global()) {
    global->AddRef();
    return global;
  }
  auto* const context = new QuillonScriptContext(CreateStaticBuffer(memorySize_, false));
  QuillonScriptContext::SetGlobal(context);
  return context;
}

int32_t ScriptProject::OnCompileError(const FirstErrorHandler& handler) {
  char text[1024];
  const std::string name = GetModuleName();
  if (handler.HasError()) {
    std::snprintf(text, sizeof text, "Can't compile \"%s\" script module!\n\n%s(%d): %s",
                  name.c_str(), handler.File().c_str(), handler.Line(),
                  handler.Message().c_str());
  } else {
    std::snprintf(text, sizeof text, "Can't compile \"%s\" script module!", name.c_str());
  }
  QuillonScriptContext* const global = QuillonScriptContext::Global();
  if (global == nullptr) {
    EngineLog(kLogError, kLogChannelScript, "%s", text);
    return 1;
  }
  return global->VMErrorHandler().Report(text, "Compile error");
}

ScriptModule* ScriptProject::Compile(ScriptModule* parent, CParseErrorHandler* override,
                                     int32_t flag) {
  std::vector<std::string> paths;
  for (size_t n = 0; n < addedFiles_; ++n) paths.push_back(GetFilePath(n));
  std::vector<const char*> pathTexts;
  for (const std::string& path : paths) pathTexts.push_back(path.c_str());
  const auto count = static_cast<int32_t>(pathTexts.size());
  ScriptContext* const parentContext = parent != nullptr ? parent->Context() : nullptr;
  FirstErrorHandler first;
  while (true) {
    first.Reset();
    ScriptModule* module = nullptr;
    ScriptContext* context = parentContext;
    bool compiled = false;
    if (context != nullptr) {
      module = context->CreateModule(count > 0 ? pathTexts[0] : "", parent, memorySize_);
      if (module == nullptr) return nullptr;
      OnBeforeCompile(*module, *context);
      auto* const host = dynamic_cast<QuillonScriptContext*>(context);
      compiled = host != nullptr &&
                 host->CompileChildModule(pathTexts.data(), count, *module, false,
                                          override != nullptr ? override : &first);
    } else {
      context = CreateContext();
      if (context == nullptr) return nullptr;
      module = context;
      auto* const host = dynamic_cast<QuillonScriptContext*>(context);
      if (host != nullptr) host->RegisterEngineTypes();
      context->SetProfiling(false);
      OnBeforeCompile(*context, *context);
      // The root's errors go to the context's own handler.
      compiled = host != nullptr && host->Compile(pathTexts.data(), count, false, override);
    }
    if (compiled) {
      OnAfterCompile(*module, *context, flag);
      return module;
    }
    const int32_t decision = override != nullptr ? 2 : OnCompileError(first);
    module->ReleaseRef();
    // A context this compile made has no other owner.
    if (module == context && context->RefCount() == 0) delete context;
    if (decision != 0) return nullptr;
  }
}

}  // namespace zrn
