// The menu bar: its build, the states it goes through as a camera connects and
// disconnects in either stream mode, its shortcuts and groups, and which texts
// it re-translates.
#include <gtest/gtest.h>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/ixState.h"
#include "window/mainMenu.h"

namespace {

// Marks every text of the menu bar's context, so a test sees exactly which
// texts went through the translator and in which context.
class MarkingTranslator : public QTranslator {
public:
    // A null string means "no translation here", so Qt asks the next translator and in the end
    // uses the source text. For the bar's context "File" becomes "~File".
    QString translate(const char* context, const char* source, const char* = nullptr, int = -1) const override
    {
        if (qstrcmp(context, "MainMenu") != 0)
            return QString();
        return QStringLiteral("~") + QString::fromUtf8(source);
    }
    // A QTranslator with nothing loaded counts as empty, and installTranslator() reports failure
    // for an empty one. This class has no loaded data, so it has to say otherwise.
    bool isEmpty() const override { return false; }
};

// Here enabled is the action's own flag, not what isEnabled() returns while the action is hidden.
// {false, true} describes a hidden entry that will be usable as soon as it is shown.
struct ActionState {
    bool visible;
    bool enabled;
};

using States = std::map<std::string, ActionState>;

// The state the program starts in, by object name.
States startStates()
{
    // Returned by value, so a test changes its own copy and states just the differences. The keys
    // are object names because texts change with connection and language. The flags belong to the
    // actions alone: actionShowPlanTable is enabled here although its menu starts disabled, which
    // is why expectMenusEnabled() checks the menus separately.
    return {
        {"actionOpenVideo", {true, true}},
        {"actionOpenSavedFolder", {false, false}},
        {"actionSaveFIT", {false, false}},
        {"actionSaveBMP", {false, false}},
        {"actionSaveJPG", {false, false}},
        {"actionSavePNG", {false, false}},
        {"actionSaveTIF", {false, false}},
        {"actionFITHeaderEditor", {true, true}},
        {"actionIgnoreOverscanArea", {false, false}},
        {"actionOverscanCalibration", {false, false}},
        {"actionSaveTHPFile", {true, true}},
        {"actionExit", {true, true}},
        {"actionConnectSingle", {true, true}},
        {"actionConnectLive", {true, true}},
        {"actionShowPlanTable", {true, true}},
        {"actionBatchProcess", {true, false}},
        {"actionNoiseAnalyse", {true, true}},
        {"actionFavorite", {true, false}},
        {"actionGPSControl", {true, false}},
        {"actionPHDLink", {false, true}},
        {"actionTempControl", {true, true}},
        {"actionFilterWheelControl", {true, false}},
        {"actionCapCalibration", {true, false}},
        {"actionFrameCalibration", {true, false}},
    };
}

// Fixture around a bar without a window. The bar takes no camera data as arguments: tests put the
// connection, stream mode and capabilities into the shared ix and then call camera_connected() or
// camera_disconnected(). SetUp() and TearDown() reset ix so that one test's camera does not reach
// the next.
class MainMenuTest : public ::testing::Test {
protected:
    // Some tests call this again in a loop to start over with a fresh bar. The new bar is built
    // before the assignment deletes the old one, so QAction pointers taken from the old bar are
    // dangling afterwards.
    void SetUp() override
    {
        ix.camConnected = 0;
        ix.camStreamMode = StreamSingle;
        ix.canCFW = 0;
        ix.canCooler = 0;
        ix.canGPS = 0;
        menu = std::make_unique<MainMenu>();
    }
    void TearDown() override
    {
        menu.reset();
        ix.camConnected = 0;
        ix.camStreamMode = StreamSingle;
    }

    // ix is filled in completely before the call, because camera_connected() has no parameters and
    // the expected states depend on these values.
    void connectCamera(int streamMode, bool cfw, bool cooler, bool gps)
    {
        ix.camStreamMode = streamMode;
        ix.canCFW = cfw;
        ix.canCooler = cooler;
        ix.canGPS = gps;
        ix.camConnected = 1;
        menu->camera_connected();
    }
    // Clears the connection flag alone. Stream mode and capabilities keep the values of the last
    // camera, so the bar has to return to its start state even while, for example, canGPS is still
    // 1.
    void disconnectCamera()
    {
        ix.camConnected = 0;
        menu->camera_disconnected();
    }

