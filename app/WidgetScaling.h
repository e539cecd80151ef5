#pragma once

class QWidget;

// Gives `root` and every widget below it a 10-point font and divides each
// one's size by `factor` (logical DPI / 96), visiting each widget once.
void scaleWidgetTree(QWidget* root, double factor);
