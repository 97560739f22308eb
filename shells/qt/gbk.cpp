#include "shells/qt/gbk.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include <QSysInfo>

#include "shells/qt/qt_compat.h"

namespace quvenda {
namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1));

// QString's UTF-16 in the machine's own byte order.
const char* const kUtf16 = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "UTF-16LE" : "UTF-16BE";

// CP936 is the Windows code page (it adds the euro sign at 0x80); some C
// libraries know only the name GBK.
iconv_t OpenGbk(bool to_gbk) {
  for (const char* name : {"CP936", "GBK"}) {
    iconv_t cd = to_gbk ? iconv_open(name, kUtf16) : iconv_open(kUtf16, name);
    if (cd != kNoConverter) return cd;
  }
  throw std::runtime_error("the C library's iconv has no GBK conversion");
}

bool IsAscii(const char16_t* s, TextSize n) {
  for (TextSize i = 0; i < n; ++i)
    if (s[i] >= 0x80) return false;
  return true;
}

}  // namespace

GbkCodec::GbkCodec() : to_gbk_(OpenGbk(true)), from_gbk_(kNoConverter) {
  try {
    from_gbk_ = OpenGbk(false);
  } catch (...) {
    iconv_close(to_gbk_);
    throw;
  }
}

GbkCodec::~GbkCodec() {
  iconv_close(to_gbk_);
  iconv_close(from_gbk_);
}

std::string GbkCodec::Encode(const QString& text) {
  const auto* units = reinterpret_cast<const char16_t*>(text.utf16());
  const TextSize count = text.size();
  std::string out;
  if (IsAscii(units, count)) {  // digits and letters: the common case
    out.resize(static_cast<std::size_t>(count));
    for (TextSize i = 0; i < count; ++i)
      out[static_cast<std::size_t>(i)] = static_cast<char>(units[i]);
    return out;
  }
  iconv(to_gbk_, nullptr, nullptr, nullptr, nullptr);
  // Every UTF-16 unit (two bytes) gives at most two GBK bytes.
  out.resize(static_cast<std::size_t>(count) * 2);
  char* in = const_cast<char*>(reinterpret_cast<const char*>(units));
  std::size_t in_left = static_cast<std::size_t>(count) * 2;
  char* dst = out.data();
  std::size_t dst_left = out.size();
  while (in_left > 0) {
    if (iconv(to_gbk_, &in, &in_left, &dst, &dst_left) != static_cast<std::size_t>(-1)) break;
    if (errno != EILSEQ && errno != EINVAL) break;
    // Not representable: one '?' for the character, a surrogate pair included.
    char16_t unit;
    std::memcpy(&unit, in, sizeof unit);
    std::size_t skip = (unit >= 0xD800 && unit < 0xDC00 && in_left >= 4) ? 4 : 2;
    in += skip;
    in_left -= skip;
    *dst++ = '?';
    --dst_left;
  }
  out.resize(out.size() - dst_left);
  return out;
}

QString GbkCodec::Decode(std::string_view gbk) {
  bool ascii = true;
  for (char c : gbk)
    if (static_cast<unsigned char>(c) >= 0x80) ascii = false;
  if (ascii) return QString::fromLatin1(gbk.data(), static_cast<TextSize>(gbk.size()));

  iconv(from_gbk_, nullptr, nullptr, nullptr, nullptr);
  // One byte gives at most one UTF-16 unit.
  std::u16string out(gbk.size(), u'\0');
  char* in = const_cast<char*>(gbk.data());
  std::size_t in_left = gbk.size();
  char* dst = reinterpret_cast<char*>(out.data());
  std::size_t dst_left = out.size() * 2;
  while (in_left > 0) {
    if (iconv(from_gbk_, &in, &in_left, &dst, &dst_left) != static_cast<std::size_t>(-1)) break;
    if (errno != EILSEQ && errno != EINVAL) break;
    ++in;
    --in_left;
    const char16_t replacement = u'\uFFFD';
    std::memcpy(dst, &replacement, sizeof replacement);
    dst += sizeof replacement;
    dst_left -= sizeof replacement;
  }
  out.resize(out.size() - dst_left / 2);
  return QString::fromUtf16(out.data(), static_cast<TextSize>(out.size()));
}

}  // namespace quvenda
