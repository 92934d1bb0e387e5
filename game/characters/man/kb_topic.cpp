/*
 * Builds conversation topics from "CfgTalkTopics" and shares them through one bank. The bank
 * searches by name and class, and on a miss CreateConfigTopic reads the AI handler and compiles
 * the player script, if there is one. Callers asking for the same pair get the same object, so a
 * change made through one reference shows in all.
 */
#include "game/characters/man/kb_topic.h"

#include <strings.h>

#include "banks/streams/output_stream.h"
#include "config/global_config.h"
#include "config/param_entry.h"
#include "config/param_file.h"
#include "config/param_preprocess.h"
#include "exprscript/game_data_code.h"
#include "exprscript/game_state.h"
#include "exprscript/script_file_search.h"

namespace kb_topic {
namespace {

bool SameText(const RString& a, const char* b) { return strcasecmp(a.CStr(), b) == 0; }

// The compiled player reaction of the script the topic names; nothing when
// the name is refused or the file does not preprocess.
GameValue PlayerHandlerFrom(const RString& scriptName) {
  const RString path = TheScriptFileSearch().FindScriptFile(scriptName.CStr());
  if (path.IsEmpty()) return GameValue();
  QOStrStream text;
  if (!PreprocessConfigFile(text, path.CStr())) return GameValue();
  return GameValue(new GameDataCode(GlobalGameState(), text.Text(), nullptr));
}

}  // namespace
}  // namespace kb_topic

void KBTopic::Load(const RString& topicName, const RString& file, const RString& aiHandler,
                   const GameValue& playerHandler) {
  name = topicName;
  filename = file;
  handlerAI = aiHandler;
  handlerPlayer = playerHandler;
}

Ref<KBTopicExt> KBTopicBank::Get(const RString& name, const RString& className) {
  for (const Ref<KBTopicExt>& topic : topics_) {
    // Skips the leading "#" that CreateConfigTopic puts before the class: "#Greeting" compares as
    // "Greeting". An empty filename has no character to skip, hence the test.
    const char* const ownClass = topic->filename.IsEmpty() ? "" : topic->filename.CStr() + 1;
    if (kb_topic::SameText(topic->name, name.CStr()) && strcasecmp(ownClass, className.CStr()) == 0) return topic;
  }
  Ref<KBTopicExt> made = CreateConfigTopic(name, className);
  // Kept under the spelling of the first request; a later one differing only in case finds this
  // topic.
  topics_.Add(made);
  return made;
}

KBTopicBank& TheKBTopicBank() {
  static KBTopicBank bank;
  return bank;
}

Ref<KBTopicExt> CreateConfigTopic(const RString& name, const RString& className) {
  const ParamEntryPtr topicClass = GlobalConfig().GetEntry("CfgTalkTopics").GetEntry(className.CStr());
  const RString react = topicClass->GetEntry("react")->GetValueString();
  GameValue playerHandler;
  if (topicClass->IsClass()) {
    // The player reaction is optional: a missing entry, an array or a class leaves the handler as
    // nothing.
    if (const ParamEntryPtr reactPlayer = topicClass->FindEntry("reactPlayer");
        reactPlayer && !reactPlayer->IsClass() && !reactPlayer->IsArray()) {
      playerHandler = kb_topic::PlayerHandlerFrom(reactPlayer->GetValueString());
    }
  }
  Ref<KBTopicExt> topic = new KBTopicExt;
  topic->Load(name, RString::Concat("#", className.CStr()), react, playerHandler);
  return topic;
}
