// Arbitrary archive text of a move request: the real configuration parser
// reads it, the character's context factory creates the context its
// "context" class names, and both loading passes of the context's own
// Serialize run on it. A loaded context then saves into a fresh archive,
// and its perform-free queries are asked: nothing may crash, leak or read
// out of bounds, and a handler source above the cap is never kept.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/class_db.h"
#include "config/param_archive.h"
#include "config/param_archive_member.h"
#include "config/param_class.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "fuzz/support/fuzz_entry.h"
#include "game/characters/actions/action_context_factory.h"
#include "game/characters/actions/action_contexts.h"

namespace action_context_archive_fuzz {
namespace {

void Require(bool holds) {
  if (!holds) std::abort();
}

std::unique_ptr<ParamArchiveLoadEntry> LoadPass(ParamClass& root, int32_t pass) {
  auto load = std::make_unique<ParamArchiveLoadEntry>(std::make_unique<ParamClassEntry>(ParamEntryPtr(&root, &root)));
  load->SetPass(pass);
  return load;
}

void Exercise(ParamFile& file) {
  Ref<ActionContextBase> context;
  for (int32_t pass : {1, 2}) {
    const auto archive = LoadPass(file, pass);
    if (archive->GetArVersion() < 1) return;
    ParamArchiveMember member(*archive, "context");
    if (!member.IsOpen()) return;
    if (pass == 1) context = CreateActionContextByType(member.Child());
    if (!context) return;
    if (context->Serialize(member.Child()) != LSOK) return;
  }
  if (const auto* const handler = dynamic_cast<PlayActionHandlerContext*>(context.Get())) {
    Require(static_cast<size_t>(handler->handler.Text().GetLength()) <= kMaxHandlerSource);
  }
  if (const auto* const request = dynamic_cast<PlayActionContext*>(context.Get())) {
    // Without a character to name it, a saved move is no move.
    Require(request->man.Get() == nullptr ? request->GetMoveId() == -1 : request->GetMoveId() >= -1);
    Require(request->moveId.secondary == 0 || request->moveId.secondary == 1);
  }
  Require(context->GetActionIndex() >= 0 && context->GetActionIndex() <= ActionContextBase::kNoActionIndex);
  context->GetMoveId();
  context->GetRequestFlag();
  ParamArchiveSave save(1);
  ParamArchiveMember saved(save, "context");
  context->Serialize(saved.Child());
}

}  // namespace
}  // namespace action_context_archive_fuzz

extern "C" int VORN_FUZZ_ENTRY(action_context_archive_fuzz, Initialize)(int*, char***) {
  SetLogsSilenced(true);
  InstallCharacterActionContexts();
  return 0;
}

extern "C" int VORN_FUZZ_ENTRY(action_context_archive_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  if (size > 256 * 1024) return 0;
  static bool ready = [] {
    SetLogsSilenced(true);
    InstallCharacterActionContexts();
    return true;
  }();
  (void)ready;
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
  QIPreprocessedStream in(std::move(memory));
  ParamFile file;
  if (file.ParseStream(in) != LSOK) return 0;
  action_context_archive_fuzz::Exercise(file);
  return 0;
}
