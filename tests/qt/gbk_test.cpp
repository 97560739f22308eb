#include <gtest/gtest.h>

#include <string>

#include "shells/qt/gbk.h"

namespace quvenda {
namespace {

TEST(GbkCodec, ConvertsCaptionsAndDigitsBothWays) {
  GbkCodec codec;
  struct Row {
    const char* utf8;
    std::string gbk;
  };
  const Row rows[] = {
      {"", ""},
      {"0.8333333333333", "0.8333333333333"},
      {"费率", "\xB7\xD1\xC2\xCA"},
      {"充值金额", "\xB3\xE4\xD6\xB5\xBD\xF0\xB6\xEE"},
      {"１２", "\xA3\xB1\xA3\xB2"},  // full-width digits stay double-byte
      {"12.50元", "12.50\xD4\xAA"},
      {"\u3000", "\xA1\xA1"},  // ideographic space
  };
  for (const Row& row : rows) {
    const QString text = QString::fromUtf8(row.utf8);
    EXPECT_EQ(codec.Encode(text), row.gbk) << row.utf8;
    EXPECT_EQ(codec.Decode(row.gbk), text) << row.utf8;
  }
}

TEST(GbkCodec, CharactersOutsideGbkReadAsQuestionMarks) {
  GbkCodec codec;
  EXPECT_EQ(codec.Encode(QString::fromUtf8("1😀2")), "1?2");  // a surrogate pair: one mark
  EXPECT_EQ(codec.Encode(QString::fromUtf8("한1")), "?1");  // Hangul is not in GBK
}

TEST(GbkCodec, BytesThatAreNotGbkDecodeAsReplacementCharacters) {
  GbkCodec codec;
  // A lead byte at the very end, and a lead byte followed by a byte no pair
  // has: each bad byte shows as one U+FFFD, and what follows still reads.
  EXPECT_EQ(codec.Decode("12\xB7"), QString::fromUtf8("12\uFFFD"));
  EXPECT_EQ(codec.Decode("\xFF" "5"), QString::fromUtf8("\uFFFD" "5"));
}

}  // namespace
}  // namespace quvenda