    // The search is limited to direct children, which the bar's named actions are. The result is
    // null for an unknown name.
    QAction* action(const std::string& name) const
    {
        return menu->findChild<QAction*>(QString::fromStdString(name), Qt::FindDirectChildrenOnly);
    }

    // Checks the listed actions and ignores the rest, so a caller can erase an entry it wants to
    // check in another way. A missing action ends the helper through ASSERT, leaving the later
    // names unchecked. An entry wanted as {false, true} has to report isEnabled() as false.
    void expectStates(const States& states) const
    {
        for (const auto& [name, want] : states) {
            SCOPED_TRACE(name);
            QAction* a = action(name);
            ASSERT_NE(a, nullptr);
            EXPECT_EQ(a->isVisible(), want.visible);
            // A hidden action reports itself disabled; its own enabled state
            // shows again when it is shown.
            EXPECT_EQ(a->isEnabled(), want.visible && want.enabled);
        }
    }

    // Enabled state of Planner, Image Process, Camera Setup, Tools, Zoom.
    void expectMenusEnabled(bool planner, bool imageProcess, bool cameraSetup, bool tools, bool zoom) const
    {
        EXPECT_EQ(menu->menuPlanner->isEnabled(), planner);
        EXPECT_EQ(menu->menuImageProcess->isEnabled(), imageProcess);
        EXPECT_EQ(menu->menuCameraSetup->isEnabled(), cameraSetup);
        EXPECT_EQ(menu->menuTools->isEnabled(), tools);
        EXPECT_EQ(menu->menuZoom->isEnabled(), zoom);
        // The bar shows a menu's state through its entry.
        EXPECT_EQ(menu->menuZoom->menuAction()->isEnabled(), zoom);
        // These four have no parameter because they have to stay usable in every state that is
        // checked through this helper.
        EXPECT_TRUE(menu->menuFile->isEnabled());
        EXPECT_TRUE(menu->menuCamera->isEnabled());
        EXPECT_TRUE(menu->menuLanguage->isEnabled());
        EXPECT_TRUE(menu->menuHelp->isEnabled());
    }

    // The actions that carry a key sequence, by text.
    std::vector<QString> boundTo(const QKeySequence& key) const
    {
        // Returning a list makes duplicates visible. Qt treats a key shared by two active actions
        // as ambiguous and triggers neither, so comparing with a one-element vector proves both
        // that the key is bound and that it is bound once.
        std::vector<QString> out;
        for (QAction* a : menu->findChildren<QAction*>())
            if (a->shortcut() == key)
                out.push_back(a->text());
        return out;
    }

    std::vector<QString> visibleTexts(QMenu* m) const
    {
        // A visible separator would be listed too, with its own text. The Camera menu, for which
        // this is used, has none.
        std::vector<QString> out;
        for (QAction* a : m->actions())
            if (a->isVisible())
                out.push_back(a->text());
        return out;
    }

