// The control table against what the window must look like.

#include "app/controls.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/form.h"
#include "entry/events.h"

#if !defined(_WIN32)
#include <iconv.h>
#endif

namespace quvenda {
namespace {

using enum Control;

// One expected row of the control table. tab_order, multi_line and read_only have no column
// because every row must hold 0 or false for them.
struct Row {
  Control control;
  ControlKind kind;
  int left, top, width, height;
  std::string_view text;
  bool tab_stop;
  InputMode mode;
  Align align;
  Rgb text_colour, background;
};

// clang-format off
const std::vector<Row> kExpected = {
  {TopUp, ControlKind::Field,  96,  30,  40, 20, "",         true,  InputMode::IntegerText,  Align::Right,  kBlack,  kWhite},
  {Bonus, ControlKind::Field,  96,  80,  40, 20, "",         true,  InputMode::IntegerText,  Align::Right,  kBlack,  kWhite},
  {Rate, ControlKind::Field,  96, 130,  40, 20, "",         true,  InputMode::DoubleNumber, Align::Right,  kBlack,  kWhite},
  {Calculate, ControlKind::Button,  200,  87, 110, 30, "计算",     true,  InputMode::Normal,       Align::Centre, kBlack,  kWhite},
  {TopUpCaption,   ControlKind::Label,   41,  30,  50, 20, "充值金额", false, InputMode::Normal,       Align::Left,   kYellow, kDarkCyan},
  {BonusCaption,   ControlKind::Label,   41,  80,  50, 20, "赠送金额", false, InputMode::Normal,       Align::Left,   kYellow, kDarkCyan},
  {RateCaption,   ControlKind::Label,   41, 130,  50, 20, "费率",     false, InputMode::Normal,       Align::Right,  kYellow, kDarkCyan},
  {ResultCaption,   ControlKind::Label,  181, 158,  50, 20, "核算结果", false, InputMode::Normal,       Align::Left,   kYellow, kDarkCyan},
  {Result, ControlKind::Field, 236, 158,  60, 20, "",         true,  InputMode::Normal,       Align::Centre, kRed,    kWhite},
  {Clear, ControlKind::Button,  200,  32, 110, 30, "清除数据", true,  InputMode::Normal,       Align::Centre, kBlack,  kWhite},
  {CreditLine,   ControlKind::Label,    8, 190, 358, 20, "Quvenda 1.01 · 充值赠送有效费率核算", false, InputMode::Normal, Align::Left, kGreen, kDarkCyan},
};
// clang-format on

TEST(ControlTable, EveryRowAsTheWindowNeedsIt) {
  // ASSERT rather than EXPECT: the loop below indexes kControls by kExpected's positions, so it
  // must not run when the counts differ.
  ASSERT_EQ(kControls.size(), kExpected.size());
  for (std::size_t i = 0; i < kExpected.size(); ++i) {
    const Row& want = kExpected[i];
    const ControlSettings& got = kControls[i];
    SCOPED_TRACE("row " + std::to_string(i));
    // Row i must be the same control in both tables, so the table's order is fixed as well as its
    // contents.
    EXPECT_EQ(got.control, want.control) << "creation order";
    EXPECT_EQ(got.kind, want.kind);
    EXPECT_EQ(got.left, want.left);
    EXPECT_EQ(got.top, want.top);
    EXPECT_EQ(got.width, want.width);
    EXPECT_EQ(got.height, want.height);
    EXPECT_EQ(got.text, want.text);
    EXPECT_EQ(got.tab_stop, want.tab_stop);
    // No row sets its own tab order.
    EXPECT_EQ(got.tab_order, 0);
    EXPECT_EQ(got.input_mode, want.mode);
    if (got.kind != ControlKind::Button) {  // buttons take the platform's colours
      EXPECT_EQ(got.align, want.align);
      EXPECT_TRUE(got.text_colour == want.text_colour);
      EXPECT_TRUE(got.background == want.background);
    }
    EXPECT_FALSE(got.multi_line);
    EXPECT_FALSE(got.read_only);
  }
}

TEST(ControlTable, RowsAreIndexedByTheirOwnFormName) {
  // Every enumerator from 0 to kControlCount - 1 must reach, through SettingsOf, a row naming that
  // same control.
  for (int i = 0; i < kControlCount; ++i) {
    EXPECT_EQ(SettingsOf(static_cast<Control>(i)).control, static_cast<Control>(i));
  }
}

struct Rect {
  int left, top, right, bottom;
};
// Right and bottom are exclusive: TopUp at 96,30 sized 40×20 gives {96, 30, 136, 50}.
Rect RectOf(const ControlSettings& s) {
  return {s.left, s.top, s.left + s.width, s.top + s.height};
}

TEST(ControlTable, NoTwoControlsOverlap) {
  for (std::size_t i = 0; i < kControls.size(); ++i) {
    for (std::size_t j = i + 1; j < kControls.size(); ++j) {
      const Rect a = RectOf(kControls[i]);
      const Rect b = RectOf(kControls[j]);
      // Strict comparisons, so controls that only share an edge (one's right equal to the other's
      // left) do not count as overlapping.
      const bool overlap =
          a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
      EXPECT_FALSE(overlap) << "rows " << i << " and " << j;
    }
  }
}

TEST(ControlTable, EveryControlFitsInsideTheWindow) {
  // A thin fixed frame takes at least 3 pixels a side and the caption at
  // least 18 more at the top, so this is the least client area there is.
  const int client_width = kMainWindow.width - 2 * 3;
  // For the 380×250 window this gives 374×226. The widest row, CreditLine, ends at 8 + 358 = 366,
  // and the lowest ends at 190 + 20 = 210, so both fit.
  const int client_height = kMainWindow.height - 2 * 3 - 18;
  for (const ControlSettings& settings : kControls) {
    const Rect r = RectOf(settings);
    EXPECT_GE(r.left, 0);
    EXPECT_GE(r.top, 0);
    EXPECT_LE(r.right, client_width) << static_cast<int>(settings.control);
    EXPECT_LE(r.bottom, client_height) << static_cast<int>(settings.control);
    EXPECT_GT(settings.width, 0);
    EXPECT_GT(settings.height, 0);
  }
}

TEST(ControlTable, EachInputFieldIsNamedByTheCaptionBesideIt) {
  // The caption is the label on the field's row that ends left of it.
  for (const ControlSettings& field : kControls) {
    if (field.kind != ControlKind::Field) continue;
    const ControlSettings* caption = nullptr;
    for (const ControlSettings& label : kControls) {
      if (label.kind != ControlKind::Label || label.top != field.top) continue;
      // Only labels that end at or before the field's left edge qualify. TopUpCaption ends at 41 +
      // 50 = 91, left of TopUp at 96.
      if (label.left + label.width > field.left) continue;
      // Of the qualifying labels the rightmost, nearest the field, is kept. For Result at 236 that
      // is ResultCaption at 181.
      if (!caption || label.left > caption->left) caption = &label;
    }
    // ASSERT stops the test here because caption is dereferenced next.
    ASSERT_NE(caption, nullptr) << static_cast<int>(field.control);
    EXPECT_EQ(caption->caption_of, field.control) << static_cast<int>(field.control);
    EXPECT_EQ(CaptionOf(field.control), caption->text);
  }
}

TEST(ControlTable, OnlyLabelsCaptionAndEachFieldHasOneCaption) {
  for (const ControlSettings& settings : kControls) {
    // Controls that caption nothing are skipped. An unset caption_of also never equals a control
    // in the count below.
    if (!settings.caption_of) continue;
    EXPECT_EQ(settings.kind, ControlKind::Label) << static_cast<int>(settings.control);
    EXPECT_EQ(SettingsOf(*settings.caption_of).kind, ControlKind::Field)
        << static_cast<int>(settings.control);
  }
  for (const ControlSettings& field : kControls) {
    int captions = 0;
    for (const ControlSettings& label : kControls) captions += label.caption_of == field.control;
    // So each field has exactly one caption, and buttons and labels have none.
    EXPECT_EQ(captions, field.kind == ControlKind::Field ? 1 : 0) << static_cast<int>(field.control);
  }
}

TEST(ControlTable, OnlyFieldsAndButtonsAreTabStops) {
  for (const ControlSettings& settings : kControls) {
    // A control is a tab stop exactly when it is not a label.
    EXPECT_EQ(settings.tab_stop, settings.kind != ControlKind::Label)
        << static_cast<int>(settings.control);
  }
}

#if !defined(_WIN32)
TEST(ControlTable, EveryTextCanBeShownInCodePage936) {
  // The window title is checked along with every control's text.
  std::vector<std::string_view> texts{kMainWindow.title};
  for (const ControlSettings& settings : kControls) {
    texts.push_back(settings.text);
  }
  for (std::string_view text : texts) {
    iconv_t cd = iconv_open("GBK", "UTF-8");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    std::string in(text);
    // GBK takes at most two bytes per character and UTF-8 at least one, so this buffer cannot run
    // out. A failed conversion therefore points to a character GBK lacks or to invalid UTF-8.
    std::string out(in.size() * 2 + 4, '\0');
    char* in_ptr = in.data();
    char* out_ptr = out.data();
    std::size_t in_left = in.size();
    std::size_t out_left = out.size();
    const std::size_t converted = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
    iconv_close(cd);
    EXPECT_NE(converted, static_cast<std::size_t>(-1)) << text;
    // Nothing may be left unconsumed: every byte of the text converted.
    EXPECT_EQ(in_left, 0u) << text;
  }
}
#endif

// A window whose every control is there, visible and enabled.
class AllThere : public Form {
 public:
  // Every control reports available and enabled, so the focus cycle below depends on the table
  // alone.
  std::string ReadContent(Control) override { return {}; }
  void WriteContent(Control, std::string_view) override {}
  void AnnounceResult(Control) override {}
  void GiveFocus(Control) override {}
  std::optional<Control> FocusedControl() const override { return std::nullopt; }
  bool IsAvailable(Control) const override { return true; }
  bool IsEnabled(Control) const override { return true; }
  void RequestClose() override {}
};

TEST(ControlTable, TheFocusCycleThatResults) {
  AllThere form;
  EventLayer layer(form);
  // The expected list is the tab-stop rows of kExpected in table order, with the labels dropped.
  EXPECT_EQ(layer.FocusCandidates(),
            (std::vector<Control>{TopUp, Bonus, Rate, Calculate, Result, Clear}));
}

TEST(MainWindow, SettingsAndCentring) {
  EXPECT_EQ(kMainWindow.title, "Quvenda1.01");
  EXPECT_EQ(kMainWindow.width, 380);
  EXPECT_EQ(kMainWindow.height, 250);
  EXPECT_TRUE(kMainWindow.background == kDarkCyan);
  EXPECT_TRUE((kDarkCyan == Rgb{0, 128, 128}));
  struct Case {
    int screen, size, origin;
  };
  // Each expected origin is (screen - size) / 2 with C++ division truncating toward zero. (1366 -
  // 380) / 2 = 493, while (1365 - 380) / 2 = 985 / 2 = 492. (301 - 380) / 2 = -79 / 2 = -39, and
  // (379 - 380) / 2 = 0. A window larger than the screen can thus get a negative origin.
  for (const Case& c : {Case{1366, 380, 493}, Case{768, 250, 259}, Case{1920, 380, 770},
                        Case{1080, 250, 415}, Case{301, 380, -39}, Case{1365, 380, 492},
                        Case{380, 380, 0}, Case{379, 380, 0}, Case{0, 250, -125}}) {
    EXPECT_EQ(CentredOrigin(c.screen, c.size), c.origin) << c.screen << " " << c.size;
  }
}

}  // namespace
}  // namespace quvenda
