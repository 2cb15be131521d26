/*
 * Keeps the user's fields and announces their changes. The setters share one pattern: leave when
 * the value is equal, else store it and then emit, so that a slot reading the getter finds the new
 * value. The equality check also stops two-way bindings from signalling each other without end. No
 * setter touches another field, so whoever fills the object sets them one by one.
 */
#include "data/UserData.h"

UserData::UserData(QObject* parent)
    : QObject(parent)
{
}

void UserData::setUserId(qint64 userId)
{
    if (m_userId == userId)
        return;
    m_userId = userId;
    emit userIdChanged();
}

void UserData::setFirstName(const QString& firstName)
{
    if (m_firstName == firstName)
        return;
    m_firstName = firstName;
    emit firstNameChanged();
}

void UserData::setLastName(const QString& lastName)
{
    if (m_lastName == lastName)
        return;
    m_lastName = lastName;
    emit lastNameChanged();
}

// Independent of the first and last name: setting those does not rebuild this one.
void UserData::setName(const QString& name)
{
    if (m_name == name)
        return;
    m_name = name;
    emit nameChanged();
}

void UserData::setUsername(const QString& username)
{
    if (m_username == username)
        return;
    m_username = username;
    emit usernameChanged();
}

void UserData::setDescription(const QString& description)
{
    if (m_description == description)
        return;
    m_description = description;
    emit descriptionChanged();
}

void UserData::setCreateDate(const QDateTime& createDate)
{
    // QDateTime compares the moment, not the zone: 12:00 UTC equals 13:00 at UTC+1, so such a call
    // keeps the stored zone and emits nothing.
    if (m_createDate == createDate)
        return;
    m_createDate = createDate;
    emit createDateChanged();
}

// The field starts at 2, so on a new object setGender(2) is silent and setGender(0) emits.
void UserData::setGender(int gender)
{
    if (m_gender == gender)
        return;
    m_gender = gender;
    emit genderChanged();
}

void UserData::setAvatarUrl(const QUrl& avatarUrl)
{
    if (m_avatarUrl == avatarUrl)
        return;
    m_avatarUrl = avatarUrl;
    emit avatarUrlChanged();
}

// Leaves emailValidated as it was; the flag has a setter of its own.
void UserData::setEmail(const QString& email)
{
    if (m_email == email)
        return;
    m_email = email;
    emit emailChanged();
}

void UserData::setEmailValidated(bool emailValidated)
{
    if (m_emailValidated == emailValidated)
        return;
    m_emailValidated = emailValidated;
    emit emailValidatedChanged();
}

void UserData::setMobile(const QString& mobile)
{
    if (m_mobile == mobile)
        return;
    m_mobile = mobile;
    emit mobileChanged();
}

void UserData::setMobileValidated(bool mobileValidated)
{
    if (m_mobileValidated == mobileValidated)
        return;
    m_mobileValidated = mobileValidated;
    emit mobileValidatedChanged();
}

void UserData::setCreditCardNo(const QString& creditCardNo)
{
    if (m_creditCardNo == creditCardNo)
        return;
    m_creditCardNo = creditCardNo;
    emit creditCardNoChanged();
}

void UserData::setIbanNo(const QString& ibanNo)
{
    if (m_ibanNo == ibanNo)
        return;
    m_ibanNo = ibanNo;
    emit ibanNoChanged();
}

void UserData::setAdminId(qint64 adminId)
{
    if (m_adminId == adminId)
        return;
    m_adminId = adminId;
    emit adminIdChanged();
}

// BookController reads the token afresh when it sends a request, so a new one takes effect with
// the next request.
void UserData::setToken(const QString& token)
{
    if (m_token == token)
        return;
    m_token = token;
    emit tokenChanged();
}

void UserData::setDeviceId(const QString& deviceId)
{
    if (m_deviceId == deviceId)
        return;
    m_deviceId = deviceId;
    emit deviceIdChanged();
}
