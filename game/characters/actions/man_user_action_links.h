#pragma once
// What a character's user actions need of the layers above it: the units'
// knowledge bases, their open conversations and their blocking of actions
// (the unit AI), and the world's title effect that masks the switch of an
// optics' vision mode. Until the unit AI installs its answer no unit has a
// knowledge base and none is blocked, so nobody is offered a conversation
// and nothing is sent; a dedicated server shows no screen, so its switch
// is masked by nothing.

#include <cstdint>
#include <span>
#include <vector>

#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "entities/entity_user_actions.h"
#include "exprscript/game_value.h"
#include "game/characters/animation/man_tell_records.h"

class EntityAI;
class Man;

// "Tell": a sentence of a conversation, offered with its text and the
// conversation message it sends to the target's unit when chosen.
class ActionTell final : public Action {
 public:
  static constexpr int32_t kType = 140;
  ActionTell(Object* target, RString text, Ref<TellMessageRecord> message)
      : Action(kType, target), text_(std::move(text)), message_(std::move(message)) {}
  const RString& Text() const { return text_; }
  const TellMessageRecord* Message() const { return message_.Get(); }
  // The text alone travels: the message stays with the side that made it,
  // and the server performs its own offer's. That the message was left
  // out is reported at most once a minute, so that clients asking for
  // Tell cannot fill the report.
  std::vector<uint8_t> WriteParams() const override;
  bool ReadParams(std::span<const uint8_t> params) override;
  // [type, target, sentence, topic, sentence class, arguments], the
  // sentence a text or an array led by its text: the text is taken, but
  // the answer is false whatever the array, so that a script never has a
  // Tell performed (its message needs the knowledge base's conversation).
  bool SetParamsFromScript(GameState& state, const GameArrayType& array) override;
  // Same text; ordered by it.
  bool IsEqual(const Action* other) const override;
  int Compare(const Action& other) const override;
  Ref<Action> Clone() const override;

 private:
  RString text_;
  Ref<TellMessageRecord> message_;
};

class ManUserActionLinks {
 public:
  virtual ~ManUserActionLinks() = default;
  // Whether the person's unit has a knowledge base; none without the unit
  // AI.
  virtual bool HasKnowledgeBase(const EntityAI& person) const;
  // The open conversations in which the person's unit speaks and listens.
  virtual int32_t SpeakingCount(const EntityAI& person) const { return 0; }
  virtual int32_t ListeningCount(const EntityAI& person) const { return 0; }
  // A conversation between the two units: Open raises the speaker's
  // speaking and the listener's listening count, Close lowers them again.
  virtual void OpenConversation(EntityAI& speaker, EntityAI& listener) {}
  virtual void CloseConversation(EntityAI& speaker, EntityAI& listener) {}
  // What the speaker's knowledge base can open the open conversation with:
  // nothing, nil or an array of sentences. The answer is lent until the
  // next call or the conversation's close: it is read on every action
  // request about a character, and a lent answer costs no reference
  // counting.
  virtual const GameValue& Openers(EntityAI& speaker, EntityAI& listener);
  // One argument of a message passed to the person's knowledge base.
  virtual void React(EntityAI& person, TellMessageRecord& message, const GameValue& argument) {}
  // The message sent from one unit to the other, no reply expected.
  virtual void SendMessage(EntityAI& from, EntityAI& to, const TellMessageRecord& message) {}
  // The world's title effect of kind 5 with an empty text and no end.
  virtual void MaskVisionSwitch(Man& man) {}
  // The blocking member of the person's unit: 0 while the unit may act on
  // others. Without the unit AI no unit is blocked.
  virtual int32_t ActionBlocking(const EntityAI& person) const { return 0; }
};

ManUserActionLinks& CurrentManUserActionLinks();
// Null goes back to the stand-in; the previous is returned.
ManUserActionLinks* InstallManUserActionLinks(ManUserActionLinks* links);
