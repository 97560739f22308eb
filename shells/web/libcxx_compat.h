#pragma once
// What the libc++ of Debian's Emscripten (3.1.6) lacks of C++20 and the core
// uses, supplied for the WebAssembly builds only (force-included there by
// cmake/QuvendaOptions.cmake). Each piece stands aside once the library has it.

#include <bit>
#include <type_traits>

#if !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From>
  requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> &&
           is_trivially_copyable_v<From>)
constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif
