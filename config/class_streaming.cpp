#include "config/class_streaming.h"

#include <unordered_map>
#include <vector>

#include "banks/bank_registry.h"
#include "banks/serialize_bin_stream.h"
#include "config/param_binarized.h"
#include "config/param_class.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "core/profiler/profiler.h"

namespace {

// Bytes read ahead where a stored body starts, enough for its base name.
constexpr uint64_t kBaseNameReadAhead = 1024;
// Bytes an unloaded class is taken to free.
constexpr size_t kBytesPerClass = 200;

// The loaded class behind a member; null for placeholders, values and arrays.
ParamClass* LoadedClassOf(ParamEntry& entry) {
  return entry.GetPlaceholderInterface() == nullptr ? entry.GetClassInterface() : nullptr;
}

}  // namespace

// The file source.

ParamClassOwnerFilename::ParamClassOwnerFilename(const char* owner, const char* path,
                                                 ParamFile* file)
    : ParamClassOwner(owner), file_(file), stream_(std::make_unique<QIFStreamB>()), path_(path) {
  stream_->AutoOpen(path);
}

ParamClassOwnerFilename::~ParamClassOwnerFilename() = default;

bool ParamClassOwnerFilename::RequestRegion(int32_t offset, uint32_t size) {
  if (size < 1) return true;
  return stream_->PreloadBuffer(nullptr, nullptr, 100, static_cast<uint32_t>(offset), size);
}

bool ParamClassOwnerFilename::GetCachedHeader(ParamFileContext& context) const {
  if (cachedVersion_ < 8) return false;
  context.version = cachedVersion_;
  context.loadAll = cachedLoadAll_ ? 1 : 0;
  context.variablesOffset = cachedVariablesOffset_;
  return true;
}

void ParamClassOwnerFilename::SetCachedHeader(const ParamFileContext& context) {
  cachedVersion_ = context.version;
  cachedLoadAll_ = context.loadAll != 0;
  cachedVariablesOffset_ = context.variablesOffset;
}

void ParamClassOwnerFilename::Load(ParamClass& target) {
  ProfilerScope scope("pcLoad", "ParamClassOwnerFilename::Load");
  QIStream& in = *stream_;
  // Loading a class may read another one back through this same stream
  // (a base class that was unloaded), so the position is given back.
  const uint64_t back = in.Tell();
  SerializeBinStream stream(in);
  ParamFileContext context;
  context.source = this;
  if (!GetCachedHeader(context)) {
    in.Seek(0);
    const LSError header = ReadParamBinHeader(stream, context);
    if (header != LSOK) {
      ErrorMessageF(header == kParamBinNotBinarized ? "Bad format while loading %s"
                                                    : "Error while loading %s",
                    target.GetContext().CStr());
      in.Seek(back);
      return;
    }
    SetCachedHeader(context);
  }
  const uint64_t offset = static_cast<uint32_t>(target.GetSourceOffset());
  in.Seek(offset);
  if (ReadParamBinClassBody(stream, context, target, offset + target.GetSourceSize()) != LSOK) {
    ErrorMessageF("Error while loading %s", target.GetContext().CStr());
  }
  in.Seek(back);
}

bool ParamClassOwnerFilename::ReadBaseName(RString& name,
                                           const ParamClassPlaceholder& placeholder) {
  name = RString();
  if (cachedVersion_ < 8) return false;
  QIStream& in = *stream_;
  const uint64_t back = in.Tell();
  in.Seek(static_cast<uint32_t>(placeholder.GetSourceOffset()));
  in.PreRead(kBaseNameReadAhead);
  std::vector<char> text;
  bool complete = false;
  for (uint32_t i = 0; i < placeholder.GetSourceSize(); ++i) {
    const int c = in.Get();
    if (c <= 0) {
      complete = c == 0;
      break;
    }
    text.push_back(static_cast<char>(c));
  }
  if (complete) name.AssignChars(text.data(), text.size());
  in.Seek(back);
  return complete;
}

// Unloading.

