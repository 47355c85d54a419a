// The three language files hold the same keys, and every text the code asks for by a literal
// section and key exists in each of them.
#include "platform/IniFile.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QtTest>

// Treats the language files, the print layouts and the program's own sources as data and checks
// them against each other, with no application started. Languages, LanPath and ReportPath lead to
// the files below VELMORA_SOURCE_DIR; IniFile reads them, except where a test needs the raw lines.
// Several tests first gather the offending entries in a list and then fail once with their names,
// so one run shows many of them. No state is shared between tests, and they can run in any order.
class TestLangFiles : public QObject {
    Q_OBJECT
private slots:
    void sameKeysInEveryLanguage();
    void everyLiteralKeyExists();
    void noSectionOrKeyTwice();
    void traditionalUsesTaiwanTerms();
    void chineseHasOneTermEach_data();
    void chineseHasOneTermEach();
    void windowsBearTheNamesThatOpenThem();
    void englishTitlesInSentenceCase();
    void textsOfBothEnginesNameNoFile();

private:
    // Each name serves as the name of a .lan file and of a folder under Reports. A further
    // language also needs its word in textsOfBothEnginesNameNoFile: a missing one would be an
    // empty string, which each text contains, and the test would fail.
    static QStringList Languages() { return {QStringLiteral("English"), QStringLiteral("ChineseSimple"), QStringLiteral("ChineseTraditional")}; }
    static QString LanPath(const QString &lang) { return QStringLiteral(VELMORA_SOURCE_DIR "/app/Lang/") + lang + QStringLiteral(".lan"); }
    static QString ReportPath(const QString &lang, const QString &name)
    {
        return QStringLiteral(VELMORA_SOURCE_DIR "/app/Reports/") + lang + QLatin1Char('/') + name + QStringLiteral(".apt");
    }
};

// Joins the keys of all languages and then takes away those of each one; what remains is missing
// there. A key only English has is thus reported for both Chinese files. Names are put in lower
// case first, so a difference in case does not count.
void TestLangFiles::sameKeysInEveryLanguage()
{
    QMap<QString, QSet<QString>> keys;
    for (const QString &lang : Languages()) {
        const IniFile ini(LanPath(lang));
        for (const QString &s : ini.sections())
            for (const QString &k : ini.keys(s))
                keys[lang].insert(s.toLower() + QLatin1Char('/') + k.toLower());
        // Without this check, files that could not be read would give empty sets, which agree with
        // each other.
        QVERIFY2(!keys[lang].isEmpty(), qPrintable(lang));
    }
    QSet<QString> all;
    for (const auto &set : keys)
        all.unite(set);
    for (const QString &lang : Languages()) {
        QStringList missing = (all - keys[lang]).values();
        // A set has no fixed order; sorting keeps the message the same from run to run. Only the
        // first 20 names are shown.
        missing.sort();
        QVERIFY2(missing.isEmpty(), qPrintable(lang + QStringLiteral(" lacks ") + missing.mid(0, 20).join(QStringLiteral(", "))));
    }
}

