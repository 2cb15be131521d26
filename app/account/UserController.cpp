/*
 * Runs sign-in and the session on top of NetController, with the account held in one UserData,
 * mirrored in QSettings, and its token in TokenStore. Each request gets a context object in a
 * slot; an answer counts only while its context is still in that slot, so a newer request silences
 * the older one. A successful answer updates or replaces the UserData, saves it and then emits the
 * signals. Profile requests made while the token is still being read wait for onTokenRead, which
 * sends them. Sign-out clears the stored copy first and then reloads the UserData from what is
 * left.
 */
#include "account/UserController.h"

#include "store/LoginSMSData.h"
#include "store/LoginVerifyData.h"

#include <common/OwnerFiles.h>

#include <QDebug>
#include <QSettings>
#include <QSysInfo>
#include <QUrl>
#include <QUuid>

#include <utility>

namespace {

// The account as the settings store keeps it (the token itself lives in TokenStore).
const QStringList AccountKeys{
    QStringLiteral("device_id"),    QStringLiteral("avatar_url"),     QStringLiteral("name"),
    QStringLiteral("first_name"),   QStringLiteral("last_name"),      QStringLiteral("username"),
    QStringLiteral("user_id"),      QStringLiteral("description"),    QStringLiteral("gender"),
    QStringLiteral("create_date"),  QStringLiteral("credit_card_no"), QStringLiteral("email"),
    QStringLiteral("email_validated"), QStringLiteral("mobile"),      QStringLiteral("mobile_validated"),
    QStringLiteral("admin_id"),     QStringLiteral("iban_no"),
};

// Null when the answer carries no object or an object of another class; installUserData relies on
// this to tell a profile from a bare success.
UserData* userDataOf(const Response& resp)
{
    return resp.data.canConvert<QObject*>() ? qobject_cast<UserData*>(resp.data.value<QObject*>()) : nullptr;
}

} // namespace

UserController::UserController(QObject* parent)
    : UserController(TokenStore(), parent)
{
}

// The token store is moved in before its first read starts, as TokenStore requires, because
// pending answers hold on to the store they came from.
UserController::UserController(TokenStore&& tokens, QObject* parent)
    : QObject(parent)
    , m_tokens(std::move(tokens))
{
    // Filled before anyone can connect, so no change signal reaches a listener. The token
    // comes without waiting: at once from its file, later from the keychain; a check asked
    // for meanwhile waits for it.
    m_userData = new UserData(this);
    // The UserData must exist before loadAsync is called: with the file backend the callback runs
    // inside that call and uses m_userData at once.
    loadFromStore(m_userData);
    m_tokens.loadAsync([this](const QString& stored) { onTokenRead(stored); });
}

UserController::~UserController()
{
    dropContext(m_signInContext);
    dropContext(m_checkTokenContext);
    dropContext(m_userDataContext);
}

bool UserController::isTokenExist() const
{
    return !m_userData->token().isEmpty();
}

QString UserController::deviceIdFor(const QByteArray& machineUniqueId)
{
    // Without a machine id, each call makes a different UUID. Otherwise the bytes are written as
    // hex, so the two characters "a1" become "6131".
    if (machineUniqueId.isEmpty())
        return QUuid::createUuid().toString(QUuid::WithBraces);
    return QString::fromLatin1(machineUniqueId.toHex());
}

void UserController::login(QString username, UserController::LoginMethod loginMethod)
{
    QObject* context = replaceContext(m_signInContext);
    emit loggingIn();
    // The cast carries the number over unchanged, so both LoginMethod enums must keep the same
    // values: SMS 0, SMSFallback 1, EMail 2.
    m_net.login(
        context, username, static_cast<NetController::LoginMethod>(loginMethod),
        [this, context](const Response& resp) {
            if (context != m_signInContext)
                return;
            // The slot is emptied before any signal goes out. A listener may start the next
            // request from inside loginSucceed, and dropping the context afterwards would cancel
            // that new request.
            dropContext(m_signInContext);
            // The length is 0 when the answer does not carry LoginSMSData. It is updated before
            // loginSucceed, so a screen opened by that signal already reads the new value.
            const int length =
                resp.data.userType() == qMetaTypeId<LoginSMSData>() ? resp.data.value<LoginSMSData>().code_length : 0;
            if (length != m_verifyCodeLength) {
                m_verifyCodeLength = length;
                emit verifyCodeLengthChanged();
            }
            emit loginSucceed();
        },
        [this, context](int code, const Response&) {
            if (context != m_signInContext)
                return;
            dropContext(m_signInContext);
            emit loginFailed(code);
        });
}

