#pragma once
// Layout of the main window's central widget: full-width bands at the top
// (North) and bottom (South), columns left (West) and right (East) between
// them, and the rest (Center).

#include <QLayout>
#include <QList>

class BorderLayout : public QLayout {
public:
    // Callers pass these numbers; keep them stable.
    enum Region { West = 0, North = 1, South = 2, East = 3, Center = 4 };

    BorderLayout(QWidget* parent, int margin = 0, int spacing = -1);
    explicit BorderLayout(int spacing = -1);
    ~BorderLayout() override;

    // The layout owns `item` from here on. A null item is ignored.
    void addItemAt(QLayoutItem* item, Region region);
    // The widget keeps its parent; installing the layout on a widget makes the
    // widgets of its items children of that widget.
    void addWidgetAt(QWidget* widget, Region region);

    void addItem(QLayoutItem* item) override;  // West
    Qt::Orientations expandingDirections() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;  // the caller owns the item
    int count() const override;
    bool hasHeightForWidth() const override;
    QSize sizeHint() const override;

    struct PlacedItem {
        QLayoutItem* item;
        Region region;
    };

private:
    enum SizeKind { MinimumSize, SizeHint };
    QSize sumItemSizes(SizeKind kind) const;

    QList<PlacedItem> items_;
};
