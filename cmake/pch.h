// Precompiled Qt headers shared by the program's libraries and its tests. Only the few headers
// that nearly every file includes: loading a precompiled header costs in proportion to its size,
// and one of whole Qt modules (about 280 MB) cost each compile more than it saved.
#pragma once
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>
