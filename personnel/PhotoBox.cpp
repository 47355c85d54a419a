/*
 * Turns a label into a photo field that is filled from a chosen file, an identity card or stored
 * bytes. The picture shown and the data to save are tracked separately: PhotoCleared, the card's
 * bytes and the file name decide what PhotoToStore returns, in that order.
 */
#include "personnel/PhotoBox.h"

#include "core/LangText.h"
#include "core/RuntimeError.h"
#include "shell/PersonnelUi.h"
#include "platform/Ui.h"
#include "shell/CoolGrid.h"

#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QPixmap>

namespace {
// Twips are 1440 to the inch, so the box measures 114 by 132 pixels at 96 dpi.
constexpr int kPhotoWidthTwips = 1710;
constexpr int kPhotoHeightTwips = 1980;
} // namespace

// The label becomes the parent, so this object is deleted with it. The event filter is needed
// because a QLabel has no clicked signal.
PhotoBox::PhotoBox(QLabel *picture, const QString &section, QWidget *window)
    : QObject(picture), m_picture(picture), m_section(section), m_window(window)
{
    FixSize();
    m_picture->setScaledContents(true);
    m_picture->setFrameShape(QFrame::Box);
    m_picture->installEventFilter(this);
}

void PhotoBox::FixSize()
{
    m_picture->setFixedSize(CoolGrid::TwipsToPixels(kPhotoWidthTwips), CoolGrid::TwipsToPixels(kPhotoHeightTwips));
}

void PhotoBox::picPhoto_Click()
{
    Ui::FileDialogRequest request;
    request.filter = QStringLiteral("JPEG (*.jpg);;Bitmaps (*.bmp);;JIF (*.jif);;ICO (*.ico);;All (*)");
    request.title = LangText(m_section, QStringLiteral("EmpPic"));
    PhotoFileChosen(Ui::ChooseFile(request, m_window));
}

void PhotoBox::PhotoFileChosen(const QString &fileName)
{
    const QString ending = fileName.right(3).toUpper();
    if (ending == QLatin1String("BMP") || ending == QLatin1String("JPG") || ending == QLatin1String("JIF")
        || ending == QLatin1String("ICO")) {
        QPixmap picture(fileName);
        if (!picture.isNull())
            m_picture->setPixmap(picture);
        PhotoCleared = false;
    } else if (fileName.isEmpty()) {
        m_picture->clear();
    }
    FixSize();
    m_photoFile = fileName;
    // Card bytes take precedence in PhotoToStore, so they must go or the newly chosen file would
    // not be saved.
    if (!fileName.isEmpty())
        m_cardPhoto.clear();
}

void PhotoBox::cmdClear_Click()
{
    if (Personnel::ErrorBox(LangText(m_section, QStringLiteral("ClearAsk")), Ui::Icon::Exclamation, Ui::Buttons::YesNo, m_window)
        == Ui::Answer::Yes) {
        m_picture->clear();
        PhotoCleared = true;
    } else {
        PhotoCleared = false;
    }
}

// Bytes that cannot be decoded leave the previous picture standing.
void PhotoBox::ShowPhoto(const QByteArray &bytes)
{
    QPixmap picture;
    if (picture.loadFromData(bytes))
        m_picture->setPixmap(picture);
}

void PhotoBox::SetCardPhoto(const QByteArray &bytes)
{
    m_cardPhoto = bytes;
    ShowPhoto(bytes);
    m_photoFile.clear();
    PhotoCleared = false;
}

// False means that there is nothing new to store, and `value` is untouched. A cleared photo
// returns true with a null byte array, so the two cases must be kept apart. The file is read only
// now, and one that cannot be opened raises RuntimeError.
bool PhotoBox::PhotoToStore(QVariant *value) const
{
    if (PhotoCleared) {
        *value = QVariant(QMetaType::fromType<QByteArray>());
        return true;
    }
    if (!m_cardPhoto.isEmpty()) {
        *value = m_cardPhoto;
        return true;
    }
    if (m_photoFile.isEmpty())
        return false;
    QFile f(m_photoFile);
    if (!f.open(QIODevice::ReadOnly))
        throw RuntimeError(ErrNo::FileNotFound, f.errorString() + QStringLiteral(": ") + m_photoFile);
    *value = f.readAll();
    return true;
}

bool PhotoBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_picture && event->type() == QEvent::MouseButtonPress) {
        picPhoto_Click();
        // Returning true ends the handling of the press here, so the label does not receive it.
        return true;
    }
    return QObject::eventFilter(watched, event);
}
