// The queue of one-shot items over an optional base input. Its running
// list lives in the control's node state store: a record with the list's
// head and the base input's handle, and one entry per started or waiting
// item, linked by their handles.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "animation/authored/anim_eval_context.h"
#include "animation/authored/anim_graph.h"
#include "animation/authored/anim_graph_controls.h"
#include "animation/authored/anim_node_eval.h"
#include "animation/authored/anim_node_types.h"

namespace zrn {

namespace anim_queue_node {

// Both markers are recognised by exact comparison, so they must be assigned as they are and not
// come out of arithmetic.
constexpr float kWaiting = -kAnimLargestFloat;
constexpr float kUnknownEnd = kAnimLargestFloat;
constexpr float kLongestStartOffset = 4.0f;

float Smooth(float w) {
  w = std::clamp(w, 0.0f, 1.0f);
  // Eases with zero slope at both ends: 0.25 becomes 0.15625, and 0.5 stays 0.5.
  return w * w * (3.0f - 2.0f * w);
}

// Fails when no number line can be read; text that strtof cannot convert becomes 0.
bool ReadFloat(SAnimLoadInfo& info, float& value) {
  const char* text = nullptr;
  if (!info.ReadNumberLine(text)) return false;
  value = std::strtof(text, nullptr);
  return true;
}

bool ReadInt(SAnimLoadInfo& info, int32_t& value) {
  const char* text = nullptr;
  if (!info.ReadNumberLine(text)) return false;
  value = std::atoi(text);
  return true;
}

}  // namespace anim_queue_node

// One pass over the queue's running list.
class AnimNodeQueue::Run {
 public:
  Run(const AnimNodeQueue& queue, AnimEvalContext& context, Record& record)
      : queue_(queue), context_(context), record_(record) {}

  // The entry of a handle, or null when the handle holds no entry (a
  // damaged saved state): the list ends there.
  Entry* At(int32_t handle) const {
    if (handle < 0 || context_.control == nullptr) return nullptr;
    auto* const entry = static_cast<Entry*>(context_.control->GetStateOfSize(handle, sizeof(Entry)));
    // Walk indexes the items with this value unchecked, so an entry from a longer queue has to be
    // refused here.
    if (entry != nullptr && entry->item >= queue_.items.size()) return nullptr;
    return entry;
  }

  // Drops entries that cannot be reached or belong to no item, and touches
  // every entry so that the store keeps it for the next pass.
  size_t Tidy() const {
    size_t count = 0;
    // Following the address of the link rather than the entry lets the list be cut in place, at
    // the head as well as in the middle.
    int16_t* link = &record_.head;
    const size_t limit = Limit();
    while (*link >= 0) {
      Entry* const entry = At(*link);
      // The count limit also breaks a list whose handles form a loop. HasEntryOf and Walk have no
      // limit of their own and rely on this having run.
      if (entry == nullptr || count >= limit) {
        *link = -1;
        break;
      }
      ++count;
      link = &entry->next;
    }
    return count;
  }

  // Waiting and playing entries count alike.
  bool HasEntryOf(size_t item) const {
    for (const Entry* entry = At(record_.head); entry != nullptr; entry = At(entry->next))
      if (entry->item == item) return true;
    return false;
  }

  // Appends an entry for the item, or does nothing when the list is full. On an empty list it
  // plays at once; otherwise it waits until Walk sees the entry ahead of it fade out or end.
  void Start(size_t index) {
    if (Tidy() >= Limit()) return;
    const Item& item = queue_.items[index];
    const bool wasEmpty = record_.head < 0;
    // An interrupting item discards everything still waiting and gives each playing entry an end
    // one blendIn away. With blendIn 0.5, an entry at 2.0 ends at 2.5, so its fade-out begins on
    // this pass and brings in the new item.
    if (item.interruptsOthers) {
      int16_t* link = &record_.head;
      while (Entry* const entry = At(*link)) {
        if (entry->elapsed == anim_queue_node::kWaiting) {
          // The handle is kept aside because the link is overwritten before the release; releasing
          // first would mean reading next from a freed entry.
          const int16_t removed = *link;
          *link = entry->next;
          ReleaseAnimState(context_, removed);
          continue;
        }
        entry->interrupter = static_cast<uint8_t>(index);
        entry->end = entry->elapsed + item.blendIn;
        link = &entry->next;
      }
    }
    int32_t handle = -1;
    bool fresh = false;
    // The handle goes in as -1 to ask for a new state and comes back as the one that is linked in
    // below.
    auto* const entry = static_cast<Entry*>(FetchAnimState(context_, handle, sizeof(Entry), fresh));
    if (entry == nullptr) return;
    // The offset is stored in 64ths in one byte: 0.5 becomes 32, and 4.0 would be 256, so it is
    // held at 255, about 3.98.
    const float offset = std::clamp(AnimExprFloat(item.startTime, context_), 0.0f, anim_queue_node::kLongestStartOffset);
    *entry = Entry{wasEmpty ? 0.0f : anim_queue_node::kWaiting,
                   anim_queue_node::kUnknownEnd,
                   -1,
                   -1,
                   static_cast<uint8_t>(std::min(offset * 64.0f, 255.0f)),
                   static_cast<uint8_t>(index),
                   kNoItem,
                   0};
    // New entries go to the tail, so list order is both the order of play and the order of
    // blending, later items on top.
    int16_t* link = &record_.head;
    while (Entry* const last = At(*link)) link = &last->next;
    *link = static_cast<int16_t>(handle);
  }

