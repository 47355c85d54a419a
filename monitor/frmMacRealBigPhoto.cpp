/*
 * Builds and drives the large card window of the live monitor. The constructor lays out the
 * picture beside four read-only boxes; Form_Load then applies the sizes, captions and screen
 * position, so it has to run after the three size fields are set. From then on ShowCard and
 * ShowPicture replace what is shown, independently of each other. Closing clears the monitor's
 * isBigPhoto flag and deletes the window.
 */
#include "monitor/frmMacRealBigPhoto.h"

#include "core/LangText.h"
#include "monitor/frmMacReal.h"
#include "platform/Ui.h"
#include "shell/CoolGrid.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace {
const QString kMacRealBigPhotoSection = QStringLiteral("frmMacRealBigPhoto");
}

frmMacRealBigPhoto::frmMacRealBigPhoto(frmMacReal *monitor, QWidget *parent) : QWidget(parent), m_monitor(monitor)
{
    setObjectName(kMacRealBigPhotoSection);
    // The window deletes itself once closed, so whoever keeps a pointer to it needs one that turns
    // null, as the QPointer in frmMacReal does.
    setAttribute(Qt::WA_DeleteOnClose);
    picBigPhoto = new QLabel(this);
    picBigPhoto->setObjectName(QStringLiteral("picBigPhoto"));
    // The picture is stretched to the label's size without keeping its proportions, so the width
    // and height given decide how the photo looks.
    picBigPhoto->setScaledContents(true);
    picBigPhoto->setFrameShape(QFrame::Box);
    Frame4 = new QGroupBox(this);
    Frame4->setObjectName(QStringLiteral("Frame4"));
    auto label = [this](const char *name) {
        auto *l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    auto box = [this](const char *name) {
        auto *t = new QLineEdit(this);
        t->setObjectName(QLatin1String(name));
        t->setReadOnly(true);
        return t;
    };
    lblBigEmpID = label("lblBigEmpID");
    txtBigEmpID = box("txtBigEmpID");
    lblBigEmpName = label("lblBigEmpName");
    txtBigEmpName = box("txtBigEmpName");
    lblBigDepart = label("lblBigDepart");
    txtBigEmpDepart = box("txtBigEmpDepart");
    lblBigDatetime = label("lblBigDatetime");
    txtBigDatetime = box("txtBigDatetime");
    auto *fields = new QGridLayout(Frame4);
    const QList<QPair<QLabel *, QLineEdit *>> rows{
        {lblBigEmpID, txtBigEmpID}, {lblBigEmpName, txtBigEmpName}, {lblBigDepart, txtBigEmpDepart}, {lblBigDatetime, txtBigDatetime}};
    for (int r = 0; r < rows.size(); ++r) {
        fields->addWidget(rows[r].first, r, 0);
        fields->addWidget(rows[r].second, r, 1);
    }
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(picBigPhoto, 0, Qt::AlignCenter);
    layout->addWidget(Frame4, 1);
}

// The constructor doesn't call this. A size of 0 or less is skipped: the picture then keeps the
// size the layout gives it, and the texts keep the default font.
void frmMacRealBigPhoto::Form_Load()
{
    if (lBigPhotoWith > 0 && lBigPhotoHeight > 0)
        picBigPhoto->setFixedSize(CoolGrid::TwipsToPixels(lBigPhotoWith), CoolGrid::TwipsToPixels(lBigPhotoHeight));
    if (lBigPhotoFontSize > 0) {
        for (QWidget *w : std::initializer_list<QWidget *>{lblBigEmpID, txtBigEmpID, lblBigEmpName, txtBigEmpName, lblBigDepart,
                                                           txtBigEmpDepart, lblBigDatetime, txtBigDatetime}) {
            QFont f = w->font();
            f.setPointSize(lBigPhotoFontSize);
            w->setFont(f);
        }
    }
    setWindowTitle(LangText(kMacRealBigPhotoSection, QStringLiteral("Caption")));
    lblBigEmpID->setText(LangText(kMacRealBigPhotoSection, QStringLiteral("EmployeeId")));
    lblBigEmpName->setText(LangText(kMacRealBigPhotoSection, QStringLiteral("EmployeeName")));
    lblBigDepart->setText(LangText(kMacRealBigPhotoSection, QStringLiteral("Depart")));
    lblBigDatetime->setText(LangText(kMacRealBigPhotoSection, QStringLiteral("Time")));
    setGeometry(WorkAreaLeft(), WorkAreaTop(), CoolGrid::TwipsToPixels(WorkAreaWidth()),
                CoolGrid::TwipsToPixels(WorkAreaHeight()));
}

void frmMacRealBigPhoto::ShowCard(const QString &empId, const QString &name, const QString &depart, const QString &time)
{
    txtBigEmpID->setText(empId);
    txtBigEmpName->setText(name);
    txtBigEmpDepart->setText(depart);
    txtBigDatetime->setText(time);
}

void frmMacRealBigPhoto::ShowPicture(const QPixmap &picture, int widthTwips, int heightTwips)
{
    // Both sizes must be above 0, otherwise the label keeps its present size and only the picture
    // changes.
    if (widthTwips > 0 && heightTwips > 0)
        picBigPhoto->setFixedSize(CoolGrid::TwipsToPixels(widthTwips), CoolGrid::TwipsToPixels(heightTwips));
    picBigPhoto->setPixmap(picture);
}

void frmMacRealBigPhoto::ClearPicture() { picBigPhoto->clear(); }

void frmMacRealBigPhoto::keyPressEvent(QKeyEvent *event)
{
    // close() goes through closeEvent, so Escape resets the monitor's flag just as closing by the
    // title bar does.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void frmMacRealBigPhoto::closeEvent(QCloseEvent *event)
{
    // The QPointer is null when the monitor was destroyed first; then there is no flag left to
    // reset.
    if (m_monitor)
        m_monitor->isBigPhoto = false;
    QWidget::closeEvent(event);
}
