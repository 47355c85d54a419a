// INI profile rules, settings stores, language texts and the shared text rules.
#include "TestApp.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/Settings.h"
#include "core/Startup.h"
#include "core/TextRules.h"
#include "platform/IniFile.h"

#include <QtTest>
#include <tuple>

// Pins down how settings are read, stored and turned into program state, together with the
// language texts and the rules that turn text into numbers and dates. Qt Test runs the private
// slots in the order declared here, and a slot ending in _data supplies the rows for the slot of
// the same name, which then runs once per row. Settings live in two places, an ini file and the
// SysInfo table, and the section and key given to ReadSetting or WriteSetting decide which one is
// used. LoadSettingsIntoState copies both into the globals, so a test has to write its settings
// before that call and check the globals after it.
class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void iniReadRules();
    void iniWriteKeepsOtherLines();
    // The rows come from TestApp, so settingStores repeats its checks for whatever engines are
    // listed there.
    void settingStores_data() { TestApp::AddEngineRows(); }
    void settingStores();
    void settingsIntoState_data();
    void settingsIntoState();
    void langText();
    void languageChoice_data();
    void languageChoice();
    void numericRules_data();
    void numericRules();
    void dateRules();
    void decimalDigits();
    void wholeNumbers_data();
    void wholeNumbers();
    void seededPicturesAreShipped();
};

// Hands the path back so that a caller can create the file and name it in one expression. The
// QFile closes when the function returns, so the text is on disk before anyone reads it.
static QString WriteFile(const QString &path, const QByteArray &text)
{
    QFile f(path);
    // Opened without the Text flag, so line endings reach the disk exactly as given; the fixtures
    // rely on this for both \r\n and \n files.
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return path;
}

void TestSettings::iniReadRules()
{
    QTemporaryDir dir;
    const QString path = WriteFile(dir.filePath(QStringLiteral("a.ini")),
                                   "; comment\r\n[DataBase]\r\n  ConnectDatabase =  SQL  \r\nServerName=\"my host\"\r\n"
                                   "[Other]\r\nConnectDatabase=Access\r\n[Database]\r\nAutoBak=1\r\nLogId=second\r\n");
    IniFile ini(path);
    // Section and key match in any case, and blanks around the key and the value are dropped: "
    // ConnectDatabase =  SQL  " under [DataBase] reads as "SQL".
    QCOMPARE(ini.read(QStringLiteral("database"), QStringLiteral("CONNECTDATABASE")), QStringLiteral("SQL"));
    // The surrounding double quotes are removed while the blank inside them stays.
    QCOMPARE(ini.read(QStringLiteral("Database"), QStringLiteral("ServerName")), QStringLiteral("my host"));
    QCOMPARE(ini.read(QStringLiteral("Other"), QStringLiteral("ConnectDatabase")), QStringLiteral("Access"));
    // A section that stands twice: the first entry of each key counts.
    QCOMPARE(ini.read(QStringLiteral("Database"), QStringLiteral("AutoBak")), QStringLiteral("1"));
    // A missing key, section or file reads as empty text. QCOMPARE treats a null and an empty
    // QString as equal, so this does not tell the two apart.
    QCOMPARE(ini.read(QStringLiteral("Database"), QStringLiteral("Missing")), QString());
    QCOMPARE(ini.read(QStringLiteral("Missing"), QStringLiteral("ConnectDatabase")), QString());
    QCOMPARE(IniFile::ReadValue(dir.filePath(QStringLiteral("none.ini")), QStringLiteral("a"), QStringLiteral("b")), QString());
}

