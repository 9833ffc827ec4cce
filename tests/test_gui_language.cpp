// Language switching of the main window, and the three catalogues: complete,
// finished, and with every placeholder of a text kept in its translations.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QXmlStreamReader>

#include <memory>

#include "accessories/about.h"
#include "app/appPaths.h"
#include "camera/cameraChooser.h"
#include "planner/cfwControl.h"
#include "testSupport.h"
#include "ui_managementMenu.h"
#include "window/mainMenu.h"
#include "window/managementMenu.h"
#include "window/tarvo.h"

namespace {

// Fixture for tests on a real main window. Its application folder is a fresh temporary directory,
// and ix.Language is reset to EN before and after, because ix is shared beyond one test. The
// window is not built in SetUp(): a test that needs stored settings has to call writeSettings()
// before make().
struct LanguageTest : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        setApplicationFolderForTests(dir.path());
        ix.Language = QStringLiteral("EN");
    }
    void TearDown() override
    {
        // The window goes while the folder override is still set, so a path it looks up during
        // destruction still resolves to the temporary directory.
        window.reset();
        ix.Language = QStringLiteral("EN");
        setApplicationFolderForTests(QString());
    }
    void make() { window = std::make_unique<TARVO>(); }
    // A failed ASSERT returns from this helper, not from the calling test. The file is flushed and
    // closed when f goes out of scope, so a make() that follows reads the complete text.
    void writeSettings(const QByteArray& text)
    {
        QFile f(dir.filePath("TARVO.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // With TARVO_SCREENSHOT_DIR set, the window is drawn as the program draws
    // it and saved there, to look for clipped or missing glyphs.
    void saveShot(const char* name)
    {
        const QByteArray folder = qgetenv("TARVO_SCREENSHOT_DIR");
        if (folder.isEmpty())
            return;
        // setStyle() takes ownership of the created style. Style and sheet belong to the
        // application, so they stay set after this call.
        qApp->setStyle(QStyleFactory::create("Fusion"));
        QFile qss(":/qss/style.qss");
        if (qss.open(QIODevice::ReadOnly))
            qApp->setStyleSheet(QString::fromLatin1(qss.readAll()));
        window->resize(1250, 800);
        window->show();
        // Runs the event loop so that showing, layout and painting have happened before the grab.
        QTest::qWait(50);
        window->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(QString::fromLatin1(name)));
        // The chooser has a fixed size: its texts must fit in every language.
        cameraChooser->show();
        QTest::qWait(20);
        cameraChooser->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("chooser-") + name));
        cameraChooser->hide();
    }

    // Declared before window, so it is destroyed after it and the folder outlives its user.
    QTemporaryDir dir;
    std::unique_ptr<TARVO> window;
};

// One catalogue: (context, source) -> translation, and whether any entry is
// unfinished or empty.
struct Catalogue {
    // The key has no disambiguation comment in it: a second message with the same context and
    // source replaces the first.
    QMap<QPair<QString, QString>, QString> entries;
    QStringList unfinished;
};

// Relies on the element order of a .ts file: a context's name comes before its messages, and a
// source before its translation. When a translation is reached, the last name and source read are
// therefore its key.
Catalogue readCatalogue(const QString& name)
{
    Catalogue c;
    QFile f(QStringLiteral(TARVO_SOURCE_DIR "/resources/language/") + name);
    // EXPECT rather than ASSERT, because ASSERT needs a function returning void. After a failed
    // open the function goes on and returns an empty catalogue.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    QXmlStreamReader xml(&f);
    QString context, source;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name"))
            context = xml.readElementText();
        else if (xml.name() == QLatin1String("source"))
            source = xml.readElementText();
        else if (xml.name() == QLatin1String("translation")) {
            // Has to be read before readElementText(), which moves the reader on to the end tag,
            // where the attributes are gone.
            const bool unfinished = xml.attributes().value("type") == QLatin1String("unfinished");
            const QString text = xml.readElementText();
            if (unfinished || text.isEmpty())
                c.unfinished << context + ": " + source;
            c.entries.insert({context, source}, text);
        }
    }
    // atEnd() is also true after a parse error, so the loop alone cannot tell a damaged file from
    // a complete one.
    EXPECT_FALSE(xml.hasError()) << name.toStdString();
    return c;
}

QStringList placeholders(const QString& text)
{
    // Matches % with one digit, and the printf forms %d, %s, %f, %u, %ld and %lu. "%1 of %ld"
    // gives "%1" and "%ld".
    static const QRegularExpression re(QStringLiteral("%(\\d|[dsfu]|l[du])"));
    QStringList found;
    for (auto it = re.globalMatch(text); it.hasNext();)
        found << it.next().captured(0);
    // Word order differs between languages: after sorting, "%2 %1" equals "%1 %2", while a dropped
    // or repeated placeholder still shows.
    found.sort();
    return found;
}

}  // namespace

