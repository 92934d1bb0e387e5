/*
 * Loads an authored graph from a main file and the sub files it lists, keeps the nodes it creates,
 * and writes the same structure back. Load clears the graph, ReadMain takes the template, sync
 * table, controls and file list, and each listed file passes through ReadSubFile and ReadNode,
 * which creates nodes through the factory table. Only when all files are read does PostLoad link
 * the nodes. Nodes refer to their sheet and file by index into sheets_ and files_, which Save uses
 * to sort them back into files. Paths are checked before they are opened for reading or joined to
 * the write root.
 */
#include "animation/authored/anim_graph.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <strings.h>

#include "animation/animation_log.h"
#include "animation/authored/anim_set.h"
#include "animation/authored/anim_tables.h"
#include "resources/resource_manager.h"
#include "src/system/engine_path.h"
#include "src/system/streams.h"

namespace zrn {

const TypeInfo IAnimGraph::kTypeInfo{"IAnimGraph"};

namespace anim_graph_files {

// Guards the factory table's records in Register, Find and Count. A std::mutex is
// constant-initialised, so it is ready even for registrations made during static initialisation.
std::mutex gFactoryLock;
std::atomic<AnimGraphWriteRootProvider> gWriteRoot{nullptr};

// The count is compared before items[0] is read, so callers that pass at least 1 never index an
// empty line.
bool IsBlockNamed(const SAnimLoadInfo& info, int32_t type, size_t items, const char* name) {
  return type == kAnimTokenBlock && info.items.size() == items && std::strcmp(info.items[0], name) == 0;
}

// Expects the keyword, in any letter case, and a version; callers may read items[1] once this
// returns true.
bool IsGraphHeader(const SAnimLoadInfo& info, int32_t type) {
  return type == kAnimTokenBlock && info.items.size() == 2 && strcasecmp(info.items[0], "AnimGraph") == 0;
}

// Looks for a whole segment equal to "..", with either slash as separator: "a/../b" and "a\.."
// climb, "a..b/c" does not. The loop also visits the last segment, which has no separator after
// it.
bool Climbs(std::string_view path) {
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = path.size();
    if (path.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

// An empty text succeeds without touching the stream; a write of fewer bytes than asked counts as
// failure.
bool WriteAll(COutputStream& stream, const std::string& text) {
  return text.empty() || stream.Write(text.data(), text.size()) == text.size();
}

}  // namespace anim_graph_files

// Built on first use, so that registrations from other files' static initialisers find it whatever
// their order.
AnimNodeFactoryTable& AnimNodeFactoryTable::Instance() {
  static AnimNodeFactoryTable table;
  return table;
}

// A null name or function is ignored. Records are never replaced, and Find returns the first one
// that matches.
void AnimNodeFactoryTable::Register(const char* typeName, AnimNodeCreate create) {
  if (typeName == nullptr || create == nullptr) return;
  const std::lock_guard<std::mutex> hold(anim_graph_files::gFactoryLock);
  for (const Record& record : records_)
    if (record.typeName == typeName) return;
  if (records_.capacity() == 0) records_.reserve(32);
  records_.push_back({typeName, create});
}

AnimNodeCreate AnimNodeFactoryTable::Find(std::string_view typeName) const {
  const std::lock_guard<std::mutex> hold(anim_graph_files::gFactoryLock);
  for (const Record& record : records_)
    if (record.typeName == typeName) return record.create;
  return nullptr;
}

size_t AnimNodeFactoryTable::Count() const {
  const std::lock_guard<std::mutex> hold(anim_graph_files::gFactoryLock);
  return records_.size();
}

void SetAnimGraphWriteRoot(AnimGraphWriteRootProvider provider) {
  anim_graph_files::gWriteRoot.store(provider);
}

std::string AnimGraphWriteRoot() {
  // Loaded once into a local, so the null test and the call see the same provider even if another
  // thread sets a new one in between.
  const AnimGraphWriteRootProvider provider = anim_graph_files::gWriteRoot.load();
  return provider != nullptr ? provider() : std::string();
}

// Accepts a virtual path, or a prefixed one whose remainder is itself virtual. A NUL inside is
// refused because the stream receives a C string, which would end there and open another path than
// the one checked.
bool AnimGraphIsMountPath(std::string_view path) {
  if (path.empty() || path.find('\0') != std::string_view::npos || anim_graph_files::Climbs(path)) return false;
  const EnginePath classified = ClassifyEnginePath(path);
  if (classified.kind == EnginePathKind::Virtual) return true;
  return classified.kind == EnginePathKind::Prefixed &&
         ClassifyEnginePath(classified.rest).kind == EnginePathKind::Virtual;
}

// Stricter than the reading side: prefixed paths and any colon are refused, so only a plain
// virtual path is joined to the root. With root "/out" and path "graphs/a.txt" the result is
// "/out/graphs/a.txt"; a root already ending in a slash gets no second one. An empty result means
// that the file must not be written.
std::string AnimGraphWritePath(const std::string& root, std::string_view path) {
  if (root.empty() || path.empty() || path.find('\0') != std::string_view::npos ||
      anim_graph_files::Climbs(path) || ClassifyEnginePath(path).kind != EnginePathKind::Virtual ||
      path.find(':') != std::string_view::npos)
    return {};
  std::string full = root;
  if (full.back() != '/') full += '/';
  full += path;
  return full;
}

IAnimGraph::IAnimGraph(AnimAllocator& allocator) : allocator_(&allocator) {
  nodes_.reserve(128);
}

IAnimGraph::~IAnimGraph() {
  Clear();
}

// The nodes go first, while the template, sync table and controls they were linked against still
// exist. nodes_ owns its nodes, so pointers to them held elsewhere, such as link targets, are dead
// afterwards.
void IAnimGraph::Clear() {
  for (AnimNode* node : nodes_) DestroyAnimNode(node);
  nodes_.clear();
  files_.clear();
  sheets_.clear();
  template_.Reset();
  syncTable_.Reset();
  controls_.Clear();
}

AnimNode* IAnimGraph::FindNodeById(int32_t nameId) const {
  for (AnimNode* node : nodes_)
    if (node->Name() == nameId) return node;
  return nullptr;
}

AnimNode* IAnimGraph::FindNode(const char* name) const {
  if (name == nullptr || name[0] == '\0') return nullptr;
  // A text without a name id cannot be the name of a node, so the search is skipped.
  const int32_t id = AnimFindName(name);
  return id == -1 ? nullptr : FindNodeById(id);
}

// True if the text was free and is returned unchanged, false if a number had to be added. With
// "Run" and "Run0" taken, "Run" gives "Run1". An empty text counts as free, since FindNode finds
// nothing for it.
bool IAnimGraph::MakeUniqueNodeName(const char* text, std::string& out) const {
  out = text != nullptr ? text : "";
  if (FindNode(out.c_str()) == nullptr) return true;
  for (uint32_t counter = 0;; ++counter) {
    std::string candidate = out + std::to_string(counter);
    if (FindNode(candidate.c_str()) == nullptr) {
      out = std::move(candidate);
      return false;
    }
  }
}

AnimNode* IAnimGraph::CreateNodeByType(const char* typeName) {
  if (typeName == nullptr) return nullptr;
  const AnimNodeCreate create = AnimNodeFactoryTable::Instance().Find(typeName);
  // The new node is not in nodes_ yet: the caller must add it there or destroy it.
  return create != nullptr ? create(*allocator_, this) : nullptr;
}

// The index returned is what nodes and sheets store, so entries must keep their order. A repeated
// path gets an index of its own.
int32_t IAnimGraph::AddFile(std::string path) {
  files_.push_back(std::move(path));
  return static_cast<int32_t>(files_.size() - 1);
}

// Sheet names are unique across the whole graph, not per file; a duplicate gives -1 and adds
// nothing.
int32_t IAnimGraph::AddSheet(std::string name, int32_t file) {
  for (size_t i = 0; i < sheets_.size(); ++i)
    if (sheets_[i].name == name) return -1;
  sheets_.push_back({std::move(name), file});
  return static_cast<int32_t>(sheets_.size() - 1);
}

void IAnimGraph::SetAnimSetTemplate(IAnimSetTemplate* animSet) {
  template_ = CountedRef<IAnimSetTemplate>::Share(animSet);
}

void IAnimGraph::SetSyncTable(IAnimSyncTable* table) {
  syncTable_ = CountedRef<IAnimSyncTable>::Share(table);
}

// The graph's own manager has priority over the current one. ReadMain adopts the returned object,
// so its reference passes to the caller.
ResourceObject* IAnimGraph::Fetch(const char* name) const {
  IResourceManager* const manager = Manager() != nullptr ? Manager() : CurrentResourceManager();
  if (manager == nullptr || name == nullptr || name[0] == '\0') return nullptr;
  return manager->GetObject(std::string_view(name), 0);
}

// The result tells only whether the main file could be read. Sub files, nodes or links that failed
// leave it true and show in lastLoadSucceeded_ alone, so a caller who needs a complete graph must
// check both.
bool IAnimGraph::Load(CInputStream& stream) {
  Clear();
  lastLoadSucceeded_ = false;
  AnimLog(kAnimLogProgress, "-------- Loading main graph file: ------------------");
  SAnimLoadInfo info(stream, *allocator_, 1);
  if (info.ioVersion == -1) return false;
  bool allGood = true;
  if (!ReadMain(info, allGood)) return false;
  SAnimPostLoadInfo linking;
  // A separate pass after reading, because a node may link to one that stands later or in another
  // file. A failure does not stop the loop, so the errors of all nodes are gathered before the
  // flush.
  for (AnimNode* node : nodes_) {
    linking.node = nullptr;
    if (!node->PostLoad(linking)) allGood = false;
  }
  FlushErrors(linking);
  lastLoadSucceeded_ = allGood;
  AnimLog(kAnimLogProgress, "load of the graph ended with: %s", allGood ? "Success" : "Error");
  return true;
}

bool IAnimGraph::ReadMain(SAnimLoadInfo& info, bool& allGood) {
  if (!anim_graph_files::IsGraphHeader(info, info.ReadLine())) return false;
  info.ioVersion = std::atoi(info.items[1]);
  // atoi gives 0 for text that is not a number, so a malformed version is refused together with a
  // literal 0.
  if (info.ioVersion == 0) return false;
  for (;;) {
    const int32_t type = info.ReadLine();
    if (type == kAnimTokenClose) return true;
    if (type == kAnimTokenKey) {
      if (info.items.size() != 2) return false;
      const bool isTemplate = std::strcmp(info.items[0], "AnimSetTemplate") == 0;
      if (!isTemplate && std::strcmp(info.items[0], "AnimSyncTable") != 0) return false;
      CountedRef<ResourceObject> fetched = CountedRef<ResourceObject>::Adopt(Fetch(info.items[1]));
      if (isTemplate) {
        template_.Reset();
        // The type test makes the cast valid. Detach hands the reference on to template_; an
        // object of another kind stays in fetched and is released with it.
        if (fetched && fetched->IsKindOf(&IAnimSetTemplate::kTypeInfo))
          template_ = CountedRef<IAnimSetTemplate>::Adopt(static_cast<IAnimSetTemplate*>(fetched.Detach()));
      } else {
        syncTable_.Reset();
        if (fetched && fetched->IsKindOf(&IAnimSyncTable::kTypeInfo))
          syncTable_ = CountedRef<IAnimSyncTable>::Adopt(static_cast<IAnimSyncTable*>(fetched.Detach()));
      }
      // Also checked after a sync table line, so AnimSetTemplate has to come first. A sync table
      // that cannot be fetched is tolerated and leaves the graph without one.
      if (!template_) return false;
      continue;
    }
    if (type != kAnimTokenBlock) return false;
    if (std::strcmp(info.items[0], "Controls") == 0) {
      if (!controls_.ReadControls(info) || info.ReadLine() != kAnimTokenClose) return false;
      continue;
    }
    if (std::strcmp(info.items[0], "Files") == 0) {
      if (!ReadFiles(info, allGood)) return false;
      continue;
    }
    // Another block: only its header is passed over.
  }
}

bool IAnimGraph::ReadFiles(SAnimLoadInfo& info, bool& allGood) {
  for (;;) {
    const int32_t type = info.ReadLine();
    if (type == kAnimTokenClose) return true;
    if (type != kAnimTokenWord || info.items.size() != 1) return false;
    const std::string path = info.items[0];
    // The path gets its index before it is opened, so a file that cannot be read is still listed
    // when the graph is saved.
    const int32_t file = AddFile(path);
    // Paths come from the file: they open only through the mounts.
    CFileInputStream stream(AnimGraphIsMountPath(path) ? path.c_str() : "");
    if (!AnimGraphIsMountPath(path) || !stream.IsOpen()) {
      AddError(info, "Cannot open file:", path, "\n");
      allGood = false;
      continue;
    }
    SAnimLoadInfo child(stream, info);
    // Points into files_, which may move its strings when it grows. That is fine because child is
    // gone before the next AddFile.
    child.sourceName = files_[static_cast<size_t>(file)].c_str();
    AnimLog(kAnimLogProgress, "Loading graph file %s", path.c_str());
    if (!ReadSubFile(child, file)) allGood = false;
  }
}

bool IAnimGraph::ReadSubFile(SAnimLoadInfo& info, int32_t file) {
  if (info.ioVersion == -1) return false;
  if (!anim_graph_files::IsGraphHeader(info, info.ReadLine())) return false;
  const int32_t version = std::atoi(info.items[1]);
  if (version == 0) return false;
  // A differing version is reported, but reading goes on with the file's own number, which its
  // nodes then see.
  if (version != info.ioVersion) {
    AddError(info, ": IoVersion is different than original file \n");
    info.ioVersion = version;
  }
  bool result = true;
  for (;;) {
    const int32_t type = info.ReadLine();
    if (type == kAnimTokenClose) return result;
    if (!anim_graph_files::IsBlockNamed(info, type, 2, "Sheet")) return false;
    const std::string name = info.items[1];
    const int32_t sheet = AddSheet(name, file);
    // A sheet name already in use ends the reading of this file; nodes read from it before stay in
    // the graph.
    if (sheet == -1) {
      AddError(info, ": cannot add sheet ", name, "\n");
      return false;
    }
    for (;;) {
      const int32_t line = info.ReadLine();
      if (line == kAnimTokenClose) break;
      if (!anim_graph_files::IsBlockNamed(info, line, 2, "Node")) return false;
      // Copied because ReadNode reads further lines through the same info, which replaces its
      // items.
      const std::string typeName = info.items[1];
      // A failed node does not end the sheet: ReadNode skips to the node's closing brace, so the
      // next line read belongs to the sheet again.
      if (!ReadNode(info, typeName.c_str(), sheet, file)) result = false;
    }
  }
}

// Each way out must leave the reader just behind the node's closing brace, or the sheet loop would
// take leftover lines for nodes. A node joins nodes_ only when all of it was read; otherwise it is
// destroyed here.
bool IAnimGraph::ReadNode(SAnimLoadInfo& info, const char* typeName, int32_t sheet, int32_t file) {
  AnimNode* const node = CreateNodeByType(typeName);
  if (node == nullptr) {
    AddError(info, " cannot create node", typeName, "\n");
    info.reader.SkipBlock();
    return false;
  }
  node->SetPlace(sheet, file);
  bool good = node->Load(info);
  if (!good) {
    AddError(info, " error loading node", node->GetTypeName(), "\n");
    // The node's remaining lines are passed over to its brace.
    if (info.lastType != kAnimTokenClose || info.items.size() != 0) info.reader.SkipBlock();
  } else {
    for (;;) {
      const int32_t type = info.ReadLine();
      if (type == kAnimTokenClose) break;
      if (type != kAnimTokenBlock || std::strcmp(info.items[0], "EditorData") != 0) {
        AddError(info, " unknown HUNK");
        // An unknown block takes two skips, one to its own brace and one to the node's; an unknown
        // plain line opened no block and takes only the second.
        if (type == kAnimTokenBlock) info.reader.SkipBlock();
        info.reader.SkipBlock();
        good = false;
        break;
      }
      AnimNodeEditorAcc* const accessor = node->GetEditorAcc();
      if (accessor == nullptr || !accessor->LoadEditorData(info)) {
        AddError(info, " error loading editordata", node->GetTypeName(), "\n");
        // If the accessor stopped at a closing brace, the EditorData block is already behind the
        // reader and only the rest of the node is left to skip.
        if (info.lastType != kAnimTokenClose) info.reader.SkipBlock();
        info.reader.SkipBlock();
        good = false;
        break;
      }
      if (info.ReadLine() != kAnimTokenClose) {
        info.reader.SkipBlock();
        info.reader.SkipBlock();
        good = false;
        break;
      }
    }
  }
  if (!good) {
    DestroyAnimNode(node);
    return false;
  }
  nodes_.push_back(node);
  return true;
}

bool IAnimGraph::Save(COutputStream& stream) const {
  return Save(stream, AnimGraphWriteRoot());
}

// Fails before anything is written if there is no template. The sub files are written while the
// main text is still being built in memory; that text goes to the stream in one piece at the end.
bool IAnimGraph::Save(COutputStream& stream, const std::string& writeRoot) const {
  if (!template_) return false;
  std::string text;
  AnimTextWriter writer(text);
  SAnimSaveInfo info(writer);
  writer.OpenBlock("AnimGraph");
  writer.WriteInt(kWriteVersion);
  writer.KeyLine("AnimSetTemplate");
  writer.WriteQuoted(AnimResourceDisplayName(*template_.Get()));
  if (syncTable_) {
    writer.KeyLine("AnimSyncTable");
    writer.WriteQuoted(AnimResourceDisplayName(*syncTable_.Get()));
  }
  writer.OpenBlock("Controls");
  controls_.WriteControls(info);
  writer.CloseBlock();
  writer.OpenBlock("Files");
  // Files are listed in index order, so a reload hands out the same file indices.
  for (size_t file = 0; file < files_.size(); ++file) {
    writer.NewLine();
    writer.WriteQuoted(files_[file]);
    WriteSubFile(info, static_cast<int32_t>(file), writeRoot);
  }
  writer.CloseBlock();
  writer.CloseBlock();
  anim_graph_files::WriteAll(stream, text);
  return true;
}

void IAnimGraph::WriteSubFile(SAnimSaveInfo& mainInfo, int32_t file, const std::string& writeRoot) const {
  const std::string& path = files_[static_cast<size_t>(file)];
  const std::string target = AnimGraphWritePath(writeRoot, path);
  std::unique_ptr<CFileOutputStream> out;
  if (!target.empty()) {
    // The path stays below the root, whose folders it may add.
    std::error_code ignored;
    // A failure here needs no handling of its own, since the stream then does not open and the
    // test below reports it.
    std::filesystem::create_directories(std::filesystem::path(target).parent_path(), ignored);
    out = std::make_unique<CFileOutputStream>(target.c_str());
  }
  if (out == nullptr || !out->IsOpen()) {
    AddError(mainInfo, "Cannot create file: ", path, "\n");
    return;
  }
  // Every sheet of the file is written, also one without nodes, so that
  // reading the files back gives the same sheets.
  std::vector<int32_t> sheets;
  for (size_t i = 0; i < sheets_.size(); ++i)
    if (sheets_[i].file == file) sheets.push_back(static_cast<int32_t>(i));
  // Adds sheets that only a node refers to, such as one recorded for another file, so that no node
  // of this file is left out.
  for (const AnimNode* node : nodes_)
    if (node->File() == file) sheets.push_back(node->Sheet());
  // unique removes only neighbouring duplicates, hence the sort, which also keeps the sheets in
  // index order. Sheets 2 and 3 with nodes on 3, 3 and 5 give 2, 3, 3, 3, 5 and then 2, 3, 5.
  std::sort(sheets.begin(), sheets.end());
  sheets.erase(std::unique(sheets.begin(), sheets.end()), sheets.end());
  std::string text;
  AnimTextWriter writer(text);
  SAnimSaveInfo info(writer, mainInfo);
  writer.OpenBlock("AnimGraph");
  writer.WriteInt(kWriteVersion);
  for (const int32_t sheet : sheets) {
    writer.OpenBlock("Sheet");
    // A node may carry an index without a sheet record; its block is then written with an empty
    // name instead of reading outside sheets_.
    const bool known = sheet >= 0 && static_cast<size_t>(sheet) < sheets_.size();
    writer.WriteQuoted(known ? sheets_[static_cast<size_t>(sheet)].name : std::string());
    for (AnimNode* node : nodes_) {
      if (node->File() != file || node->Sheet() != sheet) continue;
      writer.OpenBlock("Node");
      writer.WriteWord(node->GetTypeName());
      writer.NewLine();
      node->Save(info);
      // A node without an accessor gets no EditorData block, which ReadNode accepts, as it takes
      // the closing brace right after the node's own lines.
      if (AnimNodeEditorAcc* const accessor = node->EditorAccIfMade()) {
        writer.OpenBlock("EditorData");
        accessor->SaveEditorData(info);
        writer.CloseBlock();
      }
      writer.CloseBlock();
    }
    writer.CloseBlock();
  }
  writer.CloseBlock();
  // Reported through mainInfo, so a file that fails does not keep Save from writing the others.
  if (!anim_graph_files::WriteAll(*out, text)) AddError(mainInfo, "Cannot create file: ", path, "\n");
}

}  // namespace zrn
