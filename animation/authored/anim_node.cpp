/*
 * Maps names to ids through the current core, collects error lines during loading, linking and
 * saving, and gives graph nodes their common load, save, rename, tracing and destruction steps.
 * With no core, the name helpers fall back to -1, null or the empty text instead of failing. Info
 * records append errors to one string that a child shares with its root; the root logs it on
 * destruction, or FlushErrors does so earlier. In an evaluation, Enter and Leave bracket a node's
 * own work and share the context's tags, debugger and timing fields. Nodes are destroyed through
 * the allocator that holds them.
 */
#include "animation/authored/anim_node.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "animation/anim_core.h"
#include "animation/animation_log.h"
#include "animation/authored/anim_debug_points.h"
#include "animation/authored/anim_eval_context.h"
#include "animation/authored/anim_graph.h"
#include "core/zrn/input_stream.h"

namespace zrn {

AnimCore* AnimNames() {
  return AnimCore::Current();
}

int32_t AnimInternName(const char* text) {
  AnimCore* const core = AnimNames();
  return core != nullptr ? core->InternName(text) : -1;
}

int32_t AnimInternNameN(const char* text, size_t length) {
  AnimCore* const core = AnimNames();
  // The name table takes a 32-bit length, so a longer text is refused rather than cut by the cast
  // below.
  if (core == nullptr || length > UINT32_MAX) return -1;
  return core->InternNameN(text, static_cast<uint32_t>(length));
}

int32_t AnimFindName(const char* text) {
  AnimCore* const core = AnimNames();
  return core != nullptr ? core->FindName(text) : -1;
}

const char* AnimNameText(int32_t id) {
  const AnimCore* const core = AnimNames();
  return core != nullptr ? core->NameText(id) : nullptr;
}

const char* AnimNameOrEmpty(int32_t id) {
  const char* const text = AnimNameText(id);
  return text != nullptr ? text : "";
}

namespace anim_node_errors {

// Each line without its break; a last part without one whole.
void LogAndClear(std::string& text) {
  // For "a:x\n\nb" this logs "a:x", skips the empty middle part and logs "b" as the unfinished
  // tail.
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      AnimLog(kAnimLogError, "%s", text.c_str() + start);
      break;
    }
    // A part that ends in its own line break leaves an empty line.
    if (end > start) AnimLog(kAnimLogError, "%.*s", static_cast<int>(end - start), text.c_str() + start);
    start = end + 1;
  }
  text.clear();
}

}  // namespace anim_node_errors

SAnimLoadSaveInfoBase::~SAnimLoadSaveInfoBase() {
  // A child's errors_ points into its root, so logging here would empty the shared text early. The
  // root must outlive its children for the same reason.
  if (!child_) anim_node_errors::LogAndClear(*errors_);
}

void AddErrorParts(SAnimLoadSaveInfoBase& info, std::initializer_list<std::string_view> parts) {
  // With source "walk" and the parts "bad ", "line" the text grows by "walk:bad line" and a break.
  // LogAndClear later splits at these breaks, so a part holding one is logged as two lines.
  std::string& text = info.Errors();
  text += info.GetSourceName();
  text += ':';
  for (const std::string_view part : parts) text += part;
  text += '\n';
}

void FlushErrors(SAnimLoadSaveInfoBase& info) {
  anim_node_errors::LogAndClear(info.Errors());
}

AnimBase::SAnimLoadInfo::SAnimLoadInfo(CInputStream& stream, AnimAllocator& alloc, int32_t version)
    : allocator(&alloc), ioVersion(version) {
  items.reserve(8);
  if (!reader.Open(stream)) ioVersion = -1;
}

AnimBase::SAnimLoadInfo::SAnimLoadInfo(std::string_view bytes, AnimAllocator& alloc, int32_t version)
    : allocator(&alloc), ioVersion(version) {
  items.reserve(8);
  if (!reader.Open(bytes)) ioVersion = -1;
}

AnimBase::SAnimLoadInfo::SAnimLoadInfo(CInputStream& stream, SAnimLoadInfo& parent)
    : SAnimLoadSaveInfoBase(parent), allocator(parent.allocator), ioVersion(parent.ioVersion) {
  items.reserve(8);
  // Only the child's version becomes -1; the parent keeps its own and can go on reading.
  if (!reader.Open(stream)) ioVersion = -1;
}

bool AnimBase::SAnimLoadInfo::ReadNameLine(const char*& text) {
  // On failure text is left as it was, but the line has been consumed.
  if (ReadLine() != kAnimTokenWord || items.size() != 1) return false;
  text = items[0];
  return true;
}

bool AnimBase::SAnimLoadInfo::ReadNumberLine(const char*& text) {
  if (ReadLine() != kAnimTokenNumber || items.size() != 1) return false;
  text = items[0];
  return true;
}

const char* AnimBase::SAnimPostLoadInfo::GetSourceName() const {
  if (node == nullptr) return "Unknown";
  const char* const name = node->NameText();
  return name != nullptr ? name : "";
}