void TestSettings::iniWriteKeepsOtherLines()
{
    QTemporaryDir dir;
    const QString path = WriteFile(dir.filePath(QStringLiteral("a.ini")),
                                   "; keep me\n[Database]\nConnectDatabase=Access\nLogId=sa\n\n[Language]\nLang=English\n");
    // An existing entry is replaced where it stands and takes the caller's spelling of the key, so
    // LogId=sa becomes logid=velmora, while the header keeps its own spelling, [Database].
    QVERIFY(IniFile::WriteValue(path, QStringLiteral("DATABASE"), QStringLiteral("logid"), QStringLiteral("velmora")));
    // A new key goes directly after the last entry of its section, ahead of the blank line that
    // separates it from [Language].
    QVERIFY(IniFile::WriteValue(path, QStringLiteral("Database"), QStringLiteral("AutoBak"), QStringLiteral("1")));
    // A section the file does not have is added at the end, set off by a blank line.
    QVERIFY(IniFile::WriteValue(path, QStringLiteral("SendKey"), QStringLiteral("SendKey"), QStringLiteral("2")));
    // A value cannot smuggle in lines of its own, nor a key or section name read back as another.
    QVERIFY(!IniFile::WriteValue(path, QStringLiteral("Database"), QStringLiteral("ServerName"),
                                 QStringLiteral("host\n[Language]\nLang=ChineseSimple")));
    QVERIFY(!IniFile::WriteValue(path, QStringLiteral("Database"), QStringLiteral("Log=Id"), QStringLiteral("x")));
    QVERIFY(!IniFile::WriteValue(path, QStringLiteral("Data]base"), QStringLiteral("LogId"), QStringLiteral("x")));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Comparing the whole text proves two things at once: the comment, blank lines and order
    // survive, and the three refused writes left no trace.
    QCOMPARE(QString::fromUtf8(f.readAll()),
             QStringLiteral("; keep me\n[Database]\nConnectDatabase=Access\nlogid=velmora\nAutoBak=1\n\n"
                            "[Language]\nLang=English\n\n[SendKey]\nSendKey=2\n"));
}

