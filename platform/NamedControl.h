// Creates a window's control under the name that handlers and tests find it by. Push buttons do
// not become the dialog's default button, so Enter in a text box presses nothing by surprise.
#pragma once

#include <QPushButton>
#include <QString>
#include <QWidget>
#include <type_traits>

template <class Control>
Control *NamedControl(const char *name, QWidget *parent)
{
    auto *control = new Control(parent);
    control->setObjectName(QLatin1String(name));
    if constexpr (std::is_base_of_v<QPushButton, Control>)
        control->setAutoDefault(false);
    return control;
}

// A control array's element, named "name_index".
template <class Control>
Control *NamedElement(const char *name, int index, QWidget *parent)
{
    auto *control = NamedControl<Control>(name, parent);
    control->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(index));
    return control;
}

// Names a control made elsewhere.
template <class Control>
Control *Named(Control *control, const char *name)
{
    control->setObjectName(QLatin1String(name));
    return control;
}
