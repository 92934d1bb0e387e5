#pragma once
// A character's conversations answered by the units: whether a person's
// unit has a knowledge base, its open conversations as speaker and as
// listener, what the speaker's base can open a conversation with (its
// topics' player handlers, run in a conversation context held open while
// the offers are gathered), the arguments a message takes, and a told
// message sent over the speaker's channel. A unit locked out of
// conversations ("disableConversation") is blocked: it acts on no one and
// is offered no talk. The records a character's talk builds are the
// speaker's knowledge-base messages.

#include <memory>
#include <vector>

#include "game/characters/actions/man_user_action_links.h"
#include "game/characters/animation/man_tell_records.h"
#include "objects/object_link.h"
#include "unitai/kb/conversation.h"
#include "unitai/kb/kb_center.h"

// The knowledge base's message a told sentence carries.
class KBTellMessage final : public TellMessageRecord {
 public:
  explicit KBTellMessage(Ref<KBMessageInfo> info) : info_(std::move(info)) {}
  const Ref<KBMessageInfo>& Info() const { return info_; }

 private:
  Ref<KBMessageInfo> info_;
};

class UnitConversationLinks final : public ManUserActionLinks, public TellRecordsLink {
 public:
  UnitConversationLinks();
  ~UnitConversationLinks() override;

  // --- ManUserActionLinks ---
  bool HasKnowledgeBase(const EntityAI& person) const override;
  int32_t SpeakingCount(const EntityAI& person) const override;
  int32_t ListeningCount(const EntityAI& person) const override;
  void OpenConversation(EntityAI& speaker, EntityAI& listener) override;
  void CloseConversation(EntityAI& speaker, EntityAI& listener) override;
  const GameValue& Openers(EntityAI& speaker, EntityAI& listener) override;
  void React(EntityAI& person, TellMessageRecord& message, const GameValue& argument) override;
  void SendMessage(EntityAI& from, EntityAI& to, const TellMessageRecord& message) override;
  // The server shows no screen: nothing masks the switch.
  void MaskVisionSwitch(Man&) override {}
  int32_t ActionBlocking(const EntityAI& person) const override;

  // --- TellRecordsLink ---
  Ref<TellMessageRecord> MakeMessageInfo(const EntityAI& speaker, const RString& topic,
                                         const RString& sentence) override;
  Ref<TellActionRecord> MakeTellAction(int32_t actionType, Object* target, RString text,
                                       Ref<TellMessageRecord> message) override;

 private:
  // A conversation open while a character's offers are gathered.
  struct Open {
    ObjectLink speaker;
    ObjectLink listener;
    std::unique_ptr<ConversationContext> context;
  };
  std::vector<Open> open_;
};
