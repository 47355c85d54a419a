// The last card of the live monitor, large: the photo and, beside it, number, name, department
// and time. It covers the desktop work area; Escape closes it. Sizes are set before it is shown.
#pragma once

#include <QPointer>
#include <QWidget>

class QGroupBox;
class QLabel;
class QLineEdit;
class frmMacReal;

class frmMacRealBigPhoto final : public QWidget {
    Q_OBJECT
public:
    // `monitor` is told (isBigPhoto false) when this window closes, while it is still open.
    explicit frmMacRealBigPhoto(frmMacReal *monitor, QWidget *parent = nullptr);

    // Twips and points; they take effect when the window loads (Form_Load).
    qint32 lBigPhotoWith = 0;
    qint32 lBigPhotoHeight = 0;
    qint32 lBigPhotoFontSize = 0;

    void Form_Load();
    // The card shown: empty texts and a null picture clear it.
    void ShowCard(const QString &empId, const QString &name, const QString &depart, const QString &time);
    void ShowPicture(const QPixmap &picture, int widthTwips, int heightTwips);
    void ClearPicture();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QPointer<frmMacReal> m_monitor;
    QLabel *picBigPhoto;
    QGroupBox *Frame4;
    QLabel *lblBigEmpID, *lblBigEmpName, *lblBigDepart, *lblBigDatetime;
    QLineEdit *txtBigEmpID, *txtBigEmpName, *txtBigEmpDepart, *txtBigDatetime;
};
