// The single-input nodes that change how their subtree evaluates: naming
// its pose, letting its blends fill missing bones from a named pose, and
// selecting the column of an anim set group the subtree's sources play.

#include <cstdint>

#include "animation/authored/anim_command_buffer.h"
#include "animation/authored/anim_eval_context.h"
#include "animation/authored/anim_graph.h"
#include "animation/authored/anim_node_eval.h"
#include "animation/authored/anim_node_types.h"
#include "animation/authored/anim_set.h"

namespace zrn {

// Buffer save and use

bool AnimBufferNode::Load(SAnimLoadInfo& info) {
  // The lines are read in the order Save writes them: base node, link, buffer name.
  if (!AnimNode::Load(info)) return false;
  // A failed link is reported but does not stop the load, so the buffer name after it is still
  // read.
  if (!link.Load(info)) AddError(info, "in node ", AnimNameOrEmpty(name_));
  const char* text = nullptr;
  if (!info.ReadNameLine(text)) return false;
  // An empty name becomes -1, which PostLoad reports and turns into an invalid node.
  bufferName = text[0] != '\0' ? AnimInternName(text) : -1;
  return true;
}

bool AnimBufferNode::PostLoad(SAnimPostLoadInfo& info) {
  info.node = this;
  // valid_ carries the verdict; the method returns true even when the link or the name is
  // unusable.
  valid_ = graph_ != nullptr && link.Resolve(info, *graph_);
  if (bufferName == -1) {
    AddError(info, "need to edit buffer name");
    valid_ = false;
  }
  return true;
}

bool AnimBufferNode::Save(SAnimSaveInfo& info) {
  AnimNode::Save(info);
  info.writer.NewLine();
  link.Save(info);
  info.writer.WriteQuoted(AnimNameOrEmpty(bufferName));
  return true;
}

void AnimNodeBufferSave::Evaluate(AnimEvalContext& context) {
  Enter(context);
  EvaluateAnimInput(*this, link.target, context, context.incomingHandle);
  // Written after the input's commands, so that it follows the ones that build the pose it names.
  WriteAnimBufferId(context, kAnimCommandNamePose, bufferName);
  Leave(context);
}

void AnimNodeBufferUse::Evaluate(AnimEvalContext& context) {
  Enter(context);
  // Uses can nest, so both the command stream and currentBufferId go back to the enclosing id;
  // otherwise later siblings would keep this buffer. With 9 inside 5 inside -1, the references
  // written are 5, 9, 5, -1.
  const int32_t outer = context.currentBufferId;
  WriteAnimBufferId(context, kAnimCommandReferencePose, bufferName);
  context.currentBufferId = bufferName;
  EvaluateAnimInput(*this, link.target, context, context.incomingHandle);
  WriteAnimBufferId(context, kAnimCommandReferencePose, outer);
  context.currentBufferId = outer;
  Leave(context);
}

// Group select

void AnimNodeGroupSelect::Evaluate(AnimEvalContext& context) {
  Enter(context);
  // PostLoad leaves -1 in both indices when it fails, and the span may hold fewer groups than the
  // index asks for.
  const bool selects = groupIndex >= 0 && columnIndex >= 0 &&
                       static_cast<size_t>(groupIndex) < context.groupSelection.size();
  if (!selects) {
    // An unresolved group or column leaves the selection as it is.
    EvaluateAnimInput(*this, link.target, context, context.incomingHandle);
  } else {
    int32_t& entry = context.groupSelection[static_cast<size_t>(groupIndex)];
    // Put back after the subtree so that nodes evaluated later are unaffected. With entry 0 and
    // columnIndex 2, the subtree reads 2 and its siblings read 0 again.
    const int32_t outer = entry;
    entry = columnIndex;
    EvaluateAnimInput(*this, link.target, context, context.incomingHandle);
    entry = outer;
  }
  Leave(context);
}

bool AnimNodeGroupSelect::Load(SAnimLoadInfo& info) {
  if (!AnimNode::Load(info)) return false;
  if (!link.Load(info)) AddError(info, "in node ", AnimNameOrEmpty(name_));
  const char* text = nullptr;
  if (!info.ReadNameLine(text)) return false;
  groupName = text;
  if (!info.ReadNameLine(text)) return false;
  columnName = text;
  return true;
}

bool AnimNodeGroupSelect::PostLoad(SAnimPostLoadInfo& info) {
  info.node = this;
  valid_ = graph_ != nullptr && link.Resolve(info, *graph_);
  // Cleared first, so that each early return below leaves Evaluate without a selection, even if an
  // earlier PostLoad had found one.
  groupIndex = -1;
  columnIndex = -1;
  if (groupName.empty() || columnName.empty()) {
    AddError(info, "missing group or column properties");
    return true;
  }
  const IAnimSetTemplate* const animSet = GetAnimSetTemplate();
  const int32_t group = animSet != nullptr ? animSet->FindGroup(groupName.c_str()) : -1;
  // The indices are stored as int16_t, so a larger one is refused before the cast. A null template
  // also gives -1 and returns here, which is why animSet is used below without a test.
  if (group < 0 || group > INT16_MAX) {
    AddError(info, "Invalid group ", groupName);
    valid_ = false;
    return true;
  }
  const int32_t column = animSet->FindColumn(group, columnName);
  if (column < 0 || column > INT16_MAX) {
    AddError(info, "Invalid column ", groupName);
    valid_ = false;
    return true;
  }
  groupIndex = static_cast<int16_t>(group);
  columnIndex = static_cast<int16_t>(column);
  return true;
}

bool AnimNodeGroupSelect::Save(SAnimSaveInfo& info) {
  AnimNode::Save(info);
  info.writer.NewLine();
  link.Save(info);
  info.writer.WriteQuoted(groupName);
  info.writer.WriteQuoted(columnName);
  return true;
}

}  // namespace zrn