void TestLangFiles::everyLiteralKeyExists()
{
    // LangText("Section", "Key") and GetLangText(language, "Section", "Key"), with or without QStringLiteral.
    static const QString lit = QStringLiteral(R"re((?:QStringLiteral\("([A-Za-z0-9_]+)"\)|"([A-Za-z0-9_]+)"))re");
    // The \b keeps the first form from matching inside GetLangText. For GetLangText the language
    // argument is skipped; it may hold one pair of brackets, as in GetLangText(lang(), "A", "B").
    // Calls with a computed section or key, or with more arguments, do not match and go unchecked.
    // The raw strings use the delimiter re because the pattern itself contains a bracket followed
    // by a quote.
    static const QRegularExpression call(
        QStringLiteral(R"re((?:\bLangText\s*\(|\bGetLangText\s*\([^,()]*(?:\([^()]*\))?[^,()]*,)\s*)re") + lit
        + QStringLiteral(R"re(\s*,\s*)re") + lit + QStringLiteral(R"re(\s*\))re"));
    QStringList used;
    // A source folder is searched only if it is named here, and a name without a folder gives no
    // files and no error. A new folder has to be added for its texts to be checked.
    for (const char *folder : {"core", "platform", "shell", "personnel", "controllers", "doors", "timezones", "rights",
                               "records", "monitor", "maps", "cards", "lift", "attendance", "meeting", "meals",
                               "patrol", "maintenance"}) {
        QDirIterator it(QStringLiteral(VELMORA_SOURCE_DIR "/") + QLatin1String(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(f.readAll());
            auto m = call.globalMatch(text);
            while (m.hasNext()) {
                const auto hit = m.next();
                // The literal pattern has two groups, one with QStringLiteral and one without, and
                // stands in the call twice. Groups 1 and 2 are the section, 3 and 4 the key; one
                // of each pair is empty, so joining them gives the name.
                used << hit.captured(1) + hit.captured(2) + QLatin1Char('/') + hit.captured(3) + hit.captured(4);
            }
        }
    }
    used.removeDuplicates();
    // If the paths or the pattern matched nothing, no key would be missing and the test would
    // pass; this lower limit prevents that.
    QVERIFY(used.size() > 10);
    for (const QString &lang : Languages()) {
        const IniFile ini(LanPath(lang));
        QStringList missing;
        // Splits "Section/Key" at the first slash. The pattern admits only letters, digits and
        // underscores, so neither part can hold a slash of its own.
        for (const QString &u : used)
            if (!ini.contains(u.section(QLatin1Char('/'), 0, 0), u.section(QLatin1Char('/'), 1)))
                missing << u;
        QVERIFY2(missing.isEmpty(), qPrintable(lang + QStringLiteral(" lacks ") + missing.join(QStringLiteral(", "))));
    }
}

// A section or key written twice reads back as only one of its copies; each stands once.
void TestLangFiles::noSectionOrKeyTwice()
{
    // Reads the raw lines, because an IniFile would already have dropped the second copy.
    for (const QString &lang : Languages()) {
        QFile f(LanPath(lang));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QSet<QString> sections, keys;
        QStringList twice;
        QString section;
        for (const QString &raw : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
            const QString line = raw.trimmed();
            if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
                // The brackets stay on, so a key is remembered as "[frmmdi]name". The same key in
                // two sections is no repeat, while a difference in case alone is one.
                section = line.toLower();
                if (sections.contains(section))
                    twice << line;
                sections.insert(section);
            } else if (line.contains(QLatin1Char('=')) && !line.startsWith(QLatin1Char(';'))) {
                // The key is what stands before the first equals sign; later ones belong to the
                // text. Lines that begin with a semicolon are skipped.
                const QString key = section + line.section(QLatin1Char('='), 0, 0).trimmed().toLower();
                if (keys.contains(key))
                    twice << key;
                keys.insert(key);
            }
        }
        QVERIFY2(twice.isEmpty(), qPrintable(lang + QStringLiteral(" repeats ") + twice.join(QStringLiteral(", "))));
    }
}

