// Precompiled Qt headers shared by the main program and its tests.
#pragma once
#include <QtCore>
#include <QtGui>
#include <QtWidgets>
#include <QtSql>
