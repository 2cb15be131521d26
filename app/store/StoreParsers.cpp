/*
 * Turns the store's JSON answers into the records and object trees that travel in a Response. The
 * entry points login(), verify(), user(), bookList() and book() each give frame() a lambda, and
 * frame() decides from the status code whether it runs. The last three pass the value on to
 * userData(), books() and extraData(), which allocate QObjects under the given parent. Qt's
 * toObject() and toArray() turn a missing or wrongly typed value into an empty one, so the
 * builders need no null checks and return an object or a list even for a poor payload.
 */
#include "store/StoreParsers.h"

#include "data/BookData.h"
#include "data/BookData_Attribute.h"
#include "data/BookData_Product.h"
#include "data/BookExtraData.h"
#include "data/InvolvedPerson.h"
#include "data/UserData.h"
#include "store/LoginSMSData.h"
#include "store/LoginSMSFallbackData.h"
#include "store/LoginVerifyData.h"
#include "store/PayloadValue.h"
#include "store/StoreLink.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtDebug>

using V = PayloadValue;

// payload runs synchronously, at most once, before frame() returns. A document that is null or
// holds an array gives an empty object, so the lookups below yield undefined values instead of
// failing. With code 200 and a body without "data", payload still runs, on an undefined value;
// telling such an answer from a good one is left to the caller.
Response StoreParsers::frame(int code, const QJsonDocument& document,
                             const std::function<QVariant(const QJsonValue& data)>& payload)
{
    const QJsonObject object = document.object();
    Response resp;
    resp.msg = V::text(object.value(QStringLiteral("msg")));
    resp.paging = V::text(object.value(QStringLiteral("paging")));
    // The texts are read before this test so that a refusal, say 404, still carries its msg.
    // Returning ahead of payload means that an error answer creates no objects under the parent
    // and leaves data invalid.
    if (code < 200 || code > 299)
        return resp;
    // The raw value is kept beside the converted one, so it still has the fields the builders
    // don't read and the addresses they empty.
    resp.payload = object.value(QStringLiteral("data"));
    resp.data = payload(resp.payload);
    return resp;
}

// The method chosen for the request decides which record type ends up in data, so the receiver
// must unpack the QVariant according to that same method. SMS and EMail share LoginSMSData.
Response StoreParsers::login(NetController::LoginMethod method, int code, const QJsonDocument& document)
{
    return frame(code, document, [method](const QJsonValue& value) -> QVariant {
        const QJsonObject data = value.toObject();
        switch (method) {
        case NetController::LoginMethod::SMS:
        case NetController::LoginMethod::EMail: {
            LoginSMSData sms;
            // Without the key, code_length keeps the value LoginSMSData starts with. With it,
            // toInt() gives 0 for anything that is not a whole number in int range, a quoted "5"
            // included.
            if (data.contains(QStringLiteral("code_length")))
                sms.code_length = data.value(QStringLiteral("code_length")).toInt();
            return QVariant::fromValue(sms);
        }
        case NetController::LoginMethod::SMSFallback: {
            LoginSMSFallbackData fallback;
            fallback.code = data.value(QStringLiteral("code")).toString();
            fallback.sms_number = data.value(QStringLiteral("sms_number")).toString();
            return QVariant::fromValue(fallback);
        }
        }
        // Reached only by a method without a case above. data is then invalid although the code
        // was 2xx, while msg, paging and payload are filled as usual.
        qCritical() << "this login type is not implemented";
        return QVariant();
    });
}

// The record is stored by value in the QVariant, so unlike the three functions below it needs no
// parent and leaves nothing to delete.
Response StoreParsers::verify(int code, const QJsonDocument& document, const QString& baseUrl)
{
    return frame(code, document, [baseUrl](const QJsonValue& value) -> QVariant {
        const QJsonObject data = value.toObject();
        LoginVerifyData verify;
        verify.avatar_url = StoreLink::checked(data.value(QStringLiteral("avatar_url")).toString(), baseUrl, "avatar");
        verify.ticket = data.value(QStringLiteral("ticket")).toString();
        verify.type = data.value(QStringLiteral("type")).toInt();
        // Ids take the 64-bit helper because QJsonValue::toInt() returns 0 for a number that
        // doesn't fit an int, such as 3000000000.
        verify.user_id = V::int64(data.value(QStringLiteral("user_id")));
        verify.username = data.value(QStringLiteral("username")).toString();
        return QVariant::fromValue(verify);
    });
}