void UserController::verify(QString username, QString verifyCode)
{
    QObject* context = replaceContext(m_signInContext);
    const QString deviceId = deviceIdFor(QSysInfo::machineUniqueId());
    // Stored before the request goes out, from the same variable that is sent. With a random UUID,
    // a second call to deviceIdFor would give another id than the one the server receives.
    m_userData->setDeviceId(deviceId);
    saveToStore();
    emit verifying();
    const bool issued = m_net.loginVerify(
        context, deviceId, username, verifyCode,
        [this, context](const Response& resp) {
            if (context != m_signInContext)
                return;
            dropContext(m_signInContext);
            const LoginVerifyData data = resp.data.userType() == qMetaTypeId<LoginVerifyData>()
                ? resp.data.value<LoginVerifyData>()
                : LoginVerifyData();
            // Only these four values come from the confirmation; the other profile fields stay as
            // they were until a profile request replaces the whole object. The token has to be set
            // before saveToStore, which writes it to the token store.
            m_userData->setAvatarUrl(QUrl(data.avatar_url, QUrl::TolerantMode));
            m_userData->setUsername(data.username);
            m_userData->setUserId(data.user_id);
            m_userData->setToken(data.ticket);
            saveToStore();
            emit isTokenExistChanged();
            emit userDataChanged();
            emit verifySucceed();
        },
        [this, context](int code, const Response&) {
            if (context != m_signInContext)
                return;
            dropContext(m_signInContext);
            emit verifyFailed(code);
        });
    if (!issued)
        qCritical() << "can not login";
}

void UserController::checkToken()
{
    requestProfile(ProfileRequest::CheckToken);
}

void UserController::getUserData()
{
    requestProfile(ProfileRequest::GetUserData);
}

// Both public calls send the same request and differ in their slot and signals. The context is
// created even when the request has to wait, so repeated calls during the token read lead to one
// request, with the newest context.
void UserController::requestProfile(ProfileRequest kind)
{
    const bool check = kind == ProfileRequest::CheckToken;
    QPointer<QObject>& slot = check ? m_checkTokenContext : m_userDataContext;
    replaceContext(slot);
    if (check)
        emit checkingToken();
    else
        emit gettingUserData();
    // An empty ticket sent before the stored one is known would be answered 401 and end a
    // valid session.
    if (m_tokens.isLoading()) {
        (check ? m_checkWaitsForToken : m_userDataWaitsForToken) = true;
        return;
    }
    sendProfileRequest(kind);
}

void UserController::sendProfileRequest(ProfileRequest kind)
{
    const bool check = kind == ProfileRequest::CheckToken;
    QPointer<QObject>& slot = check ? m_checkTokenContext : m_userDataContext;
    QObject* context = slot.data();
    if (!context)
        return;
    // Copied into the failure callback, since the current token may have changed by the time the
    // answer arrives; ticketRejected compares the two.
    const QString ticket = m_userData->token();
    // The callbacks hold a reference to the slot, which is a member of this object, so that they
    // see its content at the time of the answer and not the one at sending.
    const bool issued = m_net.checkToken(
        context, ticket,
        [this, context, check, &slot](const Response& resp) {
            if (context != slot)
                return;
            dropContext(slot);
            installUserData(resp);
            if (check)
                emit checkTokenSucceed();
            else
                emit getUserDataSucceed();
            emit userDataChanged();
        },
        [this, context, check, &slot, ticket](int code, const Response&) {
            if (context != slot)
                return;
            dropContext(slot);
            // Only the server's "this ticket is not valid" ends the session; offline or a
            // failing server keeps it for the retry and the next start.
            const bool rejected = isTicketRejection(code);
            if (rejected)
                clearSignIn();
            if (check) {
                emit isTokenExistChanged();
                emit checkTokenFailed(code);
                emit userDataChanged();
            } else {
                emit getUserDataFailed(code);
                emit userDataChanged();
                // The profile is refreshed while signed in: back to the sign-in screens.
                if (rejected)
                    ticketRejected(ticket);
            }
        });
    if (!issued)
        qCritical() << "can not verify token";
}

