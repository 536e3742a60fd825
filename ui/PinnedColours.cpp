// The pinned colours and the style that hands them out. A desktop's scheme reaches a window
// three ways: the application's palette, palettes of its own for lists, menus, labels and
// buttons, and a style that colours a widget as it polishes it (a Windows visual style
// gives tooltips a light grey text). Set on each widget as it is polished, after the
// platform's style, the pinned palette beats all three.
#include "PinnedColours.h"

#include <QApplication>
#include <QStyleFactory>
#include <QWidget>

namespace kurswandler {

QPalette PinnedPalette() {
  const QColor face(239, 239, 239);
  const QColor grey(96, 96, 96);
  // The bevels' shades are worked out from the button face.
  QPalette palette(face, Qt::white);
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    const QColor text = group == QPalette::Disabled ? grey : QColor(Qt::black);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
      palette.setColor(group, role, text);
    }
    palette.setColor(group, QPalette::Window, Qt::white);
    palette.setColor(group, QPalette::Base, Qt::white);
    palette.setColor(group, QPalette::AlternateBase, face);
    palette.setColor(group, QPalette::Button, face);
    palette.setColor(group, QPalette::Highlight, QColor(10, 36, 106));
    palette.setColor(group, QPalette::HighlightedText, Qt::white);
    palette.setColor(group, QPalette::PlaceholderText, grey);
    palette.setColor(group, QPalette::ToolTipBase, QColor(255, 255, 220));
    palette.setColor(group, QPalette::ToolTipText, Qt::black);
  }
  palette.setResolveMask(~QPalette::ResolveMask{0});
  return palette;
}

// Every widget, not only every window: a widget takes from its window only the roles set
// on the window, and the selector sets its own palette on its list whenever its palette
// changes, which would hand the list the desktop's colours for every role the selector
// itself had not set.
void PinnedColours::polish(QWidget* widget) {
  QProxyStyle::polish(widget);
  widget->setPalette(PinnedPalette());
}

void PinTheColours() {
  if (qobject_cast<PinnedColours*>(QApplication::style()) != nullptr) return;
  QApplication::setStyle(new PinnedColours(QStyleFactory::create(QApplication::style()->name())));
}

}  // namespace kurswandler
