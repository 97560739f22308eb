#pragma once
// The main window and its eleven controls, realised as the Form the handlers
// act on. Owns the event layer; the message loop offers it every message.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/controls.h"
#include "app/form.h"
#include "entry/events.h"
#include "shells/win32/field.h"
#include "shells/win32/win.h"

namespace quvenda::win32 {

inline constexpr wchar_t kMainWindowClass[] = L"QuvendaMainWindow";
// WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN: a fixed, thin
// frame with only the close button.
inline constexpr DWORD kMainWindowStyle = 0x02C80000;
static_assert(kMainWindowStyle == (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN));

class MainWindow final : public Form {
 public:
  explicit MainWindow(HINSTANCE instance);
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Builds and shows the window. False when a window could not be created;
  // then nothing of it is left on the screen.
  bool Build();

  // The message loop; returns the quit message's code.
  int Run();

  // Offers one queued message to the event layer; true when it is consumed.
  bool PreTranslate(const MSG& message);

  HWND hwnd() const { return hwnd_; }
  // The DPI the window is laid out for.
  int dpi() const { return dpi_; }

  // Form.
  std::string ReadContent(Control field) override;
  void WriteContent(Control field, std::string_view gbk_text) override;
  void AnnounceResult(Control field) override;
  void GiveFocus(Control control) override;
  std::optional<Control> FocusedControl() const override;
  bool IsAvailable(Control control) const override;
  bool IsEnabled(Control control) const override;
  void RequestClose() override;

 private:
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT OnMessage(UINT message, WPARAM wparam, LPARAM lparam);
  bool RegisterWindowClass();
  bool CreateControls();
  HWND CreateControl(const ControlSettings& settings);
  RECT PlaceOf(const ControlSettings& settings) const;
  RECT OuterRectangle() const;
  void ApplyIcons();
  HFONT Font() const;
  void OnDpiChanged(int dpi, const RECT& suggested);
  void TakeColours();
  void OnColoursChanged();
  void OnPaint();
  void PaintBackground(HDC dc);
  void OnCommand(WPARAM wparam, LPARAM lparam);
  void Notify(Control control, Event event);
  std::optional<Control> ControlOf(HWND hwnd) const;
  HWND HwndOf(Control control) const;
  Field* FieldOf(Control control) const;

  HINSTANCE instance_;
  HWND hwnd_ = nullptr;
  std::array<HWND, kControlCount> controls_{};
  std::array<std::unique_ptr<Field>, kControlCount> fields_{};
  EventLayer layer_;
  HBRUSH background_ = nullptr;  // the client area's ground
  bool high_contrast_ = false;  // the system's high contrast is on: its colours are used
  HICON big_icon_ = nullptr;
  HICON small_icon_ = nullptr;
  int dpi_;
  HFONT font_ = nullptr;  // the default font at dpi_; null: the stock one
  bool built_ = false;  // start-up has finished: destroying the window ends the loop
  bool delivering_ = false;  // events reach the layer
#ifdef QUVENDA_CLOSE_AFTER_FIRST_PAINT
  bool painted_ = false;
#endif
};

}  // namespace quvenda::win32
