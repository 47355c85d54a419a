#pragma once

#include "TessalineGlobal.h"

#include <QString>

namespace Tessaline {

// The three forms of a card serial: 10 decimal digits, 8 hex digits (high byte first) and the
// 26-bit facility-and-number form (3 + 5 decimal digits).
struct TESSALINE_EXPORT CardNumberForms
{
    QString CardData10;
    QString CardDataH;
    QString CardData8;

    static CardNumberForms fromHex8(const QString &hex); // hex of b3 b2 b1 b0
    // Pushed numbers: the hex text in the order received; false with 5 digits or fewer.
    static bool fromPushedHex(const QString &hex, CardNumberForms &forms);
};

// Result codes of the library's code-returning operations.
enum ReaderResult : int {
    ResultOk = 0,
    ResultFailed = 1,
    ResultKeyRefused = 2,
    ResultDeviceFault = 3,
    ResultCardChanged = 4,
};

// The reader's command set on the open reader, by transport; with no open reader each returns
// its failure value at once.
class TESSALINE_EXPORT ReaderCommands
{
public:
    static bool ReadCardSerialCommand(CardNumberForms &forms);
    static int SetSectorKeyCommand(int sector, const QString &oldKey, const QString &newKey, int kind, const QString &cardData10);
    static int ReadBlockCommand(int sector, int block, const QString &key, QString &blockText);
    static int ReadSerialAndBlockCommand(int sector, int block, const QString &key, QString &serialText, QString &blockText);
    static int WriteBlockCommand(int sector, int block, const QString &key, int kind, const QString &cardData10, const QString &blockText);
    static int ReadSectorCommand(int sector, const QString &key, QString &sectorText);
    static int WriteSectorCommand(int sector, const QString &key, const QString &sectorText, int kind, const QString &cardData10);
    static bool CardPresentCommand();
    static bool BuzzerCommand(int time);
    static bool LightCommand(int time);
    static bool ReadVersionCommand(QString &version);
    static bool ReadPushedCardNumber(CardNumberForms &forms);
    static int ReaderFirmwareKind();
    // Kind 0 no version reply, 1 "1.0", 2 "1.1" or "V10...", 3 any other text, 4 "1.4".
    static int firmwareKindOf(bool replied, const QString &version);
    // A serial key text: at most 12 hex digits, padded on the right with "F".
    static QString serialKeyText(const QString &key);
    // How long a serial command waits for its reply: the reader's own pace (100 ms) unless set
    // (ms > 0). A test's simulated reader on a busy machine may answer later, never wrongly.
    static void SetSerialReplyWaitMs(int ms);
};

} // namespace Tessaline
