// The image view in the main window (zoom, scroll positions, overlays, presses,
// cursor readout, full screen), the status-bar counters, the debug menu, the
// dialog openers, the image context menu and the screen-view and histogram
// sections of the panel.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "accessories/about.h"
#include "accessories/favorite.h"
#include "accessories/gpsTool.h"
#include "accessories/phdLink.h"
#include "accessories/technicalSupport.h"
#include "accessories/tempControl.h"
#include "app/appPaths.h"
#include "image/fitHeader.h"
#include "image/stretch.h"
#include "planner/cfwControl.h"
#include "planner/darkFrameTool.h"
#include "planner/frameToolCal.h"
#include "planner/frameToolCapCal.h"
#include "planner/planner.h"
#include "syntheticFrames.h"
#include "ui_managementMenu.h"
#include "ui_tarvo.h"
#include "window/borderLayout.h"
#include "window/mainMenu.h"
#include "window/managementMenu.h"
#include "window/tarvo.h"

namespace {

// Fully opaque, alpha included, since QImage::pixel returns alpha 0xFF for the RGB32 picture that
// shown() hands out. Without the leading FF no comparison with an overlay colour could match.
constexpr QRgb kGreen = 0xFF00FF00;
constexpr QRgb kYellow = 0xFFFFFF00;

// A frame whose stretched grey value differs from pixel to pixel, so that a
// readout of the wrong pixel shows.
std::vector<uint8_t> rampFrame(uint32_t w, uint32_t h)
{
    // One sample per pixel, row by row. The size is widened to size_t before the multiplication so
    // that it is not done in 32 bits.
    std::vector<uint16_t> s(size_t(w) * h);
    // The grey level goes into the high byte, so a table built over 0 to 65535 gives it back as
    // the stretched value. Pixel (20,40) gets (20 + 120) % 256 = 140. One column further reads 141
    // and one row further 143, so an error in either direction shows.
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            s[size_t(y) * w + x] = uint16_t(((x + 3 * y) % 256) << 8);
    return synth::toLittleEndian(s);
}

// Builds a complete main window on a temporary application folder. The tests write camera and
// frame state straight into the global record ix, then drive the window through its menu actions,
// panel buttons or methods, and read the result back from the label, the shown picture or ix. The
// window stays hidden unless a test calls showWindow(), which is needed where visibility, layout
// or scroll ranges matter.
struct ViewTest : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The folder has to be set before the window is built, so that a path asked for during
        // construction already lies in the temporary directory.
        setApplicationFolderForTests(dir.path());
        window = std::make_unique<TARVO>();
        // Borrowed pointers into widgets that exist only once the window has been built. They must
        // not be used after TearDown has reset it.
        p = mgrMenu->ui;
        label = window->ui->label_ImgShow;
        // A table from black 0 to white 65535 maps a sample to its high byte, which is what the
        // readout tests expect of rampFrame.
        window->buildStretchLut(0, 65535);
    }
    void TearDown() override
    {
        // The window goes first, so that its destructor still runs with the temporary folder in
        // force. Only then is the folder set back to the empty string.
        window.reset();
        setApplicationFolderForTests(QString());
    }

    void showWindow()
    {
        // A known size keeps the room for the image the same from test to test. The scroll test
        // needs a view much smaller than its label, the fit test one wider than its frame.
        window->resize(1250, 800);
        window->show();
        // A fatal assertion in a helper returns from the helper only. The calling test goes on, so
        // later checks may fail as a consequence.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // A good frame of `mode` in the display buffer (and the stretched buffer
    // sized for it), as the download thread and a connect leave them.
    void bufferFrame(const std::vector<uint8_t>& le, uint32_t w, uint32_t h, int mode)
    {
        // The display buffer takes the raw little-endian samples, two bytes per pixel. The
        // stretched buffer below holds one byte per pixel, so a 300 x 200 frame needs 120000 and
        // 60000 bytes.
        ASSERT_TRUE(ix.displayBuffer.allocate(le.size()));
        std::memcpy(ix.displayBuffer.get(), le.data(), le.size());
        ASSERT_TRUE(ix.stretchedBuffer.allocate(size_t(w) * h));
        ix.showImageX = ix.imageX = w;
        ix.showImageY = ix.imageY = h;
        // Working mode and frame mode are set alike, so the frame counts as one of the current
        // mode. Tests of a mismatch change one of the two afterwards.
        ix.workMode = mode;
        ix.frameMode = mode;
        ix.frameStatus = FrameReady;
        window->placeholderShown = false;
    }
    void renderBuffered()
    {
        // Only preview has its own branch, with a focus box of 200 x 100 around the current
        // centre. A focus frame would end up in the capture renderer, so the focus test calls
        // displayFocusImage itself.
        if (ix.workMode == WorkPreview)
            window->displayPreviewImage(ix.showImageX, ix.showImageY, 200, 100, window->focusCentreX,
                                        window->focusCentreY, ix.displayBuffer.get());
        else
            window->renderCaptureImageData(ix.showImageX, ix.showImageY, ix.displayBuffer.get());
    }

    // Converted to one fixed format, so that pixel comparisons do not depend on whether the
    // renderer produced a grey or a colour picture.
    QImage shown() const { return window->shownImage().convertToFormat(QImage::Format_RGB32); }
    // The cache key of a QImage changes when its contents are replaced or modified, so an
    // unchanged key shows that nothing was drawn, even where a redraw would give the same pixels.
    qint64 shownKey() const { return window->shownImage().cacheKey(); }

    // A mouse move over the label at label position `at`, delivered as the
    // window system does: to the label, from where it reaches the window.
    void moveOverLabel(QPoint at)
    {
        // The enter event comes before the move, as it does with a real pointer. sendEvent
        // delivers at once, so the texts can be checked as soon as this helper returns.
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(label, &enter);
        QMouseEvent move(QEvent::MouseMove, QPointF(at), label->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(label, &move);
    }

    // Declared before the window and therefore destroyed after it, so the directory still exists
    // if the window is only released with the fixture.
    QTemporaryDir dir;
    std::unique_ptr<TARVO> window;
    Ui::ManagementMenu* p = nullptr;
    QLabel* label = nullptr;
};

// Closes the next modal box or popup menu once it is up, recording its texts.
struct Dismisser {
    // Filled only by a popup menu, while boxTitle is filled only by a message box; seen counts
    // either.
    QStringList menuTexts;
    QString boxTitle;
    int seen = 0;
    // Call this before the action that opens the menu or box. Opening runs a nested event loop
    // that holds up the test, so the closing has to come from a timer served inside that loop. The
    // timer keeps a bare pointer to this object, so arm it only when something is sure to open
    // while the object lives.
    void arm()
    {
        QTimer::singleShot(10, [this] { poll(); });
    }
    void poll()
    {
        // A popup is looked for first, then a modal message box. One call deals with one of them
        // and returns without setting the timer again.
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            ++seen;
            // The texts are copied while the menu is open, so they remain available if the menu is
            // deleted later.
            for (QAction* a : menu->actions())
                menuTexts << a->text();
            menu->close();
            return;
        }
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            ++seen;
            boxTitle = box->windowTitle();
            // Accepting ends the nested loop of the box, and the call that opened it returns to
            // the test.
            box->accept();
            return;
        }
        // Nothing is up yet, so it looks again in 10 ms. There is no limit on the number of tries.
        QTimer::singleShot(10, [this] { poll(); });
    }
};

}  // namespace

