#pragma once
// The main window: the eleven controls built from the control table, the
// Form the handlers act through, and the application-wide event filter that
// hands every key and mouse press to the entry layer before the widget it is
// addressed to sees it.

#include <QObject>
#include <QPalette>
#include <QPoint>
#include <QWidget>
#include <array>
#include <memory>
#include <span>

#include "app/controls.h"
#include "app/form.h"
#include "entry/events.h"
#include "shells/qt/gbk.h"

class QEvent;

namespace quvenda {

class Field;
class HighContrastWatch;
class MainWindow;

// Installed on the application: Qt offers it every event before the
// receiver's own processing, the place of a Windows message loop's
// pre-translation step.
class InputFilter final : public QObject {
 public:
  explicit InputFilter(MainWindow& window) : window_(window) {}

 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override;

 private:
  MainWindow& window_;
};

class MainWindow final : public QWidget, public Form {
 public:
  // The bindings are the program's own unless a test adds observers.
  explicit MainWindow(std::span<const Binding> bindings = kBindings);
  ~MainWindow() override;

  // Places the window centred on the primary screen, shows it and starts
  // delivering events; the first activation then focuses 编辑框1.
  void ShowCentred();

  QWidget* Widget(Control control) const { return controls_[Index(control)]; }

  // While the desktop asks for high contrast, the window, the labels and the
  // fields take their colours from the platform's palette instead of the
  // product's; the buttons always have the platform's. Texts, caret,
  // selection and focus stay as they are.
  void FollowPlatformColours(bool follow);

  Field* FieldWidget(Control field) const;  // nullptr for a label or a button

  // The pre-translation step: true when the entry layer consumed the input.
  bool PreTranslate(QObject* receiver, QEvent* event);

  // Form
  std::string ReadContent(Control field) override;
  void WriteContent(Control field, std::string_view gbk_text) override;
  void AnnounceResult(Control field) override;
  void GiveFocus(Control control) override;
  std::optional<Control> FocusedControl() const override;
  bool IsAvailable(Control control) const override;
  bool IsEnabled(Control control) const override;
  void RequestClose() override;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  static std::size_t Index(Control c) { return static_cast<std::size_t>(c); }
  std::optional<Control> ControlOf(const QObject* object) const;
  void KeepOuterSize();

  GbkCodec codec_;
  EventLayer events_;
  std::array<QWidget*, kControlCount> controls_{};
  std::array<QPalette, kControlCount> product_palettes_{};  // the fields' own
  bool platform_colours_ = false;
  std::unique_ptr<HighContrastWatch> contrast_;
  InputFilter filter_;
  QPoint origin_;
  QSize corrected_for_;  // the frame size the client size was last fitted to
};

}  // namespace quvenda
