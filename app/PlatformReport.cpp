// Qt ends a program whose platform plugin cannot start (no display, a compositor that is
// gone) with an English message and abort(), from inside QApplication's constructor and
// before the program could say anything. A message handler is the one place that sees it
// coming; it cannot return into Qt there, so it ends the process itself.
#include "PlatformReport.h"

#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace kurswandler {
namespace {

constexpr qsizetype KeptReasons = 3;

std::mutex guard;
QtMessageHandler passOn = nullptr;
QStringList kept;

QString Joined() { return kept.join(QStringLiteral("; ")); }

void Keep(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  {
    const std::lock_guard<std::mutex> lock(guard);
    if (type == QtFatalMsg) {
      const QString reason = kept.isEmpty() ? message.section('\n', 0, 0).trimmed() : Joined();
      std::fprintf(stderr, "%s\n", CannotOpenTheWindow(reason).toUtf8().constData());
      std::fflush(stderr);
      // Not exit(): QApplication is half made, and nothing of the program is to be saved.
      std::_Exit(1);
    }
    const QString text = message.trimmed();
    if (type != QtDebugMsg && kept.size() < KeptReasons && !kept.contains(text)) kept << text;
  }
  passOn(type, context, message);
}

}  // namespace

QString CannotOpenTheWindow(const QString& reason) {
  QString text = QStringLiteral("Das Fenster von Kurswandler laesst sich nicht oeffnen.");
  if (!reason.isEmpty()) text += QStringLiteral(" Grund: ") + reason;
  return text;
}

PlatformReport::PlatformReport() : previous_(qInstallMessageHandler(Keep)) {
  const std::lock_guard<std::mutex> lock(guard);
  passOn = previous_;
  kept.clear();
}

PlatformReport::~PlatformReport() { qInstallMessageHandler(previous_); }

void PlatformReport::Restart() {
  const std::lock_guard<std::mutex> lock(guard);
  kept.clear();
}

QString PlatformReport::Reason() const {
  const std::lock_guard<std::mutex> lock(guard);
  return Joined();
}

}  // namespace kurswandler
