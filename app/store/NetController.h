#pragma once

#include "store/HttpRequestParams.h"
#include "store/Response.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QString>

#include <functional>

class HttpRequestWorker;

// Client of the store's REST API. Holds no session: callers pass the ticket with every
// request. Each operation takes a caller-owned context object: the request's worker is a
// child of it, so deleting the context cancels the request and no callback or signal
// follows. Outcomes arrive through the two callbacks, then through the operation's signal.
// Success: a 2xx status with a JSON object whose "data" has the operation's shape.
// Failure code: the HTTP status when the server answered with another status, the network
// error (QNetworkReply::NetworkError, 1..99 and above) when it did not, among them
// ServerSettings::timeoutErrorCode after ServerSettings::transferTimeoutMs() without
// progress, and Response::malformedAnswerCode for a 2xx whose body is not that envelope.
// GUI thread only.
class NetController : public QObject
{
    Q_OBJECT

public:
    // Same numbering as UserController::LoginMethod.
    enum class LoginMethod { SMS = 0, SMSFallback = 1, EMail = 2 };
    Q_ENUM(LoginMethod)

    // Either may be empty, and is then skipped.
    using SuccessCallback = std::function<void(const Response& resp)>;
    using FailureCallback = std::function<void(int code, const Response& resp)>;
    using JsonCallback = std::function<void(const QJsonObject& object)>;
    using Parser = std::function<Response(int code, const QJsonDocument& document)>;

    // The base URL comes from ServerSettings::apiBaseUrl().
    explicit NetController(QObject* parent = nullptr);
    ~NetController() override;

    // Every operation returns true once its request has been issued (false: none started,
    // which only happens without a context).
    bool login(QObject* context, const QString& username, LoginMethod loginMethod, SuccessCallback success,
               FailureCallback failure);
    bool loginVerify(QObject* context, const QString& deviceId, const QString& username, const QString& verifyCode,
                     SuccessCallback success, FailureCallback failure);
    bool checkToken(QObject* context, const QString& ticket, SuccessCallback success, FailureCallback failure);
    bool getBookList(QObject* context, const QString& ticket, const QString& searchText, int skip, int top,
                     SuccessCallback success, FailureCallback failure);
    bool getBook(QObject* context, const QString& ticket, qint64 bookId, SuccessCallback success,
                 FailureCallback failure);

    // GET baseUrl + path with the parameters as query, for services that answer with a
    // {"success", "data", "errors"} envelope. success gets "data"; failure gets the first
    // error object, or an empty object (network errors, time-outs and 401 included). Only a
    // cancelled reply calls neither. The worker stays a child of context until the caller deletes it.
    static bool requestJson(const QString& baseUrl, const QString& path, const QMap<QString, QString>& parameters,
                            QObject* context, JsonCallback success, JsonCallback failure);

    QString baseUrl() const { return m_baseUrl; }
    // Development and tests point one client at another server.
    void setBaseUrl(const QString& baseUrl) { m_baseUrl = baseUrl; }
    int viewerId() const { return m_viewerId; }

    const QHash<int, QString>& loginStatusTexts() const { return m_loginStatus; }
    const QHash<int, QString>& verifyStatusTexts() const { return m_verifyStatus; }
    const QHash<int, QString>& generalStatusTexts() const { return m_generalStatus; }

signals:
    void loginSucceed(Response resp);
    void loginFailed(int httpCode, Response resp);
    void loginVerifySucceed(Response resp);
    void loginVerifyFailed(int httpCode, Response resp);
    void checkTokenSucceed(Response resp);
    void checkTokenFailed(int httpCode, Response resp);
    void gettingUserDataSucceed(Response resp);
    void gettingUserDataFailed(int httpCode, Response resp);
    void getBookSucceed(Response resp);
    void getBookFailed(int httpCode, Response resp);
    void getBookListSucceed(Response resp);
    void getBookListFailed(int httpCode, Response resp);

private:
    using SucceedSignal = void (NetController::*)(Response);
    using FailedSignal = void (NetController::*)(int, Response);

    struct Operation
    {
        Parser parser;
        // Whether the envelope's "data" is what the operation needs to succeed.
        std::function<bool(const QJsonValue& data)> accepts;
        SucceedSignal succeed = nullptr;
        FailedSignal failed = nullptr;
        bool logBody = false;
    };

    bool issue(QObject* context, const HttpRequestParams& params, Operation operation, SuccessCallback success,
               FailureCallback failure);
    void complete(HttpRequestWorker* worker, const Operation& operation, const SuccessCallback& success,
                  const FailureCallback& failure);
    void fail(const Operation& operation, const FailureCallback& failure, int code, const Response& resp);

    const int m_viewerId = 2;
    QString m_baseUrl;
    QHash<int, QString> m_loginStatus;
    QHash<int, QString> m_verifyStatus;
    QHash<int, QString> m_generalStatus;
};
