/*
 * Sorts the operator's doors into two lists, ListView1 for those not on the map iMapId and
 * ListView2 for those on it. Form_Load fills both from the database, so iMapId must be set before
 * it runs. The arrows and double clicks only move entries between the lists; nothing is written
 * until cmdOK_Click turns both lists into one batch. An entry shows the door's name and carries
 * its id under Qt::UserRole, which is what the statements use.
 */
#include "maps/frmMacMapDoor.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "platform/NamedControl.h"
#include "core/Rights.h"
#include "shell/OpeningSize.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {
const QString kMacMapDoorSection = QStringLiteral("frmMacMapDoor");

QString DoorIdOfItem(const QListWidgetItem *item) { return item->data(Qt::UserRole).toString(); }
} // namespace

frmMacMapDoor::frmMacMapDoor(QWidget *parent) : QDialog(parent)
{
    setObjectName(kMacMapDoorSection);
    Label1 = NamedControl<QLabel>("Label1", this);
    Label2 = NamedControl<QLabel>("Label2", this);
    ListView1 = NamedControl<QListWidget>("ListView1", this);
    ListView2 = NamedControl<QListWidget>("ListView2", this);
    cmdRight = NamedControl<QPushButton>("cmdRight", this);
    cmdLeft = NamedControl<QPushButton>("cmdLeft", this);
    cmdOK = NamedControl<QPushButton>("cmdOK", this);
    cmdExit = NamedControl<QPushButton>("cmdExit", this);
    cmdRight->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    cmdLeft->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    cmdOK->setDefault(true);
    // Leaves Enter to OK, even when one of these buttons has the focus.
    for (QPushButton *b : {cmdRight, cmdLeft, cmdExit})
        b->setAutoDefault(false);
    auto *grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Label2, 0, 2);
    grid->addWidget(ListView1, 1, 0);
    auto *arrows = new QVBoxLayout;
    arrows->addStretch();
    arrows->addWidget(cmdRight);
    arrows->addWidget(cmdLeft);
    arrows->addStretch();
    grid->addLayout(arrows, 1, 1);
    grid->addWidget(ListView2, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdExit);
    grid->addLayout(buttons, 2, 0, 1, 3);
    setWindowTitle(Text(QStringLiteral("Caption")));
    Label1->setText(Text(QStringLiteral("DoorUnSele")));
    Label2->setText(Text(QStringLiteral("DoorSele")));
    cmdOK->setText(Text(QStringLiteral("OK")));
    cmdExit->setText(Text(QStringLiteral("Close")));
    connect(cmdRight, &QPushButton::clicked, this, &frmMacMapDoor::cmdRight_Click);
    connect(cmdLeft, &QPushButton::clicked, this, &frmMacMapDoor::cmdLeft_Click);
    // The slots take no argument and go by the list's current entry, which the double click has
    // just selected.
    connect(ListView1, &QListWidget::itemDoubleClicked, this, &frmMacMapDoor::cmdRight_Click);
    connect(ListView2, &QListWidget::itemDoubleClicked, this, &frmMacMapDoor::cmdLeft_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmMacMapDoor::cmdOK_Click);
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::reject);
}

QString frmMacMapDoor::Text(const QString &key) const { return LangText(kMacMapDoorSection, key); }

void frmMacMapDoor::Form_Load()
{
    ListView1->clear();
    ListView2->clear();
    // The operator's doors only; doors outside that list keep their rows.
    const SqlFilter visible = DoorCondition(QStringLiteral("D.cDoorId"), QStringLiteral(" where "));
    // The inner count tells whether the door has a row on this map: 0 sends it to ListView1, 1 or
    // more to ListView2. Its placeholder comes before those of the door condition in the text, so
    // iMapId must lead the parameters.
    Recordset doors = ExecuteSql(QStringLiteral("select D.cDoorId,D.vDoorName,"
                                                "(select count(*) from MJ_MacMapDoor as MM where MM.cDoorId=D.cDoorId and MM.iMapId=?) "
                                                "from MJ_DoorInfo as D")
                                     + visible.sql + QStringLiteral(" order by D.cMacId,D.cDoorId"),
                                 QVariantList{iMapId} + visible.params);
    for (; doors.IsOpen() && !doors.Eof(); doors.MoveNext()) {
        // Giving the list to the constructor appends the entry and hands it to that list, so the
        // query's order by controller and door is kept in both.
        auto *item = new QListWidgetItem(doors.Text(1), doors.Value(2).toInt() > 0 ? ListView2 : ListView1);
        item->setData(Qt::UserRole, doors.Text(0));
    }
    FitListsToEntries({ListView1, ListView2});
}

void frmMacMapDoor::MoveSelected(QListWidget *from, QListWidget *to)
{
    // Nothing chosen, nothing moves.
    QListWidgetItem *item = from->currentItem();
    // A list can have a current entry that is not selected, so both are checked before anything
    // moves.
    if (!item || !item->isSelected())
        return;
    // takeItem removes the entry without deleting it, and addItem gives it to the other list, with
    // its id still attached. It lands at the end, not in door order.
    to->addItem(from->takeItem(from->row(item)));
}

void frmMacMapDoor::cmdRight_Click() { MoveSelected(ListView1, ListView2); }
void frmMacMapDoor::cmdLeft_Click() { MoveSelected(ListView2, ListView1); }

void frmMacMapDoor::cmdOK_Click()
{
    // The statements describe the wanted end state, not the moves made. If A was on the map and B
    // was not, and the operator swaps them, the batch holds an insert for B and a delete for A. No
    // door is in both lists, so the inserts and deletes do not affect each other.
    QList<SqlStatement> statements;
    // Doors already on the map keep their row and place; new ones start at the top-left corner.
    for (int i = 0; i < ListView2->count(); ++i)
        statements << SqlStatement{QStringLiteral("insert into MJ_MacMapDoor(cDoorId,iMapId,iDoorLocationX,iDoorLocationY) "
                                                  "select ?,?,0,0 where not exists "
                                                  "(select 1 from MJ_MacMapDoor where cDoorId=? and iMapId=?)"),
                                   {DoorIdOfItem(ListView2->item(i)), iMapId, DoorIdOfItem(ListView2->item(i)), iMapId}};
    // Doors that were never on the map are included too; for them the delete matches no row.
    for (int i = 0; i < ListView1->count(); ++i)
        statements << SqlStatement{QStringLiteral("delete from MJ_MacMapDoor where iMapId=? and cDoorId=?"),
                                   {iMapId, DoorIdOfItem(ListView1->item(i))}};
    // With both lists empty there is nothing to run and the dialog is simply accepted. If the
    // batch fails, it stays open with the lists as arranged, so OK can be pressed again.
    if (!statements.isEmpty() && !ExecuteBatch(statements))
        return;
    accept();
}