// --- zoom and scrolling -----------------------------------------------------

TEST_F(ViewTest, ZoomChoicesResizeTheSingleFrameLabel)
{
    // A 300 x 200 frame makes each expected label size simply frame times factor, for example 300
    // x 0.75 = 225 by 200 x 0.75 = 150.
    bufferFrame(rampFrame(300, 200), 300, 200, WorkCapture);
    renderBuffered();
    MainMenu* m = mainMenu;
    struct Case {
        QAction* action;
        double factor;
        QSize label;
    };
    for (const Case& c : {Case {m->actionZoom0_25X, 0.25, {75, 50}},
                          {m->actionZoom0_5X, 0.5, {150, 100}},
                          {m->actionZoom0_75X, 0.75, {225, 150}},
                          {m->actionZoom1X, 1.0, {300, 200}},
                          {m->actionZoom1_5X, 1.5, {450, 300}},
                          {m->actionZoom2X, 2.0, {600, 400}}}) {
        // Emitting the signal runs the connected slots without changing the checked state of the
        // action, so the test does not depend on which zoom entry was ticked before.
        emit c.action->triggered();
        EXPECT_EQ(ix.zoomMode, int(ZoomFixed));
        // Exact comparison of doubles is sound here, because these factors are all representable
        // in binary without rounding.
        EXPECT_EQ(ix.zoomFactor, c.factor);
        EXPECT_EQ(window->singleZoom, c.factor);
        EXPECT_FALSE(window->scrollArea_ImgShow->widgetResizable());
        EXPECT_EQ(label->size(), c.label) << c.factor;
    }

    // The factor in force again: nothing happens.
    label->resize(10, 10);
    // The loop ended on 2.0, so this repeats the factor in force. The label was squeezed to 10 x
    // 10 as a marker; had the slot resized it, it would be 600 x 400 again.
    emit m->actionZoom2X->triggered();
    EXPECT_EQ(label->size(), QSize(10, 10));

    // Fit hands the label's size over to the scroll area. It also has to end the "same factor"
    // shortcut checked above, or choosing 2X next would do nothing and leave the view in fit mode.
    emit m->actionZoomFitWindow->triggered();
    EXPECT_EQ(ix.zoomMode, int(ZoomFit));
    EXPECT_TRUE(window->scrollArea_ImgShow->widgetResizable());
    // After "Fit Window" the same factor applies again.
    emit m->actionZoom2X->triggered();
    EXPECT_EQ(ix.zoomMode, int(ZoomFixed));
    EXPECT_EQ(label->size(), QSize(600, 400));

    // Live: the factor waits for the live display's next frame.
    ix.camStreamMode = StreamLive;
    // In live mode the factor is stored, but the label keeps its 600 x 400. Only in single-frame
    // mode does the menu choice resize it.
    emit m->actionZoom0_5X->triggered();
    EXPECT_EQ(ix.zoomFactor, 0.5);
    EXPECT_EQ(label->size(), QSize(600, 400));
}

TEST_F(ViewTest, ScrollPositionsAreKeptForPreviewAndCapture)
{
    showWindow();
    // With a resizable widget the scroll area would fit the label to its view and leave nothing to
    // scroll. Processing the events afterwards gives the scroll bars their new ranges.
    window->scrollArea_ImgShow->setWidgetResizable(false);
    label->resize(4000, 3000);
    QCoreApplication::processEvents();
    QScrollBar* h = window->scrollArea_ImgShow->horizontalScrollBar();
    QScrollBar* v = window->scrollArea_ImgShow->verticalScrollBar();
    // A scroll bar cuts values off at its maximum, so a range that is too short would make the
    // later checks fail for the wrong reason.
    ASSERT_GT(h->maximum(), 500);
    ASSERT_GT(v->maximum(), 500);

    // Setting a scroll bar reports the change, and the position is filed under the mode in ix at
    // that moment. Each value differs from the one before, because a bar set to its present value
    // reports nothing.
    ix.workMode = WorkPreview;
    h->setValue(120);
    v->setValue(80);
    ix.workMode = WorkCapture;
    h->setValue(300);
    v->setValue(200);
    // Focus mode has no kept position of its own, so 7 and 9 must reach neither the preview nor
    // the capture pair.
    ix.workMode = WorkFocus;
    h->setValue(7);
    v->setValue(9);
    EXPECT_EQ(window->previewScrollX, 120);
    EXPECT_EQ(window->previewScrollY, 80);
    EXPECT_EQ(window->captureScrollX, 300);
    EXPECT_EQ(window->captureScrollY, 200);
}

