// The two halves of scripts/differential that need the scenario format:
//
//   quvenda_differential generate N SEED [FIRST] > sequences.scn
//     N random step sequences (from number FIRST on), the same for the same
//     SEED anywhere.
//   quvenda_differential compare SEQUENCES LINUX_TRACE WINDOWS_TRACE OUT_DIR
//     Compares the fields and the focus after every step; for each sequence
//     where they part, prints both states and writes OUT_DIR/<title>.scn, a
//     scenario up to the first difference that expects what the Windows
//     program showed (the reference). Ends with "N passed, M failed".

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/scenarios/scenario.h"

namespace {

namespace sc = quvenda::scenario;
using quvenda::Control;

// A small generator of our own, so that a seed gives the same sequences
// with any standard library.
class Random {
 public:
  // Nearby seeds must not give overlapping streams: the seed is mixed first.
  explicit Random(std::uint64_t seed) : state_(seed) { state_ = Next(); }
  std::uint64_t Next() {
    state_ += std::uint64_t{0x9E3779B97F4A7C15};
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
  int Between(int low, int high) { return low + Below(high - low + 1); }
  const char* Pick(std::initializer_list<const char*> items) {
    return items.begin()[Below(static_cast<int>(items.size()))];
  }

 private:
  std::uint64_t state_;
};

std::string Digits(Random& random) {
  std::string text;
  const int length = random.Between(1, 6);
  for (int i = 0; i < length; ++i) text += static_cast<char>('0' + random.Below(10));
  return text;
}

// One step, weighted towards the work flow: digits, Enter through the
// fields, calculate; with odd pastes, long holds, clicks and Tab rounds.

std::vector<std::string> RandomSteps(Random& random) {
  const int roll = random.Below(100);
  if (roll < 28) {
    std::string text = Digits(random);
    const int odd = random.Below(10);
    if (odd == 0) text.insert(static_cast<std::size_t>(random.Below(static_cast<int>(text.size()) + 1)), ".");
    if (odd == 1) text.insert(0, "-");
    if (odd == 2) text += random.Pick({"a", " ", "+", "e", "."});
    return {"type \"" + text + "\""};
  }
  if (roll < 46) return {random.Pick({"key Enter", "key Enter", "key Enter", "key Down", "key KP_Enter",
                                      "key Shift+Enter", "key KP_2 numlock off"})};
  if (roll < 56) return {random.Pick({"key Tab", "key Tab", "key Shift+Tab", "key Ctrl+Tab"})};
  if (roll < 66) {
    return {std::string(random.Pick({"click ", "click ", "click ", "double-click "})) +
            // Not 编辑框4: where a click puts its caret hangs on the font's
            // glyph widths, which differ between the systems.
            random.Pick({"编辑框1", "编辑框2", "编辑框3", "计算按钮", "清除按钮", "标签2", "标签1",
                         "编辑框2 strip above", "编辑框3 strip below"})};
  }
  if (roll < 71) return {random.Pick({"key Space", "key Space", "key Enter"})};
  if (roll < 79) {
    if (random.Below(8) == 0) return {"paste \"12\\0 34\""};
    return {std::string("paste ") +
            random.Pick({"\"费率\"", "\"１２\"", "\"1\"*3000", "\"0.5\" \"0\"*2000",
                         "\"abc\"", "\" 7\"", "\"1e999\"", "\"2d2\"", "\"-0\"", "\"12abc\"", "\"0.50\"", "\"12\\t34\"", "\"7\\r\\n8\"",
                         "\"1.23456789012345\"", "\"\\t5\"", "\"5\\n6\"", "\"\\u{1F600}\""})};
  }
  if (roll < 84) {
    return {random.Pick({"key Home", "key End", "key Backspace", "key Delete", "key Left", "key Up", "key Shift+Down",
                         "key Alt+5", "key KP_5", "key KP_Point", "key KP_Minus"})};
  }
  if (roll < 89) {
    return {random.Pick({"hold Enter 600ms", "hold Enter 1200ms", "hold 7 700ms", "hold Backspace 800ms",
                         "hold Tab 700ms", "hold Down 600ms",
                         "hold Space 900ms", "hold Space 300ms"})};
  }
  if (roll < 92) return {"deactivate", "activate"};
  if (roll < 96) return {std::string("type ") + random.Pick({"\"费\"", "\"１\"", "\"é\"", "\"a\""})};
  return {"key Shift+Esc"};
}

std::string Generate(int count, std::uint64_t seed, int first) {
  std::string out = "# scripts/differential, seed " + std::to_string(seed) + "\n";
  for (int i = first; i < first + count; ++i) {
    Random random(seed * std::uint64_t{1000003} + static_cast<std::uint64_t>(i));
    out += "\nsequence " + std::to_string(seed) + "-" + std::to_string(i + 1) + "\n";
    const int length = random.Between(4, 20);
    for (int n = 0; n < length; ++n) {
      for (const std::string& step : RandomSteps(random)) out += "  " + step + "\n";
    }
    if (random.Below(8) == 0) {
      out += std::string("  close ") + random.Pick({"esc", "alt-f4", "button", "sysmenu"}) + "\n";
    }
  }
  return out;
}

struct Point {
  std::string step;
  std::string state;
};

// scenario title -> the step and state lines after every step.
std::map<std::string, std::vector<Point>> ReadTrace(const std::string& path) {
  std::map<std::string, std::vector<Point>> traces;
  std::ifstream in(path, std::ios::binary);
  std::string line, title;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("scenario ", 0) == 0) {
      title = line.substr(9);
      traces[title];
    } else if (line.rfind("step ", 0) == 0 && !title.empty()) {
      traces[title].push_back({line.substr(line.find(": ") + 2), ""});
    } else if (line.rfind("state ", 0) == 0 && !title.empty() && !traces[title].empty()) {
      traces[title].back().state = line.substr(6);
    }
  }
  return traces;
}