bool ParamClassStreaming::IsDetachable(const ParamClass& entry, uint32_t extraLocks) {
  // Every class of the subtree with the locks it gets from inside it: one
  // from each of its loaded member classes and one from each class of the
  // subtree that derives from it.
  std::unordered_map<const ParamClass*, uint32_t> inside;
  std::vector<const ParamClass*> subtree{&entry};
  for (size_t i = 0; i < subtree.size(); ++i) {
    inside.emplace(subtree[i], 0);
    for (const std::unique_ptr<ParamEntry>& member : subtree[i]->members_) {
      if (const ParamClass* nested = LoadedClassOf(*member)) subtree.push_back(nested);
    }
  }
  for (const ParamClass* walked : subtree) {
    if (walked->parent_ != nullptr && walked != &entry) ++inside[walked->parent_];
    if (walked->base_ != nullptr) {
      const auto found = inside.find(walked->base_);
      if (found != inside.end()) ++found->second;
    }
  }
  for (const ParamClass* walked : subtree) {
    const uint32_t expected = inside[walked] + (walked == &entry ? extraLocks : 0);
    if (walked->lockCount_ != expected) return false;
  }
  return true;
}

bool ParamClassStreaming::UnloadMember(ParamClass& parent, int index) {
  if (index < 0 || index >= parent.members_.Size()) return false;
  ParamClass* const entry = LoadedClassOf(*parent.members_[index]);
  if (entry == nullptr) {
    ErrF("Cannot unload non-class");
    return false;
  }
  // Unloading a class that could not be read back would lose it.
  if (!entry->IsRestorable()) {
    ErrF("%s: cannot unload a class without a file to read it from", entry->GetContext().CStr());
    return false;
  }
  // Checked before any link is dropped: a class that stays must keep its
  // links to its base and enclosing classes.
  if (!IsDetachable(*entry)) {
    ErrF("Bug - need to link parents and bases again");
    return false;
  }
  entry->ReleaseLinksRecursive();
  entry->LeaveUnloadList();
  // Handed to the slot at once: a moved-from owner left to destroy would
  // pair the heap's allocation with the entries' own delete on a path that
  // never runs, which the optimiser reports as a mismatch.
  auto* const placeholder = new ParamClassPlaceholder(
      nullptr, entry->source_.Get(), entry->GetSourceOffset(), entry->GetSourceSize());
  placeholder->SetSharedName(entry->GetName());
  parent.members_[index].reset(placeholder);
  parent.mayHoldPlaceholders_ = 1;
  return true;
}

void ParamClassStreaming::UnloadNestedClasses(ParamClass& parent) {
  for (;;) {
    int unloaded = 0;
    int skipped = 0;
    for (int i = 0; i < parent.members_.Size(); ++i) {
      const ParamClass* const nested = LoadedClassOf(*parent.members_[i]);
      if (nested == nullptr || !nested->IsRestorable()) continue;
      if (IsDetachable(*nested) && UnloadMember(parent, i)) {
        ++unloaded;
      } else {
        ++skipped;
      }
    }
    if (unloaded == 0 || skipped == 0) return;
  }
}

size_t ParamFile::ReleaseOneClass() {
  if (unloadHead_ == nullptr) return 0;
  ParamClass& oldest = const_cast<ParamClass&>(*unloadHead_);
  ParamClass* const parent = oldest.parent_;
  int index = -1;
  if (parent != nullptr) {
    for (int i = 0; i < parent->members_.Size(); ++i) {
      if (parent->members_[i].get() == &oldest) {
        index = i;
        break;
      }
    }
  }
  if (index < 0) {
    ErrF("Class not found");
    // Left in the list it would be picked again by every call.
    RemoveFromUnloadList(oldest);
    ParamClassStreaming::UnloadNestedClasses(oldest);
    return 1;
  }
  const int32_t before = unloadCount_;
  if (!ParamClassStreaming::UnloadMember(*parent, index)) {
    RemoveFromUnloadList(oldest);
    return 1;
  }
  const int32_t released = before - unloadCount_;
  return released > 0 ? static_cast<size_t>(released) * kBytesPerClass : 1;
}
