#pragma once
// What every node of an authored animation graph shares: its name and tag
// (name ids of the core's name table), the sheet and file it was loaded
// from, its editor accessor and validity, and the load, link, evaluate and
// save operations the graph drives. The info records handed to those
// operations collect error lines, which the root record logs when it ends.

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "animation/anim_allocator.h"
#include "animation/anim_text_reader.h"
#include "animation/anim_text_writer.h"

namespace zrn {

class AnimCore;
class CInputStream;
class IAnimGraph;
class IAnimSetTemplate;
class AnimNode;
class AnimNodeEditorAcc;
struct AnimEvalContext;

// The core whose name table the graphs intern into; null without one.
AnimCore* AnimNames();
// -1 for null, empty text or no core.
int32_t AnimInternName(const char* text);
int32_t AnimInternNameN(const char* text, size_t length);
// Without interning; -1 when unknown.
int32_t AnimFindName(const char* text);
// The text of a name id; null for -1 or no core.
const char* AnimNameText(int32_t id);
// The same, the empty text for none.
const char* AnimNameOrEmpty(int32_t id);

class SAnimLoadSaveInfoBase {
 public:
  SAnimLoadSaveInfoBase() : errors_(&ownErrors_) {}
  explicit SAnimLoadSaveInfoBase(SAnimLoadSaveInfoBase& parent) : errors_(parent.errors_), child_(true) {}
  SAnimLoadSaveInfoBase(const SAnimLoadSaveInfoBase&) = delete;
  SAnimLoadSaveInfoBase& operator=(const SAnimLoadSaveInfoBase&) = delete;
  // A root record logs what it collected.
  virtual ~SAnimLoadSaveInfoBase();

  virtual const char* GetSourceName() const = 0;

  std::string& Errors() { return *errors_; }
  bool IsChild() const { return child_; }

 private:
  std::string ownErrors_;
  std::string* errors_;
  bool child_ = false;
};

// Appends the source name, ":", every part in order and a line break.
void AddErrorParts(SAnimLoadSaveInfoBase& info, std::initializer_list<std::string_view> parts);
template <typename... Parts>
void AddError(SAnimLoadSaveInfoBase& info, const Parts&... parts) {
  AddErrorParts(info, {std::string_view(parts)...});
}
// Logs the collected text line by line at level 4 and empties it.
void FlushErrors(SAnimLoadSaveInfoBase& info);

class AnimBase {
 public:
  // Reading one file: its whole text in the reader.
  struct SAnimLoadInfo final : SAnimLoadSaveInfoBase {
    // A root over the stream; IoVersion -1 when nothing can be read.
    SAnimLoadInfo(CInputStream& stream, AnimAllocator& allocator, int32_t ioVersion);
    SAnimLoadInfo(std::string_view bytes, AnimAllocator& allocator, int32_t ioVersion);
    // A child sharing the parent's error text, allocator and IoVersion.
    SAnimLoadInfo(CInputStream& stream, SAnimLoadInfo& parent);

    const char* GetSourceName() const override { return sourceName != nullptr ? sourceName : ""; }

    // One line into items; answers and keeps its type.
    int32_t ReadLine() { return lastType = reader.ReadLine(items); }
    // A line that is one word or one quoted string.
    bool ReadNameLine(const char*& text);
    // A line that is one number.
    bool ReadNumberLine(const char*& text);

    AnimAllocator* allocator;
    AnimTextReader reader;
    int32_t lastType = kAnimTokenEnd;
    std::vector<const char*> items;
    int32_t ioVersion;
    const char* sourceName = nullptr;
  };

  // Linking: error lines start with the node being linked.
  struct SAnimPostLoadInfo final : SAnimLoadSaveInfoBase {
    SAnimPostLoadInfo() = default;
    const char* GetSourceName() const override;
    AnimNode* node = nullptr;
  };

  struct SAnimSaveInfo final : SAnimLoadSaveInfoBase {
    explicit SAnimSaveInfo(AnimTextWriter& textWriter) : writer(textWriter) {}
    SAnimSaveInfo(AnimTextWriter& textWriter, SAnimSaveInfo& parent)
        : SAnimLoadSaveInfoBase(parent), writer(textWriter) {}
    const char* GetSourceName() const override { return ""; }
    AnimTextWriter& writer;
  };