void TestSettings::settingStores()
{
    TESTAPP_FOR_ENGINE(app);
    // dbconnect.ini pairs.
    app.setIni(QStringLiteral("CardShowType"), QStringLiteral("CardShowType"), QStringLiteral("2"));
    QCOMPARE(ReadSetting(QStringLiteral("cardshowtype"), QStringLiteral("CardShowType")), QStringLiteral("2"));
    QVERIFY(WriteSetting(QStringLiteral("DataBase"), QStringLiteral("LastLoginID"), QStringLiteral("admin")));
    // Read straight from the file, past ReadSetting, to show that this pair really went to the ini
    // file and not to SysInfo.
    QCOMPARE(IniFile::ReadValue(IniPath(), QStringLiteral("Database"), QStringLiteral("LastLoginID")), QStringLiteral("admin"));
    QVERIFY(WriteSetting(QStringLiteral("SendKey"), QStringLiteral("SendKey"), QStringLiteral("10")));
    QCOMPARE(ReadSetting(QStringLiteral("SendKey"), QStringLiteral("SendKey")), QStringLiteral("10"));
    // Every pair read from the ini file is written there, its entry made when the fresh file has
    // none.
    for (const auto &[section, key, value] : {std::tuple<const char *, const char *, const char *>{"CardShowType", "CardShowType", "1"},
                                              {"ShowAlarm", "ShowAlarm", "0"}, {"AllowMoreKey", "AllowMoreKey", "1"},
                                              {"CompanyName", "IsFixed", "1"}}) {
        QVERIFY2(WriteSetting(QString::fromLatin1(section), QString::fromLatin1(key), QString::fromLatin1(value)), section);
        QCOMPARE(ReadSetting(QString::fromLatin1(section), QString::fromLatin1(key)), QString::fromLatin1(value));
    }
    // Successful writes stay silent; shown collects the messages, and the counts further down
    // depend on it being empty here.
    QVERIFY(app.ui().shown.empty());
    // A write the file cannot take is reported.
    QVERIFY(!WriteSetting(QStringLiteral("ShowAlarm"), QStringLiteral("Show=Alarm"), QStringLiteral("1")));
    // The = in the key is what IniFile::WriteValue refuses in iniWriteKeepsOtherLines. Here the
    // refusal has to reach the user as one message naming the pair as section/key.
    QCOMPARE(app.ui().shown.size(), size_t(1));
    QVERIFY(app.ui().lastText().contains(QStringLiteral("ShowAlarm/Show=Alarm")));
    app.ui().clear();

    // SysInfo pairs, by fixed id.
    QCOMPARE(ReadSetting(QStringLiteral("CompanyName"), QStringLiteral("CompanyName")),
             QStringLiteral("Velmora Access Control and Attendance"));
    QCOMPARE(ReadSetting(QStringLiteral("SetCardProtocol"), QStringLiteral("Display")), QStringLiteral("0"));
    // These numbers are row keys in SysInfo, so a shifted id would make a setting read and write
    // another setting's row.
    QCOMPARE(SysInfoId(QStringLiteral("AdvanceTime"), QStringLiteral("Display")), 36);
    QCOMPARE(SysInfoId(QStringLiteral("AutoBakUpPath"), QStringLiteral("Path")), 38);
    QCOMPARE(SysInfoId(QStringLiteral("SetCardProtocol"), QStringLiteral("Display")), 41);
    // The write is a statement of its own so that lastText(), used as the failure message, is read
    // after it.
    const bool written = WriteSetting(QStringLiteral("CompanyName"), QStringLiteral("LinkTel"), QStringLiteral("0571-1234"));
    QVERIFY2(written, qPrintable(app.ui().lastText()));
    QCOMPARE(ReadSetting(QStringLiteral("CompanyName"), QStringLiteral("LinkTel")), QStringLiteral("0571-1234"));
    // A missing row is added by WriteSetting, but not by UpdateSysInfoValue.
    ExecuteSql(QStringLiteral("delete from SysInfo where Id=38"));
    // An update that matches no row still counts as success, so the return value does not prove
    // that anything was stored; the empty read that follows shows nothing was.
    QVERIFY(UpdateSysInfoValue(38, QStringLiteral("/backups")));
    QCOMPARE(ReadSetting(QStringLiteral("AutoBakUpPath"), QStringLiteral("Path")), QString());
    QVERIFY(WriteSetting(QStringLiteral("AutoBakUpPath"), QStringLiteral("Path"), QStringLiteral("/backups")));
    QCOMPARE(ReadSetting(QStringLiteral("AutoBakUpPath"), QStringLiteral("Path")), QStringLiteral("/backups"));
    // Every feature switch has a row of its own.
    for (const QString &s : FeatureSwitches()) {
        QVERIFY2(SysInfoId(s, QStringLiteral("Display")) > 0, qPrintable(s));
        // Exactly one row is required: none would mean the switch was not seeded, and several
        // would leave its value ambiguous.
        QVERIFY2(ExecuteSql(QStringLiteral("select * from SysInfo where Id=?"), {SysInfoId(s, QStringLiteral("Display"))}).RecordCount() == 1,
                 qPrintable(s));
    }
    // Neither the read of the deleted row nor the update that matched nothing may show a message.
    QVERIFY(app.ui().shown.empty());
    // Unknown pairs read empty; a write of one is refused and reported.
    QCOMPARE(ReadSetting(QStringLiteral("Nothing"), QStringLiteral("Here")), QString());
    QVERIFY(!WriteSetting(QStringLiteral("Nothing"), QStringLiteral("Here"), QStringLiteral("x")));
    QCOMPARE(app.ui().shown.size(), size_t(1));
    // A store that refuses the row is reported once, by the statement that failed.
    app.ui().clear();
    // Dropping the table forces a database failure. It has to come last, since no SysInfo pair can
    // be read afterwards. A second message, from WriteSetting itself or from a further statement,
    // would raise the count to two.
    ExecuteSql(QStringLiteral("drop table SysInfo"));
    QVERIFY(!WriteSetting(QStringLiteral("BigPhoto"), QStringLiteral("BigPhotoWith"), QStringLiteral("320")));
    QCOMPARE(app.ui().shown.size(), size_t(1));
}

void TestSettings::settingsIntoState_data()
{
    QTest::addColumn<QString>("showType");
    QTest::addColumn<int>("expected");
    QTest::newRow("missing") << QString() << 1;
    // Zero is a number but not a usable show type, so it ends at 1 just like missing or
    // non-numeric text.
    QTest::newRow("zero") << "0" << 1;
    QTest::newRow("not numeric") << "two" << 1;
    QTest::newRow("decimal form") << "2" << 2;
}

