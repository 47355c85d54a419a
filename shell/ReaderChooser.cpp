/*
 * Lets the operator move reader rows between two lists and hands the second list back as
 * controller code and number pairs. Append fills either list from a query, whose first four
 * columns become the cells. Buttons and double clicks end in the same click methods, which go
 * through MoveOne or MoveAll with the lists in one order or the other. Nothing is written to the
 * database here: the two lists are the whole state, apart from one sort direction for each.
 */
#include "shell/ReaderChooser.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/Rights.h"
#include "shell/CoolGrid.h"
#include "shell/PickerLists.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
QTreeWidget *MakeList(QWidget *parent, const char *name)
{
    auto *list = new QTreeWidget(parent);
    list->setObjectName(QLatin1String(name));
    // The rows are flat, so no room is kept for expand marks.
    list->setRootIsDecorated(false);
    list->setColumnCount(4);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // The header gives sectionClicked, on which ConnectPickerList sorts, only while its sections
    // are clickable.
    list->header()->setSectionsClickable(true);
    list->header()->setSortIndicatorShown(false);
    return list;
}

QPushButton *MakeButton(QWidget *parent, const char *name)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    return b;
}
} // namespace

SqlFilter VisibleReaderRows(const QString &table, const QString &joiner)
{
    // With " and not " as its joiner the door condition is turned round, to go inside the subquery
    // after the join conditions and pick the doors to leave out.
    SqlFilter hidden = DoorCondition(QStringLiteral("D.cDoorId"), QStringLiteral(" and not "));
    if (hidden.sql.isEmpty())
        return hidden;
    // The table name is filled into both %1 of the literal before the door condition is added, so
    // a percent sign in that condition is left alone. The placeholders stay those of the door
    // condition, so its params still fit as they are.
    hidden.sql = joiner + QStringLiteral("not exists (select 1 from MJ_ReadInfo R,MJ_DoorInfo D where R.cMacId=%1.cMacId and "
                                "R.cReadId=%1.cReaderId and D.cDoorId=R.cDoorId")
                     .arg(table)
               + hidden.sql + QLatin1Char(')');
    return hidden;
}

ReaderChooser::ReaderChooser(const QString &section, QWidget *parent, const char *oneToKey) : QWidget(parent), m_section(section)
{
    setObjectName(QStringLiteral("ReaderChooser"));
    ListView1 = MakeList(this, "ListView1");
    ListView2 = MakeList(this, "ListView2");
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    cmdAllFrom1 = MakeButton(this, "cmdAllFrom1");
    cmdOneFrom1 = MakeButton(this, "cmdOneFrom1");
    cmdOneTo1 = MakeButton(this, "cmdOneTo1");
    cmdAllTo1 = MakeButton(this, "cmdAllTo1");
    // Looks in m_section, which the initialiser list has already set; Clear relies on it too.
    const auto text = [this](const char *key) { return LangText(m_section, QLatin1String(key)); };
    Label2->setText(text("PlaceUnSele"));
    Label3->setText(text("PlaceSele"));
    cmdAllFrom1->setText(text("SeleAll"));
    cmdOneFrom1->setText(text("SeleOne"));
    cmdOneTo1->setText(text(oneToKey));
    cmdAllTo1->setText(text("DeleAll"));

    auto *buttons = new QVBoxLayout;
    buttons->addStretch(1);
    for (QPushButton *b : {cmdAllFrom1, cmdOneFrom1, cmdOneTo1, cmdAllTo1})
        buttons->addWidget(b);
    buttons->addStretch(1);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(Label2, 0, 0);
    grid->addWidget(Label3, 0, 2);
    grid->addWidget(ListView1, 1, 0);
    grid->addLayout(buttons, 1, 1);
    grid->addWidget(ListView2, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);

    connect(cmdOneFrom1, &QPushButton::clicked, this, &ReaderChooser::cmdOneFrom1_Click);
    connect(cmdAllFrom1, &QPushButton::clicked, this, &ReaderChooser::cmdAllFrom1_Click);
    connect(cmdOneTo1, &QPushButton::clicked, this, &ReaderChooser::cmdOneTo1_Click);
    connect(cmdAllTo1, &QPushButton::clicked, this, &ReaderChooser::cmdAllTo1_Click);
    // Each list gets its own direction variable, so sorting one does not turn the other round. The
    // variables are members of the chooser, which is also the context of the connections.
    ConnectPickerList(ListView1, this, [this] { cmdOneFrom1_Click(); }, &m_order1);
    ConnectPickerList(ListView2, this, [this] { cmdOneTo1_Click(); }, &m_order2);
    // Comes last because it needs both lists to exist; it gives them their headers.
    Clear();
}

