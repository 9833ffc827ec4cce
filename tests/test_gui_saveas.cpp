// The save-as routes of the main window on a buffered single frame: each
// format read back by PIL (and the FITS files by astropy) with its size, depth
// and pixel values; names without a suffix, name clashes, no frame, a folder
// the FITS library cannot use, an encoder that fails; "Open Saved Folder"
// through the desktop services (a URL handler of the test, no file browser).
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

#include "app/appPaths.h"
#include "planner/frameToolCapCal.h"
#include "ui_managementMenu.h"
#include "window/managementMenu.h"
#include "window/mainMenu.h"
#include "window/tarvo.h"

namespace {

// Answers every message box with OK and returns "title: text" of each.
QStringList answerBoxes(const std::function<void()>& trigger)
{
    QStringList seen;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            seen << box->windowTitle() + ": " + box->text();
            box->done(QMessageBox::Ok);
        }
    });
    poll.start();
    trigger();
    poll.stop();
    return seen;
}

// Receives the URLs the window hands to the desktop services.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

// One line per file from PIL (or astropy for FITS): mode, width, height and
// the listed pixels.
QString describe(const QString& file, const QString& pixels)
{
    const QString script = QStringLiteral(R"(
import sys
path, pixels = sys.argv[1], [tuple(map(int, p.split(','))) for p in sys.argv[2].split(';')]
if path.endswith('.fit'):
    from astropy.io import fits
    data = fits.getdata(path)
    print('FITS', data.dtype.name, data.shape[1], data.shape[0], ' '.join(str(int(data[y, x])) for x, y in pixels))
else:
    from PIL import Image
    im = Image.open(path)
    print(im.mode, im.size[0], im.size[1], ' '.join(str(im.getpixel(p)) for p in pixels))
)");
    QProcess p;
    p.start(QStringLiteral(TARVO_PYTHON), {QStringLiteral("-c"), script, file, pixels});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
}

class SaveAs : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(appDir.isValid());
        ASSERT_TRUE(out.isValid());
        setApplicationFolderForTests(appDir.path());
        window = std::make_unique<TARVO>();
        window->saveFileDialog = [this](const QString& caption, const QString& folder, const QString& filter) {
            asked << caption + "|" + filter;
            startFolder = folder;
            return answer;
        };
        QDesktopServices::setUrlHandler("file", &catcher, "open");
        // Shown as after a single-frame connect (a hidden action reads as disabled).
        for (QAction* a : {mainMenu->actionOpenSavedFolder, mainMenu->actionSaveFIT, mainMenu->actionSaveBMP,
                           mainMenu->actionSaveJPG, mainMenu->actionSavePNG, mainMenu->actionSaveTIF})
            a->setVisible(true);
    }
    void TearDown() override
    {
        QDesktopServices::unsetUrlHandler("file");
        window.reset();
        setApplicationFolderForTests(QString());
    }

    // A 4 x 3 16-bit frame of the mode, as a download thread leaves it;
    // sample i is 18 * 256 + 52 + i.
    void bufferFrame(int32_t mode)
    {
        const uint32_t w = 4, h = 3;
        ASSERT_TRUE(ix.saveBuffer.allocate(w * h * 2));
        for (uint32_t i = 0; i < w * h; ++i) {
            const unsigned v = 18 * 256 + 52 + i;
            ix.saveBuffer.get()[2 * i] = uint8_t(v);
            ix.saveBuffer.get()[2 * i + 1] = uint8_t(v >> 8);
        }
        ix.imageX = ix.saveImageX = w;
        ix.imageY = ix.saveImageY = h;
        ix.saveImageBpp = 16;
        ix.saveImageChannels = 1;
        ix.workMode = ix.frameMode = mode;
        ix.frameStatus = FrameReady;
        ix.IgnoreOverScanArea = 0;
    }

    QTemporaryDir appDir, out;
    std::unique_ptr<TARVO> window;
    UrlCatcher catcher;
    QString answer;
    QStringList asked;
    QString startFolder;
};

