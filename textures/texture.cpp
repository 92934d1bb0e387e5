/*
 * Textures are made by name without touching their source; the first query reads the headers,
 * under the texture's own lock. The bank hands out counted references, and when the last one goes
 * a named texture waits in an idle cache, from which a later load takes it back or ReleaseOldest
 * deletes it. Numbered file names are gathered into animations that hold their frames, and load
 * requests wait in a stack linked through the textures themselves. The bank's lock_ guards names
 * and cache, animationLock_ guards the animation list; where both are needed, animationLock_ is
 * taken first.
 */
#include "textures/texture.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "banks/bank_registry.h"
#include "core/diagnostics.h"
#include "core/memory/free_on_demand.h"
#include "core/strings/text_match.h"
#include "textures/lower_case_name.h"
#include "textures/texture_source.h"

namespace {

std::atomic<AbstractTextBank*> installedTextBank{nullptr};
std::atomic<TextureForgetHook> forgetHook{nullptr};

constexpr Color kNoSourceColor(0.0f, 0.0f, 0.0f, 1.0f);

// Four 8-bit channels B, G, R, A from the lowest byte.
Color ColorFromBgra(uint32_t value) {
  // For example 0xFF804000 gives red 128/255, green 64/255, blue 0 and alpha 1.
  constexpr float kScale = 1.0f / 255.0f;
  return Color(static_cast<float>((value >> 16) & 0xFF) * kScale,
               static_cast<float>((value >> 8) & 0xFF) * kScale,
               static_cast<float>(value & 0xFF) * kScale,
               static_cast<float>((value >> 24) & 0xFF) * kScale);
}

// The format the headers hold: 0 becomes 3, the known ones stay.
int32_t HeaderFormat(int32_t format) {
  return format == 0 ? 3 : format;
}

uint16_t ClampToUint16(int32_t value) {
  // Header sizes are 16 bits wide: -1 becomes 0 and 70000 becomes 65535 instead of wrapping.
  return static_cast<uint16_t>(value < 0 ? 0 : (value > 0xFFFF ? 0xFFFF : value));
}

}  // namespace

TextureDummy::TextureDummy(RString name) : Texture(std::move(name)) {}

TextureDummy::TextureDummy(RString name, std::unique_ptr<ITextureSource> source)
    : Texture(std::move(name)), source_(std::move(source)) {
  std::lock_guard guard(lock_);
  // A given source reads its header here; one that cannot counts as none.
  if (source_ != nullptr && !source_->Init(levels_, kMaxMips)) source_.reset();
  // When the given source was dropped above, this goes on to ask the factories for one by name.
  InitialiseLocked();
}

TextureDummy::~TextureDummy() = default;

int32_t TextureDummy::Initialise() const {
  std::lock_guard guard(lock_);
  return InitialiseLocked();
}

// The caller holds lock_. Answers 0 once the headers are read and -1 while there is no source. A
// failure leaves initialised_ false, so the next query tries again, except that a name without a
// factory is not looked up a second time.
int32_t TextureDummy::InitialiseLocked() const {
  if (initialised_) return 0;
  // 1.
  if (source_ == nullptr && !noFactory_) {
    // A name no factory serves is reported once, not at every query.
    ITextureSourceFactory* const factory = GetTextureType(GetName().CStr());
    noFactory_ = factory == nullptr;
    if (factory != nullptr) source_ = factory->Create(GetName().CStr(), levels_, kMaxMips);
  }
  // 2.
  if (source_ == nullptr) return -1;
  // 3.
  const PacFormat format = source_->GetFormat();
  if (format == PacFormat::AI88 || format == PacFormat::ARGB4444 || format == PacFormat::ARGB8888) {
    source_->ForceAlpha();
  }
  // 4. and 5.: palette levels are kept as ARGB1555.
  const int32_t mapped = HeaderFormat(static_cast<int32_t>(format));
  const int32_t levels = std::min(source_->GetMipmapCount(), kMaxMips);
  mipCount_ = 0;
  for (int32_t level = 0; level < levels; ++level) {
    levels_[level].SetDestFormat(static_cast<PacFormat>(mapped));
    const int32_t width = levels_[level].width;
    const int32_t height = levels_[level].height;
    // The header is written before the size test, so the level that ends the chain has one but is
    // not counted: 8x8, 4x4, 2x2, 1x1 fills four headers and counts three levels. A 1x1 texture
    // has a width of 1 and no counted level.
    headers_[level] = {ClampToUint16(width), ClampToUint16(height), mapped};
    if (width < 2 || height < 2) break;
    ++mipCount_;
  }
  // 6.
  width_ = levels > 0 ? headers_[0].width : 0;
  height_ = levels > 0 ? headers_[0].height : 0;
  initialised_ = true;
  // Stored last and with release order, so a thread that reads true with acquire order also sees
  // the headers and sizes written above.
  ready_.store(true, std::memory_order_release);
  return 0;
}

