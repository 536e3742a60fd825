// Start-up as the program runs it: StartUp brings up the application object and the
// window, runs the loop until the window is closed, and returns 0. The checks run from
// inside that loop, hooked in when start-up's QApplication is constructed: among them the
// error box, which belongs to the main window only where the application object made it.
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "Application.h"
#include "StartUp.h"
#include "Unit1.h"

namespace {

struct Observed {
  bool windowShown = false;
  bool isTheGlobalWindow = false;
  QString windowTitle;
  QString displayName;
  QString applicationTitle;
  QString version;
  bool iconIs32By32 = false;
  int iconColours = 0;
  bool loopOutlivedTheWindow = false;
  QString pasteCaption;
  bool qtGermanTexts = false;
  bool windowStaysUnmaximised = false;
  // The error box, as the window's handler raises it.
  bool boxSeen = false;
  bool boxOwnedByTheWindow = false;
  bool boxTransientForTheWindow = false;
  bool boxModal = false;
  bool boxOffersCloseOnly = false;
  bool boxStaysUnmaximised = false;
  bool controlsHaveNoWindowOfTheirOwn = false;
};

Observed observed;

// A maximise from outside the program, as a window manager or a title bar Qt draws itself
// asks for it; `then` runs once the window has had time to answer.
void Maximise(QWidget* window, const std::function<void(bool)>& then) {
  const QRect before = window->geometry();
  window->windowHandle()->setWindowStates(Qt::WindowMaximized);
  QTimer::singleShot(300, window, [window, before, then] {
    then(!(window->windowHandle()->windowStates() & Qt::WindowMaximized) && window->geometry() == before);
  });
}

// An unreadable amount through the window's own handler: the box it opens is inspected,
// asked to maximise, and closed with OK; `then` runs once it is closed.
void RaiseTheErrorBox(kurswandler::TKurswandler* form, const std::function<void()>& then) {
  auto* watcher = new QTimer(form);
  QObject::connect(watcher, &QTimer::timeout, form, [form, watcher] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || observed.boxSeen) return;
    observed.boxSeen = true;
    observed.boxOwnedByTheWindow = box->parentWidget() == form;
    observed.boxTransientForTheWindow = box->windowHandle()->transientParent() == form->windowHandle();
    observed.boxModal = box->isModal();
    // The box's window is made before it opens; the window's contents must not become
    // windows of their own on that account (tools that look for the program's windows
    // would find each control's window as another "Kurswandler").
    const QList<QWidget*> controls = form->findChildren<QWidget*>();
    observed.controlsHaveNoWindowOfTheirOwn =
        std::none_of(controls.begin(), controls.end(),
                     [](QWidget* control) { return !control->isWindow() && control->internalWinId() != 0; });
    const Qt::WindowFlags flags = box->windowFlags();
    observed.boxOffersCloseOnly = box->windowType() == Qt::Dialog && (flags & Qt::WindowCloseButtonHint) &&
                                  !(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    Maximise(box, [box, watcher](bool unchanged) {
      observed.boxStaysUnmaximised = unchanged;
      watcher->stop();
      box->button(QMessageBox::Ok)->click();
    });
  });
  watcher->start(10);
  form->ComboBox1->setCurrentIndex(0);
  form->Edit1->setText(QStringLiteral("abc"));
  form->Button1->click();  // returns once the box is closed
  then();
}

