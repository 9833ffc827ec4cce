// What the live save consumers write: calibration sums and their average, the
// snapshot encoders read back with OpenCV, the file names and name clashes.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <opencv2/imgcodecs.hpp>

#include <cmath>
#include <vector>

#include "image/liveSave.h"

namespace {

// Turns sample values into frame bytes, low byte first: 0x0102 becomes 02 01. Bits above the lower
// 16 are lost.
std::vector<uint8_t> le16(std::initializer_list<unsigned> samples)
{
    std::vector<uint8_t> b;
    for (unsigned s : samples) {
        b.push_back(uint8_t(s));
        b.push_back(uint8_t(s >> 8));
    }
    return b;
}

// The mean must be taken over samples, not bytes: 255 and 257 are FF 00 and 01 01, and averaging
// those bytes would give 128 instead of 256. For 8 bits, (10 + 11 + 11) / 3 = 10.67 becomes 10.
TEST(CalibrationAverage, MeanOfTheFramesTruncatedAtTheFramesDepth)
{
    struct Case {
        const char* what;
        uint32_t bpp;
        std::vector<std::vector<uint8_t>> frames;
        std::vector<uint8_t> expected;
    } cases[] = {
        {"16-bit 255 and 257 give 256", 16, {le16({255, 65535}), le16({257, 65535})}, le16({256, 65535})},
        {"one frame gives itself", 16, {le16({1234, 7})}, le16({1234, 7})},
        {"8-bit truncated toward zero", 8, {{10, 0}, {11, 1}, {11, 1}}, {10, 0}},
    };
    for (const Case& c : cases) {
        const size_t samples = c.frames[0].size() / (c.bpp / 8);
        // accumulate adds to what is already there, so the sums must start at zero for each case.
        std::vector<uint32_t> sums(samples, 0);
        for (const auto& f : c.frames)
            livesave::accumulate(sums.data(), f.data(), samples, c.bpp);
        std::vector<uint8_t> mean(c.frames[0].size());
        livesave::average(sums.data(), samples, c.bpp, uint32_t(c.frames.size()), mean.data());
        EXPECT_EQ(mean, c.expected) << c.what;
    }
}

// The sum reaches 10000 * 65535 = 655350000, well inside the 32-bit range. Full-scale 16-bit
// frames fit up to a count of 65537; one more would wrap.
TEST(CalibrationAverage, TenThousandFullFramesDoNotOverflow)
{
    std::vector<uint32_t> sums(1, 0);
    const std::vector<uint8_t> frame = le16({65535});
    for (int i = 0; i < 10000; ++i)
        livesave::accumulate(sums.data(), frame.data(), 1, 16);
    std::vector<uint8_t> mean(2);
    livesave::average(sums.data(), 1, 16, 10000, mean.data());
    EXPECT_EQ(mean, le16({65535}));
}

TEST(Snapshot, EachFormatKeepsItsDepthAndValues)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const uint32_t w = 3, h = 2;
    // High and low bytes differ in most samples, so swapped bytes or a wrong choice of byte shows:
    // 0x00FF must become 0 in an 8-bit file and 0xFF00 must become 255.
    std::vector<unsigned> values = {0x0102, 0x1234, 0xFF00, 0x8000, 0x00FF, 0x7F7F};
    std::vector<uint8_t> mono16;
    for (unsigned v : values) {
        mono16.push_back(uint8_t(v));
        mono16.push_back(uint8_t(v >> 8));
    }
    struct Case {
        const char* format;
        const char* suffix;
        int depth;
        bool exact;  // lossless
    } cases[] = {{"TIFF", "tiff", CV_16U, true},
                 {"PNG", "png", CV_8U, true},
                 {"BMP", "bmp", CV_8U, true},
                 {"JPG", "jpg", CV_8U, false}};
    for (const Case& c : cases) {
        const QString path = dir.filePath(QStringLiteral("snap.%1").arg(c.suffix));
        QString error;
        ASSERT_TRUE(livesave::writeSnapshot(path, c.format, mono16.data(), w, h, 16, 1, &error))
            << c.format << " " << error.toStdString();
        // IMREAD_UNCHANGED matters here: the default mode converts to 8-bit colour and would hide
        // the depth that the file really has.
        const cv::Mat back = cv::imread(QFile::encodeName(path).toStdString(), cv::IMREAD_UNCHANGED);
        ASSERT_FALSE(back.empty()) << c.format;
        EXPECT_EQ(back.cols, int(w));
        EXPECT_EQ(back.rows, int(h));
        EXPECT_EQ(back.depth(), c.depth) << c.format;
        // JPEG changes sample values, so only its size and depth can be compared.
        if (!c.exact)
            continue;
        for (size_t i = 0; i < values.size(); ++i) {
            const int y = int(i / w), x = int(i % w);
            // An 8-bit file may come back with one channel or with three. In the second case the
            // first channel is enough, since a grey pixel has the same value in each.
            const unsigned got = c.depth == CV_16U      ? back.at<uint16_t>(y, x)
                                 : back.channels() == 1 ? back.at<uint8_t>(y, x)
                                                        : back.at<cv::Vec3b>(y, x)[0];
            EXPECT_EQ(got, c.depth == CV_16U ? values[i] : values[i] >> 8) << c.format << " sample " << i;
        }
    }
}