// --- overlays ---------------------------------------------------------------

TEST_F(ViewTest, OverlaySwitchesRedrawThePreviewAndSurviveARetranslation)
{
    // An all-black frame, so that a green or yellow pixel can only come from an overlay.
    bufferFrame(synth::toLittleEndian(std::vector<uint16_t>(320 * 240, 0)), 320, 240, WorkPreview);
    renderBuffered();
    struct Case {
        QPushButton* button;
        int32_t* overlaySwitch;
        const char* onText;
        const char* offText;
        QPoint probe;  // a pixel of the overlay on a 320 x 240 frame
        QRgb colour;
    };
    // The probes follow from the frame size: row 120 is the middle of 240 and lies on the cross,
    // row 60 is a quarter of the height and lies on a grid line, and (160,0) is where the circle
    // meets the top edge in the middle column.
    const Case cases[] = {
        {p->pBtn_cross, &ix.showCross, "+", "Cross", {10, 120}, kGreen},
        {p->pBtn_grid, &ix.showGrid, "\u2593\u2593", "Grid", {10, 60}, kGreen},
        {p->pBtn_circle, &ix.showCircle, "\u25CE", "Circle", {160, 0}, kYellow},
    };
    for (const Case& c : cases) {
        // The probe has to be free of the colour beforehand, otherwise the check after the click
        // would prove nothing. Each overlay is switched off at the end of its pass, so it cannot
        // colour the probe of the next one.
        EXPECT_NE(shown().pixel(c.probe), c.colour) << c.offText;
        // No render call follows the click, so the overlay seen below was drawn by the button's
        // own handler.
        c.button->click();
        EXPECT_EQ(*c.overlaySwitch, 1);
        EXPECT_EQ(c.button->text(), QString::fromUtf8(c.onText));
        EXPECT_EQ(shown().pixel(c.probe), c.colour) << c.offText << " drawn at once";

        // A language change re-translates the panel: the button goes on
        // showing the switch, and the overlay is still drawn.
        mgrMenu->resetUI();
        EXPECT_EQ(c.button->text(), QString::fromUtf8(c.onText));
        renderBuffered();
        EXPECT_EQ(shown().pixel(c.probe), c.colour) << c.offText << " after re-translation";

        c.button->click();
        EXPECT_EQ(*c.overlaySwitch, 0);
        EXPECT_EQ(c.button->text(), c.offText);
        EXPECT_NE(shown().pixel(c.probe), c.colour) << c.offText << " removed";
    }

    // A buffered frame of another mode is not drawn again.
    ix.frameMode = WorkCapture;
    // The frame is now labelled as a capture while the window is still in preview. The click must
    // still store the switch, yet leave the picture alone, which the unchanged key shows.
    const qint64 before = shownKey();
    p->pBtn_cross->click();
    EXPECT_EQ(ix.showCross, 1);
    EXPECT_EQ(shownKey(), before);
}

// --- presses ----------------------------------------------------------------

TEST_F(ViewTest, PressOnThePreviewMovesTheFocusBoxInsideTheFrame)
{
    struct Case {
        uint32_t w, h;
        QPoint press;
        QPoint centre;
    };
    // The 200 x 100 box must stay inside the frame, so its centre is held to 100 up to width - 100
    // and 50 up to height - 50. In 1920 x 1080 a press at (1919,1079) gives (1820,1030). A frame
    // 150 wide cannot hold the full box and the press at x 10 ends at 50, and at 60 x 40 the
    // centre becomes (0,0).
    for (const Case& c : {Case {1920, 1080, {10, 10}, {100, 50}},
                          {1920, 1080, {1000, 600}, {1000, 600}},
                          {1920, 1080, {1919, 1079}, {1820, 1030}},
                          {150, 120, {10, 10}, {50, 50}},
                          {60, 40, {10, 10}, {0, 0}}}) {
        bufferFrame(synth::toLittleEndian(std::vector<uint16_t>(size_t(c.w) * c.h, 1000)), c.w, c.h, WorkPreview);
        renderBuffered();
        // The label has the frame's own size here, so the press position is a frame position
        // without any scaling. The expected centres depend on it.
        ASSERT_EQ(label->size(), QSize(int(c.w), int(c.h)));
        QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, c.press);
        EXPECT_EQ(QPoint(window->focusCentreX, window->focusCentreY), c.centre) << c.w << "x" << c.h;
    }

    // The box is drawn at the new centre at once: its left edge at x - 100.
    bufferFrame(synth::toLittleEndian(std::vector<uint16_t>(640 * 480, 0)), 640, 480, WorkPreview);
    renderBuffered();
    // The right button moves the box in the preview as well, unlike on the thumbnail, where only
    // the left one counts.
    QTest::mouseClick(label, Qt::RightButton, Qt::NoModifier, QPoint(400, 300));
    EXPECT_EQ(QPoint(window->focusCentreX, window->focusCentreY), QPoint(400, 300));
    // Column 400 - 100 = 300 is the left edge of the box, and row 300 is its middle, well away
    // from the corners.
    EXPECT_EQ(shown().pixel(300, 300), qRgb(0, 0, 255));

    // A label that shows the frame at half size: the press is in frame pixels
    // twice as far.
    window->scrollArea_ImgShow->setWidgetResizable(false);
    // The 640 x 480 frame on a 320 x 240 label doubles the press: 150 x 640 / 320 = 300 and 100 x
    // 480 / 240 = 200.
    label->resize(320, 240);
    ix.zoomMode = ZoomFit;
    QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, QPoint(150, 100));
    EXPECT_EQ(QPoint(window->focusCentreX, window->focusCentreY), QPoint(300, 200));

    // A fixed zoom other than 1 leaves the preview at its own size: the press
    // is at the frame pixel under it, not that pixel divided by the zoom.
    emit mainMenu->actionZoom2X->triggered();
    renderBuffered();
    // Rendering has put the preview back to its own size although 2X is chosen. Dividing the press
    // by the zoom would give (250,150) instead of (500,300).
    ASSERT_EQ(label->size(), QSize(640, 480));
    QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, QPoint(500, 300));
    EXPECT_EQ(QPoint(window->focusCentreX, window->focusCentreY), QPoint(500, 300));
    // Until the next render the label keeps the zoomed size the menu gave it.
    emit mainMenu->actionZoom0_5X->triggered();
    // Here no render follows the menu choice, so the label is at half size and (200,100) means
    // frame pixel (400,200). The conversion has to go by the actual label size, not by the mode.
    ASSERT_EQ(label->size(), QSize(320, 240));
    QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, QPoint(200, 100));
    EXPECT_EQ(QPoint(window->focusCentreX, window->focusCentreY), QPoint(400, 200));

    // Not in another mode, nor without a good frame.
    ix.frameStatus = FrameFailed;
    // With the frame marked as failed the press is ignored, and the centre stays at the last
    // accepted (400,200).
    QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(QPoint(window->focusCentreX, window->focusCentreY), QPoint(400, 200));
}

