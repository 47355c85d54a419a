// The shared report of a run-time error: a critical box without a title of its own.
#pragma once

#include "core/RuntimeError.h"

#include <QString>

// The report's text: source, place and line; the error's source; description and number; extra.
QString FormatErrorMessage(const QString &source, const QString &place, const RuntimeError &error,
                           const QString &extra);

void ShowErrorMessage(const QString &source, const QString &place, const RuntimeError &error,
                      const QString &extra = QString());
// For handlers that have only a description (number 0 unless the system reports one).
void ShowErrorMessage(const QString &source, const QString &place, const QString &description,
                      const QString &extra = QString());