// The QVariant holds only the pointer: copying or dropping the Response neither copies nor deletes
// the UserData. Call it on the thread parent lives in, as Qt doesn't allow a QObject to have a
// parent on another thread; the same goes for bookList() and book().
Response StoreParsers::user(QObject* parent, int code, const QJsonDocument& document, const QString& baseUrl)
{
    return frame(code, document, [parent, baseUrl](const QJsonValue& value) {
        return QVariant::fromValue(userData(value, parent, baseUrl));
    });
}

Response StoreParsers::bookList(QObject* parent, int code, const QJsonDocument& document, const QString& baseUrl)
{
    return frame(code, document, [parent, baseUrl](const QJsonValue& value) {
        return QVariant::fromValue(books(value, parent, baseUrl));
    });
}

Response StoreParsers::book(QObject* parent, int code, const QJsonDocument& document, const QString& baseUrl)
{
    return frame(code, document, [parent, baseUrl](const QJsonValue& value) {
        return QVariant::fromValue(extraData(value, parent, baseUrl));
    });
}

// Never returns null. A value that is not an object still gives a UserData, with each field set
// from an undefined value, so a non-null result doesn't prove that the answer held a user.
UserData* StoreParsers::userData(const QJsonValue& value, QObject* parent, const QString& baseUrl)
{
    const QJsonObject d = value.toObject();
    auto* user = new UserData(parent);
    user->setAdminId(V::int64(d.value(QStringLiteral("admin_id"))));
    user->setCreateDate(V::date(d.value(QStringLiteral("create_date"))));
    user->setCreditCardNo(V::text(d.value(QStringLiteral("credit_card_number"))));
    user->setDescription(V::text(d.value(QStringLiteral("description"))));
    user->setEmail(V::text(d.value(QStringLiteral("email"))));
    user->setEmailValidated(V::boolean(d.value(QStringLiteral("email_validated"))));
    user->setFirstName(V::text(d.value(QStringLiteral("first_name"))));
    user->setGender(V::integer(d.value(QStringLiteral("gender"))));
    user->setIbanNo(V::text(d.value(QStringLiteral("iban_number"))));
    user->setUserId(V::int64(d.value(QStringLiteral("id"))));
    user->setLastName(V::text(d.value(QStringLiteral("last_name"))));
    user->setAvatarUrl(StoreLink::checkedUrl(V::text(d.value(QStringLiteral("logo_url"))), baseUrl, "avatar"));
    user->setMobile(V::text(d.value(QStringLiteral("mobile"))));
    user->setMobileValidated(V::boolean(d.value(QStringLiteral("mobile_validated"))));
    user->setName(V::text(d.value(QStringLiteral("name"))));
    user->setUsername(V::text(d.value(QStringLiteral("user_name"))));
    return user;
}

