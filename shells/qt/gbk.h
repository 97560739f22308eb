#pragma once
// Field texts cross into the core as code page 936 (GBK) bytes. Qt may be
// built without ICU, so the conversion goes through the C library's iconv
// rather than QStringConverter.

#include <iconv.h>

#include <QString>
#include <string>
#include <string_view>

namespace quvenda {

class GbkCodec {
 public:
  GbkCodec();  // throws std::runtime_error when the C library has no GBK
  ~GbkCodec();
  GbkCodec(const GbkCodec&) = delete;
  GbkCodec& operator=(const GbkCodec&) = delete;

  // A character that GBK cannot represent (an emoji, most of Unicode outside
  // the Chinese and Western sets) becomes "?", as a Windows "best fit"
  // conversion without a better match would make it.
  std::string Encode(const QString& text);

  // A byte sequence that is not GBK (a lone lead byte, an unassigned pair)
  // shows as U+FFFD for its first byte; the rest is read on from the next one.
  QString Decode(std::string_view gbk);

 private:
  iconv_t to_gbk_;
  iconv_t from_gbk_;
};

}  // namespace quvenda
