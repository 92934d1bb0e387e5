/*
 * Turns a topic's configuration into a KBTopicDefinition. Of is the entry point for topics: it
 * picks a class of "CfgTalkTopics" or a file, has FromClass read it and stores the result in
 * topic.contents, where later calls find it. FromText takes the same way from text in memory.
 * FromClass fills the sentences first and the menus after them, because menu items are handed the
 * definition while it is being built. Sources that cannot be parsed still give a definition, one
 * without sentences, so callers need no null check.
 */
#include "unitai/kb/kb_topic_definition.h"

#include <string>
#include <strings.h>

#include "banks/streams/input_stream.h"
#include "config/global_config.h"
#include "config/param_entry.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_state.h"
#include "exprscript/script_file_search.h"
#include "unitai/kb/kb_menu.h"
#include "unitai/kb/kb_parameters.h"

namespace kb_topic_definition {
namespace {

// Compares the class name exactly, case included; the answer decides which template class
// NewTemplate creates.
bool IsGameTopic(const KBTopic& topic) { return strcmp(topic.GetClassName(), "KBTopicExt") == 0; }

// The topic's class of a definition file: the file's own root. A file that
// is refused or cannot be read gives none.
bool ParseTopicFile(ParamFile& file, const KBTopic& topic, bool fromSave) {
  const RString path = TheScriptFileSearch().FindScriptFile(topic.filename.CStr());
  if (path.IsEmpty()) {
    LstF("Topic %s: the file '%s' is refused; the topic has no sentences", topic.name.CStr(), topic.filename.CStr());
    return false;
  }
  // The expressions of a topic file see nothing of any other script.
  const Ref<GameDataNamespace> space = new GameDataNamespace(&GlobalGameState(), "topic load");
  std::string syntaxError;
  file.ReturnSyntaxErrorsTo(&syntaxError);
  // A saved topic goes through the text parser alone, any other may be binary or text.
  const bool read = fromSave ? file.Parse(path.CStr(), nullptr, nullptr, space.Get()) == LSOK
                             : file.ParseBinOrText(path.CStr(), nullptr, nullptr, space.Get());
  // The file outlives this function while syntaxError does not, so the pointer has to be taken
  // back before returning.
  file.ReturnSyntaxErrorsTo(nullptr);
  if (!read) {
    if (!syntaxError.empty()) ErrF("%s", syntaxError.c_str());
    LstF("Topic %s: the file '%s' cannot be read; the topic has no sentences", topic.name.CStr(), path.CStr());
  }
  return read;
}

// A text of exactly 4096 bytes passes unchanged; one of 5000 loses its last 904 and is reported
// with the entry's context.
RString CutText(RString text, const ParamEntryPtr& owner, const char* key) {
  if (text.GetLength() <= KBTopicDefinition::kMaxSentenceText) return text;
  LstF("%s: longer than %zu bytes, cut", owner->GetContext(key).CStr(), KBTopicDefinition::kMaxSentenceText);
  std::string cut(text.CStr(), KBTopicDefinition::kMaxSentenceText);
  return RString(cut.c_str());
}

}  // namespace
}  // namespace kb_topic_definition

// Constructor and destructor are defined here because the header only declares the menu classes,
// while destroying the Ref members needs their full definitions from kb_menu.h.
KBTopicDefinition::KBTopicDefinition() = default;
KBTopicDefinition::~KBTopicDefinition() = default;

KBTopicDefinition& KBTopicDefinition::Of(KBTopic& topic, bool fromSave) {
  // Once contents are set, fromSave and the filename no longer matter. The cast is unchecked, so
  // nothing but a KBTopicDefinition may be stored in contents.
  if (topic.contents) return static_cast<KBTopicDefinition&>(*topic.contents);
  const bool gameKinds = kb_topic_definition::IsGameTopic(topic);
  Ref<KBTopicDefinition> definition;
  // "#Name" means the class Name under "CfgTalkTopics"; anything else is looked up as a file.
  if (topic.filename.CStr()[0] == '#') {
    const RString className(topic.filename.CStr() + 1);
    const ParamEntryPtr topicClass = GlobalConfig().GetEntry("CfgTalkTopics").GetEntry(className.CStr());
    definition = FromClass(topicClass, gameKinds, topic.name);
  } else {
    // The parsed file lives only in this block, so FromClass must do its reading here.
    ParamFile file;
    if (kb_topic_definition::ParseTopicFile(file, topic, fromSave)) {
      file.SetName(topic.filename.CStr());
      definition = FromClass(ParamEntryPtr(&file, &file), gameKinds, topic.filename);
    } else {
      // The empty definition is stored as well, so a file that failed is not parsed and reported
      // again on each use.
      definition = new KBTopicDefinition;
      definition->gameKinds_ = gameKinds;
    }
  }
  // This keeps the definition alive after the local Ref is gone; the returned reference depends on
  // it.
  topic.contents = definition.Get();
  return *definition;
}