bool TextureDummy::HasAlpha() const {
  std::lock_guard guard(lock_);
  InitialiseLocked();
  return source_ != nullptr && source_->IsAlpha();
}

bool TextureDummy::IsTransparent() const {
  std::lock_guard guard(lock_);
  InitialiseLocked();
  return source_ != nullptr && source_->IsTransparent();
}

Color TextureDummy::GetColor() const {
  std::lock_guard guard(lock_);
  InitialiseLocked();
  if (source_ == nullptr) return kNoSourceColor;
  const Color a = ColorFromBgra(source_->GetAverageColor());
  const Color b = ColorFromBgra(source_->GetMaxColor());
  // Each channel of the average is scaled by the same channel of the maximum: an average of 0.5
  // with a maximum of 0.8 gives 0.4.
  return Color(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
}

int32_t TextureDummy::Width() const {
  std::lock_guard guard(lock_);
  InitialiseLocked();
  return width_;
}

int32_t TextureDummy::Height() const {
  std::lock_guard guard(lock_);
  InitialiseLocked();
  return height_;
}

int32_t TextureDummy::PixelFormat() const {
  std::lock_guard guard(lock_);
  InitialiseLocked();
  // A texture whose source cannot be made answers the unknown format.
  if (!initialised_) return static_cast<int32_t>(PacFormat::Unknown);
  // An initialised texture without any width answers 0, which differs from the unknown format of
  // one that has no source.
  return width_ > 0 ? headers_[0].format : 0;
}

bool TextureDummy::SourceFlag() const {
  std::lock_guard guard(lock_);
  InitialiseLocked();
  return source_ != nullptr && source_->GetFlags() != 0;
}

int32_t TextureDummy::SizeInPixels() const {
  std::lock_guard guard(lock_);
  InitialiseLocked();
  return width_ * height_;
}

int32_t TextureDummy::MipCount() const {
  std::lock_guard guard(lock_);
  InitialiseLocked();
  return mipCount_;
}

bool TextureDummy::IsInitialised() const {
  // Unlike the other queries this one does not start the reading of headers.
  std::lock_guard guard(lock_);
  return initialised_;
}

// Runs when the last reference has gone. Without a bank the texture deletes itself; otherwise its
// fate is decided under the bank's lock, since another thread may be looking it up at this moment.
void TextureDummy::OnUsedZero() const {
  TextBankDummy* const bank = bank_;
  if (bank == nullptr) {
    delete this;
    return;
  }
  auto& self = const_cast<TextureDummy&>(*this);
  std::unique_lock guard(bank->lock_);
  // The bank took it again after this release: the later release ends it.
  if (revivals_ > 0) {
    --revivals_;
    return;
  }
  // A texture without a name could never be found in the cache again, so it is deleted at once.
  if (!GetName().IsEmpty()) {
    bank->AddToCacheLocked(self);
    return;
  }
  // Under the bank's lock: from here on its entry reads null.
  bank->DeleteLocked(self);
}

// Texture

Texture::~Texture() {
  // The queue holds a reference of its own, so a counted release does not end a queued texture.
  // One destroyed in another way must be unlinked here, or the stack would run through freed
  // memory.
  if (AbstractTextBank* const bank = queuedIn_.load(std::memory_order_acquire)) {
    if (IsQueued()) bank->RemoveRequest(*this);
  }
}

Texture* Texture::AnimatedParent() const {
  return animation_ != nullptr && animation_->Count() > 0 ? animation_->Get(0) : nullptr;
}

int32_t Texture::FrameCount() const {
  return animation_ != nullptr ? animation_->Count() : 1;
}

Texture* Texture::Frame(int32_t index) {
  // An index out of range answers this texture, so a caller always gets something to draw with.
  if (animation_ == nullptr || index < 0 || index >= animation_->Count()) return this;
  return animation_->Get(index);
}

// Answers the wanted frame if a level of it is loaded, otherwise the loaded frame closest in
// number, and the wanted frame itself when none is loaded.
Texture* Texture::ReadyFrame(int32_t index) {
  if (animation_ == nullptr) return this;
  AnimatedTexture& animation = *animation_;
  AbstractTextBank& bank = animation.Bank();
  const auto loaded = [&bank](const Texture& frame) {
    const int32_t level = bank.QueryLevel(frame);
    return level >= 0 && level < frame.LevelCount();
  };
  const int32_t count = animation.Count();
  if (index >= 0 && index < count && loaded(*animation.Get(index))) return animation.Get(index);
  Texture* nearest = nullptr;
  int32_t nearestDistance = 0;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t distance = std::abs(i - index);
    // The distance is tested first, so the bank is asked only about frames that would win. The
    // strict comparison lets the lower number win a tie: for index 5 with 3 and 7 loaded, 3 is
    // chosen.
    if ((nearest == nullptr || distance < nearestDistance) && loaded(*animation.Get(i))) {
      nearest = animation.Get(i);
      nearestDistance = distance;
    }
  }
  return nearest != nullptr ? nearest : Frame(index);
}