  // Advances every started entry and writes their poses over the base.
  void Walk(bool hasBase) {
    // Goes from oldest to newest. Each started entry may be cut short, moves on by deltaTime, is
    // removed if it has ended, and otherwise evaluates its input and blends the pose over what has
    // been written so far.
    bool baseWritten = hasBase;
    int16_t* link = &record_.head;
    while (Entry* const entry = At(*link)) {
      // Entries behind a waiting one wait for it in turn, so the pass can stop here.
      if (entry->elapsed == anim_queue_node::kWaiting) break;
      const Item& item = queue_.items[entry->item];
      // An interrupted entry leaves over the interrupter's fade-in instead of its own fade-out, so
      // the two fades match. The stored index is checked because the item list may be shorter than
      // it.
      const float fade = entry->interrupter != kNoItem && entry->interrupter < queue_.items.size()
                             ? queue_.items[entry->interrupter].blendIn
                             : item.blendOut;
      // The condition counts until the fade-out begins; after that, a condition that stays true
      // would push the end back on each pass and the item would not finish.
      if (entry->elapsed <= entry->end - fade && AnimExprBool(item.interruptCondition, context_)) {
        // Cut during the fade-in: the fade-out is as short as the fade-in was.
        entry->end = entry->elapsed >= item.blendIn || !(item.blendIn > 0.0f)
                         ? entry->elapsed + item.blendOut
                         : entry->elapsed + entry->elapsed * item.blendOut / item.blendIn;
      }
      entry->elapsed += context_.deltaTime;
      if (entry->elapsed >= entry->end) {
        const int16_t removed = *link;
        *link = entry->next;
        ReleaseAnimState(context_, removed);
        // A follower still waiting starts now, for instance when there was no fade-out to overlap
        // with. The link already points to it, so the loop takes it next.
        if (Entry* const following = At(*link); following != nullptr && following->elapsed == anim_queue_node::kWaiting)
          following->elapsed = 0.0f;
        continue;
      }
      const float savedTime = context_.time;
      const float savedDelta = context_.deltaTime;
      // The input runs on the item's own clock: a stored offset of 32 and 0.2 elapsed give 0.7.
      // Time and delta are put back afterwards for the next entry and the parent.
      context_.time = static_cast<float>(entry->startOffset) / 64.0f + entry->elapsed;
      EvaluateAnimInput(queue_, item.link.target, context_, entry->contentHandle);
      entry->contentHandle = static_cast<int16_t>(context_.outgoingHandle);
      // The end is learned from the input once it reports a remaining time: 1.8 left at 0.2
      // elapsed gives 2.0. An end set by a cut or an interruption is kept. An input that reports
      // none, such as a held pose, plays until one of those ends it.
      if (entry->end == anim_queue_node::kUnknownEnd && context_.remainingTime < kAnimLargestFloat)
        entry->end = context_.remainingTime + entry->elapsed;
      context_.time = savedTime;
      context_.deltaTime = savedDelta;

      const float fadeStart = entry->end - fade;
      float weight = 1.0f;
      // When the fades overlap in a short item, the fade-out wins. Elapsed below blendIn also
      // means blendIn is above zero for the division.
      if (entry->elapsed < item.blendIn && entry->elapsed <= fadeStart) {
        weight = anim_queue_node::Smooth(entry->elapsed / item.blendIn);
      } else if (entry->elapsed > fadeStart) {
        // The follower starts as this fade-out begins, so that the two overlap.
        if (Entry* const following = At(entry->next);
            following != nullptr && following->elapsed == anim_queue_node::kWaiting)
          following->elapsed = entry->elapsed - fadeStart;
        // With end 2.0 and fade 0.5, an elapsed 1.75 is halfway out and gives 0.5.
        weight = fade > 0.0f ? anim_queue_node::Smooth(1.0f - (entry->elapsed - fadeStart) / fade) : 0.0f;
      }
      // The first pose without a base has nothing beneath it to blend with, so its weight goes
      // unused and it shows in full.
      if (!baseWritten) {
        baseWritten = true;
      } else {
        WriteAnimBlend(context_, weight);
      }
      context_.AddQueueItem(queue_, entry->item, entry->elapsed, entry->end, entry->contentHandle, entry->interrupter);
      link = &entry->next;
    }
    // Nothing to show: an empty pose, as for a missing input.
    if (!baseWritten) WriteAnimSample(context_, -1, 0.0f, 0.0f);
  }

