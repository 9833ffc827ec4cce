// The program itself started without an SDK library: it opens its window,
// logs the failed SDK initialisation and makes the library folders.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>
#include <QElapsedTimer>
#include <QThread>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "accessories/about.h"
#include "accessories/favorite.h"
#include "accessories/gpsTool.h"
#include "accessories/phdLink.h"
#include "accessories/technicalSupport.h"
#include "accessories/tempControl.h"
#include "app/appPaths.h"
#include "app/startup.h"
#include "camera/readMode.h"
#include "image/fitHeader.h"
#include "planner/cfwControl.h"
#include "planner/cfwSetup.h"
#include "planner/darkFrameTool.h"
#include "planner/frameToolCal.h"
#include "planner/frameToolCapCal.h"
#include "planner/planner.h"
#include "testSupport.h"
#include "ui_managementMenu.h"
#include "ui_tarvo.h"
#include "window/managementMenu.h"
#include "window/tarvo.h"

TEST(Startup, WithoutSdkLibraryTheWindowOpensAndTheLogSaysSo)
{
    QTemporaryDir appDir;
    ASSERT_TRUE(appDir.isValid());
    const QString exe = appDir.filePath("TARVO");
    ASSERT_TRUE(QFile::copy(testsupport::binDir() + "/TARVO", exe));
    QDir(appDir.path()).mkpath("work");

    QProcess proc;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.remove("LD_LIBRARY_PATH");
    proc.setProcessEnvironment(env);
    proc.setWorkingDirectory(appDir.filePath("work"));
    proc.start(exe, QStringList());
    ASSERT_TRUE(proc.waitForStarted(5000));

    // The line is written at the first show; a loaded machine may take a while.
    QByteArray logText;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 30000 && !logText.contains("InitKAVRINResource")) {
        ASSERT_NE(proc.state(), QProcess::NotRunning) << proc.readAllStandardError().toStdString();
        QThread::msleep(100);
        const QStringList logs = QDir(appDir.filePath("log")).entryList({"*.log"}, QDir::Files);
        if (logs.size() == 1) {
            QFile log(appDir.filePath("log/" + logs.first()));
            if (log.open(QIODevice::ReadOnly))
                logText = log.readAll();
        }
    }
    EXPECT_TRUE(logText.contains("\tCritical\t InitKAVRINResource: failed\n")) << logText.toStdString();
    EXPECT_FALSE(proc.waitForFinished(1000)) << "the program ended on its own";
    EXPECT_TRUE(QDir(appDir.filePath("work/Bias")).exists());
    EXPECT_TRUE(QDir(appDir.filePath("work/Black")).exists());

    proc.terminate();
    if (!proc.waitForFinished(5000))
        proc.kill();
}

namespace {

// Qt's warnings while a scope runs (a bad font size is only warned about).
struct WarningCatcher {
    static QStringList& seen()
    {
        static QStringList list;
        return list;
    }
    static void handler(QtMsgType type, const QMessageLogContext&, const QString& msg)
    {
        if (type != QtDebugMsg && type != QtInfoMsg)
            seen() << msg;
    }
    WarningCatcher() : previous(qInstallMessageHandler(handler)) { seen().clear(); }
    ~WarningCatcher() { qInstallMessageHandler(previous); }
    QtMessageHandler previous;
};

}  // namespace

TEST(Startup, FormsGetTahomaAtEightPoints)
{
    struct Case {
        int pointSize;  // of the system default; -1: given in pixels
        int pixelSize;
        double dpi;
        bool tahoma;
        QString family;
        int want;  // points
    };
    for (const Case& c : {Case {10, -1, 96, true, "Tahoma", 8},
                          {9, -1, 96, false, "DejaVu Sans", 8},
                          {8, -1, 96, true, "Tahoma", 8},
                          {7, -1, 96, true, "Tahoma", 7},
                          {-1, 16, 96, true, "Tahoma", 8},  // 12 points, held to 8
                          {-1, 8, 96, true, "Tahoma", 6},
                          {-1, 12, 144, false, "DejaVu Sans", 6}}) {
        SCOPED_TRACE(testing::Message() << c.pointSize << " pt, " << c.pixelSize << " px at " << c.dpi << " dpi");
        QFont system(QStringLiteral("DejaVu Sans"));
        if (c.pointSize > 0)
            system.setPointSize(c.pointSize);
        else
            system.setPixelSize(c.pixelSize);
        WarningCatcher warnings;
        const QFont f = formFont(system, c.tahoma, c.dpi);
        EXPECT_EQ(f.family(), c.family);
        EXPECT_EQ(f.pointSize(), c.want);
        // The screen's factor grows the size it was given in, never a
        // size of -1.
        EXPECT_EQ(dpiScaledFont(f, 1.25).pointSize(), int(c.want * 1.25));
        EXPECT_TRUE(warnings.seen().isEmpty()) << warnings.seen().join('\n').toStdString();
    }
    {
        QFont pixels(QStringLiteral("DejaVu Sans"));
        pixels.setPixelSize(12);
        WarningCatcher warnings;
        const QFont f = dpiScaledFont(pixels, 1.5);
        EXPECT_EQ(f.pixelSize(), 18);
        EXPECT_EQ(dpiScaledFont(pixels, 1.0).pixelSize(), 12);
        EXPECT_TRUE(warnings.seen().isEmpty()) << warnings.seen().join('\n').toStdString();
    }

    // A missing file is passed over.
    registerFormFonts({QStringLiteral("/nonexistent/tahoma.ttf")});
    const QStringList files {QString::fromLatin1(kTahomaFiles[0]), QString::fromLatin1(kTahomaFiles[1])};
    if (!QFile::exists(files[0]) || !QFile::exists(files[1]))
        GTEST_SKIP() << "fonts-wine is not installed (scripts/setup-deps.sh installs it)";
    ASSERT_TRUE(registerFormFonts(files));
    // Both faces resolve to the registered files, not to a substitute.
    for (const bool bold : {false, true}) {
        QFont tahoma(QStringLiteral("Tahoma"), 8);
        tahoma.setBold(bold);
        EXPECT_EQ(QFontInfo(tahoma).family(), "Tahoma") << bold;
        EXPECT_EQ(QFontInfo(tahoma).bold(), bold);
    }
    EXPECT_TRUE(QFontDatabase().styles(QStringLiteral("Tahoma")).contains(QStringLiteral("Bold")));
}

