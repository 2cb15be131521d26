#include "PaperTone.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace folionqml {

namespace {
// Night paper's lightness range in OKLab: the background is not black, the text not white.
constexpr float NightDark = 0.22f;
constexpr float NightLight = 0.90f;

float toLinear(float c)
{
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

float toGamma(float c)
{
    return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}

struct Lab
{
    float l, a, b;
};

struct Tables
{
    std::array<float, 256> linear;
    std::array<uchar, 4096> gamma;
    Tables()
    {
        for (int i = 0; i < 256; ++i)
            linear[size_t(i)] = toLinear(i / 255.0f);
        for (int i = 0; i < 4096; ++i)
            gamma[size_t(i)] = uchar(std::lround(std::clamp(toGamma(i / 4095.0f), 0.0f, 1.0f) * 255.0f));
    }
};

const Tables& tables()
{
    static const Tables t;
    return t;
}

Lab toLab(float r, float g, float b)
{
    const float l = std::cbrt(0.4122214708f * r + 0.5363325363f * g + 0.0514459929f * b);
    const float m = std::cbrt(0.2119034982f * r + 0.6806995451f * g + 0.1073969566f * b);
    const float s = std::cbrt(0.0883024619f * r + 0.2817188376f * g + 0.6299787005f * b);
    return {0.2104542553f * l + 0.7936177850f * m - 0.0040720468f * s,
            1.9779984951f * l - 2.4285922050f * m + 0.4505937099f * s,
            0.0259040371f * l + 0.7827717662f * m - 0.8086757660f * s};
}

void toLinearRgb(const Lab& lab, float* rgb)
{
    const float l = std::pow(lab.l + 0.3963377774f * lab.a + 0.2158037573f * lab.b, 3.0f);
    const float m = std::pow(lab.l - 0.1055613458f * lab.a - 0.0638541728f * lab.b, 3.0f);
    const float s = std::pow(lab.l - 0.0894841775f * lab.a - 1.2914855480f * lab.b, 3.0f);
    rgb[0] = 4.0767416621f * l - 3.3077115913f * m + 0.2309699292f * s;
    rgb[1] = -1.2684380046f * l + 2.6097574011f * m - 0.3413193965f * s;
    rgb[2] = -0.0041960863f * l - 0.7034186147f * m + 1.7076147010f * s;
}

bool inGamut(const float* rgb)
{
    constexpr float slack = 1e-4f;
    return rgb[0] >= -slack && rgb[0] <= 1 + slack && rgb[1] >= -slack && rgb[1] <= 1 + slack && rgb[2] >= -slack
        && rgb[2] <= 1 + slack;
}

QRgb night(QRgb pixel)
{
    const Tables& t = tables();
    Lab lab = toLab(t.linear[size_t(qRed(pixel))], t.linear[size_t(qGreen(pixel))], t.linear[size_t(qBlue(pixel))]);
    lab.l = NightDark + (NightLight - NightDark) * (1.0f - std::clamp(lab.l, 0.0f, 1.0f));
    float rgb[3];
    toLinearRgb(lab, rgb);
    if (!inGamut(rgb)) {
        // Less chroma, same hue: clipping each channel would turn the hue.
        float low = 0.0f, high = 1.0f;
        const Lab full = lab;
        for (int i = 0; i < 10; ++i) {
            const float mid = (low + high) / 2;
            lab.a = full.a * mid;
            lab.b = full.b * mid;
            toLinearRgb(lab, rgb);
            (inGamut(rgb) ? low : high) = mid;
        }
        lab.a = full.a * low;
        lab.b = full.b * low;
        toLinearRgb(lab, rgb);
    }
    auto channel = [&t](float c) { return int(t.gamma[size_t(std::lround(std::clamp(c, 0.0f, 1.0f) * 4095.0f))]); };
    return qRgb(channel(rgb[0]), channel(rgb[1]), channel(rgb[2]));
}
} // namespace

QColor PaperTone::paperColor(int paper)
{
    switch (paper) {
    case Sepia:
        return QColor(0xf4, 0xec, 0xd8);
    case Night:
        return QColor(0x1b, 0x1b, 0x1b);
    default:
        return QColor(Qt::white);
    }
}

QColor PaperTone::inkColor(int paper)
{
    switch (paper) {
    case Sepia:
        return QColor(0x4a, 0x34, 0x22);
    case Night:
        return QColor(0xdf, 0xdf, 0xdf);
    default:
        return QColor(Qt::black);
    }
}

void PaperTone::apply(QImage* image, int paper)
{
    if (!image || image->isNull() || (paper != Sepia && paper != Night))
        return;
    // A page drawn with transparency lies on white paper first: the tone is of the paper too.
    if (image->hasAlphaChannel()) {
        QImage opaque(image->size(), QImage::Format_RGB32);
        opaque.setDevicePixelRatio(image->devicePixelRatio());
        opaque.fill(Qt::white);
        QPainter painter(&opaque);
        painter.drawImage(QRectF(QPointF(0, 0), image->size() / image->devicePixelRatio()), *image);
        painter.end();
        *image = opaque;
    } else if (image->format() != QImage::Format_RGB32) {
        *image = image->convertToFormat(QImage::Format_RGB32);
    }

    std::array<std::array<uchar, 256>, 3> sepia{};
    if (paper == Sepia) {
        const QColor white = paperColor(Sepia), black = inkColor(Sepia);
        const int from[3] = {black.red(), black.green(), black.blue()};
        const int to[3] = {white.red(), white.green(), white.blue()};
        for (size_t c = 0; c < 3; ++c)
            for (int i = 0; i < 256; ++i)
                sepia[c][size_t(i)] = uchar(from[c] + (to[c] - from[c]) * i / 255);
    }

    // Pages are mostly a few colours: the last one found is kept.
    QRgb lastIn = 0, lastOut = 0;
    bool haveLast = false;
    for (int y = 0; y < image->height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image->scanLine(y));
        for (int x = 0; x < image->width(); ++x) {
            const QRgb in = line[x];
            if (haveLast && in == lastIn) {
                line[x] = lastOut;
                continue;
            }
            const QRgb out = paper == Sepia ? qRgb(sepia[0][size_t(qRed(in))], sepia[1][size_t(qGreen(in))],
                                                   sepia[2][size_t(qBlue(in))])
                                            : night(in);
            line[x] = out;
            lastIn = in;
            lastOut = out;
            haveLast = true;
        }
    }
}

} // namespace folionqml
