// The image view's arithmetic (mouse position to frame pixel, focus box
// limits) and the drawing services shared by the renderers: the chart
// background, wrapping a Mat as a QImage and the false-colour palettes.
#include <gtest/gtest.h>

#include <QImage>

#include <opencv2/core.hpp>

#include <memory>
#include <optional>

#include "image/viewGeometry.h"
#include "window/tarvo.h"

namespace {

struct Pt {
    int64_t x, y;
};

}  // namespace

TEST(ViewGeometry, RoundsHalvesUpward)
{
    struct Case {
        double in;
        int out;
    };
    for (const Case c : {Case {2.5, 3}, {2.49, 2}, {-2.5, -2}, {-2.51, -3}, {0.0, 0}, {119.5, 120}})
        EXPECT_EQ(view::roundHalfUp(c.in), c.out) << c.in;
}

TEST(ViewGeometry, LabelPositionToFramePixel)
{
    struct Case {
        const char* what;
        int lx, ly;
        view::LabelPicture shown;  // label size, picture size, first frame column
        uint32_t frameW, frameH;
        std::optional<Pt> want;
    };
    const Case cases[] = {
        {"label twice the frame", 101, 51, {640, 480, 320, 240, 0}, 320, 240, Pt {50, 25}},
        {"label smaller than the frame", 100, 100, {400, 300, 4144, 4128, 0}, 4144, 4128, Pt {1036, 1376}},
        {"last label pixel is the last frame pixel", 639, 479, {640, 480, 320, 240, 0}, 320, 240, Pt {319, 239}},
        {"on the label's right edge", 640, 10, {640, 480, 320, 240, 0}, 320, 240, std::nullopt},
        {"a 0.25x label of a 3000 x 2000 frame", 75, 50, {750, 500, 3000, 2000, 0}, 3000, 2000, Pt {300, 200}},
        {"a label at 2x, half a pixel past the end", 599, 399, {600, 400, 300, 200, 0}, 300, 200, Pt {299, 199}},
        // 1.5 x 1001 truncated to a 1501-pixel label: the label decides.
        {"1.5x of an odd width", 1500, 5, {1501, 300, 1001, 200, 0}, 1001, 200, Pt {1000, 3}},
        // The focus label shows an 800 x 200 window of a 3000-wide strip from
        // column 1100 at its own size: one label pixel is one strip pixel.
        {"focus window", 10, 20, {800, 200, 800, 200, 1100}, 3000, 200, Pt {1110, 20}},
        {"focus window, last column", 799, 199, {800, 200, 800, 200, 2200}, 3000, 200, Pt {2999, 199}},
        {"focus window shown at half size", 100, 50, {400, 100, 800, 200, 1100}, 3000, 200, Pt {1300, 100}},
        {"focus window past the strip", 50, 5, {800, 200, 800, 200, 2200}, 2240, 200, std::nullopt},
        // Positions left of or above the label (between the viewport's edge and
        // a centred label) wrapped to huge unsigned values before.
        {"left of the label", -1, 10, {640, 480, 320, 240, 0}, 320, 240, std::nullopt},
        {"above the label", 10, -1, {320, 240, 320, 240, 0}, 320, 240, std::nullopt},
        {"no frame yet", 5, 5, {320, 240, 0, 0, 0}, 0, 0, std::nullopt},
        {"empty label", 5, 5, {0, 0, 320, 240, 0}, 320, 240, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto got = view::labelToFrame(c.lx, c.ly, c.shown, c.frameW, c.frameH);
        ASSERT_EQ(got.has_value(), c.want.has_value()) << c.what;
        if (got) {
            EXPECT_EQ(got->x, c.want->x) << c.what;
            EXPECT_EQ(got->y, c.want->y) << c.what;
        }
    }
}

TEST(ViewGeometry, FocusBoxStaysInsideTheFrame)
{
    struct Case {
        const char* what;
        int64_t x, y;
        uint32_t w, h;
        Pt want;
    };
    const Case cases[] = {
        {"near the top-left corner", 10, 10, 1920, 1080, {100, 50}},
        {"inside", 700, 300, 1920, 1080, {700, 300}},
        {"past the bottom-right corner", 5000, 5000, 1920, 1080, {1820, 1030}},
        {"negative press", -30, -30, 1920, 1080, {100, 50}},
        // Narrower than the box: the upper bound wins.
        {"150 wide", 10, 10, 150, 1080, {50, 50}},
        {"80 high", 10, 70, 1920, 80, {100, 30}},
        // Under half a box: the bound would lie left of the frame.
        {"60 wide", 40, 10, 60, 1080, {0, 50}},
        {"1 by 1", 0, 0, 1, 1, {0, 0}},
    };
    for (const Case& c : cases) {
        const view::FramePoint got = view::focusBoxCentre(c.x, c.y, c.w, c.h);
        EXPECT_EQ(got.x, c.want.x) << c.what;
        EXPECT_EQ(got.y, c.want.y) << c.what;
        EXPECT_GE(got.x, 0) << c.what;
        EXPECT_LT(got.x, int64_t(c.w)) << c.what;
        EXPECT_LT(got.y, int64_t(c.h)) << c.what;
    }
}

// --- chart background -------------------------------------------------------

namespace {

constexpr QRgb kGridLine = 0xFF404040;  // rgb(64, 64, 64)
constexpr QRgb kFill = 0xFF0A0A0A;      // rgb(10, 10, 10)
constexpr QRgb kBorder = 0xFF808080;    // rgb(128, 128, 128)

QImage blackImage(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::black);
    return img;
}

}  // namespace