void ReaderChooser::Clear()
{
    const QStringList heads{LangText(m_section, QStringLiteral("MacNo")), LangText(m_section, QStringLiteral("ReaderId")),
                            LangText(m_section, QStringLiteral("ReaderImpact")), LangText(m_section, QStringLiteral("DoorName"))};
    for (QTreeWidget *list : {ListView1, ListView2}) {
        list->clear();
        list->setHeaderLabels(heads);
        // WidenToContents never narrows a column, so these two must be set back here for a
        // refilled list to start from its opening widths.
        list->setColumnWidth(0, CoolGrid::TwipsToPixels(1000));
        list->setColumnWidth(2, CoolGrid::TwipsToPixels(1000));
    }
}

void ReaderChooser::Append(QTreeWidget *list, const QString &sql, const QVariantList &params)
{
    Recordset rs = ExecuteSql(sql, params);
    // A recordset that is not open adds no rows. Rows go after those already there with no test
    // for equal ones, so a reload calls Clear first.
    for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext())
        list->addTopLevelItem(new QTreeWidgetItem({rs.Text(0), rs.Text(1), rs.Text(2), rs.Text(3)}));
    WidenToContents(list);
}

void ReaderChooser::LoadUnchosen()
{
    // The condition is put straight after the join condition, so it has to bring its own joining
    // word; when it is empty the query takes every door.
    const SqlFilter doors = DoorCondition(QStringLiteral("D.cDoorId"));
    Append(ListView1,
           QStringLiteral("select R.cMacId,R.cReadId,R.vImpact,D.vDoorName from MJ_DoorInfo D,MJ_ReadInfo R "
                          "where R.cDoorId=D.cDoorId") + doors.sql,
           doors.params);
}

void ReaderChooser::AppendChosen(const QString &sql, const QVariantList &params) { Append(ListView2, sql, params); }

QVector<ChosenReader> ReaderChooser::Chosen() const
{
    QVector<ChosenReader> readers;
    for (int i = 0; i < ListView2->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = ListView2->topLevelItem(i);
        // The order is that of the rows on screen, so a header click changes it. A number cell " 3
        // " gives 3, and one that is not a number gives 0.
        readers.append({item->text(0).trimmed(), item->text(1).trimmed().toInt()});
    }
    return readers;
}

void ReaderChooser::MoveOne(QTreeWidget *from, QTreeWidget *to)
{
    QTreeWidgetItem *item = from->currentItem();
    if (!item)
        return;
    // When the other list already has the reader, nothing is added, but the row still leaves this
    // one.
    if (!ListHolds(to, item->text(0), item->text(1)))
        AppendListRow(to, item);
    // Deleting the item also takes it out of its list. It must come after the copy, which reads
    // its cells.
    delete item;
}

void ReaderChooser::MoveAll(QTreeWidget *from, QTreeWidget *to)
{
    // Tested against the list as it stood before the click: two equal rows of `from` both move.
    const int before = to->topLevelItemCount();
    // With 3 rows in `to` and two equal new rows in `from`, `before` stays 3, neither row is found
    // among those 3, and `to` ends with 5.
    for (int i = 0; i < from->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = from->topLevelItem(i);
        bool found = false;
        for (int j = 0; j < before && !found; ++j)
            found = to->topLevelItem(j)->text(0).trimmed() == item->text(0).trimmed()
                 && to->topLevelItem(j)->text(1).trimmed() == item->text(1).trimmed();
        if (!found)
            AppendListRow(to, item);
    }
    // Rows that were found in `to` go as well, so `from` always ends empty.
    from->clear();
}

void ReaderChooser::cmdOneFrom1_Click() { MoveOne(ListView1, ListView2); }
void ReaderChooser::cmdAllFrom1_Click() { MoveAll(ListView1, ListView2); }
void ReaderChooser::cmdOneTo1_Click() { MoveOne(ListView2, ListView1); }
void ReaderChooser::cmdAllTo1_Click() { MoveAll(ListView2, ListView1); }

void ConnectPickerList(QTreeWidget *list, QObject *context, std::function<void()> moveOne, Qt::SortOrder *direction)
{
    // The move may delete the clicked row, as MoveOne does, so `item` is not used after moveOne().
    QObject::connect(list, &QTreeWidget::itemDoubleClicked, context, [list, moveOne](QTreeWidgetItem *item) {
        list->setCurrentItem(item);
        moveOne();
    });
    // The direction is turned before sorting, so the first click gives the opposite of the
    // starting value: ascending for the chooser, whose directions start as descending. `direction`
    // is kept as a pointer and must live as long as the connection.
    QObject::connect(list->header(), &QHeaderView::sectionClicked, context, [list, direction](int column) {
        *direction = *direction == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
        list->sortItems(column, *direction);
    });
}