Ref<KBTopicDefinition> KBTopicDefinition::FromClass(const ParamEntryPtr& topicClass, bool gameKinds,
                                                    const RString& where) {
  Ref<KBTopicDefinition> definition = new KBTopicDefinition;
  definition->gameKinds_ = gameKinds;
  definition->ReadSentences(topicClass, where);
  // The menus are optional and looked up with FindEntry; an "UI" entry that is not a class is
  // passed over.
  if (const ParamEntryPtr ui = topicClass->FindEntry("UI"); ui && ui->IsClass()) definition->ReadMenus(ui, where);
  definition->startWithVocal_ = KBStringsOf(topicClass->GetEntry("startWithVocal"));
  definition->startWithConsonant_ = KBStringsOf(topicClass->GetEntry("startWithConsonant"));
  definition->ReadSpecials(topicClass->GetEntry("Special"));
  return definition;
}

Ref<KBTopicDefinition> KBTopicDefinition::FromText(std::string_view text, bool gameKinds, const RString& where) {
  ParamFile file;
  std::string syntaxError;
  file.ReturnSyntaxErrorsTo(&syntaxError);
  QIStrStream in(text.data(), static_cast<int32_t>(text.size()));
  const Ref<GameDataNamespace> space = new GameDataNamespace(&GlobalGameState(), "topic load");
  const LSError result = file.ParseStream(in, nullptr, nullptr, space.Get());
  // Detaches the local string before the file is used further.
  file.ReturnSyntaxErrorsTo(nullptr);
  if (result != LSOK) {
    if (!syntaxError.empty()) ErrF("%s", syntaxError.c_str());
    LstF("Topic %s: the text cannot be read; the topic has no sentences", where.CStr());
    Ref<KBTopicDefinition> empty = new KBTopicDefinition;
    // The kind is kept even without sentences, since DeriveTemplate on this definition still goes
    // by it.
    empty->gameKinds_ = gameKinds;
    return empty;
  }
  file.SetName(where.CStr());
  return FromClass(ParamEntryPtr(&file, &file), gameKinds, where);
}

// The one place that picks the template class. The choice also settles which parameters a sentence
// gets, because ReadSentences calls CreateParameter on the new template.
Ref<KBMessageTemplate> KBTopicDefinition::NewTemplate() const {
  if (gameKinds_) return Ref<KBMessageTemplate>(new KBMessageTemplateExt);
  return Ref<KBMessageTemplate>(new KBMessageTemplate);
}

void KBTopicDefinition::ReadSentences(const ParamEntryPtr& topicClass, const RString& where) {
  const ParamEntryPtr sentences = topicClass->GetEntry("Sentences");
  const ParamEntryPtr topicArguments = topicClass->GetEntry("Arguments");
  for (int i = 0; i < sentences->GetEntryCount(); ++i) {
    const ParamEntryPtr entry = sentences->GetEntryByIndex(i);
    if (!entry->IsClass()) continue;
    // Checked before adding: 4096 sentences are kept and the next class entry ends the loop.
    // Entries that are not classes do not count.
    if (static_cast<int32_t>(templates_.size()) >= kMaxTemplates) {
      LstF("%s: more than %d sentences, the rest are dropped", where.CStr(), kMaxTemplates);
      break;
    }
    Ref<KBMessageTemplate> sentence = NewTemplate();
    sentence->name = entry->GetName();
    sentence->text = kb_topic_definition::CutText(entry->GetEntry("text")->GetValueString(), entry, "text");
    sentence->speech = KBStringsOf(entry->GetEntry("speech"));
    const ParamEntryPtr arguments = entry->GetEntry("Arguments");
    for (int a = 0; a < arguments->GetEntryCount(); ++a) {
      const ParamEntryPtr argument = arguments->GetEntryByIndex(a);
      if (!argument->IsClass()) continue;
      // Parameters keep the configuration's order. The topic-wide "Arguments" go along with each
      // sentence's own argument, so CreateParameter can consult both.
      sentence->parameters.push_back(sentence->CreateParameter(argument, topicArguments));
    }
    templates_.push_back(std::move(sentence));
  }
}