TEST(ChartGrid, LinesAtQuartersAndSixths)
{
    struct Case {
        int w, h;
        std::vector<int> rows, columns;
    };
    const Case cases[] = {
        {249, 141, {0, 35, 70, 105, 140}, {0, 41, 82, 123, 164, 205, 246}},
        {249, 249, {0, 62, 124, 186, 248}, {0, 41, 82, 123, 164, 205, 246}},
    };
    for (const Case& c : cases) {
        QImage img = blackImage(c.w, c.h);
        drawChartGrid(img);
        ASSERT_EQ(img.size(), QSize(c.w, c.h));
        // Rows: sampled at a column that is no grid line and clear of the
        // border, which covers two pixels inside each edge (rows 0 and 1, and
        // h - 3 and h - 2 at the bottom, the last row being a grid line).
        const int freeX = 20;
        for (int y = 2; y < c.h - 3; ++y) {
            const bool line = std::find(c.rows.begin(), c.rows.end(), y) != c.rows.end();
            EXPECT_EQ(img.pixel(freeX, y), line ? kGridLine : kFill) << c.w << "x" << c.h << " row " << y;
        }
        const int freeY = 20;
        for (int x = 2; x < c.w - 3; ++x) {
            const bool line = std::find(c.columns.begin(), c.columns.end(), x) != c.columns.end();
            EXPECT_EQ(img.pixel(x, freeY), line ? kGridLine : kFill) << c.w << "x" << c.h << " column " << x;
        }
        // The grid lines at 0 lie over the 4-pixel border; its inner half shows.
        EXPECT_EQ(img.pixel(freeX, 0), kGridLine);
        EXPECT_EQ(img.pixel(freeX, 1), kBorder);
        EXPECT_EQ(img.pixel(c.w - 2, freeY), kBorder);
        EXPECT_EQ(img.pixel(freeX, c.h - 1), c.rows.back() == c.h - 1 ? kGridLine : kBorder);
    }
}

TEST(ChartGrid, TinyImagesDrawOnlyTheLinesAtZero)
{
    // A step of 0 would otherwise never leave the loop.
    QImage img = blackImage(5, 3);
    drawChartGrid(img);
    EXPECT_EQ(img.size(), QSize(5, 3));
    EXPECT_EQ(img.pixel(2, 0), kGridLine);
    EXPECT_EQ(img.pixel(0, 2), kGridLine);
}

// --- Mat to QImage ----------------------------------------------------------

