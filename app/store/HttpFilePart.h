#pragma once

#include <QString>

// One file of a multipart form body.
class HttpFilePart
{
public:
    HttpFilePart() = default;
    HttpFilePart(const QString& variableName, const QString& localPath, const QString& requestFileName = QString(),
                 const QString& mimeType = QString());

    QString variableName;    // form field name
    QString localPath;       // file read when the request is built
    QString requestFileName; // announced to the server; empty: the local file name
    QString mimeType;        // empty: no Content-Type line for the part
};