// Traditional Chinese reads as Taiwan writes it: no mainland term beside its Taiwan one, and one
// name for one window wherever it is shown.
void TestLangFiles::traditionalUsesTaiwanTerms()
{
    QFile f(LanPath(QStringLiteral("ChineseTraditional")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    // Each term is looked for anywhere in a line, so it is also found inside a longer word. A term
    // belongs here only if no accepted Taiwan wording contains it.
    static const char *const mainland[] = {"范圍", "數據", "信息", "運行", "搜索", "查找", "網絡", "程序", "窗口", "打印", "串口",
                                           "端口", "序列號", "實時", "當前", "創建", "用戶", "登錄", "文件", "批量", "內置",
                                           "導入", "導出", "設置", "保存", "模塊", "擴展", "添加", "選中", "字體", "單擊",
                                           "雙擊", "設備", "掩碼", "網關", "連接", "簽卡", "身份", "重啟", "採集", "遠程"};
    QStringList found;
    // Whole lines are searched, section names, keys and comments included. A line with two of the
    // terms is listed twice.
    for (const QString &raw : text.split(QLatin1Char('\n')))
        for (const char *term : mainland)
            if (raw.contains(QString::fromUtf8(term)))
                found << raw.trimmed();
    // An empty list passes; otherwise the message shows the first 20 lines.
    QVERIFY2(found.isEmpty(), qPrintable(found.mid(0, 20).join(QLatin1Char('\n'))));
    // The tree's entries open the windows of their names, in every language.
    const struct {
        const char *entry, *window;
    } named[] = {{"SignCardManage", "frmSignCard"}, {"WorkReportStatistic", "frmWorkReport"}, {"WorkReportDetail", "frmWorkReportInfo"}};
    for (const QString &lang : Languages()) {
        const IniFile ini(LanPath(lang));
        for (const auto &n : named)
            QCOMPARE(ini.read(QStringLiteral("frmMDI"), QLatin1String(n.entry)), ini.read(QLatin1String(n.window), QStringLiteral("Caption")));
    }
    // An imported row is logged as imported, and the import names a card's holder as the editors do.
    const IniFile traditional(LanPath(QStringLiteral("ChineseTraditional")));
    // Three kinds of imported row have a key each, and all must read the same.
    for (const char *key : {"EmpFile", "ShiftFile", "CardTempFile"})
        QCOMPARE(traditional.read(QStringLiteral("frmEmployeeImport"), QLatin1String(key)), QStringLiteral("已匯入"));
    // Only the two Chinese files are held to this; the English texts may differ.
    for (const QString &lang : {QStringLiteral("ChineseSimple"), QStringLiteral("ChineseTraditional")}) {
        const IniFile ini(LanPath(lang));
        QCOMPARE(ini.read(QStringLiteral("frmEmployeeImport"), QStringLiteral("CardNoExist")),
                 ini.read(QStringLiteral("frmCardTempManageAdd"), QStringLiteral("EmpCardTaken")));
    }
}

// One action, one word: each Chinese names Add and Clear all the same on every window.
void TestLangFiles::chineseHasOneTermEach_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("add");
    QTest::addColumn<QString>("clearAll");
    QTest::addColumn<QStringList>("others");
    // The last column holds words that may not be the whole text of an entry; inside a longer text
    // they are allowed.
    QTest::newRow("simplified") << "ChineseSimple" << "新增" << "全不选" << QStringList{"增加", "添加", "全清"};
    // 添加 is not repeated here, since the mainland terms in traditionalUsesTaiwanTerms already rule
    // it out anywhere in this file.
    QTest::newRow("traditional") << "ChineseTraditional" << "新增" << "全不選" << QStringList{"增加", "全清"};
}

void TestLangFiles::chineseHasOneTermEach()
{
    QFETCH(QString, lang);
    QFETCH(QString, add);
    QFETCH(QString, clearAll);
    QFETCH(QStringList, others);
    const IniFile english(LanPath(QStringLiteral("English"))), chinese(LanPath(lang));
    // The English text decides what an entry means: where English reads exactly "Add" or "Clear
    // all", the Chinese must be the one chosen term. An English "Add card" is not looked up.
    const QHash<QString, QString> term{{QStringLiteral("Add"), add}, {QStringLiteral("Clear all"), clearAll}};
    QStringList found;
    for (const QString &section : chinese.sections())
        for (const QString &key : chinese.keys(section)) {
            const QString text = chinese.read(section, key), meant = english.read(section, key);
            // An entry fails in either of two ways: its text is one of the unwanted words,
            // whatever the English says, or its English has a set term and the text is another.
            // The first also catches 增加 where the English is not "Add".
            if (others.contains(text) || (term.contains(meant) && text != term.value(meant)))
                found << section + QLatin1Char('/') + key + QLatin1Char('=') + text;
        }
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
}

// A window, and its print, bear the name of what opened it: the tree's entry or the button.
void TestLangFiles::windowsBearTheNamesThatOpenThem()
{
    // Each row gives the entry or button text, by section and key, and the window whose Caption
    // must equal it. The first three rows also stand in traditionalUsesTaiwanTerms, so a renamed
    // window or entry is changed in both tables.
    const struct {
        const char *section, *key, *window;
    } opened[] = {{"frmMDI", "SignCardManage", "frmSignCard"},
                  {"frmMDI", "WorkReportStatistic", "frmWorkReport"},
                  {"frmMDI", "WorkReportDetail", "frmWorkReportInfo"},
                  {"frmMDI", "MJViewReport", "frmViewReport"},
                  {"frmMeetingMain", "MeetingReal", "frmMeetingReal"}};
    // One entry can lead to several prints: the four WorkReportDetail layouts all bear the title
    // of the same entry.
    const struct {
        const char *report, *entry;
    } printed[] = {{"ViewReport", "MJViewReport"},          {"WorkReportTotal", "WorkReportStatistic"},
                   {"WorkReportDetail1", "WorkReportDetail"}, {"WorkReportDetail2", "WorkReportDetail"},
                   {"WorkReportDetail3", "WorkReportDetail"}, {"WorkReportDetail4", "WorkReportDetail"},
                   {"frmMoreShift", "ShiftManage"}};
    for (const QString &lang : Languages()) {
        const IniFile ini(LanPath(lang));
        for (const auto &o : opened)
            QCOMPARE(ini.read(QLatin1String(o.window), QStringLiteral("Caption")), ini.read(QLatin1String(o.section), QLatin1String(o.key)));
        for (const auto &p : printed) {
            // A print layout is read like a language file, from the folder of the same language;
            // its title is the key Title in the section Report.
            const IniFile report(ReportPath(lang, QLatin1String(p.report)));
            QCOMPARE(report.read(QStringLiteral("Report"), QStringLiteral("Title")), ini.read(QStringLiteral("frmMDI"), QLatin1String(p.entry)));
        }
    }
}

// English titles of windows and prints are written in sentence case: after the first word only
// names and abbreviations begin with a capital ("Export to Excel", "ID card").
void TestLangFiles::englishTitlesInSentenceCase()
{
    // Matches a word after a space that begins with a capital and goes on in lower case. "Export
    // to Excel" yields "Excel", which is an allowed name; "ID" has a second capital and is passed
    // over, and a title's first word has no space before it.
    static const QRegularExpression capital(QStringLiteral(R"((?<=\s)[A-Z][a-z][\w-]*)"));
    // A proper name used in a title after its first word has to be added here.
    static const QStringList names{QStringLiteral("Excel")};
    QStringList titles;
    const IniFile ini(LanPath(QStringLiteral("English")));
    // Each title is kept with its section and key in front, so that a failure tells where to find
    // it.
    for (const QString &section : ini.sections())
        if (ini.contains(section, QStringLiteral("Caption")))
            titles << section + QStringLiteral("/Caption=") + ini.read(section, QStringLiteral("Caption"));
    // Titles the windows take by what they are opened for.
    const struct {
        // Sections and keys are looked up as written here, odd spellings such as "Captiong2"
        // included.
        const char *section, *key;
    } others[] = {{"frmMeetingAddrAdd", "MeetingAddrAdd"}, {"frmMeetingAddrAdd", "UpdateMeetingAddr"},
                  {"frmMeetingMain", "UpdateMeetingInfo"}, {"frmEmpSelext", "Caption1"},
                  {"frmEmpSelext", "Captiong2"},          {"frmRegleaveType", "AddType"},
                  {"frmRegleaveType", "UpdateType"},      {"frmMDI", "DBBakup"},
                  {"frmMDI", "DBRestore"},                {"mdlMain", "PreviousKeptTitle"}};
    for (const auto &o : others)
        titles << QLatin1String(o.section) + QLatin1Char('/') + QLatin1String(o.key) + QLatin1Char('=')
                      + ini.read(QLatin1String(o.section), QLatin1String(o.key));
    QDirIterator reports(QStringLiteral(VELMORA_SOURCE_DIR "/app/Reports/English"), {QStringLiteral("*.apt")}, QDir::Files);
    while (reports.hasNext()) {
        const QString path = reports.next();
        titles << QFileInfo(path).fileName() + QLatin1Char('=') + IniFile(path).read(QStringLiteral("Report"), QStringLiteral("Title"));
    }
    // Guards against a pass on an empty search, for instance when the folder or the language file
    // is not found.
    QVERIFY(titles.size() > 100);
    QStringList found;
    for (const QString &title : titles) {
        // Only what follows the first equals sign is checked, so capitals in the section, key or
        // file name in front do not count.
        auto m = capital.globalMatch(title.section(QLatin1Char('='), 1));
        while (m.hasNext())
            if (!names.contains(m.next().captured(0))) {
                // One wrong word is enough; the loop ends there and a title is listed once.
                found << title;
                break;
            }
    }
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
}

// Texts shown on the server database too speak of the database, never of its file: a server
// database has none.
void TestLangFiles::textsOfBothEnginesNameNoFile()
{
    // A text that comes to be shown on both engines gets a row here.
    const struct {
        const char *section, *key;
    } shared[] = {{"mdlExeSql", "InUse"}};
    const QHash<QString, QString> fileWord{{QStringLiteral("English"), QStringLiteral("file")},
                                           {QStringLiteral("ChineseSimple"), QStringLiteral("文件")},
                                           {QStringLiteral("ChineseTraditional"), QStringLiteral("檔案")}};
    for (const QString &lang : Languages()) {
        const IniFile ini(LanPath(lang));
        for (const auto &s : shared) {
            const QString text = ini.read(QLatin1String(s.section), QLatin1String(s.key));
            // An empty text has no unwanted word in it and would pass, so it is refused first.
            // Case is ignored to catch "File" at the start of a sentence; the word is also found
            // inside a longer one such as "profile".
            QVERIFY2(!text.isEmpty() && !text.contains(fileWord.value(lang), Qt::CaseInsensitive), qPrintable(lang + QLatin1Char(' ') + text));
        }
    }
}

QTEST_GUILESS_MAIN(TestLangFiles)
#include "tst_langfiles.moc"
