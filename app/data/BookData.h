/*
 * Holds the metadata of one book and exposes it to QML as notifying properties. Values travel one
 * way: C++ code calls a setter or an append method, and a signal without arguments tells bindings
 * to read the getter again. Besides plain values the book links to other objects: a list of
 * people, a rating that exists from start to end, and an optional BookExtraData whose lifetime is
 * managed elsewhere. The properties isRtl and extraDataPresent have no storage of their own; they
 * are computed from the name and from the extra data pointer, so they can change only when those
 * do.
 */
#pragma once

#include "data/BookExtraData.h"
#include "data/BookRate.h"
#include "data/InvolvedPerson.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlListProperty>
#include <QString>
#include <QStringList>

// One book of the user's library as the store lists it. Owns its rating (for its
// whole life) and its people; read-only to QML, the store parser fills it.
// GUI thread only, like every data object.
class BookData : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qint64 adminId READ adminId NOTIFY adminIdChanged)
    Q_PROPERTY(QString adminLogoUrl READ adminLogoUrl NOTIFY adminLogoUrlChanged)
    Q_PROPERTY(QString adminName READ adminName NOTIFY adminNameChanged)
    Q_PROPERTY(QString backCoverLink READ backCoverLink NOTIFY backCoverLinkChanged)
    Q_PROPERTY(int contentCount READ contentCount NOTIFY contentCountChanged)
    Q_PROPERTY(QString contentDemoImageLink READ contentDemoImageLink NOTIFY contentDemoImageLinkChanged)
    Q_PROPERTY(QString contentDemoLink READ contentDemoLink NOTIFY contentDemoLinkChanged)
    Q_PROPERTY(qint64 contentId READ contentId NOTIFY contentIdChanged)
    Q_PROPERTY(QString coverLink READ coverLink NOTIFY coverLinkChanged)
    Q_PROPERTY(QString currency READ currency NOTIFY currencyChanged)
    Q_PROPERTY(QString display READ display NOTIFY displayChanged)
    Q_PROPERTY(QString friendlyUri READ friendlyUri NOTIFY friendlyUriChanged)
    Q_PROPERTY(qint64 groupId READ groupId NOTIFY groupIdChanged)
    Q_PROPERTY(QString groupName READ groupName NOTIFY groupNameChanged)
    Q_PROPERTY(qint64 bookId READ bookId NOTIFY bookIdChanged)
    Q_PROPERTY(QString languageName READ languageName NOTIFY languageNameChanged)
    Q_PROPERTY(QString largeBackCoverLink READ largeBackCoverLink NOTIFY largeBackCoverLinkChanged)
    Q_PROPERTY(QString largeCoverLink READ largeCoverLink NOTIFY largeCoverLinkChanged)
    Q_PROPERTY(QString largeGroupCoverLink READ largeGroupCoverLink NOTIFY largeGroupCoverLinkChanged)
    Q_PROPERTY(double maxPrice READ maxPrice NOTIFY maxPriceChanged)
    Q_PROPERTY(double minPrice READ minPrice NOTIFY minPriceChanged)
    Q_PROPERTY(QStringList moreLinks READ moreLinks NOTIFY moreLinksChanged)
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
    Q_PROPERTY(int productCount READ productCount NOTIFY productCountChanged)
    Q_PROPERTY(QString productFormatIds READ productFormatIds NOTIFY productFormatIdsChanged)
    Q_PROPERTY(int productFormats READ productFormats NOTIFY productFormatsChanged)
    Q_PROPERTY(double productMaxPrice READ productMaxPrice NOTIFY productMaxPriceChanged)
    Q_PROPERTY(double productMinPrice READ productMinPrice NOTIFY productMinPriceChanged)
    Q_PROPERTY(int redirectOtherUris READ redirectOtherUris NOTIFY redirectOtherUrisChanged)
    Q_PROPERTY(qint64 rootAdminId READ rootAdminId NOTIFY rootAdminIdChanged)
    Q_PROPERTY(QString smallGroupCoverLink READ smallGroupCoverLink NOTIFY smallGroupCoverLinkChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY subtitleChanged)
    Q_PROPERTY(int typeId READ typeId NOTIFY typeIdChanged)
    Q_PROPERTY(int visitCount READ visitCount NOTIFY visitCountChanged)
    Q_PROPERTY(int visitCountAged READ visitCountAged NOTIFY visitCountAgedChanged)
    Q_PROPERTY(QString xlargeBackCoverLink READ xlargeBackCoverLink NOTIFY xlargeBackCoverLinkChanged)
    Q_PROPERTY(QString xlargeCoverLink READ xlargeCoverLink NOTIFY xlargeCoverLinkChanged)
    Q_PROPERTY(QQmlListProperty<InvolvedPerson> people READ people NOTIFY peopleChanged)
    Q_PROPERTY(BookRate* rate READ rate NOTIFY rateChanged)
    Q_PROPERTY(BookExtraData* extraData READ extraData NOTIFY extraDataChanged)
    Q_PROPERTY(bool extraDataPresent READ extraDataPresent NOTIFY extraDataPresentChanged)
    Q_PROPERTY(bool isRtl READ isRtl NOTIFY isRtlChanged)

