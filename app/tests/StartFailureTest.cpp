// An error that escapes start-up, of each kind start-up can meet: the program's own
// Exception, a std::bad_alloc, and something that is no std::exception. Each is shown in
// the error box as an event handler's would be, and the exit status says the start failed.
// Run once per kind: start_failure_test exception|bad_alloc|other
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <new>
#include <string>

#include <kurswandler/AmountConversion.h>

#include "Application.h"
#include "StartUp.h"

int main(int argc, char** argv) {
  const std::string kind = argc > 1 ? argv[1] : "";
  QString shown;
  int code = -1;
  {
    kurswandler::TApplication application(argc, argv);
    code = kurswandler::RunGuarded(application, [&kind, &shown] {
      kurswandler::Application->Initialize();
      kurswandler::Application->SetTitle(QStringLiteral("Kurswandler"));
      // Answers the box once it is open; owned by Qt, so that it outlives what is thrown.
      auto* answer = new QTimer(qApp);
      QObject::connect(answer, &QTimer::timeout, [&shown] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        shown = box->windowTitle() + ": " + box->text();
        box->button(QMessageBox::Ok)->click();
      });
      answer->start(10);
      if (kind == "exception")
        throw kurswandler::Exception(kurswandler::ErrorKind::UnreadableAmount, "Kaputt.");
      if (kind == "bad_alloc") throw std::bad_alloc();
      throw 42;
    });
  }
  const QString expected = kind == "exception"   ? "Kurswandler: Kaputt."
                           : kind == "bad_alloc" ? QString("Kurswandler: ") + std::bad_alloc().what()
                                                 : "Kurswandler: Unbekannter Fehler.";
  int failed = 0;
  if (code != 1) {
    std::printf("FAIL: %s: exit status %d, not 1\n", kind.c_str(), code);
    ++failed;
  }
  if (shown != expected) {
    std::printf("FAIL: %s: the box showed \"%s\", not \"%s\"\n", kind.c_str(), qPrintable(shown),
                qPrintable(expected));
    ++failed;
  }
  std::printf("%d passed, %d failed\n", 2 - failed, failed);
  return failed == 0 ? 0 : 1;
}
