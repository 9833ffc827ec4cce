// The central widget's border layout: region arithmetic on plain layout items,
// ownership of the items, and the layout working inside a real widget as the
// main window uses it (including the full-screen remove and re-add).
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QSpacerItem>
#include <QWidget>

#include <memory>

#include "window/borderLayout.h"

namespace {

// A layout item that never clamps what it is given and tells when it dies.
class ProbeItem : public QSpacerItem {
public:
    ProbeItem(int w, int h, bool* deleted = nullptr)
        : QSpacerItem(w, h, QSizePolicy::Fixed, QSizePolicy::Fixed), deleted_(deleted)
    { }
    ~ProbeItem() override
    {
        if (deleted_)
            *deleted_ = true;
    }

private:
    bool* deleted_;
};

// A widget with a chosen size hint.
class HintWidget : public QWidget {
public:
    HintWidget(int w, int h, QWidget* parent = nullptr) : QWidget(parent), hint_(w, h) { }
    QSize sizeHint() const override { return hint_; }

private:
    QSize hint_;
};

TEST(BorderLayout, EmptyLayoutHasNothingToGiveOrPlace)
{
    BorderLayout layout(1);
    EXPECT_EQ(layout.count(), 0);
    EXPECT_EQ(layout.itemAt(0), nullptr);
    EXPECT_EQ(layout.itemAt(-1), nullptr);
    EXPECT_EQ(layout.takeAt(0), nullptr);
    EXPECT_EQ(layout.sizeHint(), QSize(-1, -1));
    EXPECT_EQ(layout.minimumSize(), QSize(-1, -1));
    layout.setGeometry(QRect(0, 0, 300, 200));
    EXPECT_EQ(layout.geometry(), QRect(0, 0, 300, 200));
    EXPECT_EQ(layout.expandingDirections(), Qt::Horizontal | Qt::Vertical);
    EXPECT_FALSE(layout.hasHeightForWidth());
}

TEST(BorderLayout, RegionNumbersAreFixed)
{
    EXPECT_EQ(BorderLayout::West, 0);
    EXPECT_EQ(BorderLayout::North, 1);
    EXPECT_EQ(BorderLayout::South, 2);
    EXPECT_EQ(BorderLayout::East, 3);
    EXPECT_EQ(BorderLayout::Center, 4);
}

struct Placement {
    const char* name;
    QRect rect;
};

// The main window's arrangement: one item each North, West, Center, South.
TEST(BorderLayout, FourRegionsWithSpacingOne)
{
    for (const Placement& c :
         {Placement {"origin", QRect(0, 0, 400, 300)}, Placement {"offset", QRect(10, 5, 400, 300)}}) {
        SCOPED_TRACE(c.name);
        BorderLayout layout(-1);
        layout.setSpacing(1);
        auto* north = new ProbeItem(100, 20);
        auto* west = new ProbeItem(50, 80);
        auto* centre = new ProbeItem(200, 150);
        auto* south = new ProbeItem(100, 15);
        layout.addItemAt(west, BorderLayout::West);
        layout.addItemAt(centre, BorderLayout::Center);
        layout.addItemAt(north, BorderLayout::North);
        layout.addItemAt(south, BorderLayout::South);
        layout.setGeometry(c.rect);

        const int x0 = c.rect.x(), y0 = c.rect.y();
        const int centreHeight = 300 - 20 - 15 - 2;
        EXPECT_EQ(north->geometry(), QRect(x0, y0, 400, 20));
        EXPECT_EQ(west->geometry(), QRect(x0, y0 + 21, 50, centreHeight));
        EXPECT_EQ(centre->geometry(), QRect(x0 + 51, y0 + 21, 400 - 51, centreHeight));
        EXPECT_EQ(south->geometry(), QRect(x0, y0 + 300 - 15, 400, 15));
        // South ends on the rectangle's bottom edge, one spacing below the centre.
        EXPECT_EQ(south->geometry().bottom(), c.rect.bottom());
        EXPECT_EQ(centre->geometry().bottom() + 2, south->geometry().top());
    }
}

// Several items in one band or column stack in the order they were added,
// East columns grow leftwards from the right edge.
TEST(BorderLayout, StacksBandsAndColumnsInAddOrder)
{
    BorderLayout layout(2);
    auto* north1 = new ProbeItem(10, 20);
    auto* north2 = new ProbeItem(10, 10);
    auto* west1 = new ProbeItem(40, 10);
    auto* west2 = new ProbeItem(30, 10);
    auto* east1 = new ProbeItem(25, 10);
    auto* east2 = new ProbeItem(15, 10);
    auto* south1 = new ProbeItem(10, 12);
    auto* south2 = new ProbeItem(10, 8);
    auto* centre = new ProbeItem(10, 10);
    layout.addItemAt(north1, BorderLayout::North);
    layout.addItemAt(south1, BorderLayout::South);
    layout.addItemAt(east1, BorderLayout::East);
    layout.addItemAt(west1, BorderLayout::West);
    layout.addItemAt(centre, BorderLayout::Center);
    layout.addItemAt(north2, BorderLayout::North);
    layout.addItemAt(south2, BorderLayout::South);
    layout.addItemAt(east2, BorderLayout::East);
    layout.addItemAt(west2, BorderLayout::West);
    layout.setGeometry(QRect(0, 0, 500, 400));

    // North: 20+2, 10+2 -> 34; South: 12+2, 8+2 -> 24; centre height 400-34-24.
    const int h = 400 - 34 - 24;
    EXPECT_EQ(north1->geometry(), QRect(0, 0, 500, 20));
    EXPECT_EQ(north2->geometry(), QRect(0, 22, 500, 10));
    EXPECT_EQ(south1->geometry(), QRect(0, 400 - 12, 500, 12));
    EXPECT_EQ(south2->geometry(), QRect(0, 400 - 12 - 2 - 8, 500, 8));
    EXPECT_EQ(west1->geometry(), QRect(0, 34, 40, h));
    EXPECT_EQ(west2->geometry(), QRect(42, 34, 30, h));
    EXPECT_EQ(east1->geometry(), QRect(500 - 25, 34, 25, h));
    EXPECT_EQ(east2->geometry(), QRect(500 - 25 - 2 - 15, 34, 15, h));
    // The centre fills what is left, one spacing from each neighbour.
    EXPECT_EQ(centre->geometry(), QRect(74, 34, 500 - 74 - 44, h));
    EXPECT_EQ(centre->geometry().right() + 1 + 2, east2->geometry().left());
}

TEST(BorderLayout, OnlyTheLastCentreItemIsPlaced)
{
    BorderLayout layout(1);
    auto* first = new ProbeItem(50, 50);
    auto* second = new ProbeItem(60, 60);
    first->setGeometry(QRect(7, 8, 9, 10));
    layout.addItemAt(first, BorderLayout::Center);
    layout.addItemAt(second, BorderLayout::Center);
    layout.setGeometry(QRect(0, 0, 200, 100));
    EXPECT_EQ(second->geometry(), QRect(0, 0, 200, 100));
    EXPECT_EQ(first->geometry(), QRect(7, 8, 9, 10));
}

// Size hints add heights of the bands and the centre and widths of the columns
// and the centre, on top of the invalid size; spacing is not counted.
TEST(BorderLayout, SizeSumsByRegion)
{
    QWidget host;
    BorderLayout layout(5);
    auto* north = new HintWidget(100, 20, &host);
    auto* west = new HintWidget(50, 80, &host);
    auto* centre = new HintWidget(200, 150, &host);
    auto* east = new HintWidget(30, 40, &host);
    auto* south = new HintWidget(100, 15, &host);
    north->setMinimumSize(10, 11);
    west->setMinimumSize(12, 13);
    centre->setMinimumSize(14, 15);
    east->setMinimumSize(16, 17);
    south->setMinimumSize(18, 9);
    layout.addWidgetAt(north, BorderLayout::North);
    layout.addWidgetAt(west, BorderLayout::West);
    layout.addWidgetAt(centre, BorderLayout::Center);
    layout.addWidgetAt(east, BorderLayout::East);
    layout.addWidgetAt(south, BorderLayout::South);
    EXPECT_EQ(layout.sizeHint(), QSize(-1 + 50 + 200 + 30, -1 + 20 + 150 + 15));
    EXPECT_EQ(layout.minimumSize(), QSize(-1 + 12 + 14 + 16, -1 + 11 + 15 + 9));
}

TEST(BorderLayout, TakeAtHandsOverOwnershipAndIgnoresBadIndexes)
{
    bool westDeleted = false, centreDeleted = false, southDeleted = false;
    auto* west = new ProbeItem(10, 10, &westDeleted);
    auto* centre = new ProbeItem(10, 10, &centreDeleted);
    auto* south = new ProbeItem(10, 10, &southDeleted);
    std::unique_ptr<QLayoutItem> taken;
    {
        BorderLayout layout(1);
        layout.addItem(west);  // a plain add goes West
        layout.addItemAt(centre, BorderLayout::Center);
        layout.addItemAt(south, BorderLayout::South);
        layout.addItemAt(nullptr, BorderLayout::North);
        ASSERT_EQ(layout.count(), 3);

        EXPECT_EQ(layout.takeAt(-1), nullptr);
        EXPECT_EQ(layout.takeAt(3), nullptr);
        ASSERT_EQ(layout.count(), 3);
        EXPECT_EQ(layout.itemAt(0), west);
        EXPECT_EQ(layout.itemAt(1), centre);
        EXPECT_EQ(layout.itemAt(2), south);
        EXPECT_EQ(layout.itemAt(3), nullptr);

        taken.reset(layout.takeAt(1));
        EXPECT_EQ(taken.get(), centre);
        ASSERT_EQ(layout.count(), 2);
        EXPECT_EQ(layout.itemAt(1), south);

        // The taken item is no longer placed.
        centre->setGeometry(QRect(1, 2, 3, 4));
        layout.setGeometry(QRect(0, 0, 100, 100));
        EXPECT_EQ(centre->geometry(), QRect(1, 2, 3, 4));
        EXPECT_EQ(west->geometry(), QRect(0, 0, 10, 100 - 11));
    }
    EXPECT_TRUE(westDeleted);
    EXPECT_TRUE(southDeleted);
    EXPECT_FALSE(centreDeleted);
    taken.reset();
    EXPECT_TRUE(centreDeleted);
}

// As the main window uses it: installed on the central widget, it makes the
// widgets children of it, lays them out on resize, survives the full-screen
// removal and re-adding of the side panel, and leaves the widgets alive.
TEST(BorderLayout, DrivesRealWidgets)
{
    QWidget window;
    auto* menu = new HintWidget(300, 22);
    auto* panel = new HintWidget(222, 400);
    auto* image = new HintWidget(600, 400);
    auto* status = new HintWidget(300, 18);
    auto* layout = new BorderLayout(-1);
    layout->setSpacing(1);
    layout->addWidgetAt(panel, BorderLayout::West);
    layout->addWidgetAt(image, BorderLayout::Center);
    layout->addWidgetAt(menu, BorderLayout::North);
    layout->addWidgetAt(status, BorderLayout::South);
    EXPECT_EQ(panel->parentWidget(), nullptr);  // adding alone does not adopt
    window.setLayout(layout);
    for (QWidget* w : {menu, panel, image, status})
        EXPECT_EQ(w->parentWidget(), &window);

    window.resize(1000, 700);
    window.show();
    QApplication::processEvents();
    const int h = 700 - 22 - 18 - 2;
    EXPECT_EQ(menu->geometry(), QRect(0, 0, 1000, 22));
    EXPECT_EQ(panel->geometry(), QRect(0, 23, 222, h));
    EXPECT_EQ(image->geometry(), QRect(223, 23, 1000 - 223, h));
    EXPECT_EQ(status->geometry(), QRect(0, 700 - 18, 1000, 18));

    layout->removeWidget(panel);
    layout->removeWidget(menu);
    EXPECT_EQ(layout->count(), 2);
    QApplication::processEvents();
    EXPECT_EQ(image->geometry(), QRect(0, 0, 1000, 700 - 19));

    layout->addWidgetAt(panel, BorderLayout::West);
    layout->addWidgetAt(menu, BorderLayout::North);
    QApplication::processEvents();
    EXPECT_EQ(panel->geometry(), QRect(0, 23, 222, h));
    EXPECT_EQ(image->geometry(), QRect(223, 23, 1000 - 223, h));

    QPointer<QWidget> alive(image);
    delete layout;
    EXPECT_FALSE(alive.isNull());
}

}  // namespace
