// The accessible interfaces of the labels and the selector, and the saying of a label's new
// caption. A result label is named for what it shows ("Ergebnis"), and what it shows
// ("51,1241") is its text, as in any text field.
#include "ScreenReader.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <utility>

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

// Qt's own interface for a combo box is named, on Linux, by the text the box holds, and leaves
// the name to a label that points at the box; the selector has no such label, so its name
// ("Umrechnung") was never heard. This one is named by the accessible name and gives the text
// as its value; like Qt's, its children are the list and the text field, and its action opens
// or closes the list.
class AccessibleComboBox : public QAccessibleWidget {
 public:
  explicit AccessibleComboBox(QWidget* widget) : QAccessibleWidget(widget, QAccessible::ComboBox) {}

  int childCount() const override { return Field() != nullptr ? 2 : 1; }

  QAccessibleInterface* child(int index) const override {
    if (index == 0) return QAccessible::queryAccessibleInterface(Combo()->view());
    if (index == 1 && Field() != nullptr) return QAccessible::queryAccessibleInterface(Field());
    return nullptr;
  }

  int indexOfChild(const QAccessibleInterface* child) const override {
    if (child == nullptr) return -1;
    if (child->object() == Combo()->view()) return 0;
    if (Field() != nullptr && child->object() == Field()) return 1;
    return -1;
  }

  QAccessibleInterface* childAt(int x, int y) const override {  // screen coordinates
    const QLineEdit* field = Field();
    if (field == nullptr || !QRect(field->mapToGlobal(QPoint(0, 0)), field->size()).contains(x, y))
      return nullptr;
    return child(1);
  }

  QString text(QAccessible::Text kind) const override {
    const bool unnamed = kind == QAccessible::Name && widget()->accessibleName().isEmpty();
    if (kind == QAccessible::Value || unnamed) return Combo()->currentText();
    return QAccessibleWidget::text(kind);
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.expandable = true;
    state.expanded = Combo()->view()->isVisible();
    return state;
  }

  QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }

  void doAction(const QString& action) override {
    if (action != showMenuAction() && action != pressAction()) return;
    if (Combo()->view()->isVisible()) {
      Combo()->hidePopup();
    } else {
      Combo()->showPopup();
    }
  }

  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  QComboBox* Combo() const { return static_cast<QComboBox*>(widget()); }
  QLineEdit* Field() const { return Combo()->lineEdit(); }
};

QAccessibleInterface* MakeAccessible(const QString& className, QObject* object) {
  if (!object->isWidgetType()) return nullptr;
  auto* widget = static_cast<QWidget*>(object);
  if (className == QLatin1String("kurswandler::TLabel")) return new AccessibleLabel(widget);
  if (className == QLatin1String("kurswandler::TComboBox")) return new AccessibleComboBox(widget);
  return nullptr;
}

// What a screen reader reads out at once, wherever the focus is, is a notification that
// shows; a label's changed text it ignores. The captions are said as the name of a
// notification of the label's window that has nothing on the screen and shows anew each time.
class Announcement : public QAccessibleObject {
 public:
  Announcement(QObject* anchor, QWidget* window) : QAccessibleObject(anchor), window_(window) {}

  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(window_); }
  int childCount() const override { return 0; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text kind) const override {
    return kind == QAccessible::Name ? said_ : QString();
  }
  QAccessible::Role role() const override { return QAccessible::Notification; }
  QAccessible::State state() const override { return {}; }

  void Say(const QString& said) {
    said_ = said;
    QAccessibleEvent event(object(), QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&event);
  }

 private:
  QWidget* window_;
  QString said_;
};

class CaptionAnnouncer : public QObject {
 public:
  static CaptionAnnouncer& Instance() {
    static QPointer<CaptionAnnouncer> instance;
    if (instance.isNull()) instance = new CaptionAnnouncer(qApp);
    return *instance;
  }

  void Add(QLabel& label) {
    if (!QAccessible::isActive()) return;  // no screen reader listens
    pending_.push_back(&label);
    if (pending_.size() == 1) QMetaObject::invokeMethod(this, &CaptionAnnouncer::Say, Qt::QueuedConnection);
  }

 private:
  using QObject::QObject;

  void Say() {
    QStringList captions;
    QWidget* window = nullptr;
    for (const QPointer<QLabel>& label : std::exchange(pending_, {})) {
      if (label.isNull() || label->text().isEmpty() || !label->isVisible()) continue;
      captions.push_back(label->text());
      window = label->window();
    }
    if (window != nullptr) AnnouncementOf(*window).Say(captions.join(QLatin1Char(' ')));
  }

  // Made the first time, and freed with the window (Qt's accessibility cache frees the
  // interface with the object it stands for).
  static Announcement& AnnouncementOf(QWidget& window) {
    static const QString name = QStringLiteral("kurswandler-announcement");
    QObject* anchor = window.findChild<QObject*>(name, Qt::FindDirectChildrenOnly);
    if (anchor == nullptr) {
      anchor = new QObject(&window);
      anchor->setObjectName(name);
      QAccessible::registerAccessibleInterface(new Announcement(anchor, &window));
    }
    return *static_cast<Announcement*>(QAccessible::queryAccessibleInterface(anchor));
  }

  QList<QPointer<QLabel>> pending_;
};

}  // namespace

void InstallAccessibleInterfaces() {
  static const bool installed = (QAccessible::installFactory(MakeAccessible), true);
  (void)installed;
}

void AnnounceCaption(QLabel& label) { CaptionAnnouncer::Instance().Add(label); }

}  // namespace kurswandler
