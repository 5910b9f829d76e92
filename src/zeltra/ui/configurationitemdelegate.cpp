// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/configurationitemdelegate.h"

#include "catalogue/configurationvaluetype.h"
#include "common/logcategories.h"

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

// Truncates toward zero; the limits come from the catalogue file, so out-of-range or NaN
// values must not reach the undefined float-to-int conversion.
int truncated(double value)
{
    if (std::isnan(value))
        return 0;
    const double bounded
        = std::clamp(value, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max()));
    return static_cast<int>(bounded);
}

int decimalsOf(const QString &number)
{
    const int point = number.indexOf(QLatin1Char('.'));
    return point < 0 ? 0 : number.size() - point - 1;
}

// As precise as the value the device reported, and at least as the catalogue's limits.
int floatDecimals(const QString &value, double minimum, double maximum)
{
    constexpr int fallback = 2;
    constexpr int most = 9;
    const int limits = std::max(decimalsOf(QString::number(minimum)), decimalsOf(QString::number(maximum)));
    const int reported = value.trimmed().isEmpty() ? fallback : decimalsOf(value.trimmed());
    return std::min(std::max(reported, limits), most);
}
}

QWidget *ConfigurationItemDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                                 const QModelIndex &index) const
{
    const int type = index.data(TypeRole).toInt();
    const double minimum = index.data(MinimumRole).toFloat();
    const double maximum = index.data(MaximumRole).toFloat();

    switch (type) {
    case int(ConfigurationValueType::Int): {
        auto *editor = new QSpinBox(parent);
        editor->setRange(truncated(minimum), truncated(maximum));
        editor->setToolTip(tr("From %1 to %2").arg(editor->minimum()).arg(editor->maximum()));
        return editor;
    }
    case int(ConfigurationValueType::Float): {
        auto *editor = new QDoubleSpinBox(parent);
        // The device's own notation, so the text shown is the text sent.
        editor->setLocale(QLocale::c());
        editor->setDecimals(floatDecimals(index.data(Qt::EditRole).toString(), minimum, maximum));
        editor->setRange(minimum, maximum);
        editor->setToolTip(
            tr("From %1 to %2")
                .arg(editor->textFromValue(editor->minimum()), editor->textFromValue(editor->maximum())));
        return editor;
    }
    case int(ConfigurationValueType::Text): {
        QWidget *editor = QItemDelegate::createEditor(parent, option, index);
        auto *lineEdit = qobject_cast<QLineEdit *>(editor);
        if (!lineEdit) {
            qCDebug(lcUi) << "Failed to cast editor";
            delete editor;
            return nullptr;
        }
        if (maximum > 0) {
            lineEdit->setMaxLength(truncated(maximum));
            lineEdit->setToolTip(tr("At most %n characters", nullptr, lineEdit->maxLength()));
        }
        return lineEdit;
    }
    default:
        return nullptr;
    }
}

void ConfigurationItemDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *spinBox = qobject_cast<QDoubleSpinBox *>(editor))
        spinBox->setValue(index.data(Qt::EditRole).toString().toDouble());
    else
        QItemDelegate::setEditorData(editor, index);
}

void ConfigurationItemDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                             const QModelIndex &index) const
{
    // The text the editor shows, not a double that prints with other digits.
    if (auto *spinBox = qobject_cast<QDoubleSpinBox *>(editor)) {
        spinBox->interpretText();
        model->setData(index, spinBox->textFromValue(spinBox->value()), Qt::EditRole);
    } else {
        QItemDelegate::setModelData(editor, model, index);
    }
}
