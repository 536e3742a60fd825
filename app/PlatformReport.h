// What Qt says while the program starts: kept as the reason to give when the window cannot
// be made, and its fatal end (no platform at all) turned into the program's own message
// and exit status.
#pragma once

#include <QString>
#include <QtGlobal>

namespace kurswandler {

// The program's message when its window cannot be opened, with the platform's reason.
QString CannotOpenTheWindow(const QString& reason);

// While one lives, Qt's messages go on as before and are kept besides; a fatal one ends
// the program at once with its own message on standard error and exit status 1, where Qt
// would abort.
class PlatformReport {
 public:
  PlatformReport();
  ~PlatformReport();
  PlatformReport(const PlatformReport&) = delete;
  PlatformReport& operator=(const PlatformReport&) = delete;

  // Forgets what was said so far: what follows is about the next step alone.
  void Restart();
  // The first few different messages since the start or the last Restart, one after
  // another: a failed step repeated says the same again.
  QString Reason() const;

 private:
  QtMessageHandler previous_;
};

}  // namespace kurswandler
