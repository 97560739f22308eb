#include <gtest/gtest.h>

#include <QAccessible>
#include <QString>

#include "harness.h"
#include "shells/qt/text_spans.h"
#include "shells/qt/widgets.h"

namespace quvenda {
namespace {

using test::WindowTest;

// Pieces of one-line texts: the piece at, before and after each offset.
TEST(TextSpans, PiecesAtBeforeAndAfterEveryKindOfOffset) {
  struct Row {
    const char* text;
    int offset;
    TextUnit unit;
    TextSpan at, before, after;
  };
  using U = TextUnit;
  const Row rows[] = {
      // The end of the text: no character there, but the last word and the line.
      {"100", 3, U::Character, {3, 3}, {2, 3}, {3, 3}},
      {"100", 3, U::Word, {0, 3}, {0, 0}, {3, 3}},
      {"100", 3, U::Line, {0, 3}, {0, 0}, {3, 3}},
      {"100", 0, U::Character, {0, 1}, {0, 0}, {1, 2}},
      {"0.6", 1, U::Word, {0, 3}, {0, 0}, {3, 3}},
      {"-12", 2, U::Character, {2, 3}, {1, 2}, {3, 3}},
      // A word runs to the next word's start; blanks in front are a piece.
      {"ab  cd", 2, U::Word, {0, 4}, {0, 0}, {4, 6}},
      {"ab  cd", 4, U::Word, {4, 6}, {0, 4}, {6, 6}},
      {"ab  cd", 6, U::Word, {4, 6}, {0, 4}, {6, 6}},
      {" 7", 0, U::Word, {0, 1}, {0, 0}, {1, 2}},
      {" 7", 2, U::Word, {1, 2}, {0, 1}, {2, 2}},
      {"a b ", 4, U::Word, {2, 4}, {0, 2}, {4, 4}},
      // The empty text, and offsets outside the text.
      {"", 0, U::Word, {0, 0}, {0, 0}, {0, 0}},
      {"", 0, U::Character, {0, 0}, {0, 0}, {0, 0}},
      {"12", 7, U::Word, {2, 2}, {0, 2}, {2, 2}},
      {"12", -3, U::Character, {0, 0}, {0, 0}, {0, 1}},
  };
  for (const Row& row : rows) {
    const QString text = QString::fromUtf8(row.text);
    EXPECT_EQ(SpanAt(text, row.offset, row.unit), row.at) << row.text << " @" << row.offset;
    EXPECT_EQ(SpanBefore(text, row.offset, row.unit), row.before) << row.text << " @" << row.offset;
    EXPECT_EQ(SpanAfter(text, row.offset, row.unit), row.after) << row.text << " @" << row.offset;
  }
}

TEST(TextSpans, ASurrogatePairIsOneCharacter) {
  const QString text = QString::fromUtf8("1😀2");  // 1, a pair, 2: four UTF-16 units
  EXPECT_EQ(SpanAt(text, 1, TextUnit::Character), (TextSpan{1, 3}));
  EXPECT_EQ(SpanAt(text, 2, TextUnit::Character), (TextSpan{1, 3}));
  EXPECT_EQ(SpanAfter(text, 0, TextUnit::Character), (TextSpan{1, 3}));
  EXPECT_EQ(SpanBefore(text, 3, TextUnit::Character), (TextSpan{1, 3}));
}

// The program's own interfaces, in process: what the bridges pass on.
TEST_F(WindowTest, FieldsAnswerTextQueriesAndFilterEditableText) {
  QAccessibleInterface* field = QAccessible::queryAccessibleInterface(&FieldOf(Control::TopUp));
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->role(), QAccessible::EditableText);
  EXPECT_EQ(field->text(QAccessible::Name), QStringLiteral("充值金额"));
  ASSERT_NE(field->textInterface(), nullptr);
  ASSERT_NE(field->editableTextInterface(), nullptr);
  Type("100");
  int start = -1, end = -1;
  // The word at the end of the text: Qt 6.4's own interface never returns.
  EXPECT_EQ(field->textInterface()->textAtOffset(3, QAccessible::WordBoundary, &start, &end),
            QStringLiteral("100"));
  EXPECT_EQ(std::make_pair(start, end), std::make_pair(0, 3));
  // A line is one sentence and one paragraph; AT-SPI reaches the paragraph
  // only through a query Qt's bridges do not serve, so it is checked here.
  for (const auto boundary : {QAccessible::SentenceBoundary, QAccessible::ParagraphBoundary,
                              QAccessible::LineBoundary, QAccessible::NoBoundary}) {
    for (const int offset : {0, 2, 3}) {
      start = end = -1;
      EXPECT_EQ(field->textInterface()->textAtOffset(offset, boundary, &start, &end),
                QStringLiteral("100"))
          << boundary << " @" << offset;
      EXPECT_EQ(std::make_pair(start, end), std::make_pair(0, 3)) << boundary << " @" << offset;
      EXPECT_TRUE(field->textInterface()->textAfterOffset(offset, boundary, &start, &end).isEmpty());
      EXPECT_TRUE(field->textInterface()->textBeforeOffset(offset, boundary, &start, &end).isEmpty());
    }
  }
  field->textInterface()->attributes(1, &start, &end);
  EXPECT_EQ(std::make_pair(start, end), std::make_pair(0, 3));
  EXPECT_EQ(field->textInterface()->cursorPosition(), 3);