void KBTopicDefinition::ReadMenus(const ParamEntryPtr& ui, const RString& where) {
  // The argument trees are read before the responses, so that FindMenuArgument can already find
  // them while ReadItems runs with this definition.
  const ParamEntryPtr arguments = ui->GetEntry("Arguments");
  for (int i = 0; i < arguments->GetEntryCount(); ++i) {
    const ParamEntryPtr tree = arguments->GetEntryByIndex(i);
    if (tree->IsClass()) menuArguments_.push_back(NamedArgumentTree{tree->GetName(), KBUIArgument::FromClass(tree, nullptr, 0)});
  }
  const ParamEntryPtr responses = ui->GetEntry("Responses");
  for (int i = 0; i < responses->GetEntryCount(); ++i) {
    const ParamEntryPtr response = responses->GetEntryByIndex(i);
    if (!response->IsClass()) continue;
    // The name is matched without regard to case. A further match would replace the earlier
    // default menu, and without one defaultMenu_ stays null.
    if (KBSameName(response->GetName(), "default")) {
      Ref<KBUIRoot> root = new KBUIRoot;
      root->ReadItems(response, *this, 0, where);
      defaultMenu_ = root;
    } else {
      // Every other class becomes a menu of its own under the class's name, kept in configuration
      // order.
      Ref<KBUIRespondingRoot> root = new KBUIRespondingRoot(response->GetName());
      root->ReadItems(response, *this, 0, where);
      respondingMenus_.push_back(root);
    }
  }
}

// Each word carries two forms, picked by the sound that follows: an article might have "an" as
// textBeforeVocal and "a" as textBeforeConsonant.
void KBTopicDefinition::ReadSpecials(const ParamEntryPtr& special) {
  for (int i = 0; i < special->GetEntryCount(); ++i) {
    const ParamEntryPtr entry = special->GetEntryByIndex(i);
    if (!entry->IsClass()) continue;
    specials_.push_back(KBSpecialWord{entry->GetName(), entry->GetEntry("textBeforeVocal")->GetValueString(),
                                      KBStringsOf(entry->GetEntry("speechBeforeVocal")),
                                      entry->GetEntry("textBeforeConsonant")->GetValueString(),
                                      KBStringsOf(entry->GetEntry("speechBeforeConsonant"))});
  }
}

// Searches in reading order, so the first of several equal names wins. The pointer is borrowed
// from templates_, which owns the sentence.
KBMessageTemplate* KBTopicDefinition::FindTemplate(const char* sentenceId) const {
  for (const Ref<KBMessageTemplate>& sentence : templates_) {
    if (KBSameName(sentence->name, sentenceId)) return sentence.Get();
  }
  return nullptr;
}

// The result is not added to templates_, so FindTemplate goes on returning the original. The text
// is taken as given, without the cut that ReadSentences applies.
Ref<KBMessageTemplate> KBTopicDefinition::DeriveTemplate(const KBMessageTemplate& from, const RString& text,
                                                         std::vector<RString> speech) const {
  Ref<KBMessageTemplate> derived = NewTemplate();
  derived->name = from.name;
  derived->text = text;
  derived->speech = std::move(speech);
  derived->parameters = from.parameters;
  return derived;
}

// The first tree of that name wins; the definition keeps ownership.
KBUIArgument* KBTopicDefinition::FindMenuArgument(const char* name) const {
  for (const NamedArgumentTree& tree : menuArguments_) {
    if (KBSameName(tree.name, name)) return tree.tree.Get();
  }
  return nullptr;
}
