// The standard controls of the window, with the habits users know from the original
// platform where Qt's own controls differ: labels that size themselves to their caption,
// single-line fields that keep only the first line of a paste, an editable drop-down that
// completes and selects nothing on its own, and a push button that Enter presses.
#pragma once

#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>

class QContextMenuEvent;
class QDropEvent;
class QEvent;
class QKeyEvent;
class QMouseEvent;

namespace kurswandler {

class TLabel : public QLabel {
  Q_OBJECT

 public:
  explicit TLabel(QWidget* parent = nullptr);

  // Hides QLabel::setText: the form and the stored layout set captions through this.
  // An empty caption keeps the stored size.
  void setText(const QString& text);

 protected:
  // The layout sets a caption before the form's font reaches the label; it is sized
  // again with the font it is drawn in.
  void changeEvent(QEvent* event) override;

 private:
  void AutoSize();
};

// A single-line field: whatever is pasted, dropped or inserted from the selection keeps
// only its text before the first line break, as a copied spreadsheet cell ends in one.
class TEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit TEdit(QWidget* parent = nullptr);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void PasteFrom(QClipboard::Mode mode);
};

// An editable drop-down whose text field is a TEdit. Typed text neither completes to an
// entry nor selects one: only a pick from the list (mouse or arrow keys) does. Its mouse
// cursor covers the text field too. The opened list's keys are the original platform's:
// opened with nothing picked, the first Down highlights the first entry, and Enter on no
// highlighted entry closes it picking nothing.
class TComboBox : public QComboBox {
  Q_OBJECT

 public:
  explicit TComboBox(QWidget* parent = nullptr);

  void showPopup() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// A push button that Enter and the keypad's Enter press while it has the focus, without
// being the window's default button.
class TButton : public QPushButton {
  Q_OBJECT

 public:
  explicit TButton(QWidget* parent = nullptr);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace kurswandler
