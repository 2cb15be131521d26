/*
 * Holds the data of one book for QML, mostly through setters that compare the new value with the
 * stored one, assign it and then emit the change signal. Assigning first lets a binding woken by
 * the signal read the new value, and the comparison keeps an unchanged value from waking bindings
 * for nothing. The rating and the people are child objects instead: setRate refills the one
 * BookRate, and appendPerson adds to a list that QML reads through people(). The fields are
 * independent, so no setter here adjusts another field.
 */
#include "data/BookData.h"

// The rating object is created once and owned by the book, so setRate can fill it without a null
// check.
BookData::BookData(QObject* parent)
    : QObject(parent)
    , m_rate(new BookRate(this))
{
}

void BookData::setAdminId(qint64 adminId)
{
    if (m_adminId == adminId)
        return;
    m_adminId = adminId;
    emit adminIdChanged();
}

void BookData::setAdminLogoUrl(const QString& adminLogoUrl)
{
    // A null and an empty QString compare equal, so going from one to the other emits nothing.
    if (m_adminLogoUrl == adminLogoUrl)
        return;
    m_adminLogoUrl = adminLogoUrl;
    emit adminLogoUrlChanged();
}

void BookData::setAdminName(const QString& adminName)
{
    if (m_adminName == adminName)
        return;
    m_adminName = adminName;
    emit adminNameChanged();
}

void BookData::setBackCoverLink(const QString& backCoverLink)
{
    if (m_backCoverLink == backCoverLink)
        return;
    m_backCoverLink = backCoverLink;
    emit backCoverLinkChanged();
}

void BookData::setContentCount(int contentCount)
{
    // Stored as given; negative numbers are not turned away here or in the other count setters.
    if (m_contentCount == contentCount)
        return;
    m_contentCount = contentCount;
    emit contentCountChanged();
}

void BookData::setContentDemoImageLink(const QString& contentDemoImageLink)
{
    if (m_contentDemoImageLink == contentDemoImageLink)
        return;
    m_contentDemoImageLink = contentDemoImageLink;
    emit contentDemoImageLinkChanged();
}

void BookData::setContentDemoLink(const QString& contentDemoLink)
{
    if (m_contentDemoLink == contentDemoLink)
        return;
    m_contentDemoLink = contentDemoLink;
    emit contentDemoLinkChanged();
}

void BookData::setContentId(qint64 contentId)
{
    if (m_contentId == contentId)
        return;
    m_contentId = contentId;
    emit contentIdChanged();
}

void BookData::setCoverLink(const QString& coverLink)
{
    // The comparison is exact, so two links that differ only in upper and lower case count as a
    // change.
    if (m_coverLink == coverLink)
        return;
    m_coverLink = coverLink;
    emit coverLinkChanged();
}

void BookData::setCurrency(const QString& currency)
{
    if (m_currency == currency)
        return;
    m_currency = currency;
    emit currencyChanged();
}

void BookData::setDisplay(const QString& display)
{
    if (m_display == display)
        return;
    m_display = display;
    emit displayChanged();
}

void BookData::setFriendlyUri(const QString& friendlyUri)
{
    if (m_friendlyUri == friendlyUri)
        return;
    m_friendlyUri = friendlyUri;
    emit friendlyUriChanged();
}

void BookData::setGroupId(qint64 groupId)
{
    if (m_groupId == groupId)
        return;
    m_groupId = groupId;
    emit groupIdChanged();
}

void BookData::setGroupName(const QString& groupName)
{
    if (m_groupName == groupName)
        return;
    m_groupName = groupName;
    emit groupNameChanged();
}

void BookData::setBookId(qint64 bookId)
{
    if (m_bookId == bookId)
        return;
    m_bookId = bookId;
    emit bookIdChanged();
}

void BookData::setLanguageName(const QString& languageName)
{
    if (m_languageName == languageName)
        return;
    m_languageName = languageName;
    emit languageNameChanged();
}

void BookData::setLargeBackCoverLink(const QString& largeBackCoverLink)
{
    if (m_largeBackCoverLink == largeBackCoverLink)
        return;
    m_largeBackCoverLink = largeBackCoverLink;
    emit largeBackCoverLinkChanged();
}

void BookData::setLargeCoverLink(const QString& largeCoverLink)
{
    if (m_largeCoverLink == largeCoverLink)
        return;
    m_largeCoverLink = largeCoverLink;
    emit largeCoverLinkChanged();
}

void BookData::setLargeGroupCoverLink(const QString& largeGroupCoverLink)
{
    if (m_largeGroupCoverLink == largeGroupCoverLink)
        return;
    m_largeGroupCoverLink = largeGroupCoverLink;
    emit largeGroupCoverLinkChanged();
}

void BookData::setMaxPrice(double maxPrice)
{
    // Compares relative to the size of the numbers, about twelve digits deep. 100 and
    // 100.00000000001 count as equal and the stored value stays, while 100 and 100.01 differ and
    // are announced.
    if (qFuzzyCompare(m_maxPrice, maxPrice))
        return;
    m_maxPrice = maxPrice;
    emit maxPriceChanged();
}

void BookData::setMinPrice(double minPrice)
{
    // Zero equals only zero in this comparison, so going from 0 to even a tiny price is noticed.
    // The two price bounds may be set in either order; that the minimum is not above the maximum
    // is up to the caller.
    if (qFuzzyCompare(m_minPrice, minPrice))
        return;
    m_minPrice = minPrice;
    emit minPriceChanged();
}

void BookData::setMoreLinks(const QStringList& moreLinks)
{
    // Lists are equal only with the same links in the same order, so a mere reordering is
    // announced too.
    if (m_moreLinks == moreLinks)
        return;
    m_moreLinks = moreLinks;
    emit moreLinksChanged();
}