    std::unique_ptr<MainMenu> menu;
};

// Menu texts in bar order, each menu's entries in order ("-" a separator).
TEST_F(MainMenuTest, BuildsNineMenusWithTheirEntriesInOrder)
{
    // The language names in their own script are part of the expected texts: they read the same
    // whatever language is active.
    const std::vector<std::pair<QString, QStringList>> want = {
        {"File",
         {"Open Video", "Open Saved Folder", "Save FIT", "Save BMP", "Save JPG", "Save PNG", "Save TIF", "-",
          "FIT Header Editor", "Ignore Overscan Area", "Overscan Calibration", "-", "Save THP File", "-", "Exit"}},
        {"Camera", {"Connect to Single", "Connect to Live"}},
        {"Planner", {"Show Plan Table"}},
        {"Image Process", {"Batch Process", "Noise Analyse"}},
        {"Camera Setup", {"Favorite", "GPS Control", "PHD Link", "Temp Control", "Filter Wheel Control"}},
        {"Tools", {"CapCalibration", "FrameCalibration"}},
        {"Zoom", {"1X", "Fit Window", "0.75X", "0.5X", "0.25X", "1.5X", "2X"}},
        {"Language",
         {"English", QStringLiteral("简体中文"), QStringLiteral("日本語"), "France", "Spain", "Russia", "Germany"}},
        {"Help", {"About", "Test Mode", "Test Guid", "Debug", "TechnicalSupport"}},
    };
    const QList<QAction*> bar = menu->actions();
    // Fatal, because the loop indexes want by position in the bar and a longer bar would read past
    // its end.
    ASSERT_EQ(bar.size(), int(want.size()));
    for (int i = 0; i < bar.size(); ++i) {
        SCOPED_TRACE(want[i].first.toStdString());
        QMenu* m = bar[i]->menu();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->title(), want[i].first);
        QStringList entries;
        for (QAction* a : m->actions())
            entries << (a->isSeparator() ? QStringLiteral("-") : a->text());
        EXPECT_EQ(entries, want[i].second);
    }
    // The menus differ in ownership: Camera is a child of the bar, while File has no parent and
    // has to be deleted by the bar's destructor. DestructorFreesEveryMenu checks the outcome.
    EXPECT_EQ(menu->menuCamera->parent(), menu.get());
    EXPECT_EQ(menu->menuFile->parent(), nullptr);

    // 43 actions, all owned by the bar.
    const auto own = menu->findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly);
    // The name prefix leaves out separators and other unnamed actions. By menu, 12 + 2 + 1 + 2 + 5
    // + 2 + 7 + 7 + 5 gives 43. Each comparison adds 0 or 1.
    int named = 0;
    for (QAction* a : own)
        named += a->objectName().startsWith("action");
    EXPECT_EQ(named, 43);
}

TEST_F(MainMenuTest, StartState)
{
    expectStates(startStates());
    expectMenusEnabled(false, false, false, false, false);

    // Covers both kinds, so an entry that becomes checkable by mistake is noticed as well as one
    // that stops being so. None of them may start checked; the initial marks belong to the two
    // exclusive groups below.
    const std::map<std::string, bool> checkable = {
        {"actionIgnoreOverscanArea", true},
        {"actionOverscanCalibration", true},
        {"actionSaveTHPFile", true},
        {"actionBatchProcess", true},
        {"actionNoiseAnalyse", true},
        {"actionFrameCalibration", true},
        {"actionTestMode", true},
        {"actionTestGuid", true},
        {"actionDebug", true},
        {"actionOpenVideo", false},
        {"actionConnectSingle", false},
        {"actionFilterWheelControl", false},
        {"actionCapCalibration", false},
        {"actionAbout", false},
    };
    for (const auto& [name, want] : checkable) {
        SCOPED_TRACE(name);
        EXPECT_EQ(action(name)->isCheckable(), want);
        EXPECT_FALSE(action(name)->isChecked());
    }
    EXPECT_TRUE(menu->actionZoom1X->isChecked());
    EXPECT_TRUE(menu->actionEnglish->isChecked());

    // Without an explicit role, Qt on macOS may move entries such as About or Exit into the
    // application menu, judging by their text.
    for (QAction* a : {menu->actionExit, menu->actionAbout, menu->actionConnectSingle, menu->actionConnectLive})
        EXPECT_EQ(a->menuRole(), QAction::NoRole) << a->text().toStdString();
    EXPECT_EQ(menu->actionConnectSingle->iconText(), "Connect to Single");
    EXPECT_EQ(menu->actionConnectLive->iconText(), "Connect to Live");
}

TEST_F(MainMenuTest, ShortcutsAtStart)
{
    EXPECT_EQ(boundTo(QKeySequence("Alt+S")), std::vector<QString> {"Connect to Single"});
    EXPECT_EQ(boundTo(QKeySequence("Alt+L")), std::vector<QString> {"Connect to Live"});
    EXPECT_EQ(boundTo(QKeySequence("Alt+T")), std::vector<QString> {"Test Mode"});
    EXPECT_TRUE(boundTo(QKeySequence("Alt+D")).empty());
}

// One camera for the table below: its stream mode and the three capability flags that
// connectCamera() copies into ix. The name is used in the failure trace.
struct ConnectCase {
    const char* name;
    int streamMode;
    bool cfw, cooler, gps;
};

