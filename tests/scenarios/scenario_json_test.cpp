// The reader's JSON, which the page's runner takes instead of reading the
// files itself: every member of a step, texts escaped so that any character
// (a NUL, a lone surrogate, one beyond the BMP) arrives as read, errors with
// their lines, and the format's words.

#include <gtest/gtest.h>

#include <string>

#include "tests/scenarios/scenario.h"

namespace quvenda::scenario {
namespace {

std::string OneStep(const std::string& line) {
  const std::string json = ToJson(Parse("title\n  " + line + "\n", "t.scn"));
  const std::string head = R"({"scenarios":[{"title":"title","file":"t.scn","line":1,"steps":[)";
  const std::string tail = R"(]}],"errors":[]})";
  // rfind with position 0 returns 0 only when the JSON begins with head, so this is a starts-with
  // test.
  EXPECT_EQ(json.rfind(head, 0), 0u) << json;
  EXPECT_GE(json.size(), head.size() + tail.size()) << json;
  EXPECT_EQ(json.substr(json.size() - tail.size()), tail) << json;
  return json.substr(head.size(), json.size() - head.size() - tail.size());
}

// Every row pairs a written line with its whole step JSON, so a new Step member or a renamed one
// fails all rows.
TEST(ScenarioJson, EveryMemberOfAStep) {
  struct Row {
    const char* line;
    const char* json;
  };
  const Row rows[] = {
      {"type 1a",
       R"({"kind":"type","line":2,"text":"1a","stroke":null,"repeats":0,"holdMs":0,"control":"\u7f16\u8f91\u68461","strip":"neither","route":"esc","texts":[],"focus":null,"number":0,"format":"type \"1a\""})"},
      {"hold Ctrl+Shift+KP_2 600ms numlock off",
       R"({"kind":"hold","line":2,"text":"","stroke":{"key":"KP_2","modifiers":3,"numlock":false},"repeats":4,"holdMs":600,"control":"\u7f16\u8f91\u68461","strip":"neither","route":"esc","texts":[],"focus":null,"number":0,"format":"hold Ctrl+Shift+KP_2 600ms numlock off"})"},
      {"double-click 编辑框3 strip below",
       R"({"kind":"doubleClick","line":2,"text":"","stroke":null,"repeats":0,"holdMs":0,"control":"\u7f16\u8f91\u68463","strip":"lower","route":"esc","texts":[],"focus":null,"number":0,"format":"double-click \u7f16\u8f91\u68463 strip below"})"},
      {"close sysmenu",
       R"({"kind":"close","line":2,"text":"","stroke":null,"repeats":0,"holdMs":0,"control":"\u7f16\u8f91\u68461","strip":"neither","route":"sysmenu","texts":[],"focus":null,"number":0,"format":"close sysmenu"})"},
      {"expect 编辑框2 \"\" 编辑框4 \"5\"",
       R"({"kind":"expectTexts","line":2,"text":"","stroke":null,"repeats":0,"holdMs":0,"control":"\u7f16\u8f91\u68461","strip":"neither","route":"esc","texts":[["\u7f16\u8f91\u68462",""],["\u7f16\u8f91\u68464","5"]],"focus":null,"number":0,"format":"expect \u7f16\u8f91\u68462 \"\" \u7f16\u8f91\u68464 \"5\""})"},
      {"expect focus 计算按钮",
       R"({"kind":"expectFocus","line":2,"text":"","stroke":null,"repeats":0,"holdMs":0,"control":"\u7f16\u8f91\u68461","strip":"neither","route":"esc","texts":[],"focus":"\u8ba1\u7b97\u6309\u94ae","number":0,"format":"expect focus \u8ba1\u7b97\u6309\u94ae"})"},
      {"expect exit -1",
       R"({"kind":"expectExit","line":2,"text":"","stroke":null,"repeats":0,"holdMs":0,"control":"\u7f16\u8f91\u68461","strip":"neither","route":"esc","texts":[],"focus":null,"number":-1,"format":"expect exit -1"})"},
  };
  // Streaming row.line names the failing row in the message.
  for (const Row& row : rows) EXPECT_EQ(OneStep(row.line), row.json) << row.line;
}

