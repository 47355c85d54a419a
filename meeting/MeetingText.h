// The messages of the meeting windows: a warning box with the text of a key of the window's own
// section, titled Public/Error; a question with OK and Cancel.
#pragma once

#include <QString>

class QWidget;

void MeetingWarn(QWidget *window, const QString &section, const char *key);
bool MeetingAsk(QWidget *window, const QString &section, const char *key);