public:
    // A parent deletes the book together with itself; with a null parent the creator has to delete
    // it. m_rate has no default initializer, so the constructor must assign it before rate() can
    // be called.
    explicit BookData(QObject* parent = nullptr);

    // The properties declare READ and NOTIFY but no WRITE, so these getters are all QML can use of
    // the plain values. Strings come back by value, which is cheap because QString shares its data
    // until one copy is modified.
    qint64 adminId() const { return m_adminId; }
    QString adminLogoUrl() const { return m_adminLogoUrl; }
    QString adminName() const { return m_adminName; }
    QString backCoverLink() const { return m_backCoverLink; }
    int contentCount() const { return m_contentCount; }
    QString contentDemoImageLink() const { return m_contentDemoImageLink; }
    QString contentDemoLink() const { return m_contentDemoLink; }
    qint64 contentId() const { return m_contentId; }
    QString coverLink() const { return m_coverLink; }
    QString currency() const { return m_currency; }
    QString display() const { return m_display; }
    QString friendlyUri() const { return m_friendlyUri; }
    qint64 groupId() const { return m_groupId; }
    QString groupName() const { return m_groupName; }
    // The qint64 ids become JavaScript numbers in QML, which are exact up to 2^53
    // (9007199254740992). Compare or store larger ids on the C++ side.
    qint64 bookId() const { return m_bookId; }
    QString languageName() const { return m_languageName; }
    QString largeBackCoverLink() const { return m_largeBackCoverLink; }
    QString largeCoverLink() const { return m_largeCoverLink; }
    QString largeGroupCoverLink() const { return m_largeGroupCoverLink; }
    double maxPrice() const { return m_maxPrice; }
    double minPrice() const { return m_minPrice; }
    // Returns a copy, so appending to the result leaves the book unchanged; use appendMoreLink()
    // for that. Since that method is silent, links added after QML has read this property stay
    // unseen until something emits moreLinksChanged().
    QStringList moreLinks() const { return m_moreLinks; }
    QString name() const { return m_name; }
    // A stored number, not the length of BookExtraData::productList(). It can therefore be read
    // while extraData() is still null, and nothing in this getter makes the two agree.
    int productCount() const { return m_productCount; }
    QString productFormatIds() const { return m_productFormatIds; }
    int productFormats() const { return m_productFormats; }
    double productMaxPrice() const { return m_productMaxPrice; }
    double productMinPrice() const { return m_productMinPrice; }
    int redirectOtherUris() const { return m_redirectOtherUris; }
    qint64 rootAdminId() const { return m_rootAdminId; }
    QString smallGroupCoverLink() const { return m_smallGroupCoverLink; }
    QString subtitle() const { return m_subtitle; }
    int typeId() const { return m_typeId; }
    int visitCount() const { return m_visitCount; }
    int visitCountAged() const { return m_visitCountAged; }
    QString xlargeBackCoverLink() const { return m_xlargeBackCoverLink; }
    QString xlargeCoverLink() const { return m_xlargeCoverLink; }

    // QML sees the people as a read-only list (count and element only).
    QQmlListProperty<InvolvedPerson> people();
    // For C++ callers: a reference to the live list, without a copy. It is valid as long as the
    // book exists, and appendPerson() changes it, so do not append while iterating over it.
    const QList<InvolvedPerson*>& peopleList() const { return m_people; }
    // Takes ownership (the book becomes the parent) and emits peopleChanged().
    void appendPerson(InvolvedPerson* person);
    // Emits nothing.
    void appendMoreLink(const QString& link);

    // Owned by the book and never replaced.
    BookRate* rate() const { return m_rate; }
    // Copies the values into rate() without comparing and always emits its three signals
    // and rateChanged().
    void setRate(float avg, int count, float max);

    // Not owned: the caller parents it and deletes the previous one.
    BookExtraData* extraData() const { return m_extraData; }
    // The pointer is kept in a QPointer, so the previous object may be deleted before or after
    // this call without leaving a dangling pointer in the book.
    void setExtraData(BookExtraData* extraData);
    bool extraDataPresent() const { return m_extraData != nullptr; }

    // True when the first character of name() with a strong direction is right to left.
    bool isRtl() const { return m_name.isRightToLeft(); }

    // Plain C++ methods, neither slots nor Q_INVOKABLE, so QML cannot call them. They are public
    // for the code that fills the book.
    void setAdminId(qint64 adminId);
    void setAdminLogoUrl(const QString& adminLogoUrl);
    void setAdminName(const QString& adminName);
    void setBackCoverLink(const QString& backCoverLink);
    void setContentCount(int contentCount);
    void setContentDemoImageLink(const QString& contentDemoImageLink);
    void setContentDemoLink(const QString& contentDemoLink);
    void setContentId(qint64 contentId);
    void setCoverLink(const QString& coverLink);
    void setCurrency(const QString& currency);
    void setDisplay(const QString& display);
    void setFriendlyUri(const QString& friendlyUri);
    void setGroupId(qint64 groupId);
    void setGroupName(const QString& groupName);
    void setBookId(qint64 bookId);
    void setLanguageName(const QString& languageName);
    void setLargeBackCoverLink(const QString& largeBackCoverLink);
    void setLargeCoverLink(const QString& largeCoverLink);
    void setLargeGroupCoverLink(const QString& largeGroupCoverLink);
    void setMaxPrice(double maxPrice);
    void setMinPrice(double minPrice);
    void setMoreLinks(const QStringList& moreLinks);
    // The name also decides isRtl(), so one call can change two properties: going from a Latin
    // title to a Hebrew one turns isRtl() from false to true.
    void setName(const QString& name);
    void setProductCount(int productCount);
    void setProductFormatIds(const QString& productFormatIds);
    void setProductFormats(int productFormats);
    void setProductMaxPrice(double productMaxPrice);
    void setProductMinPrice(double productMinPrice);
    void setRedirectOtherUris(int redirectOtherUris);
    void setRootAdminId(qint64 rootAdminId);
    void setSmallGroupCoverLink(const QString& smallGroupCoverLink);
    void setSubtitle(const QString& subtitle);
    void setTypeId(int typeId);
    void setVisitCount(int visitCount);
    void setVisitCountAged(int visitCountAged);
    void setXlargeBackCoverLink(const QString& xlargeBackCoverLink);
    void setXlargeCoverLink(const QString& xlargeCoverLink);

