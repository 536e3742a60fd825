// The program's colours, the same on every desktop: one style over the platform's own gives
// them to every window the program opens.
#pragma once

#include <QPalette>
#include <QProxyStyle>

class QWidget;

namespace kurswandler {

// Black on white, a light button face, a dark blue selection with white text, grey for what
// is disabled, black on light yellow for tooltips; every role set, so that none comes from
// the desktop's scheme.
QPalette PinnedPalette();

// The platform's style, with the pinned colours on every widget it polishes: the main window
// and its controls, the selector's list, the error box, the tooltips and the context menus.
class PinnedColours : public QProxyStyle {
  Q_OBJECT

 public:
  using QProxyStyle::polish;
  using QProxyStyle::QProxyStyle;

  void polish(QWidget* widget) override;
};

// Puts the pinned colours over the style the application has now; called once the
// application object exists.
void PinTheColours();

}  // namespace kurswandler