void TestSettings::settingsIntoState()
{
    QFETCH(QString, showType);
    QFETCH(int, expected);
    TestApp app;
    QVERIFY(app.ok());
    app.setIni(QStringLiteral("CardShowType"), QStringLiteral("CardShowType"), showType);
    // With IsFixed at 1 the company name comes from FixedName in the ini file and overrides the
    // one stored in SysInfo.
    app.setIni(QStringLiteral("CompanyName"), QStringLiteral("IsFixed"), QStringLiteral("1"));
    app.setIni(QStringLiteral("CompanyName"), QStringLiteral("FixedName"), QStringLiteral("Fixed Ltd"));
    // This pair lives in SysInfo, so it goes through WriteSetting, while the pairs above are set
    // in the ini file.
    WriteSetting(QStringLiteral("SetCardProtocol"), QStringLiteral("Display"), QStringLiteral("1"));
    LoadSettingsIntoState();
    QCOMPARE(gCardShowType, expected);
    QCOMPARE(gCardProtocol, QStringLiteral("1"));
    QCOMPARE(gCompanyName, QStringLiteral("Fixed Ltd"));
    QCOMPARE(gDbKindLabel, QStringLiteral("(Embedded database)"));
    // This test sets none of the last three values, so they show what the state becomes when
    // TestApp's own settings are left alone.
    QCOMPARE(gSendKey, QStringLiteral("0"));
    QVERIFY(gShowAlarm);
    QVERIFY(!gAllowMoreKey);
}

