#pragma once
// Binds engine handlers to native script functions through trampolines
// generated from the handler's own signature. Each parameter is read from
// the argument address list by its declared kind: int and bool as int32_t,
// float as float, vector as a pointer to three floats, string as const
// char*, class references, typenames and static arrays as their 8-byte value
// word (any other pointer type). A vector result is written through a
// VectorResult passed first (after the object). The signature is checked
// against the script declaration when binding; a mismatch is not bound.

#include <cstdint>
#include <cstring>
#include <tuple>
#include <type_traits>
#include <utility>

#include "src/script/vm/script_context.h"

namespace zrn {

// Where a native returning a vector writes its three components.
struct VectorResult {
  float* xyz;
};

// Where a native returning a string writes its text: the result's own
// buffer of Capacity bytes, the terminating NUL included. The buffer is
// allocated when the handler is bound, so its size always comes from the
// handler's own signature.
template <uint32_t Capacity>
struct TextResult {
  static_assert(Capacity > 0, "a text result holds at least its terminating NUL");
  static constexpr uint32_t kCapacity = Capacity;
  char* text;
};

// The result's text buffer of at least capacity bytes, allocated anew when
// something else replaced it; null without a result record.
char* NativeResultText(Variable* result, uint32_t capacity);

enum class NativeSlot : uint8_t { kVoid, kInt, kFloat, kVector, kText, kWord };

struct NativeSignature {
  static constexpr uint32_t kMaxSlots = 16;
  NativeSlot result = NativeSlot::kVoid;
  bool vectorResult = false;
  // Bytes of the preallocated result text; 0 without a text result.
  uint32_t textResultLength = 0;
  bool method = false;
  uint8_t count = 0;
  NativeSlot slots[kMaxSlots] = {};
};

namespace native_detail {

template <typename T>
inline constexpr bool kUnsupported = false;

template <typename T>
struct TextCapacity {
  static constexpr uint32_t kValue = 0;
};
template <uint32_t N>
struct TextCapacity<TextResult<N>> {
  static constexpr uint32_t kValue = N;
};

template <typename T>
inline constexpr bool kIsHiddenResult =
    std::is_same_v<T, VectorResult> || TextCapacity<T>::kValue != 0;

template <typename T>
constexpr NativeSlot SlotOf() {
  if constexpr (std::is_void_v<T> || kIsHiddenResult<T>) {
    return NativeSlot::kVoid;
  } else if constexpr (std::is_same_v<T, int32_t>) {
    return NativeSlot::kInt;
  } else if constexpr (std::is_same_v<T, float>) {
    return NativeSlot::kFloat;
  } else if constexpr (std::is_same_v<T, const float*> || std::is_same_v<T, float*>) {
    return NativeSlot::kVector;
  } else if constexpr (std::is_same_v<T, const char*>) {
    return NativeSlot::kText;
  } else if constexpr (std::is_pointer_v<T>) {
    return NativeSlot::kWord;
  } else {
    static_assert(kUnsupported<T>, "native parameters are int32_t, float or pointers");
    return NativeSlot::kVoid;
  }
}

template <typename T>
T Read(void* address) {
  T value;
  std::memcpy(&value, address, sizeof value);
  return value;
}

template <typename R>
void Store(Variable* result, R value) {
  if (result == nullptr) return;
  if constexpr (std::is_same_v<R, int32_t>) {
    result->value.i = value;
  } else if constexpr (std::is_same_v<R, float>) {
    result->value.f = value;
  } else if constexpr (std::is_same_v<R, const char*>) {
    // Copied into the result's own script text (reused when it has room), so
    // a handler may return its own buffer or the result text itself.
    ScriptStringSet(&result->value.text, value);
  } else {
    result->value.p = const_cast<void*>(static_cast<const void*>(value));
  }
}

template <typename... A>
struct Params {
  using First = std::tuple_element_t<0, std::tuple<A..., void*>>;
  static constexpr bool kVectorResult = std::is_same_v<First, VectorResult>;
  static constexpr uint32_t kTextResult = TextCapacity<First>::kValue;
  static constexpr size_t kHidden = kIsHiddenResult<First> ? 1 : 0;

  template <size_t I>
  static auto Arg(void* const* arguments, Variable* result) {
    using T = std::tuple_element_t<I, std::tuple<A...>>;
    if constexpr (I == 0 && kVectorResult) {
      return VectorResult{result != nullptr ? static_cast<float*>(result->value.p) : nullptr};
    } else if constexpr (I == 0 && kTextResult != 0) {
      return T{NativeResultText(result, kTextResult)};
    } else {
      return Read<T>(arguments[I - kHidden]);
    }
  }