bool UserController::isTicketRejection(int code)
{
    return code == 401 || code == 403;
}

void UserController::ticketRejected(const QString& ticket)
{
    // A late 401 must not end a newer session: if A was sent and the user has since signed in with
    // B, the answer for A changes nothing. A refused profile refresh comes here after clearSignIn,
    // which leaves the token in m_userData; without that the comparison would fail and loggedOut
    // would not follow.
    if (ticket.isEmpty() || ticket != m_userData->token())
        return;
    qWarning() << "the store no longer accepts the sign-in, signing out [52818USR]";
    logOut();
}

void UserController::onTokenRead(const QString& token)
{
    QString stored = token;
    // Earlier builds kept the token among the plain settings: move it to the token store.
    QString legacy;
    QSettings settings;
    if (settings.contains(QStringLiteral("token"))) {
        legacy = settings.value(QStringLiteral("token")).toString();
        // With "T" in the settings and an empty token store, "T" is saved and read back to prove
        // that the write worked. If load returns nothing, "T" stays in the settings and still
        // serves this session. A token already in the store wins over the one in the settings.
        if (!legacy.isEmpty() && stored.isEmpty()) {
            m_tokens.save(legacy);
            stored = m_tokens.load();
        }
        // Removed only once the store holds a token: a store that cannot write must not
        // sign the user out.
        if (legacy.isEmpty() || !stored.isEmpty()) {
            settings.remove(QStringLiteral("token"));
            common::OwnerFiles::syncSettings(settings);
            legacy.clear();
        }
    }
    // The old state is noted before the token is set, so listeners hear only of real changes:
    // replacing one token by another emits userDataChanged but not isTokenExistChanged.
    const bool had = isTokenExist();
    const QString previous = m_userData->token();
    m_userData->setToken(stored.isEmpty() ? legacy : stored);
    if (m_userData->token() != previous) {
        if (had != isTokenExist())
            emit isTokenExistChanged();
        emit userDataChanged();
    }
    // Sent only now, because sendProfileRequest takes its ticket from m_userData. The exchange
    // clears the flag first, so each waiting request goes out once.
    if (std::exchange(m_checkWaitsForToken, false))
        sendProfileRequest(ProfileRequest::CheckToken);
    if (std::exchange(m_userDataWaitsForToken, false))
        sendProfileRequest(ProfileRequest::GetUserData);
}

void UserController::installUserData(const Response& resp)
{
    UserData* fresh = userDataOf(resp);
    if (!fresh) {
        // A success without a profile (a status other than 200): the session stands as it is.
        saveToStore();
        return;
    }
    // Takes ownership of the object from the answer; from here on it lives and dies with the
    // controller, like the one it replaces.
    fresh->setParent(this);
    // The device id and the token are carried over from the old object because saveToStore writes
    // both, and saving an empty token would remove the stored one.
    fresh->setDeviceId(m_userData->deviceId());
    fresh->setToken(m_userData->token());
    UserData* previous = m_userData;
    // The pointer is switched before the old object is deleted, so userData() never returns a
    // deleted object. Pointers that callers kept from earlier are invalid after this.
    m_userData = fresh;
    delete previous;
    saveToStore();
}

void UserController::loadUserData()
{
    loadFromStore(m_userData);
    emit isTokenExistChanged();
    emit userDataChanged();
}

void UserController::logOut()
{
    // Read first, because reloading m_userData from the emptied store takes the token away. The
    // UserData object itself stays, with its fields reset, so pointers to it remain valid here.
    const bool hadToken = isTokenExist();
    clearSignIn();
    loadFromStore(m_userData);
    // Bindings on isTokenExist must see the session end.
    if (hadToken)
        emit isTokenExistChanged();
    emit loggedOut();
    emit userDataChanged();
}

QObject* UserController::replaceContext(QPointer<QObject>& slot)
{
    dropContext(slot);
    // As a child of m_net, a context that never gets its answer is destroyed together with the
    // network object.
    slot = new QObject(&m_net);
    return slot.data();
}