bool Texture::RequestFrameLevel(int32_t index, int32_t level) {
  if (animation_ == nullptr) return true;
  Texture* const frame = Frame(index);
  // Lower levels are the larger ones: with level 2 wanted, an answer of 1 is good enough and 3 is
  // not yet.
  return animation_->Bank().RequestLevel(*frame, level) <= level;
}

// AnimatedTexture

AnimatedTexture::~AnimatedTexture() {
  for (const Ref<Texture>& frame : frames_) {
    // Frames point back without a reference and may outlive the animation. One appended to another
    // animation since then keeps its newer pointer.
    if (frame->animation_ == this) frame->animation_ = nullptr;
  }
}

const RString& AnimatedTexture::Name() const {
  static const RString empty;
  return frames_.empty() ? empty : frames_.front()->GetName();
}

void AnimatedTexture::Append(Ref<Texture> frame) {
  frame->animation_ = this;
  frames_.push_back(std::move(frame));
}

// Splits a path such as a\fire.03.paa into the prefix a\fire., the number 3 and the suffix .paa.
// The digits must follow the first dot of the file part and be followed by another dot, and a path
// without a separator is refused. The result is written only on success.
bool ParseFrameName(const char* name, FrameName& out) {
  if (name == nullptr || name[0] == '#') return false;
  // The file part follows the last separator of either kind.
  const size_t length = std::strlen(name);
  const void* const backslash = memrchr(name, '\\', length);
  const void* const slash = memrchr(name, '/', length);
  const char* last = static_cast<const char*>(backslash);
  if (slash != nullptr && (last == nullptr || static_cast<const char*>(slash) > last))
    last = static_cast<const char*>(slash);
  if (last == nullptr) return false;
  const char* const file = last + 1;
  const char* const firstDot = std::strchr(file, '.');
  if (firstDot == nullptr) return false;
  const char* digits = firstDot + 1;
  const char* end = digits;
  int64_t number = 0;
  while (*end >= '0' && *end <= '9') {
    // A number longer than any frame count is no frame number.
    if (end - digits >= 9) return false;
    number = number * 10 + (*end - '0');
    ++end;
  }
  if (end == digits || *end != '.') return false;
  out.prefix.assign(name, static_cast<size_t>(digits - name));
  // At most nine digits get this far, so the value fits 32 bits.
  out.number = static_cast<int32_t>(number);
  out.suffix.assign(end);
  return true;
}

