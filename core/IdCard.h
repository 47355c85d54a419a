// Second-generation identity cards: the reader library's four calls, and the fields of the files
// it writes (wz.txt, UTF-16LE text at fixed positions, and the photo zp.bmp).
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>

// Field n (1 name, 2 sex text, 3 nation name, 4 birth date yyyy-MM-dd, 5 address, 6 identity
// number, 7 issuing authority, 8 validity, 9 path of zp.bmp) of the card read into `folder`.
// Text fields come trimmed of the file's padding. Other n give "". A missing wz.txt throws
// RuntimeError (FileNotFound).
QString GetIdCardField(const QString &folder, int n);
// The nation's name for its two-digit card code, in the current language; the code itself when
// it is not known.
QString IdCardNationName(const QString &code);

// The reader library's calls; each result is as the library gives it (1 = success).
class IdCardReader {
public:
    virtual ~IdCardReader() = default;
    virtual int InitComm(int port) = 0;
    virtual int Authenticate() = 0;
    virtual int Read_Content_Path(const QString &folder, int flag) = 0;
    virtual int CloseComm() = 0;
};

// The reader library libtermb.so, loaded with dlopen from `libraryPath`, else from the program
// folder, else from the system's library path. Null when it is not there.
std::unique_ptr<IdCardReader> LoadIdCardReader(const QString &libraryPath = QString());

// Opens the reader on the first port that answers: 1..20, then 1001..1020. The port, or 0.
int OpenIdCardReaderPort(IdCardReader &reader);

// A private folder (owner only) where the library writes a card's files; the files are removed
// by Clear() once read, and the folder with everything in it when the object goes.
class IdCardFolder {
public:
    IdCardFolder();
    bool isValid() const { return m_dir.isValid(); }
    QString path() const; // ends with "/"
    void Clear();

private:
    QTemporaryDir m_dir;
};
