// The photo box of the person editors (employees and visitors): a picture that a click on it or
// the Load button fills from a chosen file, a Clear that asks first, a photo shown straight from
// its stored bytes (no file is written for it), and what the save stores.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

class QLabel;
class QWidget;

class PhotoBox : public QObject {
    Q_OBJECT
public:
    // `section`: the editor's language section: "ClearAsk" is the Clear's question, "EmpPic" the
    // file dialog's title.
    PhotoBox(QLabel *picture, const QString &section, QWidget *window);

    // On after a confirmed Clear: the save then removes the stored photo.
    bool PhotoCleared = false;

    // The file dialog; its choice goes to PhotoFileChosen.
    void picPhoto_Click();
    // A chosen file: shown when it ends in BMP, JPG, JIF or ICO, and kept as the file the save
    // stores whatever its ending; an empty choice empties the picture.
    void PhotoFileChosen(const QString &fileName);
    // Asks "ClearAsk"; Yes empties the picture and turns PhotoCleared on, No turns it off.
    void cmdClear_Click();
    void ShowPhoto(const QByteArray &bytes);
    // A photo read from an identity card: shown, and stored by the next save (its file is gone by then).
    void SetCardPhoto(const QByteArray &bytes);

    QString PhotoFile() const { return m_photoFile; }
    // What the save writes into the photo column: true with `value` (Null after Clear), false when
    // the stored photo stays. RuntimeError when the chosen file cannot be read.
    bool PhotoToStore(QVariant *value) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FixSize();

    QLabel *m_picture;
    QString m_section;
    QPointer<QWidget> m_window;
    QString m_photoFile;    // the chosen file
    QByteArray m_cardPhoto; // the identity card's photo
};
