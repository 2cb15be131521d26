/*
 * Turns store operations into HTTP requests and sorts each reply into success or failure. An
 * operation fills the request parameters and an Operation record holding its parser, its test for
 * "data" and its two signals, then hands both to issue, which starts a worker. When the worker
 * finishes, complete judges network error, status and envelope in that order, and reports through
 * the callback and then the signal, with failures passing through fail. requestJson runs apart
 * from this path: it is static, uses no parser or signal, and reads a different envelope.
 */
#include "store/NetController.h"

#include "store/HttpRequestWorker.h"
#include "store/ServerSettings.h"
#include "store/StoreParsers.h"

#include <QJsonArray>
#include <QNetworkReply>
#include <QtDebug>

namespace {

// The paths are appended to the base URL with no separator, so the base URL has to end in a slash.
// Login uses this one path twice: POST asks for a code, GET verifies it.
const QString LoginPath = QStringLiteral("2/login");
const QString UserPath = QStringLiteral("3/user");
const QString ContentPath = QStringLiteral("1/my_content");
// Printed books (format 8) cannot be read here.
const QString LibraryFilter = QStringLiteral("product_format||not_in||8");

// A missing "data" reads as undefined and is refused, as is null; an empty object passes.
bool isObject(const QJsonValue& data)
{
    return data.isObject();
}

} // namespace

// The base URL is read once here, so later requests keep using it until setBaseUrl replaces it.
// The status texts are only lookup tables for callers: complete decides by status range and does
// not consult them.
NetController::NetController(QObject* parent)
    : QObject(parent)
    , m_baseUrl(ServerSettings::apiBaseUrl())
    , m_loginStatus{{200, QStringLiteral("success")},
                    {406, QStringLiteral("invalid username")},
                    {0, QStringLiteral("terms not accepted")}}
    , m_verifyStatus{{200, QStringLiteral("success")},
                     {401, QStringLiteral("invalid username")},
                     {400, QStringLiteral("invalid verify code")}}
    , m_generalStatus{{200, QStringLiteral("success")}, {500, QStringLiteral("general server error")}}
{
    Response::registerMetaTypes();
}

NetController::~NetController() = default;

bool NetController::login(QObject* context, const QString& username, LoginMethod loginMethod, SuccessCallback success,
                          FailureCallback failure)
{
    HttpRequestParams params(m_baseUrl + LoginPath, HttpMethod::Post, BodyLayout::Json);
    // Exactly one of the three flags goes out, and it selects how the code travels.
    switch (loginMethod) {
    case LoginMethod::SMS:
        params.addVariable(QStringLiteral("send_code_via_sms"), QStringLiteral("1"));
        break;
    case LoginMethod::SMSFallback:
        params.addVariable(QStringLiteral("get_code_to_be_sent_by_user"), QStringLiteral("1"));
        break;
    case LoginMethod::EMail:
        params.addVariable(QStringLiteral("send_code_via_email"), QStringLiteral("1"));
        break;
    }
    params.addVariable(QStringLiteral("terms_accepted"), QStringLiteral("1"));
    params.addVariable(QStringLiteral("username"), username);
    params.addVariable(QStringLiteral("viewer_id"), m_viewerId);

    Operation op;
    // The method is captured because the shape of the answer depends on it: a digit count for SMS
    // and e-mail, a code and a number to text for the fallback.
    op.parser = [loginMethod](int code, const QJsonDocument& document) {
        return StoreParsers::login(loginMethod, code, document);
    };
    op.accepts = isObject;
    op.succeed = &NetController::loginSucceed;
    op.failed = &NetController::loginFailed;
    return issue(context, params, op, std::move(success), std::move(failure));
}

bool NetController::loginVerify(QObject* context, const QString& deviceId, const QString& username,
                                const QString& verifyCode, SuccessCallback success, FailureCallback failure)
{
    HttpRequestParams params(m_baseUrl + LoginPath, HttpMethod::Get, BodyLayout::Query);
    params.addVariable(QStringLiteral("username"), username);
    params.addVariable(QStringLiteral("device_id"), deviceId);
    params.addVariable(QStringLiteral("activation_code"), verifyCode);
    params.addVariable(QStringLiteral("viewer_id"), m_viewerId);

    Operation op;
    // The base URL is read through this when the answer arrives, not when the request is sent, so
    // the parser sees any change made in between.
    op.parser = [this](int code, const QJsonDocument& document) {
        return StoreParsers::verify(code, document, m_baseUrl);
    };
    // A sign-in without a ticket would be a session that cannot be used.
    op.accepts = [](const QJsonValue& data) {
        // toString gives an empty string for anything but a JSON string, so a numeric ticket is
        // refused as well.
        return data.isObject() && !data.toObject().value(QStringLiteral("ticket")).toString().isEmpty();
    };
    op.succeed = &NetController::loginVerifySucceed;
    op.failed = &NetController::loginVerifyFailed;
    return issue(context, params, op, std::move(success), std::move(failure));
}