void BookData::setName(const QString& name)
{
    if (m_name == name)
        return;
    m_name = name;
    emit nameChanged();
    // Sent along with the name, so that bindings on isRtl are evaluated again whenever the name
    // changes.
    emit isRtlChanged();
}

void BookData::setProductCount(int productCount)
{
    if (m_productCount == productCount)
        return;
    m_productCount = productCount;
    emit productCountChanged();
}

void BookData::setProductFormatIds(const QString& productFormatIds)
{
    // Compared as plain text: the same ids in another order or with other spacing count as a
    // change.
    if (m_productFormatIds == productFormatIds)
        return;
    m_productFormatIds = productFormatIds;
    emit productFormatIdsChanged();
}

void BookData::setProductFormats(int productFormats)
{
    if (m_productFormats == productFormats)
        return;
    m_productFormats = productFormats;
    emit productFormatsChanged();
}

void BookData::setProductMaxPrice(double productMaxPrice)
{
    // NaN is not equal even to itself, so setting it emits the signal every time.
    if (qFuzzyCompare(m_productMaxPrice, productMaxPrice))
        return;
    m_productMaxPrice = productMaxPrice;
    emit productMaxPriceChanged();
}

void BookData::setProductMinPrice(double productMinPrice)
{
    if (qFuzzyCompare(m_productMinPrice, productMinPrice))
        return;
    m_productMinPrice = productMinPrice;
    emit productMinPriceChanged();
}

void BookData::setRedirectOtherUris(int redirectOtherUris)
{
    if (m_redirectOtherUris == redirectOtherUris)
        return;
    m_redirectOtherUris = redirectOtherUris;
    emit redirectOtherUrisChanged();
}

void BookData::setRootAdminId(qint64 rootAdminId)
{
    if (m_rootAdminId == rootAdminId)
        return;
    m_rootAdminId = rootAdminId;
    emit rootAdminIdChanged();
}

void BookData::setSmallGroupCoverLink(const QString& smallGroupCoverLink)
{
    if (m_smallGroupCoverLink == smallGroupCoverLink)
        return;
    m_smallGroupCoverLink = smallGroupCoverLink;
    emit smallGroupCoverLinkChanged();
}

void BookData::setSubtitle(const QString& subtitle)
{
    if (m_subtitle == subtitle)
        return;
    m_subtitle = subtitle;
    emit subtitleChanged();
}

void BookData::setTypeId(int typeId)
{
    if (m_typeId == typeId)
        return;
    m_typeId = typeId;
    emit typeIdChanged();
}

void BookData::setVisitCount(int visitCount)
{
    if (m_visitCount == visitCount)
        return;
    m_visitCount = visitCount;
    emit visitCountChanged();
}

void BookData::setVisitCountAged(int visitCountAged)
{
    // Separate from visitCount: setting one neither changes nor announces the other.
    if (m_visitCountAged == visitCountAged)
        return;
    m_visitCountAged = visitCountAged;
    emit visitCountAgedChanged();
}

void BookData::setXlargeBackCoverLink(const QString& xlargeBackCoverLink)
{
    if (m_xlargeBackCoverLink == xlargeBackCoverLink)
        return;
    m_xlargeBackCoverLink = xlargeBackCoverLink;
    emit xlargeBackCoverLinkChanged();
}

void BookData::setXlargeCoverLink(const QString& xlargeCoverLink)
{
    if (m_xlargeCoverLink == xlargeCoverLink)
        return;
    m_xlargeCoverLink = xlargeCoverLink;
    emit xlargeCoverLinkChanged();
}

QQmlListProperty<InvolvedPerson> BookData::people()
{
    // Built anew at each call without copying the people. Only count and access functions are
    // given, so QML can read the list but not append to it or clear it. The null is the data
    // pointer, unused because both functions reach the book through list->object.
    return QQmlListProperty<InvolvedPerson>(this, nullptr, &BookData::personCount, &BookData::personAt);
}

void BookData::appendPerson(InvolvedPerson* person)
{
    if (!person)
        return;
    // The book becomes the owner and deletes the person with itself, so the caller must not delete
    // it.
    person->setParent(this);
    m_people.append(person);
    // Goes out for each person: adding three people makes bindings read the list three times.
    emit peopleChanged();
}

void BookData::appendMoreLink(const QString& link)
{
    // Links keep the order in which they are added, and duplicates are kept.
    m_moreLinks.append(link);
}

void BookData::setRate(float avg, int count, float max)
{
    // The BookRate object stays the same and only its contents change, so pointers to it remain
    // valid. Nothing is compared here, so the signal goes out even when the numbers are the same.
    m_rate->assign(avg, count, max);
    emit rateChanged();
}

void BookData::setExtraData(BookExtraData* extraData)
{
    // Compares pointers, not contents: changing the same object and setting it again emits
    // nothing.
    if (m_extraData == extraData)
        return;
    // Only the pointer is stored: unlike appendPerson, this sets no parent, and the previous
    // object is not deleted here. Its lifetime is settled elsewhere.
    m_extraData = extraData;
    emit extraDataChanged();
    // Sent with each new pointer, also when one object replaces another and the presence stays the
    // same.
    emit extraDataPresentChanged();
}

int BookData::personCount(QQmlListProperty<InvolvedPerson>* list)
{
    // The cast holds because people() puts the book itself into list->object.
    return static_cast<BookData*>(list->object)->m_people.size();
}

InvolvedPerson* BookData::personAt(QQmlListProperty<InvolvedPerson>* list, int index)
{
    const auto& people = static_cast<BookData*>(list->object)->m_people;
    // An index out of range gives null instead of failing: with two people, 0 and 1 return a
    // person, -1 and 2 return null.
    return index >= 0 && index < people.size() ? people.at(index) : nullptr;
}
