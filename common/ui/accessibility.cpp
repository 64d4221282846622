#include "common/ui/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QListView>
#include <QTimer>

namespace common::ui {

namespace {

// The announcer is a status bar and its one child the notification; a reader leaves the
// role of a notification in a status bar unspoken.
QAccessibleInterface* AnnouncerRoles(const QString&, QObject* object) {
    if (!object->isWidgetType()) return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (qobject_cast<Announcer*>(object))
        return new QAccessibleWidget(widget, QAccessible::StatusBar);
    if (qobject_cast<Announcer*>(object->parent()))
        return new QAccessibleWidget(widget, QAccessible::Notification);
    return nullptr;
}

class CurrentItemOnFocus : public QObject {
  public:
    explicit CurrentItemOnFocus(QListView* view) : QObject(view), view_(view) {}

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // The list's own focus notice goes out after this event; the row's must follow it.
        if (event->type() == QEvent::FocusIn)
            QTimer::singleShot(0, this, &CurrentItemOnFocus::Tell);
        return false;
    }

  private:
    void Tell() {
        const QModelIndex current = view_->currentIndex();
        if (!view_->hasFocus() || !current.isValid() || !QAccessible::isActive()) return;
        QAccessibleEvent focus(view_, QAccessible::Focus);
        focus.setChild(current.row());
        QAccessible::updateAccessibility(&focus);
    }

    QListView* view_;
};

}  // namespace

Announcer::Announcer(QWidget* parent, Inactive inactive) : QWidget(parent), inactive_(inactive) {
    static const bool installed = (QAccessible::installFactory(AnnouncerRoles), true);
    (void)installed;
    setObjectName("announcer");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(0, 0, 0, 0);
    note_ = new QWidget(this);
    note_->setObjectName("announcement");
    note_->setGeometry(0, 0, 0, 0);
    note_->hide();
    qApp->installEventFilter(this);  // until the first activation
}

bool Announcer::Owns(const QWidget* widget) const {
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w == window()) return true;
    return false;
}

void Announcer::Announce(const QString& text) {
    const QString spoken = text.trimmed();
    if (spoken.isEmpty()) return;
    if (was_active_ || Owns(QApplication::activeWindow())) {
        Activated();
        Speak(spoken);
    } else if (inactive_ == Inactive::kHold) {
        held_ += held_.isEmpty() ? spoken : '\n' + spoken;
    }
}

QString Announcer::text() const {
    return held_.isEmpty() ? note_->accessibleName() : held_;
}

bool Announcer::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::WindowActivate && watched->isWidgetType() &&
        Owns(static_cast<QWidget*>(watched)))
        Activated();
    return false;
}

void Announcer::Activated() {
    if (was_active_) return;
    was_active_ = true;
    qApp->removeEventFilter(this);
    if (!held_.isEmpty()) Speak(held_);
    held_.clear();
}

void Announcer::Speak(const QString& text) {
    // A reader speaks the notification as it shows; its command that reads the status bar
    // says the last text again.
    setAccessibleName(text);
    note_->hide();
    note_->setAccessibleName(text);
    note_->show();
}

void NameCurrentItemOnFocus(QListView* view) {
    view->installEventFilter(new CurrentItemOnFocus(view));
}

}  // namespace common::ui
