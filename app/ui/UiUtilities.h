#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

// Small services the QML screens cannot do by themselves; placed in the root context as
// "UiUtilities". Stateless. GUI thread.
class UiUtilities : public QObject
{
    Q_OBJECT

public:
    explicit UiUtilities(QObject* parent = nullptr);

    // Mixes c1 towards c2 by percent (0..1); the colour components are premultiplied by the
    // blended alpha, so translucent mixes come out darker than a plain mix.
    Q_INVOKABLE QColor blendColor(const QColor& c1, const QColor& c2, double percent) const;
    Q_INVOKABLE QColor makeTransparent(const QColor& c, double a) const;
    Q_INVOKABLE QString removeString(QString s, int index, int count) const;
    // An index at or past the end pads with spaces first; a negative index changes nothing.
    Q_INVOKABLE QString replaceChar(QString s, int index, QChar ch) const;
    Q_INVOKABLE QString formattedTimeStamp() const;
    // Whole file as UTF-8; "qrc:/x" reads the resource ":/x". Empty (and logged) when unreadable.
    Q_INVOKABLE QString readFile(QString path) const;
    Q_INVOKABLE int max(const QList<int>& list) const;
    Q_INVOKABLE double max(const QList<qreal>& list) const;
    Q_INVOKABLE bool isValidUrl(const QUrl& url) const;
    // Delivers a key press synchronously, as if typed: used to turn Persian digits into Latin ones.
    Q_INVOKABLE void keyPress(QObject* textField, Qt::Key k) const;
    Q_INVOKABLE QStringList getAppDataLocationPath() const;
    Q_INVOKABLE QString appendPath(const QString& path1, const QString& path2) const;
    Q_INVOKABLE QUrl parseUserInputUrl(const QString& path) const;
    Q_INVOKABLE void mkPath(const QString& path) const;
};
