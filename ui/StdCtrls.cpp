// The standard controls; what a screen reader hears from them is in ScreenReader.cpp.
#include "StdCtrls.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <algorithm>
#include <limits>

#include "ScreenReader.h"

namespace kurswandler {
namespace {

QString FirstLine(const QString& text) {
  const auto end = std::find_if(text.begin(), text.end(), [](QChar c) { return c == '\n' || c == '\r'; });
  return text.left(end - text.begin());
}

// Later Qt versions name the menu's actions; before, the entry is known by its text.
QAction* PasteAction(const QMenu* menu) {
  const QString caption = QLineEdit::tr("&Paste");
  for (QAction* action : menu->actions()) {
    if (action->objectName() == QLatin1String("edit-paste") ||
        action->text().section('\t', 0, 0) == caption) {
      return action;
    }
  }
  return nullptr;
}

}  // namespace

TLabel::TLabel(QWidget* parent) : QLabel(parent) { InstallAccessibleInterfaces(); }

void TLabel::setText(const QString& text) {
  const QString old = QLabel::text();
  QLabel::setText(text);
  AutoSize();
  QAccessibleTextUpdateEvent event(this, 0, old, text);
  QAccessible::updateAccessibility(&event);
  AnnounceCaption(*this);
}

void TLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange) AutoSize();
}

void TLabel::AutoSize() {
  if (!text().isEmpty()) resize(sizeHint());
}

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {
  // Qt's default of 32,767 characters would cut a longer paste without a word, and a
  // different amount would be converted than the one pasted.
  setMaxLength(std::numeric_limits<int>::max());
}

void TEdit::PasteFrom(QClipboard::Mode mode) {
  if (isReadOnly()) return;
  const QString line = FirstLine(QGuiApplication::clipboard()->text(mode));
  if (!line.isEmpty() || hasSelectedText()) insert(line);
}

void TEdit::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Paste)) {
    PasteFrom(QClipboard::Clipboard);
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void TEdit::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = createStandardContextMenu();
  menu->setAttribute(Qt::WA_DeleteOnClose);
  if (QAction* paste = PasteAction(menu)) {
    paste->disconnect(this);
    connect(paste, &QAction::triggered, this, [this] { PasteFrom(QClipboard::Clipboard); });
  }
  menu->popup(event->globalPos());
}

void TEdit::mouseReleaseEvent(QMouseEvent* event) {
  // X11's middle-button paste of the selection.
  if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
    deselect();
    PasteFrom(QClipboard::Selection);
    event->accept();
    return;
  }
  QLineEdit::mouseReleaseEvent(event);
}

void TEdit::dropEvent(QDropEvent* event) {
  const QMimeData* mime = event->mimeData();
  if (mime == nullptr || !mime->hasText()) {
    QLineEdit::dropEvent(event);
    return;
  }
  QMimeData line;
  line.setText(FirstLine(mime->text()));
  QDropEvent copy(event->position(), event->possibleActions(), &line, event->buttons(), event->modifiers(),
                  event->type());
  copy.setDropAction(event->dropAction());
  QLineEdit::dropEvent(&copy);
  event->setDropAction(copy.dropAction());
  event->setAccepted(copy.isAccepted());
}

TComboBox::TComboBox(QWidget* parent) : QComboBox(parent) {
  InstallAccessibleInterfaces();
  // Making it editable this way keeps a later setEditable(true) from the layout a no-op.
  setLineEdit(new TEdit(this));
  // Qt completes typed text inline to the first matching entry, and selects the entry
  // whose text the field holds when editing finishes. The list selects only on a pick.
  setCompleter(nullptr);
  disconnect(lineEdit(), &QLineEdit::editingFinished, this, nullptr);
  // The field takes the control's cursor instead of its own I-beam.
  lineEdit()->unsetCursor();
  view()->installEventFilter(this);
}

void TComboBox::showPopup() {
  QComboBox::showPopup();
  // With nothing picked, Qt would make the first entry current, unhighlighted, once the list
  // takes the focus: Down would then step to the second and Enter would pick the first.
  if (currentIndex() < 0) view()->setCurrentIndex(QModelIndex());
}

bool TComboBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view() && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (enter && !view()->currentIndex().isValid()) {
      hidePopup();
      return true;
    }
  }
  return QComboBox::eventFilter(watched, event);
}

TButton::TButton(QWidget* parent) : QPushButton(parent) {}

void TButton::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    click();
    event->accept();
    return;
  }
  QPushButton::keyPressEvent(event);
}

}  // namespace kurswandler