// Callbacks call this for the very context they were run for, so deletion is left to the event
// loop. The slot is cleared at once, which makes the comparison in a late callback fail even
// though the old context still exists.
void UserController::dropContext(QPointer<QObject>& slot)
{
    if (slot)
        slot->deleteLater();
    slot.clear();
}

void UserController::loadFromStore(UserData* user)
{
    QSettings settings;
    user->setDeviceId(settings.value(QStringLiteral("device_id")).toString());
    // Until the first read has answered, the token is not known yet (onTokenRead sets it).
    if (!m_tokens.isLoading()) {
        // The plain "token" entry is the fallback for accounts not yet moved by onTokenRead.
        // Missing keys give empty texts, 0 or false, which is how logOut resets the fields.
        const QString stored = m_tokens.load();
        user->setToken(stored.isEmpty() ? settings.value(QStringLiteral("token")).toString() : stored);
    }
    user->setAvatarUrl(QUrl(settings.value(QStringLiteral("avatar_url")).toString(), QUrl::TolerantMode));
    user->setName(settings.value(QStringLiteral("name")).toString());
    user->setFirstName(settings.value(QStringLiteral("first_name")).toString());
    user->setLastName(settings.value(QStringLiteral("last_name")).toString());
    user->setUsername(settings.value(QStringLiteral("username")).toString());
    user->setUserId(settings.value(QStringLiteral("user_id")).toLongLong());
    user->setDescription(settings.value(QStringLiteral("description")).toString());
    user->setGender(settings.value(QStringLiteral("gender")).toInt());
    user->setCreateDate(settings.value(QStringLiteral("create_date")).toDateTime());
    user->setCreditCardNo(settings.value(QStringLiteral("credit_card_no")).toString());
    user->setEmail(settings.value(QStringLiteral("email")).toString());
    user->setEmailValidated(settings.value(QStringLiteral("email_validated")).toBool());
    user->setMobile(settings.value(QStringLiteral("mobile")).toString());
    user->setMobileValidated(settings.value(QStringLiteral("mobile_validated")).toBool());
    user->setAdminId(settings.value(QStringLiteral("admin_id")).toLongLong());
    user->setIbanNo(settings.value(QStringLiteral("iban_no")).toString());
}

void UserController::saveToStore()
{
    const UserData* user = m_userData;
    // Each key written here must also be read in loadFromStore and listed in AccountKeys; a key
    // left out of that list would survive signing out and show up in the next account.
    QSettings settings;
    settings.setValue(QStringLiteral("device_id"), user->deviceId());
    m_tokens.save(user->token());
    settings.setValue(QStringLiteral("avatar_url"), user->avatarUrl());
    settings.setValue(QStringLiteral("name"), user->name());
    settings.setValue(QStringLiteral("first_name"), user->firstName());
    settings.setValue(QStringLiteral("last_name"), user->lastName());
    settings.setValue(QStringLiteral("username"), user->username());
    settings.setValue(QStringLiteral("user_id"), user->userId());
    settings.setValue(QStringLiteral("description"), user->description());
    settings.setValue(QStringLiteral("gender"), user->gender());
    settings.setValue(QStringLiteral("create_date"), user->createDate());
    settings.setValue(QStringLiteral("credit_card_no"), user->creditCardNo());
    settings.setValue(QStringLiteral("email"), user->email());
    settings.setValue(QStringLiteral("email_validated"), user->emailValidated());
    settings.setValue(QStringLiteral("mobile"), user->mobile());
    settings.setValue(QStringLiteral("mobile_validated"), user->mobileValidated());
    settings.setValue(QStringLiteral("admin_id"), user->adminId());
    settings.setValue(QStringLiteral("iban_no"), user->ibanNo());
    common::OwnerFiles::syncSettings(settings);
}

void UserController::clearSignIn()
{
    // The account and nothing else: the language and the first-run flag stay.
    QSettings settings;
    for (const QString& key : AccountKeys)
        settings.remove(key);
    // Not in AccountKeys, as saveToStore never writes it. If it stayed, loadFromStore would fall
    // back to it and bring the ended session back.
    settings.remove(QStringLiteral("token"));
    common::OwnerFiles::syncSettings(settings);
    m_tokens.remove();
}
