/*
 * Lets the operator enter a time of day and pick one of three task types, and stores them as a row
 * of AutomatismServe. Both storing buttons go through SaveDB, which checks the time, looks for a
 * row with the same dTime and only then inserts. A refused entry leaves the dialog open with its
 * fields as they were; a stored one closes it. After that, cmdAddGoOn_Click asks the parent to
 * reload and start the next insert.
 */
#include "records/frmInstantAutomatismServeEdit.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/ErrorReport.h"
#include "core/LangText.h"
#include "core/RuntimeError.h"
#include "platform/Ui.h"

#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>

namespace {
const QString kInstantAutomatismServeEditSection = QStringLiteral("frmInstantAutomatismServeEdit");
} // namespace

QString frmInstantAutomatismServeEdit::Text(const QString &key) const
{
    return LangText(kInstantAutomatismServeEditSection, key);
}

frmInstantAutomatismServeEdit::frmInstantAutomatismServeEdit(QWidget *parent) : QDialog(parent)
{
    setObjectName(kInstantAutomatismServeEditSection);
    dTime = new QLineEdit(this);
    dTime->setObjectName(QStringLiteral("dTime"));
    // Four digits with the colon in place; a digit left out stays a prompt character.
    dTime->setInputMask(QStringLiteral("00:00;_"));
    cmbServerType = new QComboBox(this);
    cmbServerType->setObjectName(QStringLiteral("cmbServerType"));
    Label1 = new QLabel(Text(QStringLiteral("Tip1")), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(Text(QStringLiteral("Time")), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label3 = new QLabel(Text(QStringLiteral("Content")), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    cmdOK = new QPushButton(Text(QStringLiteral("Ok")), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdAddGoOn = new QPushButton(Text(QStringLiteral("AddGoOn")), this);
    cmdAddGoOn->setObjectName(QStringLiteral("cmdAddGoOn"));
    cmdCancel = new QPushButton(Text(QStringLiteral("Close")), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto *grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0, 1, 2);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(dTime, 1, 1);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(cmbServerType, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdAddGoOn);
    buttons->addWidget(cmdCancel);
    grid->addLayout(buttons, 3, 0, 1, 2);

    dTime->setText(QTime::currentTime().toString(QStringLiteral("HH:mm")));
    // SaveDB stores the whole entry text, so the number and the dash are part of the value in the
    // table, and so is the wording of the current language.
    for (int i = 1; i <= 3; ++i)
        cmbServerType->addItem(QString::number(i) + QStringLiteral(" - ") + Text(QStringLiteral("Item%1").arg(i)));
    cmbServerType->setCurrentIndex(0);
    setWindowTitle(Text(QStringLiteral("Caption")));

    connect(cmdOK, &QPushButton::clicked, this, &frmInstantAutomatismServeEdit::cmdOK_Click);
    connect(cmdAddGoOn, &QPushButton::clicked, this, &frmInstantAutomatismServeEdit::cmdAddGoOn_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmInstantAutomatismServeEdit::Refuse(const QString &key)
{
    Ui::MsgBox(Text(key), LangText(QStringLiteral("Public"), QStringLiteral("Error")), Ui::Icon::Exclamation,
               Ui::Buttons::Ok, this);
}

bool frmInstantAutomatismServeEdit::SaveDB()
{
    try {
        // The mask limits the box to digits but not to real times: 25:00 fits it and is refused
        // here.
        const QTime time = QTime::fromString(dTime->text(), QStringLiteral("HH:mm"));
        if (!time.isValid()) {
            Refuse(QStringLiteral("ErrTip1"));
            return false;
        }
        // The day of entry with the hour and minute: a task entered on another day at the same
        // time is another task.
        const QDateTime stored(QDate::currentDate(), time);
        // The format carries no seconds, so 08:30 becomes today at 08:30:00 and plain equality
        // finds a task of the same minute.
        Recordset same = ExecuteSql(QStringLiteral("select * from AutomatismServe where dTime=?"), {stored});
        if (!same.IsOpen())
            return false;
        if (!same.Eof()) {
            Refuse(QStringLiteral("ErrTip2"));
            return false;
        }
        // No column list is given, so the values must match the table's columns in number and
        // order: the time first, then the type.
        ExecuteSql(QStringLiteral("insert into AutomatismServe values(?,?)"), {stored, cmbServerType->currentText()});
        // A refused insert was reported by the statement itself; the dialog stays with the entry.
        if (!gLastSqlOk)
            return false;
        accept();
        return true;
    } catch (const RuntimeError &e) {
        ShowErrorMessage(windowTitle(), QStringLiteral("SaveDB"), e);
        return false;
    }
}

// The result can be dropped: SaveDB has by then either closed the dialog or left it open for a
// correction.
void frmInstantAutomatismServeEdit::cmdOK_Click() { SaveDB(); }

void frmInstantAutomatismServeEdit::cmdAddGoOn_Click()
{
    if (!SaveDB())
        return;
    ReopenConnection();
    if (QObject *service = parent()) {
        // Both methods are looked up by name at run time. If the parent renames one or stops
        // exposing it to Qt, this still compiles but the call no longer happens. The reload comes
        // first, so the list is asked to show the new row before the next entry starts.
        QMetaObject::invokeMethod(service, "LoadData");
        QMetaObject::invokeMethod(service, "cmdInsert_Click");
    }
}
