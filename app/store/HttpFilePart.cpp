/*
 * Stores the four strings as given; the path is neither checked nor opened at this point.
 */
#include "store/HttpFilePart.h"

HttpFilePart::HttpFilePart(const QString& variableName, const QString& localPath, const QString& requestFileName,
                           const QString& mimeType)
    : variableName(variableName)
    , localPath(localPath)
    , requestFileName(requestFileName)
    , mimeType(mimeType)
{
}