bool NetController::checkToken(QObject* context, const QString& ticket, SuccessCallback success,
                               FailureCallback failure)
{
    HttpRequestParams params(m_baseUrl + UserPath, HttpMethod::Get, BodyLayout::Query);
    // The ticket travels as a header, which keeps it out of the query string.
    params.addHeader(QStringLiteral("ticket"), ticket);

    Operation op;
    op.parser = [this](int code, const QJsonDocument& document) { return StoreParsers::user(this, code, document, m_baseUrl); };
    op.accepts = isObject;
    op.succeed = &NetController::checkTokenSucceed;
    op.failed = &NetController::checkTokenFailed;
    return issue(context, params, op, std::move(success), std::move(failure));
}

bool NetController::getBookList(QObject* context, const QString& ticket, const QString& searchText, int skip, int top,
                                SuccessCallback success, FailureCallback failure)
{
    HttpRequestParams params(m_baseUrl + ContentPath, HttpMethod::Get, BodyLayout::Query);
    params.addHeader(QStringLiteral("ticket"), ticket);
    params.addVariable(QStringLiteral("viewer_id"), m_viewerId);
    // Both paging values are passed on unchecked; keeping them in range is up to the caller.
    params.addVariable(QStringLiteral("skip"), skip);
    params.addVariable(QStringLiteral("top"), top);
    params.addVariable(QStringLiteral("search"), searchText);
    params.addVariable(QStringLiteral("kind"), QStringLiteral("cloud"));
    params.addVariable(QStringLiteral("filter"), LibraryFilter);

    Operation op;
    op.parser = [this](int code, const QJsonDocument& document) {
        return StoreParsers::bookList(this, code, document, m_baseUrl);
    };
    // An object in place of the list reads as an empty page, as it always did.
    op.accepts = [](const QJsonValue& data) { return data.isArray() || data.isObject(); };
    op.succeed = &NetController::getBookListSucceed;
    op.failed = &NetController::getBookListFailed;
    return issue(context, params, op, std::move(success), std::move(failure));
}

bool NetController::getBook(QObject* context, const QString& ticket, qint64 bookId, SuccessCallback success,
                            FailureCallback failure)
{
    HttpRequestParams params(m_baseUrl + ContentPath, HttpMethod::Get, BodyLayout::Query);
    params.addHeader(QStringLiteral("ticket"), ticket);
    params.addVariable(QStringLiteral("shop_id"), 1);
    params.addVariable(QStringLiteral("id"), bookId);

    Operation op;
    op.parser = [this](int code, const QJsonDocument& document) { return StoreParsers::book(this, code, document, m_baseUrl); };
    op.accepts = isObject;
    op.succeed = &NetController::getBookSucceed;
    op.failed = &NetController::getBookFailed;
    // The whole body is logged once the network error check has passed, before status and envelope
    // are judged, so a refused redirect still shows its body.
    op.logBody = true;
    return issue(context, params, op, std::move(success), std::move(failure));
}

bool NetController::issue(QObject* context, const HttpRequestParams& params, Operation operation,
                          SuccessCallback success, FailureCallback failure)
{
    if (!context) {
        qCritical() << "no context for a store request [6217NC]";
        return false;
    }
    // As a child of context, the worker dies with it, which is what cancels the request.
    auto* worker = new HttpRequestWorker(context);
    // Connected before execute so that no completion can be missed. The lambda copies the
    // operation and both callbacks, because issue returns long before the reply arrives.
    connect(worker, &HttpRequestWorker::on_execution_finished, context,
            [this, operation, success, failure](HttpRequestWorker* finished) {
                complete(finished, operation, success, failure);
            });
    worker->execute(params);
    return true;
}

