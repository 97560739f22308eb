#include "shells/qt/high_contrast.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QMetaType>
#include <QVariant>
#include <utility>

#if QT_VERSION >= QT_VERSION_CHECK(6, 10, 0)
#include <QAccessibilityHints>
#include <QStyleHints>
#endif

namespace quvenda {
namespace {

const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettings = QStringLiteral("org.freedesktop.portal.Settings");
const QString kGnomeNamespace = QStringLiteral("org.gnome.desktop.a11y.interface");
const QString kGnomeKey = QStringLiteral("high-contrast");
const QString kAppearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString kAppearanceKey = QStringLiteral("contrast");
// ReadOne came with the portal's settings version 2 (not in Debian 12's
// xdg-desktop-portal 1.16); Read, which every version has, answers the same.
const QString kReadOne = QStringLiteral("ReadOne");
const QString kRead = QStringLiteral("Read");

// A running portal answers from what it holds at once; the wait only bounds
// a portal that hangs, which then leaves the product's colours.
constexpr int kRunningPortalWait = 500;  // ms

// Read wraps the value in a variant of its own (v in v), ReadOne and the
// change signal do not.
QVariant Unwrapped(QVariant value) {
  while (value.userType() == qMetaTypeId<QDBusVariant>()) value = value.value<QDBusVariant>().variant();
  return value;
}

QDBusMessage ReadCall(bool gnome_switch, const QString& method, bool start_portal) {
  QDBusMessage call = QDBusMessage::createMethodCall(kPortal, kPortalPath, kSettings, method);
  call << (gnome_switch ? kGnomeNamespace : kAppearanceNamespace)
       << (gnome_switch ? kGnomeKey : kAppearanceKey);
  call.setAutoStartService(start_portal);
  return call;
}

}  // namespace

HighContrastWatch::HighContrastWatch(std::function<void(bool)> changed, QObject* parent)
    : QObject(parent), changed_(std::move(changed)) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 10, 0)
  const QAccessibilityHints* hints = QGuiApplication::styleHints()->accessibility();
  qt_ = hints->contrastPreference() == Qt::ContrastPreference::HighContrast;
  connect(hints, &QAccessibilityHints::contrastPreferenceChanged, this,
          [this](Qt::ContrastPreference preference) {
            qt_ = preference == Qt::ContrastPreference::HighContrast;
            Update();
          });
#endif
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (bus.isConnected()) {
    // Listening first, so that no switch between the reading and the
    // listening goes unseen. The subscription follows the portal's name, so
    // it also holds for a portal that starts later.
    // The slot's parameter types are looked up by their names, and Qt
    // registers QDBusVariant's name only when it first needs the type: with
    // the accessibility bridge on, that had not happened yet here, and the
    // connection failed without a word.
    qRegisterMetaType<QDBusVariant>();
    bus.connect(kPortal, kPortalPath, kSettings, QStringLiteral("SettingChanged"), this,
                SLOT(OnSettingChanged(QString, QString, QDBusVariant)));
    ReadFromPortal(Source::GnomeSwitch);
    ReadFromPortal(Source::Appearance);
  }
  Update();
  constructed_ = true;
}

// A running portal is asked and waited for, so that the window's first
// picture already has the right colours. One that is not running yet is
// started by the bus and answers when it is ready: the window does not wait
// for a portal's start-up.
void HighContrastWatch::ReadFromPortal(Source source) {
  const QDBusConnectionInterface* names = QDBusConnection::sessionBus().interface();
  const bool running = names != nullptr && names->isServiceRegistered(kPortal).value();
  if (!running) {
    ReadAsync(source, kReadOne, true);
    return;
  }
  const bool gnome_switch = source == Source::GnomeSwitch;
  for (const QString& method : {kReadOne, kRead}) {
    const QDBusMessage reply = QDBusConnection::sessionBus().call(
        ReadCall(gnome_switch, method, false), QDBus::Block, kRunningPortalWait);
    if (TakeAnswer(source, method, reply)) return;
  }
}

void HighContrastWatch::ReadAsync(Source source, const QString& method, bool start_portal) {
  const QDBusMessage call = ReadCall(source == Source::GnomeSwitch, method, start_portal);
  auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [this, source, method](QDBusPendingCallWatcher* finished) {
            finished->deleteLater();
            if (!TakeAnswer(source, method, finished->reply())) ReadAsync(source, kRead, false);
          });
}

bool HighContrastWatch::TakeAnswer(Source source, const QString& method, const QDBusMessage& reply) {
  if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
    Take(source, reply.arguments().constFirst());
    return true;
  }
  // A portal without ReadOne: asked again with Read. Any other error (the
  // desktop does not publish the setting, no portal at all) leaves the
  // setting off.
  return method != kReadOne ||
         reply.errorName() != QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod");
}

void HighContrastWatch::OnSettingChanged(const QString& name_space, const QString& key,
                                         const QDBusVariant& value) {
  if (name_space == kGnomeNamespace && key == kGnomeKey) {
    Take(Source::GnomeSwitch, QVariant::fromValue(value));
  } else if (name_space == kAppearanceNamespace && key == kAppearanceKey) {
    Take(Source::Appearance, QVariant::fromValue(value));
  }
}

void HighContrastWatch::Take(Source source, const QVariant& answer) {
  const QVariant value = Unwrapped(answer);
  const int type = value.userType();
  if (source == Source::GnomeSwitch) {
    gnome_switch_ = type == QMetaType::Bool && value.toBool();
  } else {
    // 0 no preference, 1 higher contrast; a value of any other type is none.
    appearance_ = (type == QMetaType::UInt || type == QMetaType::Int) && value.toInt() == 1;
  }
  Update();
}

void HighContrastWatch::Update() {
  const bool on = gnome_switch_ || appearance_ || qt_;
  if (on == on_) return;
  on_ = on;
  if (constructed_ && changed_) changed_(on_);
}

}  // namespace quvenda
