/*
 * Resolves a configuration entry to the class it stands for, either the entry itself or one looked
 * up by name under a root class.
 */
#include "sound/definitions/sound_config_class.h"

#include "config/global_config.h"
#include "config/param_file.h"
#include "core/strings/interned_string.h"

namespace Sound {

const ParamEntry* SoundConfigClass(const ParamEntry& entry, const char* root, InternedString& name,
                                   ParamEntryPtr& holder) {
  if (entry.IsClass()) return &entry;
  if (!entry.IsTextValue()) return nullptr;
  const RString text = entry.GetValueText();
  // Interned before the lookups, so name holds the text even when null is returned.
  InternString(name, text.CStr() != nullptr ? text.CStr() : "");
  const ParamEntryPtr rootClass = GlobalConfig().FindEntry(root);
  if (!rootClass || !rootClass->IsClass()) return nullptr;
  holder = rootClass->FindEntry(name.CStr());
  if (!holder || !holder->IsClass()) return nullptr;
  return holder.GetPointer();
}

}  // namespace Sound
