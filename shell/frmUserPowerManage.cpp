#include "shell/frmUserPowerManage.h"

#include "core/Database.h"
#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/Rights.h"
#include "shell/DepartTree.h"
#include "platform/Ui.h"
#include "shell/ColumnButtonBar.h"
#include "shell/CoolGrid.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
const QString kUserPowerManageSection = QStringLiteral("frmUserPowerManage");
QString UserPowerManageText(const char *key) { return LangText(kUserPowerManageSection, QString::fromLatin1(key)); }

// A stored rights string is read when every "/"-separated entry has an id and "=". An empty
// string is an operator without rights; anything else (an empty entry, an entry without "=")
// cannot be read, and showing it unticked would let a save wipe the operator's rights.
bool RightsReadable(const QString &rights)
{
    const QString text = rights.trimmed();
    if (text.isEmpty())
        return true;
    for (const QString &entry : text.split(QLatin1Char('/')))
        if (entry.trimmed().isEmpty() || entry.indexOf(QLatin1Char('=')) <= 0)
            return false;
    return true;
}

QPushButton *Button(QWidget *parent, const QString &name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

QTreeWidget *DoorList(QWidget *parent, const char *name)
{
    auto *list = new QTreeWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setColumnCount(2);
    list->setHeaderLabels({UserPowerManageText("DoorId"), UserPowerManageText("DoorName")});
    list->setRootIsDecorated(false);
    list->setColumnWidth(0, CoolGrid::TwipsToPixels(2000));
    list->setColumnWidth(1, CoolGrid::TwipsToPixels(2000));
    return list;
}
} // namespace

