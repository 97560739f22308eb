// What the statically linked GNU C++ runtime would bring into quvenda.exe for
// nothing. Linked into the program itself only, never into a test.
//
// The program throws and catches no exception of its own. The library's
// containers raise one only for a broken invariant (a size beyond any
// memory, a bad std::function call), and with nothing to catch it every such
// exception ends in std::terminate and abort. Raising them here ends the
// process at once, the same end, without the exception classes, their
// reference-counted strings and what those pull in (some 50 KB). It is
// also the safer end: 64-bit Windows may swallow an exception that leaves a
// window procedure through the system's callback, and the program would
// then run on in a broken state.
//
// The default terminate handler prints the exception's demangled type to
// stderr, which a GUI program does not have; the demangler alone is 45 KB.

#include <cstdlib>
#include <functional>
#include <new>

#if defined(__MINGW32__) && defined(__GLIBCXX__)

namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx

namespace std {
void __throw_bad_exception() { std::abort(); }
void __throw_bad_alloc() { std::abort(); }
void __throw_bad_array_new_length() { std::abort(); }
void __throw_bad_cast() { std::abort(); }
void __throw_bad_typeid() { std::abort(); }
void __throw_bad_function_call() { std::abort(); }
void __throw_logic_error(const char*) { std::abort(); }
void __throw_domain_error(const char*) { std::abort(); }
void __throw_invalid_argument(const char*) { std::abort(); }
void __throw_length_error(const char*) { std::abort(); }
void __throw_out_of_range(const char*) { std::abort(); }
void __throw_out_of_range_fmt(const char*, ...) { std::abort(); }
void __throw_runtime_error(const char*) { std::abort(); }
void __throw_range_error(const char*) { std::abort(); }
void __throw_overflow_error(const char*) { std::abort(); }
void __throw_underflow_error(const char*) { std::abort(); }
}  // namespace std

#endif
