// What every list window shares: the grid `CoolGrid`, a toolbar whose buttons are named by their
// keys, a pop-up menu over the grid with the very same commands, loading the grid from the shared
// list query `gListSql` with the row count in the main window's status bar, and select all / clear.
//
// A list loads its first screen at once and the rest of its rows in the background (or as they are
// read); the count it shows is the engine's count of the query. It opens filling the main window's
// work area, and its count leaves the status bar when it closes.
//
// A list window derives from ListWindow, adds its commands in its constructor (toolbar order),
// sets gListSql and calls LoadData. The toolbar button, the pop-up item and RunCommand(key) all run
// the same command, so a right tested here is tested on every road.
#pragma once

#include "core/Recordset.h"
#include "shell/CoolGrid.h"

#include <QAction>
#include <QHash>
#include <QMenu>
#include <QString>
#include <QToolBar>
#include <QWidget>
#include <functional>

class ListWindow : public QWidget {
    Q_OBJECT
public:
    // `section`: the window's language section (also its objectName); `functionId`: the function
    // whose rights the commands test.
    ListWindow(const QString &section, int functionId, QWidget *parent = nullptr);

    QString Section() const { return m_section; }
    int FunctionId() const { return m_functionId; }
    CoolGrid *Grid() const { return m_grid; }
    QToolBar *ToolBar() const { return m_toolBar; }
    QMenu *PopupMenu() const { return m_popup; }

    // Adds a command: a toolbar button and a pop-up item named `key`, captioned with the text of
    // `captionKey` of the window's section. With `rightPosition` 1..6 the command first tests that
    // right of the window's function and shows the refusal instead of running; 0 tests nothing.
    QAction *AddCommand(const QString &key, const QString &captionKey, int rightPosition,
                        std::function<void()> run);
    QAction *Command(const QString &key) const;
    // Runs the command of `key` as its button would; false for an unknown key or a refused right.
    bool RunCommand(const QString &key);

    // Reloads the grid from gListSql, lays it out (FormatGrid) and shows the row count in panel 2
    // of the status bar: CountText(n). A failure is reported under the window's caption.
    virtual void LoadData();
    // LoadData for a gListSql with "?" marks: `params` are bound to them, for the count and for
    // Data() as well.
    void LoadDataWith(const QVariantList &params);
    // The same load from a query the window keeps to itself: gListSql, which a list under a modal
    // window may reload, is neither read nor written.
    void LoadQuery(const QString &sql, const QVariantList &params);
    // The same list load into another grid of the window (a second tab's list): first screen at
    // once, the rest as read; the window's own grid, Data() and the status bar are left alone.
    // False, reported under the window's caption, when the query fails.
    bool LoadGrid(CoolGrid *grid, const QString &sql, const QVariantList &params);
    // The recordset of the last LoadData (closed when it failed), read when first asked for: the
    // grid does not hold the rows a second time for windows that never ask.
    const Recordset &Data() const;

    // The status-bar text for n rows: the count key's text + "[" + n + "]" (or the opener set).
    QString CountText(int rows) const;
    void SetCountKey(const QString &key) { m_countKey = key; }
    // A list whose count costs a pass over millions of rows shows its first screen before the
    // engine has counted it: the count follows as soon as the event loop runs.
    void SetCountAfterFirstScreen(bool later) { m_countLater = later; }
    void SetCountOpener(const QString &opener) { m_countOpener = opener; }
    // The form "[" + key's text + n + "]" of the reports that put their text inside the brackets.
    void SetCountKeyInside(bool inside) { m_countKeyInside = inside; }
    // Writes CountText(rows) into panel 2, as LoadData does (for windows that load their own way).
    void ShowCount(int rows);

    void SelectAll(); // ticks every data row
    void ClearAll();  // clears every tick
    // Closes the window as every window closes itself (CloseItself): with its MDI frame, or with the
    // dialog hosting its modal showing, when it has one.
    void CloseWindow();

    QString Text(const QString &key) const; // the window's own language text

protected:
    // Lays out the grid after every load: columns, header texts, widths in twips.
    virtual void FormatGrid() {}
    // Double click on a data row (1-based).
    virtual void GridDoubleClicked(int row) { Q_UNUSED(row); }

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void WriteCount();
    void ClearCount();
    void FillWorkArea();

    struct CommandEntry {
        QAction *action = nullptr;
        std::function<void()> run;
    };
    QHash<QString, CommandEntry> m_commands;
    QString m_section;
    int m_functionId;
    QString m_countKey = QStringLiteral("Tip1");
    QString m_countOpener = QStringLiteral("[");
    bool m_countKeyInside = false;
    CoolGrid *m_grid;
    QToolBar *m_toolBar;
    QMenu *m_popup;
    QString m_loadedSql;
    QVariantList m_loadedParams;
    mutable Recordset m_data;
    mutable bool m_dataRead = true;
    QString m_countText; // what this window last wrote into the status bar
    bool m_placed = false;
    bool m_countLater = false;
    int m_loadSerial = 0; // a count asked for an earlier load is dropped

    // The engine's count of the list still being read: the rows the grid expects, or -1 for a
    // list the engine cannot count, which is then read whole.
    void ExpectRows(CoolGrid *grid, qint64 count);
    // Clears `grid` and starts reading `sql` into it; *loading tells whether rows are still to come.
    bool FillGrid(CoolGrid *grid, const QString &sql, const QVariantList &params, bool *loading);
};
