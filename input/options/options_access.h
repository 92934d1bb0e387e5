#pragma once
// The option accessors: one object per option of the game options, of one
// of three control kinds (numeric, list, switch). Each keeps the value the
// option had when the options were made or last applied, and the value the
// user chose since; its tag says where the value lives and what a change
// does (the catalogue, option_catalogue.h).
//
// The change protocol: a change reaches its target at once and reads the
// value back, or, for the options a tag marks as tested, only on Test.
// Test keeps the change revertible; Apply touches no target; Revert pushes
// the applied value back. A tag provides: Value, kAccessType, kOnTest,
// Initial() and Push(value), and for its kind Write(x), Min(), Max()
// (numeric); Choose(index, current), Index(current), Count(), Text(index)
// (list); Step(current), Text(current) (switch).

#include <cstdint>
#include <string>

#include "bindings/scripting/native_objects.h"

namespace options_detail {
template <typename Tag>
concept NeedsRestart = requires {
  Tag::kNeedRestart;
};
}  // namespace options_detail

template <typename Tag, typename Kind>
class OptionsAccessBaseTemplate : public Kind {
 public:
  using Value = typename Tag::Value;

  OptionsAccessBaseTemplate() : Kind(nullptr), applied_(tag_.Initial()), current_(applied_) {}

  int32_t GetAccessType() const override { return Tag::kAccessType; }
  bool SetChangeImmediately() const override { return !Tag::kOnTest; }
  bool NeedRestart() const override {
    if constexpr (options_detail::NeedsRestart<Tag>) return Tag::kNeedRestart;
    return false;
  }
  void Test() override {
    if constexpr (Tag::kOnTest) {
      if (this->IsChanged()) tag_.Push(current_);
    }
  }
  void Apply() override {
    if (!this->IsChanged()) return;
    applied_ = current_;
    this->SetChanged(false);
  }
  void Revert() override {
    if (!this->IsChanged()) return;
    tag_.Push(applied_);
    current_ = applied_;
    this->SetChanged(false);
  }

  const Value& Current() const { return current_; }
  const Value& Applied() const { return applied_; }

 protected:
  void Change(const Value& value) {
    current_ = value;
    this->SetChanged(true);
  }

  mutable Tag tag_;
  Value applied_;
  Value current_;
};

template <typename Tag>
class NumericOptionsAccessTemplate final
    : public OptionsAccessBaseTemplate<Tag, game::NumericOptionsAccess> {
 public:
  float ReadValue() const override { return this->current_; }
  void WriteValue(float value) override { this->Change(this->tag_.Write(value)); }
  float GetMin() const override { return this->tag_.Min(); }
  float GetMax() const override { return this->tag_.Max(); }
};

template <typename Tag>
class ListOptionsAccessTemplate final
    : public OptionsAccessBaseTemplate<Tag, game::ListOptionsAccess> {
 public:
  int32_t GetIndex() const override { return this->tag_.Index(this->current_); }
  void SetIndex(int32_t index) override { this->Change(this->tag_.Choose(index, this->current_)); }
  int32_t GetItemsCount() const override { return this->tag_.Count(); }
  std::string GetItemText(int32_t index) const override { return this->tag_.Text(index); }
};

template <typename Tag>
class SwitchOptionsAccessTemplate final
    : public OptionsAccessBaseTemplate<Tag, game::SwitchOptionsAccess> {
 public:
  void Switch() override { this->Change(this->tag_.Step(this->current_)); }
  std::string GetItemText(int32_t) const override { return this->tag_.Text(this->current_); }
};
