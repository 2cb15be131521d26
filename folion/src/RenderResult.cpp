/*
 * Manages a rendered image together with its transform and scale values. The main constructor
 * takes over the image pointer but copies the transform, and copying gives each object its own
 * QImage and Matrix, so each destructor deletes only its own pair.
 */
#include <folion/RenderResult.h>

namespace folion {

RenderResult::RenderResult(QImage* image, const Matrix* transform, float devicePixelRatio, float scale)
    : image(image)
    , transform(transform ? new Matrix(*transform) : nullptr)
    , devicePixelRatio(devicePixelRatio)
    , scale(scale)
{
}

RenderResult::RenderResult(const RenderResult& other)
    : image(other.image ? new QImage(*other.image) : nullptr)
    , transform(other.transform ? new Matrix(*other.transform) : nullptr)
    , devicePixelRatio(other.devicePixelRatio)
    , scale(other.scale)
{
}

RenderResult& RenderResult::operator=(const RenderResult& other)
{
    if (this == &other)
        return *this;
    // Both copies are made before anything is deleted, so an allocation that throws leaves this
    // object's members unchanged.
    QImage* newImage = other.image ? new QImage(*other.image) : nullptr;
    Matrix* newTransform = other.transform ? new Matrix(*other.transform) : nullptr;
    delete image;
    delete transform;
    image = newImage;
    transform = newTransform;
    devicePixelRatio = other.devicePixelRatio;
    scale = other.scale;
    return *this;
}

RenderResult::~RenderResult()
{
    delete image;
    delete transform;
}

int RenderResult::sizeInBytes() const
{
    const int imageBytes = image ? int(image->sizeInBytes()) : 0;
    return imageBytes + (transform ? 28 : 4);
}

} // namespace folion
