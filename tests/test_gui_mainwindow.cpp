// The main window after construction: menus, panel, layout regions, language,
// and a clean close without a camera.
#include <gtest/gtest.h>

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>

#include <memory>

#include "app/appPaths.h"
#include "window/mainMenu.h"
#include "window/managementMenu.h"
#include "remote/msgCommand.h"
#include "window/tarvo.h"
#include "testSupport.h"
#include "ui_managementMenu.h"
#include "ui_tarvo.h"

namespace {

// Reads the receiver count of the window's signals. QObject::receivers is
// protected: a derived class may name it, and the member pointer is then
// called on the window itself (no cast to a type the window is not).
struct ReceiverCount : TARVO {
    // The signal is passed in its SIGNAL() form, which QObject::receivers expects. The result
    // counts connections, so an object connected twice counts twice.
    static int of(TARVO* w, const char* signal)
    {
        int (QObject::*receivers)(const char*) const = &ReceiverCount::receivers;
        return (w->*receivers)(signal);
    }
};

// Builds a new window for each test over its own temporary application folder. A failed ASSERT in
// SetUp skips the test body but still runs TearDown, where resetting the empty pointer does
// nothing.
struct MainWindowTest : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The folder is set before the window is built, so whatever the constructor looks up
        // through it already resolves to the temporary directory.
        setApplicationFolderForTests(dir.path());
        window = std::make_unique<TARVO>();
    }
    void TearDown() override
    {
        // The window goes while the folder setting still points at the temporary directory; only
        // then is the setting cleared.
        window.reset();
        setApplicationFolderForTests(QString());
    }
    // Sizes the window before showing it, so the layout settles at 1250 x 800, and waits for
    // exposure because geometry read earlier may not be laid out yet. A failed ASSERT here leaves
    // only this helper, not the calling test.
    void showAtStartSize()
    {
        window->resize(1250, 800);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    // With TARVO_SCREENSHOT_DIR set, the window is drawn as the program draws
    // it (Fusion and the style sheet) and saved there.
    void saveShot(const char* name)
    {
        const QByteArray folder = qgetenv("TARVO_SCREENSHOT_DIR");
        if (folder.isEmpty())
            return;
        // The style sheet belongs to the application and outlasts one window, so once a shot has
        // set it, later shots skip this block.
        if (qApp->styleSheet().isEmpty()) {
            qApp->setStyle(QStyleFactory::create("Fusion"));
            QFile qss(":/qss/style.qss");
            if (qss.open(QIODevice::ReadOnly))
                qApp->setStyleSheet(QString::fromLatin1(qss.readAll()));
            // Lets pending style and layout events run, so the grab shows the new look.
            QCoreApplication::processEvents();
        }
        window->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(QString::fromLatin1(name)));
    }

    // Declared before the window, so it is destroyed after it and the directory outlives its user.
    QTemporaryDir dir;
    std::unique_ptr<TARVO> window;
};

}  // namespace

TEST_F(MainWindowTest, StartStateOfMenusAndPanel)
{
    MainMenu* m = mainMenu;
    // Fatal, because the checks below dereference the pointer.
    ASSERT_NE(m, nullptr);
    EXPECT_FALSE(m->menuPlanner->isEnabled());
    EXPECT_FALSE(m->menuZoom->isEnabled());
    for (QAction* a :
         {m->actionFilterWheelControl, m->actionSaveFIT, m->actionSaveBMP, m->actionSaveJPG, m->actionSavePNG,
          m->actionSaveTIF, m->actionOpenSavedFolder, m->actionIgnoreOverscanArea, m->actionOverscanCalibration,
          m->actionCapCalibration, m->actionFrameCalibration, m->actionFavorite, m->actionGPSControl})
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    EXPECT_TRUE(m->actionOpenVideo->isEnabled());
    EXPECT_TRUE(m->actionConnectSingle->isEnabled());
    EXPECT_TRUE(m->actionConnectLive->isEnabled());
    EXPECT_TRUE(m->actionEnglish->isChecked());
    // The window is not shown in this test, so isVisible() would be false for everything.
    // isVisibleTo() asks whether the widget would appear if the window did.
    EXPECT_FALSE(window->ui->widgetFocusAssistant->isVisibleTo(window.get()));
    EXPECT_FALSE(window->ui->plainTextEdit_debug->isVisibleTo(window.get()));
    EXPECT_EQ(ix.planState.load(), int(PlanIdle));
    EXPECT_EQ(ix.frameMode, -1);
    EXPECT_EQ(window->focusCentreX, 300);
    EXPECT_EQ(window->focusCentreY, 300);
    EXPECT_TRUE(window->windowTitle().startsWith("TARVO[" + window->buildDate + "] Cam-ID: [-]"));
    EXPECT_TRUE(window->windowTitle().endsWith("] USB[-] Conn[-] Build[0]"));
    // The false-colour table is the linear one from the start.
    EXPECT_EQ(ix.palette[128][0], 128);
    // Entry i holds i: 128 in the first column above and 255 in the third here. A table left at
    // zero would fail both.
    EXPECT_EQ(ix.palette[255][2], 255);
    // Code that reaches the window through the global pointer must get this one, not one from an
    // earlier test.
    EXPECT_EQ(mainWindow, window.get());
}

