/*
 * Keeps the user's rating and the products of a book, taking ownership of each appended product
 * and serving the list to QML through static callbacks.
 */
#include "data/BookExtraData.h"

BookExtraData::BookExtraData(QObject* parent)
    : QObject(parent)
{
}

void BookExtraData::setMyRate(float myRate)
{
    // Relative float comparison, about one part in 100000: 4.0 to 4.00001 is ignored, 4.0 to 4.5
    // is announced.
    if (qFuzzyCompare(m_myRate, myRate))
        return;
    m_myRate = myRate;
    emit myRateChanged();
}

QQmlListProperty<BookData_Product> BookExtraData::products()
{
    return QQmlListProperty<BookData_Product>(this, nullptr, &BookExtraData::productCount, &BookExtraData::productAt);
}

void BookExtraData::appendProduct(BookData_Product* product)
{
    if (!product)
        return;
    product->setParent(this);
    m_products.append(product);
    emit productsChanged();
}

int BookExtraData::productCount(QQmlListProperty<BookData_Product>* list)
{
    return static_cast<BookExtraData*>(list->object)->m_products.size();
}

BookData_Product* BookExtraData::productAt(QQmlListProperty<BookData_Product>* list, int index)
{
    const auto& products = static_cast<BookExtraData*>(list->object)->m_products;
    return index >= 0 && index < products.size() ? products.at(index) : nullptr;
}
