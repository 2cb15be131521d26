/*
 * Describes one downloadable format of a book as notifying properties for QML, together with a
 * list of free-form attributes. C++ code creates the product, fills it through the setters and
 * appendAttribute(), and each effective change emits the matching signal. The scalar values are
 * independent of each other: no setter adjusts or checks a second field, so the caller must supply
 * a consistent set.
 */
#pragma once

#include "data/BookData_Attribute.h"

#include <QList>
#include <QObject>
#include <QQmlListProperty>
#include <QString>

// One format of a book (PDF, EPUB, ...) with its download link; owns its
// attributes. Read-only to QML: the store parser fills it.
// GUI thread only, like every data object.
class BookData_Product : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString currency READ currency NOTIFY currencyChanged)
    Q_PROPERTY(QString downloadLink READ downloadLink NOTIFY downloadLinkChanged)
    Q_PROPERTY(qint64 fileSize READ fileSize NOTIFY fileSizeChanged)
    Q_PROPERTY(int formatId READ formatId NOTIFY formatIdChanged)
    Q_PROPERTY(bool isReleased READ isReleased NOTIFY isReleasedChanged)
    Q_PROPERTY(bool isSalable READ isSalable NOTIFY isSalableChanged)
    Q_PROPERTY(bool isSubscription READ isSubscription NOTIFY isSubscriptionChanged)
    Q_PROPERTY(int myRate READ myRate NOTIFY myRateChanged)
    Q_PROPERTY(bool playSubscriptionExist READ playSubscriptionExist NOTIFY playSubscriptionExistChanged)
    Q_PROPERTY(double price READ price NOTIFY priceChanged)
    Q_PROPERTY(double priceAfterDiscount READ priceAfterDiscount NOTIFY priceAfterDiscountChanged)
    Q_PROPERTY(qint64 productId READ productId NOTIFY productIdChanged)
    Q_PROPERTY(QString productName READ productName NOTIFY productNameChanged)
    Q_PROPERTY(qint64 remainCount READ remainCount NOTIFY remainCountChanged)
    Q_PROPERTY(QString size READ size NOTIFY sizeChanged)
    Q_PROPERTY(bool skim READ skim NOTIFY skimChanged)
    Q_PROPERTY(int state READ state NOTIFY stateChanged)
    Q_PROPERTY(QQmlListProperty<BookData_Attribute> attributes READ attributes NOTIFY attributesChanged)

public:
    // The parent is usually supplied later: BookExtraData::appendProduct() makes itself the
    // parent. Until then a product created without one belongs to its creator.
    explicit BookData_Product(QObject* parent = nullptr);

    QString currency() const { return m_currency; }
    QString downloadLink() const { return m_downloadLink; }
    qint64 fileSize() const { return m_fileSize; }
    int formatId() const { return m_formatId; }
    bool isReleased() const { return m_isReleased; }
    bool isSalable() const { return m_isSalable; }
    bool isSubscription() const { return m_isSubscription; }
    int myRate() const { return m_myRate; }
    bool playSubscriptionExist() const { return m_playSubscriptionExist; }
    double price() const { return m_price; }
    // Stored separately, not calculated from price(). Setting one price leaves the other as it
    // was.
    double priceAfterDiscount() const { return m_priceAfterDiscount; }
    qint64 productId() const { return m_productId; }
    QString productName() const { return m_productName; }
    qint64 remainCount() const { return m_remainCount; }
    QString size() const { return m_size; }
    bool skim() const { return m_skim; }
    int state() const { return m_state; }

    // QML sees the attributes as a read-only list (count and element only).
    QQmlListProperty<BookData_Attribute> attributes();
    // A reference to the live list for C++ callers, valid while the product exists.
    // appendAttribute() modifies it, so do not append while iterating.
    const QList<BookData_Attribute*>& attributeList() const { return m_attributes; }
    // Takes ownership (the product becomes the parent) and emits attributesChanged().
    void appendAttribute(BookData_Attribute* attribute);

    // Calling a setter with the current value emits nothing. On a new product this includes the
    // defaults, so setFileSize(0) is silent.
    void setCurrency(const QString& currency);
    void setDownloadLink(const QString& downloadLink);
    void setFileSize(qint64 fileSize);
    void setFormatId(int formatId);
    void setIsReleased(bool isReleased);
    void setIsSalable(bool isSalable);
    void setIsSubscription(bool isSubscription);
    void setMyRate(int myRate);
    void setPlaySubscriptionExist(bool playSubscriptionExist);
    void setPrice(double price);
    void setPriceAfterDiscount(double priceAfterDiscount);
    void setProductId(qint64 productId);
    void setProductName(const QString& productName);
    void setRemainCount(qint64 remainCount);
    void setSize(const QString& size);
    void setSkim(bool skim);
    void setState(int state);

signals:
    // Emitted once per appended attribute; it carries no index, so receivers read the list again.
    void attributesChanged();
    void currencyChanged();
    void downloadLinkChanged();
    void fileSizeChanged();
    void formatIdChanged();
    void isReleasedChanged();
    void isSalableChanged();
    void isSubscriptionChanged();
    void myRateChanged();
    void playSubscriptionExistChanged();
    void priceChanged();
    void priceAfterDiscountChanged();
    void productIdChanged();
    void productNameChanged();
    void remainCountChanged();
    void sizeChanged();
    void skimChanged();
    void stateChanged();

private:
    // Static because QQmlListProperty takes plain function pointers; the product is recovered from
    // the object pointer inside the list argument.
    static int attributeCount(QQmlListProperty<BookData_Attribute>* list);
    static BookData_Attribute* attributeAt(QQmlListProperty<BookData_Attribute>* list, int index);
    QString m_currency;
    QString m_downloadLink;
    qint64 m_fileSize = 0;
    int m_formatId = 0;
    bool m_isReleased = false;
    bool m_isSalable = false;
    bool m_isSubscription = false;
    // Starts at -1 rather than 0, so a rating of 0 can be told from one that was not set. On a new
    // product setMyRate(0) is a change and emits, while setMyRate(-1) does nothing.
    int m_myRate = -1;
    bool m_playSubscriptionExist = false;
    double m_price = 0.0;
    double m_priceAfterDiscount = 0.0;
    qint64 m_productId = 0;
    QString m_productName;
    qint64 m_remainCount = 0;
    QString m_size;
    bool m_skim = false;
    int m_state = 0;
    // Raw pointers to children that QObject deletes with the product. No method removes an entry,
    // so a listed attribute must live as long as the product.
    QList<BookData_Attribute*> m_attributes;
};
