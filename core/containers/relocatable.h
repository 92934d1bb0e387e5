#pragma once
// Whether a type may be moved to another address with a raw memory copy,
// leaving the source unconstructed. Containers use it to move elements in
// bulk; every other type is move-constructed and destroyed one by one.
//
// Plain data qualifies by itself. A class whose whole state is pointers that
// never point into the object itself (a string handle, a counted reference)
// opts in with a specialisation next to its definition:
//   template <> struct IsTriviallyRelocatable<MyHandle> : std::true_type {};
// A specialisation is not inherited, so a derived class that adds state has
// to opt in on its own.

#include <type_traits>

template <class T>
struct IsTriviallyRelocatable : std::is_trivially_copyable<T> {};

template <class T>
inline constexpr bool kIsTriviallyRelocatable = IsTriviallyRelocatable<T>::value;
