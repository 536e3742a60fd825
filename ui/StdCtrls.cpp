// TLabel and its accessible interface: a result label is named for what it shows
// ("Ergebnis"), and what it shows ("51,1241") is its text, as in any text field.
#include "StdCtrls.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace kurswandler {
namespace {

class AccessibleLabel : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit AccessibleLabel(QWidget* widget) : QAccessibleWidget(widget, QAccessible::StaticText) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Name && widget()->accessibleName().isEmpty()) return Caption();
    return QAccessibleWidget::text(kind);
  }

  QString text(int startOffset, int endOffset) const override {
    return Caption().mid(startOffset, endOffset - startOffset);
  }
  int characterCount() const override { return static_cast<int>(Caption().size()); }
  void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  QRect characterRect(int) const override { return {}; }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int, int* startOffset, int* endOffset) const override {
    *startOffset = *endOffset = 0;
    return {};
  }

 private:
  QString Caption() const { return static_cast<const QLabel*>(widget())->text(); }
};

QAccessibleInterface* MakeAccessibleLabel(const QString& className, QObject* object) {
  if (className == QLatin1String("kurswandler::TLabel") && object->isWidgetType()) {
    return new AccessibleLabel(static_cast<QWidget*>(object));
  }
  return nullptr;
}

}  // namespace

TLabel::TLabel(QWidget* parent) : QLabel(parent) {
  static const bool installed = (QAccessible::installFactory(MakeAccessibleLabel), true);
  (void)installed;
}

void TLabel::setText(const QString& text) {
  const QString old = QLabel::text();
  QLabel::setText(text);
  if (!text.isEmpty()) resize(sizeHint());
  QAccessibleTextUpdateEvent event(this, 0, old, text);
  QAccessible::updateAccessibility(&event);
}

}  // namespace kurswandler
