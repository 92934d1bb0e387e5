#pragma once
// Conversation topics of characters: a topic names where its sentences come
// from, the AI's reaction handler and a compiled reaction for players.
// Topics made from "CfgTalkTopics" are shared program-wide by (name, class)
// and live as long as the program.

#include <cstdint>

#include "core/containers/auto_array.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "exprscript/game_value.h"

// What the knowledge base reads of a topic's definition (its sentences,
// menus and wording rules); the topic only keeps it, read once.
class KBTopicContents : public RefCount {
 public:
  ~KBTopicContents() override = default;
};

class KBTopic : public RefCount {
 public:
  KBTopic() = default;
  KBTopic(const KBTopic&) = delete;
  KBTopic& operator=(const KBTopic&) = delete;
  ~KBTopic() override = default;

  // Takes the four values; the contents are read by the knowledge base.
  virtual void Load(const RString& topicName, const RString& file, const RString& aiHandler,
                    const GameValue& playerHandler);
  // The class name the archives store.
  virtual const char* GetClassName() const { return "KBTopic"; }

  RString name;
  // A file path, or "#" and the name of a class of "CfgTalkTopics".
  RString filename;
  RString handlerAI;
  // Nothing when the topic has no player reaction.
  GameValue handlerPlayer;
  // Null until a knowledge base has read the definition.
  Ref<KBTopicContents> contents;
};

// A topic of the configuration.
class KBTopicExt final : public KBTopic {
 public:
  void Load(const RString& topicName, const RString& file, const RString& aiHandler,
            const GameValue& playerHandler) override {
    KBTopic::Load(topicName, file, aiHandler, playerHandler);
  }
  const char* GetClassName() const override { return "KBTopicExt"; }
};

// Topics of the configuration by (name, class), both compared without case.
class KBTopicBank {
 public:
  // The bank's topic, else one made by CreateConfigTopic and kept.
  Ref<KBTopicExt> Get(const RString& name, const RString& className);
  int32_t Size() const { return topics_.Size(); }
  // Lets go of every topic (at shutdown).
  void Clear() { topics_.Clear(); }

 private:
  AutoArray<Ref<KBTopicExt>> topics_;
};
KBTopicBank& TheKBTopicBank();

// A topic from the class of "CfgTalkTopics": its "react" handler and, when
// it names a "reactPlayer" script, that script compiled. A script name that
// leaves the data is refused with a line.
Ref<KBTopicExt> CreateConfigTopic(const RString& name, const RString& className);