void TestSettings::langText()
{
    TestApp app;
    QVERIFY(app.ok());
    // Section and key match in any case here too: public/ERROR finds Public/Error.
    QCOMPARE(GetLangText(QStringLiteral("English"), QStringLiteral("public"), QStringLiteral("ERROR")), QStringLiteral("Error"));
    QCOMPARE(GetLangText(QStringLiteral("ChineseSimple"), QStringLiteral("Public"), QStringLiteral("Error")), QStringLiteral("错误"));
    QCOMPARE(GetLangText(QStringLiteral("ChineseTraditional"), QStringLiteral("Public"), QStringLiteral("Error")), QStringLiteral("錯誤"));
    // An unknown key, section or language gives empty text; there is no fallback to another
    // language, not even to English.
    QCOMPARE(GetLangText(QStringLiteral("English"), QStringLiteral("Public"), QStringLiteral("NoSuchKey")), QString());
    QCOMPARE(GetLangText(QStringLiteral("English"), QStringLiteral("NoSuchSection"), QStringLiteral("Error")), QString());
    QCOMPARE(GetLangText(QStringLiteral("Klingon"), QStringLiteral("Public"), QStringLiteral("Error")), QString());
    // Long texts come back cut at 575 characters; a changed file is read again.
    IniFile::WriteValue(app.file(QStringLiteral("Lang/English.lan")), QStringLiteral("Public"), QStringLiteral("Long"),
                        QString(600, QLatin1Char('x')));
    QFile lan(app.file(QStringLiteral("Lang/English.lan")));
    // ReadWrite keeps the content, whereas WriteOnly would truncate the file. The file must be
    // open for setFileTime to work.
    QVERIFY(lan.open(QIODevice::ReadWrite));
    // Moving the time five seconds ahead makes the change visible even where timestamps are too
    // coarse to separate the write from the earlier read.
    QVERIFY(lan.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
    lan.close();
    QCOMPARE(LangText(QStringLiteral("Public"), QStringLiteral("Long")).size(), 575);
}

void TestSettings::languageChoice_data()
{
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QLocale>("system");
    QTest::addColumn<QString>("expected");
    // The locales are built by hand so that the outcome does not depend on the language of the
    // machine running the tests.
    const QLocale tw(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan);
    const QLocale cn(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
    const QLocale hk(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::HongKong);
    const QLocale de(QLocale::German, QLocale::Germany);
    QTest::newRow("ini wins") << "ChineseSimple" << de << "ChineseSimple";
    QTest::newRow("ini English over Taiwan") << "English" << tw << "English";
    QTest::newRow("unknown ini, Taiwan") << "Chinese" << tw << "ChineseTraditional";
    // Names must match exactly. The China locale makes this visible: accepting "english" would
    // give English, while ignoring it gives ChineseSimple.
    QTest::newRow("wrong case is not a name") << "english" << cn << "ChineseSimple";
    QTest::newRow("empty, China") << "" << cn << "ChineseSimple";
    // The script alone does not decide: Hong Kong uses traditional characters like Taiwan, yet
    // gets English.
    QTest::newRow("Hong Kong is English") << "" << hk << "English";
    QTest::newRow("anything else") << "" << de << "English";
}

void TestSettings::languageChoice()
{
    QFETCH(QString, ini);
    QFETCH(QLocale, system);
    QFETCH(QString, expected);
    QCOMPARE(ChooseLanguage(ini, system), expected);
}

void TestSettings::numericRules_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("numeric");
    QTest::addColumn<double>("val");
    QTest::newRow("integer") << " 42 " << true << 42.0;
    QTest::newRow("signed decimal") << "-3.5" << true << -3.5;
    QTest::newRow("exponent") << "1e3" << true << 1000.0;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("blanks") << "   " << false << 0.0;
    // Val and IsNumeric differ on purpose in these rows: Val takes the leading 12 and stops at the
    // letters, while IsNumeric demands that the whole text be a number.
    QTest::newRow("leading number") << "12ab" << false << 12.0;
    // Val skips blanks between digits and so reads 123.
    QTest::newRow("inner blanks") << "1 2 3" << false << 123.0;
    // Val reads &H as hexadecimal, 1 * 16 + 15 = 31, although IsNumeric rejects the text.
    QTest::newRow("hex prefix") << "&H1F" << false << 31.0;
    QTest::newRow("letters") << "abc" << false << 0.0;
}

void TestSettings::numericRules()
{
    QFETCH(QString, text);
    QFETCH(bool, numeric);
    QFETCH(double, val);
    QCOMPARE(IsNumeric(text), numeric);
    QCOMPARE(Val(text), val);
}

void TestSettings::decimalDigits()
{
    // Only 0 to 9: serials, addresses and passwords are read with toInt, which takes no other digits.
    QVERIFY(IsDecimalDigits(QStringLiteral("0123456789")));
    // Empty text fails as well, although it holds no wrong character. The last entry is made of
    // Arabic-Indic digits, which Unicode-aware checks such as QChar::isDigit accept.
    for (const QString &text : {QString(), QStringLiteral(" 12"), QStringLiteral("-1"), QStringLiteral("1.5"),
                                QStringLiteral("12a"), QStringLiteral("\u0661\u0662")})
        QVERIFY2(!IsDecimalDigits(text), qPrintable(text));
}

void TestSettings::dateRules()
{
    // Ties go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4; rounding away from zero would
    // give 3 for the first and -3 for -2.5.
    QCOMPARE(RoundHalfEven(2.5), qint64(2));
    QCOMPARE(RoundHalfEven(3.5), qint64(4));
    QCOMPARE(RoundHalfEven(-2.5), qint64(-2));
    QCOMPARE(TextToDate(QStringLiteral("2024-3-5")), QDate(2024, 3, 5));
    QCOMPARE(TextToDate(QStringLiteral("2024/03/05 14:03")), QDate(2024, 3, 5));
    QCOMPARE(TextToDateTime(QStringLiteral("2024-03-05 14:03:07")), QDateTime(QDate(2024, 3, 5), QTime(14, 3, 7)));
    // An impossible day is invalid and does not roll over into March.
    QVERIFY(!TextToDate(QStringLiteral("2024-02-30")).isValid());
    QVERIFY(!TextToDate(QStringLiteral("05.03.2024")).isValid());
    // The database's own forms, read by the short road, with the same outcome as the long one.
    QCOMPARE(TextToDate(QStringLiteral("2024-12-31")), QDate(2024, 12, 31));
    // Hour 24 is refused, not taken as midnight of the next day.
    QVERIFY(!TextToDateTime(QStringLiteral("2024-03-05 24:00:00")).isValid());
    QVERIFY(!TextToDateTime(QStringLiteral("2024-02-30 10:00:00")).isValid());
    QVERIFY(!TextToDateTime(QStringLiteral("2024-03-05x14:03:07")).isValid());
    QCOMPARE(TextToDateTime(QStringLiteral("2024-03-05T14:03:07")), QDateTime(QDate(2024, 3, 5), QTime(14, 3, 7)));
    // A time of exactly midnight is left out, so such a value looks like a plain date; one second
    // later the full time appears.
    QCOMPARE(DateTimeToShortText(QDateTime(QDate(2024, 3, 5), QTime(0, 0))), QStringLiteral("2024-03-05"));
    QCOMPARE(DateTimeToShortText(QDateTime(QDate(2024, 3, 5), QTime(0, 0, 1))), QStringLiteral("2024-03-05 00:00:01"));
    QCOMPARE(ValueToText(QVariant(QDate(2024, 12, 31))), QStringLiteral("2024-12-31"));
    QCOMPARE(ValueToText(QVariant()), QString());
}

void TestSettings::wholeNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("read");
    QTest::addColumn<qint64>("value");
    QTest::newRow("plain") << " 42 " << true << qint64(42);
    QTest::newRow("half to even") << "2.5" << true << qint64(2);
    // The 64-bit limit is 9223372036854775807, about 9.22e18, so this value fits and the 9.3e18 in
    // the next row does not.
    QTest::newRow("largest that fits") << "9.2e18" << true << qint64(9200000000000000000LL);
    QTest::newRow("just past the end") << "9.3e18" << false << qint64(0);
    QTest::newRow("huge") << "1e300" << false << qint64(0);
    QTest::newRow("huge negative") << "-1e300" << false << qint64(0);
    // A double ends near 1.8e308, so this text has no finite value at all.
    QTest::newRow("overflows to infinity") << "1e400" << false << qint64(0);
    QTest::newRow("not numeric") << "nan" << false << qint64(0);
}

