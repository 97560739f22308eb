// Key codes and modifier state as events carry them.

#include "entry/keys.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace quvenda {
namespace {

TEST(FoldKeyCode, KeypadFoldsOntoTheMainKeyboardAndNothingElseChanges) {
  const std::map<int, int> folded = {
      {96, 48},  {97, 49},  {98, 50},  {99, 51},   {100, 52},  {101, 53},  {102, 54},
      {103, 55}, {104, 56}, {105, 57}, {109, 189}, {110, 190}, {111, 191},
  };
  for (int vk = 0; vk <= 255; ++vk) {
    const auto it = folded.find(vk);
    EXPECT_EQ(FoldKeyCode(vk), it == folded.end() ? vk : it->second) << vk;
  }
}

TEST(FoldKeyCode, OnlyTheLowEightBitsCount) {
  EXPECT_EQ(FoldKeyCode(0x100 + 13), 13);
  EXPECT_EQ(FoldKeyCode(0x1200 + 98), 50);
  EXPECT_EQ(FoldKeyCode(0x7F00 + 109), 189);
}

TEST(FoldKeyCode, FoldingTwiceChangesNothing) {
  // Shells fold before handing a key over; the layer may fold again safely.
  for (int vk = 0; vk <= 255; ++vk) EXPECT_EQ(FoldKeyCode(FoldKeyCode(vk)), FoldKeyCode(vk)) << vk;
}

struct ModifierRow {
  bool ctrl, shift, alt;
  int virtual_key;
  int expected;
};

TEST(ModifierState, SumsCtrlShiftAltLeavingOutTheKeysOwnBit) {
  const std::vector<ModifierRow> rows = {
      // An ordinary key: every combination.
      {false, false, false, 13, 0},
      {true, false, false, 13, 1},
      {false, true, false, 13, 2},
      {true, true, false, 13, 3},
      {false, false, true, 13, 4},
      {true, false, true, 13, 5},
      {false, true, true, 13, 6},
      {true, true, true, 13, 7},
      // The modifier keys themselves, generic and left/right.
      {true, true, true, 16, 5},   // Shift
      {true, true, true, 160, 5},  // left Shift
      {true, true, true, 161, 5},  // right Shift
      {true, true, true, 17, 6},   // Ctrl
      {true, true, true, 162, 6},
      {true, true, true, 163, 6},
      {true, true, true, 18, 3},  // Alt
      {true, true, true, 164, 3},
      {true, true, true, 165, 3},
      {false, true, false, 16, 0},  // Shift pressed alone
      {true, false, false, 17, 0},
      {false, false, true, 18, 0},
      {true, false, false, 16, 1},  // Shift pressed while Ctrl is held
      // Keys next to the modifiers are no modifiers.
      {true, true, true, 15, 7},
      {true, true, true, 19, 7},
      {true, true, true, 159, 7},
      {true, true, true, 166, 7},
  };
  for (const ModifierRow& row : rows) {
    EXPECT_EQ(ModifierState(row.ctrl, row.shift, row.alt, row.virtual_key), row.expected)
        << "ctrl " << row.ctrl << " shift " << row.shift << " alt " << row.alt << " key "
        << row.virtual_key;
  }
}

}  // namespace
}  // namespace quvenda
