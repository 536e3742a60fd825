// What the program does to its top-level windows, whatever the window manager or compositor
// does to them: the one home for a desktop's quirks with the main window and the error box.
#pragma once

#include <QWidget>
#include <Qt>

namespace kurswandler {

// The rules: no maximise (nor full screen) sticks on either window; the error box opens
// centred over its owner; the box and the window are minimised and restored together (the
// box is a dialog of its owner, so that the window system treats the two as one).
class WindowPolicy {
 public:
  // The error box's title bar: a caption, the system menu and close, no minimise or maximise.
  static constexpr Qt::WindowFlags BoxFlags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint |
                                              Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                              Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

  // Before the application object exists: the window system the program talks to, where
  // the desktop's own choice would break one of the rules above.
  static void ChoosePlatform();
  // While the main window is built: where the window system shows a maximise button, it is
  // disabled.
  static void PrepareMainWindow(QWidget& window);
  // Once the main window is shown and has its window on the screen.
  static void MainWindowShown(QWidget& window);
  // Before the error box is shown, with its owner (none when the main window is not shown).
  static void PrepareBox(QWidget& box, QWidget* owner);
};

}  // namespace kurswandler