signals:
    // Each signal belongs to the property that names it in NOTIFY, and moc rejects a NOTIFY signal
    // that does not exist, so rename both together. No signal carries the new value; a receiver
    // reads the getter, which is why a field has to be stored before its signal is emitted.
    void adminIdChanged();
    void adminLogoUrlChanged();
    void adminNameChanged();
    void backCoverLinkChanged();
    void contentCountChanged();
    void contentDemoImageLinkChanged();
    void contentDemoLinkChanged();
    void contentIdChanged();
    void coverLinkChanged();
    void currencyChanged();
    void displayChanged();
    void friendlyUriChanged();
    void groupIdChanged();
    void groupNameChanged();
    void bookIdChanged();
    void languageNameChanged();
    void largeBackCoverLinkChanged();
    void largeCoverLinkChanged();
    void largeGroupCoverLinkChanged();
    void maxPriceChanged();
    void minPriceChanged();
    void moreLinksChanged();
    void nameChanged();
    void productCountChanged();
    void productFormatIdsChanged();
    void productFormatsChanged();
    void productMaxPriceChanged();
    void productMinPriceChanged();
    void redirectOtherUrisChanged();
    void rootAdminIdChanged();
    void smallGroupCoverLinkChanged();
    void subtitleChanged();
    void typeIdChanged();
    void visitCountChanged();
    void visitCountAgedChanged();
    void xlargeBackCoverLinkChanged();
    void xlargeCoverLinkChanged();
    // Says that the list changed but not where, so a QML view bound to people has to read the
    // whole list again. Appending ten people one by one therefore announces ten changes.
    void peopleChanged();
    // The pointer returned by rate() stays the same, so this signal means new values inside the
    // same object. Bindings on a single value can also rely on the signals of BookRate itself.
    void rateChanged();
    // Concerns the pointer, not the content: changes inside the extra data are announced by the
    // signals of BookExtraData.
    void extraDataChanged();
    // The value differs only when the pointer goes from null to an object or back. Replacing one
    // object with another changes extraData but leaves extraDataPresent true.
    void extraDataPresentChanged();
    // There is no setter for this property; its value can change only through the name.
    void isRtlChanged();

