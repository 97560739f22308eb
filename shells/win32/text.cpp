/*
 * Converts text between UTF-16 and byte encodings (UTF-8 or code page 936) with the two-pass Win32
 * pattern: one call measures the output, a second fills a buffer of that size. ToWide serves both
 * byte encodings, and GbkFromWide does the same in the other direction. Failure of any kind yields
 * an empty string.
 */
#include "shells/win32/text.h"

#include <limits>

#include "shells/win32/win.h"

namespace quvenda::win32 {
namespace {

std::wstring ToWide(unsigned code_page, std::string_view bytes) {
  // The length is passed to Windows as an int, so input longer than an int can count yields an
  // empty string rather than a truncated conversion.
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    return {};
  }
  const int in_length = static_cast<int>(bytes.size());
  // With no output buffer the call only counts the wide characters needed; zero means the bytes
  // could not be converted.
  const int length = MultiByteToWideChar(code_page, 0, bytes.data(), in_length, nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(code_page, 0, bytes.data(), in_length, wide.data(), length);
  return wide;
}

}  // namespace

std::wstring WideFromUtf8(std::string_view utf8) { return ToWide(CP_UTF8, utf8); }

std::wstring WideFromGbk(std::string_view gbk) { return ToWide(kGbkCodePage, gbk); }

std::string GbkFromWide(std::wstring_view wide) {
  if (wide.empty() || wide.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    return {};
  }
  const int in_length = static_cast<int>(wide.size());
  const int length =
      WideCharToMultiByte(kGbkCodePage, 0, wide.data(), in_length, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string gbk(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(kGbkCodePage, 0, wide.data(), in_length, gbk.data(), length, nullptr,
                      nullptr);
  return gbk;
}

}  // namespace quvenda::win32
