#pragma once
// The main window and its eleven controls as data: a shell builds the window
// with one loop over kControls, in order, and takes every size, place, text,
// colour and setting from here.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "app/input_mode.h"

namespace quvenda {

// The controls by what they are, in creation order: the index of each
// enumerator is its row in kControls and its creation rank, which orders the
// focus cycle on a tie.
enum class Control : int {
  TopUp,
  Bonus,
  Rate,
  Calculate,
  TopUpCaption,
  BonusCaption,
  RateCaption,
  ResultCaption,
  Result,
  Clear,
  CreditLine,
};
inline constexpr int kControlCount = 11;

enum class ControlKind : int { Field, Label, Button };
enum class Align : int { Left, Centre, Right };

struct Rgb {
  std::uint8_t r, g, b;
  friend constexpr bool operator==(Rgb, Rgb) = default;
};
inline constexpr Rgb kDarkCyan{0, 128, 128};
inline constexpr Rgb kYellow{255, 255, 0};
inline constexpr Rgb kGreen{0, 255, 0};
inline constexpr Rgb kBlack{0, 0, 0};
inline constexpr Rgb kRed{255, 0, 0};
inline constexpr Rgb kWhite{255, 255, 255};

struct ControlSettings {
  Control control;
  std::string_view name;  // the form's name (编辑框1 …): scenario files, DOM ids
  ControlKind kind;
  std::string_view role;  // what the control is for, in English
  int left, top, width, height;  // outer rectangle in the main window's client area
  std::string_view text;  // initial text, UTF-8 (fields start empty)
  bool tab_stop;
  int tab_order;  // orders the focus cycle before creation order
  InputMode input_mode;  // fields; Normal for every other kind
  Align align;  // text alignment (fields and labels; buttons centre their caption)
  Rgb text_colour;  // fields and labels; buttons use the platform's colours
  Rgb background;
  bool multi_line;  // fields: none is
  bool read_only;  // fields: none is
  std::optional<Control> caption_of;  // labels: the field this label captions
};

// clang-format off
inline constexpr std::array<ControlSettings, kControlCount> kControls{{
  // control                 name        kind                 role                  left top  w    h   text                                   tab    ord mode                     align          text     back       multi  ro     caption of
  {Control::TopUp,         "编辑框1",  ControlKind::Field,  "top-up amount",      96,  30,  40,  20, "",                                    true,  0, InputMode::IntegerText,  Align::Right,  kBlack,  kWhite,    false, false, std::nullopt},
  {Control::Bonus,         "编辑框2",  ControlKind::Field,  "bonus amount",       96,  80,  40,  20, "",                                    true,  0, InputMode::IntegerText,  Align::Right,  kBlack,  kWhite,    false, false, std::nullopt},
  {Control::Rate,          "编辑框3",  ControlKind::Field,  "rate",               96,  130, 40,  20, "",                                    true,  0, InputMode::DoubleNumber, Align::Right,  kBlack,  kWhite,    false, false, std::nullopt},
  {Control::Calculate,     "计算按钮", ControlKind::Button, "calculate",          200, 87,  110, 30, "计算",                                true,  0, InputMode::Normal,       Align::Centre, kBlack,  kWhite,    false, false, std::nullopt},
  {Control::TopUpCaption,  "标签2",    ControlKind::Label,  "caption of 编辑框1", 41,  30,  50,  20, "充值金额",                            false, 0, InputMode::Normal,       Align::Left,   kYellow, kDarkCyan, false, false, Control::TopUp},
  {Control::BonusCaption,  "标签3",    ControlKind::Label,  "caption of 编辑框2", 41,  80,  50,  20, "赠送金额",                            false, 0, InputMode::Normal,       Align::Left,   kYellow, kDarkCyan, false, false, Control::Bonus},
  {Control::RateCaption,   "标签4",    ControlKind::Label,  "caption of 编辑框3", 41,  130, 50,  20, "费率",                                false, 0, InputMode::Normal,       Align::Right,  kYellow, kDarkCyan, false, false, Control::Rate},
  {Control::ResultCaption, "标签5",    ControlKind::Label,  "caption of 编辑框4", 181, 158, 50,  20, "核算结果",                            false, 0, InputMode::Normal,       Align::Left,   kYellow, kDarkCyan, false, false, Control::Result},
  {Control::Result,        "编辑框4",  ControlKind::Field,  "result",             236, 158, 60,  20, "",                                    true,  0, InputMode::Normal,       Align::Centre, kRed,    kWhite,    false, false, std::nullopt},
  {Control::Clear,         "清除按钮", ControlKind::Button, "clear",              200, 32,  110, 30, "清除数据",                            true,  0, InputMode::Normal,       Align::Centre, kBlack,  kWhite,    false, false, std::nullopt},
  {Control::CreditLine,    "标签1",    ControlKind::Label,  "credit line",        8,   190, 358, 20, "Quvenda 1.01 · 充值赠送有效费率核算", false, 0, InputMode::Normal,       Align::Left,   kGreen,  kDarkCyan, false, false, std::nullopt},
}};
// clang-format on

constexpr const ControlSettings& SettingsOf(Control control) {
  return kControls[static_cast<std::size_t>(control)];
}

// The text of the label that captions `field`, UTF-8: what a screen reader
// names the field by. Empty for a control that no label captions.
constexpr std::string_view CaptionOf(Control field) {
  for (const ControlSettings& row : kControls) {
    if (row.kind == ControlKind::Label && row.caption_of == field) return row.text;
  }
  return {};
}

struct WindowSettings {
  std::string_view title;  // UTF-8
  int width, height;  // outer size, frame and title bar included
  Rgb background;
};
inline constexpr WindowSettings kMainWindow{"Quvenda1.01", 380, 250, kDarkCyan};

// Left (or top) edge that centres `size` on a screen of `screen` pixels. The
// halving truncates towards zero, so a screen narrower than the window gives
// -39 for 301, not -40.
constexpr int CentredOrigin(int screen, int size) { return (screen - size) / 2; }

}  // namespace quvenda