namespace {

// Captions whose text is wider than the room the form gives them, in the
// font they are drawn with and inside the frame, padding and indicator the
// widget's style (with its style sheets) draws round them. Labels with
// wrapping or rich text lay out on their own and are passed over; a caption
// of several lines is measured by its widest line.
QStringList clippedCaptions(QWidget* top)
{
    QStringList out;
    for (QWidget* w : top->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(top))
            continue;
        QString text;
        int room = 0;
        if (auto* l = qobject_cast<QLabel*>(w)) {
            if (l->wordWrap() || l->textFormat() == Qt::RichText || Qt::mightBeRichText(l->text()))
                continue;
            text = l->text();
            room = l->contentsRect().width() - 2 * l->margin() - std::max(0, l->indent());
        } else if (qobject_cast<QPushButton*>(w) || qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
            // The style's size for the caption holds its frame, padding,
            // indicator and icon, all from the style sheets in force.
            auto* b = static_cast<QAbstractButton*>(w);
            if (b->text().isEmpty())
                continue;
            const int need = b->sizeHint().width();
            if (need > b->width())
                out << QString("%1 %2 \"%3\": %4 of %5")
                           .arg(top->metaObject()->className(), b->objectName(), b->text())
                           .arg(need)
                           .arg(b->width());
            continue;
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            if (g->title().isEmpty())
                continue;
            QStyleOptionGroupBox opt;
            opt.initFrom(g);
            opt.text = g->title();
            opt.textAlignment = g->alignment();
            opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
            if (g->isCheckable())
                opt.subControls |= QStyle::SC_GroupBoxCheckBox;
            opt.lineWidth = 1;
            // The style sizes the title's rect to its text; a title wider
            // than the box runs past the box's edge.
            const QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
            if (label.left() < 0 || label.right() >= g->width())
                out << QString("%1 %2 \"%3\": title from %4 to %5 of %6")
                           .arg(top->metaObject()->className(), g->objectName(), g->title())
                           .arg(label.left())
                           .arg(label.right())
                           .arg(g->width());
            continue;
        } else {
            continue;
        }
        text.remove('&');
        const QFontMetrics fm(w->font());
        int need = 0;
        for (const QString& line : text.split('\n'))
            need = std::max(need, fm.horizontalAdvance(line));
        if (!text.isEmpty() && need > room)
            out << QString("%1 %2 \"%3\": %4 of %5")
                       .arg(top->metaObject()->className(), w->objectName(), text)
                       .arg(need)
                       .arg(room);
    }
    return out;
}

}  // namespace

TEST(Startup, FormCaptionsFitTheirTextInTheFormsFont)
{
    const QStringList files {QString::fromLatin1(kTahomaFiles[0]), QString::fromLatin1(kTahomaFiles[1])};
    if (!QFile::exists(files[0]) || !QFile::exists(files[1]))
        GTEST_SKIP() << "fonts-wine is not installed (scripts/setup-deps.sh installs it)";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    setApplicationFolderForTests(dir.path());
    const QFont before = QApplication::font();
    const QString styleBefore = QApplication::style()->objectName();
    // The program's own look, whose padding and borders take room from the
    // captions.
    installProgramStyle(*qApp);
    QApplication::setFont(
        formFont(before, registerFormFonts(files), QGuiApplication::primaryScreen()->logicalDotsPerInch()));
    {
        TARVO window;
        // Every section of the panel open, those of both stream modes, with
        // every row shown (a camera's capabilities hide some).
        for (QWidget* w : mgrMenu->findChildren<QWidget*>())
            w->show();
        mgrMenu->setParent(nullptr);
        mgrMenu->show();
        mgrMenu->adjustSize();
        ReadMode readMode;
        QList<QWidget*> forms {mgrMenu,
                               &readMode,
                               aboutDlg,
                               favorite,
                               gpsToolDlg,
                               fitHeader,
                               planner,
                               tempControl,
                               phdLink,
                               darkFrameTool,
                               frameToolCapCal,
                               frameToolCal,
                               cameraChooser,
                               cfwControl,
                               cfwSetup,
                               ::technicalSupport,
                               window.ui->widgetFocusAssistant};
        QStringList clipped;
        for (QWidget* form : forms) {
            form->show();
            QCoreApplication::processEvents();
            clipped << clippedCaptions(form);
            form->hide();
        }
        EXPECT_TRUE(clipped.isEmpty()) << clipped.join('\n').toStdString();
        mgrMenu->setParent(window.centralWidget());
    }
    QApplication::setFont(before);
    qApp->setStyleSheet(QString());
    QApplication::setStyle(styleBefore);
    setApplicationFolderForTests(QString());
}
