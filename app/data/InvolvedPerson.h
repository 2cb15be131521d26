/*
 * Exposes a person's fields as Qt properties, so that QML can read, write and bind to them. A
 * write through a property runs the matching setter, and the NOTIFY signal makes bindings read the
 * getter again.
 */
#pragma once

#include <QObject>
#include <QString>

// An author, translator or other person of a book; a child of the book.
// GUI thread only, like every data object.
class InvolvedPerson : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY descriptionChanged)
    Q_PROPERTY(qint64 personId READ personId WRITE setPersonId NOTIFY personIdChanged)
    Q_PROPERTY(QString logoLink READ logoLink WRITE setLogoLink NOTIFY logoLinkChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(int role READ role WRITE setRole NOTIFY roleChanged)
    Q_PROPERTY(QString shortName READ shortName WRITE setShortName NOTIFY shortNameChanged)
    Q_PROPERTY(qint64 userId READ userId WRITE setUserId NOTIFY userIdChanged)

public:
    // A non-null parent deletes this object along with itself; without one the creator must delete
    // it.
    explicit InvolvedPerson(QObject* parent = nullptr);

    // Getters return by value: a string a caller holds does not follow later changes.
    QString description() const { return m_description; }
    qint64 personId() const { return m_personId; }
    QString logoLink() const { return m_logoLink; }
    QString name() const { return m_name; }
    int role() const { return m_role; }
    QString shortName() const { return m_shortName; }
    qint64 userId() const { return m_userId; }

    void setDescription(const QString& description);
    void setPersonId(qint64 personId);
    void setLogoLink(const QString& logoLink);
    void setName(const QString& name);
    void setRole(int role);
    void setShortName(const QString& shortName);
    void setUserId(qint64 userId);

signals:
    // The signals carry no value, so a slot reads the new one through the getter.
    void userIdChanged();
    void shortNameChanged();
    void roleChanged();
    void nameChanged();
    void logoLinkChanged();
    void personIdChanged();
    void descriptionChanged();

private:
    QString m_description;
    // Starts at 0, so setPersonId(0) on a new object emits nothing.
    qint64 m_personId = 0;
    QString m_logoLink;
    QString m_name;
    int m_role = 0;
    QString m_shortName;
    qint64 m_userId = 0;
};
