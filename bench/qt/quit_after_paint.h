#pragma once
// Ends the event loop right after a widget's first paint has been delivered,
// so a start-up measurement covers process start to first pixels.

#include <QApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>

class QuitAfterFirstPaint final : public QObject {
 public:
  explicit QuitAfterFirstPaint(QObject* watched) { watched->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !seen_) {
      seen_ = true;
      // Queued: the paint finishes and its backing store is flushed first.
      QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  bool seen_ = false;
};