TEST_F(MainWindowTest, HeadsDoNothingBeforeAConnect)
{
    QSignalSpy modes(mgrMenu, SIGNAL(switchWorkMode(int)));
    for (QPushButton* head : mgrMenu->heads()) {
        head->click();
        // A click toggles only a checkable button, and a head becomes checkable at a connect, so
        // here it has to stay unchecked.
        EXPECT_FALSE(head->isChecked()) << head->objectName().toStdString();
    }
    EXPECT_EQ(modes.count(), 0);
    EXPECT_EQ(ix.workMode, int(WorkNone));
    EXPECT_FALSE(mgrMenu->ui->widget_preview->isVisibleTo(mgrMenu));
}

TEST_F(MainWindowTest, EnglishIsInstalledOnceAndReachesEveryDialog)
{
    // Construction must install the language a single time; a second pass would already give 2.
    EXPECT_EQ(window->languageChangeCount, 1);
    EXPECT_EQ(ReceiverCount::of(window.get(), SIGNAL(changeLanguage())), 8);
    // The GPS tool is the eighth: a connect shows its GPS mode off again.
    EXPECT_EQ(ReceiverCount::of(window.get(), SIGNAL(connect_camera())), 8);
    EXPECT_EQ(ReceiverCount::of(window.get(), SIGNAL(disconnect_camera())), 3);

    window->changeToJapanese();
    EXPECT_EQ(ix.Language, "JP");
    EXPECT_EQ(window->languageChangeCount, 2);
    window->changeToEnglish();
    // Each change adds one, including the return to a language used before: 1 after construction,
    // 2 with Japanese, 3 back in English.
    EXPECT_EQ(window->languageChangeCount, 3);
    EXPECT_EQ(translationFileFor("en"), ":/language/lan_en_us.qm");
    EXPECT_EQ(translationFileFor("CN"), ":/language/lan_zh_cn.qm");
}

TEST_F(MainWindowTest, BorderLayoutPlacesMenuPanelImageAndStatusBar)
{
    showAtStartSize();
    saveShot("start.png");
    QWidget* central = window->centralWidget();
    const QRect menu = mainMenu->geometry();
    const QRect bar = window->ui->statusBar->geometry();
    const QRect panel = window->ui->scrollArea_manager->geometry();
    const QRect image = window->scrollArea_ImgShow->geometry();
    // geometry() is relative to the parent, so comparing edges across widgets makes sense only
    // when they share one, here the central widget.
    EXPECT_EQ(mainMenu->parentWidget(), central);
    EXPECT_EQ(window->ui->statusBar->parentWidget(), central);
    EXPECT_EQ(menu.topLeft(), QPoint(0, 0));
    EXPECT_EQ(menu.width(), central->width());
    // QRect::bottom() is the last row inside the rectangle, top + height - 1. In a central widget
    // 800 high, a bar touching the lower edge therefore has bottom 799.
    EXPECT_EQ(bar.bottom(), central->height() - 1);
    EXPECT_EQ(bar.width(), central->width());
    EXPECT_EQ(panel.left(), 0);
    // With a menu on rows 0 to 24, bottom() is 24, row 25 is the gap and the panel starts at 26,
    // hence + 2 for a spacing of 1.
    EXPECT_EQ(panel.top(), menu.bottom() + 2) << "spacing 1 between regions";
    EXPECT_EQ(image.left(), panel.right() + 2);
    EXPECT_EQ(image.right(), central->width() - 1);
    EXPECT_EQ(image.top(), panel.top());
    EXPECT_EQ(panel.bottom(), bar.top() - 2);
    EXPECT_EQ(window->statusImageSize->size(), QSize(75, 18));
    EXPECT_EQ(window->statusPixelValue->size(), QSize(155, 18));
    EXPECT_EQ(window->statusPressure->size(), QSize(100, 18));
}

