#include "shell/frmUpdateFileRelation.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "platform/NamedControl.h"
#include "shell/ColumnLimit.h"
#include "shell/frmFileRelation.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kUpdateFileRelationSection = QStringLiteral("frmUpdateFileRelation");
QString UpdateFileRelationText(const QString &key) { return LangText(kUpdateFileRelationSection, key); }
} // namespace

frmUpdateFileRelation::frmUpdateFileRelation(QWidget *parent) : QDialog(parent)
{
    setObjectName(kUpdateFileRelationSection);
    // Label1 is a label array in the original layout; its elements are named Label1_<index>.
    Label1_0 = NamedControl<QLabel>("Label1_0", this);
    Label1_1 = NamedControl<QLabel>("Label1_1", this);
    txtFileNo = NamedControl<QLineEdit>("txtFileNo", this);
    txtFileNo->setReadOnly(true);
    txtFileTextContext = NamedControl<QLineEdit>("txtFileTextContext", this);
    const auto button = [this](const char *name, const QString &key) {
        auto *b = NamedControl<QPushButton>(name, this);
        b->setText(UpdateFileRelationText(key));
        return b;
    };
    cmdAddGoOn = button("cmdAddGoOn", QStringLiteral("AddGoOn"));
    cmdSave = button("cmdSave", QStringLiteral("OK"));
    cmdClose = button("cmdClose", QStringLiteral("Close"));
    cmdSave->setDefault(true); // Enter stores, Esc closes
    setWindowTitle(UpdateFileRelationText(QStringLiteral("Caption")));
    Label1_0->setText(UpdateFileRelationText(QStringLiteral("FileNo")));
    Label1_1->setText(UpdateFileRelationText(QStringLiteral("FileName")));

    auto *grid = new QGridLayout;
    grid->addWidget(Label1_0, 0, 0);
    grid->addWidget(txtFileNo, 0, 1);
    grid->addWidget(Label1_1, 1, 0);
    grid->addWidget(txtFileTextContext, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdAddGoOn);
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdClose);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdAddGoOn, &QPushButton::clicked, this, [this] { cmdAddGoOn_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
}

void frmUpdateFileRelation::showEvent(QShowEvent *event)
{
    if (const FileRelationKind *kind = FileRelationKind::Of(ListKind))
        LimitToColumn(txtFileTextContext, QLatin1String(kind->table), QLatin1String(kind->nameColumn));
    QDialog::showEvent(event);
}

bool frmUpdateFileRelation::Store()
{
    const FileRelationKind *kind = FileRelationKind::Of(ListKind);
    const QString name = txtFileTextContext->text().trimmed();
    if (!kind || name.isEmpty())
        return false;
    const QString table = QLatin1String(kind->table), nameColumn = QLatin1String(kind->nameColumn);
    // The name is bound, so quotes and "#" are stored as typed.
    if (Mode == QLatin1String("new")) {
        ExecuteSql(QStringLiteral("insert into %1(%2) values(?)").arg(table, nameColumn), {name});
    } else if (Mode == QLatin1String("update")) {
        bool ok = false;
        const qlonglong id = txtFileNo->text().trimmed().toLongLong(&ok);
        if (!ok)
            return false;
        ExecuteSql(QStringLiteral("update %1 set %2=? where %3=?").arg(table, nameColumn, QLatin1String(kind->idColumn)),
                   {name, id});
    } else {
        return false;
    }
    // A refused store was reported by the data layer; the editor stays open with what was typed.
    if (!gLastSqlOk)
        return false;
    m_saved = true;
    return true;
}

void frmUpdateFileRelation::cmdSave_Click()
{
    if (Store())
        accept();
}

void frmUpdateFileRelation::cmdAddGoOn_Click()
{
    if (!Store())
        return;
    m_goOn = true; // the list window opens a fresh editor once this one has closed
    accept();
}