// Qt's own German texts come with Debian's qt6-translations-l10n.
bool HasQtGermanTexts() {
  QTranslator probe;
  return probe.load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"), QStringLiteral("_"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

void WatchStartUp() {
  // Where Qt finds its translations depends on the running application.
  observed.qtGermanTexts = HasQtGermanTexts();
  QTimer::singleShot(0, [] {
    // The form's list popup is a top-level widget too, but never a visible window here.
    QWidgetList windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (widget->isVisible()) windows.push_back(widget);
    }
    QWidget* window = windows.size() == 1 ? windows.front() : nullptr;
    observed.windowShown = window != nullptr;
    observed.isTheGlobalWindow = window != nullptr && window == kurswandler::Kurswandler;
    if (window != nullptr) {
      observed.windowTitle = window->windowTitle();
      const QIcon icon = window->windowIcon();
      observed.iconIs32By32 = icon.availableSizes().contains(QSize(32, 32));
      const QImage image = icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
      QSet<QRgb> colours;
      for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
          if (qAlpha(image.pixel(x, y)) != 0) colours.insert(image.pixel(x, y));
        }
      }
      observed.iconColours = static_cast<int>(colours.size());
    }
    observed.displayName = QApplication::applicationDisplayName();
    observed.applicationTitle = kurswandler::Application->Title();
    observed.version = QApplication::applicationVersion();
    observed.pasteCaption = QLineEdit::tr("&Paste");
    // Whatever happens, the loop ends: a failure shows as a failed check, not as a hang.
    QTimer::singleShot(10000, [] {
      observed.loopOutlivedTheWindow = true;
      QApplication::exit();
    });
    auto* form = kurswandler::Kurswandler;
    if (form == nullptr) return;
    Maximise(form, [form](bool unchanged) {
      observed.windowStaysUnmaximised = unchanged;
      RaiseTheErrorBox(form, [form] {
        // As the user would: closing the main window must end the loop.
        form->close();
      });
    });
  });
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(WatchStartUp)

int main(int argc, char** argv) {
  const int exitCode = kurswandler::StartUp(argc, argv);

  int passed = 0;
  int failed = 0;
  const auto check = [&](bool condition, const char* what) {
    condition ? ++passed : ++failed;
    if (!condition) std::printf("FAIL: %s\n", what);
  };
  check(!observed.loopOutlivedTheWindow, "closing the main window ends the message loop");
  check(exitCode == 0, "start-up returns 0");
  check(observed.windowShown, "the message loop shows exactly one window");
  check(observed.isTheGlobalWindow, "the global Kurswandler points to the main window");
  check(observed.windowTitle == "Kurswandler", "the window caption is \"Kurswandler\"");
  check(observed.applicationTitle == "Kurswandler", "the application title is \"Kurswandler\"");
  check(observed.displayName == "Kurswandler", "the task-bar name is \"Kurswandler\"");
  check(observed.version == KURSWANDLER_EXPECTED_VERSION,
        "the application version is the project's, " KURSWANDLER_EXPECTED_VERSION);
  // Run under German settings: Qt's own texts are German from start-up on ("Einf&ügen").
  // Without Qt's translations that cannot hold; the run then counts as skipped (exit code
  // 77), not as passed.
  if (observed.qtGermanTexts) {
    check(QString(observed.pasteCaption).remove('&') == QString::fromUtf8("Einfügen"),
          "Qt's own texts are German");
  } else {
    std::printf("SKIPPED: Qt's German texts are not installed (Debian package qt6-translations-l10n)\n");
  }
  check(observed.windowStaysUnmaximised, "a maximise from outside leaves the window as it was");
  check(observed.boxSeen, "an unreadable amount opens the error box");
  check(observed.boxOwnedByTheWindow, "the error box belongs to the main window");
  check(observed.boxTransientForTheWindow, "the error box's window is transient for the main window's");
  check(observed.boxModal, "the error box is modal");
  check(observed.boxOffersCloseOnly, "the error box is a dialog with close, without minimise or maximise");
  check(observed.controlsHaveNoWindowOfTheirOwn,
        "the window's contents get no window of their own when the box opens");
  check(observed.boxStaysUnmaximised, "a maximise from outside leaves the error box as it was");
  check(observed.iconIs32By32, "the window icon is MAINICON, 32 x 32");
  check(observed.iconColours > 1 && observed.iconColours <= 16, "the icon has at most 16 colours");
  std::printf("%d passed, %d failed\n", passed, failed);
  if (failed != 0) return 1;
  return observed.qtGermanTexts ? 0 : 77;
}