// A state line as expectations: "编辑框1 "…" … focus X" or "exit N".
std::vector<std::string> Expectations(const std::string& state) {
  if (state.rfind("exit ", 0) == 0) return {"expect " + state};
  const auto focus = state.rfind(" focus ");
  if (focus == std::string::npos) return {"# no state was read"};
  return {"expect " + state.substr(0, focus), "expect" + state.substr(focus)};
}

int Compare(const std::string& sequences, const std::string& linux_path,
            const std::string& windows_path, const std::string& out_dir) {
  std::ifstream in(sequences, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const sc::Parsed parsed = sc::Parse(text.str(), sequences);
  for (const sc::ParseError& error : parsed.errors) std::printf("%s\n", error.Describe().c_str());
  auto linux_trace = ReadTrace(linux_path);
  auto windows_trace = ReadTrace(windows_path);
  int passed = 0, failed = 0;
  for (const sc::Scenario& scenario : parsed.scenarios) {
    const auto& l = linux_trace[scenario.title];
    const auto& w = windows_trace[scenario.title];
    std::size_t steps = 0;
    for (const sc::Step& step : scenario.steps) steps += step.IsExpectation() ? 0u : 1u;
    std::size_t i = 0;
    while (i < l.size() && i < w.size() && l[i].step == w[i].step && l[i].state == w[i].state) ++i;
    const bool complete = i == l.size() && i == w.size() &&
                          (i == steps || (i > 0 && w[i - 1].state.rfind("exit ", 0) == 0));
    if (complete && i > 0) {
      ++passed;
      continue;
    }
    ++failed;
    std::printf("\nDIVERGENCE in %s (%s), after step %zu of %zu\n", scenario.title.c_str(),
                sequences.c_str(), i + 1, steps);
    std::string file = "# " + scenario.title + ": the Linux and the Windows program part here.\n";
    file += "# Expected: what the Windows program showed. Linux showed:\n";
    file += "#   " + (i < l.size() ? l[i].state : std::string("(nothing)")) + "\n\n";
    file += scenario.title + "\n";
    for (std::size_t k = 0; k <= i && k < w.size(); ++k) {
      std::printf("  %s\n", w[k].step.c_str());
      file += "  " + w[k].step + "\n";
      if (k == i) {
        std::printf("    windows: %s\n    linux:   %s\n", w[k].state.c_str(),
                    k < l.size() ? l[k].state.c_str() : "(no state)");
      }
      for (const std::string& expect : Expectations(w[k].state)) file += "  " + expect + "\n";
    }
    if (i >= w.size()) {
      std::printf("  (the Windows trace ends after %zu steps, the Linux one after %zu)\n", w.size(), l.size());
    }
    std::ofstream out(out_dir + "/" + scenario.title + ".scn", std::ios::binary);
    out << file;
  }
  std::printf("%d passed, %d failed\n", passed, failed);
  return failed == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "generate" && (argc == 4 || argc == 5)) {
    const int first = argc == 5 ? std::stoi(argv[4]) : 0;
    std::fputs(Generate(std::stoi(argv[2]), std::stoull(argv[3]), first).c_str(), stdout);
    return 0;
  }
  if (command == "compare" && argc == 6) return Compare(argv[2], argv[3], argv[4], argv[5]);
  std::fprintf(stderr,
               "usage: quvenda_differential generate N SEED [FIRST]\n"
               "       quvenda_differential compare SEQUENCES LINUX_TRACE WINDOWS_TRACE OUT_DIR\n");
  return 2;
}