// Each text is pasted, and only its "text" member is matched. The trailing comma stops a longer
// string from matching too. A character beyond the BMP arrives as its surrogate pair, a lone
// surrogate stays as written, and "~ "*3 arrives expanded.
TEST(ScenarioJson, TextsArriveAsRead) {
  struct Row {
    const char* written;
    const char* json;  // the "text" member
  };
  const Row rows[] = {
      {R"("a\"b\\c")", R"("a\"b\\c")"},
      {R"("\0\t\n\r\u{7F}")", R"("\u0000\u0009\u000a\u000d\u007f")"},
      {R"("费\u{1F600}")", R"("\u8d39\ud83d\ude00")"},
      {R"("\u{D800}x")", R"("\ud800x")"},
      {R"("~ "*3)", R"("~ ~ ~ ")"},
  };
  for (const Row& row : rows) {
    const std::string step = OneStep(std::string("paste ") + row.written);
    const std::string member = std::string(R"("text":)") + row.json + ",";
    EXPECT_NE(step.find(member), std::string::npos) << row.written << " → " << step;
  }
}

TEST(ScenarioJson, ErrorsAndDroppedScenarios) {
  const std::string json =
      ToJson(Parse("first\n  type 1\nsecond\n  key Return\n# \"quoted\"\n", "dir/x.scn"));
  EXPECT_EQ(json,
            R"({"scenarios":[{"title":"first","file":"dir/x.scn","line":1,"steps":[)"
            R"({"kind":"type","line":2,"text":"1","stroke":null,"repeats":0,"holdMs":0,"control":"\u7f16\u8f91\u68461","strip":"neither","route":"esc","texts":[],"focus":null,"number":0,"format":"type \"1\""}]}],)"
            R"("errors":[{"file":"dir/x.scn","line":4,"message":"unknown key Return"}]})");
}

// Only the start (controls in table order, fields, the first keys) and the end (keypad keys,
// modifier bits, expectation kinds) are compared. This leaves the full key list unspelled.
TEST(ScenarioJson, TheFormatsWords) {
  const std::string json = VocabularyJson();
  const std::string expected_start =
      R"({"controls":["\u7f16\u8f91\u68461","\u7f16\u8f91\u68462","\u7f16\u8f91\u68463","\u8ba1\u7b97\u6309\u94ae","\u6807\u7b7e2","\u6807\u7b7e3","\u6807\u7b7e4","\u6807\u7b7e5","\u7f16\u8f91\u68464","\u6e05\u9664\u6309\u94ae","\u6807\u7b7e1"],)"
      R"("fields":["\u7f16\u8f91\u68461","\u7f16\u8f91\u68462","\u7f16\u8f91\u68463","\u7f16\u8f91\u68464"],"keys":["Enter","KP_Enter","Down",)";
  EXPECT_EQ(json.rfind(expected_start, 0), 0u) << json;
  const std::string expected_end =
      R"("keypad":["KP_Enter","KP_0","KP_1","KP_2","KP_3","KP_4","KP_5","KP_6","KP_7","KP_8","KP_9","KP_Minus","KP_Point","KP_Slash","KP_Star","KP_Plus"],)"
      R"("modifiers":{"ctrl":1,"shift":2,"alt":4},"expectations":["expectTexts","expectFocus","expectCaret","expectExit"]})";
  // ASSERT ends the test here, so substr never gets a length beyond the string.
  ASSERT_GE(json.size(), expected_end.size());
  EXPECT_EQ(json.substr(json.size() - expected_end.size()), expected_end) << json;
}

}  // namespace
}  // namespace quvenda::scenario