TEST(MatToQImage, WrapsThePixelsByChannelCount)
{
    cv::Mat grey(3, 5, CV_8UC1);
    for (int i = 0; i < 15; ++i)
        grey.data[i] = uint8_t(i * 17);
    const std::unique_ptr<QImage> g(TARVO::matToQImage(grey));
    ASSERT_TRUE(g);
    EXPECT_EQ(g->format(), QImage::Format_Indexed8);
    EXPECT_EQ(g->bytesPerLine(), 5);
    EXPECT_EQ(g->constBits(), grey.data) << "no copy";
    // With no colour table the levels show as grey.
    EXPECT_EQ(g->convertToFormat(QImage::Format_RGB32).pixel(2, 1), qRgb(119, 119, 119));

    cv::Mat wide(2, 4, CV_16UC1, cv::Scalar(0));
    const std::unique_ptr<QImage> w(TARVO::matToQImage(wide));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->bytesPerLine(), 8);

    // The bytes are shown in their stored order: a BGR pixel's blue byte shows as red.
    cv::Mat bgr(2, 3, CV_8UC3, cv::Scalar(200, 100, 50));
    const std::unique_ptr<QImage> c(TARVO::matToQImage(bgr));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->format(), QImage::Format_RGB888);
    EXPECT_EQ(c->bytesPerLine(), 9);
    EXPECT_EQ(c->pixel(1, 1), qRgb(200, 100, 50));

    EXPECT_EQ(TARVO::matToQImage(cv::Mat(2, 2, CV_8UC4)), nullptr);
    EXPECT_EQ(TARVO::matToQImage(cv::Mat(2, 2, CV_8UC2)), nullptr);
}

// --- false-colour palettes --------------------------------------------------

TEST(Palettes, EntriesOfTheFourBitmaps)
{
    struct Case {
        const char* file;
        QRgb at0, at128, at255;  // red, green, blue
    };
    const Case cases[] = {
        {"Linear.bmp", qRgb(0, 0, 0), qRgb(128, 128, 128), qRgb(255, 255, 255)},
        {"NegativeFilm.bmp", qRgb(255, 255, 255), qRgb(127, 127, 127), qRgb(0, 0, 0)},
        {"ThermalMAP.bmp", qRgb(4, 0, 67), qRgb(247, 0, 6), qRgb(255, 253, 253)},
        {"FalseColor.bmp", qRgb(0, 0, 0), qRgb(5, 252, 0), qRgb(248, 242, 248)},
    };
    for (const Case& c : cases) {
        uint8_t palette[256][3] = {};
        ASSERT_TRUE(loadPaletteTable(c.file, palette)) << c.file;
        for (auto [i, want] : {std::pair {0, c.at0}, {128, c.at128}, {255, c.at255}}) {
            // Stored blue, green, red.
            EXPECT_EQ(palette[i][0], qBlue(want)) << c.file << " " << i;
            EXPECT_EQ(palette[i][1], qGreen(want)) << c.file << " " << i;
            EXPECT_EQ(palette[i][2], qRed(want)) << c.file << " " << i;
        }
    }
    uint8_t untouched[256][3] = {};
    untouched[7][1] = 9;
    EXPECT_FALSE(loadPaletteTable("NoSuchPalette.bmp", untouched));
    EXPECT_EQ(untouched[7][1], 9);
}

TEST(Palettes, FalseColourMapsGreyAndEachChannel)
{
    uint8_t palette[256][3];
    for (int i = 0; i < 256; ++i) {
        palette[i][0] = uint8_t(i);        // blue
        palette[i][1] = uint8_t(255 - i);  // green
        palette[i][2] = uint8_t(i / 2);    // red
    }
    cv::Mat grey(2, 3, CV_8UC1, cv::Scalar(100));
    grey.at<uint8_t>(1, 2) = 7;
    cv::Mat out(2, 3, CV_8UC3);
    applyFalseColor(grey, out, palette);
    EXPECT_EQ(out.at<cv::Vec3b>(0, 0), cv::Vec3b(100, 155, 50));
    EXPECT_EQ(out.at<cv::Vec3b>(1, 2), cv::Vec3b(7, 248, 3));

    // Three channels: byte c goes through the palette's channel c.
    cv::Mat bgr(1, 2, CV_8UC3, cv::Scalar(10, 20, 30));
    applyFalseColor(bgr, out, palette);
    ASSERT_EQ(out.size(), cv::Size(2, 1));
    EXPECT_EQ(out.at<cv::Vec3b>(0, 1), cv::Vec3b(10, 235, 15));
}
