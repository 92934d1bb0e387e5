/*
 * Reads, links, evaluates and writes the single values that nodes of an authored graph carry in
 * its text files. Loading takes lines from SAnimLoadInfo and keeps a text or an interned name id;
 * a later step, run when the graph's controls, nodes, template and sync table are in place, turns
 * that into byte code, a node pointer or an index. Compiled expressions run either in a recognised
 * direct form or through the interpreter. The keyword readers and writers share lookup tables in
 * which a word's position is its enum value.
 */
#include "animation/authored/anim_field_holders.h"

#include <array>
#include <cstdlib>
#include <strings.h>

#include "animation/authored/anim_eval_context.h"
#include "animation/authored/anim_expression.h"
#include "animation/authored/anim_graph.h"
#include "animation/authored/anim_graph_controls.h"
#include "animation/authored/anim_set.h"
#include "animation/authored/anim_tables.h"

namespace zrn {

namespace anim_holders {

// Indexed by AnimExprType, so the order must follow the enum. The string entry carries its own
// quotes because these texts are expression source: kString is 2 and yields a string literal, not
// a bare word.
constexpr std::array<const char*, 4> kDefaultTexts = {"0", "0.0", "\"string\"", "false"};

// The result is written between double quotes, where a bare quote would end the text early:
// Is("a") becomes Is(\"a\").
std::string Escaped(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c == '"') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace anim_holders

const char* AnimExprHolder::DefaultText(AnimExprType type) {
  // A negative type turns into a huge index, so the one comparison covers both ends of the range.
  const auto index = static_cast<size_t>(type);
  return index < anim_holders::kDefaultTexts.size() ? anim_holders::kDefaultTexts[index] : "0";
}

AnimExprHolder::AnimExprHolder(AnimExprType resultType) : resultType_(resultType), text_(DefaultText(resultType)) {}

bool AnimExprHolder::Load(SAnimLoadInfo& info) {
  hasText_ = true;
  // Set before the read, so that a failed one leaves a usable text, such as "false" for a bool
  // holder, instead of the former expression.
  text_ = DefaultText(resultType_);
  const char* text = nullptr;
  if (!info.ReadNameLine(text)) {
    AddError(info, "need expression string \n");
    return false;
  }
  // An empty string is valid input and means no expression: Load succeeds, Compile then succeeds
  // without producing code, and Evaluate gives 0.
  hasText_ = text[0] != '\0';
  text_ = hasText_ ? text : "";
  hasCode_ = false;
  code_.clear();
  return true;
}

// The old code is dropped first, so after any failure the holder has no code and evaluates to 0
// rather than running an outdated expression.
bool AnimExprHolder::Compile(SAnimPostLoadInfo& info, const AnimGraphControls& controls) {
  hasCode_ = false;
  code_.clear();
  if (!hasText_) return true;
  AnimExprCompileResult result;
  if (!CompileExpression(text_.c_str(), controls, result)) {
    AddError(info, "expression error: ", result.error);
    return false;
  }
  // The types must match exactly and nothing is converted: an int expression in a bool holder
  // fails. Evaluate relies on this, since it asks for the result as resultType_.
  if (result.type != resultType_) {
    AddError(info, "result incorect : ", result.error);
    return false;
  }
  code_ = std::move(result.code);
  // Must follow the move and read code_, because result.code no longer holds the bytes.
  direct_ = RecogniseDirectExpression(code_.data(), code_.size());
  hasCode_ = true;
  return true;
}

int32_t AnimExprHolder::Evaluate(AnimEvalContext& context) const {
  // Has to come before the look at direct_, which Load and Destroy do not reset: without it the
  // form of an earlier expression could still be run.
  if (!hasCode_) return 0;
  if (direct_.shape != AnimExprDirect::Shape::kNone)
    return EvaluateDirectExpression(direct_, context.control, &context, resultType_);
  return EvaluateExpression(code_.data(), code_.size(), context.control, &context, resultType_);
}

void AnimExprHolder::Save(SAnimSaveInfo& info) const {
  info.writer.WriteQuoted(hasText_ ? anim_holders::Escaped(text_) : std::string());
}

void AnimExprHolder::SetText(const char* text, AnimNode* node) {
  hasText_ = text != nullptr && text[0] != '\0';
  text_ = hasText_ ? text : "";
  if (node != nullptr) {
    // The node's whole PostLoad runs here, outside a graph load, so its messages go to a local
    // info and are flushed at once.
    SAnimPostLoadInfo info;
    node->PostLoad(info);
    FlushErrors(info);
  }
}

void AnimExprHolder::Destroy() {
  hasText_ = false;
  text_.clear();
  hasCode_ = false;
  code_.clear();
}

bool AnimNodeLink::Load(SAnimLoadInfo& info) {
  const char* text = nullptr;
  if (!info.ReadNameLine(text)) {
    AddError(info, "need node name \n");
    return false;
  }
  nameId = AnimInternName(text);
  // A target found for the previous name must not outlive it; the pointer is valid only after the
  // next Resolve.
  target = nullptr;
  return true;
}

// Searches the nodes already in the graph, so it must run after all files are read; otherwise a
// link to a node of a later file would fail. The link does not own its target.
bool AnimNodeLink::Resolve(SAnimPostLoadInfo& info, const IAnimGraph& graph) {
  target = nullptr;
  if (nameId == -1) {
    AddError(info, "node link not specified \n");
    return false;
  }
  target = graph.FindNodeById(nameId);
  if (target == nullptr) {
    AddError(info, "invalid node name", AnimNameOrEmpty(nameId), "\n");
    return false;
  }
  return true;
}

void AnimNodeLink::Save(SAnimSaveInfo& info) const {
  info.writer.WriteQuoted(AnimNameOrEmpty(nameId));
}

// An unknown source is reported but does not fail the load: the id stays -1 and Resolve decides.
bool AnimSourceRef::Load(SAnimLoadInfo& info, const IAnimSetTemplate* animSet) {
  name_.clear();
  const char* text = nullptr;
  if (!info.ReadNameLine(text)) return false;
  // The allocator serves only as a switch here. Without one no text is kept, and Resolve has to
  // rely on the id found now.
  if (allocator_ != nullptr) name_ = text;
  id_ = text[0] != '\0' && animSet != nullptr ? animSet->FindSource(text) : -1;
  if (id_ == -1) AddError(info, "invalid source id ", text, "\n");
  return true;
}

bool AnimSourceRef::Resolve(SAnimPostLoadInfo& info, const IAnimSetTemplate* animSet) {
  // A kept name is looked up afresh, so the id follows the template given now, not the one present
  // at Load.
  if (allocator_ != nullptr && !name_.empty())
    id_ = animSet != nullptr ? animSet->FindSource(name_) : -1;
  if (id_ == -1) {
    AddError(info, "Invalid animation source");
    return false;
  }
  return true;
}

void AnimSourceRef::Save(SAnimSaveInfo& info, const IAnimSetTemplate* animSet) const {
  // A text the template does not resolve (yet) is written as it was read,
  // so that saving does not lose it.
  if (id_ == -1 || animSet == nullptr) {
    info.writer.WriteQuoted(name_);
    return;
  }
  info.writer.WriteQuoted(animSet->SourceText(id_));
}

void AnimSourceRef::Set(int32_t id, const IAnimSetTemplate* animSet) {
  id_ = id;
  // Without a template the name becomes empty, which makes Resolve skip the lookup and keep the id
  // set here.
  if (allocator_ != nullptr) name_ = animSet != nullptr ? animSet->SourceText(id) : std::string();
}

Animation* AnimSourceRef::GetAnimation(const IAnimSetInstance& instance, std::span<const int32_t> selection,
                                       int32_t& resolvedId) const {
  // resolvedId is not written in this case, so it holds no result for the caller.
  if (id_ == -1) return nullptr;
  resolvedId = instance.ResolveSource(id_, selection);
  return instance.GetAnimation(resolvedId);
}

bool AnimVarRef::Load(SAnimLoadInfo& info) {
  const char* text = nullptr;
  if (!info.ReadNameLine(text)) {
    AddError(info, "need variable name \n");
    return false;
  }
  const char* number = nullptr;
  if (!info.ReadNumberLine(number)) {
    AddError(info, "need flag integer \n");
    return false;
  }
  nameId = AnimInternName(text);
  // Only the low eight bits are kept: 257 is stored as 1 and -1 as 255.
  flag = static_cast<uint8_t>(std::atoi(number) & 0xFF);
  variable = -1;
  return true;
}

bool AnimVarRef::Resolve(SAnimPostLoadInfo&, const AnimGraphControls& controls) {
  // Fails without adding a message, unlike the other Resolve methods here, so the caller learns of
  // it only from the result.
  variable = nameId == -1 ? -1 : controls.FindVariable(nameId);
  return variable != -1;
}

void AnimVarRef::Save(SAnimSaveInfo& info) const {
  info.writer.WriteQuoted(AnimNameOrEmpty(nameId));
  info.writer.WriteInt(flag);
}

bool AnimSyncLineRef::Load(SAnimLoadInfo& info, const IAnimSyncTable* table) {
  const char* text = nullptr;
  if (!info.ReadNameLine(text)) {
    AddError(info, "parse error - expecting sync line name \n");
    return false;
  }
  nameId = AnimInternName(text);
  // A provisional lookup: -1 is no error yet, since Resolve repeats it and reports a missing table
  // or line.
  line = table != nullptr ? table->FindLine(nameId) : -1;
  return true;
}

bool AnimSyncLineRef::Resolve(SAnimPostLoadInfo& info, const IAnimSyncTable* table) {
  if (table == nullptr) {
    line = -1;
    AddError(info, "no syntable");
    return false;
  }
  line = table->FindLine(nameId);
  if (line == -1) {
    AddError(info, "sync line \"", AnimNameOrEmpty(nameId), "\" not found");
    return false;
  }
  return true;
}

void AnimSyncLineRef::Save(SAnimSaveInfo& info) const {
  info.writer.WriteQuoted(AnimNameOrEmpty(nameId));
}

namespace anim_keywords {

// A position is the enum value, so "SEnd" at 2 is kSEnd. The same words are written on saving;
// reordering or renaming them changes how existing files read.
constexpr std::array<const char*, 5> kBlendNames = {"Lin", "SStart", "SEnd", "S", "S2"};
constexpr std::array<const char*, 2> kLoopNames = {"noloop", "loop"};
constexpr std::array<const char*, 3> kTimeNames = {"notime", "realtime", "normtime"};

// Gives the position of the first match. An unknown word stores the fallback and fails, while a
// missing word fails with value untouched, a difference the callers depend on.
template <size_t N>
bool Read(SAnimLoadInfo& info, const std::array<const char*, N>& names, int32_t fallback, const char* missing,
          const char* unknown, int32_t& value) {
  const char* word = nullptr;
  if (!info.ReadNameLine(word)) {
    AddError(info, missing);
    return false;
  }
  for (size_t i = 0; i < N; ++i) {
    if (strcasecmp(word, names[i]) == 0) {
      value = static_cast<int32_t>(i);
      return true;
    }
  }
  value = fallback;
  AddError(info, unknown, word, "\n");
  return false;
}

template <size_t N>
const char* Name(const std::array<const char*, N>& names, int32_t value) {
  return value >= 0 && static_cast<size_t>(value) < N ? names[static_cast<size_t>(value)] : "";
}

}  // namespace anim_keywords

bool ReadBlendFunction(SAnimLoadInfo& info, AnimBlendFunction& value) {
  int32_t read = 0;
  const bool ok = anim_keywords::Read(info, anim_keywords::kBlendNames, 3,
                                      "parse error - expecting blend function type \n",
                                      "unknown blend function type: ", read);
  // A word that was read but not known still stores the fallback, 3 or kS, although the call
  // fails; when the line holds no word, the caller's value stays as it was.
  if (ok || info.lastType == kAnimTokenWord) value = static_cast<AnimBlendFunction>(read);
  return ok;
}

bool ReadLoopType(SAnimLoadInfo& info, AnimLoopType& value) {
  int32_t read = 0;
  const bool ok = anim_keywords::Read(info, anim_keywords::kLoopNames, 0, "parse error - expecting loop type \n",
                                      "unknown loop type: ", read);
  if (ok || info.lastType == kAnimTokenWord) value = static_cast<AnimLoopType>(read);
  return ok;
}

bool ReadTimeStorage(SAnimLoadInfo& info, AnimTimeStorage& value) {
  int32_t read = 0;
  const bool ok = anim_keywords::Read(info, anim_keywords::kTimeNames, 0,
                                      "parse error - expecting time storage type \n",
                                      "unknown time storage type type: ", read);
  if (ok || info.lastType == kAnimTokenWord) value = static_cast<AnimTimeStorage>(read);
  return ok;
}

const char* AnimBlendFunctionName(AnimBlendFunction value) {
  return anim_keywords::Name(anim_keywords::kBlendNames, static_cast<int32_t>(value));
}
const char* AnimLoopTypeName(AnimLoopType value) {
  return anim_keywords::Name(anim_keywords::kLoopNames, static_cast<int32_t>(value));
}
const char* AnimTimeStorageName(AnimTimeStorage value) {
  return anim_keywords::Name(anim_keywords::kTimeNames, static_cast<int32_t>(value));
}

// Uses the reader's table, so each valid value reads back as itself; a value outside the enum is
// written as an empty string.
void WriteBlendFunction(SAnimSaveInfo& info, AnimBlendFunction value) {
  info.writer.WriteQuoted(AnimBlendFunctionName(value));
}
void WriteLoopType(SAnimSaveInfo& info, AnimLoopType value) {
  info.writer.WriteQuoted(AnimLoopTypeName(value));
}
void WriteTimeStorage(SAnimSaveInfo& info, AnimTimeStorage value) {
  info.writer.WriteQuoted(AnimTimeStorageName(value));
}

}  // namespace zrn
