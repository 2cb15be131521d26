/*
 * Stores the id, name and value of an attribute, and emits a change signal only when the new value
 * differs, so repeated identical assignments cause no binding updates.
 */
#include "data/BookData_Attribute.h"

BookData_Attribute::BookData_Attribute(QObject* parent)
    : QObject(parent)
{
}

void BookData_Attribute::setAttrId(qint64 attrId)
{
    if (m_attrId == attrId)
        return;
    m_attrId = attrId;
    emit attrIdChanged();
}

void BookData_Attribute::setName(const QString& name)
{
    if (m_name == name)
        return;
    m_name = name;
    emit nameChanged();
}

void BookData_Attribute::setValue(const QString& value)
{
    if (m_value == value)
        return;
    m_value = value;
    emit valueChanged();
}
