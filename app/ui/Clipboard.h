#pragma once

#include <QObject>
#include <QString>

// The system clipboard (never the selection) for QML, placed in the root context as "clipboard".
// GUI thread.
class Clipboard : public QObject
{
    Q_OBJECT

public:
    explicit Clipboard(QObject* parent = nullptr);

    Q_INVOKABLE void setText(const QString& str);
    Q_INVOKABLE QString text() const;
    Q_INVOKABLE void clear();
};
