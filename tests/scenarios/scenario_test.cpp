/*
 * Tests the scenario language's parser, its formatter and its UTF-8 helpers, always through the
 * text a scenario file holds. Parse turns a whole file into titled scenarios of steps, plus errors
 * tagged with the file name and line. Format and Quote write a step back as a line that Parse must
 * read to the same step. Most checks go through Only, which parses a single step line wrapped in a
 * one-step scenario.
 */
#include "tests/scenarios/scenario.h"

#include <gtest/gtest.h>

#include <string>

namespace quvenda::scenario {
namespace {

using C = Control;

// Builds a two-line file: a title, then the step indented by two spaces. It records a failure and
// returns a default Step unless exactly one scenario with exactly one step comes back, so each row
// of the tables below fails on its own.
Step Only(const std::string& line) {
  const Parsed parsed = Parse("title\n  " + line + "\n", "t.scn");
  EXPECT_TRUE(parsed.errors.empty()) << line << ": "
                                     << (parsed.errors.empty() ? "" : parsed.errors[0].Describe());
  if (parsed.scenarios.size() != 1 || parsed.scenarios[0].steps.size() != 1) {
    ADD_FAILURE() << line << ": not one step";
    return {};
  }
  return parsed.scenarios[0].steps[0];
}

TEST(ScenarioParse, EachStepReadsAsWritten) {
  {
    const Step s = Only("type 1a +.B-2");
    EXPECT_EQ(s.kind, StepKind::Type);
    EXPECT_EQ(s.text, U"1a +.B-2");
  }
  {
    const Step s = Only("type \"费１\\u{E9}\"");
    EXPECT_EQ(s.text, U"费１é");
  }
  struct StrokeRow {
    const char* line;
    StepKind kind;
    Stroke stroke;
    int repeats;
  };
  // The third stroke field follows "numlock": true unless the line says "numlock off". The rows
  // fix the repeat count for each duration: 400ms gives 0, 600ms gives 4, and 2s gives 46.
  const StrokeRow strokes[] = {
      {"key Enter", StepKind::Key, {Key::Enter, 0, true}, 0},
      {"key Shift+Tab", StepKind::Key, {Key::Tab, kShift, true}, 0},
      {"key Ctrl+Shift+Enter", StepKind::Key, {Key::Enter, kCtrl | kShift, true}, 0},
      {"key Alt+Shift+Minus", StepKind::Key, {Key::Minus, kAlt | kShift, true}, 0},
      {"key KP_5 numlock on", StepKind::Key, {Key::Kp5, 0, true}, 0},
      {"key KP_2 numlock off", StepKind::Key, {Key::Kp2, 0, false}, 0},
      {"down Space", StepKind::Down, {Key::Space, 0, true}, 0},
      {"down Space 600ms", StepKind::Down, {Key::Space, 0, true}, 4},
      {"down KP_2 numlock off", StepKind::Down, {Key::Kp2, 0, false}, 0},
      {"up Space", StepKind::Up, {Key::Space, 0, true}, 0},
      {"hold Space 400ms", StepKind::Hold, {Key::Space, 0, true}, 0},
      {"hold Enter 600ms", StepKind::Hold, {Key::Enter, 0, true}, 4},
      {"hold 7 2s", StepKind::Hold, {Key::D7, 0, true}, 46},
  };
  for (const StrokeRow& row : strokes) {
    const Step s = Only(row.line);
    EXPECT_EQ(s.kind, row.kind) << row.line;
    EXPECT_EQ(s.stroke, row.stroke) << row.line;
    EXPECT_EQ(s.repeats, row.repeats) << row.line;
  }
  struct MouseRow {
    const char* line;
    StepKind kind;
    C control;
    Strip strip;
  };
  // A strip is accepted only on a field; the malformed-line test below shows a button rejecting
  // one.
  const MouseRow mice[] = {
      {"click 计算按钮", StepKind::Click, C::Calculate, Strip::Neither},
      {"click 编辑框1 strip above", StepKind::Click, C::TopUp, Strip::Upper},
      {"click 编辑框2 strip below", StepKind::Click, C::Bonus, Strip::Lower},
      {"click 标签2", StepKind::Click, C::TopUpCaption, Strip::Neither},
      {"double-click 编辑框3", StepKind::DoubleClick, C::Rate, Strip::Neither},
      {"press 清除按钮", StepKind::Press, C::Clear, Strip::Neither},
  };
  for (const MouseRow& row : mice) {
    const Step s = Only(row.line);
    EXPECT_EQ(s.kind, row.kind) << row.line;
    EXPECT_EQ(s.control, row.control) << row.line;
    EXPECT_EQ(s.strip, row.strip) << row.line;
  }
  EXPECT_EQ(Only("release").kind, StepKind::Release);
  EXPECT_EQ(Only("clipboard \"x8\"").kind, StepKind::Clipboard);
  EXPECT_EQ(Only("deactivate").kind, StepKind::Deactivate);
  EXPECT_EQ(Only("activate").kind, StepKind::Activate);
  EXPECT_EQ(Only("close sysmenu").route, CloseRoute::SystemMenu);
  EXPECT_EQ(Only("close alt-f4").route, CloseRoute::AltF4);
  {
    // The quoted pieces join into one text, and "x"*3 repeats a piece three times. That makes 6 +
    // 3 + 3 = 12 code points. The length has to be passed explicitly, because the embedded NUL
    // would otherwise end the literal.
    const Step s = Only("paste \"12\\0 34\" \"x\"*3 \"\\\"\\\\\\t\"");
    EXPECT_EQ(s.kind, StepKind::Paste);
    EXPECT_EQ(s.text, std::u32string(U"12\0 34xxx\"\\\t", 12));
  }
  {
    // An empty quoted text is a valid expectation: the result field must be empty.
    const Step s = Only("expect 编辑框1 \"100\" 编辑框4 \"\"");
    ASSERT_EQ(s.texts.size(), 2u);
    EXPECT_EQ(s.texts[0], std::make_pair(C::TopUp, std::u32string(U"100")));
    EXPECT_EQ(s.texts[1], std::make_pair(C::Result, std::u32string()));
  }
  EXPECT_EQ(Only("expect focus 计算按钮").focus, C::Calculate);
  EXPECT_EQ(Only("expect focus none").focus, std::nullopt);
  {
    const Step s = Only("expect caret 编辑框3 2");
    EXPECT_EQ(s.control, C::Rate);
    EXPECT_EQ(s.number, 2);
  }
  EXPECT_EQ(Only("expect exit -1").number, -1);
}

TEST(ScenarioParse, MalformedLinesAreReportedWithFileAndLine) {
  struct Row {
    const char* line;
    const char* message_part;
  };
  const Row rows[] = {
      {"jump 3", "unknown step jump"},
      {"key Hyper+A", "unknown modifier Hyper"},
      {"key Return", "unknown key Return"},
      {"key KP_5 numlock maybe", "numlock is on or off"},
      {"key Enter twice", "only `numlock on|off`"},
      {"click 编辑框9", "unknown control 编辑框9"},
      {"click 计算按钮 strip above", "only a field has a strip"},
      {"click 编辑框1 strip left", "above or below"},
      {"down Space soon", "a duration"},
      {"hold Space long", "a duration"},
      {"paste 12", "a quoted text is wanted"},
      {"paste \"12", "not closed"},
      {"paste \"a\\q\"", "unknown escape \\q"},
      {"paste \"a\\u{110000}\"", "hex digits"},
      {"paste \"a\"*0", "*N wants a count"},
      {"paste \"a\"b", "runs into"},
      {"close window", "close by esc"},
      {"expect 编辑框1 100", "a quoted text is wanted"},
      {"expect 计算按钮 \"1\"", "only a field has a text"},
      {"expect caret 编辑框1", "expect caret FIELD POSITION"},
      {"expect exit zero", "expect exit CODE"},
      {"release now", "more than the step takes"},
  };
  for (const Row& row : rows) {
    const Parsed parsed = Parse(std::string("first\n  type 1\n\nsecond\n  ") + row.line + "\n",
                                "dir/x.scn");
    ASSERT_EQ(parsed.errors.size(), 1u) << row.line;
    // rfind with position 0 checks that the description starts with the file and line prefix.
    EXPECT_EQ(parsed.errors[0].Describe().rfind("dir/x.scn:5: ", 0), 0u)
        << row.line << " → " << parsed.errors[0].Describe();
    EXPECT_NE(parsed.errors[0].message.find(row.message_part), std::string::npos)
        << row.line << " → " << parsed.errors[0].message;
    // The scenario with the broken step is dropped; the other one stays.
    ASSERT_EQ(parsed.scenarios.size(), 1u) << row.line;
    EXPECT_EQ(parsed.scenarios[0].title, "first");
  }
  const Parsed orphan = Parse("  key Enter\n", "y.scn");
  ASSERT_EQ(orphan.errors.size(), 1u);
  EXPECT_EQ(orphan.errors[0].Describe(), "y.scn:1: a step before the first title line");
}

TEST(ScenarioParse, TitlesCommentsAndBlankLinesShapeTheBlocks) {
  // CRLF endings are accepted, and so are comments both at the margin and among the steps. A blank
  // line does not end a block; only the next unindented title does. The last line has no newline
  // at all.
  const Parsed parsed = Parse(
      "# a comment\r\n"
      "Full pass\r\n"
      "  type 100\r\n"
      "  # a comment among the steps\n"
      "\n"
      "  key Enter\n"
      "Next one\n"
      "  expect exit 0",
      "f.scn");
  ASSERT_TRUE(parsed.errors.empty());
  ASSERT_EQ(parsed.scenarios.size(), 2u);
  EXPECT_EQ(parsed.scenarios[0].title, "Full pass");
  EXPECT_EQ(parsed.scenarios[0].line, 2);
  ASSERT_EQ(parsed.scenarios[0].steps.size(), 2u);
  EXPECT_EQ(parsed.scenarios[0].steps[1].line, 6);
  EXPECT_EQ(parsed.scenarios[1].steps.size(), 1u);
}

// What a runner prints (traces, generated sequences) reads back as the same step.
TEST(ScenarioFormat, EveryStepReadsBackAsItself) {
  const char* lines[] = {
      "type \"1a +.B-2\"",
      "type \"费\\u{0}１\\u{7F}\"",
      "key Ctrl+Shift+Alt+KP_Enter",
      "key KP_2 numlock off",
      "down Space",
      "hold Enter 1200ms",
      "hold KP_3 700ms numlock off",
      "click 编辑框2 strip below",
      "down Space 900ms",
      "down KP_1 numlock off",
      "clipboard \"\\0\"",
      "double-click 编辑框4",
      "press 计算按钮",
      "release",
      "paste \"100\" \"x\"*40000 \"y\\\"\\\\\\n\"",
      "close button",
      "expect 编辑框1 \"\" 编辑框3 \"0\"*9",
      "expect focus none",
      "expect caret 编辑框3 3",
      "expect exit 0",
  };
  for (const char* line : lines) {
    const Step first = Only(line);
    const std::string written = Format(first);
    const Step again = Only(written);
    // Formatting the reparsed step must give the same text again, so Format reaches a fixed point
    // after one pass.
    EXPECT_EQ(Format(again), written) << line;
    EXPECT_EQ(again.kind, first.kind) << line;
    EXPECT_EQ(again.text, first.text) << line;
    EXPECT_EQ(again.stroke, first.stroke) << line;
    EXPECT_EQ(again.repeats, first.repeats) << line;
    EXPECT_EQ(again.texts, first.texts) << line;
  }
  // Quote writes a run of 10 equal characters as a repeated piece, "0"*10.
  EXPECT_EQ(Quote(U"ab" + std::u32string(10, U'0') + U"c"), "\"ab\" \"0\"*10 \"c\"");
  // A NUL is written as \0 even when a digit follows it. The round trip above shows that "\0"
  // followed by "2" reads back as two characters.
  EXPECT_EQ(Quote(std::u32string(U"1\0" U"2", 3)), "\"1\\02\"");
}

TEST(ScenarioText, Utf8BothWaysAndBadBytesBecomeReplacementCharacters) {
  EXPECT_EQ(FromUtf8("a费𝟙"), U"a费𝟙");
  EXPECT_EQ(ToUtf8(U"a费𝟙"), "a费𝟙");
  // Each byte that cannot start or continue a valid sequence becomes its own U+FFFD, and decoding
  // carries on with the next byte.
  EXPECT_EQ(FromUtf8("\xB7\xD1x"), U"\uFFFD\uFFFDx");  // GBK bytes are no UTF-8
  EXPECT_EQ(FromUtf8("\xC0\x80"), U"\uFFFD\uFFFD");  // overlong
  // An encoded surrogate is rejected byte by byte, giving three replacement characters, not one.
  EXPECT_EQ(FromUtf8("\xED\xA0\x80"), U"\uFFFD\uFFFD\uFFFD");  // a surrogate
}

}  // namespace
}  // namespace quvenda::scenario
