// Which window system the program asks Qt for, per session: X11 on GNOME's and KDE's
// Wayland where Xwayland is there, and the user's or Qt's own choice everywhere else.
#include <QTest>

#include "WindowPolicy.h"

namespace {

const char* const kVariables[] = {"QT_QPA_PLATFORM", "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP",
                                  "WAYLAND_DISPLAY", "DISPLAY"};

}  // namespace

class WindowPolicyTest : public QObject {
  Q_OBJECT

 private slots:
  void choosesThePlatform_data() {
    QTest::addColumn<QStringList>("session");  // NAME=VALUE, the rest unset
    QTest::addColumn<QString>("platform");     // what QT_QPA_PLATFORM is afterwards; empty: unset
    const QString wayland = "XDG_SESSION_TYPE=wayland";
    QTest::newRow("GNOME on Wayland")
        << QStringList{wayland, "XDG_CURRENT_DESKTOP=GNOME", "DISPLAY=:0"} << "xcb;wayland";
    QTest::newRow("Ubuntu's GNOME") << QStringList{wayland, "XDG_CURRENT_DESKTOP=ubuntu:GNOME", "DISPLAY=:0"}
                                    << "xcb;wayland";
    QTest::newRow("Plasma on Wayland")
        << QStringList{wayland, "XDG_CURRENT_DESKTOP=KDE", "DISPLAY=:1"} << "xcb;wayland";
    QTest::newRow("Plasma, no session type")
        << QStringList{"WAYLAND_DISPLAY=wayland-0", "XDG_CURRENT_DESKTOP=KDE", "DISPLAY=:1"} << "xcb;wayland";
    QTest::newRow("GNOME on Wayland without Xwayland")
        << QStringList{wayland, "XDG_CURRENT_DESKTOP=GNOME"} << "";
    QTest::newRow("the user's own choice")
        << QStringList{wayland, "XDG_CURRENT_DESKTOP=GNOME", "DISPLAY=:0", "QT_QPA_PLATFORM=wayland"}
        << "wayland";
    QTest::newRow("GNOME on X11") << QStringList{"XDG_SESSION_TYPE=x11", "XDG_CURRENT_DESKTOP=GNOME",
                                                 "DISPLAY=:0"}
                                  << "";
    QTest::newRow("sway") << QStringList{wayland, "XDG_CURRENT_DESKTOP=sway", "DISPLAY=:0"} << "";
    QTest::newRow("no desktop named") << QStringList{wayland, "DISPLAY=:0"} << "";
  }

  void choosesThePlatform() {
    QFETCH(QStringList, session);
    QFETCH(QString, platform);
    QList<QByteArray> saved;
    for (const char* name : kVariables) {
      saved.push_back(qgetenv(name));
      qunsetenv(name);
    }
    for (const QString& variable : session) {
      qputenv(variable.section('=', 0, 0).toUtf8().constData(), variable.section('=', 1).toUtf8());
    }
    kurswandler::WindowPolicy::ChoosePlatform();
    const QString chosen = qEnvironmentVariable("QT_QPA_PLATFORM");
    for (int i = 0; i < saved.size(); ++i) {
      if (saved[i].isNull()) {
        qunsetenv(kVariables[i]);
      } else {
        qputenv(kVariables[i], saved[i]);
      }
    }
    QCOMPARE(chosen, platform);
  }
};

QTEST_APPLESS_MAIN(WindowPolicyTest)
#include "WindowPolicyTest.moc"
