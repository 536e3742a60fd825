// A label that sizes itself to its caption, so that no result or unit text is clipped.
#pragma once

#include <QLabel>

namespace kurswandler {

class TLabel : public QLabel {
  Q_OBJECT

 public:
  using QLabel::QLabel;

  // Hides QLabel::setText: the form and the stored layout set captions through this.
  // An empty caption keeps the stored size.
  void setText(const QString& text) {
    QLabel::setText(text);
    if (!text.isEmpty()) resize(sizeHint());
  }
};

}  // namespace kurswandler
