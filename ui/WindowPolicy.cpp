// The top-level window policy on Qt: maximising taken back, and the error box placed over
// its owner.
#include "WindowPolicy.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QMetaObject>
#include <QRect>
#include <QTimer>
#include <QWindow>

namespace kurswandler {

namespace {

// Neither window offers maximising, yet some window managers maximise whatever the hints
// say (openbox on a double click on the title bar, or its maximise button), and Qt's own
// title bars on Wayland always draw maximise and minimise buttons. Where a window is
// maximised anyway, it goes back at once. The error box has a fixed size, and a Wayland
// client that commits any size other than the one configured for a maximised window is
// disconnected by the compositor: so the box's upper size limit is lifted before the
// compositor's answer arrives, and the box fills the configured size for that moment.
void KeepUnmaximised(QWidget* widget) {
  QWindow* window = widget->windowHandle();
  if (window == nullptr) return;
  QObject::connect(window, &QWindow::windowStateChanged, widget, [widget, window](Qt::WindowState state) {
    if (state != Qt::WindowMaximized) return;
    widget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // Later, not from inside the state change: on Wayland the first report comes before
    // the compositor has agreed, and only an agreed state can be taken back.
    QMetaObject::invokeMethod(
        window,
        [window] {
          if (window->windowStates() & Qt::WindowMaximized) {
            window->setWindowStates(window->windowStates() & ~Qt::WindowMaximized);
          }
        },
        Qt::QueuedConnection);
  });
}

// Brings the box to the front with the keyboard: by the compositor's activation first,
// which also brings a minimised window back; where the compositor does not follow it
// (mutter takes it for a request for attention), the box is mapped afresh, and a new
// window of the program that has the focus gets the keyboard.
void BringBack(QWidget* box) {
  if (!box->isVisible()) return;
  box->setWindowState(box->windowState() & ~Qt::WindowMinimized);
  box->raise();
  box->activateWindow();
  constexpr int kActivationWait = 500;  // ms: kwin answers within a frame or two
  QTimer::singleShot(kActivationWait, box, [box] {
    if (!box->isVisible() || QGuiApplication::focusWindow() == box->windowHandle()) return;
    // QDialog's own hide would end its modal loop: the widget's is called.
    box->QWidget::setVisible(false);
    box->QWidget::setVisible(true);
  });
}

// On Wayland the compositor alone decides about a window, and Qt 6.4 tells it only that the
// box is a child of the window, not that it is modal: a click on the window gives that the
// keyboard, and a compositor's or Qt's own title bar can minimise the box alone. Where
// either happens, the box comes back to the front, so that it is never lost behind a
// window that takes no input.
void KeepInFront(QWidget* box, QWidget* owner) {
  if (QGuiApplication::platformName() != QLatin1String("wayland")) return;
  QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, box, [box, owner](QWindow* focus) {
    if (owner != nullptr && focus != nullptr && focus == owner->windowHandle()) BringBack(box);
  });
  QObject::connect(box->windowHandle(), &QWindow::windowStateChanged, box, [box](Qt::WindowState state) {
    if (state == Qt::WindowMinimized)
      QMetaObject::invokeMethod(
          box, [box] { BringBack(box); }, Qt::QueuedConnection);
  });
}

// Qt centres a dialog by the client areas and then lifts it by the height of the window's
// title bar once more, so that it opens that much too high and to the left. The box is
// placed here instead, frame centred on frame (its own frame taken to be as thick as the
// window's), when it is shown: only then has it worked out its size.
class BoxPlacement : public QObject {
 public:
  BoxPlacement(QWidget* box, QWidget* owner) : QObject(box), owner_(owner) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show) return false;
    auto* box = static_cast<QWidget*>(watched);
    box->removeEventFilter(this);
    KeepUnmaximised(box);
    KeepInFront(box, owner_);
    if (owner_ == nullptr) return false;
    QEvent layout(QEvent::LayoutRequest);  // the box settles its size on this
    QCoreApplication::sendEvent(box, &layout);
    const QRect frame = owner_->frameGeometry();
    const QRect client = owner_->geometry();
    const QMargins margins(client.left() - frame.left(), client.top() - frame.top(),
                           frame.right() - client.right(), frame.bottom() - client.bottom());
    const QSize boxFrame = box->size().grownBy(margins);
    const QPoint topLeft = frame.center() - QPoint(boxFrame.width() / 2, boxFrame.height() / 2) +
                           QPoint(margins.left(), margins.top());
    box->setGeometry(QRect(topLeft, box->size()));
    return false;
  }

 private:
  QWidget* owner_;
};

// Whether the session is GNOME's or KDE Plasma's on Wayland with X11 beside it (Xwayland).
bool IsDesktopWaylandWithX() {
  const QByteArray session = qgetenv("XDG_SESSION_TYPE");
  const QByteArray desktop = qgetenv("XDG_CURRENT_DESKTOP").toUpper();
  const bool wayland =
      session == "wayland" || (session.isEmpty() && qEnvironmentVariableIsSet("WAYLAND_DISPLAY"));
  return wayland && qEnvironmentVariableIsSet("DISPLAY") &&
         (desktop.contains("GNOME") || desktop.contains("KDE"));
}

}  // namespace

// On GNOME's and KDE's Wayland the compositor places the box where it likes (mutter and
// gnome-shell below the window at its left edge) and, without a modal hint, gives the
// keyboard to whichever window was clicked. Through X11 (Xwayland) the same compositors
// honour the box's own place over the window and its modal state, and keep the box and
// the window together. So there the program talks X11, unless the user chose a platform;
// should X11 fail to open, Qt falls back to Wayland.
void WindowPolicy::ChoosePlatform() {
  if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || !IsDesktopWaylandWithX()) return;
  qputenv("QT_QPA_PLATFORM", "xcb;wayland");
}

void WindowPolicy::PrepareMainWindow(QWidget& window) {
  window.setWindowFlag(Qt::WindowMaximizeButtonHint, false);
}

void WindowPolicy::MainWindowShown(QWidget& window) { KeepUnmaximised(&window); }

void WindowPolicy::PrepareBox(QWidget& box, QWidget* owner) {
  // Lives as long as the box; it lets go of the box once it has placed it.
  box.installEventFilter(new BoxPlacement(&box, owner));
}

}  // namespace kurswandler