 private:
  size_t Limit() const { return queue_.items.size() * kEntriesPerItem; }

  const AnimNodeQueue& queue_;
  AnimEvalContext& context_;
  Record& record_;
};

AnimNodeQueue::~AnimNodeQueue() {
  for (Item& item : items) {
    item.startCondition.Destroy();
    item.interruptCondition.Destroy();
    item.startTime.Destroy();
  }
}

AnimNode* AnimNodeQueue::LinkAt(uint32_t index) const {
  if (index == 0) return mainLink.target;
  // Index 0 is the base input and index i + 1 is item i; anything beyond gives null.
  return index - 1 < items.size() ? items[index - 1].link.target : nullptr;
}

// Runs one pass: fetch the record, evaluate the base input, start at most one item, then let Walk
// lay the running items over the base. The base has to come first so that its pose lies
// underneath.
void AnimNodeQueue::Evaluate(AnimEvalContext& context) {
  Enter(context);
  int32_t handle = context.incomingHandle;
  bool fresh = false;
  auto* const record = valid_ ? static_cast<Record*>(FetchAnimState(context, handle, sizeof(Record), fresh)) : nullptr;
  // An invalid queue, or one without a state to write to, passes its base input through and keeps
  // no handles.
  if (record == nullptr) {
    EvaluateAnimInput(*this, mainLink.target, context, -1);
    context.outgoingHandle = -1;
    Leave(context);
    return;
  }
  Run run(*this, context, *record);
  bool started = false;
  // A new record must be given its empty head before Start, which walks the list from there.
  if (fresh) {
    *record = Record{-1, -1};
    for (size_t i = 0; i < items.size() && !started; ++i) {
      if (!AnimExprBool(items[i].startCondition, context)) continue;
      run.Start(i);
      started = true;
    }
    // Without a base there would be nothing to show, so the first item starts even though its
    // condition is false.
    if (!started && !HasMainLink() && !items.empty()) {
      run.Start(0);
      started = true;
    }
  }
  // Also needed when nothing is started: it bounds the list for the calls below and touches the
  // entries to keep them stored.
  run.Tidy();
  float remaining = kAnimLargestFloat;
  if (HasMainLink()) {
    EvaluateAnimInput(*this, mainLink.target, context, record->mainHandle);
    record->mainHandle = static_cast<int16_t>(context.outgoingHandle);
    // Saved here because the inputs evaluated in Walk overwrite the context. The queue reports the
    // base's remaining time, or the largest float without a base, not that of its items.
    remaining = context.remainingTime;
  }
  // At most one start a pass.
  for (size_t i = 0; i < items.size() && !started; ++i) {
    // An item that may not restart is skipped while it is still listed, and its condition is not
    // evaluated then.
    if (!items[i].mayRestart && run.HasEntryOf(i)) continue;
    if (!AnimExprBool(items[i].startCondition, context)) continue;
    run.Start(i);
    started = true;
  }
  run.Walk(HasMainLink());
  context.remainingTime = remaining;
  context.syncAdvance = -kAnimLargestFloat;
  context.stateTime = -kAnimLargestFloat;
  // Set after Walk, whose inputs leave their own handles here; the next pass finds the record
  // again through this one.
  context.outgoingHandle = handle;
  Leave(context);
}

bool AnimNodeQueue::Load(SAnimLoadInfo& info) {
  if (!AnimNode::Load(info)) return false;
  const char* text = nullptr;
  if (!info.ReadNameLine(text)) {
    // A missing name line is reported but does not stop the load, which goes on with the items.
    AddError(info, " in node ", AnimNameOrEmpty(name_));
  } else {
    // An empty name means no base input. The target is looked up in PostLoad.
    mainLink.nameId = text[0] != '\0' ? AnimInternName(text) : -1;
    mainLink.target = nullptr;
  }
  return LoadItems(info);
}

bool AnimNodeQueue::LoadItems(SAnimLoadInfo& info) {
  if (info.ReadLine() != kAnimTokenBlock || info.items.size() < 2 || std::strcmp(info.items[0], "items") != 0)
    return false;
  items.clear();
  // The written count just sizes the reservation and is capped; the blocks up to the closing token
  // decide how many items there are.
  const int32_t reserve = std::atoi(info.items[1]);
  if (reserve > 0) items.reserve(std::min(static_cast<size_t>(reserve), kMaxItems));
  for (;;) {
    const int32_t type = info.ReadLine();
    if (type == kAnimTokenClose) return true;
    if (type != kAnimTokenBlock) return false;
    if (std::strcmp(info.items[0], "item") != 0) {
      AddError(info, "Anim Node Queue - unknown hunk", info.items[0]);
      return false;
    }
    // Entries hold the item index in one byte, so the number of items must stay within its range.
    if (items.size() >= kMaxItems) {
      AddError(info, "Anim Node Queue - more than 255 items in node ", AnimNameOrEmpty(name_));
      return false;
    }
    Item& item = items.emplace_back();
    int32_t interrupts = 0;
    // Files of version 4 and below have no such line, and their items may restart.
    int32_t restart = 1;
    // The order of reading must match the order in Save.
    if (!item.link.Load(info) || !item.startCondition.Load(info) || !item.interruptCondition.Load(info) ||
        !item.startTime.Load(info) || !anim_queue_node::ReadFloat(info, item.blendIn) ||
        !anim_queue_node::ReadFloat(info, item.blendOut) || !anim_queue_node::ReadInt(info, interrupts))
      return false;
    if (info.ioVersion > 4 && !anim_queue_node::ReadInt(info, restart)) return false;
    // A negative or unknown fade is no fade.
    if (!(item.blendIn >= 0.0f) || !std::isfinite(item.blendIn)) item.blendIn = 0.0f;
    // The negated comparison catches NaN too. Walk divides by these lengths and subtracts them
    // from end times, so they must be finite and not negative.
    if (!(item.blendOut >= 0.0f) || !std::isfinite(item.blendOut)) item.blendOut = 0.0f;
    item.interruptsOthers = interrupts != 0;
    item.mayRestart = restart != 0;
    if (info.ReadLine() != kAnimTokenClose) return false;
  }
}

// Goes on after an error so that the messages for all items come from one load. Unlike the pose
// nodes it returns valid_, so a single bad item makes the call fail.
bool AnimNodeQueue::PostLoad(SAnimPostLoadInfo& info) {
  info.node = this;
  valid_ = graph_ != nullptr;
  if (graph_ == nullptr) return false;
  if (HasMainLink() && !mainLink.Resolve(info, *graph_)) {
    AddError(info, "Anim Node Queue - main link error");
    valid_ = false;
  }
  char text[96];
  for (size_t i = 0; i < items.size(); ++i) {
    Item& item = items[i];
    const int n = static_cast<int>(i);
    if (!item.link.Resolve(info, *graph_)) valid_ = false;
    if (!item.startCondition.Compile(info, graph_->GetControls())) {
      std::snprintf(text, sizeof text, "Anim Node Queue - Start Expression invalid in item %d", n);
      AddError(info, text);
      valid_ = false;
    }
    if (!item.interruptCondition.Compile(info, graph_->GetControls())) {
      std::snprintf(text, sizeof text, "Anim Node Queue - Interrupt Exprssion in item %d", n);
      AddError(info, text);
      valid_ = false;
    }
    if (!item.startTime.Compile(info, graph_->GetControls())) {
      std::snprintf(text, sizeof text, "Anim Node Queue - Start Time in item %d", n);
      AddError(info, text);
      valid_ = false;
    }
  }
  // With valid_ false, Evaluate shows just the base input.
  if (items.empty()) {
    AddError(info, "Anim Node Queue - number of items must be greater than zero ");
    valid_ = false;
  }
  return valid_;
}

bool AnimNodeQueue::Save(SAnimSaveInfo& info) {
  AnimNode::Save(info);
  AnimTextWriter& writer = info.writer;
  writer.NewLine();
  writer.WriteQuoted(HasMainLink() ? AnimNameOrEmpty(mainLink.nameId) : "");
  writer.OpenBlock("items");
  writer.WriteInt(static_cast<int32_t>(items.size()));
  for (const Item& item : items) {
    writer.OpenBlock("item");
    writer.NewLine();
    item.link.Save(info);
    item.startCondition.Save(info);
    item.interruptCondition.Save(info);
    item.startTime.Save(info);
    writer.WriteFloat(item.blendIn, 7);
    writer.WriteFloat(item.blendOut, 7);
    writer.WriteInt(item.interruptsOthers ? 1 : 0);
    // Goes last, where LoadItems looks for it in versions above 4.
    writer.WriteInt(item.mayRestart ? 1 : 0);
    writer.CloseBlock();
  }
  writer.CloseBlock();
  return true;
}

}  // namespace zrn
