#pragma once

#include "store/HttpFilePart.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

// Numbering used between callers and HttpRequestParams only; the request keeps the text.
enum class HttpMethod : int { Get = 0, Put = 1, Delete = 2, Post = 3, Patch = 4, Head = 5 };

// How the variables travel. NotSet becomes Query for GET/HEAD and Json otherwise.
enum class BodyLayout : int { NotSet = 0, Query = 1, UrlEncoded = 2, Multipart = 3, Json = 4 };

// Description of one HTTP request, handed to HttpRequestWorker::execute().
class HttpRequestParams
{
public:
    HttpRequestParams() = default;
    HttpRequestParams(const QString& url, HttpMethod method, BodyLayout layout = BodyLayout::NotSet);

    // Maps keep their keys sorted, so every encoding lists the variables by name;
    // adding an existing name replaces its value.
    void addVariable(const QString& name, const QVariant& value);
    void addHeader(const QString& name, const QString& value);

    // "GET", "PUT", "DELETE", "POST", "PATCH" or "HEAD"; "GET" for an unknown number.
    static QString methodText(HttpMethod method);

    QString url;
    QString method = QStringLiteral("GET");
    BodyLayout layout = BodyLayout::NotSet;
    QMap<QString, QVariant> variables;
    QMap<QString, QString> headers;
    QList<HttpFilePart> files; // a non-empty list makes the body multipart
};
