// Start-up in four steps inside the error handler of last resort.
#include "WinMain.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <kurswandler/AmountConversion.h>

#include "Forms.h"
#include "Unit1.h"

namespace kurswandler {

int WinMain(int& argc, char** argv) {
  TApplication application(argc, argv);
  try {
    Application->Initialize();
    // On X11 the name is also the class of every window (WM_CLASS), by which task bars
    // group and name them.
    QCoreApplication::setApplicationName(QStringLiteral("Kurswandler"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KURSWANDLER_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral(KURSWANDLER_APP_ID));
    Application->SetTitle(QStringLiteral("Kurswandler"));
    Application->CreateForm(Kurswandler);
    Application->Run();
  } catch (const Exception& error) {
    Application->ShowException(error);
  }
  return 0;
}

}  // namespace kurswandler