std::string FrameFileName(const FrameName& frame, int32_t number) {
  char digits[16];
  // Pads to two digits: 3 becomes 03 and 120 stays 120. A name written with other padding, such as
  // 003, is therefore not rebuilt as it was.
  std::snprintf(digits, sizeof digits, "%02d", static_cast<int>(number));
  return frame.prefix + digits + frame.suffix;
}

// AbstractTextBank

AbstractTextBank::AbstractTextBank()
    : cache_(static_cast<FrameStoreTraits::Stamp>(FreeOnDemandFrameNumber())) {
  RegisterFreeOnDemand(this);
}

AbstractTextBank::~AbstractTextBank() {
  // The derived bank has to empty the cache in its own destructor, because deleting a texture
  // calls its ForgetLocked, which no longer exists here.
  const std::lock_guard guard(lock_);
  cache_.Forget();
}

void AbstractTextBank::SetQuality(float value) {
  qualityBias_ = value;
  // The constant is the natural logarithm of 4, so this is 4 to the power of -value: 1 gives a
  // quarter, 0 gives 1 and -1 gives 4. One mip level changes the memory by the same factor.
  memoryFactor_ = std::exp(value * -1.3862944f);
}

void AbstractTextBank::AddToCache(Texture& texture) {
  const std::lock_guard guard(lock_);
  AddToCacheLocked(texture);
}

void AbstractTextBank::AddToCacheLocked(Texture& texture) {
  cache_.Enter(texture, texture.MemorySize());
}

// The caller holds lock_. A cached texture leaves the cache; one with a count of 0 outside it has
// a release waiting for this lock, which the raised revivals_ tells to stand back. The reference
// must be made before the lock is let go.
Ref<Texture> AbstractTextBank::TakeLocked(Texture& texture) {
  if (FramedIdleList<Texture>::Contains(texture)) {
    cache_.Leave(texture);
  } else if (texture.RefCounter() == 0) {
    ++texture.revivals_;
  }
  return Ref<Texture>(&texture);
}

Ref<Texture> AbstractTextBank::FindCached(const char* name) {
  if (name == nullptr) return nullptr;
  const std::lock_guard guard(lock_);
  for (Texture* texture = cache_.Newest(); texture != nullptr; texture = cache_.Before(*texture)) {
    // Compares exact bytes, so a texture made by Load is found only by its lower-case name.
    if (std::strcmp(texture->GetName().CStr(), name) == 0) return TakeLocked(*texture);
  }
  return nullptr;
}

void AbstractTextBank::DeleteLocked(Texture& texture) {
  if (const TextureForgetHook hook = forgetHook.load(std::memory_order_acquire)) {
    if (!texture.GetName().IsEmpty()) hook(texture);
  }
  // The name entry goes while the texture still exists, since finding it needs the texture's name
  // and address.
  ForgetLocked(texture);
  delete &texture;
}

// Takes the texture idle for longest out of the cache and answers the bytes it was entered with; 0
// tells the caller that nothing is left.
size_t AbstractTextBank::ReleaseOldest() {
  const std::lock_guard guard(lock_);
  Texture* const oldest = cache_.Oldest();
  if (oldest == nullptr) return 0;
  const size_t size = static_cast<size_t>(cache_.Leave(*oldest));
  // Held again past the bank (a pointer made a reference): its holder's
  // release brings it back.
  if (oldest->RefCounter() == 0) DeleteLocked(*oldest);
  return size;
}

void AbstractTextBank::AgeOneFrame() {
  const std::lock_guard guard(lock_);
  cache_.NextFrame();
}

uint64_t AbstractTextBank::BytesHeld() const {
  const std::lock_guard guard(lock_);
  return cache_.Bytes(2);
}

uint64_t AbstractTextBank::BytesHeldRecently() const {
  const std::lock_guard guard(lock_);
  return cache_.Bytes(1);
}

int32_t AbstractTextBank::CachedCount() const {
  const std::lock_guard guard(lock_);
  return cache_.Count(2);
}

