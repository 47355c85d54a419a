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

int AddGridRow(CoolGrid *grid, const QStringList &cells) { return AddGridRows(grid, {cells}); }

int AddGridRows(CoolGrid *grid, const QList<QStringList> &rows)
{
    if (rows.isEmpty())
        return grid->Rows();
    int next = 0;
    // The header row counts as filled, so the first row always gets a row of its own; an empty
    // last row takes the first.
    const int first = grid->TextMatrix(grid->Rows() - 1, 1).isEmpty() ? grid->Rows() - 1 : grid->Rows();
    if (first < grid->Rows()) {
        for (int c = 0; c < rows.first().size(); ++c)
            grid->SetTextMatrix(first, c + 1, rows.first().at(c));
        next = 1;
    }
    grid->AddRows(next == 0 ? rows : rows.mid(next), 1);
    return first;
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
