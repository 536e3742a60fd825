// The application object on top of QApplication.
#include "Application.h"

#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>
#include <QWindow>
#include <cstdio>
#include <stdexcept>

#include "Events.h"
#include "PinnedColours.h"
#include "WindowPolicy.h"

namespace kurswandler {

TApplication* Application = nullptr;

namespace {

// Whether the window system made a window for the widget, asking for one first. Where it
// cannot (a session without a usable display), Qt only logs it and carries on with
// nothing on screen.
bool HasPlatformWindow(QWidget& widget) {
  widget.winId();
  return widget.windowHandle() != nullptr && widget.windowHandle()->handle() != nullptr;
}

}  // namespace

TApplication::TApplication(int& argc, char** argv) : argc_(argc), argv_(argv) {
  Application = this;
  SetExceptionHandler([](const std::exception_ptr& error) { Application->HandleException(error); });
}

TApplication::~TApplication() {
  forms_.clear();
  if (Application == this) {
    SetExceptionHandler(nullptr);
    Application = nullptr;
  }
}

void TApplication::Initialize() {
  WindowPolicy::ChoosePlatform();
  // Asking a window for its id (as HasPlatformWindow does) makes it native, and Qt would
  // then give every sibling of it a native window too: the error box is a child of the
  // main window, so the window's contents became an X window of their own, named and
  // classed like a top-level, and every tool looking for the program's windows found two.
  QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
  startReport_ = std::make_unique<PlatformReport>();
  qt_ = std::make_unique<QApplication>(argc_, argv_);
  PinTheColours();
  // The platform's own texts (a field's context menu, a box's buttons) in the user's
  // language, as the system gives them. Where no translation is installed, they stay English.
  auto* translator = new QTranslator(qt_.get());
  if (translator->load(QLocale::system(), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(translator);
  }
  // A right-to-left language's translation would turn every window round, the German texts
  // included: the layout stays left to right, only Qt's own words are translated.
  QGuiApplication::setLayoutDirection(Qt::LeftToRight);
  // As on Windows, the program's icon is the executable's resource named MAINICON.
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/MAINICON")));
  // The layout names the fonts of the system it was designed on. Where they are missing,
  // the nearest free faces of the same metrics stand in; past these, fontconfig's own
  // aliases still map the two names to a sans-serif and a monospaced face. (Style hints
  // on the form would add nothing to that, and setting the form's font again after the
  // layout re-resolves every control's font at start-up.)
  QFont::insertSubstitutions("MS Sans Serif", {"Liberation Sans", "DejaVu Sans"});
  QFont::insertSubstitutions("Courier New", {"Liberation Mono", "DejaVu Sans Mono"});
}

void TApplication::SetTitle(const QString& title) {
  title_ = title;
  QApplication::setApplicationDisplayName(title);
}

QString TApplication::Title() const { return title_; }

void TApplication::Run() {
  // The task bar names a window by its icon name; without one, some fall back to the class.
  if (mainForm_ != nullptr) {
    mainForm_->setWindowIconText(title_);
    startReport_->Restart();  // what Qt says from here on is about the window
    mainForm_->show();
    // Without a window there is nothing to run: the program ends as after any error that
    // escapes start-up, with the platform's reason.
    if (!HasPlatformWindow(*mainForm_)) {
      mainForm_->hide();  // no owner for the box: a window without a window would be one
      throw std::runtime_error(CannotOpenTheWindow(startReport_->Reason()).toStdString());
    }
    WindowPolicy::MainWindowShown(*mainForm_);
  }
  startReport_.reset();
  QApplication::exec();
}

void TApplication::ShowException(const std::exception& error) {
  if (!qt_) {  // nothing to show a box with: the terminal is the last place left
    std::fprintf(stderr, "%s\n", error.what());
    return;
  }
  // A dialog of the main window, as a message box of the application is: transient for it
  // (no task-bar entry of its own, minimised and restored with it), modal, centred over
  // it, and with nothing on its title bar but close.
  QWidget* owner = mainForm_ != nullptr && mainForm_->isVisible() ? mainForm_ : nullptr;
  QMessageBox box(QMessageBox::Critical, title_, QString::fromUtf8(error.what()), QMessageBox::Ok, owner,
                  WindowPolicy::BoxFlags);
  box.setTextFormat(Qt::PlainText);  // an amount like "<b>1</b>" is shown as typed
  box.setWindowIconText(title_);
  if (!HasPlatformWindow(box)) {
    std::fprintf(stderr, "%s\n", error.what());
    return;
  }
  WindowPolicy::PrepareBox(box, owner);
  box.exec();
}

void TApplication::HandleException(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& caught) {
    ShowException(caught);
  } catch (...) {
    ShowException(std::runtime_error("Unbekannter Fehler."));
  }
}

}  // namespace kurswandler