 protected:
  ~AnimBase() = default;
};

using SAnimLoadInfo = AnimBase::SAnimLoadInfo;
using SAnimPostLoadInfo = AnimBase::SAnimPostLoadInfo;
using SAnimSaveInfo = AnimBase::SAnimSaveInfo;

// One editable property of a node, as the editor lists it.
struct AnimPropertyValue {
  int32_t i = 0;
  float f = 0.0f;
  const char* text = nullptr;
};
enum AnimPropertyKind : int32_t {
  kAnimPropertyNone = 0,
  kAnimPropertyNameId = 3,
  kAnimPropertyString = 5,
};
// One item of an array property; its getter and setter take the item's index.
struct AnimEditableItemDesc {
  int32_t kind = kAnimPropertyNone;
  const char* name = nullptr;
  AnimPropertyValue (*getter)(const AnimNode& node, uint32_t item) = nullptr;
  void (*setter)(AnimNode& node, uint32_t item, const AnimPropertyValue& value) = nullptr;
  uint32_t item = 0;
};
// The items behind an array property: one shared object per kind of array,
// asked with the node it edits. Indices past the count answer an empty
// descriptor and a null address.
class AnimEditableArray {
 public:
  virtual ~AnimEditableArray() = default;
  virtual uint32_t GetItemCount(const AnimNode& node) const = 0;
  virtual AnimEditableItemDesc GetItem(const AnimNode& node, uint32_t index) const = 0;
  virtual void* GetItemAddress(AnimNode& node, uint32_t index) const = 0;
  // The editor asks for it; no array has anything to give.
  virtual const void* GetReserved() const { return nullptr; }
};
struct AnimPropertyDesc {
  int32_t kind = kAnimPropertyNone;
  const char* name = nullptr;
  const char* category = nullptr;
  AnimPropertyValue (*getter)(const AnimNode& node) = nullptr;
  void (*setter)(AnimNode& node, const AnimPropertyValue& value) = nullptr;
  uint16_t extra = 0;
  uint8_t flags = 0;
  // Set for array properties only.
  const AnimEditableArray* array = nullptr;
};

class AnimNodeEditorAcc : public AnimBase {
 public:
  AnimNodeEditorAcc(AnimAllocator& allocator, AnimNode& node) : allocator_(&allocator), node_(&node) {}
  AnimNodeEditorAcc(const AnimNodeEditorAcc&) = delete;
  AnimNodeEditorAcc& operator=(const AnimNodeEditorAcc&) = delete;
  virtual ~AnimNodeEditorAcc() = default;

  virtual const char* GetLabel() const = 0;
  // "Name" and "Tag"; node types add their own after them.
  virtual uint32_t GetPropertyCount() const { return 2; }
  virtual AnimPropertyDesc GetProperty(uint32_t index) const;
  virtual uint32_t GetLinkCount() const { return 0; }
  virtual const void* GetLink(uint32_t) const { return nullptr; }
  // One '#' line of three items: any key, then x and y.
  virtual bool LoadEditorData(SAnimLoadInfo& info);
  // "#EditorPos x y".
  virtual bool SaveEditorData(SAnimSaveInfo& info);
  AnimNode& GetNode() const { return *node_; }

  float x = 0.0f;
  float y = 0.0f;

 protected:
  AnimAllocator* allocator_;
  AnimNode* node_;
};

class AnimNode : public AnimBase {
 public:
  AnimNode(AnimAllocator& allocator, IAnimGraph* graph) : allocator_(&allocator), graph_(graph) {}
  AnimNode(const AnimNode&) = delete;
  AnimNode& operator=(const AnimNode&) = delete;

  virtual const char* GetTypeName() const = 0;
  virtual AnimNodeEditorAcc* GetEditorAcc() = 0;
  // Begins with Enter and ends with Leave in every node type.
  virtual void Evaluate(AnimEvalContext& context) = 0;
  virtual ~AnimNode() = default;
  // The name line, then the tag line: each one word or quoted string.
  virtual bool Load(SAnimLoadInfo& info);
  virtual bool PostLoad(SAnimPostLoadInfo& info) = 0;
  // The name and tag quoted on the current line.
  virtual bool Save(SAnimSaveInfo& info);

  void Enter(AnimEvalContext& context) const;
  void Leave(AnimEvalContext& context) const;
  const IAnimSetTemplate* GetAnimSetTemplate() const;
  void SetNameText(const char* text) { name_ = AnimInternName(text); }
  // The editor's rename: a taken name gets the first free counter.
  void Rename(const char* text);

  int32_t Name() const { return name_; }
  const char* NameText() const { return AnimNameText(name_); }
  int32_t Tag() const { return tag_; }
  void SetTag(int32_t tag) { tag_ = tag; }
  int32_t Sheet() const { return sheet_; }
  int32_t File() const { return file_; }
  void SetPlace(int32_t sheet, int32_t file) {
    sheet_ = sheet;
    file_ = file;
  }
  bool Valid() const { return valid_; }
  IAnimGraph* Graph() const { return graph_; }
  AnimAllocator& Allocator() const { return *allocator_; }
  // The accessor made so far, null before the first GetEditorAcc.
  AnimNodeEditorAcc* EditorAccIfMade() const { return editorAcc_.get(); }

 protected:
  // Node types make their accessor once through this.
  template <typename Accessor>
  AnimNodeEditorAcc* EditorAccOf() {
    if (editorAcc_ == nullptr) editorAcc_ = std::make_unique<Accessor>(*allocator_, *this);
    return editorAcc_.get();
  }

  AnimAllocator* allocator_;
  IAnimGraph* graph_;
  int32_t name_ = -1;
  int32_t tag_ = -1;
  int32_t sheet_ = 0;
  int32_t file_ = 0;
  bool valid_ = false;

 private:
  std::unique_ptr<AnimNodeEditorAcc> editorAcc_;
};

// Places a node in memory of the allocator; null when there is none.
template <typename Node>
AnimNode* CreateAnimNodeIn(AnimAllocator& allocator, IAnimGraph* graph) {
  void* const memory = allocator.Allocate(sizeof(Node), alignof(Node));
  if (memory == nullptr) return nullptr;
  return new (memory) Node(allocator, graph);
}
// Runs the node's destructor and gives its memory back.
void DestroyAnimNode(AnimNode* node);

}  // namespace zrn