void NetController::complete(HttpRequestWorker* worker, const Operation& operation, const SuccessCallback& success,
                             const FailureCallback& failure)
{
    // Deletion waits for the event loop, so the worker stays readable below, and scheduling it
    // first covers every return.
    worker->deleteLater();
    // A body that is not JSON gives a null document. Parsers are also run for failures, so they
    // must cope with that and with codes that are not HTTP statuses.
    const QJsonDocument document = QJsonDocument::fromJson(worker->response());
    // An empty variant converts to 0, hence the tests for status > 0 below.
    const int status = worker->httpStatus().toInt();
    if (worker->errorType() != QNetworkReply::NoError) {
        // No HTTP answer: the network error tells what happened instead.
        const int code = status > 0 ? status : worker->errorType();
        fail(operation, failure, code, operation.parser(code, document));
        return;
    }
    if (operation.logBody)
        qDebug().noquote() << worker->response();
    // Only a 2xx with the envelope the operation expects is a success: a redirect, an empty
    // body or a proxy's HTML page must not pass for an empty library or a valid session.
    if (status < 200 || status > 299) {
        // A 302 is reported as 302; a reply with neither error nor status counts as malformed.
        const int code = status > 0 ? status : Response::malformedAnswerCode;
        qWarning() << "store answer without a success status [6219NC]:" << status;
        fail(operation, failure, code, operation.parser(code, document));
        return;
    }
    // With status 200, {"data": []} passes for getBookList but fails for checkToken, whose test
    // wants an object.
    if (!document.isObject() || !operation.accepts(document.object().value(QStringLiteral("data")))) {
        qWarning() << "store answer is not the expected envelope [6220NC]:" << status << worker->response().left(200);
        // The parser gets the malformed code rather than the 2xx status, so the Response is built
        // from the same code the caller receives.
        fail(operation, failure, Response::malformedAnswerCode,
             operation.parser(Response::malformedAnswerCode, document));
        return;
    }
    const Response resp = operation.parser(status, document);
    if (success)
        success(resp);
    // The signal pointer is dereferenced unchecked, so every Operation must set both signals, as
    // well as parser and accepts. The signal does not say which request it belongs to; the
    // callback does.
    emit(this->*operation.succeed)(resp);
}

// Shared end of all failures in complete: the callback runs first, then the signal, both with the
// same code and Response.
void NetController::fail(const Operation& operation, const FailureCallback& failure, int code, const Response& resp)
{
    if (failure)
        failure(code, resp);
    emit(this->*operation.failed)(code, resp);
}

bool NetController::requestJson(const QString& baseUrl, const QString& path, const QMap<QString, QString>& parameters,
                                QObject* context, JsonCallback success, JsonCallback failure)
{
    if (!context) {
        qCritical() << "no context for a request [6218NC]";
        return false;
    }
    HttpRequestParams params(baseUrl + path, HttpMethod::Get, BodyLayout::NotSet);
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
        params.addVariable(it.key(), it.value());

    auto* worker = new HttpRequestWorker(context);
    connect(worker, &HttpRequestWorker::on_execution_finished, context,
            [success, failure](HttpRequestWorker* finished) {
                const int errorType = finished->errorType();
                // Qt reports HTTP 401 as this error. It ends like other failures, with an empty
                // object, but gets its own warning.
                if (errorType == QNetworkReply::AuthenticationRequiredError) {
                    // Still a failure: the caller must learn that its request ended.
                    qWarning() << "authentication required [8617873RI]";
                    if (failure)
                        failure(QJsonObject());
                    return;
                }
                // Time-outs carry their own code, so they do not stop here and still reach
                // failure.
                if (errorType == QNetworkReply::OperationCanceledError)
                    return;
                if (errorType != QNetworkReply::NoError) {
                    qDebug() << finished->errorString();
                    if (failure)
                        failure(QJsonObject());
                    return;
                }
                // A body that is not a JSON object becomes an empty object, which matches neither
                // envelope form and ends in the last failure call.
                const QJsonObject object = QJsonDocument::fromJson(finished->response()).object();
                // Only a JSON true counts: 1 or "true" converts to false.
                if (object.value(QStringLiteral("success")).toBool() && object.contains(QStringLiteral("data"))
                    && success) {
                    // "data" of another type arrives as an empty object: [1] is delivered as {}.
                    success(object.value(QStringLiteral("data")).toObject());
                    return;
                }
                const QJsonValue errors = object.value(QStringLiteral("errors"));
                if (errors.isArray()) {
                    // An empty errors array is harmless: at(0) is then undefined and converts to
                    // an empty object.
                    const QJsonObject first = errors.toArray().at(0).toObject();
                    qDebug() << first;
                    if (failure)
                        failure(first);
                    return;
                }
                if (failure)
                    failure(QJsonObject());
            });
    worker->execute(params);
    return true;
}
