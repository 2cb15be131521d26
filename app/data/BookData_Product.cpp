/*
 * Implements the change-notifying setters of a book format and its list of attributes. Each setter
 * returns early when the value is unchanged; otherwise it stores first and emits afterwards, so a
 * handler reading the getter sees the new value. The attribute list grows through
 * appendAttribute() and reaches QML through two static callbacks that read the same m_attributes.
 */
#include "data/BookData_Product.h"

BookData_Product::BookData_Product(QObject* parent)
    : QObject(parent)
{
}

void BookData_Product::setCurrency(const QString& currency)
{
    if (m_currency == currency)
        return;
    m_currency = currency;
    emit currencyChanged();
}

void BookData_Product::setDownloadLink(const QString& downloadLink)
{
    if (m_downloadLink == downloadLink)
        return;
    m_downloadLink = downloadLink;
    emit downloadLinkChanged();
}

void BookData_Product::setFileSize(qint64 fileSize)
{
    if (m_fileSize == fileSize)
        return;
    m_fileSize = fileSize;
    emit fileSizeChanged();
}

void BookData_Product::setFormatId(int formatId)
{
    if (m_formatId == formatId)
        return;
    m_formatId = formatId;
    emit formatIdChanged();
}

void BookData_Product::setIsReleased(bool isReleased)
{
    if (m_isReleased == isReleased)
        return;
    m_isReleased = isReleased;
    emit isReleasedChanged();
}

void BookData_Product::setIsSalable(bool isSalable)
{
    if (m_isSalable == isSalable)
        return;
    m_isSalable = isSalable;
    emit isSalableChanged();
}

void BookData_Product::setIsSubscription(bool isSubscription)
{
    if (m_isSubscription == isSubscription)
        return;
    m_isSubscription = isSubscription;
    emit isSubscriptionChanged();
}

void BookData_Product::setMyRate(int myRate)
{
    if (m_myRate == myRate)
        return;
    m_myRate = myRate;
    emit myRateChanged();
}

void BookData_Product::setPlaySubscriptionExist(bool playSubscriptionExist)
{
    if (m_playSubscriptionExist == playSubscriptionExist)
        return;
    m_playSubscriptionExist = playSubscriptionExist;
    emit playSubscriptionExistChanged();
}

void BookData_Product::setPrice(double price)
{
    // Relative comparison: prices count as equal when they differ by no more than about one part
    // in 10^12, which hides rounding noise. From 10.0 to 10.01 is a change. Against 0.0 only an
    // exact zero is equal, so the first nonzero price is announced.
    if (qFuzzyCompare(m_price, price))
        return;
    m_price = price;
    emit priceChanged();
}

void BookData_Product::setPriceAfterDiscount(double priceAfterDiscount)
{
    if (qFuzzyCompare(m_priceAfterDiscount, priceAfterDiscount))
        return;
    m_priceAfterDiscount = priceAfterDiscount;
    emit priceAfterDiscountChanged();
}

void BookData_Product::setProductId(qint64 productId)
{
    if (m_productId == productId)
        return;
    m_productId = productId;
    emit productIdChanged();
}

void BookData_Product::setProductName(const QString& productName)
{
    if (m_productName == productName)
        return;
    m_productName = productName;
    emit productNameChanged();
}

void BookData_Product::setRemainCount(qint64 remainCount)
{
    if (m_remainCount == remainCount)
        return;
    m_remainCount = remainCount;
    emit remainCountChanged();
}

void BookData_Product::setSize(const QString& size)
{
    if (m_size == size)
        return;
    m_size = size;
    emit sizeChanged();
}

void BookData_Product::setSkim(bool skim)
{
    if (m_skim == skim)
        return;
    m_skim = skim;
    emit skimChanged();
}

void BookData_Product::setState(int state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged();
}

QQmlListProperty<BookData_Attribute> BookData_Product::attributes()
{
    // Passing only count and at callbacks, without append or clear, is what makes the list
    // read-only in QML. The data pointer stays null because the callbacks reach the product
    // through list->object.
    return QQmlListProperty<BookData_Attribute>(this, nullptr, &BookData_Product::attributeCount,
                                                &BookData_Product::attributeAt);
}

void BookData_Product::appendAttribute(BookData_Attribute* attribute)
{
    // A null attribute is dropped without a signal, so the list never holds null.
    if (!attribute)
        return;
    // Parent and list are both updated before the signal, so a handler already finds the attribute
    // owned and listed. Nothing checks for duplicates: appending the same attribute twice lists it
    // twice.
    attribute->setParent(this);
    m_attributes.append(attribute);
    emit attributesChanged();
}

int BookData_Product::attributeCount(QQmlListProperty<BookData_Attribute>* list)
{
    return static_cast<BookData_Product*>(list->object)->m_attributes.size();
}

BookData_Attribute* BookData_Product::attributeAt(QQmlListProperty<BookData_Attribute>* list, int index)
{
    const auto& attributes = static_cast<BookData_Product*>(list->object)->m_attributes;
    // An index outside the list gives null instead of reaching at(), which requires a valid index.
    // With three attributes, 0 to 2 return an element, while -1 and 3 return null.
    return index >= 0 && index < attributes.size() ? attributes.at(index) : nullptr;
}
