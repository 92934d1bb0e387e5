/*
 * Hands out shared textures by normalised name and keeps those nobody holds cached until they are
 * dropped. GetTexture looks a name up, else creates and registers it; Create either loads the file
 * at once or shows a placeholder, queues a load request and puts the texture on the flush list.
 * The map and the flush list hold plain pointers without references, so a texture must leave both
 * when it goes. unreferencedBytes_ must change each time a registered texture's count leaves or
 * reaches zero. lock_ guards the map and that total, flushLock_ the flush list.
 */
#include "resources/textures/texture_registry.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "resources/images/texture_formats.h"
#include "resources/resource_manager.h"
#include "resources/resource_names.h"
#include "resources/textures/texture_load.h"
#include "src/system/engine_log.h"
#include "src/system/engine_thread.h"
#include "src/system/file_access.h"
#include "src/system/file_system.h"
#include "src/system/log_print.h"
#include "src/system/streams.h"

namespace zrn {
namespace texture_registry {

// The cube placeholders' colours by placeholder index.
constexpr float kCubeColours[4][4] = {{0.5f, 0.5f, 0.5f, 0.0f},
                                      {1.0f, 0.5f, 0.5f, 1.0f},
                                      {0.0f, 0.5f, 0.0f, 0.5f},
                                      {0.0f, 0.0f, 0.0f, 0.0f}};

// "a.dds" passes; "stone" has no dot and ".dds" starts with its only one, so both fail.
bool HasExtension(const char* name) {
  const char* const dot = std::strrchr(name, '.');
  return dot != nullptr && dot != name;
}

}  // namespace texture_registry

// The default source has no colours to give, which sends cube placeholders down the path without a
// source.
TextureRef ColorTextureSource::GetColorTexture(const float (&)[4], uint32_t) {
  return {};
}

// ---- construction --------------------------------------------------------------------------

TextureRegistry::TextureRegistry(IResourceManager& manager, TextureDevice& renderer)
    : manager_(manager), renderer_(renderer) {
  // Placeholders exist only on a device.
  if (!renderer_.HasDevice()) return;
  // The order of kPlaceholders must agree with PlaceholderIndex, which picks the slot by type.
  for (size_t index = 0; index < kPlaceholders.size(); ++index) {
    const PlaceholderKind& kind = kPlaceholders[index];
    TextureRef placeholder = CreateTexture2D(renderer_, ResourceName::FromName(kind.name), 1, 1,
                                             kFormatA8R8G8B8, 0, kind.type);
    // The slot stays null, and CreatePlaceholderTexture copes with that.
    if (!placeholder) continue;
    // Packs alpha into the top byte, then red, green and blue: a 255, r 128, g 128, b 255 gives
    // 0xFF8080FF.
    const uint32_t value =
        uint32_t{kind.a} << 24 | uint32_t{kind.r} << 16 | uint32_t{kind.g} << 8 | kind.b;
    placeholder->Fill(value, 0, 0, 1, 1);
    placeholders_[index] = std::move(placeholder);
  }
}

TextureRegistry::~TextureRegistry() {
  ReportAndDropAll();
}

void TextureRegistry::SetColorTextureSource(ColorTextureSource* source) {
  const std::lock_guard<std::recursive_mutex> hold(lock_);
  // Null puts the default source back, because CreatePlaceholderTexture calls through colours_
  // without a test.
  colours_ = source != nullptr ? source : &noColours_;
}

// The index serves both kPlaceholders and kCubeColours, so a new type needs an entry in each;
// types without a case share the last one.
size_t TextureRegistry::PlaceholderIndex(int32_t type) {
  switch (type) {
    case kTextureTypeAlbedo:
      return 0;
    case kTextureTypeNormal:
      return 1;
    case kTextureTypeNormalDXT:
      return 2;
    default:
      return 3;
  }
}

// The pointer is borrowed, and null when there is no device or the placeholder could not be made.
Texture* TextureRegistry::Placeholder(int32_t type) const {
  return placeholders_[PlaceholderIndex(type)].Get();
}

// Every look-up, insertion and removal builds its key here, so spellings that normalise alike
// share one entry. A null name counts as an empty path.
std::string TextureRegistry::Key(const ResourceName& name) {
  std::string key;
  NormaliseResourcePath(name.Name() != nullptr ? name.Name() : "", key);
  return key;
}

// ---- look-up and registration ------------------------------------------------------------------

TextureRef TextureRegistry::GetTexture(const char* name, uint32_t flags, int32_t type,
                                       int32_t priority) {
  const char* const text = name != nullptr ? name : "";
  if (!IsGoodName(text)) {
    char line[kMaxLoggedName];
    std::snprintf(line, sizeof line, "Bad texture name '%s'", text);
    EngineLog(kLogError, kResourceLogChannel, "%s", line);
    return {};
  }
  const ResourceName resourceName = ResourceName::FromName(text);
  // Held from the look-up to the registration, so that two threads asking for one name cannot both
  // create it. FindTexture and RegisterTexture lock again, which the recursive mutex allows.
  const std::lock_guard<std::recursive_mutex> hold(lock_);
  // A hit comes back as it is: flags, type and priority matter only for a new texture.
  if (TextureRef found = FindTexture(resourceName)) return found;
  TextureRef made = Create(resourceName, flags, type, priority);
  if (made) RegisterTexture(*made);
  return made;
}

TextureRef TextureRegistry::FindTexture(const ResourceName& name) {
  const std::lock_guard<std::recursive_mutex> hold(lock_);
  const auto found = textures_.find(Key(name));
  if (found == textures_.end()) return {};
  Texture& texture = *found->second;
  // A cached texture at count zero is part of the total; it has to come off before AddRef, while
  // the count still shows zero.
  if (texture.RefCount() == 0) unreferencedBytes_ -= static_cast<int64_t>(texture.MemorySize());
  texture.AddRef();
  // Adopt takes over the reference just added, without adding another.
  return TextureRef::Adopt(&texture);
}

bool TextureRegistry::IsGoodName(const char* name) {
  return name != nullptr && texture_registry::HasExtension(name) &&
         IResourceManager::IsSafeName(name);
}

bool TextureRegistry::RegisterTexture(Texture& texture) {
  const std::lock_guard<std::recursive_mutex> hold(lock_);
  if (texture.Manager() == &manager_ || !IsGoodName(texture.Name().Name())) return false;
  // The other registry must let go first, because a texture has one manager and that manager's map
  // would keep a pointer to it.
  if (IResourceManager* const other = texture.Manager())
    other->Textures().UnregisterTexture(texture);
  // emplace does not overwrite: a name already taken keeps its first texture, and the answer is
  // false.
  if (!textures_.emplace(Key(texture.Name()), &texture).second) return false;
  texture.SetManager(&manager_);
  return true;
}

bool TextureRegistry::UnregisterTexture(Texture& texture) {
  const std::lock_guard<std::recursive_mutex> hold(lock_);
  if (texture.Manager() != &manager_) return false;
  Forget(texture);
  texture.SetManager(nullptr);
  return true;
}

void TextureRegistry::Forget(Texture& texture) {
  {
    const std::lock_guard<std::recursive_mutex> hold(lock_);
    const auto found = textures_.find(Key(texture.Name()));
    // The pointer is compared as well, so that forgetting an unregistered texture leaves a
    // namesake's entry alone.
    if (found != textures_.end() && found->second == &texture) textures_.erase(found);
  }
  // Callers may hold lock_ here, so the order is lock_ before flushLock_; taking lock_ while
  // holding flushLock_ could deadlock.
  RemoveFlushTexture(texture);
}

// ---- creation
// ------------------------------------------------------------------------------------

TextureRef TextureRegistry::Create(const ResourceName& name, uint32_t flags, int32_t type,
                                   int32_t priority) {
  // Textures asked for from other threads always load in the background.
  if ((flags & TEXFLAG_ASYNC) == 0 && !IsMainThread()) flags |= TEXFLAG_ASYNC;
  if ((flags & TEXFLAG_ASYNC) == 0) {
    TextureRef texture = LoadNow(name, flags);
    // LoadNow is given no type, so it is set here.
    if (texture) texture->SetType(type);
    return texture;
  }
  FileOpener* const files = GetFileSystem();
  VFile* const file = files != nullptr
                          ? files->OpenFile(name.Name(), kFileOpenRead | kFileOpenNoReadAhead)
                          : nullptr;
  // A name without a file ends here, before a placeholder is made for it.
  if (file == nullptr) return {};
  TextureRef texture = CreatePlaceholderTexture(name, flags, type);
  // CreatePlaceholderTexture strips this flag, so it goes back on. Flushing and reloading test it
  // to tell how the texture is loaded.
  texture->AddFlags(TEXFLAG_ASYNC);
  texture->SetLoadPriority(priority);
  // The id and the priority must be in place before QueueLoad, since DoLoad reads the id on the
  // loader thread.
  TakeFileId(*texture, *file);
  file->Close();
  manager_.QueueLoad(std::make_unique<LoadTextureResource>(manager_, *texture, flags, type, 0));
  AddFlushTexture(*texture);
  return texture;
}

// Loads on the calling thread with the current detail level. The result is not registered: Create
// returns it and ReloadTexture swaps it into an existing texture.
TextureRef TextureRegistry::LoadNow(const ResourceName& name, uint32_t flags) {
  FileOpener* const files = GetFileSystem();
  VFile* const file = files != nullptr
                          ? files->OpenFile(name.Name(), kFileOpenRead | kFileOpenNoReadAhead)
                          : nullptr;
  if (file == nullptr) return {};
  CFileInputStream stream = CFileInputStream::CFileInputStreamFromFile(file, false);
  return CreateTextureFromStream(renderer_, manager_.GetImageLoader(),
                                 static_cast<uint32_t>(manager_.GetTextureDetail()), name, stream,
                                 flags);
}

void TextureRegistry::TakeFileId(Texture& texture, VFile& file) {
  // The texture keeps the file's id, so that its load reopens the very file
  // found here.
  FileSystem* const engineFiles = GetEngineFileSystem();
  const int32_t fileId = file.HandleId();
  // An id means something only to the file system that gave it, so it is kept only when the opener
  // in use is the engine's own and a reference on the handle was taken. Otherwise the id is left
  // unset and the load opens the file by name.
  if (fileId != -1 && engineFiles != nullptr &&
      static_cast<FileOpener*>(engineFiles) == GetFileSystem() &&
      engineFiles->AddRefHandle(fileId) > 0)
    texture.SetFileId(fileId);
}

TextureRef TextureRegistry::CreatePlaceholderTexture(const ResourceName& name, uint32_t flags,
                                                     int32_t type) {
  const size_t index = PlaceholderIndex(type);
  TextureRef cubeSource;
  Texture* source = nullptr;
  if ((flags & TEXFLAG_CUBE) != 0) {
    // Cube placeholders come from the colour source on demand, as the ready-made ones are plain 2D
    // textures. cubeSource holds the reference while the view is made.
    cubeSource = colours_->GetColorTexture(texture_registry::kCubeColours[index], flags);
    source = cubeSource.Get();
  } else {
    source = placeholders_[index].Get();
  }
  // Contents shown here are a placeholder's, so the async flag is left out; Create and
  // ShowPlaceholder add it back themselves.
  const uint32_t shown = (flags & ~uint32_t{TEXFLAG_ASYNC}) | TEXFLAG_PLACEHOLDER;
  TextureRef texture;
  if (source != nullptr) {
    texture = CreateTextureView(renderer_, name, *source, shown);
  } else {
    // No placeholder (no device): a texture of the name without device
    // objects, so that the caller holds a texture the load still finishes
    // into.
    texture = TextureRef::Adopt(new Texture(renderer_, name, 1, 1, 1, 1, shown));
    texture->SetFormat(kFormatA8R8G8B8);
  }
  texture->SetType(type);
  return texture;
}

// Loads a second texture and swaps contents, so that holders keep their pointer. If the load
// fails, the old contents stay.
bool TextureRegistry::ReloadTexture(Texture& texture) {
  const std::lock_guard<std::recursive_mutex> hold(lock_);
  if (texture.Manager() != &manager_ || texture.Name().IsNull()) return false;
  TextureRef loaded = LoadNow(texture.Name(), texture.Flags() & ~uint32_t{TEXFLAG_ASYNC});
  if (!loaded) return false;
  texture.SwapContents(*loaded);
  return true;
}

void TextureRegistry::ShowPlaceholder(Texture& texture) {
  // Saved before the swap, because the placeholder comes without this flag and the texture must
  // keep it to be loaded again. The old contents end up in the local texture and go with it.
  const uint32_t async = texture.Flags() & TEXFLAG_ASYNC;
  TextureRef placeholder =
      CreatePlaceholderTexture(texture.Name(), texture.Flags(), texture.Type());
  texture.SwapContents(*placeholder);
  texture.AddFlags(async | TEXFLAG_PLACEHOLDER);
  texture.ClearFlags(TEXFLAG_LOADED);
}

// ---- the flush list
// --------------------------------------------------------------------------------

void TextureRegistry::AddFlushTexture(Texture& texture) {
  const std::lock_guard<std::recursive_mutex> hold(flushLock_);
  // The list is kept sorted by address and free of duplicates, so one binary search finds both the
  // place and an entry already there.
  const auto position = std::lower_bound(flushList_.begin(), flushList_.end(), &texture);
  if (position == flushList_.end() || *position != &texture) flushList_.insert(position, &texture);
}

void TextureRegistry::RemoveFlushTexture(Texture& texture) {
  const std::lock_guard<std::recursive_mutex> hold(flushLock_);
  const auto position = std::lower_bound(flushList_.begin(), flushList_.end(), &texture);
  if (position != flushList_.end() && *position == &texture) flushList_.erase(position);
}

bool TextureRegistry::TryFlushCandidates(std::vector<FlushCandidate>& out) {
  // Does not wait: if another thread holds the list, the answer is false and out is untouched.
  std::unique_lock<std::recursive_mutex> hold(flushLock_, std::try_to_lock);
  if (!hold.owns_lock()) return false;
  for (Texture* texture : flushList_) {
    // A texture whose load is still pending is about to get new contents, so it is no candidate.
    if (texture->PendingLoad() != nullptr) continue;
    out.push_back(
        {texture, texture->LastUsedFrame(), texture->LoadPriority(), texture->MemorySize()});
  }
  return true;
}

// Answers the bytes the texture had before the flush, or 0 when it was left alone: off the
// device's thread, unregistered, lent, or already a placeholder.
uint64_t TextureRegistry::FlushToPlaceholder(Texture& texture) {
  if (!renderer_.IsDeviceThread() || texture.Manager() == nullptr ||
      texture.HasFlags(TEXFLAG_LENT | TEXFLAG_PLACEHOLDER))
    return 0;
  // Read before ShowPlaceholder, which changes the contents that the size describes.
  const uint64_t size = texture.MemorySize();
  ShowPlaceholder(texture);
  // The next use loads the file again: the texture takes its id anew.
  if (texture.FileId() == -1 && texture.HasFlags(TEXFLAG_ASYNC)) {
    FileOpener* const files = GetFileSystem();
    if (VFile* const file = files != nullptr ? files->OpenFile(texture.Name().Name(),
                                                               kFileOpenRead | kFileOpenNoReadAhead)
                                             : nullptr) {
      TakeFileId(texture, *file);
      file->Close();
    }
  }
  return size;
}

void TextureRegistry::QueueLoad(Texture& texture, uint32_t extraMips) {
  manager_.QueueLoad(std::make_unique<LoadTextureResource>(manager_, texture, texture.Flags(),
                                                           texture.Type(), extraMips));
}

// ---- detail reloads
// ------------------------------------------------------------------------------------

void TextureRegistry::MarkForReload() {
  const std::lock_guard<std::recursive_mutex> hold(lock_);
  // Procedural textures have no file to load again, and those without mips have no levels for a
  // detail change to skip.
  for (const auto& [key, texture] : textures_)
    if (!texture->HasFlags(TEXFLAG_PROCEDURAL | TEXFLAG_NO_MIPS)) texture->AddFlags(TEXFLAG_RELOAD);
  reloadPending_ = true;
}

bool TextureRegistry::ReloadPendingFlag() const {
  const std::lock_guard<std::recursive_mutex> hold(lock_);
  return reloadPending_;
}

void TextureRegistry::ReloadPending() {
  const std::lock_guard<std::recursive_mutex> hold(lock_);
  if (!reloadPending_) return;
  reloadPending_ = false;
  // The references are taken before any reload, so that the reloads run outside the walk over the
  // map and no texture goes while it waits its turn.
  std::vector<TextureRef> marked;
  for (const auto& [key, texture] : textures_) {
    if (texture->PendingLoad() != nullptr || !texture->HasFlags(TEXFLAG_RELOAD)) continue;
    // Taken off at the old size, since a reload may change it. With 4096 bytes before and 1024
    // after, 4096 leaves the total here and OnZeroCount later adds 1024.
    if (texture->RefCount() == 0) unreferencedBytes_ -= static_cast<int64_t>(texture->MemorySize());
    texture->AddRef();
    marked.push_back(TextureRef::Adopt(texture));
  }
  for (const TextureRef& texture : marked) {
    texture->ClearFlags(TEXFLAG_RELOAD);
    if (texture->HasFlags(TEXFLAG_ASYNC)) {
      // The request copies the flags and type, so it is built before ShowPlaceholder adds the
      // placeholder flag, and after the reload mark is cleared.
      auto request = std::make_unique<LoadTextureResource>(manager_, *texture, texture->Flags(),
                                                           texture->Type(), 0, texture->Name());
      ShowPlaceholder(*texture);
      manager_.QueueLoad(std::move(request));
    } else {
      ReloadTexture(*texture);
    }
  }
}

// ---- caching and release
// ----------------------------------------------------------------------------------

int32_t TextureRegistry::ReleaseLast(Texture& texture) {
  // The count drops under the lock, so that FindTexture cannot revive the texture between its
  // reaching zero and OnZeroCount. When the answer is 0 the texture may already be deleted.
  const std::lock_guard<std::recursive_mutex> hold(lock_);
  const int32_t left = texture.DropReference();
  if (left == 0) OnZeroCount(texture);
  return left;
}

void TextureRegistry::OnZeroCount(Texture& texture) {
  // Added even when the texture is dropped at once, because DropIfUnreferenced takes the same size
  // off again.
  unreferencedBytes_ += static_cast<int64_t>(texture.MemorySize());
  // A texture without a name or manager cannot be found again, so caching it is pointless. The
  // others stay in the map at count zero.
  if (texture.Name().IsNull() || texture.Manager() == nullptr ||
      texture.HasFlags(TEXFLAG_NOT_CACHED))
    DropIfUnreferenced(texture);
}

uint64_t TextureRegistry::DropIfUnreferenced(Texture& texture) {
  const std::lock_guard<std::recursive_mutex> hold(lock_);
  // The count is tested again under the lock, as the texture may have found a new holder since the
  // caller looked.
  if (texture.RefCount() != 0) return 0;
  // Read first, as the texture may be gone by the time the size is returned.
  const uint64_t size = texture.MemorySize();
  unreferencedBytes_ -= static_cast<int64_t>(size);
  if (renderer_.IsDeviceThread()) {
    texture.ReleaseDeviceObjects();
    renderer_.RemoveResource(texture);
    delete &texture;
  } else {
    // The queued texture outlives this call, so it leaves the map first; otherwise FindTexture
    // could hand it out while it waits to be deleted.
    Forget(texture);
    texture.SetManager(nullptr);
    // Ownership passes to the renderer, so the texture must not be touched after this.
    renderer_.QueueRelease(std::unique_ptr<Texture>(&texture));
  }
  return size;
}

uint64_t TextureRegistry::DropUnreferenced() {
  // Gives up rather than waits when another thread holds the lock, so 0 can also mean that nothing
  // was tried.
  std::unique_lock<std::recursive_mutex> hold(lock_, std::try_to_lock);
  if (!hold.owns_lock()) return 0;
  // Collected first, because a drop may erase from the map and so invalidate the iterator.
  std::vector<Texture*> unreferenced;
  for (const auto& [key, texture] : textures_)
    if (texture->RefCount() == 0) unreferenced.push_back(texture);
  uint64_t dropped = 0;
  for (Texture* texture : unreferenced) dropped += DropIfUnreferenced(*texture);
  return dropped;
}

void TextureRegistry::ReportAndDropAll() {
  const std::lock_guard<std::recursive_mutex> hold(lock_);
  // A copy, as both branches below can take entries out of the map.
  std::vector<Texture*> all;
  for (const auto& [key, texture] : textures_) all.push_back(texture);
  for (Texture* texture : all) {
    if (texture->RefCount() == 0) {
      DropIfUnreferenced(*texture);
      continue;
    }
    // Still held: reported, and left to its holders, whose last release
    // deletes it.
    EngineLog(kLogError, kResourceLogChannel, "%s   %d", texture->Name().Name(),
              texture->RefCount());
    Forget(*texture);
    texture->SetManager(nullptr);
  }
}

// ---- figures
// ------------------------------------------------------------------------------------------------

size_t TextureRegistry::Count() const {
  // Includes cached textures that nobody holds.
  const std::lock_guard<std::recursive_mutex> hold(lock_);
  return textures_.size();
}

size_t TextureRegistry::FlushListCount() const {
  const std::lock_guard<std::recursive_mutex> hold(flushLock_);
  return flushList_.size();
}

int64_t TextureRegistry::UnreferencedBytes() const {
  const std::lock_guard<std::recursive_mutex> hold(lock_);
  return unreferencedBytes_;
}

}  // namespace zrn