frmUserPowerManage::frmUserPowerManage(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmUserPowerManage"));
    setWindowTitle(UserPowerManageText("Caption"));
    resize(900, 600);
    auto *outer = new QVBoxLayout(this);
    m_user = new QLabel(this);
    m_user->setObjectName(QStringLiteral("lblUser"));
    outer->addWidget(m_user);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("SSTab1"));
    outer->addWidget(m_tabs, 1);

    // Tab 0: function rights.
    auto *rights = new QWidget(m_tabs);
    auto *rightsLayout = new QGridLayout(rights);
    auto *tip1 = new QLabel(UserPowerManageText("Tip1"), rights);
    tip1->setObjectName(QStringLiteral("Label2"));
    rightsLayout->addWidget(tip1, 0, 0, 1, 6);
    m_grid = new CoolGrid(rights);
    rightsLayout->addWidget(m_grid, 1, 0, 1, 6);
    // Each All/None pair stands under the flag column it acts on.
    auto *pairs = new ColumnButtonBar(m_grid, rights);
    for (int i = 0; i < 6; ++i) {
        auto *all = Button(rights, QStringLiteral("cmdSelectAll_%1").arg(i), UserPowerManageText("SeleAll"));
        auto *none = Button(rights, QStringLiteral("cmdDelAll_%1").arg(i), UserPowerManageText("DeleAll"));
        connect(all, &QPushButton::clicked, this, [this, i] { cmdSelectAll_Click(i); });
        connect(none, &QPushButton::clicked, this, [this, i] { cmdDelAll_Click(i); });
        pairs->AddColumn(i + 3, {all, none});
    }
    rightsLayout->addWidget(pairs, 2, 0, 1, 6);
    m_tabs->addTab(rights, UserPowerManageText("PowerObserve"));

    // Tab 1: departments.
    auto *departs = new QWidget(m_tabs);
    auto *departLayout = new QVBoxLayout(departs);
    auto *tip2 = new QLabel(UserPowerManageText("Tip2"), departs);
    tip2->setObjectName(QStringLiteral("Label1"));
    departLayout->addWidget(tip2);
    m_tree = new QTreeWidget(departs);
    m_tree->setObjectName(QStringLiteral("TV"));
    m_tree->setHeaderHidden(true);
    departLayout->addWidget(m_tree, 1);
    auto *view = Button(departs, QStringLiteral("cmdView"), UserPowerManageText("DepartAlreadyObserve"));
    departLayout->addWidget(view);
    connect(view, &QPushButton::clicked, this, [this] { CheckedDepart(EditUserName); });
    connect(m_tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item) { OnTreeTick(item); });
    m_tabs->addTab(departs, UserPowerManageText("DepartsObserve"));

    // Tab 2: doors.
    auto *doors = new QWidget(m_tabs);
    auto *doorLayout = new QGridLayout(doors);
    auto *tip3 = new QLabel(UserPowerManageText("Tip3"), doors);
    tip3->setObjectName(QStringLiteral("Label5"));
    doorLayout->addWidget(tip3, 0, 0, 1, 3);
    auto *l3 = new QLabel(UserPowerManageText("DoorUnSele"), doors);
    l3->setObjectName(QStringLiteral("Label3"));
    auto *l4 = new QLabel(UserPowerManageText("DoorSele"), doors);
    l4->setObjectName(QStringLiteral("Label4"));
    doorLayout->addWidget(l3, 1, 0);
    doorLayout->addWidget(l4, 1, 2);
    m_list1 = DoorList(doors, "ListView1");
    m_list2 = DoorList(doors, "ListView2");
    doorLayout->addWidget(m_list1, 2, 0);
    doorLayout->addWidget(m_list2, 2, 2);
    auto *moves = new QVBoxLayout;
    const QList<QPair<QString, QString>> moveButtons = {{QStringLiteral("cmdOneFrom2"), UserPowerManageText("SeleOne")},
                                                        {QStringLiteral("cmdAllFrom2"), UserPowerManageText("SeleAll")},
                                                        {QStringLiteral("cmdOneTo2"), UserPowerManageText("DeleOne")},
                                                        {QStringLiteral("cmdAllTo2"), UserPowerManageText("DeleAll")}};
    for (const auto &m : moveButtons)
        moves->addWidget(Button(doors, m.first, m.second));
    doorLayout->addLayout(moves, 2, 1);
    connect(doors->findChild<QPushButton *>(QStringLiteral("cmdOneFrom2")), &QPushButton::clicked, this, &frmUserPowerManage::cmdOneFrom2_Click);
    connect(doors->findChild<QPushButton *>(QStringLiteral("cmdAllFrom2")), &QPushButton::clicked, this, &frmUserPowerManage::cmdAllFrom2_Click);
    connect(doors->findChild<QPushButton *>(QStringLiteral("cmdOneTo2")), &QPushButton::clicked, this, &frmUserPowerManage::cmdOneTo2_Click);
    connect(doors->findChild<QPushButton *>(QStringLiteral("cmdAllTo2")), &QPushButton::clicked, this, &frmUserPowerManage::cmdAllTo2_Click);
    connect(m_list1, &QTreeWidget::itemDoubleClicked, this, [this] { cmdOneFrom2_Click(); });
    connect(m_list2, &QTreeWidget::itemDoubleClicked, this, [this] { cmdOneTo2_Click(); });
    m_tabs->addTab(doors, UserPowerManageText("DoorsObserve"));
    connect(m_tabs, &QTabWidget::tabBarClicked, this, [this] { CheckedDepart(EditUserName); });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *save = Button(this, QStringLiteral("cmdSave"), UserPowerManageText("Save"));
    auto *close = Button(this, QStringLiteral("cmdClose"), UserPowerManageText("Close"));
    save->setDefault(true);
    buttons->addWidget(save);
    buttons->addWidget(close);
    outer->addLayout(buttons);
    connect(save, &QPushButton::clicked, this, &frmUserPowerManage::cmdSave_Click);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void frmUserPowerManage::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FitNameColumn();
}

void frmUserPowerManage::FitNameColumn()
{
    // The function names take the width the flag columns leave, and the window widens by what the
    // longest name still lacks.
    if (m_grid->Cols() <= 2)
        return;
    m_grid->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    const QFontMetrics fm(m_grid->font());
    const int padding = 2 * (m_grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_grid) + 1) + 8;
    int needed = CoolGrid::TwipsToPixels(2000);
    for (int r = 0; r < m_grid->Rows(); ++r)
        needed = qMax(needed, fm.horizontalAdvance(m_grid->TextMatrix(r, 2)) + padding);
    int others = 0;
    for (int c = 0; c < m_grid->Cols(); ++c)
        if (c != 2)
            others += m_grid->columnWidth(c);
    const int room = m_grid->width() - 2 * m_grid->frameWidth() - m_grid->verticalScrollBar()->sizeHint().width() - others;
    const int lacking = needed - room;
    if (lacking > 0)
        resize(width() + lacking, height());
}

QString frmUserPowerManage::StoredField(const QString &name, const char *field) const
{
    Recordset rs = ExecuteSql(QStringLiteral("select * from Users where cUserName=?"), {name});
    if (!rs.IsOpen() || rs.Eof())
        return QString();
    rs.MoveLast();
    return rs.Text(QString::fromLatin1(field));
}

void frmUserPowerManage::Form_Load()
{
    m_list1->clear();
    m_list2->clear();
    LoadData();
    SetDepart();
    CheckedDepart(EditUserName);
    LoadDoors();
    m_user->setText(EditUserName);
}