TEST_F(MainMenuTest, ConnectedStatesByStreamModeAndCapabilities)
{
    // Each flag is tried off and on in both stream modes, but the three change together. A mix of
    // flags is covered by UnknownStreamModeSkipsTheModeTable.
    const ConnectCase cases[] = {
        {"single, bare camera", StreamSingle, false, false, false},
        {"single, all accessories", StreamSingle, true, true, true},
        {"live, bare camera", StreamLive, false, false, false},
        {"live, all accessories", StreamLive, true, true, true},
    };
    for (const ConnectCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from a fresh, disconnected bar. Without it the texts, keys and visibility left by
        // the previous case would be carried into this one.
        SetUp();
        connectCamera(c.streamMode, c.cfw, c.cooler, c.gps);
        const bool single = c.streamMode == StreamSingle;

        // The stream mode decides between two menus: a single-frame camera opens Planner, a live
        // one opens Zoom. Image Process stays disabled in both.
        expectMenusEnabled(single, false, true, true, !single);

        // Begins with the start table, so an action not named below is required to be unchanged by
        // the connection.
        States want = startStates();
        want["actionOpenVideo"] = {true, false};
        for (const char* save : {"actionSaveFIT", "actionSaveBMP", "actionSaveJPG", "actionSavePNG", "actionSaveTIF"})
            want[save] = {single, false};  // visible, but nothing taken yet to save
        // Shown in single mode but still disabled: connecting alone does not make these entries
        // usable.
        want["actionOpenSavedFolder"] = {single, false};
        want["actionIgnoreOverscanArea"] = {single, false};
        want["actionOverscanCalibration"] = {single, false};
        want["actionPHDLink"] = {single, true};
        want["actionCapCalibration"] = {true, true};
        want["actionFrameCalibration"] = {true, true};
        want["actionFavorite"] = {true, true};
        // The three accessories follow different rules. GPS is shown in any case and enabled by
        // its flag, the filter wheel has both states tied to its flag, and the cooler flag affects
        // visibility alone. A bare camera therefore gives {true, false}, {false, false} and
        // {false, true}.
        want["actionGPSControl"] = {true, c.gps};
        want["actionFilterWheelControl"] = {c.cfw, c.cfw};
        want["actionTempControl"] = {c.cooler, true};
        // The entry that opened the camera turns into the disconnect entry, and the other one is
        // hidden. In live mode, actionConnectLive is the one that stays.
        QAction* open = single ? menu->actionConnectSingle : menu->actionConnectLive;
        QAction* other = single ? menu->actionConnectLive : menu->actionConnectSingle;
        // Taken out of the table because the checks on the Camera menu below cover this entry by
        // its text, key and visibility.
        want.erase(open->objectName().toStdString());
        want[other->objectName().toStdString()] = {false, true};
        expectStates(want);

        // Only the disconnect entry shows, and Alt+D means it alone.
        EXPECT_EQ(visibleTexts(menu->menuCamera), std::vector<QString> {"Disconnect"});
        EXPECT_EQ(boundTo(QKeySequence("Alt+D")), std::vector<QString> {"Disconnect"});
        EXPECT_EQ(open->shortcut(), QKeySequence("Alt+D"));
        // The hidden entry has to give up its key too, not just its place in the menu.
        EXPECT_TRUE(other->shortcut().isEmpty());
        EXPECT_TRUE(boundTo(QKeySequence("Alt+S")).empty());
        EXPECT_TRUE(boundTo(QKeySequence("Alt+L")).empty());
    }
}

