#pragma once
// The value transfer shared by the plan table's spin-box editors: an integer
// from the cell's edit role into the spin box (which clamps it), and the spin
// box's value back. Each column's delegate gives its range.
#include <QItemDelegate>

class SpinBoxDelegate : public QItemDelegate {
    Q_OBJECT

public:
    using QItemDelegate::QItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

protected:
    virtual int minimum() const = 0;
    virtual int maximum() const = 0;
};
