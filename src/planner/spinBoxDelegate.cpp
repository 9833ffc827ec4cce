/*
 * Lets an integer cell be edited in a spin box whose limits the subclass supplies through
 * minimum() and maximum(), read anew each time an editor is made.
 */
#include "planner/spinBoxDelegate.h"

#include <QSpinBox>

QWidget* SpinBoxDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* editor = new QSpinBox(parent);
    editor->setMinimum(minimum());
    editor->setMaximum(maximum());
    return editor;
}

void SpinBoxDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* spin = static_cast<QSpinBox*>(editor);
    spin->setValue(index.model()->data(index, Qt::EditRole).toInt());
}

void SpinBoxDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* spin = static_cast<QSpinBox*>(editor);
    // Typed text may not have been taken over as a value yet; without this call value() could
    // still return the number from before the typing.
    spin->interpretText();
    model->setData(index, spin->value(), Qt::EditRole);
}

void SpinBoxDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                           const QModelIndex&) const
{
    editor->setGeometry(option.rect);
}
