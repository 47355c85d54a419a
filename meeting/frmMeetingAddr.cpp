/*
 * Edits one meeting place, stored as one MessageAddr row per reader with the place's name repeated
 * in each. The opener sets EditMode and, for a change, OldName, then fills the chooser with the
 * unchosen readers and after them those the place already has. Saving checks for a name, for at
 * least one reader and for a name not yet in use, then runs all its statements as one batch. If
 * the batch fails, the dialog stays open with the input and EditMode untouched, so the save can be
 * tried again.
 */
#include "meeting/frmMeetingAddr.h"

#include "core/Database.h"
#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/Rights.h"
#include "meeting/MeetingText.h"
#include "shell/ReaderChooser.h"
#include "shell/ColumnLimit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
const QString kMeetingAddrSection = QStringLiteral("frmMeetingAddr");
QString MeetingAddrText(const char *key) { return LangText(kMeetingAddrSection, QLatin1String(key)); }
} // namespace

frmMeetingAddr::frmMeetingAddr(QWidget *parent) : QDialog(parent)
{
    setObjectName(kMeetingAddrSection);
    Label1 = new QLabel(MeetingAddrText("PlaceName"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    txtMeetingAddrName = new QLineEdit(this);
    txtMeetingAddrName->setObjectName(QStringLiteral("txtMeetingAddrName"));
    LimitToColumn(txtMeetingAddrName, QStringLiteral("MessageAddr"), QStringLiteral("vMeetingAddrName"));
    Chooser = new ReaderChooser(kMeetingAddrSection, this);
    cmdSave = new QPushButton(MeetingAddrText("Ok"), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdSave->setDefault(true);
    cmdCancel = new QPushButton(MeetingAddrText("Close"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto *name = new QHBoxLayout;
    name->addWidget(Label1);
    name->addWidget(txtMeetingAddrName, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(name);
    layout->addWidget(Chooser, 1);
    layout->addLayout(buttons);
    connect(cmdSave, &QPushButton::clicked, this, &frmMeetingAddr::cmdSave_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    setWindowTitle(MeetingAddrText("Caption"));
    resize(760, 440);
}

void frmMeetingAddr::frmMeetngLoadData1() { Chooser->LoadUnchosen(); }

// OldName must be set before this runs, since the query finds the place's readers by it. The
// name's placeholder comes before those of the door condition, so its value has to lead the
// parameter list.
void frmMeetingAddr::frmMeetngLoadData2()
{
    const SqlFilter doors = DoorCondition(QStringLiteral("D.cDoorId"));
    Chooser->AppendChosen(QStringLiteral("select A.cMacId,A.cReaderId,R.vImpact,D.vDoorName from MessageAddr A,MJ_DoorInfo D,MJ_ReadInfo R "
                                         "where A.cMacId=R.cMacId and A.cReaderId=R.cReadId and R.cDoorId=D.cDoorId "
                                         "and A.vMeetingAddrName=?") + doors.sql,
                          QVariantList{OldName.trimmed()} + doors.params);
}

// For a change, rows under the old name do not count: saving "Hall A" as "Hall A" passes, while
// renaming it to an existing "Hall B" is refused, which keeps two places from merging under one
// name. A query that fails also counts as taken, so no name is saved unchecked.
bool frmMeetingAddr::NameTaken(const QString &name) const
{
    QString sql = QStringLiteral("select count(*) from MessageAddr where vMeetingAddrName=?");
    QVariantList params{name};
    if (EditMode == QLatin1String("update")) {
        sql += QStringLiteral(" and vMeetingAddrName<>?");
        params << OldName.trimmed();
    }
    Recordset rs = ExecuteSql(sql, params);
    return !rs.IsOpen() || rs.Value(0).toInt() > 0;
}

void frmMeetingAddr::cmdSave_Click()
{
    const QString name = txtMeetingAddrName->text().trimmed();
    if (name.isEmpty()) {
        MeetingWarn(this, kMeetingAddrSection, "PlaceNameNeed");
        return;
    }
    const QVector<ChosenReader> readers = Chooser->Chosen();
    if (readers.isEmpty()) {
        MeetingWarn(this, kMeetingAddrSection, "MeetingPlaceSele");
        return;
    }
    if (NameTaken(name)) {
        MeetingWarn(this, kMeetingAddrSection, "TipErr1");
        return;
    }
    // The order of the statements matters. If "Hall A" has readers 1 and 2 in view and 3 hidden,
    // and becomes "Hall B", rows 1 and 2 are deleted under the old name, row 3 is renamed, and the
    // chosen readers are inserted as "Hall B". With the name unchanged, inserting before the
    // delete would lose the new rows.
    QList<SqlStatement> batch;
    if (EditMode == QLatin1String("update")) {
        const QString old = OldName.trimmed();
        // The readers this operator cannot see (on doors outside the list) stay with the place.
        const SqlFilter visible = VisibleReaderRows(QStringLiteral("MessageAddr"));
        batch.append({QStringLiteral("delete from MessageAddr where vMeetingAddrName=?") + visible.sql, QVariantList{old} + visible.params});
        // Rows the delete has spared still carry the old name; without this step a rename would
        // split the place in two.
        batch.append({QStringLiteral("update MessageAddr set vMeetingAddrName=? where vMeetingAddrName=?"), {name, old}});
        batch.append({QStringLiteral("update Meeting set MeetingAddress=? where MeetingAddress=?"), {name, old}});
    }
    for (const ChosenReader &r : readers)
        batch.append({QStringLiteral("insert into MessageAddr(vMeetingAddrName,cMacId,cReaderId) values(?,?,?)"), {name, r.macId, r.readerId}});
    QString failure;
    if (!ExecuteBatch(batch, &failure)) {
        ShowErrorMessage(windowTitle(), QStringLiteral("SaveDB"), failure);
        return;
    }
    EditMode.clear();
    accept();
}