private:
    // QQmlListProperty stores plain function pointers, so both callbacks must be static and have
    // to find their book through the list argument. Their signatures must match the callback types
    // of QQmlListProperty.
    static int personCount(QQmlListProperty<InvolvedPerson>* list);
    static InvolvedPerson* personAt(QQmlListProperty<InvolvedPerson>* list, int index);
    // Numbers start at zero and strings start empty, so a new book can be read before it is
    // filled. A zero therefore does not tell whether the value was delivered as zero or has not
    // been set yet.
    qint64 m_adminId = 0;
    QString m_adminLogoUrl;
    QString m_adminName;
    QString m_backCoverLink;
    int m_contentCount = 0;
    QString m_contentDemoImageLink;
    QString m_contentDemoLink;
    qint64 m_contentId = 0;
    QString m_coverLink;
    QString m_currency;
    QString m_display;
    QString m_friendlyUri;
    qint64 m_groupId = 0;
    QString m_groupName;
    qint64 m_bookId = 0;
    QString m_languageName;
    QString m_largeBackCoverLink;
    QString m_largeCoverLink;
    QString m_largeGroupCoverLink;
    double m_maxPrice = 0.0;
    double m_minPrice = 0.0;
    QStringList m_moreLinks;
    QString m_name;
    int m_productCount = 0;
    QString m_productFormatIds;
    int m_productFormats = 0;
    double m_productMaxPrice = 0.0;
    double m_productMinPrice = 0.0;
    int m_redirectOtherUris = 0;
    qint64 m_rootAdminId = 0;
    QString m_smallGroupCoverLink;
    QString m_subtitle;
    int m_typeId = 0;
    int m_visitCount = 0;
    int m_visitCountAged = 0;
    QString m_xlargeBackCoverLink;
    QString m_xlargeCoverLink;
    // Raw pointers to children of the book, which QObject deletes with it. The class has no method
    // to remove a person, so a listed person must not be deleted while the book is in use, or the
    // list would keep a dangling pointer.
    QList<InvolvedPerson*> m_people;
    // Has no initializer, unlike the numeric fields, and rate() returns it unchecked, so every
    // constructor has to set it.
    BookRate* m_rate;
    // A QPointer because the book does not own the object: when it is deleted elsewhere, the
    // pointer becomes null, extraData() returns null and extraDataPresent() returns false.
    // QPointer clears itself silently, so the deletion alone does not make bindings read these
    // properties again.
    QPointer<BookExtraData> m_extraData;
};
