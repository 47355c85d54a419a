/*
 * Shows the company record in a dialog and replaces it when the user confirms. The constructor
 * builds and connects the controls, limits each box to its column, and then loads the record and
 * the captions. A change to the picture path, whether loaded, typed or chosen, redraws the picture
 * through ShowPicture. Confirming writes all boxes back in one batch. kColumns fixes the column
 * order, and the lists of boxes in the constructor, LoadRecord and cmdConfirm_Click have to follow
 * it.
 */
#include "shell/frmCompanyInfo.h"

#include "core/Database.h"
#include "core/LangText.h"
#include "platform/NamedControl.h"
#include "platform/Ui.h"
#include "shell/ColumnLimit.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString kCompanyInfoSection = QStringLiteral("frmCompanyInfo");

QString CompanyInfoText(const QString &key) { return LangText(kCompanyInfoSection, key); }

// The table's columns in their stored order, each with the control that edits it.
const char *const kColumns[] = {"ComPanyId",      "CompanyNameChn", "CompanyNameEn",
                                "CompanyTel",     "CompanyOwner",   "CompanyAddress",
                                "CompanyPic",     "CompanyFax",     "CompanyIntrodunction"};

} // namespace

frmCompanyInfo::frmCompanyInfo(QWidget *parent) : QDialog(parent)
{
    setObjectName(kCompanyInfoSection);
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    auto *page = new QWidget(SSTab1);
    SSTab1->addTab(page, QString());

    const auto edit = [page](const char *name) { return NamedControl<QLineEdit>(name, page); };
    txtCompanyID = edit("txtCompanyID");
    txtCompanyNameCHN = edit("txtCompanyNameCHN");
    txtCompanyNameEN = edit("txtCompanyNameEN");
    txtCompanyTel = edit("txtCompanyTel");
    txtCompanyOwner = edit("txtCompanyOwner");
    txtCompanyAddress = edit("txtCompanyAddress");
    txtCompanyPic = edit("txtCompanyPic");
    txtCompanyFax = edit("txtCompanyFax");
    txtCompanyIntroduction = NamedControl<QPlainTextEdit>("txtCompanyIntroduction", page);
    picPhoto = NamedControl<QLabel>("picPhoto", page);
    picPhoto->setFixedSize(160, 180);
    picPhoto->setFrameShape(QFrame::Box);
    picPhoto->setAlignment(Qt::AlignCenter);
    // A QLabel has no clicked signal, so eventFilter catches the mouse on the picture.
    picPhoto->installEventFilter(this);

    const auto button = [this](const char *name) { return NamedControl<QPushButton>(name, this); };
    cmdLoadPic = button("cmdLoadPic");
    cmdClearPic = button("cmdClearPic");
    cmdConfirm = button("cmdConfirm");
    cmdClose = button("cmdClose");
    cmdConfirm->setDefault(true); // Enter stores, Esc closes

    auto *grid = new QGridLayout(page);
    // The order on the page from top to bottom, which differs from kColumns: the fax row stands
    // above the address. LoadCaption finds the labels again by these names.
    const std::pair<const char *, QWidget *> rows[] = {
        {"lblCompanyName", txtCompanyID}, {"Label1", txtCompanyNameCHN}, {"Label3", txtCompanyNameEN},
        {"Label4", txtCompanyTel},        {"Label5", txtCompanyOwner},   {"Label9", txtCompanyFax},
        {"Label6", txtCompanyAddress},    {"Label8", txtCompanyPic},     {"Label7", txtCompanyIntroduction}};
    int r = 0;
    for (const auto &row : rows) {
        grid->addWidget(NamedControl<QLabel>(row.first, page), r, 0);
        grid->addWidget(row.second, r, 1);
        ++r;
    }
    auto *picColumn = new QVBoxLayout;
    picColumn->addWidget(picPhoto);
    picColumn->addWidget(cmdLoadPic);
    picColumn->addWidget(cmdClearPic);
    picColumn->addStretch();
    // r is 9 here, so the picture column runs beside all nine rows, and the two labels below take
    // rows 9 and 10 across all three columns. Adding the column to the grid also moves its two
    // buttons from the dialog onto the tab page.
    grid->addLayout(picColumn, 0, 2, r, 1);
    grid->addWidget(NamedControl<QLabel>("Label22", page), r++, 0, 1, 3);
    grid->addWidget(NamedControl<QLabel>("Label10", page), r++, 0, 1, 3);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdConfirm);
    buttons->addWidget(cmdClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(SSTab1);
    layout->addLayout(buttons);

    // Connected before LoadRecord runs, so filling in the stored path already draws the picture.
    connect(txtCompanyPic, &QLineEdit::textChanged, this, [this] { ShowPicture(); });
    connect(cmdLoadPic, &QPushButton::clicked, this, [this] { cmdLoadPic_Click(); });
    connect(cmdClearPic, &QPushButton::clicked, this, [this] { cmdClearPic_Click(); });
    connect(cmdConfirm, &QPushButton::clicked, this, [this] { cmdConfirm_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);

    // Each box takes no more than its column holds, so the server never refuses what was typed.
    QWidget *const boxes[] = {txtCompanyID,  txtCompanyNameCHN, txtCompanyNameEN, txtCompanyTel, txtCompanyOwner,
                              txtCompanyAddress, txtCompanyPic, txtCompanyFax, txtCompanyIntroduction};
    // boxes[i] belongs to kColumns[i]. The cast fails just for the introduction at index 8, a
    // QPlainTextEdit, which takes the else branch. A new column needs an entry in kColumns, in
    // both boxes lists and in the values list, a higher limit in both loops, and one more
    // placeholder in the insert.
    for (int i = 0; i < 9; ++i) {
        if (auto *line = qobject_cast<QLineEdit *>(boxes[i]))
            LimitToColumn(line, QStringLiteral("ComPany"), QLatin1String(kColumns[i]));
        else
            LimitToColumn(txtCompanyIntroduction, QStringLiteral("ComPany"), QLatin1String(kColumns[i]));
    }

    LoadRecord();
    LoadCaption();
}

void frmCompanyInfo::LoadRecord()
{
    QWidget *const boxes[] = {txtCompanyID,  txtCompanyNameCHN, txtCompanyNameEN, txtCompanyTel, txtCompanyOwner,
                              txtCompanyAddress, txtCompanyPic, txtCompanyFax, txtCompanyIntroduction};
    // A table that cannot be read leaves the boxes empty; the window opens all the same.
    try {
        Recordset rs = ExecuteSql(QStringLiteral("select * from ComPany"), true);
        // Should the table hold several rows, each one overwrites the boxes and the last one read
        // stays.
        for (; !rs.Eof(); rs.MoveNext()) {
            for (int i = 0; i < 9; ++i) {
                // A column the table lacks is skipped, so the other boxes still load.
                if (rs.FieldIndex(QLatin1String(kColumns[i])) < 0)
                    continue;
                const QString value = rs.Text(QLatin1String(kColumns[i]));
                if (auto *line = qobject_cast<QLineEdit *>(boxes[i]))
                    line->setText(value);
                else
                    txtCompanyIntroduction->setPlainText(value);
            }
        }
    } catch (const RuntimeError &) {
    }
}

void frmCompanyInfo::LoadCaption()
{
    setWindowTitle(CompanyInfoText(QStringLiteral("Caption")));
    SSTab1->setTabText(0, CompanyInfoText(QStringLiteral("Caption")));
    const std::pair<const char *, const char *> labels[] = {
        {"lblCompanyName", "CompanyCode"}, {"Label1", "CHNName"},     {"Label3", "ENName"},
        {"Label4", "LinkTel"},             {"Label5", "Owner"},       {"Label9", "Mail"},
        {"Label6", "CompanyAddr"},         {"Label7", "CompanyInfo"}, {"Label8", "CompanyPic"},
        {"Label22", "Tip1"},               {"Label10", "Tip2"}};
    for (const auto &l : labels)
        if (auto *label = findChild<QLabel *>(QLatin1String(l.first)))
            label->setText(CompanyInfoText(QLatin1String(l.second)));
    cmdLoadPic->setText(CompanyInfoText(QStringLiteral("Load")));
    cmdClearPic->setText(CompanyInfoText(QStringLiteral("Clear")));
    cmdConfirm->setText(CompanyInfoText(QStringLiteral("OK")));
    cmdClose->setText(CompanyInfoText(QStringLiteral("Close")));
}

// An empty path or a file that cannot be loaded clears the picture, as happens while a path is
// still being typed. Otherwise the picture is scaled to fit the 160 x 180 label with its
// proportions kept: 800 x 600 becomes 160 x 120.
void frmCompanyInfo::ShowPicture()
{
    const QString path = txtCompanyPic->text().trimmed();
    QPixmap pix;
    if (!path.isEmpty() && pix.load(path))
        picPhoto->setPixmap(pix.scaled(picPhoto->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        picPhoto->clear();
}

bool frmCompanyInfo::eventFilter(QObject *watched, QEvent *event)
{
    // Releasing any mouse button on the picture works like the load button; returning true keeps
    // the label from handling the event as well.
    if (watched == picPhoto && event->type() == QEvent::MouseButtonRelease) {
        cmdLoadPic_Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmCompanyInfo::cmdLoadPic_Click()
{
    Ui::FileDialogRequest req;
    req.filter = QStringLiteral("JPEG (*.jpg);;Bitmaps (*.bmp);;JIF (*.jif);;ICO (*.ico)");
    const QString path = Ui::ChooseFile(req, this);
    if (!path.isEmpty())
        txtCompanyPic->setText(path);
    // Setting the same path again sends no textChanged, so this call is what reloads a file whose
    // content changed under the same name. After a cancelled dialog the path is left alone.
    ShowPicture();
}

// Emptying the box triggers ShowPicture, which clears the picture; the table changes only on
// confirm.
void frmCompanyInfo::cmdClearPic_Click() { txtCompanyPic->clear(); }

void frmCompanyInfo::cmdConfirm_Click()
{
    // Tested before any statement runs: if the introduction does not fit, nothing is stored and
    // the dialog stays open.
    if (!FitsItsColumn(txtCompanyIntroduction))
        return;
    QVariantList values;
    // Values bind to the placeholders by position, so this list keeps the order of kColumns, with
    // the introduction added last.
    for (QLineEdit *box : {txtCompanyID, txtCompanyNameCHN, txtCompanyNameEN, txtCompanyTel, txtCompanyOwner,
                           txtCompanyAddress, txtCompanyPic, txtCompanyFax})
        values << box->text().trimmed();
    values << txtCompanyIntroduction->toPlainText(); // the introduction is kept exactly as typed
    QStringList columns;
    for (const char *c : kColumns)
        columns << QLatin1String(c);
    // One transaction: a failing insert rolls the delete back, so the stored record is never lost.
    // A failed store was reported by the data layer; the window stays open with what was typed.
    if (!ExecuteBatch(QList<SqlStatement>{
            {QStringLiteral("delete from ComPany"), {}},
            {QStringLiteral("insert into ComPany(") + columns.join(QLatin1Char(','))
                 + QStringLiteral(") values(?,?,?,?,?,?,?,?,?)"),
             values}}))
        return;
    accept();
}