TEST_F(LanguageTest, JapaneseReachesMenusPanelAndTheReceivingDialogsOnly)
{
    make();
    const QString cfwTitle = cfwControl->windowTitle();
    QSignalSpy changed(window.get(), &TARVO::changeLanguage);
    // Triggering the menu entry, instead of calling the window's method, covers the connection
    // between the two as well.
    mainMenu->actionJapanese->trigger();
    EXPECT_EQ(ix.Language, "JP");
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(mainMenu->menuLanguage->title(), QString::fromUtf8("言語"));
    EXPECT_EQ(mainMenu->actionConnectLive->text(), QString::fromUtf8("ライブモードで接続"));
    EXPECT_EQ(mgrMenu->ui->head_preview->text(), QString::fromUtf8("  プレビュー"));
    EXPECT_EQ(aboutDlg->windowTitle(), QString::fromUtf8("バージョン情報"));
    EXPECT_EQ(cfwControl->windowTitle(), cfwTitle) << "the filter-wheel dialog keeps its texts";
    saveShot("language-ja.png");

    mainMenu->actionChinese->trigger();
    EXPECT_EQ(mainMenu->menuLanguage->title(), QString::fromUtf8("语言"));
    EXPECT_EQ(mgrMenu->ui->head_preview->text(), QString::fromUtf8("  预览"));
    saveShot("language-zh.png");

    mainMenu->actionEnglish->trigger();
    EXPECT_EQ(mainMenu->menuLanguage->title(), "Language");
    EXPECT_EQ(mgrMenu->ui->head_preview->text(), "  Preview");
    saveShot("language-en.png");
}

TEST_F(LanguageTest, SameLanguageAgainInstallsAndSignalsAgain)
{
    make();
    QSignalSpy changed(window.get(), &TARVO::changeLanguage);
    window->changeToChinese();
    window->changeToChinese();
    EXPECT_EQ(changed.count(), 2);
    EXPECT_NE(window->translator, nullptr);
    EXPECT_EQ(window->findChildren<QTranslator*>().size(), 1) << "the previous translator is deleted";
    EXPECT_EQ(mainMenu->menuLanguage->title(), QString::fromUtf8("语言"));
}

TEST_F(LanguageTest, UnknownCodesSelectEnglish)
{
    for (const char* code : {"jp", "cn", "en", "DE", ""})
        EXPECT_EQ(translationFileFor(code), ":/language/lan_en_us.qm") << code;
    make();
    // Japanese is installed first, so the English title below can come from applyLanguage() alone
    // and not from the constructor.
    window->changeToJapanese();
    ix.Language = "jp";
    window->applyLanguage();
    EXPECT_EQ(mainMenu->menuLanguage->title(), "Language");
}

TEST_F(LanguageTest, StoredLanguageIsAppliedAtTheFirstShowAndWrittenBack)
{
    writeSettings("[SoftSetting]\nLanguage=JP\n");
    make();
    EXPECT_EQ(mainMenu->menuLanguage->title(), "Language") << "the constructor installs English";
    window->show();
    // Lets work that showing the window may have posted run before the state is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(ix.Language, "JP");
    EXPECT_EQ(mainMenu->menuLanguage->title(), QString::fromUtf8("言語"));
    EXPECT_TRUE(mainMenu->actionJapanese->isChecked());
    const int installed = window->languageChangeCount;
    window->hide();
    window->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(window->languageChangeCount, installed) << "applied once";
    EXPECT_TRUE(window->close());
    QSettings ini(TARVO::iniPath(), QSettings::IniFormat);
    EXPECT_EQ(ini.value("SoftSetting/Language").toString(), "JP");
}

TEST(Catalogues, ChineseAndJapaneseTranslateEveryTextKeepingItsPlaceholders)
{
    const Catalogue en = readCatalogue("lan_en_us.ts");
    // Without this, an empty English catalogue would let the loops below pass with nothing
    // compared.
    ASSERT_GT(en.entries.size(), 100);
    for (const char* name : {"lan_zh_cn.ts", "lan_ja_jp.ts"}) {
        const Catalogue c = readCatalogue(name);
        EXPECT_TRUE(c.unfinished.isEmpty()) << name << ": " << c.unfinished.join(" | ").toStdString();
        for (auto it = en.entries.constBegin(); it != en.entries.constEnd(); ++it) {
            const auto found = c.entries.constFind(it.key());
            EXPECT_NE(found, c.entries.constEnd())
                << name << " lacks " << it.key().first.toStdString() << ": " << it.key().second.toStdString();
            if (found != c.entries.constEnd()) {
                // The comparison is with the source text, which is the key, not with the English
                // translation.
                EXPECT_EQ(placeholders(*found), placeholders(it.key().second))
                    << name << ": " << it.key().second.toStdString();
            }
        }
    }
}

TEST(Catalogues, LreleaseReportsNoUnfinishedEntry)
{
    QString lrelease = QStringLiteral("/usr/lib/qt5/bin/lrelease");
    if (!QFile::exists(lrelease))
        lrelease = QStringLiteral("lrelease");
    QTemporaryDir out;
    for (const char* name : {"lan_en_us", "lan_zh_cn", "lan_ja_jp"}) {
        QProcess p;
        p.start(lrelease, {QStringLiteral(TARVO_SOURCE_DIR "/resources/language/") + name + ".ts", "-qm",
                           out.filePath(QString::fromLatin1(name) + ".qm")});
        // Also false when the program cannot be started, so a machine without lrelease fails here
        // instead of skipping the test.
        ASSERT_TRUE(p.waitForFinished(20000)) << name;
        const QString text = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        // The space before the 0 matters: " and 10 unfinished)" does not match.
        EXPECT_TRUE(text.contains(" and 0 unfinished)")) << name << ": " << text.toStdString();
    }
}
