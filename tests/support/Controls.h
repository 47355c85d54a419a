// Finding a window's controls by name and pressing them, for window tests: a missing control, or
// a button that is hidden or disabled, fails the test with its name.
#pragma once

#include <QAbstractButton>
#include <QTest>
#include <QWidget>

template <class T>
T *Control(QWidget *window, const char *name)
{
    auto *control = window->findChild<T *>(QLatin1String(name));
    if (!control)
        qFatal("no control %s in %s", name, qPrintable(window->objectName()));
    return control;
}

// Clicks the button `name` as the operator would.
inline void Press(QWidget *window, const char *name)
{
    auto *button = Control<QAbstractButton>(window, name);
    QVERIFY2(button->isEnabled() && !button->isHidden(), name);
    button->click();
}