// A stream mode the bar does not know leaves the mode-dependent items alone but
// still applies the capability and nothing-to-save rules.
TEST_F(MainMenuTest, UnknownStreamModeSkipsTheModeTable)
{
    // The value 2 stands for neither known mode. The wheel and GPS flags are set and the cooler
    // flag is not, so the checks below see a capability rule working in both directions while
    // menus, connection texts and keys stay as at the start.
    connectCamera(2, true, false, true);
    expectMenusEnabled(false, false, false, false, false);
    EXPECT_EQ(menu->actionConnectSingle->text(), "Connect to Single");
    EXPECT_EQ(menu->actionConnectLive->shortcut(), QKeySequence("Alt+L"));
    EXPECT_FALSE(menu->actionPHDLink->isVisible());
    EXPECT_TRUE(menu->actionFilterWheelControl->isEnabled());
    EXPECT_TRUE(menu->actionGPSControl->isEnabled());
    EXPECT_FALSE(menu->actionTempControl->isVisible());
    // Open Video is disabled by any connection, without regard to the stream mode.
    EXPECT_FALSE(menu->actionOpenVideo->isEnabled());
}

TEST_F(MainMenuTest, DisconnectReturnsToStartButKeepsAccessoryVisibility)
{
    for (int mode : {int(StreamSingle), int(StreamLive)}) {
        SCOPED_TRACE(mode);
        SetUp();
        // GPS is the one capability given, so the start table's disabled GPS entry shows that
        // disconnecting takes it back.
        connectCamera(mode, false, false, true);
        // What the capture and work-mode code may have enabled meanwhile.
        for (QAction* a :
             {menu->actionOpenSavedFolder, menu->actionIgnoreOverscanArea, menu->actionOverscanCalibration})
            a->setEnabled(true);
        // Changed in the opposite direction from the three above: disconnecting has to enable this
        // one again, as the start table says.
        menu->actionSaveTHPFile->setEnabled(false);
        disconnectCamera();

        States want = startStates();
        // The last camera had neither filter wheel nor cooler.
        want["actionFilterWheelControl"] = {false, false};
        // Hidden, yet with its own enabled flag still set, so showing it for a later camera with a
        // cooler is enough to make it usable.
        want["actionTempControl"] = {false, true};
        expectStates(want);
        expectMenusEnabled(false, false, false, false, false);
        EXPECT_EQ(menu->actionConnectSingle->text(), "Connect to Single");
        EXPECT_EQ(menu->actionConnectLive->text(), "Connect to Live");
        EXPECT_EQ(boundTo(QKeySequence("Alt+S")), std::vector<QString> {"Connect to Single"});
        EXPECT_EQ(boundTo(QKeySequence("Alt+L")), std::vector<QString> {"Connect to Live"});
        EXPECT_TRUE(boundTo(QKeySequence("Alt+D")).empty());

        // What was enabled for the old camera does not come back with the next.
        connectCamera(StreamSingle, false, false, false);
        // Connecting again in single mode makes these three visible, which is where a leftover
        // enabled flag would show. While they are hidden, isEnabled() is false either way and
        // would not reveal it.
        for (QAction* a :
             {menu->actionOpenSavedFolder, menu->actionIgnoreOverscanArea, menu->actionOverscanCalibration}) {
            EXPECT_TRUE(a->isVisible()) << a->text().toStdString();
            EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
        }
    }

    // A camera with a cooler leaves "Temp Control" shown after it goes.
    SetUp();
    // The opposite case to the loop above: both accessories are present. After the disconnect the
    // filter wheel entry stays visible but is disabled, while Temp Control keeps its place.
    connectCamera(StreamSingle, true, true, false);
    disconnectCamera();
    EXPECT_TRUE(menu->actionTempControl->isVisible());
    EXPECT_TRUE(menu->actionFilterWheelControl->isVisible());
    EXPECT_FALSE(menu->actionFilterWheelControl->isEnabled());
}

