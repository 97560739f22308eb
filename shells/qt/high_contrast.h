#pragma once
// Whether the desktop asks programs for high contrast, and word of every
// change while the program runs.
//
// GNOME's switch (Settings → Accessibility → High Contrast) is the GSettings
// key org.gnome.desktop.a11y.interface high-contrast; a desktop publishes it,
// and the newer portable org.freedesktop.appearance contrast (1: higher
// contrast), through the settings portal on the session bus. Qt 6.10 and
// later also have a contrast preference of their own. Any one of them asking
// for high contrast is enough.

#include <QObject>
#include <QString>
#include <functional>

class QDBusMessage;
class QDBusVariant;

namespace quvenda {

class HighContrastWatch final : public QObject {
  Q_OBJECT

 public:
  // `changed` is called with the new state each time it flips, never during
  // construction. Needs the application object.
  explicit HighContrastWatch(std::function<void(bool)> changed, QObject* parent = nullptr);

  bool IsOn() const { return on_; }

 private Q_SLOTS:
  void OnSettingChanged(const QString& name_space, const QString& key, const QDBusVariant& value);

 private:
  enum class Source { GnomeSwitch, Appearance };
  void ReadFromPortal(Source source);
  void ReadAsync(Source source, const QString& method, bool start_portal);
  // An answer to ReadOne or Read; false when it asks for another try with Read.
  bool TakeAnswer(Source source, const QString& method, const QDBusMessage& reply);
  void Take(Source source, const QVariant& value);
  void Update();

  std::function<void(bool)> changed_;
  bool gnome_switch_ = false;  // org.gnome.desktop.a11y.interface high-contrast
  bool appearance_ = false;    // org.freedesktop.appearance contrast == 1
  bool qt_ = false;            // Qt's own preference (6.10 and later)
  bool on_ = false;
  bool constructed_ = false;
};

}  // namespace quvenda