bool AbstractTextBank::IsCached(const Texture& texture) const {
  const std::lock_guard guard(lock_);
  return FramedIdleList<Texture>::Contains(texture);
}

void AbstractTextBank::FlushCache() {
  while (ReleaseOldest() > 0) {
  }
  // An animation held only here, whose frames are held only by it, goes;
  // its frames then join the cache and are released with it.
  std::vector<Ref<AnimatedTexture>> unused;
  {
    const std::lock_guard guard(animationLock_);
    for (Ref<AnimatedTexture>& animation : animations_) {
      // One reference is the bank's own, so more than one means somebody else uses the animation.
      // The same count applies to each frame below, where the one is the animation's.
      if (!animation || animation->RefCounter() > 1) continue;
      bool framesHeld = false;
      for (int32_t i = 0; i < animation->Count(); ++i)
        framesHeld |= animation->Get(i)->RefCounter() > 1;
      if (!framesHeld) unused.push_back(std::move(animation));
    }
    std::erase_if(animations_, [](const Ref<AnimatedTexture>& animation) { return !animation; });
  }
  if (unused.empty()) return;
  // The animations end outside animationLock_. Their frames lose the last reference here and enter
  // the cache, which is why it is emptied once more.
  unused.clear();
  while (ReleaseOldest() > 0) {
  }
}

void AbstractTextBank::ClearAnimations() {
  std::vector<Ref<AnimatedTexture>> all;
  {
    const std::lock_guard guard(animationLock_);
    // Swapped out so that the animations and their frames are released after the lock is gone.
    all.swap(animations_);
  }
}

int32_t AbstractTextBank::AnimationCount() {
  const std::lock_guard guard(animationLock_);
  return static_cast<int32_t>(animations_.size());
}

// The caller holds animationLock_. An exact match on the first frame's name wins; otherwise the
// shared prefix is enough, so a\fire.07.paa finds the animation that begins with a\fire.01.paa.
Ref<AnimatedTexture> AbstractTextBank::FindAnimatedLocked(const char* name,
                                                          const FrameName* frame) {
  for (const Ref<AnimatedTexture>& animation : animations_) {
    if (std::strcmp(animation->Name().CStr(), name) == 0) return animation;
  }
  if (frame == nullptr) return nullptr;
  for (const Ref<AnimatedTexture>& animation : animations_) {
    if (std::strncmp(animation->Name().CStr(), name, frame->prefix.size()) == 0) return animation;
  }
  return nullptr;
}

Ref<AnimatedTexture> AbstractTextBank::FindOrCreateAnimated(const char* name) {
  if (name == nullptr || name[0] == '\0' || name[0] == '#') return nullptr;
  FrameName frame;
  const bool isFrame = ParseFrameName(name, frame);
  // Held until the new animation is in the list, so two threads asking for one sequence cannot
  // both build it. Load takes lock_ inside it, which fixes the order of the two locks.
  const std::lock_guard guard(animationLock_);
  if (Ref<AnimatedTexture> found = FindAnimatedLocked(name, isFrame ? &frame : nullptr))
    return found;
  Ref<AnimatedTexture> made(new AnimatedTexture(*this));
  // A name outside the data is never looked for: it stands alone.
  if (isFrame && IsDataRootName(name)) WalkFrames(*made, name, frame);
  // Reached by plain names and by sequences of which no file was found: the name becomes an
  // animation of one frame.
  if (made->Count() == 0) {
    if (Ref<Texture> only = Load(name)) made->Append(std::move(only));
  }
  animations_.push_back(made);
  return made;
}