// Gives one BookData per array element, in the order of the answer, with no filtering or merging
// of repeated ids. An array of three whose middle element is null gives three books, the second
// built from an empty object. A value that is not an array gives an empty list.
QList<BookData*> StoreParsers::books(const QJsonValue& value, QObject* parent, const QString& baseUrl)
{
    // key serves both as the JSON name and as the label in the warning, so the log tells which
    // field was refused. Capturing baseUrl by reference is enough because the lambda doesn't
    // outlive this call.
    const auto link = [&baseUrl](const QJsonObject& o, const char* key) {
        return StoreLink::checked(V::text(o.value(QLatin1String(key))), baseUrl, key);
    };
    QList<BookData*> list;
    const QJsonArray array = value.toArray();
    for (const QJsonValue& element : array) {
        const QJsonObject e = element.toObject();
        auto* book = new BookData(parent);
        book->setBookId(V::int64(e.value(QStringLiteral("id"))));
        book->setAdminId(V::int64(e.value(QStringLiteral("admin_id"))));
        book->setContentId(V::int64(e.value(QStringLiteral("content_id"))));
        book->setRootAdminId(V::int64(e.value(QStringLiteral("root_admin_id"))));
        book->setGroupId(V::int64(e.value(QStringLiteral("group_id"))));
        book->setProductFormatIds(V::text(e.value(QStringLiteral("product_format_ids"))));
        book->setProductFormats(V::integer(e.value(QStringLiteral("product_formats"))));
        book->setProductCount(V::integer(e.value(QStringLiteral("product_count"))));
        book->setProductMinPrice(V::real(e.value(QStringLiteral("product_min_price"))));
        book->setProductMaxPrice(V::real(e.value(QStringLiteral("product_max_price"))));
        book->setMinPrice(V::real(e.value(QStringLiteral("min_price"))));
        book->setMaxPrice(V::real(e.value(QStringLiteral("max_price"))));
        book->setContentCount(V::integer(e.value(QStringLiteral("content_count"))));
        // Links are judged one by one: a refused address leaves its own field empty, and the book
        // stays in the list with its other links.
        book->setContentDemoLink(link(e, "content_demo_link"));
        book->setContentDemoImageLink(link(e, "content_demo_image_link"));
        book->setCoverLink(link(e, "cover_link"));
        book->setBackCoverLink(link(e, "back_cover_link"));
        book->setLargeCoverLink(link(e, "large_cover_link"));
        book->setLargeBackCoverLink(link(e, "large_back_cover_link"));
        book->setXlargeCoverLink(link(e, "xlarge_cover_link"));
        book->setXlargeBackCoverLink(link(e, "xlarge_back_cover_link"));
        book->setSmallGroupCoverLink(link(e, "small_group_cover_link"));
        book->setLargeGroupCoverLink(link(e, "large_group_cover_link"));
        book->setGroupName(V::text(e.value(QStringLiteral("group_name"))));
        book->setVisitCount(V::integer(e.value(QStringLiteral("visit_count"))));
        book->setVisitCountAged(V::integer(e.value(QStringLiteral("visit_count_aged"))));
        book->setAdminName(V::text(e.value(QStringLiteral("admin_name"))));
        book->setAdminLogoUrl(link(e, "admin_logo_url"));
        book->setCurrency(V::text(e.value(QStringLiteral("currency"))));
        book->setFriendlyUri(V::text(e.value(QStringLiteral("friendly_uri"))));
        book->setDisplay(V::text(e.value(QStringLiteral("display"))));
        book->setLanguageName(V::text(e.value(QStringLiteral("language_name"))));
        book->setTypeId(V::integer(e.value(QStringLiteral("type_id"))));
        book->setName(V::text(e.value(QStringLiteral("name"))));
        book->setSubtitle(V::text(e.value(QStringLiteral("subtitle"))));
        book->setRedirectOtherUris(V::integer(e.value(QStringLiteral("redirect_other_uris"))));
        const QJsonArray moreLinks = e.value(QStringLiteral("more_links")).toArray();
        for (const QJsonValue& link : moreLinks)
            book->appendMoreLink(V::text(link));
        const QJsonArray people = e.value(QStringLiteral("people")).toArray();
        for (const QJsonValue& personValue : people) {
            const QJsonObject p = personValue.toObject();
            // The person belongs to the book, not to parent, so it follows when the receiver
            // re-parents the book and is deleted with it.
            auto* person = new InvolvedPerson(book);
            person->setPersonId(V::int64(p.value(QStringLiteral("id"))));
            person->setUserId(V::int64(p.value(QStringLiteral("user_id"))));
            person->setName(V::text(p.value(QStringLiteral("name"))));
            person->setShortName(V::text(p.value(QStringLiteral("short_name"))));
            person->setDescription(V::text(p.value(QStringLiteral("description"))));
            person->setLogoLink(link(p, "logo_link"));
            person->setRole(V::integer(p.value(QStringLiteral("role"))));
            book->appendPerson(person);
        }
        // setRate() is called even when "rate" is missing: the empty object then hands undefined
        // values to the three conversions.
        const QJsonObject rate = e.value(QStringLiteral("rate")).toObject();
        book->setRate(static_cast<float>(V::textToReal(rate.value(QStringLiteral("avg")))),
                      V::textToInt(rate.value(QStringLiteral("count"))),
                      static_cast<float>(V::textToReal(rate.value(QStringLiteral("max")))));
        list.append(book);
    }
    return list;
}

