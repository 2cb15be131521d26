#pragma once

#include "account/TokenStore.h"
#include "data/UserData.h"
#include "store/NetController.h"

#include <QObject>
#include <QPointer>
#include <QString>


// The sign-in and session object of the screens: requests a one-time code, confirms it,
// checks a stored token, refreshes the profile and signs out. Owns the current UserData
// and keeps it in the settings store (the token in TokenStore) for the next start.
// GUI thread only; store answers arrive through its event loop.
class UserController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isTokenExist READ isTokenExist NOTIFY isTokenExistChanged)
    Q_PROPERTY(UserData* userData READ userData NOTIFY userDataChanged)
    Q_PROPERTY(int verifyCodeLength READ verifyCodeLength NOTIFY verifyCodeLengthChanged)

public:
    enum class LoginMethod { SMS = 0, SMSFallback = 1, EMail = 2 };
    Q_ENUM(LoginMethod)

    explicit UserController(QObject* parent = nullptr);
    // With a token store of the caller's (tests stand in for the keychain).
    UserController(TokenStore&& tokens, QObject* parent = nullptr);
    ~UserController() override;

    Q_INVOKABLE bool isTokenExist() const;
    // Never null; replaced (and the previous object deleted) by a successful token check.
    UserData* userData() const { return m_userData; }
    int verifyCodeLength() const { return m_verifyCodeLength; }

    Q_INVOKABLE void login(QString username, UserController::LoginMethod loginMethod);
    Q_INVOKABLE void verify(QString username, QString verifyCode);
    Q_INVOKABLE void checkToken();
    Q_INVOKABLE void getUserData();
    Q_INVOKABLE void loadUserData();
    Q_INVOKABLE void logOut();

    // A store request sent with ticket was answered 401: the session is over. When ticket is
    // still the current token, the sign-in is cleared (other settings stay) and loggedOut
    // follows, as after logOut(). The book controller reports its 401s here.
    void ticketRejected(const QString& ticket);
    // 401 and 403: the server's answers for a ticket it does not accept.
    static bool isTicketRejection(int code);

    // The identifier sent at sign-in: the machine id in lower-case hex, or a new braced UUID.
    static QString deviceIdFor(const QByteArray& machineUniqueId);
    // Development and tests point the controller at another store server.
    NetController& netController() { return m_net; }

signals:
    void loggingIn();
    void loginSucceed();
    void loginFailed(int errCode);
    void verifying();
    void verifySucceed();
    void verifyFailed(int errCode);
    void checkingToken();
    void checkTokenSucceed();
    void checkTokenFailed(int errCode);
    void gettingUserData();
    void getUserDataSucceed();
    void getUserDataFailed(int errCode);
    void tokenNotExist();
    void isTokenExistChanged();
    void netError();
    void userDataLoaded();
    void loggedOut();
    void userDataChanged();
    void verifyCodeLengthChanged();

private:
    enum class ProfileRequest { CheckToken, GetUserData };

    QObject* replaceContext(QPointer<QObject>& slot);
    static void dropContext(QPointer<QObject>& slot);
    void requestProfile(ProfileRequest kind);
    void sendProfileRequest(ProfileRequest kind);
    void onTokenRead(const QString& token);
    void installUserData(const Response& resp);
    void loadFromStore(UserData* user);
    void saveToStore();
    // Removes the stored account and token; the other settings stay.
    void clearSignIn();

    NetController m_net;
    TokenStore m_tokens;
    // Request contexts, children of m_net; login and verify share one slot.
    QPointer<QObject> m_signInContext;
    QPointer<QObject> m_checkTokenContext;
    QPointer<QObject> m_userDataContext;
    UserData* m_userData = nullptr; // child of this object
    int m_verifyCodeLength = 0;
    // A check was asked for while the stored token was still being read.
    bool m_checkWaitsForToken = false;
    bool m_userDataWaitsForToken = false;
};