// Numbers beyond the 64-bit range are refused, never cast (the cast is undefined).
void TestSettings::wholeNumbers()
{
    QFETCH(QString, text);
    QFETCH(bool, read);
    QFETCH(qint64, value);
    // Refused rows expect 0, so a failed read may not leave a partial or clamped number here.
    qint64 got = 0;
    QCOMPARE(ReadWholeNumber(text, &got), read);
    QCOMPARE(got, value);
    // RoundHalfEven has no way to report failure, so it clamps to the nearest end of the range and
    // turns NaN into 0, where ReadWholeNumber refuses such input.
    QCOMPARE(RoundHalfEven(1e300), std::numeric_limits<qint64>::max());
    QCOMPARE(RoundHalfEven(-1e300), std::numeric_limits<qint64>::min());
    QCOMPARE(RoundHalfEven(std::nan("")), qint64(0));
}

// The company icon and background a new database names are files the program folder holds.
void TestSettings::seededPicturesAreShipped()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    LoadSettingsIntoState();
    // The globals hold full paths inside the program folder, ready to be opened.
    QCOMPARE(gCompanyIcon, app.file(QStringLiteral("System.png")));
    QCOMPARE(gBackgroundPic, app.file(QStringLiteral("PicDef.jpg")));
    QVERIFY(QFileInfo(gCompanyIcon).isFile());
    QVERIFY(QFileInfo(gBackgroundPic).isFile());
    WriteSetting(QStringLiteral("CompanyName"), QStringLiteral("BGPic"), QStringLiteral("/pics/bg.jpg"));
    // Loading again is needed because WriteSetting changes the store and the global follows on the
    // next load. The picture does not exist, so the path is taken over without a check for the
    // file.
    LoadSettingsIntoState();
    QCOMPARE(gBackgroundPic, QStringLiteral("/pics/bg.jpg")); // a full path stays as stored
}

// The guiless main creates a QCoreApplication, so the tests need no display. The moc file is
// included below because a Q_OBJECT class defined in a .cpp file needs its generated code in the
// same translation unit.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
