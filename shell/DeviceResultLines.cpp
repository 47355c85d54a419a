#include "shell/DeviceResultLines.h"

#include "shell/CoolGrid.h"

#include <QTime>

QString DeviceOutcomeLine(const QString &text, const QString &macId, const QString &serial, LogBracket form)
{
    switch (form) {
    case LogBracket::Before:
        return QLatin1Char('[') + macId + QLatin1Char('-') + serial + QLatin1Char(']') + text;
    case LogBracket::BeforeSpaced:
        return QLatin1Char('[') + macId + QLatin1String(" - ") + serial + QLatin1Char(']') + text;
    case LogBracket::After:
        break;
    }
    return text + QLatin1Char('[') + macId + QLatin1Char('-') + serial + QLatin1Char(']');
}

int AddGridRow(CoolGrid *grid, const QStringList &cells)
{
    // The header row counts as filled, so the first row always gets a row of its own.
    if (!grid->TextMatrix(grid->Rows() - 1, 1).isEmpty())
        grid->SetRows(grid->Rows() + 1);
    const int row = grid->Rows() - 1;
    for (int c = 0; c < cells.size(); ++c)
        grid->SetTextMatrix(row, c + 1, cells.at(c));
    return row;
}

void AddResultRow(CoolGrid *grid, const QString &caption, const QString &target, const QString &text)
{
    if (grid->Cols() < 5)
        grid->SetCols(5);
    // A result list has no ticks: its column 1 holds the time.
    if (grid->ColBoolean(1))
        grid->SetColBoolean(1, false);
    AddGridRow(grid, {QTime::currentTime().toString(QStringLiteral("hh:mm:ss")), caption, target, text});
}