void AbstractTextBank::WalkFrames(AnimatedTexture& animation, const char* name,
                                  const FrameName& frame) {
  // Each step asks the banks for a file: a sequence is walked at most so
  // far either way.
  int32_t first = frame.number;
  // Steps back to the start of the unbroken run, so a\fire.05.paa with files 01 to 12 begins at 1.
  // It never steps back to 0; a sequence starts there only when the name itself says 00.
  while (first > 1 && FileExists(FrameFileName(frame, first - 1).c_str())) {
    if (frame.number - first >= kMaxFrameWalk) {
      LstF("Animated texture %s: more than %d frames before it, the rest left out", name,
           kMaxFrameWalk);
      break;
    }
    --first;
  }
  for (int32_t number = first; number <= 9999; ++number) {
    const std::string file = FrameFileName(frame, number);
    if (!FileExists(file.c_str())) break;
    // Counted from the number in the name, not from the first frame, so each direction has its own
    // limit.
    if (number - frame.number >= kMaxFrameWalk) {
      LstF("Animated texture %s: more than %d frames after it, the rest left out", name,
           kMaxFrameWalk);
      break;
    }
    if (Ref<Texture> texture = Load(file.c_str())) animation.Append(std::move(texture));
  }
}

bool AbstractTextBank::QueueRequest(Texture& texture) {
  int32_t expected = 0;
  // Only the caller that turns 0 into 1 goes on. A texture has a single link, so pushing it twice
  // would corrupt the stack.
  if (!texture.queued_.compare_exchange_strong(expected, 1, std::memory_order_acq_rel))
    return false;
  // The reference and the owner are set before the push, because a drain on another thread may pop
  // and release the texture straight after it.
  texture.AddRef();
  texture.queuedIn_.store(this, std::memory_order_release);
  requests_.Push(texture);
  return true;
}

int32_t AbstractTextBank::DrainRequests() {
  int32_t count = 0;
  while (Texture* const texture = requests_.Pop()) {
    // The owner is cleared before the flag: once queued_ is 0 another thread may queue the texture
    // again, and a later clearing would wipe its new owner. Release comes last, as it may end the
    // texture.
    texture->queuedIn_.store(nullptr, std::memory_order_release);
    texture->queued_.store(0, std::memory_order_release);
    texture->Release();
    ++count;
  }
  return count;
}

// The stack cannot give up one element from its middle, so all are taken and the others pushed
// back, which reverses their order. The queue's reference is not released, since the texture is
// already being destroyed.
void AbstractTextBank::RemoveRequest(Texture& texture) {
  Texture* taken = requests_.TakeAll();
  while (taken != nullptr) {
    // Read before the push, which reuses the link.
    Texture* const next = IntrusivePushStack<Texture>::Next(*taken);
    if (taken != &texture) requests_.Push(*taken);
    taken = next;
  }
  texture.queuedIn_.store(nullptr, std::memory_order_release);
  texture.queued_.store(0, std::memory_order_release);
}

// TextBankDummy

TextBankDummy::~TextBankDummy() {
  // Draining the queue and dropping the animations give up references, which sends more textures
  // into the cache; the second flush deletes those. Textures still held elsewhere then lose their
  // bank and delete themselves on their last release.
  FlushCache();
  DrainRequests();
  ClearAnimations();
  FlushCache();
  std::lock_guard guard(lock_);
  const auto detach = [](const LLink<Texture>& link) {
    if (Texture* const texture = link.Get()) static_cast<TextureDummy*>(texture)->bank_ = nullptr;
  };
  for (const auto& [name, link] : named_) detach(link);
  for (const LLink<Texture>& link : made_) detach(link);
}

void TextBankDummy::ForgetLocked(Texture& texture) {
  const auto found = named_.find(texture.GetName().CStr());
  // A texture from CreateTexture may carry the same name as a loaded one, so the entry goes only
  // if it points to this very texture.
  if (found != named_.end() && found->second.Get() == &texture) named_.erase(found);
}

void TextBankDummy::Store(Texture* texture) {
  for (LLink<Texture>& slot : made_) {
    // A link reads null once its texture is gone, and its slot is used again so that the list does
    // not grow with each texture made.
    if (slot.IsNull()) {
      slot = texture;
      return;
    }
  }
  made_.emplace_back(texture);
}

