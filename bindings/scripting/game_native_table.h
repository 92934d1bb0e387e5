#pragma once
// The Game project's registration as one ordered sequence of rows: create
// the descriptor of a class, look up an engine class, bind a class native
// on the class of the row before, bind a global native. A native whose
// handler a later part of the game's bindings supplies has none yet and is
// left unbound; the natives of behaviour the server does not have yet
// (input, menus, widgets, options, human bones and commands, vehicle
// gauges) answer through a stand-in.

#include <cstdint>
#include <span>

#include "src/script/vm/native_binding.h"

namespace game {

// A typed handler, whose signature is checked against the declaration, or
// an internal one, which reads its argument cells itself.
struct NativeHandler {
  zrn::NativeTrampoline typed = nullptr;
  const zrn::NativeSignature* signature = nullptr;
  void (*internal)(zrn::Instance*, void**, zrn::Variable*) = nullptr;
  // A global native in the internal form.
  void (*global)(void**, zrn::Variable*) = nullptr;

  constexpr bool Present() const {
    return typed != nullptr || internal != nullptr || global != nullptr;
  }
};

template <auto Handler>
constexpr NativeHandler Typed() {
  using Bound = zrn::native_detail::Binder<decltype(Handler), Handler>;
  return NativeHandler{&Bound::Call, &Bound::kSignature, nullptr};
}

constexpr NativeHandler Internal(void (*handler)(zrn::Instance*, void**, zrn::Variable*)) {
  return NativeHandler{nullptr, nullptr, handler};
}

constexpr NativeHandler GlobalInternal(void (*handler)(void**, zrn::Variable*)) {
  return NativeHandler{nullptr, nullptr, nullptr, handler};
}

enum class RowKind : uint8_t { kCreateDescriptor, kEngineClass, kClassNative, kGlobalNative };

using DescriptorCreator = zrn::Class* (*)(const char* name, zrn::ScriptModule& module);

struct RegistrationRow {
  RowKind kind;
  const char* name;  // the class, or the native
  DescriptorCreator create = nullptr;
  NativeHandler handler;
};

// The rows of the Game project and of the World project in their order.
std::span<const RegistrationRow> GameRegistrationRows();
std::span<const RegistrationRow> WorldRegistrationRows();

// Runs rows on module: each created descriptor goes into the host's class
// table; a class the scripts lack is skipped with its natives, silently.
// Class natives reach the script classes derived from their class too.
void RunRegistrationRows(std::span<const RegistrationRow> rows, zrn::ScriptModule& module);

}  // namespace game
