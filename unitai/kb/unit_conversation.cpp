/*
 * Resolves the knowledge base a unit talks from, keeps what it was told and what it told others,
 * and moves that state through a save. A unit's own base hides its type's base, which then becomes
 * the parent a lookup continues in. Both memories are bounded lists with the oldest entry at the
 * front. Loading runs in two passes over the same entries: pass 1 sizes the talk events, and
 * object links are read in pass 2. The own base is read first because the talk events' messages
 * are looked up through it.
 */
#include "unitai/kb/unit_conversation.h"

#include <algorithm>

#include "config/param_archive.h"
#include "core/diagnostics.h"
#include "entities/archive_defaults.h"
#include "entities/entity.h"
#include "entities/person.h"
#include "exprscript/game_value_archive.h"
#include "game/characters/man/man_type.h"

// Null covers three cases: no person, a type that is no man type or has no topics, and topics that
// are not a KBCenter. Callers have to test the result.
const KBCenter* TypeKBCenter(const Person* person) {
  if (person == nullptr) return nullptr;
  // Only man types have topics; the type's base is a knowledge base once
  // the composition root has installed the link making them.
  const auto* const manType = dynamic_cast<const ManType*>(person->GetEntityType());
  if (manType == nullptr || !manType->talkTopics) return nullptr;
  return dynamic_cast<const KBCenter*>(manType->talkTopics.Get());
}

// Works as a pair with Parents. With an own base this returns that base and Parents returns the
// type's; without one this returns the type's and Parents is empty, so the type's base is not
// listed twice.
const KBCenter* UnitConversation::GetKBCenter(const Person* person) const {
  if (kbCenter_) return kbCenter_.Get();
  return TypeKBCenter(person);
}

std::vector<const KBCenter*> UnitConversation::Parents(const Person* person) const {
  if (!kbCenter_) return {};
  const KBCenter* const type = TypeKBCenter(person);
  if (type == nullptr) return {};
  return {type};
}

// Creating the base changes what GetKBCenter answers: the type's base moves from being the result
// to being a parent.
KBCenter& UnitConversation::OwnKBCenter() {
  if (!kbCenter_) kbCenter_ = new KBCenter;
  return *kbCenter_;
}

// Does not create a base just to remove from it. A topic of the same name in the type's base stays
// reachable.
void UnitConversation::RemoveTopic(const char* name) {
  if (kbCenter_) kbCenter_->RemoveTopic(name);
}

void UnitConversation::AddTalkEvent(TalkEvent event) {
  // Room is made before the insertion, so the list does not grow past kMaxTalkEvents.
  if (talkEvents_.size() >= kMaxTalkEvents) {
    LstFThrottled(10.0f, "A unit holds %zu talk events; the oldest is dropped", kMaxTalkEvents);
    talkEvents_.erase(talkEvents_.begin());
  }
  talkEvents_.push_back(std::move(event));
}

// Repeated tellings are kept as separate entries, each with its own time. A record without a
// message is still remembered by its topic, with an empty sentence id.
void UnitConversation::RememberTold(Object* receiver, const KBMessageInfo& message) {
  if (told_.size() >= kMaxToldMemory) told_.erase(told_.begin());
  const RString sentenceId = message.Message() ? message.Message()->Template()->name : RString();
  told_.push_back(Told{ObjectLink(receiver), message.TopicName(), sentenceId, GlobalGameTime});
}

bool UnitConversation::WasSaid(Object* receiver, const char* topic, const char* sentenceId, float maxAge) const {
  for (const Told& told : told_) {
    if (receiver != nullptr && told.receiver.Get() != receiver) continue;
    // An empty topic or sentence id asks for any.
    const bool anyTopic = topic == nullptr || topic[0] == '\0';
    const bool anySentence = sentenceId == nullptr || sentenceId[0] == '\0';
    if (!anyTopic && !KBSameName(told.topic, topic)) continue;
    if (!anySentence && !KBSameName(told.sentenceId, sentenceId)) continue;
    // An entry that is too old does not end the search, since a later one may match. With tellings
    // at 10 s and 50 s, a time of 60 s and maxAge 20, the ages are 50 and 10, and the second one
    // answers true.
    if (GlobalGameTime.Diff(told.when) <= maxAge) return true;
  }
  return false;
}