TEST_F(MainMenuTest, ExclusiveGroups)
{
    // Each group is a child of its menu, so it is freed together with that menu.
    EXPECT_EQ(menu->zoomGroup->parent(), menu->menuZoom);
    EXPECT_EQ(menu->languageGroup->parent(), menu->menuLanguage);
    EXPECT_EQ(menu->zoomGroup->actions().size(), 7);
    EXPECT_EQ(menu->languageGroup->actions().size(), 7);

    // Zoom is disabled until a live camera connects, so the test enables the menu itself.
    menu->menuZoom->setEnabled(true);
    // 0.25X is listed twice on purpose: triggering the entry that is already checked must leave it
    // checked.
    for (QAction* a : {menu->actionZoom2X, menu->actionZoomFitWindow, menu->actionZoom0_25X, menu->actionZoom0_25X,
                       menu->actionZoom1X}) {
        a->trigger();
        EXPECT_EQ(menu->zoomGroup->checkedAction(), a) << a->text().toStdString();
        // checkedAction() names one action even if a second were checked too, so the marks are
        // counted as well.
        int checked = 0;
        for (QAction* z : menu->zoomGroup->actions())
            checked += z->isChecked();
        EXPECT_EQ(checked, 1);
    }
    for (QAction* a : {menu->actionFrance, menu->actionGermany, menu->actionJapanese, menu->actionEnglish}) {
        a->trigger();
        EXPECT_EQ(menu->languageGroup->checkedAction(), a) << a->text().toStdString();
    }
    // France was the first one triggered, so its mark has to have been cleared by the later
    // choices.
    EXPECT_FALSE(menu->actionFrance->isChecked());
}

// Re-translation covers titles and the listed entries in the bar's context; the
// zoom factors, language names and debug entries keep their creation texts, and
// the connection entries follow the connection.
TEST_F(MainMenuTest, ResetUITranslatesOnlyItsTexts)
{
    MarkingTranslator translator;
    // Installed for the resetUI() call alone, after the bar was built with plain texts. A "~" seen
    // below therefore comes from the re-translation and not from creation. The texts are stored in
    // the actions and stay marked once the translator is removed.
    QCoreApplication::installTranslator(&translator);
    menu->resetUI();
    QCoreApplication::removeTranslator(&translator);

    for (QMenu* m : {menu->menuFile, menu->menuCamera, menu->menuPlanner, menu->menuImageProcess, menu->menuCameraSetup,
                     menu->menuTools, menu->menuZoom, menu->menuLanguage, menu->menuHelp})
        EXPECT_TRUE(m->title().startsWith('~')) << m->title().toStdString();

    // The entries that have to keep their creation text. Fit Window is missing from the list
    // because it is the one zoom entry made of words, and it is translated.
    const QStringList kept = {"1X",
                              "0.75X",
                              "0.5X",
                              "0.25X",
                              "1.5X",
                              "2X",
                              "English",
                              "France",
                              "Spain",
                              "Russia",
                              "Germany",
                              "Test Mode",
                              "Test Guid",
                              "Debug",
                              "TechnicalSupport",
                              QStringLiteral("简体中文"),
                              QStringLiteral("日本語")};
    int translated = 0;
    // Each named action has to fall on one side: marked and not in the list, or unmarked and in
    // the list. mid(1) removes the mark before the lookup.
    for (QAction* a : menu->findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!a->objectName().startsWith("action"))
            continue;
        const QString text = a->text();
        if (text.startsWith('~')) {
            ++translated;
            EXPECT_FALSE(kept.contains(text.mid(1))) << text.toStdString();
        } else {
            EXPECT_TRUE(kept.contains(text)) << text.toStdString();
        }
    }
    // The list has 17 texts, so 43 - 17 = 26 actions have to carry the mark.
    EXPECT_EQ(translated, 43 - kept.size());
    EXPECT_EQ(menu->actionConnectSingle->text(), "~Connect to Single");
    // Setting the text again must not cost the entry its key.
    EXPECT_EQ(menu->actionConnectSingle->shortcut(), QKeySequence("Alt+S"));
    EXPECT_EQ(menu->actionZoomFitWindow->text(), "~Fit Window");
}

TEST_F(MainMenuTest, FixedTextsAreNeverTranslatedEvenAtCreation)
{
    MarkingTranslator translator;
    QCoreApplication::installTranslator(&translator);
    // Unlike the test before, the translator is active while the bar is being built. Zoom factors
    // and the Chinese and Japanese names stay plain even then. Test Mode does go through the
    // translator here, although resetUI() leaves it alone, so its language is settled at creation.
    MainMenu built;
    QCoreApplication::removeTranslator(&translator);
    EXPECT_EQ(built.actionZoom1X->text(), "1X");
    EXPECT_EQ(built.actionZoom0_75X->text(), "0.75X");
    EXPECT_EQ(built.actionZoom2X->text(), "2X");
    EXPECT_EQ(built.actionChinese->text(), QStringLiteral("简体中文"));
    EXPECT_EQ(built.actionJapanese->text(), QStringLiteral("日本語"));
    EXPECT_EQ(built.actionTestMode->text(), "~Test Mode");
    EXPECT_EQ(built.menuHelp->title(), "~Help");
}

