/*
 * Edits time cells of the plan table with a validated line edit. Text passes through
 * expTimeCellText both on its way into the editor and back to the model, so both hold the same
 * form.
 */
#include "planner/expTimeDelegate.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include <cmath>

const char* const kExpTimePattern = "(^[0-9]+\\.[0-9]*)|(^[0-9]*)$";

// "2.7" becomes "2" and "1.5" becomes "1", while "0.5" stays. Empty text fails the conversion and
// is returned as it is.
QString expTimeCellText(const QString& text)
{
    bool ok = false;
    const double x = text.toDouble(&ok);
    if (ok && x > 1)
        return QString::number(std::trunc(x), 'f', 0);
    return text;
}

QWidget* ExpTimeDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* editor = new QLineEdit(parent);
    // The editor owns the validator, which is deleted with it.
    editor->setValidator(new QRegularExpressionValidator(QRegularExpression(QLatin1String(kExpTimePattern)), editor));
    return editor;
}

void ExpTimeDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    static_cast<QLineEdit*>(editor)->setText(expTimeCellText(index.model()->data(index, Qt::EditRole).toString()));
}

void ExpTimeDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    model->setData(index, expTimeCellText(static_cast<QLineEdit*>(editor)->text()), Qt::EditRole);
}

void ExpTimeDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                           const QModelIndex&) const
{
    editor->setGeometry(option.rect);
}
