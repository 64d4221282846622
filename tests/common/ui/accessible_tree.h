#pragma once
// The accessibility tree as a screen reader walks it, for the windows' tree checks: which
// controls that can take the focus lack a name, and where Tab takes the keyboard.

#include <QAccessible>
#include <QApplication>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <vector>

namespace common::ui::testing {

// The focusable, visible objects under `window` whose name has no Russian or English letter,
// each as its role and name.
inline QStringList FocusableWithoutName(QWidget* window) {
    static const QRegularExpression letter("[A-Za-zА-Яа-яЁё]");
    QStringList unnamed;
    std::vector<QAccessibleInterface*> todo{QAccessible::queryAccessibleInterface(window)};
    while (!todo.empty()) {
        QAccessibleInterface* node = todo.back();
        todo.pop_back();
        if (!node || node->state().invisible) continue;
        if (node->state().focusable && !node->text(QAccessible::Name).contains(letter))
            unnamed << QString("%1 \"%2\"").arg(node->role()).arg(node->text(QAccessible::Name));
        for (int i = 0; i < node->childCount(); ++i) todo.push_back(node->child(i));
    }
    return unnamed;
}

// The widgets Tab gives the keyboard to, starting at `from`, until it comes back there or
// stays (at most `limit` presses).
inline std::vector<QWidget*> TabCycle(QWidget* from, int limit = 20) {
    from->setFocus(Qt::TabFocusReason);
    std::vector<QWidget*> cycle{from};
    for (int i = 0; i < limit; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        if (!now || now == cycle.back() || now == from) break;
        cycle.push_back(now);
    }
    return cycle;
}

}  // namespace common::ui::testing
