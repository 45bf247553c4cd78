/*
 * Fits labels, check boxes and radio buttons to their text, searching all descendants but resizing
 * only direct children of the page or a group box.
 */
#include "FitCaptions.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

void FitCaptions(QWidget* page) {
    for (QWidget* w : page->findChildren<QWidget*>()) {
        const bool caption =
            qobject_cast<QLabel*>(w) || qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w);
        QWidget* parent = w->parentWidget();
        if (caption && (parent == page || qobject_cast<QGroupBox*>(parent))) w->adjustSize();
    }
}
