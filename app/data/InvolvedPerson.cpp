/*
 * Stores a person's fields and tells listeners about changes. A setter compares first, stores the
 * new value and emits last, so a slot that reads the getter sees the new value.
 */
#include "data/InvolvedPerson.h"

InvolvedPerson::InvolvedPerson(QObject* parent)
    : QObject(parent)
{
}

void InvolvedPerson::setDescription(const QString& description)
{
    // A null and an empty QString compare equal, so setting "" on a new object emits nothing.
    if (m_description == description)
        return;
    m_description = description;
    emit descriptionChanged();
}

void InvolvedPerson::setPersonId(qint64 personId)
{
    if (m_personId == personId)
        return;
    m_personId = personId;
    emit personIdChanged();
}

void InvolvedPerson::setLogoLink(const QString& logoLink)
{
    if (m_logoLink == logoLink)
        return;
    m_logoLink = logoLink;
    emit logoLinkChanged();
}

void InvolvedPerson::setName(const QString& name)
{
    if (m_name == name)
        return;
    m_name = name;
    emit nameChanged();
}

// The number is stored as given, whatever its value.
void InvolvedPerson::setRole(int role)
{
    if (m_role == role)
        return;
    m_role = role;
    emit roleChanged();
}

void InvolvedPerson::setShortName(const QString& shortName)
{
    if (m_shortName == shortName)
        return;
    m_shortName = shortName;
    emit shortNameChanged();
}

void InvolvedPerson::setUserId(qint64 userId)
{
    if (m_userId == userId)
        return;
    m_userId = userId;
    emit userIdChanged();
}
