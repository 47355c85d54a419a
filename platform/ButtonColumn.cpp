/*
 * Equal stretches above and below share the spare height, so the buttons stay grouped and centred.
 */
#include "platform/ButtonColumn.h"

#include <QVBoxLayout>

QVBoxLayout *ButtonColumn(std::initializer_list<QWidget *> buttons)
{
    auto *column = new QVBoxLayout;
    column->addStretch();
    for (QWidget *b : buttons)
        column->addWidget(b);
    column->addStretch();
    return column;
}
