#pragma once
// The authored animation graph as a resource ("agr"): nodes on named
// sheets spread over sub-files, the graph controls, the anim set template
// that names the animation sources and an optional sync table. The main
// file holds the references, the controls and the list of sub-files; each
// sub-file holds sheets with their nodes.
//
// Paths come from the files, so they are outside input: sub-files open
// only through the engine file system's mounts, and the writer creates
// sub-files only below its write root.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "animation/authored/anim_graph_controls.h"
#include "animation/authored/anim_node.h"
#include "resources/counted_ref.h"
#include "resources/resource_object.h"

namespace zrn {

class COutputStream;
class IAnimSetTemplate;
class IAnimSyncTable;

// A node type's maker: a new node in the allocator's memory, or null.
using AnimNodeCreate = AnimNode* (*)(AnimAllocator& allocator, IAnimGraph* graph);

// The process's node types by type name, in registration order.
class AnimNodeFactoryTable {
 public:
  static AnimNodeFactoryTable& Instance();
  // A second registration of a name is ignored.
  void Register(const char* typeName, AnimNodeCreate create);
  AnimNodeCreate Find(std::string_view typeName) const;
  size_t Count() const;

 private:
  struct Record {
    std::string typeName;
    AnimNodeCreate create;
  };
  std::vector<Record> records_;
};

// The folder below which graphs write their sub-files, asked at each
// save; without a provider, or with an empty answer, none is written. The
// composition root installs it (the server's profile folder).
using AnimGraphWriteRootProvider = std::string (*)();
void SetAnimGraphWriteRoot(AnimGraphWriteRootProvider provider);
std::string AnimGraphWriteRoot();
// The file a sub-file path names below the root; empty when the path
// leaves it or names a mount, a drive or an absolute path.
std::string AnimGraphWritePath(const std::string& root, std::string_view path);
// Whether a sub-file path stays inside the engine file system's mounts.
bool AnimGraphIsMountPath(std::string_view path);

class IAnimGraph final : public ResourceObject, public AnimBase {
 public:
  static const TypeInfo kTypeInfo;
  static constexpr int32_t kWriteVersion = 5;

  struct SheetRecord {
    std::string name;
    int32_t file = 0;
  };

  explicit IAnimGraph(AnimAllocator& allocator);
  ~IAnimGraph() override;

  bool IsKindOf(const TypeInfo* type) const override { return type == &kTypeInfo; }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "IAnimGraph"; }

  bool LoadFromStream(CInputStream& stream) override { return Load(stream); }
  void Unload() override { Clear(); }

  // True when the main file was read to its closing brace.
  bool Load(CInputStream& stream);
  // The main file to the stream, each sub-file below the write root;
  // false without a template.
  bool Save(COutputStream& stream) const;
  bool Save(COutputStream& stream, const std::string& writeRoot) const;
  void Clear();

  const IAnimSetTemplate* GetAnimSetTemplate() const { return template_.Get(); }
  const IAnimSyncTable* GetSyncTable() const { return syncTable_.Get(); }
  AnimGraphControls& GetControls() { return controls_; }
  const AnimGraphControls& GetControls() const { return controls_; }
  uint32_t GetNodeCount() const { return static_cast<uint32_t>(nodes_.size()); }
  AnimNode* GetNode(uint32_t index) const { return nodes_[index]; }
  AnimNode* FindNode(const char* name) const;
  AnimNode* FindNodeById(int32_t nameId) const;
  // True when the text is free; else out gets the first free text + "%d".
  bool MakeUniqueNodeName(const char* text, std::string& out) const;
  AnimNode* CreateNodeByType(const char* typeName);
  // Whether the last load's sub-files, nodes and links all succeeded.
  bool LastLoadSucceeded() const { return lastLoadSucceeded_; }

  const std::vector<std::string>& Files() const { return files_; }
  const std::vector<SheetRecord>& Sheets() const { return sheets_; }
  AnimAllocator& Allocator() const { return *allocator_; }

  // For building graphs in code (the tool and tests): a file, a sheet of
  // it, and a node appended to the list.
  int32_t AddFile(std::string path);
  int32_t AddSheet(std::string name, int32_t file);
  void AddNode(AnimNode* node) { nodes_.push_back(node); }
  void SetAnimSetTemplate(IAnimSetTemplate* animSet);
  void SetSyncTable(IAnimSyncTable* table);

 private:
  bool ReadMain(SAnimLoadInfo& info, bool& allGood);
  bool ReadFiles(SAnimLoadInfo& info, bool& allGood);
  bool ReadSubFile(SAnimLoadInfo& info, int32_t file);
  bool ReadNode(SAnimLoadInfo& info, const char* typeName, int32_t sheet, int32_t file);
  ResourceObject* Fetch(const char* name) const;
  void WriteSubFile(SAnimSaveInfo& mainInfo, int32_t file, const std::string& writeRoot) const;

  AnimAllocator* allocator_;
  AnimGraphControls controls_;
  CountedRef<IAnimSetTemplate> template_;
  CountedRef<IAnimSyncTable> syncTable_;
  std::vector<AnimNode*> nodes_;
  std::vector<std::string> files_;
  std::vector<SheetRecord> sheets_;
  bool lastLoadSucceeded_ = false;
};

}  // namespace zrn