void frmUserPowerManage::LoadData()
{
    m_grid->ClearRows();
    m_grid->SetCols(9);
    m_grid->SetFormatString(UserPowerManageText("FormatString"));
    m_grid->SetColBoolean(1, false);
    for (int c = 3; c <= 8; ++c)
        m_grid->SetColBoolean(c, true);
    // The shipped administrator's rights are not changed by hand; the column buttons still work.
    if (EditUserName.toLower() == QLatin1String("admin"))
        m_grid->SetEditableCols({});
    else
        m_grid->SetEditableCols({3, 4, 5, 6, 7, 8});
    const int widths[] = {250, 1000, 2000, 1500, 1500, 1500, 1500, 1500, 1600};
    for (int c = 0; c < 9; ++c)
        m_grid->SetColWidth(c, widths[c]);
    try {
        Recordset functions = ExecuteSql(QStringLiteral("select iPowerId,PowerName from PowerHeader order by iPowerId "));
        const QString rights = StoredField(EditUserName, "PowerDetail");
        m_rightsUnreadable = !RightsReadable(rights);
        for (; !functions.Eof(); functions.MoveNext()) {
            const int row = m_grid->Rows();
            m_grid->SetRows(row + 1);
            const int id = functions.Value(0).toInt();
            m_grid->SetTextMatrix(row, 1, QString::number(id));
            m_grid->SetTextMatrix(row, 2, functions.Text(1));
            for (int k = 1; k <= 6; ++k)
                m_grid->SetTextMatrix(row, k + 2, HasRight(rights, id, k) ? QStringLiteral("-1") : QString());
        }
    } catch (const RuntimeError &e) {
        ShowErrorMessage(windowTitle(), QStringLiteral("LoadData"), e);
    }
    // Rights that could not be read cannot be changed here: the boxes stay locked and Save keeps them.
    if (m_rightsUnreadable)
        m_grid->SetEditableCols({});
    for (int i = 0; i < 6; ++i)
        for (const QString &name : {QStringLiteral("cmdSelectAll_%1"), QStringLiteral("cmdDelAll_%1")})
            if (auto *b = findChild<QPushButton *>(name.arg(i)))
                b->setEnabled(!m_rightsUnreadable);
    if (m_rightsUnreadable)
        ShowErrorMessage(windowTitle(), QStringLiteral("LoadData"), UserPowerManageText("RightsUnreadable"));
}

void frmUserPowerManage::SetDepart()
{
    m_programTicks = true;
    // Every department is offered here, whatever the editing operator's own department list.
    DepartTreeBuilder builder(m_tree, false);
    builder.onNodeAdded = [](QTreeWidgetItem *node) { node->setCheckState(0, Qt::Unchecked); };
    builder.BuildDepartTree();
    m_nodes = builder.Nodes();
    m_programTicks = false;
}

void frmUserPowerManage::CheckedDepart(const QString &name)
{
    const QStringList parts = StoredField(name, "DepartDetail").split(QLatin1Char('/'));
    m_programTicks = true;
    for (QTreeWidgetItem *node : m_nodes)
        if (parts.contains(node->text(0)))
            node->setCheckState(0, Qt::Checked);
    m_programTicks = false;
}

void frmUserPowerManage::OnTreeTick(QTreeWidgetItem *item)
{
    if (m_programTicks)
        return;
    m_programTicks = true;
    if (item->checkState(0) == Qt::Checked) {
        for (QTreeWidgetItem *up = item->parent(); up; up = up->parent())
            up->setCheckState(0, Qt::Checked);
    } else {
        QVector<QTreeWidgetItem *> stack{item};
        while (!stack.isEmpty()) {
            QTreeWidgetItem *node = stack.takeLast();
            node->setCheckState(0, Qt::Unchecked);
            for (int i = 0; i < node->childCount(); ++i)
                stack << node->child(i);
        }
    }
    m_programTicks = false;
}

void frmUserPowerManage::LoadDoors()
{
    // Doors come with the controller register; without its table both lists stay empty.
    Recordset all = ExecuteSql(QStringLiteral("select cDoorId,vDoorName from MJ_DoorInfo order by cDoorId"), true);
    if (!all.IsOpen())
        return;
    for (; !all.Eof(); all.MoveNext())
        new QTreeWidgetItem(m_list1, {all.Text(0), all.Text(1)});
    const QString stored = StoredField(EditUserName, "DoorDetail");
    if (stored.isEmpty())
        return;
    for (const QString &id : stored.split(QLatin1Char('/'))) {
        Recordset door = ExecuteSql(QStringLiteral("select cDoorId,vDoorName from MJ_DoorInfo where cDoorId=?"), {id}, true);
        if (door.IsOpen())
            for (; !door.Eof(); door.MoveNext())
                new QTreeWidgetItem(m_list2, {door.Text(0), door.Text(1)});
    }
}

