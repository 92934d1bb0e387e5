#include "textures/texture.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

#include "textures/lower_case_name.h"
#include "textures/texture_source.h"

namespace {

std::atomic<AbstractTextBank*> installedTextBank{nullptr};
std::atomic<TextureForgetHook> forgetHook{nullptr};

constexpr Color kNoSourceColor(0.0f, 0.0f, 0.0f, 1.0f);

// Four 8-bit channels B, G, R, A from the lowest byte.
Color ColorFromBgra(uint32_t value) {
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
  return static_cast<uint16_t>(value < 0 ? 0 : (value > 0xFFFF ? 0xFFFF : value));
}

}  // namespace

TextureDummy::TextureDummy(RString name) : Texture(std::move(name)) {}

TextureDummy::TextureDummy(RString name, std::unique_ptr<TextureSource> source)
    : Texture(std::move(name)), source_(std::move(source)) {
  std::lock_guard guard(lock_);
  InitialiseLocked();
}

TextureDummy::~TextureDummy() = default;

int32_t TextureDummy::Initialise() const {
  std::lock_guard guard(lock_);
  return InitialiseLocked();
}

int32_t TextureDummy::InitialiseLocked() const {
  if (initialised_) return 0;
  // 1.
  if (source_ == nullptr) {
    if (TextureSourceFactory* const factory = GetTextureType(GetName().CStr())) {
      if (std::unique_ptr<TextureSource> opened = factory->Open(GetName().CStr(), kMaxMips)) {
        source_ = std::move(opened);
      }
    }
  }
  // 2.
  if (source_ == nullptr) return -1;
  // 3.
  const int32_t format = source_->PixelFormat();
  if (format == 1 || format == 4 || format == 5) source_->PrepareAlternativeForm();
  // 4. and 5.
  const int32_t mapped = HeaderFormat(format);
  const int32_t levels = std::min(source_->MipLevels(), kMaxMips);
  mipCount_ = 0;
  for (int32_t level = 0; level < levels; ++level) {
    int32_t width = 0;
    int32_t height = 0;
    source_->MipSize(level, width, height);
    headers_[level] = {ClampToUint16(width), ClampToUint16(height), mapped};
    if (width < 2 || height < 2) break;
    ++mipCount_;
  }
  // 6.
  width_ = levels > 0 ? headers_[0].width : 0;
  height_ = levels > 0 ? headers_[0].height : 0;
  initialised_ = true;
  return 0;
}

bool TextureDummy::HasAlpha() const {
  std::lock_guard guard(lock_);
  InitialiseLocked();
  return source_ != nullptr && source_->HasAlpha();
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
  const Color a = ColorFromBgra(source_->AverageColor32());
  const Color b = ColorFromBgra(source_->MaxColor32());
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
  return initialised_ && width_ > 0 ? headers_[0].format : 0;
}

bool TextureDummy::SourceFlag() const {
  std::lock_guard guard(lock_);
  InitialiseLocked();
  return source_ != nullptr && source_->SourceFlag();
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
  std::lock_guard guard(lock_);
  return initialised_;
}

void TextureDummy::OnUsedZero() const {
  TextBankDummy* const bank = bank_;
  if (bank == nullptr) {
    delete this;
    return;
  }
  std::unique_lock guard(bank->lock_);
  // The bank took it again after this release: the later release ends it.
  if (revivals_ > 0) {
    --revivals_;
    return;
  }
  if (const TextureForgetHook hook = forgetHook.load(std::memory_order_acquire)) {
    if (!GetName().IsEmpty()) hook(*this);
  }
  // Under the bank's lock: from here on its slot reads null.
  delete this;
}

TextBankDummy::~TextBankDummy() {
  std::lock_guard guard(lock_);
  for (const LLink<Texture>& slot : slots_) {
    if (Texture* const texture = slot.Get()) static_cast<TextureDummy*>(texture)->bank_ = nullptr;
  }
}

void TextBankDummy::Store(Texture* texture) {
  for (LLink<Texture>& slot : slots_) {
    if (slot.IsNull()) {
      slot = texture;
      return;
    }
  }
  slots_.emplace_back(texture);
}

Ref<Texture> TextBankDummy::Load(const char* name) {
  if (name == nullptr || name[0] == 0) return nullptr;
  const std::string key = LowerCaseName(name);
  std::lock_guard guard(lock_);
  for (const LLink<Texture>& slot : slots_) {
    Texture* const texture = slot.Get();
    if (texture == nullptr || std::strcmp(texture->GetName().CStr(), key.c_str()) != 0) continue;
    // A texture whose last reference just went is taken again; that
    // release, waiting for the lock, then leaves it alone.
    auto* const dummy = static_cast<TextureDummy*>(texture);
    if (texture->AddRef() == 1) ++dummy->revivals_;
    Ref<Texture> shared(texture);
    texture->Release();
    return shared;
  }
  auto* const made = new TextureDummy(RString(key.c_str()));
  made->bank_ = this;
  made->surface_ = &GetSurfaceInfo(key.c_str());
  Ref<Texture> shared(made);
  Store(made);
  return shared;
}

Ref<Texture> TextBankDummy::CreateTexture(RString name, std::unique_ptr<TextureSource> source) {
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
  list.reserve(slots_.size());
  for (const LLink<Texture>& slot : slots_) {
    Texture* const texture = slot.Get();
    if (texture != nullptr && texture->AddRef() == 1) {
      ++static_cast<TextureDummy*>(texture)->revivals_;
    }
    list.emplace_back(texture);
    if (texture != nullptr) texture->Release();
  }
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
  return installedTextBank.exchange(bank, std::memory_order_acq_rel);
}

Ref<Texture> LoadTexture(const char* name) { return GetTextBank().Load(name); }
