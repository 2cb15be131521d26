/*
 * Collects what a request needs before it is sent: address, verb text, layout, variables, headers
 * and files. Nothing is encoded or validated here; HttpRequestWorker::execute() reads the public
 * fields.
 */
#include "store/HttpRequestParams.h"

HttpRequestParams::HttpRequestParams(const QString& url, HttpMethod method, BodyLayout layout)
    : url(url)
    , method(methodText(method))
    , layout(layout)
{
}

void HttpRequestParams::addVariable(const QString& name, const QVariant& value)
{
    variables.insert(name, value);
}

void HttpRequestParams::addHeader(const QString& name, const QString& value)
{
    headers.insert(name, value);
}

QString HttpRequestParams::methodText(HttpMethod method)
{
    switch (method) {
    case HttpMethod::Get:
        return QStringLiteral("GET");
    case HttpMethod::Put:
        return QStringLiteral("PUT");
    case HttpMethod::Delete:
        return QStringLiteral("DELETE");
    case HttpMethod::Post:
        return QStringLiteral("POST");
    case HttpMethod::Patch:
        return QStringLiteral("PATCH");
    case HttpMethod::Head:
        return QStringLiteral("HEAD");
    }
    // Reached only when a number outside the enum was cast to HttpMethod, since each enumerator
    // returns above.
    return QStringLiteral("GET");
}
