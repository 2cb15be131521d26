#pragma once

#include <QColor>
#include <QImage>

namespace folionqml {

// The paper a page image is shown on: a rendered page is toned after the engine drew it,
// on the thread that rendered it.
class PaperTone
{
public:
    enum Paper { Normal = 0, Sepia = 1, Night = 2 };

    // The colour white turns into, and the one black turns into.
    static QColor paperColor(int paper);
    static QColor inkColor(int paper);

    // Tones the image in place. Sepia maps white to the paper and black to a dark brown;
    // night inverts the lightness in OKLab and keeps the hue, so a red figure stays red.
    static void apply(QImage* image, int paper);
};

} // namespace folionqml