  const int changes = test::CountSeen(Control::TopUp, Event::ContentChanged);
  field->editableTextInterface()->replaceText(0, 3, QStringLiteral("12a3"));
  EXPECT_EQ(Text(Control::TopUp), "123");
  EXPECT_GT(test::CountSeen(Control::TopUp, Event::ContentChanged), changes);
  field->editableTextInterface()->insertText(0, QStringLiteral("x"));  // refused: nothing changes
  EXPECT_EQ(Text(Control::TopUp), "123");
  field->editableTextInterface()->deleteText(0, 1);
  EXPECT_EQ(Text(Control::TopUp), "23");

  QAccessibleInterface* result = QAccessible::queryAccessibleInterface(&FieldOf(Control::Result));
  result->editableTextInterface()->replaceText(0, 0, QStringLiteral("12a3"));
  EXPECT_EQ(Text(Control::Result), "12a3");  // the result field takes anything typed
}

TEST_F(WindowTest, CaptionsLabelTheirFieldsAndTheWindowIsAFrame) {
  QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&Window());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->role(), QAccessible::Window);
  EXPECT_EQ(window->text(QAccessible::Name), QStringLiteral("Quvenda1.01"));
  for (const ControlSettings& row : kControls) {
    if (row.kind != ControlKind::Label) continue;
    QAccessibleInterface* label = QAccessible::queryAccessibleInterface(Window().Widget(row.control));
    EXPECT_EQ(label->role(), QAccessible::StaticText) << row.role;
    EXPECT_EQ(label->text(QAccessible::Name), FromUtf8(row.text));
    const auto labelled = label->relations(QAccessible::Labelled);
    if (!row.caption_of) {
      EXPECT_TRUE(labelled.isEmpty()) << row.role;
      continue;
    }
    QAccessibleInterface* field = QAccessible::queryAccessibleInterface(Window().Widget(*row.caption_of));
    ASSERT_EQ(labelled.size(), 1) << row.role;
    EXPECT_EQ(labelled.front().first, field) << row.role;
    const auto labels = field->relations(QAccessible::Label);
    ASSERT_EQ(labels.size(), 1) << row.role;
    EXPECT_EQ(labels.front().first, label) << row.role;
  }
}

TEST_F(WindowTest, TheWindowHasItsIcon) {
  EXPECT_FALSE(Window().windowIcon().isNull());
  EXPECT_FALSE(Window().windowIcon().availableSizes().isEmpty());
}

}  // namespace
}  // namespace quvenda
