// A label that sizes itself to its caption, so that no result or unit text is clipped,
// and that gives screen readers its caption as text beside its accessible name.
#pragma once

#include <QLabel>
#include <QString>

namespace kurswandler {

class TLabel : public QLabel {
  Q_OBJECT

 public:
  explicit TLabel(QWidget* parent = nullptr);

  // Hides QLabel::setText: the form and the stored layout set captions through this.
  // An empty caption keeps the stored size.
  void setText(const QString& text);
};

}  // namespace kurswandler
