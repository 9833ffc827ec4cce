/*
 * Arranges layout items in bands, columns and a centre, working from one list that keeps the order
 * in which they were added. Qt calls setGeometry() with the available rectangle; it places the
 * bands first, then the columns in the height left over, then the centre in what remains. The list
 * owns its items until takeAt() hands one back, and a change to it invalidates the layout so that
 * Qt computes it afresh.
 */
#include "window/borderLayout.h"

#include <QWidgetItem>

BorderLayout::BorderLayout(QWidget* parent, int margin, int spacing) : QLayout(parent)
{
    setContentsMargins(margin, margin, margin, margin);
    setSpacing(spacing);
}

BorderLayout::BorderLayout(int spacing)
{
    // A negative spacing makes spacing() fall back to the parent layout or the style.
    setSpacing(spacing);
}

BorderLayout::~BorderLayout()
{
    // A widget item does not delete its widget: the widgets stay with their
    // parent widget.
    while (!items_.isEmpty())
        delete items_.takeFirst().item;
}

void BorderLayout::addItemAt(QLayoutItem* item, Region region)
{
    // A null record would crash the next placement.
    if (!item)
        return;
    items_.append(PlacedItem {item, region});
    invalidate();
}

void BorderLayout::addWidgetAt(QWidget* widget, Region region)
{
    if (!widget)
        return;
    addItemAt(new QWidgetItem(widget), region);
}

void BorderLayout::addItem(QLayoutItem* item)
{
    // Qt's generic call carries no region, so such items land in the West column.
    addItemAt(item, West);
}

Qt::Orientations BorderLayout::expandingDirections() const
{
    return Qt::Horizontal | Qt::Vertical;
}

QSize BorderLayout::minimumSize() const
{
    return sumItemSizes(MinimumSize);
}

QSize BorderLayout::sizeHint() const
{
    return sumItemSizes(SizeHint);
}

bool BorderLayout::hasHeightForWidth() const
{
    return false;
}

int BorderLayout::count() const
{
    return items_.size();
}

QLayoutItem* BorderLayout::itemAt(int index) const
{
    // Qt walks a layout by index until it gets null, so an index past the end must return null.
    if (index < 0 || index >= items_.size())
        return nullptr;
    return items_.at(index).item;
}

QLayoutItem* BorderLayout::takeAt(int index)
{
    if (index < 0 || index >= items_.size())
        return nullptr;
    QLayoutItem* item = items_.takeAt(index).item;
    invalidate();
    return item;
}

// Spacing and margins are not counted, so an empty layout reports the invalid
// size (-1, -1).
QSize BorderLayout::sumItemSizes(SizeKind kind) const
{
    QSize total(-1, -1);
    for (const PlacedItem& placed : items_) {
        const QSize size = kind == MinimumSize ? placed.item->minimumSize() : placed.item->sizeHint();
        // Bands add only height, columns only width, and centre items both.
        if (placed.region == North || placed.region == South || placed.region == Center)
            total.rheight() += size.height();
        if (placed.region == West || placed.region == East || placed.region == Center)
            total.rwidth() += size.width();
    }
    return total;
}

// The bands and columns advance by the geometry each item actually took: a
// widget item clamps the requested size to its widget's minimum and maximum.
void BorderLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    if (items_.isEmpty())
        return;

    const int x0 = rect.x();
    const int y0 = rect.y();
    const int w0 = rect.width();
    const int h0 = rect.height();

    int northHeight = 0;
    int southHeight = 0;
    const PlacedItem* centre = nullptr;
    // Bands go first because the columns need the height left between them. With height 600, a 40
    // high North, a 20 high South and spacing 6, northHeight is 46 and southHeight 26, leaving
    // 528.
    for (const PlacedItem& placed : items_) {
        QLayoutItem* item = placed.item;
        switch (placed.region) {
        case North:
            item->setGeometry(QRect(x0, y0 + northHeight, w0, item->sizeHint().height()));
            northHeight += item->geometry().height() + spacing();
            break;
        case South: {
            const QRect now = item->geometry();
            // Sized in place first, since the final y depends on the height the item accepts.
            item->setGeometry(QRect(now.x(), now.y(), w0, item->sizeHint().height()));
            const QRect sized = item->geometry();
            southHeight += sized.height() + spacing();
            // southHeight already includes the gap above this band, so one spacing is added back:
            // 600 - 26 + 6 = 580, and the band ends at 600.
            item->setGeometry(QRect(x0, y0 + h0 - southHeight + spacing(), sized.width(), sized.height()));
            break;
        }
        case Center:
            centre = &placed;  // the last one added wins
            break;
        case West:
        case East: break;
        }
    }

    const int centreHeight = h0 - northHeight - southHeight;
    const int top = y0 + northHeight;

    int westWidth = 0;
    int eastWidth = 0;
    for (const PlacedItem& placed : items_) {
        QLayoutItem* item = placed.item;
        if (placed.region == West) {
            item->setGeometry(QRect(x0 + westWidth, top, item->sizeHint().width(), centreHeight));
            westWidth += item->geometry().width() + spacing();
        } else if (placed.region == East) {
            const QRect now = item->geometry();
            item->setGeometry(QRect(now.x(), now.y(), item->sizeHint().width(), centreHeight));
            const QRect sized = item->geometry();
            eastWidth += sized.width() + spacing();
            // Mirrors the South case sideways: with width 800, a 100 wide item and spacing 6, x is
            // 800 - 106 + 6 = 700.
            item->setGeometry(QRect(x0 + w0 - eastWidth + spacing(), top, sized.width(), sized.height()));
        }
    }

    if (centre)
        centre->item->setGeometry(QRect(x0 + westWidth, top, w0 - eastWidth - westWidth, centreHeight));
}