  template <typename R, bool Method>
  static constexpr NativeSignature Signature() {
    // Object, hidden vector-result pointer and parameters.
    static_assert((Method ? 1 : 0) + sizeof...(A) <= NativeSignature::kMaxSlots,
                  "a native takes at most 16 slots");
    static_assert((kIsHiddenResult<A> + ... + 0) == kHidden,
                  "a VectorResult or TextResult comes first, once");
    static_assert(kTextResult == 0 || std::is_void_v<R>,
                  "a native writing a TextResult returns nothing");
    NativeSignature signature;
    signature.result = SlotOf<R>();
    signature.vectorResult = kVectorResult;
    signature.textResultLength = kTextResult;
    signature.method = Method;
    NativeSlot all[] = {NativeSlot::kVoid, SlotOf<A>()...};
    for (size_t n = kHidden; n < sizeof...(A); ++n) {
      signature.slots[signature.count++] = all[n + 1];
    }
    return signature;
  }
};

template <>
struct Params<> {
  static constexpr bool kVectorResult = false;
  template <typename R, bool Method>
  static constexpr NativeSignature Signature() {
    NativeSignature signature;
    signature.result = SlotOf<R>();
    signature.method = Method;
    return signature;
  }
};

// A text result ends within its buffer whatever the handler wrote.
template <typename... A>
void Terminate([[maybe_unused]] Variable* result) {
  if constexpr (sizeof...(A) > 0) {
    constexpr uint32_t capacity = Params<A...>::kTextResult;
    if constexpr (capacity != 0) {
      if (result != nullptr && result->value.text != nullptr) {
        const_cast<char*>(result->value.text)[capacity - 1] = '\0';
      }
    }
  }
}

template <typename Pointer, Pointer Handler>
struct Binder;

template <typename R, typename... A, R (*Handler)(A...)>
struct Binder<R (*)(A...), Handler> {
  static constexpr NativeSignature kSignature = Params<A...>::template Signature<R, false>();

  static void Call(Instance*, void* const* arguments, Variable* result) {
    Invoke(arguments, result, std::index_sequence_for<A...>{});
    Terminate<A...>(result);
  }
  template <size_t... I>
  static void Invoke([[maybe_unused]] void* const* arguments, [[maybe_unused]] Variable* result,
                     std::index_sequence<I...>) {
    if constexpr (std::is_void_v<R>) {
      Handler(Params<A...>::template Arg<I>(arguments, result)...);
    } else {
      Store<R>(result, Handler(Params<A...>::template Arg<I>(arguments, result)...));
    }
  }
};

template <typename C, typename R, typename... A, R (C::*Handler)(A...)>
struct Binder<R (C::*)(A...), Handler> {
  static_assert(std::is_base_of_v<Instance, C>, "native methods belong to script instances");
  static constexpr NativeSignature kSignature = Params<A...>::template Signature<R, true>();

  static void Call(Instance* object, void* const* arguments, Variable* result) {
    Invoke(static_cast<C*>(object), arguments, result, std::index_sequence_for<A...>{});
    Terminate<A...>(result);
  }
  template <size_t... I>
  static void Invoke(C* object, [[maybe_unused]] void* const* arguments,
                     [[maybe_unused]] Variable* result, std::index_sequence<I...>) {
    if constexpr (std::is_void_v<R>) {
      (object->*Handler)(Params<A...>::template Arg<I>(arguments, result)...);
    } else {
      Store<R>(result, (object->*Handler)(Params<A...>::template Arg<I>(arguments, result)...));
    }
  }
};

}  // namespace native_detail

// Binds a global native; the function record, or null when the name is not
// declared or the handler's signature does not fit the declaration.
template <auto Handler>
FunctionRecord* BindNative(ScriptModule& module, const char* name) {
  using Bound = native_detail::Binder<decltype(Handler), Handler>;
  static_assert(!Bound::kSignature.method, "bind methods with BindNativeMethod");
  return module.RegisterNative(name, &Bound::Call, Bound::kSignature);
}

// Binds a native method of cls (or a base) whose object is the script
// instance; a missing method record is created unless create is false.
template <auto Handler>
FunctionRecord* BindNativeMethod(ScriptModule& module, Class& cls, const char* name,
                                 bool create = true) {
  using Bound = native_detail::Binder<decltype(Handler), Handler>;
  static_assert(Bound::kSignature.method, "bind global natives with BindNative");
  return module.RegisterNativeMethod(cls, name, &Bound::Call, Bound::kSignature, create);
}

}  // namespace zrn
