// The top-level window policy on Qt: maximising and full screen taken back, and the error
// box placed over its owner, on its owner's screen.
#include "WindowPolicy.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QMetaObject>
#include <QRect>
#include <QScreen>
#include <QSize>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <utility>

namespace kurswandler {

namespace {

// Neither window offers maximising or full screen, yet some window managers do either
// whatever the hints say (openbox maximises on a double click on the title bar, xfwm4 makes
// any window full screen on Alt+F11, kwin and mutter offer full screen in their window
// menus), and Qt's own title bars on Wayland always draw a maximise button. Where a window is
// maximised or made full screen anyway, it goes back at once, to exactly the place and size
// it had before (a compositor restores a size of its own choosing), with the size limits it
// had; a tiling to a side or a half is a resize, which stays. The window manager has already
// drawn the window's frame at the full size by then, as X11 and Wayland have it.
class NormalState : public QObject {
 public:
  explicit NormalState(QWidget* widget) : QObject(widget), widget_(widget), window_(widget->windowHandle()) {
    normal_ = Place();
    settled_.setSingleShot(true);
    settled_.setInterval(kSettle);
    // A geometry counts once it has stayed a moment: a maximise first resizes the window and
    // only then reports the new state.
    connect(&settled_, &QTimer::timeout, this, [this] {
      if (!takingBack_ && Normal()) normal_ = Place();
    });
    widget->installEventFilter(this);
    connect(window_, &QWindow::windowStateChanged, this, [this] { StateChanged(); });
  }

  // Where the window is now counts as its own place, as after a move by the user.
  void Settle() { normal_ = Place(); }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && !takingBack_) settled_.start();
    return false;
  }

 private:
  static constexpr int kSettle = 300;  // milliseconds
  static constexpr Qt::WindowStates kTakenBack = Qt::WindowMaximized | Qt::WindowFullScreen;

  // Where the frame is and how large the window inside it: a top-level is moved by its frame,
  // and the frame's thickness is the window manager's.
  QRect Place() const { return {widget_->pos(), widget_->size()}; }

  bool Normal() const { return (window_->windowStates() & (kTakenBack | Qt::WindowMinimized)) == 0; }

  void StateChanged() {
    if (window_->windowStates() & kTakenBack) {
      settled_.stop();
      if (!takingBack_) {
        takingBack_ = true;
        limits_ = {widget_->minimumSize(), widget_->maximumSize()};
      }
      // A Wayland client must fill the size configured for a maximised window, or the
      // compositor disconnects it: the fixed-size box's upper limit is lifted until it is back.
      widget_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
      // Later, not from inside the state change: on Wayland the first report comes before the
      // compositor has agreed, and only an agreed state can be taken back.
      QMetaObject::invokeMethod(
          window_, [this] { window_->setWindowStates(window_->windowStates() & ~kTakenBack); },
          Qt::QueuedConnection);
    } else if (takingBack_ && Normal()) {
      // Once the window manager has put the window where it thinks it belongs.
      QTimer::singleShot(kSettle, this, [this] { Restore(); });
    }
  }

  void Restore() {
    if (!takingBack_ || !Normal()) return;
    takingBack_ = false;
    widget_->setMinimumSize(limits_.first);
    widget_->setMaximumSize(limits_.second);
    if (widget_->size() != normal_.size()) widget_->resize(normal_.size());
    if (widget_->pos() != normal_.topLeft()) widget_->move(normal_.topLeft());
  }

  QWidget* widget_;
  QWindow* window_;
  QRect normal_;  // Place() in the normal state
  QTimer settled_;
  bool takingBack_ = false;
  std::pair<QSize, QSize> limits_;
};

NormalState* KeepNormal(QWidget* widget) {
  if (widget->windowHandle() == nullptr) return nullptr;
  return new NormalState(widget);
}

// The screen that holds most of the frame.
QScreen* ScreenOf(const QRect& frame) {
  QScreen* most = QGuiApplication::primaryScreen();
  qint64 mostArea = 0;
  for (QScreen* screen : QGuiApplication::screens()) {
    const QRect shared = screen->geometry().intersected(frame);
    const qint64 area = shared.isEmpty() ? 0 : qint64{shared.width()} * shared.height();
    if (area > mostArea) {
      most = screen;
      mostArea = area;
    }
  }
  return most;
}

// The rectangle moved, as little as it takes, to lie within the area (its top left corner
// within it where it is the larger).
QRect Within(QRect rect, const QRect& area) {
  rect.moveLeft(std::max(area.left(), std::min(rect.left(), area.right() + 1 - rect.width())));
  rect.moveTop(std::max(area.top(), std::min(rect.top(), area.bottom() + 1 - rect.height())));
  return rect;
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
// window's), when it is shown: only then has it worked out its size. A box wider than the
// window beside a screen's edge is moved just enough to lie whole on the screen that holds
// most of the window, rather than across two.
class BoxPlacement : public QObject {
 public:
  BoxPlacement(QWidget* box, QWidget* owner) : QObject(box), owner_(owner) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show) return false;
    auto* box = static_cast<QWidget*>(watched);
    box->removeEventFilter(this);
    NormalState* normal = KeepNormal(box);
    KeepInFront(box, owner_);
    if (owner_ == nullptr) return false;
    QEvent layout(QEvent::LayoutRequest);  // the box settles its size on this
    QCoreApplication::sendEvent(box, &layout);
    const QRect frame = owner_->frameGeometry();
    const QRect client = owner_->geometry();
    const QMargins margins(client.left() - frame.left(), client.top() - frame.top(),
                           frame.right() - client.right(), frame.bottom() - client.bottom());
    const QSize boxFrame = box->size().grownBy(margins);
    const QRect centred(frame.center() - QPoint(boxFrame.width() / 2, boxFrame.height() / 2), boxFrame);
    const QRect placed = Within(centred, ScreenOf(frame)->availableGeometry());
    box->setGeometry(QRect(placed.topLeft() + QPoint(margins.left(), margins.top()), box->size()));
    if (normal != nullptr) normal->Settle();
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

void WindowPolicy::MainWindowShown(QWidget& window) { KeepNormal(&window); }

void WindowPolicy::PrepareBox(QWidget& box, QWidget* owner) {
  // Lives as long as the box; it lets go of the box once it has placed it.
  box.installEventFilter(new BoxPlacement(&box, owner));
}

}  // namespace kurswandler
