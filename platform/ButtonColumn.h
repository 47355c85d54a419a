// The buttons between two lists (add one, add all, remove one, remove all), one above the other
// in the middle of the column.
#pragma once

#include <initializer_list>

class QVBoxLayout;
class QWidget;

QVBoxLayout *ButtonColumn(std::initializer_list<QWidget *> buttons);
