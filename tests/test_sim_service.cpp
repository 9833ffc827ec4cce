// The service dialogs with simulated cameras: the guiding link and its
// dither-settle check, the sensor flash and training pages, the USB debugging
// dialog and the About dialog.
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTextEdit>
#include <QTimer>

#include "accessories/about.h"
#include "accessories/favorite.h"
#include "accessories/phdLink.h"
#include "accessories/technicalSupport.h"
#include "sim/windowFixture.h"
#include "ui_about.h"
#include "ui_favorite.h"
#include "ui_phdLink.h"
#include "ui_technicalSupport.h"

using namespace simtest;

namespace {

// A bare "readModes" member without braces or commas around it, because camera() pastes it in as
// the middle of a larger object.
const char* const kOneMode =
    R"("readModes": [{"name": "Small", "width": 640, "height": 480, "effective": [0, 0, 640, 480],
                      "overscan": [0, 0, 0, 0]}])";
// Three read modes: the main window's read-mode dialog then asks (the test lets it confirm itself).
const char* const kThreeModes =
    R"("readModes": [{"name": "Small", "width": 640, "height": 480, "effective": [0, 0, 640, 480],
                      "overscan": [0, 0, 0, 0]},
                     {"name": "Half", "width": 320, "height": 240, "effective": [0, 0, 320, 240],
                      "overscan": [0, 0, 0, 0]},
                     {"name": "Tiny", "width": 160, "height": 120, "effective": [0, 0, 160, 120],
                      "overscan": [0, 0, 0, 0]}])";

// Builds the JSON object of one simulated camera. The extra text lands straight after the read
// modes, so it has to bring its own leading comma, as in ", \"controls\": {...}". A list of
// cameras is made by joining two results with a comma.
std::string camera(const std::string& extra = "", const char* modes = kOneMode)
{
    return std::string("{\"profile\": \"cooled-mono\", ") + modes + extra + "}";
}

// Lives at file level because a Qt message handler is a plain function pointer and cannot capture
// a local list.
QStringList messages;
// Drops the message type and context, so a check on the list can tell messages apart by their text
// alone.
void keepMessage(QtMsgType, const QMessageLogContext&, const QString& text)
{
    messages << text;
}

}  // namespace

using Service = SimWindow;

TEST_F(Service, GuidingLinkFollowsOnlyWhatTheSdkAnswers)
{
    // The entry makes the first unlink fail and lets the second through, which is why the button
    // is clicked twice below before the link is expected to be down.
    setEnv("KAVRIN_SIM_FAIL", "DisConnect2PHD2:1");
    start(camera(), "50", ", \"phd2\": true");
    Ui::PHDLink* u = phdLink->ui;
    // Before any click the link state shows in three places that must agree: the text, the dark
    // red style and the disabled dither group.
    EXPECT_EQ(u->label_connInfo->text(), "No Connection");
    EXPECT_EQ(u->label_connInfo->styleSheet(), "color: rgb(170, 0, 0);");
    EXPECT_FALSE(u->grpBox_ditherSetting->isEnabled());
    EXPECT_TRUE(u->groupBox->isEnabled());
    EXPECT_TRUE(phdLink->aTimer->isActive());

    u->pBtn_connect->click();
    EXPECT_EQ(calls("Connect2PHD2"), 1);
    EXPECT_TRUE(phdLink->connected);
    EXPECT_EQ(u->pBtn_connect->text(), "Disconnect");
    EXPECT_EQ(u->label_connInfo->text(), "Connection OK");
    EXPECT_EQ(u->label_connInfo->styleSheet(), "color: rgb(0, 170, 0);");
    EXPECT_TRUE(u->grpBox_durDownload->isEnabled());
    EXPECT_TRUE(u->grpBox_ditherSetting->isEnabled());

    // The first unlink fails: still linked.
    u->pBtn_connect->click();
    EXPECT_EQ(calls("DisConnect2PHD2"), 1);
    EXPECT_TRUE(phdLink->connected);
    EXPECT_EQ(u->label_connInfo->text(), "Connection OK");
    u->pBtn_connect->click();
    // The count runs on from the first unlink, as there is no mark() in between: 2 means one
    // further call.
    EXPECT_EQ(calls("DisConnect2PHD2"), 2);
    EXPECT_FALSE(phdLink->connected);
    EXPECT_EQ(u->pBtn_connect->text(), "Connect");
    // The download group follows the link in both directions: enabled after the connect, disabled
    // again once the unlink has succeeded.
    EXPECT_FALSE(u->grpBox_durDownload->isEnabled());
}

