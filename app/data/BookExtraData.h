#pragma once

#include "data/BookData_Product.h"

#include <QList>
#include <QObject>
#include <QQmlListProperty>

// A book's formats, fetched when the user opens the book; owns its products.
// GUI thread only, like every data object.
class BookExtraData : public QObject
{
    Q_OBJECT
    Q_PROPERTY(float myRate READ myRate WRITE setMyRate NOTIFY myRateChanged)
    Q_PROPERTY(QQmlListProperty<BookData_Product> products READ products NOTIFY productsChanged)

public:
    explicit BookExtraData(QObject* parent = nullptr);

    float myRate() const { return m_myRate; }

    // QML sees the products as a read-only list (count and element only), in answer order.
    QQmlListProperty<BookData_Product> products();
    const QList<BookData_Product*>& productList() const { return m_products; }
    // Takes ownership (this object becomes the parent) and emits productsChanged().
    void appendProduct(BookData_Product* product);

    void setMyRate(float myRate);

signals:
    void myRateChanged();
    void productsChanged();

private:
    static int productCount(QQmlListProperty<BookData_Product>* list);
    static BookData_Product* productAt(QQmlListProperty<BookData_Product>* list, int index);
    float m_myRate = 0.0f;
    QList<BookData_Product*> m_products;
};