void frmUserPowerManage::cmdSelectAll_Click(int index)
{
    for (int r = 1; r < m_grid->Rows(); ++r)
        m_grid->SetTextMatrix(r, index + 3, QStringLiteral("-1"));
}

void frmUserPowerManage::cmdDelAll_Click(int index)
{
    for (int r = 1; r < m_grid->Rows(); ++r)
        m_grid->SetTextMatrix(r, index + 3, QString());
}

namespace {
bool ListHasText(QTreeWidget *list, const QString &text)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0) == text)
            return true;
    return false;
}
} // namespace

void frmUserPowerManage::ChooseItem(QTreeWidgetItem *item)
{
    if (!item || ListHasText(m_list2, item->text(0).trimmed()))
        return;
    new QTreeWidgetItem(m_list2, {item->text(0), item->text(1)});
    delete item;
}

void frmUserPowerManage::GiveBackItem(QTreeWidgetItem *item)
{
    if (!item)
        return;
    if (!ListHasText(m_list1, item->text(0).trimmed()))
        new QTreeWidgetItem(m_list1, {item->text(0), item->text(1)});
    delete item;
}

void frmUserPowerManage::cmdOneFrom2_Click() { ChooseItem(m_list1->currentItem()); }
void frmUserPowerManage::cmdOneTo2_Click() { GiveBackItem(m_list2->currentItem()); }

void frmUserPowerManage::cmdAllFrom2_Click()
{
    QList<QTreeWidgetItem *> items;
    for (int i = 0; i < m_list1->topLevelItemCount(); ++i)
        items << m_list1->topLevelItem(i);
    for (QTreeWidgetItem *item : items)
        ChooseItem(item);
}

void frmUserPowerManage::cmdAllTo2_Click()
{
    QList<QTreeWidgetItem *> items;
    for (int i = 0; i < m_list2->topLevelItemCount(); ++i)
        items << m_list2->topLevelItem(i);
    for (QTreeWidgetItem *item : items)
        GiveBackItem(item);
}

QString frmUserPowerManage::RightsText() const
{
    QStringList entries;
    for (int r = 1; r < m_grid->Rows(); ++r) {
        QString flags;
        for (int c = 3; c <= 8; ++c)
            flags += m_grid->TextMatrix(r, c) == QLatin1String("-1") ? QLatin1Char('1') : QLatin1Char('0');
        entries << m_grid->TextMatrix(r, 1).trimmed() + QLatin1Char('=') + flags;
    }
    return entries.join(QLatin1Char('/'));
}

QString frmUserPowerManage::DepartText() const
{
    QStringList names;
    for (QTreeWidgetItem *node : m_nodes)
        if (node->checkState(0) == Qt::Checked)
            names << node->text(0);
    return names.join(QLatin1Char('/'));
}

QString frmUserPowerManage::DoorText() const
{
    QStringList ids;
    for (int i = 0; i < m_list2->topLevelItemCount(); ++i)
        ids << m_list2->topLevelItem(i)->text(0);
    return ids.join(QLatin1Char('/')).trimmed();
}

void frmUserPowerManage::cmdSave_Click()
{
    Recordset row = ExecuteSql(QStringLiteral("select cUserName from Users where cUserName=?"), {EditUserName});
    bool saved = row.IsOpen() && !row.Eof();
    if (saved) {
        // Unreadable rights are left as stored; the departments and doors are saved all the same.
        if (m_rightsUnreadable)
            ExecuteSql(QStringLiteral("update Users set DepartDetail=?,DoorDetail=? where cUserName=?"),
                       {DepartText(), DoorText(), EditUserName});
        else
            ExecuteSql(QStringLiteral("update Users set PowerDetail=?,DepartDetail=?,DoorDetail=? where cUserName=?"),
                       {RightsText(), DepartText(), DoorText(), EditUserName});
        saved = gLastSqlOk;
    }
    // A save that wrote nothing says so; only a real save offers the restart.
    if (!saved) {
        Ui::MsgBox(UserPowerManageText("SaveErr"), ErrorTitle(), Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        return;
    }
    m_restart = Ui::MsgBox(UserPowerManageText("SaveOk"), LangText(QStringLiteral("Public"), QStringLiteral("Question")),
                           Ui::Icon::Question, Ui::Buttons::OkCancel, this)
                == Ui::Answer::Ok;
    accept();
}