TEST_F(MainMenuTest, LanguageChangeWhileConnectedKeepsDisconnect)
{
    for (int mode : {int(StreamSingle), int(StreamLive)}) {
        SCOPED_TRACE(mode);
        SetUp();
        connectCamera(mode, false, false, false);
        // The entry of the current mode is the one that reads Disconnect; the other is hidden and
        // has no key.
        QAction* open = mode == StreamSingle ? menu->actionConnectSingle : menu->actionConnectLive;
        QAction* other = mode == StreamSingle ? menu->actionConnectLive : menu->actionConnectSingle;

        MarkingTranslator translator;
        QCoreApplication::installTranslator(&translator);
        menu->resetUI();
        QCoreApplication::removeTranslator(&translator);

        // resetUI() has to choose its source text by the connection. Going back to "Connect to
        // Single" or "Connect to Live" here would offer to connect a camera that is already
        // connected.
        EXPECT_EQ(open->text(), "~Disconnect");
        EXPECT_EQ(open->shortcut(), QKeySequence("Alt+D"));
        EXPECT_TRUE(open->isVisible());
        EXPECT_FALSE(other->isVisible());
        // A language change must not hand the hidden entry its old key back.
        EXPECT_TRUE(other->shortcut().isEmpty());
    }
}

// The keys reach the actions through a real window, and a hidden entry that
// gave up its key is not reached by its old one.
TEST_F(MainMenuTest, KeysTriggerTheActionOfTheirState)
{
    QMainWindow window;
    // setMenuBar() makes the window the owner, so the fixture has to let go of the bar or it would
    // be deleted twice. From here on menu is null, and TearDown() resets an empty pointer.
    MainMenu* bar = menu.release();
    window.setMenuBar(bar);
    window.resize(400, 300);
    window.show();
    window.activateWindow();
    // Qt matches shortcuts against the active window, so without activation the key presses below
    // would prove nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    QSignalSpy single(bar->actionConnectSingle, &QAction::triggered);
    QSignalSpy live(bar->actionConnectLive, &QAction::triggered);
    QTest::keyClick(&window, Qt::Key_L, Qt::AltModifier);
    EXPECT_EQ(live.count(), 1);
    // Alt+D belongs to no action while disconnected, so the total stays at the one trigger from
    // Alt+L.
    QTest::keyClick(&window, Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(single.count() + live.count(), 1);

    // Set by hand, because connectCamera() works through menu, which has been released.
    ix.camStreamMode = StreamLive;
    ix.camConnected = 1;
    bar->camera_connected();
    // Alt+S belonged to the single entry, which is now hidden and has lost its key.
    QTest::keyClick(&window, Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(single.count(), 0);
    QTest::keyClick(&window, Qt::Key_D, Qt::AltModifier);
    // The disconnect entry is the same QAction as the live entry, so its spy goes from 1 to 2.
    EXPECT_EQ(live.count(), 2);
    EXPECT_EQ(single.count(), 0);
}

TEST_F(MainMenuTest, DestructorFreesEveryMenu)
{
    // A QPointer becomes null when its object is destroyed, so the check after the reset never
    // touches freed memory.
    std::vector<QPointer<QObject>> owned;
    // Mixes objects with different owners: menus with and without a parent, the groups that belong
    // to their menus, and an action of the bar. The list type is spelled out because the elements
    // have different pointer types.
    for (QObject* o :
         std::initializer_list<QObject*> {menu->menuFile, menu->menuCamera, menu->menuPlanner, menu->menuImageProcess,
                                          menu->menuCameraSetup, menu->menuTools, menu->menuZoom, menu->menuLanguage,
                                          menu->menuHelp, menu->zoomGroup, menu->languageGroup, menu->actionExit})
        owned.emplace_back(o);
    menu.reset();
    for (const auto& p : owned)
        EXPECT_TRUE(p.isNull());
}

}  // namespace
