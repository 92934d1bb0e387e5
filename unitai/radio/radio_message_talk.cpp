/*
 * Carries one conversation sentence from speaker to receiver, with both held as links to their
 * persons and resolved to units at each use. Text and words are looked up in the speaker's
 * knowledge base when asked for, so they vanish if the speaker dies before his turn. Delivery
 * records the sentence with both sides and then triggers the receiver's reaction. A counter on
 * each unit's conversation is raised when the message is constructed or fully loaded, and lowered
 * when it is destroyed.
 */
#include "unitai/radio/radio_message_talk.h"

#include <utility>

#include "config/param_archive.h"
#include "core/time.h"
#include "entities/archive_defaults.h"
#include "entities/person.h"
#include "missions/tasks/identity.h"
#include "missions/tasks/mission_persons.h"
#include "objects/object_references.h"
#include "unitai/ai_brain.h"
#include "unitai/kb/conversation.h"
#include "unitai/kb/kb_message.h"

namespace radio_message_talk {
namespace {

constexpr const char* kDiarySubject = "Conversation";

// Null for an empty link, an object that is no person, or a person without a brain or unit. The
// kind check is what makes the static_cast below valid.
AIBrain* UnitOf(Object* object) {
  if (object == nullptr || !object->IsKindOf(NetworkObjectKind::Person)) return nullptr;
  PersonBrain* const brain = static_cast<Person*>(object)->Brain();
  return brain != nullptr ? brain->Unit() : nullptr;
}

// A unit as its person's id; read on the second pass, when persons exist.
LSError UnitRef(ParamArchive& archive, const char* key, ObjectLink& unit) {
  ParamArchive child;
  if (archive.IsSaving()) {
    Object* const person = unit.Get();
    // A missing person writes no class at all; loading then finds none and leaves the link as it
    // was.
    if (person == nullptr) return LSOK;
    if (!archive.OpenSubclass(key, child)) return archive.OnError(LSStructure, key);
    int64_t id = person->GetObjectIdValue();
    if (const LSError e = child.SerializeInt64("oid", id, 1); e != LSOK) return e;
    archive.CloseSubclass(child);
    return LSOK;
  }
  if (archive.GetPass() != 2 || !archive.OpenSubclass(key, child)) return LSOK;
  unit = ObjectLink(ParamArchiveLoadEntityRef(child));
  archive.CloseSubclass(child);
  return LSOK;
}

}  // namespace
}  // namespace radio_message_talk

RadioMessageTalk::RadioMessageTalk(Ref<KBMessageInfo> message, AIBrain* sender, AIBrain* receiver, float ttl)
    : message_(std::move(message)),
      sender_(sender != nullptr ? static_cast<Object*>(sender->GetPerson()) : nullptr),
      receiver_(receiver != nullptr ? static_cast<Object*>(receiver->GetPerson()) : nullptr),
      ttl_(ttl) {
  // The links must be set by now, since Count reaches both units through them.
  Count(1);
}

RadioMessageTalk::~RadioMessageTalk() { Count(-1); }

// Adds `by` (1 or -1) to the speaker's and listener's counters. counted_ keeps the pair balanced:
// a second +1 does nothing, and a message destroyed before it was ever counted takes nothing away.
// A side that does not resolve to a unit is skipped.
void RadioMessageTalk::Count(int32_t by) {
  if (by > 0 && counted_) return;
  if (by < 0 && !counted_) return;
  counted_ = by > 0;
  if (AIBrain* const sender = GetSender()) sender->Conversation().ChangeSpeakerCount(by);
  if (AIBrain* const receiver = GetReceiver()) receiver->Conversation().ChangeListenerCount(by);
}

AIBrain* RadioMessageTalk::GetSender() const { return radio_message_talk::UnitOf(sender_.Get()); }
AIBrain* RadioMessageTalk::GetReceiver() const { return radio_message_talk::UnitOf(receiver_.Get()); }

// Fills `parents` for the caller, who must keep the vector alive while using KBParents, which is
// built from its data pointer.
const KBCenter* RadioMessageTalk::SpeakerBase(std::vector<const KBCenter*>& parents) const {
  const AIBrain* const sender = GetSender();
  if (sender == nullptr || sender->GetLifeState() != 0 || !message_) return nullptr;
  parents = sender->KBParentList();
  return sender->GetKBCenter();
}

