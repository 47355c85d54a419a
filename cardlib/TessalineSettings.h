#pragma once

#include "TessalineGlobal.h"

#include <QString>

// Settings of the card library. The keys that cards of one installation share are settings with
// built-in defaults, so that an installation can use its own; a client changes them through the
// setters or an INI file (section [Keys]: WaterSectorKey, KeyCardSectorKey, LibraryKeyText;
// section [System]: AnsiCodePage, SysfsRoot, DevRoot). The file is read once, before the first
// use of any setting, from $TESSALINE_CONFIG or else <config folder>/Velmora/Tessaline.ini.
class TESSALINE_EXPORT TessalineSettings
{
public:
    static QString waterSectorKey();   // sector key of the water-card sectors
    static QString keyCardSectorKey(); // sector key of sector 15 of a key card
    static QString libraryKeyText();   // AES key of the card key and dealers code; sector 12's key
    static QString ansiCodePage();     // code page of names and reader texts on cards
    static QString sysfsRoot();        // where devices are looked up
    static QString devRoot();          // where device nodes are opened

    // Each key setter takes exactly 12 hex digits and returns false, changing nothing, otherwise.
    static bool setWaterSectorKey(const QString &key);
    static bool setKeyCardSectorKey(const QString &key);
    static bool setLibraryKeyText(const QString &key);
    static bool setAnsiCodePage(const QString &codePage);
    static void setSysfsRoot(const QString &path);
    static void setDevRoot(const QString &path);

    // Reads the settings present in an INI file; an invalid key value is passed over.
    static bool loadFile(const QString &path);
    // Back to the built-in values (and no file is read afterwards).
    static void restoreDefaults();
};