// Builds a tree in which attributes belong to their product, products to extra, and extra to
// parent. Re-parenting or deleting the returned object therefore takes everything below it along.
// The result is never null; without a "products" array it simply has no products.
BookExtraData* StoreParsers::extraData(const QJsonValue& value, QObject* parent, const QString& baseUrl)
{
    const QJsonObject d = value.toObject();
    auto* extra = new BookExtraData(parent);
    // The book's own rate is under "rate" and is stored as a float, whereas each product has a
    // separate "my_rate", read below as an integer.
    extra->setMyRate(static_cast<float>(V::textToReal(d.value(QStringLiteral("rate")))));
    const QJsonArray products = d.value(QStringLiteral("products")).toArray();
    for (const QJsonValue& productValue : products) {
        const QJsonObject p = productValue.toObject();
        auto* product = new BookData_Product(extra);
        const QJsonArray attributes = p.value(QStringLiteral("attributes")).toArray();
        for (const QJsonValue& attributeValue : attributes) {
            const QJsonObject a = attributeValue.toObject();
            auto* attribute = new BookData_Attribute(product);
            attribute->setAttrId(V::int64(a.value(QStringLiteral("id"))));
            attribute->setName(V::text(a.value(QStringLiteral("name"))));
            attribute->setValue(V::text(a.value(QStringLiteral("value"))));
            product->appendAttribute(attribute);
        }
        // A refused address doesn't drop the product: it is still appended, with an empty download
        // link, so code that starts a download must expect that.
        product->setDownloadLink(StoreLink::checked(V::text(p.value(QStringLiteral("download_link"))), baseUrl, "book file"));
        // Read as 64 bits, since a file of more than 2147483647 bytes would not fit an int.
        product->setFileSize(V::int64(p.value(QStringLiteral("file_size"))));
        product->setFormatId(V::integer(p.value(QStringLiteral("format_id"))));
        product->setProductId(V::int64(p.value(QStringLiteral("product_id"))));
        product->setIsReleased(V::boolean(p.value(QStringLiteral("is_released"))));
        product->setIsSalable(V::boolean(p.value(QStringLiteral("is_salable"))));
        product->setIsSubscription(V::boolean(p.value(QStringLiteral("is_subscription"))));
        product->setMyRate(V::integer(p.value(QStringLiteral("my_rate"))));
        // The flag sits one level down, inside "play". If that object is missing, the inner lookup
        // works on an empty one and boolean() gets an undefined value; "skim" below is read the
        // same way.
        product->setPlaySubscriptionExist(
            V::boolean(p.value(QStringLiteral("play")).toObject().value(QStringLiteral("subscription_exist"))));
        product->setPrice(V::real(p.value(QStringLiteral("price"))));
        product->setPriceAfterDiscount(V::real(p.value(QStringLiteral("price_after_discount"))));
        product->setProductName(V::text(p.value(QStringLiteral("product_name"))));
        product->setRemainCount(V::int64(p.value(QStringLiteral("remain_count"))));
        product->setSize(V::text(p.value(QStringLiteral("size"))));
        product->setSkim(V::boolean(p.value(QStringLiteral("skim")).toObject().value(QStringLiteral("allow"))));
        product->setState(V::integer(p.value(QStringLiteral("state"))));
        extra->appendProduct(product);
    }
    return extra;
}
