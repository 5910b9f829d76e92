#include "ui/configurationitemdelegate.h"

#include "catalogue/configurationvaluetype.h"

#include <QDebug>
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
        return editor;
    }
    case int(ConfigurationValueType::Float): {
        auto *editor = new QDoubleSpinBox(parent);
        editor->setRange(minimum, maximum);
        return editor;
    }
    case int(ConfigurationValueType::Text): {
        QWidget *editor = QItemDelegate::createEditor(parent, option, index);
        auto *lineEdit = qobject_cast<QLineEdit *>(editor);
        if (!lineEdit) {
            qDebug() << "Failed to cast editor";
            delete editor;
            return nullptr;
        }
        if (maximum > 0)
            lineEdit->setMaxLength(truncated(maximum));
        return lineEdit;
    }
    default:
        return nullptr;
    }
}
