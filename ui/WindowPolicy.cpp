// The top-level window policy on Qt: maximising taken back, and the error box placed over
// its owner.
#include "WindowPolicy.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMargins>
#include <QMetaObject>
#include <QRect>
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

}  // namespace

void WindowPolicy::PrepareMainWindow(QWidget& window) {
  window.setWindowFlag(Qt::WindowMaximizeButtonHint, false);
}

void WindowPolicy::MainWindowShown(QWidget& window) { KeepUnmaximised(&window); }

void WindowPolicy::PrepareBox(QWidget& box, QWidget* owner) {
  // Lives as long as the box; it lets go of the box once it has placed it.
  box.installEventFilter(new BoxPlacement(&box, owner));
}

}  // namespace kurswandler
