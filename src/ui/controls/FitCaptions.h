#pragma once

class QWidget;

// Sizes the captions (labels, check boxes, radio buttons) placed on a page and in its group boxes to
// their texts in the font they have now; call it once the page has taken the window's font, or a
// caption sized before keeps a width that cuts its text. Cells of panels and widgets inside layouts
// keep their own sizes.
void FitCaptions(QWidget* page);