LSError UnitConversation::Serialize(ParamArchive& archive, const Person* person, const RString& unitName) {
  // The unit's own base.
  if (archive.IsSaving() ? static_cast<bool>(kbCenter_) : archive.Exists("kbCenter")) {
    ParamArchive base;
    if (archive.OpenSubclass("kbCenter", base)) {
      // On loading, OwnKBCenter makes the base that is then filled; on saving it is known to exist
      // from the condition above.
      const LSError error = OwnKBCenter().Serialize(base);
      archive.CloseSubclass(base);
      if (error != LSOK) return error;
    }
  }
  // The talk events, resolved against the bases just read.
  ParamArchive events;
  if (archive.IsSaving() ? !talkEvents_.empty() : archive.Exists("talkEvents")) {
    if (!archive.OpenSubclass("talkEvents", events)) return LSStructure;
    int count = static_cast<int>(talkEvents_.size());
    if (archive.IsSaving()) {
      int32_t items = count;
      events.SerializeInt("items", items, 1);
    } else {
      count = ReadKBItemCount(events, static_cast<int32_t>(kMaxTalkEvents));
      // Sized in pass 1 only: a second assignment would wipe the events pass 1 read before pass 2
      // can add their links.
      if (archive.GetPass() == 1) talkEvents_.assign(static_cast<size_t>(count), TalkEvent{});
    }
    const std::vector<const KBCenter*> parents = Parents(person);
    // The lookup is built from a pointer into parents, which is why that vector is a named local
    // living as long as the loop.
    const KBMessageLookup lookup{GetKBCenter(person), KBParents(parents.data(), parents.size()), unitName};
    LSError result = LSOK;
    for (size_t i = 0; i < talkEvents_.size(); ++i) {
      ParamArchive item;
      if (!events.OpenSubclass(ItemName(static_cast<int>(i)).text, item)) continue;
      TalkEvent& event = talkEvents_[i];
      if (archive.IsSaving() || archive.GetPass() == 2) {
        if (item.IsSaving() ? event.from.Get() != nullptr : item.Exists("from")) SerializeLink(item, "from", event.from);
      }
      // An error is kept and the loop goes on, so the item and the enclosing subclass are still
      // closed before it is returned.
      if (const LSError error = SerializeKBMessageInfo(item, "event", event.event, lookup); error != LSOK) result = error;
      events.CloseSubclass(item);
    }
    archive.CloseSubclass(events);
    if (result != LSOK) return result;
  }
  if (archive.IsSaving() ? conversingWith_.Get() != nullptr
                         : archive.GetPass() == 2 && archive.Exists("conversingWith")) {
    if (const LSError e = SerializeLink(archive, "conversingWith", conversingWith_); e != LSOK) return e;
  }
  return SerializeToldMemory(archive);
}

LSError UnitConversation::SerializeToldMemory(ParamArchive& archive) {
  const auto resize = [this](int32_t count) {
    // A save with 300 records gives 256 entries; the callback below then passes over indexes 256
    // to 299.
    told_.assign(std::min(static_cast<size_t>(count), kMaxToldMemory), Told{});
  };
  const auto one = [this](ParamArchive& item, int32_t index) -> LSError {
    if (static_cast<size_t>(index) >= told_.size()) return LSOK;
    Told& told = told_[static_cast<size_t>(index)];
    if (item.IsSaving() || item.GetPass() == 2) {
      if (item.IsSaving() ? told.receiver.Get() != nullptr : item.Exists("receiver")) {
        if (const LSError e = SerializeLink(item, "receiver", told.receiver); e != LSOK) return e;
      }
    }
    // Topic, sentence id and time are read in pass 1; pass 2 adds just the receiver.
    if (item.IsLoading() && item.GetPass() != 1) return LSOK;
    if (const LSError e = SerializeWithDefault(item, "topic", told.topic); e != LSOK) return e;
    if (const LSError e = SerializeWithDefault(item, "sentenceId", told.sentenceId); e != LSOK) return e;
    return SerializeWithDefault(item, "when", told.when, GlobalGameTime);
  };
  return SerializeRecordArray(archive, "toldMemory", static_cast<int32_t>(told_.size()), "toldMemory", resize, one);
}