TEST_F(ViewTest, PressOnTheFocusStripPicksTheStarInsideTheWindow)
{
    bufferFrame(synth::toLittleEndian(std::vector<uint16_t>(1000 * 200, 0)), 1000, 200, WorkFocus);
    // The label is narrower than the 1000-column strip, so it shows only a window of 800 columns.
    // The window starts at column 0 here, which makes label and strip positions the same.
    label->resize(800, 200);
    window->displayedImageMouseDown(30, 40);
    EXPECT_EQ(window->focusStarX, 30);
    EXPECT_EQ(window->focusStarY, 40);
    // Column 900 exists in the strip but lies beyond the 800 visible ones, row 200 is one past the
    // last row 199, and -1 is left of the label. A rejected press leaves both star coordinates as
    // they were, not just the one out of range.
    for (const QPoint outside : {QPoint(900, 50), QPoint(50, 200), QPoint(-1, 5)}) {
        window->displayedImageMouseDown(outside.x(), outside.y());
        EXPECT_EQ(window->focusStarX, 30) << outside.x() << "," << outside.y();
        EXPECT_EQ(window->focusStarY, 40);
    }
}

TEST_F(ViewTest, LeftPressOnTheThumbnailMovesTheViewBoxInCaptureOnly)
{
    bufferFrame(rampFrame(800, 600), 800, 600, WorkCapture);
    renderBuffered();
    // The centre of the view box is kept in thumbnail pixels, so the press position is stored as
    // it is and not scaled to the 800 x 600 frame.
    QTest::mouseClick(p->img_screenView, Qt::LeftButton, Qt::NoModifier, QPoint(150, 90));
    EXPECT_EQ(window->viewBoxCentreX, 150);
    EXPECT_EQ(window->viewBoxCentreY, 90);
    QTest::mouseClick(p->img_screenView, Qt::RightButton, Qt::NoModifier, QPoint(20, 20));
    EXPECT_EQ(window->viewBoxCentreX, 150);
    // Only the mode changes; the frame in the buffer is the same. The left press that worked above
    // must now be ignored.
    ix.workMode = WorkPreview;
    QTest::mouseClick(p->img_screenView, Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
    EXPECT_EQ(window->viewBoxCentreX, 150);
    EXPECT_EQ(window->viewBoxCentreY, 90);
}

// --- cursor readout ---------------------------------------------------------

TEST_F(ViewTest, CursorReadoutShowsPositionAndStretchedLevel)
{
    showWindow();
    bufferFrame(rampFrame(320, 240), 320, 240, WorkCapture);
    // The zoom is chosen before rendering, so the capture renderer sizes the label to twice the
    // frame. The size is asserted because every position below is halved on the strength of it.
    emit mainMenu->actionZoom2X->triggered();
    renderBuffered();
    QCoreApplication::processEvents();
    ASSERT_EQ(label->size(), QSize(640, 480));
    // The same formula as in rampFrame, without the shift into the high byte, so the expected text
    // is worked out from the position alone.
    auto level = [](int x, int y) { return (x + 3 * y) % 256; };
    // A single arg() call replaces all four %1 places, since grey pixels have equal intensity and
    // colour values.
    auto pixelText = [](int v) { return QString("i:%1  r:%1,g:%1,b:%1").arg(v); };

    struct Case {
        const char* what;
        QPoint at;  // label position
        QString pos, pixel;
    };
    // At 2x, label position (41,81) falls on frame pixel (20,40) by integer division, with level
    // 140. The last label pixel (639,479) gives (319,239), level 1036 % 256 = 12. The outside
    // positions come after valid ones, so their empty texts show that the old readout is actively
    // cleared.
    const Case cases[] = {
        {"2x", {41, 81}, "(20,40)", pixelText(level(20, 40))},
        {"2x, last pixel", {639, 479}, "(319,239)", pixelText(level(319, 239))},
        // Beyond the frame or left of the label: nothing rather than a
        // wrapped position and a read outside the image.
        {"past the label", {700, 10}, "", ""},
        {"left of the label", {-3, 10}, "", ""},
    };
    for (const Case& c : cases) {
        moveOverLabel(c.at);
        EXPECT_EQ(window->statusCursorPos->text(), c.pos) << c.what;
        EXPECT_EQ(window->statusPixelValue->text(), c.pixel) << c.what;
    }

    // Fit window: the label's size scales the position.
    emit mainMenu->actionZoomFitWindow->triggered();
    renderBuffered();
    QCoreApplication::processEvents();
    // The fitted size depends on the layout, so the expected position is worked out from the size
    // the label really got. It must be wider than 320, or the scaling would not be put to the
    // test.
    const QSize fit = label->size();
    ASSERT_GT(fit.width(), 320);
    moveOverLabel(QPoint(fit.width() / 2, fit.height() / 4));
    // Multiplied before dividing, in 64 bits, so the integer division drops only the last
    // fraction. On a label 960 wide, position 480 would give 480 x 320 / 960 = 160.
    const int fx = int(int64_t(fit.width() / 2) * 320 / fit.width());
    const int fy = int(int64_t(fit.height() / 4) * 240 / fit.height());
    EXPECT_EQ(window->statusCursorPos->text(), QString("(%1,%2)").arg(fx).arg(fy));
    EXPECT_EQ(window->statusPixelValue->text(), pixelText(level(fx, fy)));

    // Leaving the image clears both.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(label, &leave);
    EXPECT_EQ(window->statusCursorPos->text(), "");
    EXPECT_EQ(window->statusPixelValue->text(), "");
    // Once the pointer has left the image, the window no longer asks for moves made without a
    // pressed button.
    EXPECT_FALSE(window->hasMouseTracking());

    // The buffered frame of another mode is not read out.
    ix.workMode = WorkPreview;
    // The buffer still holds the capture frame while the mode is now preview. The texts were
    // emptied by the leave event and must stay empty.
    moveOverLabel(QPoint(10, 10));
    EXPECT_EQ(window->statusCursorPos->text(), "");

    // A grey capture whose rows the shown picture pads to whole words.
    bufferFrame(rampFrame(321, 240), 321, 240, WorkCapture);
    // With one byte per pixel, a row of 321 takes 324 bytes in the picture. Counting 321 per row
    // would be 200 x 3 = 600 bytes off in row 200 and show another level than 900 % 256 = 132.
    emit mainMenu->actionZoom1X->triggered();
    renderBuffered();
    QCoreApplication::processEvents();
    moveOverLabel(QPoint(300, 200));
    EXPECT_EQ(window->statusCursorPos->text(), "(300,200)");
    EXPECT_EQ(window->statusPixelValue->text(), pixelText(level(300, 200)));
}

TEST_F(ViewTest, CursorReadoutOfThePreviewAndTheFocusStripIsThePixelUnderTheCursor)
{
    showWindow();
    auto level = [](int x, int y) { return (x + 3 * y) % 256; };
    auto pixelText = [](int v) { return QString("i:%1  r:%1,g:%1,b:%1").arg(v); };

    // The preview is shown at its own size whatever zoom is chosen.
    bufferFrame(rampFrame(320, 240), 320, 240, WorkPreview);
    emit mainMenu->actionZoom2X->triggered();
    renderBuffered();
    QCoreApplication::processEvents();
    // Although 2X is chosen, the label has the size of the frame, so label position (101,51) is
    // also the frame pixel, with level 101 + 153 = 254.
    ASSERT_EQ(label->size(), QSize(320, 240));
    moveOverLabel(QPoint(101, 51));
    EXPECT_EQ(window->statusCursorPos->text(), "(101,51)");
    EXPECT_EQ(window->statusPixelValue->text(), pixelText(level(101, 51)));

    // A grey capture of the strip's size shown just before: the strip's own
    // pixels are read out, not the capture's.
    bufferFrame(synth::toLittleEndian(std::vector<uint16_t>(2000 * 200, 7 << 8)), 2000, 200, WorkCapture);
    // This leaves a uniform picture of level 7 behind. A readout that still used it would give 7,
    // while the strip's levels at the three probes below are 176, 246 and 36.
    renderBuffered();

    // A strip of 2000 columns with the focus box at its right: the label shows
    // the window of columns 1200 to 1999 at its own size, in fit window too.
    emit mainMenu->actionZoomFitWindow->triggered();
    bufferFrame(rampFrame(2000, 200), 2000, 200, WorkFocus);
    // Centred on 1900, the 800-column window would start at 1500 and run past the end. It is held
    // back to 2000 - 800 = 1200.
    window->focusCentreX = 1900;
    window->displayFocusImage(ix.showImageX, ix.showImageY, ix.displayBuffer.get());
    QCoreApplication::processEvents();
    ASSERT_EQ(label->size(), QSize(800, 200));
    ASSERT_EQ(window->focusWindowX0, 1200);
    struct Case {
        QPoint at;
        int x, y;
    };
    // The readout adds the window's first column to the label position, so label x 10 means strip
    // column 1210.
    for (const Case& c : {Case {{0, 0}, 1200, 0}, {{10, 20}, 1210, 20}, {{799, 199}, 1999, 199}}) {
        moveOverLabel(c.at);
        EXPECT_EQ(window->statusCursorPos->text(), QString("(%1,%2)").arg(c.x).arg(c.y));
        EXPECT_EQ(window->statusPixelValue->text(), pixelText(level(c.x, c.y)));
    }
}

// --- full screen ------------------------------------------------------------

TEST_F(ViewTest, DoubleClicksToggleFullScreenAndRestoreTheZoom)
{
    showWindow();
    bufferFrame(rampFrame(300, 200), 300, 200, WorkCapture);
    emit mainMenu->actionZoom1_5X->triggered();
    renderBuffered();
    QWidget* panel = window->ui->scrollArea_manager;
    QWidget* bar = window->ui->statusBar;

    // Each double click on the image toggles the state and raises fullScreenCount by one. Counting
    // from zero, an odd count means full screen and an even one the normal window.
    QTest::mouseDClick(label, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(window->fullScreenCount, 1);
    EXPECT_TRUE(window->windowState() & Qt::WindowFullScreen);
    EXPECT_FALSE(mainMenu->isVisible());
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(panel->isVisible()) << "the panel leaves the layout but stays visible";
    // An index of -1 means that the layout no longer manages the widget. The casts only give the
    // list a common element type.
    for (QWidget* w : {panel, static_cast<QWidget*>(mainMenu), bar})
        EXPECT_EQ(window->borderLayout->indexOf(w), -1);
    EXPECT_EQ(ix.zoomMode, int(ZoomFit));
    EXPECT_TRUE(window->scrollArea_ImgShow->widgetResizable()) << "a capture frame fills the screen at once";

    QTest::mouseDClick(label, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(window->fullScreenCount, 2);
    EXPECT_FALSE(window->windowState() & Qt::WindowFullScreen);
    EXPECT_TRUE(mainMenu->isVisible());
    EXPECT_TRUE(bar->isVisible());
    for (QWidget* w : {panel, static_cast<QWidget*>(mainMenu), bar})
        EXPECT_NE(window->borderLayout->indexOf(w), -1);
    EXPECT_EQ(ix.zoomMode, int(ZoomFixed));
    EXPECT_FALSE(window->scrollArea_ImgShow->widgetResizable());
    // The zoom from before full screen applies again without a new render: 300 x 1.5 = 450 by 200
    // x 1.5 = 300.
    EXPECT_EQ(label->size(), QSize(450, 300));

    // From fit window, fit window again; the remote command's bare event takes
    // the same path.
    emit mainMenu->actionZoomFitWindow->triggered();
    // An event without button or position, handed straight to the filter, must be enough, so the
    // handler may rely on neither. Two calls go in and out again, which takes the count from 2 to
    // 4.
    QMouseEvent bare(QEvent::MouseButtonDblClick, QPointF(), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    window->eventFilter(label, &bare);
    window->eventFilter(label, &bare);
    EXPECT_EQ(window->fullScreenCount, 4);
    EXPECT_EQ(ix.zoomMode, int(ZoomFit));
    EXPECT_TRUE(window->scrollArea_ImgShow->widgetResizable());
}

// --- status-bar counters ----------------------------------------------------

TEST_F(ViewTest, FrameRateAndFrameCountTexts)
{
    struct Case {
        int frames;
        int64_t intervalMs;
        const char* text;
        double fps;
    };
    // The rate is frames x 1000 / interval: 7 frames in 1003 ms are 6.979, shown as 7.0, and 61 in
    // 1017 ms are 59.98, shown as 60.0. The record keeps the unrounded value. An interval of 0
    // must give 0 instead of a division by zero.
    for (const Case& c : {Case {25, 1000, "FPS : 25.0", 25.0},
                          {7, 1003, "FPS : 7.0", 7000.0 / 1003},
                          {61, 1017, "FPS : 60.0", 61000.0 / 1017},
                          {0, 0, "FPS : 0.0", 0.0}}) {
        ix.fpsStats.framesInInterval = c.frames;
        ix.fpsStats.interval = c.intervalMs;
        window->showFPS();
        EXPECT_EQ(window->statusExposure->text(), c.text);
        EXPECT_DOUBLE_EQ(ix.fps, c.fps);
    }
    ix.fpsStats.frameCount = 1234567;
    window->showFrameCount();
    EXPECT_EQ(window->statusCount->text(), "Count : 1234567") << "no thousands separator";
}

// --- debug menu and File switches -------------------------------------------

TEST_F(ViewTest, DebugAndTestSwitches)
{
    MainMenu* m = mainMenu;
    QPlainTextEdit* pane = window->ui->plainTextEdit_debug;
    showWindow();
    // trigger() flips a checkable action as a user's click does, so two calls switch the pane on
    // and off again.
    m->actionDebug->trigger();
    EXPECT_TRUE(pane->isVisible());
    m->actionDebug->trigger();
    EXPECT_FALSE(pane->isVisible());
    // Both toggles write a line, including the one that hides the pane. The comparison is exact,
    // trailing spaces included, so nothing else may have written to the pane.
    EXPECT_EQ(pane->toPlainText(), "debug changed \ndebug changed ");

    m->actionTestMode->trigger();
    EXPECT_EQ(softSetting.testMode, 1);
    m->actionTestMode->trigger();
    EXPECT_EQ(softSetting.testMode, 0);

    // No camera: no pulses and no pauses, the switch is still stored.
    QElapsedTimer t;
    t.start();
    m->actionTestGuid->trigger();
    // The time limit is what shows that no guide pauses were run. It is generous enough for a slow
    // machine.
    EXPECT_LT(t.elapsed(), 1000);
    EXPECT_EQ(softSetting.testGuide, 1);

    m->actionOverscanCalibration->setEnabled(true);
    m->actionOverscanCalibration->trigger();
    EXPECT_EQ(ix.OverScanCalibrate, 1);
    m->actionOverscanCalibration->trigger();
    EXPECT_EQ(ix.OverScanCalibrate, 0);
}

// --- dialog openers ---------------------------------------------------------

TEST_F(ViewTest, MenuActionsShowTheDialogSingletons)
{
    MainMenu* m = mainMenu;
    struct Case {
        QAction* action;
        QWidget* dialog;
    };
    // The table copies the dialog pointers at this point, after SetUp has built the window, so a
    // dialog created anew later would not be noticed through these copies alone.
    const Case cases[] = {
        {m->actionShowPlanTable, planner},
        {m->actionFavorite, favorite},
        {m->actionGPSControl, gpsToolDlg},
        {m->actionPHDLink, phdLink},
        {m->actionTempControl, tempControl},
        {m->actionFilterWheelControl, cfwControl},
        {m->actionFrameCalibration, frameToolCal},
        {m->actionAbout, aboutDlg},
        {m->actionTechnicalSupport, ::technicalSupport},
        {m->actionFITHeaderEditor, fitHeader},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.dialog, nullptr);
        // A QPointer becomes null when its object is deleted. The comparison after the second
        // trigger therefore fails if the dialog was destroyed and built again.
        QPointer<QWidget> before = c.dialog;
        emit c.action->triggered();
        EXPECT_TRUE(c.dialog->isVisible()) << c.action->objectName().toStdString();
        emit c.action->triggered();
        EXPECT_EQ(before.data(), c.dialog) << "the same object, shown again";
        c.dialog->hide();
    }
}

TEST_F(ViewTest, PlanTableComesToTheFrontWhenAlreadyOpen)
{
    planner->show();
    // Another window takes the front and the keyboard.
    QWidget other;
    other.show();
    other.activateWindow();
    // The test only means something if the planner has really lost the front first, hence the
    // fatal assertion.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    emit mainMenu->actionShowPlanTable->triggered();
    EXPECT_TRUE(QTest::qWaitForWindowActive(planner));
    EXPECT_EQ(QApplication::activeWindow(), planner);
    planner->hide();
}

TEST_F(ViewTest, CapCalibrationShowsTheNoteThenTheToolOfTheStreamMode)
{
    // Each tuple holds a stream mode, the tool it should open and the one that must stay closed.
    // Single-frame mode opens the dark frame tool, live mode the capture calibration tool.
    for (auto [mode, tool, other] :
         {std::tuple {int(StreamSingle), static_cast<QWidget*>(darkFrameTool), static_cast<QWidget*>(frameToolCapCal)},
          {int(StreamLive), static_cast<QWidget*>(frameToolCapCal), static_cast<QWidget*>(darkFrameTool)}}) {
        ix.camStreamMode = mode;
        Dismisser note;
        // Armed before the action is emitted, because the note is modal and the emit does not
        // return until it has been closed. The tool appears only afterwards.
        note.arm();
        emit mainMenu->actionCapCalibration->triggered();
        EXPECT_EQ(note.seen, 1);
        EXPECT_EQ(note.boxTitle, "Note");
        EXPECT_TRUE(tool->isVisible()) << mode;
        EXPECT_FALSE(other->isVisible()) << mode;
        // Hidden again because in the next pass this dialog is the one expected to be closed.
        tool->hide();
    }
}

// --- image context menu -----------------------------------------------------

TEST_F(ViewTest, ContextMenuOnlyForAGoodFrameOfTheCurrentMode)
{
    // Opens the menu with a Dismisser armed and returns its entries. Use it only where the menu is
    // sure to open.
    auto request = [this]() {
        Dismisser d;
        d.arm();
        emit label->customContextMenuRequested(QPoint(5, 5));
        // A menu that never opened leaves the poll running; stop it here.
        return d.seen ? d.menuTexts : QStringList();
    };
    struct Case {
        const char* what;
        int workMode, frameMode, frameStatus;
        bool menu;
    };
    // The frame mode -1 matches no working mode and stands for no frame at all. In the next two
    // cases exactly one condition is broken, the mode or the status, so each is tested on its own.
    for (const Case& c : {Case {"before any frame", WorkPreview, -1, FramePending, false},
                          {"frame of another mode", WorkCapture, WorkPreview, FrameReady, false},
                          {"failed frame", WorkCapture, WorkCapture, FrameFailed, false},
                          {"good frame", WorkCapture, WorkCapture, FrameReady, true}}) {
        // Removes the menu a previous case may have left, so that a null pointer afterwards means
        // that this request created none. Resetting the pointer by hand matters, as a plain delete
        // would leave it dangling.
        delete window->imageContextMenu;
        window->imageContextMenu = nullptr;
        ix.workMode = c.workMode;
        ix.frameMode = c.frameMode;
        ix.frameStatus = c.frameStatus;
        if (!c.menu) {
            // No menu opens, so nothing must wait for one.
            emit label->customContextMenuRequested(QPoint(5, 5));
            EXPECT_EQ(window->imageContextMenu, nullptr) << c.what;
            continue;
        }
        const QStringList texts = request();
        EXPECT_EQ(texts, QStringList({"Go Focus Center", "Save FIT", "Save BMP", "Save JPG", "Save PNG", "Save TIF",
                                      "Open Last Saved Folder"}))
            << c.what;
    }

    // A second request replaces the first menu.
    QPointer<QMenu> first = window->imageContextMenu;
    ASSERT_FALSE(first.isNull());
    // The old menu has to be deleted, not just closed. The menus are children of the label, so
    // leftovers would pile up there, and the child count of 1 shows that they do not.
    request();
    EXPECT_TRUE(first.isNull());
    EXPECT_NE(window->imageContextMenu, nullptr);
    EXPECT_EQ(label->findChildren<QMenu*>().size(), 1);

    // "Go Focus Center" clicks the focus head.
    QSignalSpy clicked(p->head_focus, &QPushButton::clicked);
    // The menu object outlives its closing, so its first entry can still be triggered without
    // opening it again.
    window->imageContextMenu->actions().first()->trigger();
    EXPECT_EQ(clicked.count(), 1);
}

// --- screen-view and histogram sections -------------------------------------

TEST_F(ViewTest, RegionEditsAreHeldToTheFullFrameAtTheBinning)
{
    ix.minWidth = 640;
    ix.minHeight = 480;
    ix.binx = ix.biny = 1;
    struct Case {
        QLineEdit* edit;
        // A pointer to member lets one loop check different fields of the region against different
        // edits.
        uint32_t Area::*field;
        uint32_t bin;
        const char* text;
        const char* shown;
        uint32_t stored;
    };
    // The limit is the full frame divided by the binning: 640 / 2 = 320, 480 / 2 = 240 and 480 / 3
    // = 160. A start is held to the same limit as a size, and the limit itself is accepted, as 480
    // in the fourth case shows.
    const Case cases[] = {
        {p->lineEdit_startx_screenView, &Area::startx, 1, "900", "640", 640},
        {p->lineEdit_startx_screenView, &Area::startx, 1, "320", "320", 320},
        {p->lineEdit_sizex_screenView, &Area::sizex, 2, "500", "320", 320},
        {p->lineEdit_starty_screenView, &Area::starty, 1, "480", "480", 480},
        {p->lineEdit_sizey_screenView, &Area::sizey, 2, "481", "240", 240},
        {p->lineEdit_sizey_screenView, &Area::sizey, 3, "200", "160", 160},
    };
    for (const Case& c : cases) {
        ix.binx = ix.biny = c.bin;
        // Setting the text triggers the edit's handler, which writes the cut value back into the
        // edit and into the region.
        c.edit->setText(c.text);
        EXPECT_EQ(c.edit->text(), c.shown) << c.text;
        EXPECT_EQ(ix.roi.*c.field, c.stored) << c.text;
    }
    // An empty text changes nothing.
    p->lineEdit_sizey_screenView->setText("");
    EXPECT_EQ(ix.roi.sizey, 160u);
    EXPECT_EQ(regionFieldLimit(640, 0), 640u) << "no camera yet: binning 0 counts as 1";
}

TEST_F(ViewTest, StretchMarkersFollowTheSlidersAndKeepBlackBelowWhite)
{
    // The picture 256 pixels wide at x 5 (the panel's own is 249 wide).
    p->img_hist->setFixedWidth(256);
    // A marker stands at picture x + value x width / 65536, so 32768 gives 5 + 128 = 133. The
    // width of the label is fixed as well, since its position also depends on it: it sits about
    // half its 20 pixels to the left of the marker.
    p->img_hist->move(5, p->img_hist->y());
    p->label_W->resize(20, p->label_W->height());
    p->hSlider_wPos->setValue(32768);
    EXPECT_EQ(p->lineW->x(), 133);
    EXPECT_EQ(p->label_W->x(), 124);
    p->hSlider_bPos->setValue(16384);
    EXPECT_EQ(p->lineB->x(), 5 + 64);

    // The slider moved last keeps its value and pushes the other one out of the way: white at 100
    // sends black from 200 to 99, and later black at 500 sends white from 400 to 501. The pushed
    // marker moves along, here to 5 + 0, as 99 x 256 / 65536 rounds down to 0.
    p->hSlider_bPos->setValue(200);
    p->hSlider_wPos->setValue(100);
    EXPECT_EQ(p->hSlider_bPos->value(), 99);
    EXPECT_EQ(p->lineB->x(), 5 + 99 * 256 / 65536);
    p->hSlider_wPos->setValue(400);
    p->hSlider_bPos->setValue(500);
    EXPECT_EQ(p->hSlider_wPos->value(), 501);
    // Equal values stay as they are.
    p->hSlider_bPos->setValue(501);
    EXPECT_EQ(p->hSlider_wPos->value(), 501);
}

TEST_F(ViewTest, CoarseFineTextsFollowTheStepAlsoAfterARetranslation)
{
    p->pBtn_coarse->click();
    EXPECT_EQ(ix.stretchStep, 16);
    // Re-translation would put the form's own texts back, so they must be set again from the step
    // in force. Step 16 goes with single arrows and the offer "Fine", step 256 with double arrows
    // and "Coarse".
    mgrMenu->resetUI();
    EXPECT_EQ(p->pBtn_coarse->text(), "Fine");
    for (QPushButton* b : {p->pBtn_stretchMinusB, p->pBtn_stretchMinusW})
        EXPECT_EQ(b->text(), "<");
    for (QPushButton* b : {p->pBtn_stretchPlusB, p->pBtn_stretchPlusW})
        EXPECT_EQ(b->text(), ">");
    p->pBtn_coarse->click();
    EXPECT_EQ(ix.stretchStep, 256);
    EXPECT_EQ(p->pBtn_coarse->text(), "Coarse");
    EXPECT_EQ(p->pBtn_stretchMinusB->text(), "<<");
    EXPECT_EQ(p->pBtn_stretchPlusW->text(), ">>");
}

TEST_F(ViewTest, ChoosingAnAutoStretchModeRunsItOnce)
{
    bufferFrame(synth::toLittleEndian(std::vector<uint16_t>(64 * 48, 3000)), 64, 48, WorkCapture);
    // Mode and slider positions start away from the expected result, so neither the stored mode
    // nor the range 0 to 65535 can be a leftover.
    ix.AutoStretchMode = 0;
    p->hSlider_bPos->setValue(1000);
    p->hSlider_wPos->setValue(2000);
    QSignalSpy autoClicked(p->pBtn_auto_histogram, &QPushButton::clicked);
    // Choosing an entry has to click the auto button exactly once. The result lands in the capture
    // pair because the window is in capture mode, and it is the full range although every pixel is
    // 3000.
    p->cBox_autoStretchList->setCurrentIndex(4);  // "Max Range"
    EXPECT_EQ(ix.AutoStretchMode, 4);
    EXPECT_EQ(autoClicked.count(), 1);
    EXPECT_EQ(window->captureBPos, 0);
    EXPECT_EQ(window->captureWPos, 65535);
}