// Does not check that the file exists: a new name gives a texture whose source is sought at the
// first query. Names differing only in case share one texture.
Ref<Texture> TextBankDummy::Load(const char* name) {
  if (name == nullptr || name[0] == 0) return nullptr;
  // Lower-cased on the stack; a name too long for it takes a string.
  char buffer[256];
  std::string longName;
  std::string_view key;
  const size_t length = std::strlen(name);
  if (length < sizeof buffer) {
    CopyLowerCase(name, length, buffer);
    key = std::string_view(buffer, length);
  } else {
    longName = LowerCaseName(name);
    key = longName;
  }
  std::lock_guard guard(lock_);
  auto found = named_.find(key);
  // A texture in the cache, or one whose last reference just went, is
  // taken again; that release, waiting for the lock, then leaves it alone.
  if (found != named_.end()) {
    if (Texture* const texture = found->second.Get()) return TakeLocked(*texture);
  } else {
    // The key is copied into a string only for a new name; finding a known short one allocates
    // nothing.
    found = named_.emplace(std::string(key), LLink<Texture>()).first;
  }
  auto* const made = new TextureDummy(RString(found->first.c_str()));
  made->bank_ = this;
  made->surface_ = &GetSurfaceInfo(found->first.c_str());
  found->second = made;
  return Ref<Texture>(made);
}

// The texture is not entered under its name, so Load with the same name makes another one. It is
// built before the lock is taken, since its constructor reads the source's header.
Ref<Texture> TextBankDummy::CreateTexture(RString name, std::unique_ptr<ITextureSource> source) {
  auto* const made = new TextureDummy(std::move(name), std::move(source));
  made->bank_ = this;
  made->surface_ = &GetSurfaceInfo(made->GetName().CStr());
  Ref<Texture> shared(made);
  std::lock_guard guard(lock_);
  Store(made);
  return shared;
}

std::vector<Ref<Texture>> TextBankDummy::CopyList() {
  std::lock_guard guard(lock_);
  std::vector<Ref<Texture>> list;
  list.reserve(named_.size() + made_.size());
  const auto copy = [this, &list](const LLink<Texture>& link) {
    Texture* const texture = link.Get();
    // Cached textures are the bank's own, not live ones.
    if (texture == nullptr || FramedIdleList<Texture>::Contains(*texture)) return;
    // Goes through TakeLocked because a listed texture may have just lost its last reference, with
    // that release still waiting for the lock.
    list.push_back(TakeLocked(*texture));
  };
  for (const auto& [name, link] : named_) copy(link);
  for (const LLink<Texture>& link : made_) copy(link);
  return list;
}
TextureForgetHook InstallTextureForgetHook(TextureForgetHook hook) {
  return forgetHook.exchange(hook, std::memory_order_acq_rel);
}

TextBankDummy& ProcessTextBank() {
  static TextBankDummy bank;
  return bank;
}

AbstractTextBank& GetTextBank() {
  AbstractTextBank* const bank = installedTextBank.load(std::memory_order_acquire);
  return bank != nullptr ? *bank : ProcessTextBank();
}

AbstractTextBank* InstallTextBank(AbstractTextBank* bank) {
  // Answers the bank installed before, so a caller can put it back; null returns to the
  // process-wide one.
  return installedTextBank.exchange(bank, std::memory_order_acq_rel);
}

Ref<Texture> LoadTexture(const char* name) {
  if (name == nullptr || name[0] == '\0') return nullptr;
  FrameName frame;
  if (!ParseFrameName(name, frame)) return GetTextBank().Load(name);
  // Lower-cased here because animations are compared byte by byte, while Load does its own
  // lowering.
  const std::string lowered = LowerCaseName(name);
  const Ref<AnimatedTexture> animation = GetTextBank().FindOrCreateAnimated(lowered.c_str());
  // Any frame's name answers the first frame of its sequence; the others are reached through it.
  return animation && animation->Count() > 0 ? Ref<Texture>(animation->Get(0)) : nullptr;
}

Ref<Texture> LoadUITexture(const char* name) {
  const std::string lowered = LowerCaseName(name);
  Ref<Texture> texture = LoadTexture(lowered.c_str());
  // The texture is shared, so the kind is set for everyone who holds it.
  if (texture) texture->SetUsageKind(3);
  return texture;
}

Ref<Texture> CreateTextureFromSource(RString name, std::unique_ptr<ITextureSource> source) {
  return GetTextBank().CreateTexture(std::move(name), std::move(source));
}