TEST_F(SaveAs, EachRouteWritesTheFrameInItsFormat)
{
    struct Case {
        QAction* MainMenu::*action;
        int32_t mode;
        const char* name;
        const char* filter;
        QString expected;  // mode, size and the pixels (0,0) and (3,2)
    } cases[] = {
        // 8-bit formats keep the high byte: 18 * 256 + 52 gives 18.
        {&MainMenu::actionSaveBMP, WorkPreview, "f.bmp", "Image Files(*.bmp)", "L 4 3 18 18"},
        {&MainMenu::actionSavePNG, WorkCapture, "f.png", "Image Files(*.png)", "L 4 3 18 18"},
        {&MainMenu::actionSaveJPG, WorkFocus, "f.jpg", "Image Files(*.jpg)", "L 4 3 18 18"},
        // The TIF keeps all 16 bits.
        {&MainMenu::actionSaveTIF, WorkCapture, "f.tif", "Image Files(*.tif)", "I;16 4 3 4660 4671"},
        {&MainMenu::actionSaveFIT, WorkPreview, "p.fit", "Image Files(*.fit)", "FITS uint16 4 3 4660 4671"},
        {&MainMenu::actionSaveFIT, WorkCapture, "c.fit", "Image Files(*.fit)", "FITS uint16 4 3 4660 4671"},
    };
    for (const Case& c : cases) {
        bufferFrame(c.mode);
        asked.clear();
        answer = out.filePath(c.name);
        mainMenu->actionOpenSavedFolder->setEnabled(false);
        EXPECT_TRUE(answerBoxes([&] { (mainMenu->*c.action)->trigger(); }).isEmpty()) << c.name;
        EXPECT_EQ(asked, QStringList({QString("Save|") + c.filter})) << c.name;
        EXPECT_EQ(startFolder, QDir::homePath() + "/Desktop/TARVO Captures/Images");
        EXPECT_EQ(describe(answer, "0,0;3,2"), c.expected) << c.name;
        EXPECT_EQ(window->lastSavePath, out.path());
        EXPECT_TRUE(mainMenu->actionOpenSavedFolder->isEnabled());
        EXPECT_TRUE(window->statusEvents->text().contains(c.name)) << window->statusEvents->text().toStdString();
    }
    EXPECT_TRUE(QDir(out.path()).entryList({"*.KVZ"}, QDir::Files).isEmpty()) << "no probe file left behind";
}

TEST_F(SaveAs, NamesGetTheirSuffixAndClashesKeepBothFiles)
{
    bufferFrame(WorkCapture);
    answer = out.filePath("m31");
    mainMenu->actionSavePNG->trigger();
    mainMenu->actionSavePNG->trigger();
    answer = out.filePath("m31.FITS");
    mainMenu->actionSaveFIT->trigger();
    mainMenu->actionSaveFIT->trigger();
    answer = out.filePath("m31");
    mainMenu->actionSaveTIF->trigger();
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files, QDir::Name),
              QStringList({"m31-1.png", "m31-2.FITS", "m31.FITS", "m31.png", "m31.tif"}));
    EXPECT_EQ(describe(out.filePath("m31-1.png"), "1,0"), "L 4 3 18");
}

TEST_F(SaveAs, WithoutAGoodFrameNothingIsAskedOrWritten)
{
    answer = out.filePath("x.fit");
    struct Case {
        const char* what;
        std::function<void()> state;
        QAction* MainMenu::*action;
    } cases[] = {
        {"download still running", [] { ix.frameStatus = FramePending; }, &MainMenu::actionSaveBMP},
        {"failed frame", [] { ix.frameStatus = FrameFailed; }, &MainMenu::actionSaveFIT},
        {"live mode", [] { ix.workMode = WorkNone; }, &MainMenu::actionSaveJPG},
        // Capture mode right after a preview: the buffered frame is the preview's.
        {"frame of another mode", [] { ix.workMode = WorkCapture; }, &MainMenu::actionSaveFIT},
    };
    for (const Case& c : cases) {
        bufferFrame(WorkPreview);
        c.state();
        asked.clear();
        EXPECT_EQ(answerBoxes([&] { (mainMenu->*c.action)->trigger(); }), QStringList({"Warning: no frame to save"}))
            << c.what;
        EXPECT_TRUE(asked.isEmpty()) << c.what;
    }
    EXPECT_TRUE(QDir(out.path()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(window->lastSavePath.isEmpty());
}

TEST_F(SaveAs, FailuresAreShownNeverReportedAsSaved)
{
    bufferFrame(WorkCapture);
    // Cancelled: nothing at all.
    answer.clear();
    EXPECT_TRUE(answerBoxes([&] { mainMenu->actionSaveJPG->trigger(); }).isEmpty());
    EXPECT_TRUE(window->lastSavePath.isEmpty());
    // A folder the FITS library cannot create a file in refuses before the real file.
    answer = out.filePath("missing/x.fit");
    EXPECT_EQ(answerBoxes([&] { mainMenu->actionSaveFIT->trigger(); }),
              QStringList({"Warning: The selection folder's name has problem and can not be saved there. Please "
                           "change another folder!"}));
    // The encoder's failure is shown, not "Saved".
    window->statusEvents->clear();
    answer = out.filePath("missing/x.png");
    const QStringList boxes = answerBoxes([&] { mainMenu->actionSavePNG->trigger(); });
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith("Warning: The image was not saved")) << boxes[0].toStdString();
    EXPECT_FALSE(window->statusEvents->text().startsWith("Saved"));
    EXPECT_FALSE(QDir(out.filePath("missing")).exists());
}

TEST_F(SaveAs, ProbeRemovesAnOldProbeAndLeavesNone)
{
    const QString frame = out.filePath("frame.fit");
    QFile old(frame + ".KVZ");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("stale");
    old.close();
    EXPECT_TRUE(window->probeFolderWritable(frame));
    EXPECT_FALSE(QFile::exists(frame + ".KVZ"));
    EXPECT_FALSE(QFile::exists(frame));
    EXPECT_FALSE(window->probeFolderWritable(out.filePath("no/such/frame.fit")));
}

TEST_F(SaveAs, OpenSavedFolderOpensTheLastFolderInTheFileBrowser)
{
    EXPECT_EQ(answerBoxes([&] { mainMenu->actionOpenSavedFolder->trigger(); }),
              QStringList({"Warning: Has no images or videos be saved!"}));
    EXPECT_TRUE(catcher.urls.isEmpty());
    bufferFrame(WorkCapture);
    answer = out.filePath("a.bmp");
    mainMenu->actionSaveBMP->trigger();
    mainMenu->actionOpenSavedFolder->trigger();
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0], QUrl::fromLocalFile(out.path()));
}