// Three refusals: a format that is not supported, a folder that does not exist and a width of
// zero. The 12 bytes match 2 x 2 pixels of three channels, so the frame itself gives no reason to
// fail.
TEST(Snapshot, RefusalsAreReportedNotSaved)
{
    QTemporaryDir dir;
    const std::vector<uint8_t> frame(12, 9);
    QString error;
    EXPECT_FALSE(livesave::writeSnapshot(dir.filePath("a.gif"), "GIF", frame.data(), 2, 2, 8, 3, &error));
    EXPECT_FALSE(error.isEmpty());
    // Cleared so that the next check cannot pass on the message left by the GIF case.
    error.clear();
    EXPECT_FALSE(
        livesave::writeSnapshot(dir.filePath("no/such/folder/a.png"), "PNG", frame.data(), 2, 2, 8, 3, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(livesave::writeSnapshot(dir.filePath("b.png"), "PNG", frame.data(), 0, 2, 8, 3, &error));
}

TEST(SaveNames, NamesAndClashes)
{
    const QDateTime when(QDate(2026, 3, 4), QTime(21, 5, 9));
    EXPECT_EQ(livesave::snapshotName("ABC", when, "TIFF"), "ABC-20260304210509.tiff");
    // Exposure comes in microseconds and is written in milliseconds, 10000 as 10ms. The
    // temperature is cut toward zero, so -10.7 gives -10C where rounding down would give -11C.
    EXPECT_EQ(livesave::calibrationName("ABC", "RAW16", 1920, 1080, 10000, 30, 10, -10.7, 20),
              "ABC_RAW16_1920x1080_Exp10ms_Gain30_Offset10_Temp-10C_Repeat20.fit");
    EXPECT_EQ(livesave::calibrationName("ABC", "RAW8", 8, 4, 2000000, 1.5, 0, 0.9, 1),
              "ABC_RAW8_8x4_Exp2000ms_Gain1.5_Offset0_Temp0C_Repeat1.fit");
    // A sensor without a reading, and a model that would name a folder.
    EXPECT_EQ(livesave::calibrationName("A/B", "RAW8", 8, 4, 1000, 0, 0, std::nan(""), 2),
              "A_B_RAW8_8x4_Exp1ms_Gain0_Offset0_Temp0C_Repeat2.fit");
    // Both kinds of slash become underscores, so the name cannot lead into another folder. The
    // dots stay, as they are harmless within a file name.
    EXPECT_EQ(livesave::snapshotName("..\\x/y", when, "PNG"), ".._x_y-20260304210509.png");

    QTemporaryDir dir;
    const QString first = dir.filePath("ABC-1.jpg");
    EXPECT_EQ(livesave::freeName(first), first);
    // Opening for writing creates an empty file, and the temporary QFile closes it at the end of
    // the statement. That is enough for the name to count as taken.
    QFile(first).open(QIODevice::WriteOnly);
    EXPECT_EQ(livesave::freeName(first), dir.filePath("ABC-1-1.jpg"));
    QFile(dir.filePath("ABC-1-1.jpg")).open(QIODevice::WriteOnly);
    // The number is counted up on the name that was asked for, so a second clash gives ABC-1-2 and
    // not ABC-1-1-1.
    EXPECT_EQ(livesave::freeName(first), dir.filePath("ABC-1-2.jpg"));
}

// The suffix check ignores case and accepts the long spellings jpeg, fits and tiff. Anything else
// after the last dot is treated as part of the name and kept, so m31.png saved as JPG becomes
// m31.png.jpg and v1.2 keeps its 2.
TEST(SaveNames, ANameWithoutItsFormatsSuffixGetsOne)
{
    const struct {
        const char* path;
        const char* format;
        const char* expected;
    } cases[] = {
        {"/d/m31", "JPG", "/d/m31.jpg"},         {"/d/m31.JPEG", "JPG", "/d/m31.JPEG"},
        {"/d/m31.png", "JPG", "/d/m31.png.jpg"}, {"/d/m31.fits", "FIT", "/d/m31.fits"},
        {"/d/m31.", "FIT", "/d/m31..fit"},       {"/d/v1.2", "TIF", "/d/v1.2.tif"},
        {"/d/a.tiff", "TIF", "/d/a.tiff"},       {"/d/a", "BMP", "/d/a.bmp"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(livesave::withFormatSuffix(c.path, c.format), c.expected) << c.path << " " << c.format;
}

TEST(Snapshot, EightBitImageIsTheHighByteOrTheFrameItself)
{
    const std::vector<uint8_t> colour16 = le16({0x0102, 0x1234, 0xFF00, 0x8000, 0x00FF, 0x7F7F});
    cv::Mat scratch;
    const cv::Mat high = livesave::eightBitImage(colour16.data(), 2, 1, 16, 3, scratch);
    ASSERT_EQ(high.type(), CV_8UC3);
    // Two pixels of three channels in a single row are six consecutive bytes. The order of the
    // channels is unchanged; only the low bytes are gone.
    EXPECT_EQ(std::vector<uint8_t>(high.data, high.data + 6),
              std::vector<uint8_t>({0x01, 0x12, 0xFF, 0x80, 0x00, 0x7F}));
    const std::vector<uint8_t> mono8 = {1, 2, 3, 4};
    const cv::Mat same = livesave::eightBitImage(mono8.data(), 2, 2, 8, 1, scratch);
    // The returned image points into the caller's frame, so it is valid only as long as that frame
    // lives and is not rewritten.
    EXPECT_EQ(same.data, mono8.data()) << "8-bit frames are not copied";
    EXPECT_EQ(same.type(), CV_8UC1);
}

TEST(SaveNames, CaptureFoldersLandOnTheDesktop)
{
    const QString images = livesave::captureFolder("Images");
    ASSERT_FALSE(images.isEmpty());
    // The folder must already exist when the call returns, so a caller can write into it without
    // creating it first.
    EXPECT_TRUE(QDir(images).exists());
    EXPECT_TRUE(images.endsWith("/TARVO Captures/Images"));
    EXPECT_TRUE(images.startsWith(QDir::homePath())) << "the test's own HOME";
}

}  // namespace
