/*
 * Builds the operator name and password inputs and reads them back by one set of rules. AddTo
 * creates the widgets under their owner and fills the name list from the Users table; the returned
 * struct only points at them. Entered names lose their outer blanks while passwords do not, which
 * is why RefuseOuterBlanks turns away such a password when it is set.
 */
#include "shell/OperatorFields.h"

#include "core/Database.h"
#include "core/LangText.h"
#include "platform/Ui.h"
#include "shell/ColumnLimit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

OperatorFields OperatorFields::AddTo(QGridLayout *grid, int row, const QString &section, QWidget *owner)
{
    auto *l1 = new QLabel(LangText(section, QStringLiteral("UserName")), owner);
    l1->setObjectName(QStringLiteral("Label1"));
    auto *l2 = new QLabel(LangText(section, QStringLiteral("Pwd")), owner);
    l2->setObjectName(QStringLiteral("Label2"));
    OperatorFields f;
    f.user = new QComboBox(owner);
    f.user->setObjectName(QStringLiteral("cmbUserName"));
    f.user->setEditable(true);
    LimitToColumn(f.user, QStringLiteral("Users"), QStringLiteral("cUserName"));
    // A long operator name scrolls in the box instead of widening the dialog.
    f.user->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    f.user->setMinimumContentsLength(20);
    f.password = new QLineEdit(owner);
    f.password->setObjectName(QStringLiteral("txtPassword"));
    f.password->setEchoMode(QLineEdit::Password);
    grid->addWidget(l1, row, 0);
    grid->addWidget(f.user, row, 1);
    grid->addWidget(l2, row + 1, 0);
    grid->addWidget(f.password, row + 1, 1);
    // If the query gives no open recordset the list stays empty, but a name can still be typed
    // because the box is editable.
    Recordset rs = ExecuteSql(QStringLiteral("select cUserName from Users order by cUserName"), true);
    if (rs.IsOpen())
        for (; !rs.Eof(); rs.MoveNext())
            f.user->addItem(rs.Text(0));
    return f;
}

QString EnteredName(const QComboBox *user) { return user->currentText().trimmed(); }
QString EnteredName(const QLineEdit *user) { return user->text().trimmed(); }
QString EnteredPassword(const QLineEdit *password) { return password->text(); }

// Tabs and other white space at either end count as blanks too. "ab c" and an empty password pass
// with false, while "abc " shows the box and returns true, on which the caller must stop.
bool RefuseOuterBlanks(const QString &password, QWidget *parent)
{
    if (password == password.trimmed())
        return false;
    Ui::MsgBox(LangText(QStringLiteral("Public"), QStringLiteral("PwdBlank")),
               LangText(QStringLiteral("Public"), QStringLiteral("Error")), Ui::Icon::Exclamation, Ui::Buttons::Ok,
               parent);
    return true;
}
