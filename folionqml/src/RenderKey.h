#pragma once

#include <QHash>
#include <QSize>

namespace folionqml {

// What a render is asked for; two equal keys give the same image. A value, copied to the
// pool thread that renders it.
struct RenderKey
{
    int paper = 0; // PaperTone::Paper: a toned image is another image
    float devicePixelRatio = 1.0f;
    float scale = 1.0f;
    QSize size;
    int pageNumber = -1;
    bool thumbnail = false; // kept with the thumbnails, apart from the page images

    bool operator==(const RenderKey& other) const
    {
        return paper == other.paper && devicePixelRatio == other.devicePixelRatio && scale == other.scale && size == other.size
            && pageNumber == other.pageNumber && thumbnail == other.thumbnail;
    }
    bool operator!=(const RenderKey& other) const { return !(*this == other); }
};

inline uint qHash(const RenderKey& key, uint seed = 0)
{
    QtPrivate::QHashCombine hash;
    seed = hash(seed, key.paper);
    seed = hash(seed, key.devicePixelRatio);
    seed = hash(seed, key.scale);
    seed = hash(seed, key.size.width());
    seed = hash(seed, key.size.height());
    seed = hash(seed, key.pageNumber);
    seed = hash(seed, key.thumbnail);
    return seed;
}

} // namespace folionqml