TEST_F(MainWindowTest, EachSectionOpensInsideThePanelColumn)
{
    showAtStartSize();
    for (QPushButton* head : mgrMenu->heads())
        head->setCheckable(true);  // as a connect does
    const char* names[] = {"preview",     "focus",      "capture",    "save",     "imageformat",
                           "camerasetup", "imagesetup", "screenview", "histogram"};
    EXPECT_EQ(window->size(), QSize(1250, 800));
    int i = 0;
    for (QPushButton* head : mgrMenu->heads()) {
        head->click();
        // Opening a section changes the layout through posted events; they must run before any
        // geometry is read.
        QCoreApplication::processEvents();
        ASSERT_TRUE(head->isChecked()) << head->objectName().toStdString();
        QWidget* box = head->parentWidget();
        EXPECT_EQ(box->width(), 261) << head->objectName().toStdString();
        EXPECT_EQ(head->height(), 20);
        // 20 for the head plus at least 80 for the content, so a section that opened empty would
        // fail.
        EXPECT_GE(box->height(), 20 + 80) << "the section's content shows below its head";
        EXPECT_GE(window->ui->scrollArea_manager->widget()->width(), 261);
        // Sections stack without gaps: the open one pushes the ones below it down.
        const QList<QPushButton*> heads = mgrMenu->heads();
        // A section on rows 0 to 19 has bottom() 19, so the next starts at 20. One pixel of
        // difference is allowed.
        for (int k = 1; k < heads.size(); ++k)
            EXPECT_NEAR(heads[k]->parentWidget()->y(), heads[k - 1]->parentWidget()->geometry().bottom() + 1, 1)
                << heads[k]->objectName().toStdString();
        // The panel column keeps its place in the border layout.
        EXPECT_EQ(window->ui->scrollArea_manager->x(), 0);
        EXPECT_EQ(window->scrollArea_ImgShow->x(), window->ui->scrollArea_manager->geometry().right() + 2);
        // The names are matched to the heads by position, so this list must follow the order of
        // heads() and be no shorter.
        saveShot((std::string("section-") + names[i] + ".png").c_str());
        // The second click unchecks the head, so the next section is measured with this one
        // closed.
        head->click();
        ++i;
    }
}

TEST_F(MainWindowTest, ClosesCleanlyWithoutACamera)
{
    showAtStartSize();
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(QFile::exists(TARVO::iniPath())) << "the settings are written at close";
}

TEST_F(MainWindowTest, DiscoveryRequestIsTheIndentedCommand)
{
    // Text that does not parse gives an empty object, whose values read as 0 or an empty string,
    // so the checks below would fail.
    const QJsonObject request = QJsonDocument::fromJson(discoveryRequest()).object();
    EXPECT_EQ(request.value("cmd_code").toInt(), 1010);
    EXPECT_EQ(request.value("cmd_name").toString(), "discovery server");
    EXPECT_EQ(request.value("cmd_status").toInt(), 10);
    // Parsing ignores white space, so the indentation has to be checked on the raw text.
    EXPECT_TRUE(discoveryRequest().contains("\n    \"cmd_code\": 1010,\n")) << discoveryRequest().toStdString();
}

TEST_F(MainWindowTest, PumpSwitchesItselfOffAfterFiveMinutesOfTicks)
{
    window->startPumpTimer();
    EXPECT_TRUE(window->PumpTimer->isActive());
    EXPECT_EQ(pumpOn, 1);
    // Ticks are called directly instead of waited for. After 299 the pump is still on, and the
    // 300th switches it off: five minutes at one tick a second.
    for (int i = 0; i < 299; ++i)
        window->PumpTimer_timeout();
    EXPECT_EQ(pumpOn, 1);
    window->PumpTimer_timeout();
    EXPECT_EQ(pumpOn, 0);
    EXPECT_FALSE(window->PumpTimer->isActive());
}

TEST_F(MainWindowTest, SecondShowKeepsUnsavedSettings)
{
    showAtStartSize();
    window->previewWPos = 1234;  // changed during the run, not saved
    window->hide();
    // Settings loaded again on this second show would replace 1234 with the stored value.
    window->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(window->previewWPos, 1234);
}
