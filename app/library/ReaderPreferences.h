#pragma once

#include <QObject>

// How a user likes to read, in every book: the paper. Kept in the settings under the user,
// written at each change.
class ReaderPreferences : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qint64 userId READ userId WRITE setUserId NOTIFY userIdChanged)
    // 0 normal, 1 sepia, 2 night.
    Q_PROPERTY(int paper READ paper WRITE setPaper NOTIFY paperChanged)

public:
    explicit ReaderPreferences(QObject* parent = nullptr);

    qint64 userId() const { return m_userId; }
    void setUserId(qint64 userId);
    int paper() const { return m_paper; }
    void setPaper(int paper);

signals:
    void userIdChanged();
    void paperChanged();

private:
    void write(const QString& key, const QVariant& value) const;

    qint64 m_userId = 0;
    int m_paper = 0;
};