TEST_F(Service, GuidingLinkThatCannotComeUpStaysDown)
{
    start(camera());  // no guider running
    phdLink->ui->pBtn_connect->click();
    phdLink->ui->pBtn_connect->click();
    EXPECT_EQ(calls("Connect2PHD2"), 2) << "each click tries again";
    EXPECT_FALSE(phdLink->connected);
    EXPECT_EQ(phdLink->ui->label_connInfo->text(), "No Connection");
}

TEST_F(Service, DitherSettleCheck)
{
    // One round: the status the simulated guider reports, the index chosen in the dither combo box
    // and whether the link is made, followed by the two expectations, whether the SDK is asked and
    // whether the flag ends up set.
    struct Case {
        const char* status;
        int level;
        bool link, asks, settled;
    };
    // The status has to match as a whole, including case: "settledone" and "SettleDone " with a
    // trailing blank are asked for but do not settle. With level 0 or no link there is nothing to
    // wait for, so the flag becomes true without a query.
    const Case cases[] = {
        {"SettleDone", 2, true, true, true},   {"settledone", 2, true, true, false},
        {"SettleDone ", 2, true, true, false}, {"SettleDone", 0, true, false, true},  // "No Dither"
        {"SettleDone", 3, false, false, true},                                        // link down
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.status) + " level " + std::to_string(c.level));
        start(camera(), "50", std::string(", \"phd2\": true, \"phd2Status\": \"") + c.status + "\"");
        if (c.link)
            phdLink->ui->pBtn_connect->click();
        phdLink->ui->comboBox_ditherLevel->setCurrentIndex(c.level);
        // Both conditions are needed: the last case has level 3 but no link, so dithering counts
        // as off.
        EXPECT_EQ(phdLink->isDitherEnabled(), c.link && c.level != 0);
        // Cleared first, so that a true afterwards can only come from the timeout handler.
        window->ditherSettled = false;
        mark();
        // Called directly instead of waiting for the timer, which is not running here, as the
        // check below shows.
        window->ditherTimer_timeout();
        EXPECT_EQ(calls("CheckPHD2Status"), c.asks ? 1 : 0);
        EXPECT_EQ(window->ditherSettled, c.settled);
        EXPECT_FALSE(window->ditherTimer->isActive()) << "nothing starts it";
        // Ends the round by hand so the next one can start a new window with another status.
        // GoogleTest calls TearDown once more after the body, so it has to cope with a repeated
        // call.
        TearDown();
        vars.clear();
    }
}

TEST_F(Service, UlvoPageAsksForItsControlFirst)
{
    // A null entry marks the control as not available; an object with a value, as in the next
    // test, makes it available and readable.
    start(camera(R"(, "controls": {"CAM_Sensor_ULVO_Status": null})"));
    Ui::Favorite* f = favorite->ui;
    for (QPushButton* b : {f->pushButton_sensor_ulvo, f->pushButton_sensor_ulvo_getFlash,
                           f->pushButton_sensor_ulvo_resetFlash, f->pushButton_sensor_ulvo_testError,
                           f->pushButton_sensor_ulvo_erase_flash, f->pushButton_sensor_ulvo_debug_d3})
        b->click();
    const QStringList lines = f->textEdit_sensor_ulvo->toPlainText().split('\n');
    ASSERT_EQ(lines.size(), 6);
    for (const QString& l : lines)
        EXPECT_EQ(l, "IsKAVRINControlAvailable  CAM_Sensor_ULVO_Status Not valid");
    // The availability check has to come before the SDK call, so none of these entries may show up
    // in the journal.
    for (const char* e : {"KAVRINReadInitConfigFlash", "KAVRINResetFlashULVOError", "KAVRINTestFlashULVOError",
                          "KAVRINEraseInitConfigFlash", "KAVRINGetDebugDataD3"})
        EXPECT_EQ(calls(e), 0) << e;
    // The training page has its own control.
    f->pushButton_retrain->click();
    EXPECT_EQ(calls("KAVRINSensorPhaseReTrain"), 1);
    EXPECT_EQ(f->textEdit_sensor_retrain->toPlainText(), "Call KAVRINSensorPhaseReTrain");
}

