// Start-up in four steps inside the handler of last resort.
#include "StartUp.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <exception>

#include "Application.h"
#include "Unit1.h"

namespace kurswandler {

int RunGuarded(TApplication& application, const std::function<void()>& steps) {
  try {
    steps();
    return 0;
  } catch (...) {
    // Every kind, as for an event handler: a std::bad_alloc too is shown, not the end of
    // the program in std::terminate. A start that failed is no success.
    application.HandleException(std::current_exception());
    return 1;
  }
}

int StartUp(int& argc, char** argv) {
  TApplication application(argc, argv);
  return RunGuarded(application, [] {
    Application->Initialize();
    // On X11 the name is also the class of every window (WM_CLASS), by which task bars
    // group and name them.
    QCoreApplication::setApplicationName(QStringLiteral("Kurswandler"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KURSWANDLER_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral(KURSWANDLER_APP_ID));
    Application->SetTitle(QStringLiteral("Kurswandler"));
    Application->CreateForm(Kurswandler);
    Application->Run();
  });
}

}  // namespace kurswandler
