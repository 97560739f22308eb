#pragma once
// Conversions at the edge of the Windows program. Windows is spoken to in
// UTF-16 (the W functions), the core in code page 936 bytes, and the control
// table holds UTF-8: converting explicitly here makes captions and fields read
// the same on a Windows of any language, not only where 936 is the ANSI page.

#include <string>
#include <string_view>

namespace quvenda::win32 {

inline constexpr unsigned kGbkCodePage = 936;

std::wstring WideFromUtf8(std::string_view utf8);
std::wstring WideFromGbk(std::string_view gbk);
// A character that GBK cannot hold becomes "?", as the system's own ANSI
// conversion does.
std::string GbkFromWide(std::wstring_view wide);

}  // namespace quvenda::win32