// Live calibration averaging, fed with fixture frames as the live thread hands
// them over: the mean of N frames, truncated, in the kind's folder, a FITS
// file that fitsverify passes.
TEST_F(SaveAs, CalibrationAverageOfFixtureFramesIsTheirTruncatedMean)
{
    struct Case {
        int kind;
        const char* folder;
        uint32_t bpp, channels;
        std::vector<std::vector<unsigned>> frames;  // samples of a 2 x 1 frame
        QString expected;                           // astropy: dtype, then every sample
    } cases[] = {
        {FrameToolCapCal::CalDark, "Dark", 16, 1, {{255, 65535}, {257, 65535}}, "uint16 256 65535"},
        {FrameToolCapCal::CalFlat, "Flat", 8, 1, {{10, 0}, {11, 1}, {11, 1}}, "uint8 10 0"},
        // Colour: B, G, R per pixel in memory; the file holds the planes R, G, B.
        {FrameToolCapCal::CalBias, "Bias", 16, 3, {{1, 2, 3, 4, 5, 6}}, "uint16 3 6 2 5 1 4"},
    };
    mgrMenu->ui->comBoxLiveBits->addItem("RAW16");
    mgrMenu->ui->comBoxLiveBits->setCurrentText("RAW16");
    for (const Case& c : cases) {
        const size_t samples = c.frames[0].size();
        ASSERT_TRUE(ix.saveBuffer.allocate(samples * 2));
        ASSERT_TRUE(ix.calSumBuffer.allocate(samples));
        ix.calSumBuffer.zero();
        ix.saveImageX = 2;
        ix.saveImageY = 1;
        ix.saveImageBpp = c.bpp;
        ix.saveImageChannels = c.channels;
        frameToolCapCal->calKind = c.kind;
        ix.calFramesWanted = int(c.frames.size());
        ix.calFramesDone = 0;
        for (const auto& f : c.frames) {
            for (size_t i = 0; i < samples; ++i) {
                if (c.bpp == 16) {
                    ix.saveBuffer.get()[2 * i] = uint8_t(f[i]);
                    ix.saveBuffer.get()[2 * i + 1] = uint8_t(f[i] >> 8);
                } else {
                    ix.saveBuffer.get()[i] = uint8_t(f[i]);
                }
            }
            ix.saveRequest = 0;  // handed over, as the live thread does with each frame
            window->saveCal2Image();
            EXPECT_EQ(ix.saveRequest.load(), 1) << "the next frame is asked for";
        }
        ix.saveRequest = 0;
        window->saveCal2Image();  // the delivery after the N-th ends the series
        EXPECT_EQ(ix.saveRequest.load(), 0);
        EXPECT_EQ(ix.calFramesWanted, 0);
        const QString folder = QDir::homePath() + "/Desktop/TARVO Captures/" + c.folder;
        EXPECT_EQ(frameToolCapCal->saveFolder, folder);
        const QStringList files = QDir(folder).entryList({"*.fit"}, QDir::Files);
        ASSERT_EQ(files.size(), 1) << c.folder;
        EXPECT_TRUE(files[0].endsWith(QString("_Repeat%1.fit").arg(c.frames.size()))) << files[0].toStdString();
        const QString file = folder + "/" + files[0];
        QProcess p;
        p.start(TARVO_PYTHON, {"-c",
                               "import sys; from astropy.io import fits; d = fits.getdata(sys.argv[1]); "
                               "print(d.dtype.name, ' '.join(str(int(v)) for v in d.flatten()))",
                               file});
        p.waitForFinished(20000);
        EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), c.expected) << c.folder;
        QProcess v;
        v.start("fitsverify", {"-q", file});
        v.waitForFinished(20000);
        EXPECT_TRUE(QString::fromLocal8Bit(v.readAllStandardOutput()).contains("OK")) << file.toStdString();
    }
}

}  // namespace

#include "test_gui_saveas.moc"
