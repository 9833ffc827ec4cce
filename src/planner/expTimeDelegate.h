#pragma once
// Editor of the plan table's ExpTime(s) and Delay(s) columns: a line edit that
// takes plain decimal numbers. Values above 1 are kept as whole numbers.
#include <QItemDelegate>

class ExpTimeDelegate : public QItemDelegate {
    Q_OBJECT

public:
    using QItemDelegate::QItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
};

// Digits with an optional decimal point and digits after it, or nothing.
extern const char* const kExpTimePattern;
// The text an ExpTime(s) or Delay(s) cell keeps: a number above 1 truncated to
// a whole number, anything else unchanged.
QString expTimeCellText(const QString& text);
