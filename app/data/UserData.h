/*
 * Makes the user's account available to QML and C++ as one object of notifying properties. Values
 * come in through the setters, called from C++ or by a property write, and go out through getters
 * that return copies. The fields are independent, so while several are being set, a listener to
 * the first signal still sees old values in the rest. BookController takes the sign-in token from
 * here for its store requests.
 */
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUrl>

// The signed-in user: the profile as the store sends it, the sign-in token and
// the identifier of this computer. Setters emit only on a real change.
// GUI thread only, like every data object.
class UserData : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qint64 userId READ userId WRITE setUserId NOTIFY userIdChanged)
    Q_PROPERTY(QString firstName READ firstName WRITE setFirstName NOTIFY firstNameChanged)
    Q_PROPERTY(QString lastName READ lastName WRITE setLastName NOTIFY lastNameChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY usernameChanged)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY descriptionChanged)
    Q_PROPERTY(QDateTime createDate READ createDate WRITE setCreateDate NOTIFY createDateChanged)
    Q_PROPERTY(int gender READ gender WRITE setGender NOTIFY genderChanged)
    Q_PROPERTY(QUrl avatarUrl READ avatarUrl WRITE setAvatarUrl NOTIFY avatarUrlChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(bool emailValidated READ emailValidated WRITE setEmailValidated NOTIFY emailValidatedChanged)
    Q_PROPERTY(QString mobile READ mobile WRITE setMobile NOTIFY mobileChanged)
    Q_PROPERTY(bool mobileValidated READ mobileValidated WRITE setMobileValidated NOTIFY mobileValidatedChanged)
    Q_PROPERTY(QString creditCardNo READ creditCardNo WRITE setCreditCardNo NOTIFY creditCardNoChanged)
    Q_PROPERTY(QString ibanNo READ ibanNo WRITE setIbanNo NOTIFY ibanNoChanged)
    Q_PROPERTY(qint64 adminId READ adminId WRITE setAdminId NOTIFY adminIdChanged)
    Q_PROPERTY(QString token READ token WRITE setToken NOTIFY tokenChanged)
    Q_PROPERTY(QString deviceId READ deviceId WRITE setDeviceId NOTIFY deviceIdChanged)

public:
    // The parent, if given, owns the object and must live in the same thread.
    explicit UserData(QObject* parent = nullptr);

    qint64 userId() const { return m_userId; }
    QString firstName() const { return m_firstName; }
    QString lastName() const { return m_lastName; }
    QString name() const { return m_name; }
    QString username() const { return m_username; }
    QString description() const { return m_description; }
    // An invalid QDateTime until one is set, so test isValid() before formatting it.
    QDateTime createDate() const { return m_createDate; }
    int gender() const { return m_gender; }
    QUrl avatarUrl() const { return m_avatarUrl; }
    QString email() const { return m_email; }
    bool emailValidated() const { return m_emailValidated; }
    QString mobile() const { return m_mobile; }
    bool mobileValidated() const { return m_mobileValidated; }
    QString creditCardNo() const { return m_creditCardNo; }
    QString ibanNo() const { return m_ibanNo; }
    qint64 adminId() const { return m_adminId; }
    // BookController keeps a copy with a request and hands that copy on after a 401, even if the
    // token has changed since.
    QString token() const { return m_token; }
    QString deviceId() const { return m_deviceId; }

    void setUserId(qint64 userId);
    void setFirstName(const QString& firstName);
    void setLastName(const QString& lastName);
    void setName(const QString& name);
    void setUsername(const QString& username);
    void setDescription(const QString& description);
    void setCreateDate(const QDateTime& createDate);
    void setGender(int gender);
    void setAvatarUrl(const QUrl& avatarUrl);
    void setEmail(const QString& email);
    void setEmailValidated(bool emailValidated);
    void setMobile(const QString& mobile);
    // Stays as it is when setMobile() changes the number.
    void setMobileValidated(bool mobileValidated);
    // Compared as text, so spaces count: going from "1234 5678" to "12345678" is a change and
    // emits.
    void setCreditCardNo(const QString& creditCardNo);
    void setIbanNo(const QString& ibanNo);
    void setAdminId(qint64 adminId);
    void setToken(const QString& token);
    void setDeviceId(const QString& deviceId);

signals:
    // Emitted after the member is stored; directly connected slots run before the setter returns.
    void userIdChanged();
    void firstNameChanged();
    void lastNameChanged();
    void nameChanged();
    void usernameChanged();
    void descriptionChanged();
    void createDateChanged();
    void genderChanged();
    void avatarUrlChanged();
    void emailChanged();
    void emailValidatedChanged();
    void mobileChanged();
    void mobileValidatedChanged();
    void creditCardNoChanged();
    void ibanNoChanged();
    void adminIdChanged();
    void tokenChanged();
    void deviceIdChanged();

private:
    qint64 m_userId = 0;
    QString m_firstName;
    QString m_lastName;
    QString m_name;
    QString m_username;
    QString m_description;
    QDateTime m_createDate;
    // A reader gets 2, not 0, before the first setGender().
    int m_gender = 2;
    QUrl m_avatarUrl;
    QString m_email;
    bool m_emailValidated = false;
    QString m_mobile;
    bool m_mobileValidated = false;
    QString m_creditCardNo;
    QString m_ibanNo;
    // Starts at -1, so setting 0 on a new object counts as a change, unlike with userId.
    qint64 m_adminId = -1;
    // A null QString at first; setToken(QString()) empties it again and emits if there was a
    // token.
    QString m_token;
    QString m_deviceId;
};
