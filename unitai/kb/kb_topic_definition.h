#pragma once
// What a conversation topic's definition holds: its sentences, the special
// words that agree with the word after them (articles), the words whose
// first letter misleads about their first sound, and the answering menus.
// A definition comes from a topic file (mod data, found like a script and
// refused outside the data) or from a class of "CfgTalkTopics", and is read
// once per topic; topics, and so definitions, are shared by many bases.

#include <cstdint>
#include <string_view>
#include <vector>

#include "config/param_entry_ptr.h"
#include "core/strings/rstring.h"
#include "game/characters/man/kb_topic.h"
#include "unitai/kb/kb_message.h"

class KBUIArgument;
class KBUIRoot;
class KBUIRespondingRoot;

struct KBSpecialWord {
  RString name;
  RString textBeforeVocal;
  std::vector<RString> speechBeforeVocal;
  RString textBeforeConsonant;
  std::vector<RString> speechBeforeConsonant;
};

class KBTopicDefinition final : public KBTopicContents {
 public:
  // What one topic may hold: more is dropped with a line naming the file.
  static constexpr int32_t kMaxTemplates = 4096;
  static constexpr size_t kMaxSentenceText = 4096;

  KBTopicDefinition();
  ~KBTopicDefinition() override;

  // The topic's definition, read on first use; never null. Saved topics
  // read their text files only (fromSave).
  static KBTopicDefinition& Of(KBTopic& topic, bool fromSave = false);
  // The definition a topic class describes; gameKinds makes sentences that
  // know the game's argument kinds. where names the source in lines.
  static Ref<KBTopicDefinition> FromClass(const ParamEntryPtr& topicClass, bool gameKinds, const RString& where);

  // The definition of a topic file's text; text that is no configuration
  // gives an empty definition, with a line naming where.
  static Ref<KBTopicDefinition> FromText(std::string_view text, bool gameKinds, const RString& where);

  // The sentence of that id (case ignored); null when there is none.
  KBMessageTemplate* FindTemplate(const char* sentenceId) const;
  // A new sentence of the topic's kind with the id and parameters of the
  // given one and the given text and spoken words.
  Ref<KBMessageTemplate> DeriveTemplate(const KBMessageTemplate& from, const RString& text,
                                        std::vector<RString> speech) const;
  // The named argument tree of the menu (case ignored); null for none.
  KBUIArgument* FindMenuArgument(const char* name) const;

  bool HasGameKinds() const { return gameKinds_; }
  const std::vector<Ref<KBMessageTemplate>>& Templates() const { return templates_; }
  const std::vector<KBSpecialWord>& Specials() const { return specials_; }
  const std::vector<RString>& StartWithVocal() const { return startWithVocal_; }
  const std::vector<RString>& StartWithConsonant() const { return startWithConsonant_; }
  const Ref<KBUIRoot>& DefaultMenu() const { return defaultMenu_; }
  const std::vector<Ref<KBUIRespondingRoot>>& RespondingMenus() const { return respondingMenus_; }

 private:
  struct NamedArgumentTree {
    RString name;
    Ref<KBUIArgument> tree;
  };

  Ref<KBMessageTemplate> NewTemplate() const;
  void ReadSentences(const ParamEntryPtr& topicClass, const RString& where);
  void ReadMenus(const ParamEntryPtr& ui, const RString& where);
  void ReadSpecials(const ParamEntryPtr& special);

  bool gameKinds_ = false;
  std::vector<Ref<KBMessageTemplate>> templates_;
  std::vector<KBSpecialWord> specials_;
  std::vector<RString> startWithVocal_;
  std::vector<RString> startWithConsonant_;
  Ref<KBUIRoot> defaultMenu_;
  std::vector<Ref<KBUIRespondingRoot>> respondingMenus_;
  std::vector<NamedArgumentTree> menuArguments_;
};