TEST_F(Service, FlashAndDebugDumps)
{
    // The reverse of the test above: the ULVO control can be read and gives 3, while the training
    // control is the missing one.
    start(camera(R"(, "controls": {"CAM_Sensor_ULVO_Status": {"value": 3}, "CAM_SensorPhaseReTrain": null},
                    "debugD3": [64, -3])"));
    Ui::Favorite* f = favorite->ui;
    f->pushButton_retrain->click();
    EXPECT_EQ(f->textEdit_sensor_retrain->toPlainText(), "IsKAVRINControlAvailable  CAM_SensorPhaseReTrain Not valid");
    EXPECT_EQ(calls("KAVRINSensorPhaseReTrain"), 0);

    f->pushButton_sensor_ulvo->click();
    EXPECT_EQ(f->textEdit_sensor_ulvo->toPlainText(), "ulvo status = 3");

    // The flash: eight record lines after a line break, then two summaries.
    f->textEdit_sensor_ulvo->clear();
    f->pushButton_sensor_ulvo_getFlash->click();
    QStringList lines = f->textEdit_sensor_ulvo->toPlainText().split('\n');
    // (The paragraphs follow the dump's last line break, as appended paragraphs do.)
    ASSERT_EQ(lines.size(), 12) << f->textEdit_sensor_ulvo->toPlainText().toStdString();
    EXPECT_TRUE(lines[0].isEmpty());
    EXPECT_TRUE(lines[1].startsWith("63 66 67 15 1c 23 2a 31  cfg")) << lines[1].toStdString();
    // After the three letters, byte n holds 7 * n modulo 256: byte 3 is 21 (15 hex). This eighth
    // row starts at byte 56, and 392 - 256 = 136 gives 88 hex.
    EXPECT_TRUE(lines[8].startsWith("88 8f 96 9d a4 ab b2 b9  ")) << lines[8].toStdString();
    EXPECT_TRUE(lines[9].isEmpty());
    EXPECT_TRUE(lines[10].endsWith("  cfg49 ")) << lines[10].toStdString();  // "cfg" and byte 7 (49)
    EXPECT_EQ(lines[10].indexOf("  "), 8) << "time stamp, two blanks";
    EXPECT_TRUE(lines[11].endsWith("  8?F0 ")) << lines[11].toStdString();  // bytes 8, 9, 10 and 15
    // Erasing makes it read empty; the result goes to the trace only.
    f->pushButton_sensor_ulvo_erase_flash->click();
    EXPECT_EQ(calls("KAVRINEraseInitConfigFlash"), 1);
    f->textEdit_sensor_ulvo->clear();
    f->pushButton_sensor_ulvo_getFlash->click();
    lines = f->textEdit_sensor_ulvo->toPlainText().split('\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines[1].startsWith("ff ff ff ff ff ff ff ff  ")) << lines[1].toStdString();

    // D3: eight chunks, then P and the power line.
    f->textEdit_sensor_ulvo->clear();
    f->pushButton_sensor_ulvo_debug_d3->click();
    lines = f->textEdit_sensor_ulvo->toPlainText().split('\n');
    ASSERT_EQ(lines.size(), 10);
    // The bytes run upwards from d0, but each group of four is printed in reverse: d0 to d3 come
    // out as d3 d2 d1 d0.
    EXPECT_EQ(lines[0], "d3 d2 d1 d0 d7 d6 d5 d4 ");
    // The two debugD3 values end the dump as single bytes: 64 is 40 hex, and -3 in two's
    // complement is fd.
    EXPECT_TRUE(lines[7].endsWith("40 fd")) << lines[7].toStdString();
    // The same byte fd has to be read as signed here, giving -3 and not 253.
    EXPECT_TRUE(lines[8].endsWith("   P: 64 , PowerChipMonitor:-3")) << lines[8].toStdString();
    // 0.496063 is 63/127 to six digits, so this line shows P scaled, while the line before shows
    // the raw 64.
    EXPECT_TRUE(lines[9].endsWith("   P: 0.496063 , PowerChipMonitor:-3")) << lines[9].toStdString();
}

TEST_F(Service, DebuggingDialogScansOpensListsAndReads)
{
    start(camera("", kThreeModes), "50", "", false);
    Ui::TechnicalSupport* u = ::technicalSupport->ui;
    EXPECT_EQ(u->spinBox->maximum(), 99);
    mark();
    handle.clear();
    u->pushButton_4->click();
    QStringList text = u->textEdit->toPlainText().split('\n');
    ASSERT_EQ(text.size(), 2);
    EXPECT_EQ(text[0], "InitKAVRINResource: success");
    EXPECT_EQ(text[1], "find kavrin device:1");
    // The highest valid index, not the number of cameras: one camera found leaves only index 0.
    EXPECT_EQ(u->spinBox->maximum(), 0);

    // An index the scan does not know: nothing printed, nothing opened.
    u->spinBox->setMaximum(5);
    // Needs the raised maximum: QSpinBox clamps its value, so with the scan's maximum of 0 the 4
    // would turn into 0, an index that does exist.
    u->spinBox->setValue(4);
    u->pushButton->click();
    EXPECT_EQ(u->textEdit->toPlainText().split('\n').size(), 2);
    EXPECT_EQ(calls("OpenKAVRIN"), 0);

    u->spinBox->setValue(0);
    u->pushButton->click();
    text = u->textEdit->toPlainText().split('\n');
    EXPECT_EQ(text.last(), "KV16000 Pro-A1B2C3D4");
    ASSERT_NE(::technicalSupport->ownHandle(), nullptr);
    EXPECT_EQ(camHandle, nullptr) << "the main window's handle is not touched";
    // Kept as text because the journal is searched for it; the close pattern further down must
    // find the dialog's handle, not the main window's.
    handle = QString::asprintf("%p", ::technicalSupport->ownHandle());

    u->pushButton_5->click();
    text = u->textEdit->toPlainText().split('\n');
    EXPECT_EQ(text.mid(text.size() - 3), (QStringList {"Small", "Half", "Tiny"}));
    // Again the last index: three read modes give 0 to 2.
    EXPECT_EQ(u->spinBox_2->maximum(), 2);

    // The index field is read as hexadecimal: 1a arrives in the request as 26.
    u->lineEditLowLevelD5Index->setText("1a");
    u->pBtnLowLevelD5->click();
    EXPECT_EQ(sent("KAVRINVendRequestRead", "213, 0, 26, 64)"), 1);
    text = u->textEdit->toPlainText().split('\n');
    ASSERT_GE(text.size(), 10);
    // Counted from the end: a heading, eight rows of eight bytes for the 64 read, and an empty
    // last line make ten lines.
    EXPECT_EQ(text[text.size() - 10], "  1  2  3  4  5  6  7  8");
    // Request 213 plus index 26 is 239, ef hex, for the first byte; the following ones go up by
    // one.
    EXPECT_EQ(text[text.size() - 9], " ef f0 f1 f2 f3 f4 f5 f6") << "the simulator's request + index + i";
    EXPECT_TRUE(text.last().isEmpty());

    // A second scan leaves the resources of the open camera alone.
    mark();
    u->pushButton_4->click();
    EXPECT_EQ(calls("InitKAVRINResource"), 0);
    EXPECT_EQ(u->textEdit->toPlainText().split('\n').at(u->textEdit->toPlainText().split('\n').size() - 2),
              "InitKAVRINResource: skipped while a camera is open");

    // The main window's connect closes the dialog's camera before it opens its own:
    // the same camera, which opens only once.
    mark();
    softSetting.autoConnectLive = 1;  // the read-mode dialog confirms itself
    window->requestConnection(StreamSingle);
    // Set back at once so that the automatic confirmation does not carry over into later steps.
    softSetting.autoConnectLive = 0;
    ASSERT_TRUE(ix.camConnected);
    EXPECT_EQ(::technicalSupport->ownHandle(), nullptr);
    // Only the journal since the last mark counts. The dialog's own earlier open would otherwise
    // be found first and spoil the comparison of positions.
    const QStringList all = journalLines().mid(seen);
    // QStringList::indexOf matches a pattern against the whole line, hence the trailing ".*".
    const int close = all.indexOf(QRegularExpression("^CloseKAVRIN\\(" + QRegularExpression::escape(handle) + "\\).*"));
    const int open = all.indexOf(QRegularExpression("^OpenKAVRIN\\(.*"));
    ASSERT_GE(close, 0);
    ASSERT_GE(open, 0);
    EXPECT_LT(close, open);

    // While the main window has a camera, CONNECT is refused and the buttons use its handle.
    const KavrinHandle mainHandle = camHandle;
    // From here on the calls are expected on the main window's handle.
    handle = QString::asprintf("%p", camHandle);
    mark();
    u->pushButton->click();
    EXPECT_EQ(camHandle, mainHandle);
    EXPECT_EQ(calls("OpenKAVRIN"), 0);
    EXPECT_EQ(calls("GetKAVRINId"), 0);
    u->pBtnLowLevelD5->click();
    // The field still holds 1a, so the request is the same as before; the count of 1 covers only
    // the time since the mark.
    EXPECT_EQ(sent("KAVRINVendRequestRead", "213, 0, 26, 64)"), 1);
}

TEST_F(Service, DebuggingDialogsCameraIsClosedBeforeTheChooserProbes)
{
    // Two cameras: the connect goes through the chooser, whose probe opens the
    // first camera, the one the dialog holds.
    start(camera() + "," + camera(), "50", "", false);
    Ui::TechnicalSupport* u = ::technicalSupport->ui;
    u->pushButton_4->click();
    u->spinBox->setValue(0);
    u->pushButton->click();
    const KavrinHandle own = ::technicalSupport->ownHandle();
    ASSERT_NE(own, nullptr);
    // Noted before the connect, since the dialog gives up its handle during it and the journal
    // search below still needs the value.
    handle = QString::asprintf("%p", own);
    mark();
    window->requestConnection(StreamSingle);
    EXPECT_EQ(::technicalSupport->ownHandle(), nullptr);
    const QStringList all = journalLines().mid(seen);
    const int close = all.indexOf(QRegularExpression("^CloseKAVRIN\\(" + QRegularExpression::escape(handle) + "\\).*"));
    const int open = all.indexOf(QRegularExpression("^OpenKAVRIN\\(.*"));
    ASSERT_GE(close, 0);
    ASSERT_GE(open, 0);
    EXPECT_LT(close, open);
    // With two cameras the connect may leave the chooser open; it is closed here so it does not
    // outlive the test.
    if (cameraChooser)
        cameraChooser->close();
}

TEST_F(Service, DebuggingDialogClosesItsCameraWhenItCloses)
{
    start(camera(), "50", "", false);
    Ui::TechnicalSupport* u = ::technicalSupport->ui;
    u->pushButton_4->click();
    u->pushButton->click();
    const KavrinHandle own = ::technicalSupport->ownHandle();
    ASSERT_NE(own, nullptr);
    handle = QString::asprintf("%p", own);
    mark();
    ::technicalSupport->show();
    ::technicalSupport->close();
    EXPECT_EQ(::technicalSupport->ownHandle(), nullptr);
    // The "= 0" limits the match to closes that returned 0, and a size of 1 rules out both a
    // forgotten and a repeated close. Unlike indexOf, filter() accepts a partial match, so no
    // trailing ".*" is needed.
    EXPECT_EQ(journalLines()
                  .mid(seen)
                  .filter(QRegularExpression("^CloseKAVRIN\\(" + QRegularExpression::escape(handle) + "\\) = 0"))
                  .size(),
              1);
}

TEST_F(Service, AboutShowsVersionsAndTheSdkLine)
{
    start(camera(), "50", "", false);
    // The version line of the window's build, with the simulator's SDK version once the language is set.
    aboutDlg->resetUI();
    EXPECT_EQ(aboutDlg->ui->label_SDKVERSION->text(), "with KAVRIN SDK Version:2024-6-18-1");
    // A second dialog with fixed strings, so the expected version and release lines do not depend
    // on the build.
    About about(nullptr, "2024-01-09", "2024-01-09   17:00:28");
    EXPECT_EQ(about.ui->label_version->text(), "TARVO_Qt 2024-01-09");
    EXPECT_EQ(about.ui->label_release->text(), "Release on 2024-01-09   17:00:28");
    EXPECT_TRUE(about.ui->label_website->text().contains("href=\"https://www.kavrin.example\""));
    about.resetUI();
    EXPECT_EQ(about.ui->label_version->text(), "TARVO_Qt 2024-01-09") << "kept across language changes";
    EXPECT_FALSE(about.ui->label_website->text().contains("href")) << "plain after a language change";
}

TEST_F(Service, AboutWithoutTheSdkVersionEntryKeepsTheFormLine)
{
    // Picks a library without the version entry; it has to be chosen before start().
    library = "libkavrin_no_sdkversion.so";
    start(camera(), "50", "", false);
    messages.clear();
    // Installed just around the one call under test, and the previous handler is put back before
    // the checks, so that messages from elsewhere are neither collected nor swallowed.
    const QtMessageHandler previous = qInstallMessageHandler(keepMessage);
    aboutDlg->resetUI();
    qInstallMessageHandler(previous);
    EXPECT_EQ(aboutDlg->ui->label_SDKVERSION->text(), "with KAVRIN SDK Version:");
    // Compares whole messages, so the text must match exactly, including the blank before the
    // exclamation mark, and appear once.
    EXPECT_EQ(messages.count("GetKAVRINSDKVersion: have no this function !"), 1);
}
