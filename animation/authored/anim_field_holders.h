#pragma once
// The fields node types read, resolve and write through: expressions,
// links to other nodes, animation sources, variables, sync lines and the
// three keyword enumerations. Names are interned; texts are copies.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "animation/authored/anim_expr_direct.h"
#include "animation/authored/anim_node.h"

namespace zrn {

class Animation;
class AnimGraphControls;
class IAnimSetInstance;
class IAnimSyncTable;

enum class AnimExprType : int32_t { kInt = 0, kFloat = 1, kString = 2, kBool = 3 };

class AnimExprHolder {
 public:
  explicit AnimExprHolder(AnimExprType resultType);

  // One word or quoted string; an empty one leaves no text.
  bool Load(SAnimLoadInfo& info);
  bool Compile(SAnimPostLoadInfo& info, const AnimGraphControls& controls);
  // The result's 32 bits (float bits, a bool in the low byte); 0 without
  // code.
  int32_t Evaluate(AnimEvalContext& context) const;
  // Quoted with a backslash before every double quote.
  void Save(SAnimSaveInfo& info) const;
  // The editor's setter: with a node its links run again.
  void SetText(const char* text, AnimNode* node);
  void Destroy();

  AnimExprType ResultType() const { return resultType_; }
  bool HasText() const { return hasText_; }
  const std::string& Text() const { return text_; }
  bool HasCode() const { return hasCode_; }
  const std::vector<uint8_t>& Code() const { return code_; }

  // The text a holder of the type starts with.
  static const char* DefaultText(AnimExprType type);

 private:
  AnimExprType resultType_;
  bool hasText_ = true;
  std::string text_;
  bool hasCode_ = false;
  // Kept beside the code so that a simple condition is tested without
  // reading the code at all.
  AnimExprDirect direct_;
  std::vector<uint8_t> code_;
};

class AnimNodeLink {
 public:
  bool Load(SAnimLoadInfo& info);
  bool Resolve(SAnimPostLoadInfo& info, const IAnimGraph& graph);
  void Save(SAnimSaveInfo& info) const;

  int32_t nameId = -1;
  AnimNode* target = nullptr;
};

class AnimSourceRef {
 public:
  // Without an allocator the reference keeps no text.
  explicit AnimSourceRef(AnimAllocator* allocator) : allocator_(allocator) {}

  bool Load(SAnimLoadInfo& info, const IAnimSetTemplate* animSet);
  bool Resolve(SAnimPostLoadInfo& info, const IAnimSetTemplate* animSet);
  void Save(SAnimSaveInfo& info, const IAnimSetTemplate* animSet) const;
  void Set(int32_t id, const IAnimSetTemplate* animSet);
  // Null for no id; resolvedId gets the id with its column.
  Animation* GetAnimation(const IAnimSetInstance& instance, std::span<const int32_t> selection,
                          int32_t& resolvedId) const;
  void Destroy() { name_.clear(); }

  int32_t Id() const { return id_; }
  const std::string& KeptName() const { return name_; }

 private:
  int32_t id_ = -1;
  std::string name_;
  AnimAllocator* allocator_;
};

class AnimVarRef {
 public:
  // The variable's name, then the flag's number line.
  bool Load(SAnimLoadInfo& info);
  bool Resolve(SAnimPostLoadInfo& info, const AnimGraphControls& controls);
  void Save(SAnimSaveInfo& info) const;

  int32_t nameId = -1;
  uint8_t flag = 0;
  int32_t variable = -1;
};

class AnimSyncLineRef {
 public:
  bool Load(SAnimLoadInfo& info, const IAnimSyncTable* table);
  bool Resolve(SAnimPostLoadInfo& info, const IAnimSyncTable* table);
  void Save(SAnimSaveInfo& info) const;

  int32_t nameId = -1;
  int32_t line = -1;
};

enum class AnimBlendFunction : int32_t { kLin = 0, kSStart = 1, kSEnd = 2, kS = 3, kS2 = 4 };
enum class AnimLoopType : int32_t { kNoLoop = 0, kLoop = 1 };
enum class AnimTimeStorage : int32_t { kNoTime = 0, kRealTime = 1, kNormTime = 2 };

// Each reads one word or quoted string matched in any letter case; an
// unknown word leaves S, noloop or notime and fails.
bool ReadBlendFunction(SAnimLoadInfo& info, AnimBlendFunction& value);
bool ReadLoopType(SAnimLoadInfo& info, AnimLoopType& value);
bool ReadTimeStorage(SAnimLoadInfo& info, AnimTimeStorage& value);
void WriteBlendFunction(SAnimSaveInfo& info, AnimBlendFunction value);
void WriteLoopType(SAnimSaveInfo& info, AnimLoopType value);
void WriteTimeStorage(SAnimSaveInfo& info, AnimTimeStorage value);
const char* AnimBlendFunctionName(AnimBlendFunction value);
const char* AnimLoopTypeName(AnimLoopType value);
const char* AnimTimeStorageName(AnimTimeStorage value);

}  // namespace zrn