RString RadioMessageTalk::GetText() const {
  std::vector<const KBCenter*> parents;
  const KBCenter* const base = SpeakerBase(parents);
  return base != nullptr ? base->GetMessageText(*message_, KBParents(parents.data(), parents.size())) : RString();
}

void RadioMessageTalk::BuildWords(RadioWordList& words, const RadioPauses& pauses) const {
  std::vector<const KBCenter*> parents;
  const KBCenter* const base = SpeakerBase(parents);
  if (base == nullptr) return;
  for (const RString& word : base->GetMessageSpeech(*message_, KBParents(parents.data(), parents.size()))) {
    // The first word the list refuses ends the sentence, so no later word is said after a gap.
    if (!words.Add(word, pauses.afterWord)) break;
  }
}

// The text is also empty when the speaker is dead or has no base: a ttl of 5 then gives 0 and the
// channel is not held up.
float RadioMessageTalk::GetDuration() const { return GetText().IsEmpty() ? 0.0f : ttl_; }

void RadioMessageTalk::OnTransmitted(int32_t channelKind) {
  AIBrain* const sender = GetSender();
  AIBrain* const receiver = GetReceiver();
  if (sender == nullptr || sender->GetLifeState() != 0 || sender->GetKBCenter() == nullptr || !message_) return;
  // A receiver who cannot act did not take the sentence in, so nothing is recorded for the speaker
  // either.
  if (receiver == nullptr || !receiver->CanAct()) return;
  sender->Conversation().RememberTold(receiver->GetPerson(), *message_);
  // The speaker's identity keeps what it said to whom, with its mission
  // state.
  if (Identity* const identity = CurrentMissionPersons().IdentityOf(sender->GetPerson())) {
    // Without a message behind the info, the topic is still recorded, with an empty sentence name.
    const RString sentenceId = message_->Message() ? message_->Message()->Template()->name : RString();
    identity->AddSaid(receiver->GetPerson(), message_->TopicName(), sentenceId, GlobalGameTime);
  }
  const RString text = GetText();
  // A sentence without text leaves no diary record, but the receiver still reacts to it below.
  if (!text.IsEmpty()) {
    // Both sides' diaries keep what was said, between whom.
    for (Person* const side : {sender->GetPerson(), receiver->GetPerson()}) {
      Identity* const identity = CurrentMissionPersons().IdentityOf(side);
      if (identity == nullptr) continue;
      identity->AddDiaryRecord(radio_message_talk::kDiarySubject, RString(), text, nullptr, TSNone, sender->GetPerson(),
                               receiver->GetPerson(), true);
    }
  }
  // Comes last, after the sentence has been remembered and written to the diaries.
  ConversationReact(*receiver, sender, message_);
}

LSError RadioMessageTalk::Serialize(ParamArchive& archive) {
  if (const LSError e = RadioMessage::Serialize(archive); e != LSOK) return e;
  if (const LSError e = radio_message_talk::UnitRef(archive, "sender", sender_); e != LSOK) return e;
  if (const LSError e = radio_message_talk::UnitRef(archive, "receiver", receiver_); e != LSOK) return e;
  if (archive.IsSaving() || archive.GetPass() == 1) {
    if (const LSError e = SerializeWithDefault(archive, "ttl", ttl_, 0.0f); e != LSOK) return e;
  }
  // The sentence is found in the speaker's bases.
  const AIBrain* const sender = GetSender();
  // A named local, because the lookup below points into it. On the first load pass the sender is
  // not resolved yet, so the lookup has no base and no parents; the second pass supplies them.
  const std::vector<const KBCenter*> parents = sender != nullptr ? sender->KBParentList() : std::vector<const KBCenter*>();
  const KBMessageLookup lookup{sender != nullptr ? sender->GetKBCenter() : nullptr,
                               KBParents(parents.data(), parents.size()),
                               sender != nullptr ? sender->GetDebugName() : RString("<No person>")};
  if (const LSError e = SerializeKBMessageInfo(archive, "message", message_, lookup); e != LSOK) return e;
  // The default constructor counts nothing, and the units are known only now that both links have
  // been read.
  if (archive.IsLoading() && archive.GetPass() == 2) Count(1);
  return LSOK;
}
