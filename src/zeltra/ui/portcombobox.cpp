// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/portcombobox.h"

// Emits popupAboutToShow before opening, so a directly connected slot can refill the list first.
PortComboBox::PortComboBox(QWidget *parent)
    : QComboBox(parent)
{
}

void PortComboBox::showPopup()
{
    emit popupAboutToShow();
    QComboBox::showPopup();
}
