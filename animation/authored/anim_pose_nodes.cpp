// The leaves that hold one frame of a clip: at a normalised position, or
// at the frame a remapping table gives for two values (such as an aiming
// pitch and yaw), blending two rows when the first value falls between them.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

#include "animation/animation.h"
#include "animation/authored/anim_eval_context.h"
#include "animation/authored/anim_graph.h"
#include "animation/authored/anim_node_eval.h"
#include "animation/authored/anim_node_types.h"
#include "animation/authored/anim_set.h"

namespace zrn {

namespace anim_pose_nodes {

constexpr uint8_t kPoseTrailingByte = 0;
constexpr const char* kYPartError = "Error - cannot parse Y Part";
constexpr const char* kXPartError = "Error - cannot parse X Part";

// Finds the clip for the current group selection. Whenever it returns null, resolved is -1, so a
// caller can pass the index on to WriteAnimSample without a check of its own.
Animation* ResolvePoseAnimation(const AnimSourceRef& source, const AnimEvalContext& context, int32_t& resolved) {
  resolved = -1;
  if (context.animSet == nullptr) return nullptr;
  Animation* const animation = source.GetAnimation(*context.animSet, context.groupSelection, resolved);
  if (animation == nullptr) resolved = -1;
  return animation;
}

// A held frame has no end, so the remaining time is the largest float; the queue node reads that
// value as an unknown end. The handle is -1 because these leaves keep no state between passes.
void SetPoseOutputs(AnimEvalContext& context) {
  context.remainingTime = kAnimLargestFloat;
  context.syncAdvance = -kAnimLargestFloat;
  context.stateTime = -kAnimLargestFloat;
  context.outgoingHandle = -1;
}

// Not a number counts as 0, so that a bad value still samples a frame.
float Finite(float value) {
  // Infinities pass through, and the clamps and range comparisons of the callers deal with them.
  // This has to run before std::clamp, which would hand a NaN on unchanged.
  return std::isnan(value) ? 0.0f : value;
}

// The decimal number at the start of text; false when it is not finite.
bool ReadNumber(std::string_view text, float& value) {
  // strtof needs a terminated string, while the view is a slice that runs on into the rest of the
  // table.
  const std::string copy(text);
  // Characters after the number are ignored, and text without a number reads as 0 and passes. An
  // overflow gives infinity and is refused.
  value = std::strtof(copy.c_str(), nullptr);
  return std::isfinite(value);
}

// The number between '(' and the next ')'; false without them.
bool ReadBracketed(std::string_view text, float& value) {
  const size_t open = text.find('(');
  if (open == std::string_view::npos) return false;
  // Looking from behind the '(' makes sure the length computed below cannot go negative.
  const size_t close = text.find(')', open + 1);
  if (close == std::string_view::npos) return false;
  return ReadNumber(text.substr(open + 1, close - open - 1), value);
}

// A frame of the clip as its time: one frame beyond the last key is the
// furthest a table may reach.
float FrameTime(const Animation& animation, float frame) {
  const float fps = static_cast<float>(animation.FrameRate());
  if (!(fps > 0.0f)) return 0.0f;
  // At 30 frames a second with 60 frames, frame 45 gives 1.5 and frame 90 is held at 60, giving
  // 2.0.
  return std::clamp(Finite(frame), 0.0f, static_cast<float>(animation.FrameCount())) / fps;
}

}  // namespace anim_pose_nodes

// Remapping table

bool AnimPoseRemapTable::Parse(std::string_view text, std::string& error) {
  // Reads one row per line, a bracketed key, a colon and comma-separated pairs: "(30): (0)=3,
  // (90)=12" gives key 30 with two pairs, stored flat as 0, 3, 90, 12. Rows and pairs stay in text
  // order, and the lookups expect both to ascend. On an error the table is left empty, not half
  // filled.
  Clear();
  // A final line break would otherwise count as one more row and fail for lack of a colon. Blank
  // text therefore succeeds with no rows, which PostLoad reports separately.
  const size_t end = text.find_last_not_of(" \t\r\n");
  text = end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
  while (!text.empty()) {
    const size_t lineEnd = text.find('\n');
    const std::string_view line = text.substr(0, lineEnd);
    text = lineEnd == std::string_view::npos ? std::string_view() : text.substr(lineEnd + 1);

    const size_t colon = line.find(':');
    // The start is counted in pairs, not floats, hence the halving here and the doubling in
    // RowValue.
    Row row{0.0f, static_cast<uint32_t>(values_.size() / 2), 0};
    if (colon == std::string_view::npos || !anim_pose_nodes::ReadBracketed(line.substr(0, colon), row.key)) {
      error = anim_pose_nodes::kYPartError;
      Clear();
      return false;
    }
    std::string_view pairs = line.substr(colon + 1);
    while (true) {
      const size_t comma = pairs.find(',');
      const std::string_view pair = pairs.substr(0, comma);
      const size_t equals = pair.find('=');
      float x = 0.0f;
      float frame = 0.0f;
      // An x without its parentheses is taken as 0 rather than left unknown.
      const bool xRead = pair.substr(0, equals).find('(') == std::string_view::npos ||
                         anim_pose_nodes::ReadBracketed(pair.substr(0, equals), x);
      if (equals == std::string_view::npos || !xRead || !anim_pose_nodes::ReadNumber(pair.substr(equals + 1), frame)) {
        error = anim_pose_nodes::kXPartError;
        Clear();
        return false;
      }
      values_.push_back(x);
      values_.push_back(frame);
      ++row.pairCount;
      // A comma promises another pair, so one at the end of a line fails the table on the empty
      // pair behind it.
      if (comma == std::string_view::npos) break;
      pairs = pairs.substr(comma + 1);
    }
    rows_.push_back(row);
  }
  return true;
}

// Interpolates linearly between the row's pairs and holds the end values outside them. With pairs
// 0=10 and 30=20, x = 15 gives frame 15, x = -5 gives 10 and x = 40 gives 20.
float AnimPoseRemapTable::RowValue(const Row& row, float x) const {
  // Without this, the last index below would wrap around for a row with no pairs.
  if (row.pairCount == 0) return 0.0f;
  const float* const pairs = values_.data() + static_cast<size_t>(row.firstValue) * 2;
  const uint32_t last = row.pairCount - 1;
  x = anim_pose_nodes::Finite(x);
  if (x <= pairs[0]) return pairs[1];
  if (x >= pairs[last * 2]) return pairs[last * 2 + 1];
  for (uint32_t i = 1; i <= last; ++i) {
    const float xi = pairs[i * 2];
    // The first key above x ends the search, so x lies in [x0, xi). A key repeated inside the row
    // thus acts as a step: from that key on the later value counts.
    if (!(x < xi)) continue;
    const float x0 = pairs[(i - 1) * 2];
    const float v0 = pairs[(i - 1) * 2 + 1];
    const float v1 = pairs[i * 2 + 1];
    return xi > x0 ? v0 + (x - x0) / (xi - x0) * (v1 - v0) : v1;
  }
  return pairs[last * 2 + 1];
}

// Pose

AnimNodePose::~AnimNodePose() {
  source.Destroy();
  time.Destroy();
}

// Writes one sample on either path, with index -1 and time 0 when there is no clip, so a parent
// that blends its inputs still gets a pose from this one.
void AnimNodePose::Evaluate(AnimEvalContext& context) {
  Enter(context);
  int32_t resolved = -1;
  const Animation* const animation = anim_pose_nodes::ResolvePoseAnimation(source, context, resolved);
  float t = 0.0f;
  if (animation != nullptr) {
    // The expression is a position in the clip, not a time: 0.25 of a clip of length 2 samples at
    // 0.5.
    const float x = std::clamp(anim_pose_nodes::Finite(AnimExprFloat(time, context)), 0.0f, 1.0f);
    const float length = animation->Length();
    t = x * length;
    context.AddSourceInfo(*this, t, length);
  }
  WriteAnimSample(context, resolved, t, 0.0f, anim_pose_nodes::kPoseTrailingByte);
  anim_pose_nodes::SetPoseOutputs(context);
  Leave(context);
}

bool AnimNodePose::Load(SAnimLoadInfo& info) {
  if (!AnimNode::Load(info)) return false;
  if (!source.Load(info, GetAnimSetTemplate())) return false;
  return time.Load(info);
}

// Returns true even for a broken node; the outcome is kept in valid_. The graph is tested first
// because its controls are needed to compile the expression.
bool AnimNodePose::PostLoad(SAnimPostLoadInfo& info) {
  info.node = this;
  valid_ = source.Resolve(info, GetAnimSetTemplate());
  if (graph_ == nullptr || !time.Compile(info, graph_->GetControls())) valid_ = false;
  return true;
}

bool AnimNodePose::Save(SAnimSaveInfo& info) {
  AnimNode::Save(info);
  info.writer.NewLine();
  source.Save(info, GetAnimSetTemplate());
  time.Save(info);
  return true;
}

// Pose2

AnimNodePose2::~AnimNodePose2() {
  source.Destroy();
  valueY.Destroy();
  valueX.Destroy();
}

// valueY chooses the rows and valueX the frame within each. Outside the range of keys a single row
// is sampled; between two keys both rows are sampled and blended. Both ways leave one pose.
void AnimNodePose2::Evaluate(AnimEvalContext& context) {
  Enter(context);
  int32_t resolved = -1;
  const Animation* const animation = anim_pose_nodes::ResolvePoseAnimation(source, context, resolved);
  const std::vector<AnimPoseRemapTable::Row>& rows = table.Rows();
  // The empty test also protects front() and back() below.
  if (animation == nullptr || rows.empty()) {
    WriteAnimSample(context, resolved, 0.0f, 0.0f, anim_pose_nodes::kPoseTrailingByte);
  } else {
    const float y = anim_pose_nodes::Finite(AnimExprFloat(valueY, context));
    // Not filtered for NaN here, since RowValue does that itself.
    const float x = AnimExprFloat(valueX, context);
    const auto timeOf = [&](const AnimPoseRemapTable::Row& row) {
      return anim_pose_nodes::FrameTime(*animation, table.RowValue(row, x));
    };
    if (!(y > rows.front().key)) {
      WriteAnimSample(context, resolved, timeOf(rows.front()), 0.0f, anim_pose_nodes::kPoseTrailingByte);
    } else if (!(y < rows.back().key)) {
      // With a single row this test and the one above catch every y, so the search below has at
      // least two rows.
      WriteAnimSample(context, resolved, timeOf(rows.back()), 0.0f, anim_pose_nodes::kPoseTrailingByte);
    } else {
      // key(r - 1) <= y < key(r): a key met exactly still blends, by 0.
      size_t upper = 1;
      while (!(y < rows[upper].key)) ++upper;
      const AnimPoseRemapTable::Row& lower = rows[upper - 1];
      const AnimPoseRemapTable::Row& higher = rows[upper];
      WriteAnimSample(context, resolved, timeOf(lower), 0.0f, anim_pose_nodes::kPoseTrailingByte);
      WriteAnimSample(context, resolved, timeOf(higher), 0.0f, anim_pose_nodes::kPoseTrailingByte);
      // The weight leans towards the sample written last, so the lower row has to come first. For
      // keys 0 and 30, y = 10 gives one third of the higher row. The divisor is above zero because
      // y is at least the lower key and below the higher one.
      WriteAnimBlend(context, (y - lower.key) / (higher.key - lower.key));
    }
  }
  anim_pose_nodes::SetPoseOutputs(context);
  Leave(context);
}

bool AnimNodePose2::Load(SAnimLoadInfo& info) {
  if (!AnimNode::Load(info)) return false;
  if (!source.Load(info, GetAnimSetTemplate())) return false;
  if (!valueY.Load(info) || !valueX.Load(info)) return false;
  const char* text = nullptr;
  if (!info.ReadNameLine(text)) return false;
  hasTableText = true;
  tableText = text;
  // Drops rows from an earlier load; the new text is parsed in PostLoad, where errors can be
  // reported with the others.
  table.Clear();
  return true;
}

bool AnimNodePose2::PostLoad(SAnimPostLoadInfo& info) {
  info.node = this;
  valid_ = source.Resolve(info, GetAnimSetTemplate());
  // Each part is checked even after a failure, so one load reports the errors of them all.
  if (graph_ == nullptr || !valueY.Compile(info, graph_->GetControls())) valid_ = false;
  if (graph_ == nullptr || !valueX.Compile(info, graph_->GetControls())) valid_ = false;
  std::string error;
  // Without text Parse is not run and error stays empty, so just the general message is added.
  // After a failed parse there are no rows, and Evaluate falls back to time 0.
  if (!hasTableText || !table.Parse(tableText, error)) {
    if (!error.empty()) AddError(info, error);
    AddError(info, "Error parsing remmaping table");
    valid_ = false;
  } else if (table.Rows().empty()) {
    AddError(info, "Number of lines must be at least 1");
    valid_ = false;
  }
  return true;
}

bool AnimNodePose2::Save(SAnimSaveInfo& info) {
  AnimNode::Save(info);
  info.writer.NewLine();
  source.Save(info, GetAnimSetTemplate());
  valueY.Save(info);
  valueX.Save(info);
  // The text is written as it was given, not rebuilt from the rows, so spacing and even a table
  // that failed to parse survive. The order of fields must match Load.
  info.writer.WriteQuoted(hasTableText ? std::string_view(tableText) : std::string_view());
  return true;
}

// Null means no table at all, while an empty string is a table without rows. A parse error is
// dropped here and valid_ is not updated, so the caller learns of neither.
void AnimNodePose2::SetTableText(const char* text) {
  hasTableText = text != nullptr;
  tableText = text != nullptr ? text : "";
  std::string error;
  if (!table.Parse(tableText, error)) table.Clear();
}

}  // namespace zrn