namespace anim_node_props {

AnimPropertyValue GetName(const AnimNode& node) {
  AnimPropertyValue value;
  value.text = node.NameText();
  return value;
}
void SetName(AnimNode& node, const AnimPropertyValue& value) {
  node.Rename(value.text);
}
AnimPropertyValue GetTag(const AnimNode& node) {
  AnimPropertyValue value;
  value.i = node.Tag();
  return value;
}
void SetTag(AnimNode& node, const AnimPropertyValue& value) {
  node.SetTag(value.i);
}

}  // namespace anim_node_props

AnimPropertyDesc AnimNodeEditorAcc::GetProperty(uint32_t index) const {
  AnimPropertyDesc desc;
  if (index == 0) {
    desc = {kAnimPropertyString, "Name", "Base", &anim_node_props::GetName, &anim_node_props::SetName, 0, 0};
  } else if (index == 1) {
    desc = {kAnimPropertyNameId, "Tag", "Base", &anim_node_props::GetTag, &anim_node_props::SetTag, 0, 0};
  }
  return desc;
}

bool AnimNodeEditorAcc::LoadEditorData(SAnimLoadInfo& info) {
  // The key counts as the first item, which puts x and y at 1 and 2. atof turns text that is no
  // number into 0, so such a line still loads.
  if (info.ReadLine() != kAnimTokenKey || info.items.size() != 3) return false;
  x = static_cast<float>(std::atof(info.items[1]));
  y = static_cast<float>(std::atof(info.items[2]));
  return true;
}

bool AnimNodeEditorAcc::SaveEditorData(SAnimSaveInfo& info) {
  info.writer.KeyLine("EditorPos");
  info.writer.WriteFloat(x, 7);
  info.writer.WriteFloat(y, 7);
  return true;
}

bool AnimNode::Load(SAnimLoadInfo& info) {
  const char* name = nullptr;
  if (!info.ReadNameLine(name)) return false;
  // The name is stored before the tag line is read, so a false return can leave a node with its
  // new name and its former tag.
  name_ = AnimInternName(name);
  const char* tag = nullptr;
  if (!info.ReadNameLine(tag)) return false;
  tag_ = AnimInternName(tag);
  return true;
}

bool AnimNode::Save(SAnimSaveInfo& info) {
  info.writer.WriteQuoted(AnimNameOrEmpty(name_));
  info.writer.WriteQuoted(AnimNameOrEmpty(tag_));
  return true;
}

void AnimNode::Enter(AnimEvalContext& context) const {
  if (tag_ != -1 && context.active) {
    const auto begin = context.tags.begin();
    const auto end = begin + context.tagCount;
    // A tag already present is not added again and does not count as dropped, even when the array
    // is full.
    if (std::find(begin, end, tag_) == end) {
      if (context.tagCount < kAnimContextTagCapacity) {
        context.tags[context.tagCount++] = tag_;
      } else {
        ++context.droppedTags;
      }
    }
  }
  if (context.debugger != nullptr) context.debugger->NodeStart(*this);
  context.AddNodeStart(*this);
  // Both fields are reset to their extremes so that values from a node evaluated earlier do not
  // carry over into this one.
  context.remainingTime = kAnimLargestFloat;
  context.syncAdvance = -kAnimLargestFloat;
}

void AnimNode::Leave(AnimEvalContext& context) const {
  // The reverse order of Enter, so the debugger's start and end enclose the context's own.
  context.AddNodeEnd(*this);
  if (context.debugger != nullptr) context.debugger->NodeEnd(*this);
}

const IAnimSetTemplate* AnimNode::GetAnimSetTemplate() const {
  return graph_ != nullptr ? graph_->GetAnimSetTemplate() : nullptr;
}

void AnimNode::Rename(const char* text) {
  if (text == nullptr || text[0] == '\0') {
    AnimLog(kAnimLogError, "Cannot set node name to NOTHING");
    return;
  }
  if (graph_ == nullptr) {
    SetNameText(text);
    return;
  }
  std::string chosen;
  // True means the text can be used as it stands; otherwise the graph has put a free name into
  // chosen.
  if (graph_->MakeUniqueNodeName(text, chosen)) {
    SetNameText(text);
  } else {
    SetNameText(chosen.c_str());
  }
}

void DestroyAnimNode(AnimNode* node) {
  if (node == nullptr) return;
  // Fetched first, because the node's allocator_ can't be read once its destructor has run.
  AnimAllocator& allocator = node->Allocator();
  node->~AnimNode();
  allocator.Free(node);
}

void AnimEvalContext::AddMessage(const char* name, const char* format, ...) {
  va_list args;
  va_start(args, format);
  AddMessageV(name, format, args);
  va_end(args);
}

void AnimEvalContext::AddMessageV(const char* name, const char* format, va_list args) {
  if (debugger == nullptr && points == nullptr) return;
  char text[512];
  // Longer messages are cut to 511 characters and a terminator. Formatting once also matters
  // because args can't be walked a second time without a copy.
  std::vsnprintf(text, sizeof text, format, args);
  if (debugger != nullptr) debugger->AddMessage(name, text);
  if (points != nullptr) points->AddMessage(name, text);
}

}  // namespace zrn
