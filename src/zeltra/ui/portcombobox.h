// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QComboBox>

// The serial port chooser; says when its list is about to open, so the list can be brought up to
// date with the adapters plugged in since.
class PortComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit PortComboBox(QWidget *parent = nullptr);

    void showPopup() override;

signals:
    void popupAboutToShow();
};
