#pragma once

#include <QObject>
#include <QString>

// A free-form attribute of a book format; a child of the format.
// GUI thread only, like every data object.
class BookData_Attribute : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qint64 attrId READ attrId WRITE setAttrId NOTIFY attrIdChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString value READ value WRITE setValue NOTIFY valueChanged)

public:
    explicit BookData_Attribute(QObject* parent = nullptr);

    qint64 attrId() const { return m_attrId; }
    QString name() const { return m_name; }
    QString value() const { return m_value; }

    void setAttrId(qint64 attrId);
    void setName(const QString& name);
    void setValue(const QString& value);

signals:
    void attrIdChanged();
    void nameChanged();
    void valueChanged();

private:
    qint64 m_attrId = 0;
    QString m_name;
    QString m_value;
};
