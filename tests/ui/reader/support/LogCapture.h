#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// Keeps the text of every message logged while it exists (the messages still reach the
// handler before it). One at a time. GUI thread; messages may come from any thread.
class LogCapture : public QObject
{
    Q_OBJECT

public:
    explicit LogCapture(QObject* parent = nullptr);
    ~LogCapture() override;

    Q_INVOKABLE bool contains(const QString& text) const;
    Q_INVOKABLE QStringList lines() const;
    Q_INVOKABLE void clear();
};
