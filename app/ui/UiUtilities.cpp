/*
 * Gives QML small helpers for colours, strings, files, paths and key input. None keeps state
 * between calls, so their order does not matter.
 */
#include "ui/UiUtilities.h"

#include "ui/Utilities.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QKeySequence>
#include <QStandardPaths>

#include <algorithm>
#include <limits>

UiUtilities::UiUtilities(QObject* parent)
    : QObject(parent)
{
}

// percent is a fraction from 0 to 1, the share of c2. Opaque black and opaque white at 0.25 give
// alpha 1 and 0.25 in each channel.
QColor UiUtilities::blendColor(const QColor& c1, const QColor& c2, double percent) const
{
    const double p = percent;
    const double q = 1.0 - p;
    const double alpha = c2.alphaF() * p + c1.alphaF() * q;
    return QColor::fromRgbF(alpha * (c2.redF() * p + c1.redF() * q), alpha * (c2.greenF() * p + c1.greenF() * q),
                            alpha * (c2.blueF() * p + c1.blueF() * q), alpha);
}

QColor UiUtilities::makeTransparent(const QColor& c, double a) const
{
    QColor result(c);
    result.setAlphaF(a);
    return result;
}

QString UiUtilities::removeString(QString s, int index, int count) const
{
    return s.remove(index, count);
}

QString UiUtilities::replaceChar(QString s, int index, QChar ch) const
{
    // QString::operator[] with a negative index is undefined behaviour.
    if (index < 0)
        return s;
    // Pads with spaces so that the index exists: "ab" with index 4 grows to five characters before
    // the last is replaced.
    if (index >= s.size())
        s = s.leftJustified(index + 1, QLatin1Char(' '));
    s[index] = ch;
    return s;
}

QString UiUtilities::formattedTimeStamp() const
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
}

QString UiUtilities::readFile(QString path) const
{
    // Dropping three characters keeps the colon: "qrc:/a.txt" becomes ":/a.txt", the form QFile
    // reads resources by.
    if (path.startsWith(QLatin1String("qrc:")))
        path.remove(0, 3);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCritical() << file.errorString();
        return QString();
    }
    return QString::fromUtf8(file.readAll());
}

int UiUtilities::max(const QList<int>& list) const
{
    // An empty range has no element to dereference; the lowest value loses to any real one in a
    // later comparison.
    if (list.isEmpty())
        return std::numeric_limits<int>::min();
    return *std::max_element(list.cbegin(), list.cend());
}

double UiUtilities::max(const QList<qreal>& list) const
{
    // lowest() is needed because min() of a double is the smallest positive value, not the most
    // negative.
    if (list.isEmpty())
        return std::numeric_limits<double>::lowest();
    return *std::max_element(list.cbegin(), list.cend());
}

bool UiUtilities::isValidUrl(const QUrl& url) const
{
    return url.isValid();
}

void UiUtilities::keyPress(QObject* textField, Qt::Key k) const
{
    if (!textField)
        return;
    // The event can live on the stack because sendEvent() delivers it before returning and takes
    // no ownership.
    QKeyEvent event(QEvent::KeyPress, k, Qt::NoModifier, QKeySequence(k).toString(QKeySequence::PortableText), false,
                    1);
    QCoreApplication::sendEvent(textField, &event);
}

QStringList UiUtilities::getAppDataLocationPath() const
{
    return QStandardPaths::standardLocations(QStandardPaths::AppLocalDataLocation);
}

QString UiUtilities::appendPath(const QString& path1, const QString& path2) const
{
    return Utilities::appendPath(path1, path2);
}

QUrl UiUtilities::parseUserInputUrl(const QString& path) const
{
    return QUrl::fromUserInput(path);
}

void UiUtilities::mkPath(const QString& path) const
{
    if (!QDir(path).exists())
        QDir().mkpath(path);
}
